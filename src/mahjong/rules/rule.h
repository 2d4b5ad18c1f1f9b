// The base of rule sets: which tiles make up the wall (the deck), whether concealed tiles
// win, the waits and ready-hand prompts, and the meld operations. A rule set keeps no game
// state: every query that needs the table reads the board again from the root store
// ("board.players", written by the board controller). Main thread only.
//
// A concrete rule set calls Initialize() at the end of its constructor, so that
// InitMeldRules and InitDeck reach its own versions.
//
// Errors: the tile errors of Card and RuleUtil reach the caller (an undefined id on the
// board raises "Undefine card id: {id}" out of GetUsedCards and all that calls it); a
// null tile in a list raises std::invalid_argument. The board is never changed.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "mahjong/rules/card.h"
#include "mahjong/rules/face_counts.h"
#include "mahjong/rules/meld.h"
#include "mahjong/rules/meld_rule.h"
#include "mahjong/rules/read_hand.h"
#include "mahjong/rules/sorted_cards.h"
#include "mahjong/rules/used_card_ids.h"

namespace qemo::mahjong {

// The meld rules of a rule set, in insertion order.
using MeldRuleMap = std::vector<std::pair<MeldType, std::shared_ptr<const MeldRule>>>;

class Rule {
 public:

  virtual ~Rule() = default;

  const MeldRuleMap& MeldRules() const { return meldRules_; }
  // Set at construction; the remaining-tile counts take a fresh InitDeck() instead.
  const FaceCounts& Deck() const { return deck_; }

  virtual MeldRuleMap InitMeldRules() const = 0;
  // RuleUtil::GetDeck().
  virtual FaceCounts InitDeck() const;
  // A new list sorted by ascending Id; equal ids keep their order.
  virtual CardList OrderCards(const CardList& cards) const;
  // The first answer of the meld rules, in their order, that is not none; none without one.
  virtual MeldPtr ParseCards(const CardList& cards, MeldOrigin origin, const Card* key) const;
  // True for every tile.
  virtual bool CanPlayCard(const Card* card) const;
  // For a hand about to discard: the waits each discard leaves (read_hand.h). The unseen
  // counts are taken once; same-face tiles share the first one's list. The caller's list
  // is not changed. A hand that holds one tile object twice raises std::invalid_argument.
  virtual ReadyHandPrompt GetReadyHandPrompt(const CardList& hand) const;
  // cards: the concealed tiles; sortedCards: the same tiles grouped by face
  // (RuleUtil::SortBySame), kept consistent by the caller. Seven pairs, else the standard
  // test.
  virtual bool CanWin(const CardList& cards, const SortedCards& sortedCards) const;

  // Exactly 14 tiles, and every face group even (a face held four times is two pairs).
  bool IsSevenPairs(const CardList& cards, const SortedCards& sortedCards) const;

  // One new tile for every distinct non-zero id on the table: each seat's "cards",
  // "discards" and melds (a win meld, type 400 to 499, by its "card", any other by its
  // "cards"), seats in order. Empty without "board.players". An id met twice is logged
  // at error level ("Card is already in used cards: {id} {name}") and counted once;
  // entries that are not seat or meld objects, and melds without their tiles, are skipped
  // with a log line.
  std::vector<Card> GetUsedCards() const;
  // Adds a seen id to the set; 0 (a hidden tile) is skipped, an id already there logged.
  void UserdCardsAdd(UsedCardIds& list, int32_t item) const;
  // The unseen count of every face of a fresh InitDeck(), in deck order: the deck less
  // the tiles of GetUsedCards (the viewer's own hand among them). A seen tile whose face
  // is not in the deck (a bonus tile under the regional rules) is not counted; such
  // tiles are named in one warning line per call.
  FaceCounts GetRemain() const;
  // The waits of a hand, in remain's order, each with its count from remain (a wait
  // whose tiles are all seen is listed with 0). Tries every face of remain by adding it
  // to hand and sortedHand, testing CanWin and taking it out again: both hold the same
  // tiles again on return, also when a test raises.
  ReadHandList GetReadHands(CardList& hand, SortedCards& sortedHand, const FaceCounts& remain) const;

 protected:
  Rule() = default;
  // The second construction step: MeldRules = InitMeldRules(), then Deck = InitDeck().
  void Initialize();

 private:
  MeldRuleMap meldRules_;
  FaceCounts deck_;
};

}  // namespace qemo::mahjong
