// The keys and paths that a layer below their owner must name (for Store::Do,
// Store::Register, Store::Request and the root's paths); their owners use them from here
// too. Every other key lives in its owner's header.
#pragma once

namespace qemo {

class StorePath {
 public:
  // Board: the paths and keys of the board's that layers below it name.
  static constexpr const char* BOARD_PLAYERS = "board.players";
  static constexpr const char* BOARD_CONFIG = "board.config";
  // One table action to the game server (also sent by the server's "board.do" command).
  static constexpr const char* BOARD_DO = "board.do";
  static constexpr const char* BOARD_JOIN_ROOM = "board.join.room";
  static constexpr const char* BOARD_CREATED_ROOM = "board.created.room";
  static constexpr const char* BOARD_INFO_SHOWED = "board.info.showed";

  // Records: the board asks the record service for a room's rounds.
  static constexpr const char* RECORD_GET_ROUNDS = "record.get.rounds";
  static constexpr const char* RECORD_GOT_ROUNDS = "record.got.rounds";

  // Windows by name, opened and closed by server commands.
  static constexpr const char* WINDOW_SHOW = "window.show";
  static constexpr const char* WINDOW_HIDE = "window.hide";

  // The account service's keys and paths that the connection, the commands, the board and
  // the online-time limit name below it.
  // The logged-in player's id; 0 while nobody is.
  static constexpr const char* USER_ID = "user.id";
  static constexpr const char* USER_LOGINED = "user.logined";
  static constexpr const char* USER_LOGOUTED = "user.logouted";
  static constexpr const char* USER_ENTER_LOBBY = "user.enter.lobby";
  static constexpr const char* USER_ENTERED_LOBBY = "user.entered.lobby";
  // Raised after every answer to the lobby entry, whatever its code, with the caller's
  // context: a refused entry raises no USER_ENTERED_LOBBY, and a wait must still end.
  static constexpr const char* USER_ENTER_LOBBY_ANSWERED = "user.enter.lobby.answered";
  static constexpr const char* USER_GO_BACK_LOBBY = "user.goBack.lobby";
  // The profile's flag that the player submitted identity data (the adult check).
  static constexpr const char* USER_IDENTITY_SUBMITTED = "user.identitySubmitted";

  // The badge service's records and key, which the badge icon below it names: the records
  // by key at BADGES + "." + key; the click's {"identity", "key"}.
  static constexpr const char* BADGES = "badges";
  static constexpr const char* BADGE_TRIGGER = "badge.trigger";
};

}  // namespace qemo
