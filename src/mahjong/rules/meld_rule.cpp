/*
 * Supplies the default behaviour of a meld rule: ParseCards orders the tiles and wraps them in a
 * Meld of the kind that Initialize stored.
 */
#include "mahjong/rules/meld_rule.h"

#include <algorithm>

#include "core/patch_slot.h"

#define PATCH_CLASS MeldRule

namespace qemo::mahjong {

void MeldRule::Initialize() {
  PATCHABLE_VOID(Initialize);
  // Until this runs type_ is Unknown, and ParseCards would give its melds that kind.
  type_ = InitType();
}

MeldPtr MeldRule::ParseCards(const CardList& cards, MeldOrigin origin, const Card* key) const {
  PATCHABLE(ParseCards, cards, origin, key);
  return std::make_shared<Meld>(OrderCards(cards), type_, origin, key);
}

CardList MeldRule::OrderCards(const CardList& cards) const {
  PATCHABLE(OrderCards, cards);
  CardList ordered = cards;
  // Raises on a null entry before the sort, whose comparison dereferences both pointers.
  for (const Card* card : ordered) TileOf(card);
  std::stable_sort(ordered.begin(), ordered.end(), [](const Card* a, const Card* b) { return a->Id() < b->Id(); });
  return ordered;
}

int32_t MeldRule::GetMeldValue(const CardList& orderedCards, MeldOrigin origin) const {
  PATCHABLE(GetMeldValue, orderedCards, origin);
  return 0;
}

}  // namespace qemo::mahjong
