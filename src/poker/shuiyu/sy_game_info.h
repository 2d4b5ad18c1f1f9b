// Read-only queries of both poker tables over the root store's "board" subtree, read at
// the moment of the call: the viewing player's flags, the game variant, and each seat's
// role, readiness, bet, banker, owner and call state. Seat 0 is the viewing player; a
// missing path reads as false, 0, "errer" or state 0. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "poker/shuiyu/sy_dialogue_state.h"

namespace qemo::poker {

class SyGameInfo {
 public:
  // The configuration's text entry that names the variant.
  static constexpr const char* GAME_KEY = "game";
  static constexpr const char* CLASSIC_MODE = "sy";
  static constexpr const char* DAHUA_MODE = "dhsy";
  // Kept as it stands: patches may compare the mode with it.
  static constexpr const char* UNKNOWN_MODE = "errer";

  static bool IsReady();
  static bool IsOwner();
  static bool IsBanker();
  // The first value of the configuration's text entry "game" ("sy" or "dhsy"); "errer"
  // without a configuration or that entry.
  static std::string SyMode();
  // The seat's "status.role" is 0 (also when it has no "status"): it plays this round.
  static bool CheckPlayerJoinGame(int32_t index);
  static bool CheckPlayerIsReady(int32_t index);
  static int32_t CheckPlayerBet(int32_t index);
  static bool CheckBanker(int32_t index);
  static bool CheckRoomOwner(int32_t index);
  // The last of the seat's "status.values"; state 0 for none, an empty list or a number
  // that names no call.
  static SyDialogueState CheckPlayerDialogueState(int32_t index);
};

}  // namespace qemo::poker
