// Declared sets of tiles as a rule set recognises them (MeldRule). The melds shown on the
// table are the server's meld objects in the board subtree, with their own type codes
// (MeldCode); nothing maps those onto MeldType.
#pragma once

#include <cstdint>
#include <memory>

#include "mahjong/rules/card.h"

namespace qemo::mahjong {

enum class MeldType : int32_t { Unknown = 0, ThreeOfAKind = 1, FourOfAKind = 2, Straight = 3, Pair = 4 };

enum class MeldOrigin : int32_t {
  Hand = 0,
  Stolen = 1,     // with a tile taken from another player
  Selfdrawn = 2,  // with a self-drawn tile
};

class Meld {
 public:
  Meld(CardList cards, MeldType type, MeldOrigin origin, const Card* key);

  // Equal types, the same key face and the same faces at every position of Cards; Origin
  // and Id play no part. False for none. Two missing keys (or list entries) match.
  bool Same(const Meld* other) const;

  int32_t Id = 0;  // the caller may set it
  CardList Cards;
  MeldType Type;
  MeldOrigin Origin;
  const Card* Key;  // as the caller gave it; may be none
};

using MeldPtr = std::shared_ptr<Meld>;

}  // namespace qemo::mahjong
