// Gold rooms: the list of the coin-room levels that the server configures for the current
// game, one UIGoldenCoinRoomInfo cell per level.
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/scroll_view.h"
#include "lobby/windows/ui_golden_coin_room_info.h"

namespace qemo {

class UIShowGoldenRoomsWindow : public engine::Component {
 public:
  ~UIShowGoldenRoomsWindow() override;
  static void Bind(engine::ClassBinder<UIShowGoldenRoomsWindow>& c);

  // Builds one cell per level of the current scene's configuration; the window data is not read.
  void SetWindowData(const engine::Argument& data);
  void CreateItem(const JsonObjectPtr& data);
  // A gold-room match without a level.
  void OnClickQuickGame();
  std::vector<UIGoldenCoinRoomInfo*> Rooms() const;

  // Set in the template.
  engine::Handle<engine::ScrollView> ScrollView;
  engine::Handle<engine::Grid> Container;
  engine::Handle<UIGoldenCoinRoomInfo> Template;

 private:
  std::vector<engine::Handle<UIGoldenCoinRoomInfo>> _Rooms;
  JsonObjectPtr _data;
};

}  // namespace qemo
