/*
 * Plays the same short sequence, PlayEffect, for two triggers: a local event for the game start
 * and a change of board state for the card showing. OnStateChanged recognises the second by
 * comparing the new state with CurrentState, the one shared field, which holds the state before
 * it.
 */
#include "poker/shuiyu/ui_sy_game_state_effects_controller.h"

#include "board/board_keys.h"
#include "board/board_read.h"
#include "core/patch_slot.h"
#include "engine/audio/audio_mixer.h"
#include "engine/runtime/routine_patch.h"
#include "poker/shuiyu/sy_table_keys.h"
#include "store/store.h"

#define PATCH_CLASS UISyGameStateEffectsController

namespace qemo::poker {

void UISyGameStateEffectsController::Bind(engine::ClassBinder<UISyGameStateEffectsController>& c) {
  c.Field("GameStart", &UISyGameStateEffectsController::GameStart)
      .Field("ShowCard", &UISyGameStateEffectsController::ShowCard)
      .Field("CurrentState", &UISyGameStateEffectsController::CurrentState);
}

void UISyGameStateEffectsController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  Store* root = Store::Root();
  // The routine runs on the main-thread runner: it holds the effect by handle only.
  root->RegisterRoutineCallback(this, SyTableKeys::SY_BANK, [this](Store*, ObserverCallbackEventArgs&) {
    return PlayEffect(GameStart);
  });
  root->Updated(this, BoardKeys::STATE, [this](Store*, ObserverCallbackEventArgs& e) {
    OnStateChanged(BoardRead::IntOf(e.Context.Json()));
  });
}

void UISyGameStateEffectsController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UISyGameStateEffectsController::OnStateChanged(int32_t state) {
  PATCHABLE_VOID(OnStateChanged, state);
  // Needs the previous state, so it must run before CurrentState is overwritten. For 30, 31, 10
  // the effect starts once, at the last step; a 10 that follows another 10 starts nothing.
  if (state == READY_STATE && (CurrentState == CHOOSING_STATE || CurrentState == CALLS_STATE)) {
    // Hosted by the component, not waited for by anyone.
    StartRoutine(PlayEffect(ShowCard));
  }
  CurrentState = state;
}

engine::Routine UISyGameStateEffectsController::PlayEffect(engine::Handle<engine::GameObject> effect) {
  PATCHABLE_STATIC_ROUTINE(PlayEffect, effect);
  // Without an object the sound and the wait still take place.
  if (effect) effect->SetActive(true);
  engine::AudioMixer::Play(GAME_START_SOUND, 1);
  co_await engine::WaitSeconds(EFFECT_SECONDS);
  // The handle is tested again because the object may have been destroyed during the wait.
  if (effect) effect->SetActive(false);
}

}  // namespace qemo::poker
