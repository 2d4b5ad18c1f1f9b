// The 3D table's objects made in code, as the table scene lays them out: the tile factory
// with one template per tile code (a model with a mesh of its own vertex colours), the
// table view with its groove, four wall segments of a fixed pool each, four seats with
// their hand, show, discard, meld and win areas, the marker and the dice. The seats lie
// around the table turned towards their players; seat 0 is the viewer's and carries the
// selection listener. For tests, tools and scenes built in code. Main thread only.
#pragma once

#include <cstdint>

#include "engine/runtime/game_object.h"
#include "mahjong/table/dice_controller.h"
#include "mahjong/table/mahjong_creater.h"
#include "mahjong/table/mahjong_table_view.h"

namespace qemo::mahjong {

class TableBuilder {
 public:
  // Tiles per wall segment: enough for 136 tiles, and for an odd quarter of up to 140.
  static constexpr int32_t kPoolSize = 36;
  static constexpr int32_t kTemplateVertices = 24;

  struct Table {
    MahjongCreater* factory = nullptr;
    MahjongTableView* view = nullptr;
    DiceController* dice = nullptr;
  };

  // Everything under parent (a root object for null), in the current runtime.
  static Table Build(engine::GameObject* parent);
  // A factory object whose children are the templates "Mahjong_" + code of every tile
  // code, 0 (the face-down tile) included; its registry fills when it is enabled.
  static MahjongCreater* BuildFactory(engine::GameObject* parent);
  static DiceController* BuildDice(engine::GameObject* parent);
};

}  // namespace qemo::mahjong
