// "ResultWindow", the round's end: a board per seated player, the detail pane of the
// selected one, the private room's title line, and one main button that continues, leaves
// or opens the final result, acting once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/toggle.h"
#include "mahjong/hud/ui_player_result_board.h"
#include "mahjong/hud/ui_result_detail_info.h"
#include "table_windows/table_ref.h"
#include "ui/binding/store/ui_store_component.h"

namespace qemo::mahjong {

class UIResultWindow : public UIStoreComponent {
 public:
  static constexpr const char* FINAL_RESULT_WINDOW = "RoomFinalResultWindow";
  static constexpr const char* LEAVE_TEXT = "离开";
  static constexpr const char* FINAL_TEXT = "最终结算";
  static constexpr const char* CONTINUE_TEXT = "继续游戏";

  static void Bind(engine::ClassBinder<UIResultWindow>& c);

  // The "board.finished" context.
  void SetWindowData(const engine::Argument& data);
  // Bound to the boards' toggles: the toggle that just changed.
  void OnClickToggle();
  void OnClickToggle(engine::Toggle* toggle);
  void OnClickReturn();
  void OnClickReady();

  // "yyyy-MM-dd HH:mm" of the local time of "board.timestamp".
  static std::string RoomDate();
  const std::vector<JsonObjectPtr>& ShownPlayers() const { return players; }

  // Set in the window template.
  engine::Handle<engine::Label> ButtonText;
  engine::Handle<engine::Label> Step;
  std::vector<TableRef<UIPlayerResultBoard>> Players;
  engine::Handle<UIResultDetailInfo> DetailInfo;
  engine::Handle<engine::GameObject> QuitButton;

 protected:
  void Start() override;

 private:
  UIPlayerResultBoard* Board(size_t k) const;
  void Select(size_t k);

  std::vector<JsonObjectPtr> players;
  JsonObjectPtr _data;
  bool _isClicked = false;
};

}  // namespace qemo::mahjong

#undef PATCH_CLASS
