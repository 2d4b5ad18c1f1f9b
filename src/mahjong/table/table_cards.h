// Tiles from the tile ids of a board snapshot: an id that names no tile is logged and left
// out, so a broken snapshot shows the tiles it can and never stops the rebuild.
#pragma once

#include <vector>

#include "core/json.h"
#include "mahjong/rules/card.h"

namespace qemo::mahjong {

class TableCards {
 public:
  // Null gives none; an element that is no whole number in range or no tile is skipped.
  static std::vector<Card> FromIds(const JsonArrayPtr& ids);
  // The first id, when the list has one that decodes.
  static bool First(const JsonArrayPtr& ids, Card& card);
};

}  // namespace qemo::mahjong
