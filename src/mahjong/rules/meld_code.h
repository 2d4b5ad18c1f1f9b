// The server's meld type code: the "type" of a meld object on the board and of a
// declaration offered to the player. The hundreds name the group (1 chow, 2 pung, 3 kong,
// 4 win, 8 robbed kong); among the kongs the code itself names the kind. Every other code
// (0 marks a round result's revealed hand) is no meld of these kinds; each reader decides
// how to show it.
#pragma once

#include <cstdint>

namespace qemo::mahjong {

class MeldCode {
 public:
  enum class Kind : int32_t {
    Other = 0,
    Chow,
    Pung,
    ConcealedKong,  // 301
    ExposedKong,    // 302: claimed on a discard
    AddedKong,      // 303: a fourth tile added to an exposed pung
    OtherKong,      // any other 3xx
    Win,
    RobbedKong,  // an added kong another player won on
  };

  static Kind Decode(int32_t code);

  static bool IsKong(Kind kind);
};

}  // namespace qemo::mahjong
