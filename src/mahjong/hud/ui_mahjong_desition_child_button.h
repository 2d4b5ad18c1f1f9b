// One alternative in the decision board's choice row: the tiles of the declaration and,
// on a tap, its id sent for the board's decision.
#pragma once

#include <cstdint>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/widgets/grid.h"
#include "engine/widgets/sprite.h"
#include "table_windows/table_ref.h"

namespace qemo::mahjong {

class UIMahjongActionBoard;

class UIMahjongDesitionChildButton : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIMahjongDesitionChildButton>& c);

  void SetData(const JsonObjectPtr& declaration, UIMahjongActionBoard* board);
  // Button target.
  void OnClick();
  int32_t Id() const { return _id; }

  engine::Handle<engine::Grid> Container;
  std::vector<TableRef<engine::Sprite>> CardsView;

 private:
  int32_t _id = 0;
  engine::Handle<UIMahjongActionBoard> _board;
};

}  // namespace qemo::mahjong
