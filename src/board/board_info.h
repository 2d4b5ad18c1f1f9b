// Read-only facts of the table shown, over the root store's "board" subtree: what the
// table screens, lobby windows and rule code ask again and again. Main thread only; the
// accessors never write, and a missing or unreadable value gives the default named beside it.
#pragma once

#include <array>
#include <cstdint>

#include "core/data_util.h"
#include "core/json.h"

namespace qemo {

// The kind of room: paid with room cards, gold coins, or practice.
enum class BoardType : int32_t { Private = 1, Gold = 2, Practive = 3 };

template <>
struct EnumValues<BoardType> {
  static constexpr std::array values{BoardType::Private, BoardType::Gold, BoardType::Practive};
};

class BoardInfo {
 public:
  static constexpr const char* MAX_PLAYERS_KEY = "maxPlayers";
  static constexpr const char* ROOM_TYPE_KEY = "roomType";
  static constexpr int32_t DEFAULT_MAX_PLAYER_COUNT = 4;
  // Playing states of "board.state" that the board and the tables test: the deal, and play.
  static constexpr int32_t DEALING_STATE = 20;
  static constexpr int32_t PLAYING_STATE = 30;

  // "maxPlayers" of the configuration dic; 4 without a configuration or that integer.
  static int32_t MaxPlayerCount();
  // "roomType" of the configuration dic; Private for a missing or undefined value.
  static BoardType RoomType();
  // "board.state", "board.round", "board.totalRound": 0 when missing.
  static int32_t PlayingState();
  static int32_t RoomRound();
  static int32_t RoomMaxRound();
  // "board.isReplay": false when missing.
  static bool IsReplay();
  // "board.config" (command dic format): null when missing.
  static JsonObjectPtr Config();
  // "board.bankerIndex": 0 when missing (the board itself writes -1 for no banker).
  static int32_t BankerIndex();
};

}  // namespace qemo
