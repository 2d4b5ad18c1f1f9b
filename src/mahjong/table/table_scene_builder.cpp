/*
 * Builds the 3D table under its own object when it wakes, then hands the view, the dice and the
 * discard areas to whichever of the director and the hands model is set.
 */
#include "mahjong/table/table_scene_builder.h"

#include "core/patch_slot.h"
#include "mahjong/table/table_builder.h"

#define PATCH_CLASS TableSceneBuilder

namespace qemo::mahjong {

TableSceneBuilder::~TableSceneBuilder() = default;

void TableSceneBuilder::Bind(engine::ClassBinder<TableSceneBuilder>& c) {
  c.Field("Director", &TableSceneBuilder::Director).Field("Hands", &TableSceneBuilder::Hands);
}

void TableSceneBuilder::Awake() {
  PATCHABLE_VOID(Awake);
  const TableBuilder::Table table = TableBuilder::Build(gameObject());
  if (GameTableController* director = Director.Get()) {
    director->TableView = table.view;
    director->Dices = table.dice;
    // Searched for from the view's own object, so the areas come from the table just built.
    director->OutAreas = table.view->gameObject()->FindChild("OutAreas");
  }
  if (HandsOnOutCard* hands = Hands.Get()) hands->Table = table.view;
}

}  // namespace qemo::mahjong
