// The table's replay controls: while the board is a replay they stand in for the playing
// controls, and steer the director's replay: play and pause, and the speed (x1, x2, x4,
// x0.5 in turn).
#pragma once

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "mahjong/table/game_table_controller.h"

namespace qemo::mahjong {

class UIReplayPanel : public engine::Component {
 public:
  static constexpr const char* PAUSE_ICON = "Replay_PauseIcon";
  static constexpr const char* PLAY_ICON = "Replay_PlayIcon";

  static void Bind(engine::ClassBinder<UIReplayPanel>& c);

  // The buttons' targets.
  void OnClickSpeed();
  void OnClickPlay();

  // Set in the table template.
  engine::Handle<engine::GameObject> ReplayButtons;
  engine::Handle<engine::GameObject> PlayButtons;
  engine::Handle<engine::Label> SpeedLabel;
  engine::Handle<engine::Sprite> PlayState;
  engine::Handle<GameTableController> Controller;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Null shows the playing controls; a boolean shows the replay controls when true.
  void OnIsReplay(const JsonValue& isReplay);
  void SetPlayState(const char* spriteName);
};

}  // namespace qemo::mahjong
