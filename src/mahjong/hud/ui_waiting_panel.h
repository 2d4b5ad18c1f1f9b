// The waiting panel of a private room before its first deal: four large seats, the
// distances between the other players and the room's rule summary. The first deal
// dismisses it: occupied seats fly to their seat panels and shrink, empty ones vanish.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "mahjong/hud/ui_waiting_player.h"
#include "table_windows/table_ref.h"
#include "table_windows/ui_config_panel.h"

namespace qemo::mahjong {

class UIWaitingPanel : public engine::Component {
 public:
  static constexpr const char* UPDATE_LOCATION = "UpdateLocation";

  UIWaitingPanel();
  static void Bind(engine::ClassBinder<UIWaitingPanel>& c);

  engine::Routine Hide();
  void SetPlayerCount(int32_t count);
  void UpdateLocation();
  void TestSwitchState();
  static int32_t MaxPlayersCount();

  std::vector<TableRef<UIWaitingPlayer>> Players;
  engine::Handle<engine::Label> Distance12;
  engine::Handle<engine::Label> Distance23;
  engine::Handle<engine::Label> Distance13;
  // The room's rule summary.
  engine::Handle<UIConfigPanel> Config;
  float _duration = 1;
  engine::Vector3 _endScale{0.76f, 0.76f, 0};

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool _registered = false;
};

}  // namespace qemo::mahjong
