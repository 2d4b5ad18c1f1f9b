/*
 * Builds melds and compares them by face, so different tile objects showing the same faces can
 * match.
 */
#include "mahjong/rules/meld.h"

#include <utility>

#include "core/patch_slot.h"

#define PATCH_CLASS Meld

namespace qemo::mahjong {

namespace {

// The null test on a comes first because Same is called on it; a null b is left to Same, which
// answers false.
bool SameFace(const Card* a, const Card* b) { return a == nullptr ? b == nullptr : a->Same(b); }

}  // namespace

Meld::Meld(CardList cards, MeldType type, MeldOrigin origin, const Card* key)
    : Cards(std::move(cards)), Type(type), Origin(origin), Key(key) {
  // Uses the member Cards because the parameter has already been moved from.
  PATCHABLE_VOID(Meld, Cards, type, origin, key);
}

bool Meld::Same(const Meld* other) const {
  PATCHABLE(Same, other);
  if (other == nullptr || Type != other->Type || !SameFace(Key, other->Key)) return false;
  // Equal sizes keep the index into the other list in range.
  if (Cards.size() != other->Cards.size()) return false;
  for (size_t i = 0; i < Cards.size(); ++i) {
    if (!SameFace(Cards[i], other->Cards[i])) return false;
  }
  return true;
}

}  // namespace qemo::mahjong
