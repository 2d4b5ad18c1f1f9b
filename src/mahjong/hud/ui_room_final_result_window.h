// "RoomFinalResultWindow", the end of a private room: the room line, one board per player
// of the last round with its competition rank, sharing and the way back to the lobby.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/label.h"
#include "table_windows/table_ref.h"
#include "table_windows/ui_player_final_result_board.h"

namespace qemo::mahjong {

class UIRoomFinalResultWindow : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIRoomFinalResultWindow>& c);

  // An array of player objects; each gets its "rank".
  void SetWindowData(const engine::Argument& data);
  void OnClickShare();
  void OnClickContinue();
  void OnClickEnd();

  // 1 + the place of the first equal total among the totals ordered descending; all -1
  // when every total is the same.
  static std::vector<int32_t> Ranks(const std::vector<int32_t>& scores);

  // Set in the window template.
  engine::Handle<engine::Label> RoomID;
  engine::Handle<engine::Grid> Container;
  std::vector<TableRef<UIPlayerFinalResultBoard>> Players;
};

}  // namespace qemo::mahjong

#undef PATCH_CLASS
