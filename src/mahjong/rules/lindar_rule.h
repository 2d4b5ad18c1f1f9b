// The regional rule set, the only one there is: the deck without bonus tiles, no meld
// rules, and thirteen orphans as a win when the room allows it. Reads "board.config" from
// the root store.
#pragma once

#include "mahjong/rules/rule.h"

namespace qemo::mahjong {

class LindarRule : public Rule {
 public:
  // The room option, an integer of the command dic format.
  static constexpr const char* kThirteenOrphansKey = "ssy";

  LindarRule();

  // An empty map.
  MeldRuleMap InitMeldRules() const override;
  // RuleUtil::GetDeckWithoutFlowers(): 34 faces, 4 each.
  FaceCounts InitDeck() const override;
  // Thirteen orphans when the room allows it, else Rule::CanWin.
  bool CanWin(const CardList& cards, const SortedCards& sortedCards) const override;

  // "board.config" holds an "ssy" entry other than 0; false without the config or the
  // entry. Read afresh on every call.
  bool CanWinThirteenOrphans() const;
  // Exactly 14 tiles holding each terminal and honour face (ones and nines of the three
  // suits, the four winds, the three dragons), one of them twice.
  bool IsThirteenOrphans(const CardList& cards, const SortedCards& sortedCards) const;
};

}  // namespace qemo::mahjong
