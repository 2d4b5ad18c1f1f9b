/*
 * Shows a roll whose result is already known: Play turns each die to its given face through that
 * die's rotation table, then starts the animation and the sound. Enabling the object switches the
 * animator off, so Play has to switch it on again after showing the dice.
 */
#include "mahjong/table/dice_controller.h"

#include <string>

#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS DiceController

namespace qemo::mahjong {

ENGINE_CLASS(DiceController, engine::Component, "Qemo.DiceController");

DiceController::~DiceController() = default;

void DiceController::Bind(engine::ClassBinder<DiceController>& c) {
  c.Field("Dice_1", &DiceController::Dice_1).Field("Dice_2", &DiceController::Dice_2).Field("Dices", &DiceController::Dices);
}

void DiceController::Play(int32_t dice1, int32_t dice2) {
  PATCHABLE_VOID(Play, dice1, dice2);
  // Tested before anything is shown, since face value - 1 indexes arrays of six: 6 reads entry 5,
  // while 0 would become a huge size_t.
  if (dice1 < 1 || dice1 > 6 || dice2 < 1 || dice2 > 6) {
    engine::Log::Error("DiceController: the face values " + std::to_string(dice1) + " and " + std::to_string(dice2) +
                       " are not both from 1 to 6; the dice are not rolled");
    return;
  }
  // Shown first: showing the dice runs the enable handler, which switches the animator off.
  gameObject()->SetActive(true);
  if (engine::Animator* animator = Dices.Get()) animator->SetEnabled(true);
  if (Dice_1) Dice_1->SetLocalEulerAngles(dice1_rotation[static_cast<size_t>(dice1 - 1)]);
  if (Dice_2) Dice_2->SetLocalEulerAngles(dice2_rotation[static_cast<size_t>(dice2 - 1)]);
  if (engine::Animator* animator = Dices.Get()) animator->Play(kPlayState, 0, 0);
  engine::AudioMixer::Play("PlayDice");
}

void DiceController::HideDice() {
  PATCHABLE_VOID(HideDice);
  gameObject()->SetActive(false);
}

void DiceController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  if (engine::Animator* animator = Dices.Get()) animator->SetEnabled(false);
}

}  // namespace qemo::mahjong
