// The two short full-table effects of the poker tables: the game-start effect while the
// local event "SyBank" is handled (its dispatch waits the effect's second), and the
// show-card effect when "board.state" becomes 10 straight from 30 or 31 (not waited for).
// Each shows its object for 1 s with the sound "gamestart". Registered on the root store
// while active; sends nothing and changes no data. Main thread only.
#pragma once

#include <cstdint>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/routine.h"

namespace qemo::poker {

class UISyGameStateEffectsController : public engine::Component {
 public:
  static constexpr const char* GAME_START_SOUND = "gamestart";
  static constexpr double EFFECT_SECONDS = 1.0;
  static constexpr int32_t READY_STATE = 10;
  static constexpr int32_t CHOOSING_STATE = 30;
  static constexpr int32_t CALLS_STATE = 31;

  static void Bind(engine::ClassBinder<UISyGameStateEffectsController>& c);

  engine::Handle<engine::GameObject> GameStart;
  engine::Handle<engine::GameObject> ShowCard;
  // The last board state seen (0 before the first); kept while inactive.
  int32_t CurrentState = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnStateChanged(int32_t state);
  // Shows the effect, plays "gamestart", hides it a second later.
  static engine::Routine PlayEffect(engine::Handle<engine::GameObject> effect);
};

}  // namespace qemo::poker
