/*
 * Stores each face's tiles in a fixed array at the face's interned index, so finding a face takes
 * no search, while order_ keeps the indexes of the present faces in order of first appearance. Add
 * and Remove keep the two in step: an entry's face is set exactly while its index stands once
 * among the first count_ places of order_.
 */
#include "mahjong/rules/sorted_cards.h"

#include <algorithm>
#include <stdexcept>

#include "core/patch_slot.h"
#include "mahjong/rules/rule_util.h"

#define PATCH_CLASS SortedCards

namespace qemo::mahjong {

const CardList* SortedCards::Find(const Card* face) const {
  PATCHABLE(Find, face);
  const int index = RuleUtil::InternedIndex(face);
  if (index < 0 || lists_[static_cast<size_t>(index)].face == nullptr) return nullptr;
  return &lists_[static_cast<size_t>(index)].cards;
}

void SortedCards::Add(const Card* face, const Card* card) {
  PATCHABLE_VOID(Add, face, card);
  const int index = RuleUtil::InternedIndex(face);
  if (index < 0) throw std::invalid_argument("tiles are grouped under interned faces only");
  TileOf(card);
  Entry& entry = lists_[static_cast<size_t>(index)];
  if (entry.face == nullptr) {
    entry.face = face;
    order_[count_++] = static_cast<uint8_t>(index);
  }
  entry.cards.push_back(card);
}

bool SortedCards::Remove(const Card* face, const Card* card) {
  PATCHABLE(Remove, face, card);
  const int index = RuleUtil::InternedIndex(face);
  if (index < 0) return false;
  Entry& entry = lists_[static_cast<size_t>(index)];
  if (entry.face == nullptr) return false;
  CardList& cards = entry.cards;
  auto found = std::find(cards.begin(), cards.end(), card);
  if (found == cards.end()) return false;
  // The waits search takes out what it has just added: the last tile, often the last face.
  if (found + 1 == cards.end()) cards.pop_back();
  else cards.erase(found);
  if (cards.empty()) {
    entry.face = nullptr;
    // Later faces move down one place so that the order of first appearance holds: with order_ 5,
    // 9, 2, taking out 9 leaves 5, 2. For the last face, lowering count_ is enough.
    if (order_[count_ - 1] != static_cast<uint8_t>(index)) {
      auto* end = order_.begin() + count_;
      auto* at = std::find(order_.begin(), end, static_cast<uint8_t>(index));
      std::copy(at + 1, end, at);
    }
    --count_;
  }
  return true;
}

}  // namespace qemo::mahjong
