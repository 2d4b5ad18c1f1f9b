// One player's line in a round or result list, shared by the three games: made from a
// seat of "board.players" or a player of a record's round.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"

namespace qemo {

class PlayerStreamData {
 public:
  // A null player gives an empty line (no texts, not the owner, score 0).
  explicit PlayerStreamData(const JsonObjectPtr& data);

  std::optional<std::string> Nickname;  // "nickname"
  std::optional<std::string> Avatar;    // "portrait", the picture's address
  bool IsRoomOwner = false;             // "isOwner"; a number counts when non-zero
  int32_t Score = 0;                    // "score", rounded to the nearest
};

}  // namespace qemo
