#include "mahjong/rules/lindar_rule.h"

#include <exception>
#include <iterator>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "mahjong/rules/rule_util.h"
#include "store/store.h"
#include "store/store_path.h"

#define PATCH_CLASS LindarRule

namespace qemo::mahjong {

namespace {

using R = RuleUtil;
constexpr const Card* kOrphans[] = {&R::OneDot, &R::NineDot, &R::OneBamboo,    &R::NineBamboo, &R::OneCharacter,
                                    &R::NineCharacter, &R::East, &R::South, &R::West, &R::North,
                                    &R::Red,    &R::Green,   &R::White};

}  // namespace

LindarRule::LindarRule() {
  PATCHABLE_VOID(LindarRule);
  Initialize();
}

MeldRuleMap LindarRule::InitMeldRules() const {
  PATCHABLE(InitMeldRules);
  return {};
}

FaceCounts LindarRule::InitDeck() const {
  PATCHABLE(InitDeck);
  return RuleUtil::GetDeckWithoutFlowers();
}

bool LindarRule::CanWin(const CardList& cards, const SortedCards& sortedCards) const {
  PATCHABLE(CanWin, cards, sortedCards);
  // The shape first: it is cheap, and the configuration is only worth reading for a hand
  // that has it. Both are free of effects, so the order does not change the answer.
  if (IsThirteenOrphans(cards, sortedCards) && CanWinThirteenOrphans()) return true;
  return Rule::CanWin(cards, sortedCards);
}

bool LindarRule::CanWinThirteenOrphans() const {
  PATCHABLE(CanWinThirteenOrphans);
  const JsonObjectPtr config = Store::Root()->GetObject(StorePath::BOARD_CONFIG);
  if (!config) return false;
  // An entry that is no 32-bit number allows nothing.
  try {
    return JsonUtil::GetDicValue<int32_t>(config, kThirteenOrphansKey) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool LindarRule::IsThirteenOrphans(const CardList& cards, const SortedCards& sortedCards) const {
  PATCHABLE(IsThirteenOrphans, cards, sortedCards);
  // Thirteen faces or more, or some orphan is missing.
  if (cards.size() != 14 || sortedCards.Count() < std::size(kOrphans)) return false;
  bool paired = false;
  for (const Card* face : kOrphans) {
    const CardList* tiles = sortedCards.Find(face);
    if (tiles == nullptr) return false;
    if (tiles->size() == 2) paired = true;
  }
  return paired;
}

}  // namespace qemo::mahjong
