// The table scene's 3D table, made in code (TableBuilder) under this object when the scene
// wakes, and handed to the director and the hands model, whose other references the scene
// data sets. Main thread only.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "mahjong/table/game_table_controller.h"
#include "mahjong/table/hands_on_out_card.h"

namespace qemo::mahjong {

class TableSceneBuilder : public engine::Component {
 public:
  ~TableSceneBuilder() override;
  static void Bind(engine::ClassBinder<TableSceneBuilder>& c);

  engine::Handle<GameTableController> Director;
  engine::Handle<HandsOnOutCard> Hands;

 protected:
  void Awake() override;
};

}  // namespace qemo::mahjong
