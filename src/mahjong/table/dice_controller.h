// The two dice of the deal: turned so that the faces the server rolled show, with the
// roll animation (animator state "Play") and the sound "PlayDice". The values are never
// computed here. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/math/vector3.h"
#include "engine/render/animator.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"

namespace qemo::mahjong {

class DiceController : public engine::Component {
 public:
  static constexpr const char* kPlayState = "Play";

  // Defined with the registration, so that any use of the class links it in.
  ~DiceController() override;
  static void Bind(engine::ClassBinder<DiceController>& c);

  // Face values 1 to 6; any other value is refused with a logged error and nothing moves.
  void Play(int32_t dice1, int32_t dice2);
  void HideDice();

  engine::Handle<engine::GameObject> Dice_1;
  engine::Handle<engine::GameObject> Dice_2;
  engine::Handle<engine::Animator> Dices;
  // Local rotations by face value - 1, Euler degrees; the two differ in face 4 only.
  std::array<engine::Vector3, 6> dice1_rotation{engine::Vector3{0, 0, 0},  engine::Vector3{0, 90, 0},
                                                engine::Vector3{0, 0, -90}, engine::Vector3{0, 0, 180},
                                                engine::Vector3{0, -90, 0}, engine::Vector3{0, 0, 90}};
  std::array<engine::Vector3, 6> dice2_rotation{engine::Vector3{0, 0, 0},  engine::Vector3{0, 90, 0},
                                                engine::Vector3{0, 0, -90}, engine::Vector3{0, 180, 0},
                                                engine::Vector3{0, -90, 0}, engine::Vector3{0, 0, 90}};

 protected:
  void OnEnable() override;
};

}  // namespace qemo::mahjong
