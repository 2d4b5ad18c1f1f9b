#include "mahjong/rules/rule.h"

#include <algorithm>

#include "core/patch_slot.h"
#include "mahjong/rules/rule_util.h"

#define PATCH_CLASS Rule

namespace qemo::mahjong {

void Rule::Initialize() {
  PATCHABLE_VOID(Initialize);
  meldRules_ = InitMeldRules();
  deck_ = InitDeck();
}

FaceCounts Rule::InitDeck() const {
  PATCHABLE(InitDeck);
  return RuleUtil::GetDeck();
}

CardList Rule::OrderCards(const CardList& cards) const {
  PATCHABLE(OrderCards, cards);
  CardList ordered = cards;
  for (const Card* card : ordered) TileOf(card);
  std::stable_sort(ordered.begin(), ordered.end(), [](const Card* a, const Card* b) { return a->Id() < b->Id(); });
  return ordered;
}

MeldPtr Rule::ParseCards(const CardList& cards, MeldOrigin origin, const Card* key) const {
  PATCHABLE(ParseCards, cards, origin, key);
  for (const auto& [type, rule] : meldRules_) {
    if (MeldPtr meld = rule->ParseCards(cards, origin, key)) return meld;
  }
  return nullptr;
}

bool Rule::CanPlayCard(const Card* card) const {
  PATCHABLE(CanPlayCard, card);
  return true;
}

bool Rule::CanWin(const CardList& cards, const SortedCards& sortedCards) const {
  PATCHABLE(CanWin, cards, sortedCards);
  return IsSevenPairs(cards, sortedCards) || RuleUtil::CanWin(cards);
}

bool Rule::IsSevenPairs(const CardList& cards, const SortedCards& sortedCards) const {
  PATCHABLE(IsSevenPairs, cards, sortedCards);
  if (cards.size() != 14) return false;
  for (size_t i = 0; i < sortedCards.Count(); ++i) {
    if (sortedCards.CardsAt(i).size() % 2 != 0) return false;
  }
  return true;
}

}  // namespace qemo::mahjong
