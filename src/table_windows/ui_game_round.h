// One round's row of the score stream (ResultStreamWindow).
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/label.h"
#include "table_windows/table_ref.h"
#include "ui/binding/list/scroll_list_parent.h"

namespace qemo::mahjong {

class UIGameRound : public ScrollListChild {
 public:
  static void Bind(engine::ClassBinder<UIGameRound>& c);

  // A null parent keeps the row's earlier one.
  void SetData(ScrollListParent* target, JsonObjectPtr round) override;

  // Set in the row template: one score label per player column, and the round number.
  std::vector<TableRef<engine::Label>> Scores;
  engine::Handle<engine::Label> Round;
};

}  // namespace qemo::mahjong
