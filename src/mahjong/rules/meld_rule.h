// One recogniser of a kind of meld. A concrete rule names its kind in InitType and calls
// Initialize() at the end of its constructor (a base constructor cannot reach the
// derived InitType); it overrides ParseCards to answer none for tiles it does not
// recognise. The regional rule set registers none.
#pragma once

#include <cstdint>

#include "mahjong/rules/card.h"
#include "mahjong/rules/meld.h"

namespace qemo::mahjong {

class MeldRule {
 public:
  virtual ~MeldRule() = default;

  // The kind this rule recognises, from InitType at construction.
  MeldType Type() const { return type_; }

  virtual MeldType InitType() const = 0;
  // A new meld of the rule's kind: Cards = OrderCards(cards), the given origin and key.
  // The base version never answers none.
  virtual MeldPtr ParseCards(const CardList& cards, MeldOrigin origin, const Card* key) const;
  // A new list sorted by ascending Id; equal ids keep their order.
  virtual CardList OrderCards(const CardList& cards) const;
  // 0 in the base version.
  virtual int32_t GetMeldValue(const CardList& orderedCards, MeldOrigin origin) const;

 protected:
  MeldRule() = default;
  // The second construction step: Type = InitType() of the rule being built.
  void Initialize();

 private:
  MeldType type_ = MeldType::Unknown;
};

}  // namespace qemo::mahjong
