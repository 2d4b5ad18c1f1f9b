#include "mahjong/rules/rule_util.h"

#include <algorithm>
#include <stdexcept>

#include "core/patch_slot.h"

#define PATCH_CLASS RuleUtil

namespace qemo::mahjong {

namespace {

[[noreturn]] void UndefinedCard() { throw std::invalid_argument(RuleUtil::kUndefinedCardError); }

bool IsSuit(CardType type) {
  return type == CardType::Dots || type == CardType::Bamboo || type == CardType::Characters;
}

// A tile's place in its neighbour cycle: first face of the cycle, its length, the
// tile's position in it. Raises for tiles without a cycle.
struct Cycle {
  int first;  // index in RuleUtil::kFaces
  int length;
  int position;
};

Cycle CycleOf(const Card& card) {
  const int n = static_cast<int>(card.Number());
  const CardType type = card.Type();
  if (IsSuit(type) && n >= 1 && n <= 9) {
    const int first = type == CardType::Dots ? 1 : type == CardType::Bamboo ? 10 : 19;
    return {first, 9, n - 1};
  }
  if (type == CardType::Winds && card.Number() >= CardNumber::East && card.Number() <= CardNumber::North) {
    return {28, 4, n - static_cast<int>(CardNumber::East)};
  }
  if (type == CardType::Dragons && card.Number() >= CardNumber::Red && card.Number() <= CardNumber::White) {
    return {32, 3, n - static_cast<int>(CardNumber::Red)};
  }
  UndefinedCard();
}

}  // namespace

const Card* RuleUtil::GetStatic(const Card& card) {
  PATCHABLE_STATIC(GetStatic, card);
  if (card.face_ == Card::kNoFace) UndefinedCard();
  return kFaces[static_cast<size_t>(card.face_)];
}

const Card* RuleUtil::GetLatter(const Card& card, bool loop) {
  PATCHABLE_STATIC(GetLatter, card, loop);
  const Cycle c = CycleOf(card);
  if (c.position + 1 < c.length) return kFaces[static_cast<size_t>(c.first + c.position + 1)];
  return loop ? kFaces[static_cast<size_t>(c.first)] : nullptr;
}

const Card* RuleUtil::GetFormer(const Card& card, bool loop) {
  PATCHABLE_STATIC(GetFormer, card, loop);
  const Cycle c = CycleOf(card);
  if (c.position > 0) return kFaces[static_cast<size_t>(c.first + c.position - 1)];
  return loop ? kFaces[static_cast<size_t>(c.first + c.length - 1)] : nullptr;
}

SortedCards RuleUtil::SortBySame(const CardList& cards) {
  PATCHABLE_STATIC(SortBySame, cards);
  SortedCards sorted;
  for (const Card* card : cards) SortedCardsOfSortBySameAdd(sorted, card);
  return sorted;
}

void RuleUtil::SortedCardsOfSortBySameAdd(SortedCards& sortedCards, const Card* card) {
  PATCHABLE_STATIC_VOID(SortedCardsOfSortBySameAdd, sortedCards, card);
  sortedCards.Add(GetStatic(TileOf(card)), card);
}

bool RuleUtil::SortedCardsOfSortBySameRemove(SortedCards& sortedCards, const Card* card) {
  PATCHABLE_STATIC(SortedCardsOfSortBySameRemove, sortedCards, card);
  return sortedCards.Remove(GetStatic(TileOf(card)), card);
}

bool RuleUtil::AllSame(const CardList& cards) {
  PATCHABLE_STATIC(AllSame, cards);
  if (cards.empty()) return false;
  const Card& first = TileOf(cards.front());
  return std::all_of(cards.begin(), cards.end(), [&first](const Card* card) { return TileOf(card).Same(&first); });
}

bool RuleUtil::AllSameType(const CardList& cards) {
  PATCHABLE_STATIC(AllSameType, cards);
  if (cards.empty()) return false;
  const CardType type = TileOf(cards.front()).Type();
  return std::all_of(cards.begin(), cards.end(), [type](const Card* card) { return TileOf(card).Type() == type; });
}

bool RuleUtil::ContainsCard(const CardList& cards, const Card* card) {
  PATCHABLE_STATIC(ContainsCard, cards, card);
  return IndexOfCard(cards, card) >= 0;
}

int32_t RuleUtil::IndexOfCard(const CardList& cards, const Card* card) {
  PATCHABLE_STATIC(IndexOfCard, cards, card);
  for (size_t i = 0; i < cards.size(); ++i) {
    if (TileOf(cards[i]).Same(card)) return static_cast<int32_t>(i);
  }
  return -1;
}

bool RuleUtil::IsStraight(const CardList& cards) {
  PATCHABLE_STATIC(IsStraight, cards);
  if (cards.size() < 2 || !AllSameType(cards) || !IsSuit(cards.front()->Type())) return false;
  CardList sorted = cards;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Card* a, const Card* b) { return a->Number() < b->Number(); });
  for (size_t i = 1; i < sorted.size(); ++i) {
    // A tile of a suit with a number outside One to Nine has no neighbour and raises.
    if (!sorted[i]->Same(GetLatter(*sorted[i - 1], false))) return false;
  }
  return true;
}

int32_t RuleUtil::GetCardTypeIndex(CardType type) {
  PATCHABLE_STATIC(GetCardTypeIndex, type);
  switch (type) {
    case CardType::Unknown: return 0;
    case CardType::Dots: return 1;
    case CardType::Bamboo: return 2;
    case CardType::Characters: return 3;
    default: break;
  }
  if (HasAny(type, CardType::Honors)) return 4;
  if (HasAny(type, CardType::Bonus)) return 5;
  throw std::invalid_argument(kUndefinedError);
}

int32_t RuleUtil::GetCardnumberIndex(CardNumber number) {
  PATCHABLE_STATIC(GetCardnumberIndex, number);
  const int32_t n = static_cast<int32_t>(number);
  if (n >= 0 && n <= 9) return n;
  if (n >= 10 && n <= 16) return n - 9;   // East to North 1 to 4, Red to White 5 to 7
  if (n >= 17 && n <= 24) return n - 16;  // Plum to Bamboo 1 to 4, Spring to Winter 5 to 8
  throw std::invalid_argument(kUndefinedError);
}

FaceCounts RuleUtil::GetDeck() {
  PATCHABLE_STATIC(GetDeck);
  FaceCounts deck;
  for (size_t i = 1; i < kFaces.size(); ++i) deck.Add(kFaces[i], 4);
  return deck;
}

FaceCounts RuleUtil::GetDeckWithoutFlowers() {
  PATCHABLE_STATIC(GetDeckWithoutFlowers);
  FaceCounts deck = GetDeck();
  for (const Card* bonus : {&Plum, &Orchid, &Chrysanthemum, &Bamboo, &Spring, &Summer, &Autumn, &Winter}) {
    deck.Remove(bonus);
  }
  return deck;
}

}  // namespace qemo::mahjong
