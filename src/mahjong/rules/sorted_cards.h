// Tiles grouped by face: a map from interned face (RuleUtil) to the list of tiles of that
// face, in the order in which each face first appeared; each list keeps its tiles in the
// order they were added. A face whose list empties leaves the map. Made by
// RuleUtil::SortBySame and changed by SortedCardsOfSortBySameAdd/Remove.
//
// Lists keep their storage when a face leaves, so adding and removing one tile again and
// again (the waits search) allocates nothing after the first round.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "mahjong/rules/card.h"

namespace qemo::mahjong {

class SortedCards {
 public:
  static constexpr size_t kFaceCount = 43;  // the back card and the 42 faces

  // The number of faces.
  size_t Count() const { return count_; }
  // The i-th face, in order of first appearance (i below Count()).
  const Card* FaceAt(size_t i) const { return lists_[order_[i]].face; }
  const CardList& CardsAt(size_t i) const { return lists_[order_[i]].cards; }

  // The tiles of that interned face; null when the face is absent, none, or not an
  // interned face (another tile of the same face is no key).
  const CardList* Find(const Card* face) const;
  // Appends card to the face's list, adding the face last when absent. face must be an
  // interned face (std::invalid_argument otherwise); card must be a tile.
  void Add(const Card* face, const Card* card);
  // Takes the first occurrence of that very tile out of the face's list; false when the
  // face or the tile is not there. The face leaves the map with its last tile.
  bool Remove(const Card* face, const Card* card);

 private:
  struct Entry {
    const Card* face = nullptr;  // set while the face is in the map
    CardList cards;
  };

  std::array<Entry, kFaceCount> lists_{};
  std::array<uint8_t, kFaceCount> order_{};
  size_t count_ = 0;
};

}  // namespace qemo::mahjong
