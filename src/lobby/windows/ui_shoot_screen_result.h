// The share picture of a record: one final-result board per player, without the owner
// mark, with rank marks only when the players' ranks differ. Done once every shown board
// has its avatar (or has none to load).
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/grid.h"
#include "table_windows/table_ref.h"
#include "table_windows/ui_player_final_result_board.h"

namespace qemo {

class UIShootScreenResult : public engine::Component {
 public:
  static constexpr const char* WIN_LOSE = "胜{0}负{1}";

  static void Bind(engine::ClassBinder<UIShootScreenResult>& c);

  void SetData(const JsonObjectPtr& record);
  bool Done() const;

  // Set in the template.
  std::vector<mahjong::TableRef<mahjong::UIPlayerFinalResultBoard>> Players;
  engine::Handle<engine::Grid> Container;
};

}  // namespace qemo
