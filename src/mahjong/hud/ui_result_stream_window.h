// "ResultStreamWindow", the score stream of a private room: the rounds played, newest
// first, on a recycled list (only the rows that fit plus two are made), each seated
// player's running total, and sharing a screenshot. UIGameRound is one round's row.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/runtime/argument.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "table_windows/table_ref.h"
#include "table_windows/ui_config_panel.h"
#include "table_windows/ui_game_round.h"
#include "table_windows/ui_player_stream.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo::mahjong {

class UIResultStreamWindow : public ScrollListParent {
 public:
  static void Bind(engine::ClassBinder<UIResultStreamWindow>& c);

  // The "rounds" of the board's round list.
  void SetWindowData(const engine::Argument& data);
  UIGameRound* CreateItem(const JsonObjectPtr& round);
  void OnClickShare();

  // Set in the window template.
  std::vector<TableRef<UIPlayerStream>> Players;
  engine::Handle<UIGameRound> Template;
  engine::Handle<engine::GameObject> DragObject;
  engine::Handle<UIConfigPanel> ConfigPanel;
};

}  // namespace qemo::mahjong

#undef PATCH_CLASS
