// The keys and paths that a layer below their owner must name (for Store::Do,
// Store::Register, Store::Request and the root's paths); their owners use them from here
// too. Every other key lives in its owner's header.
#pragma once

namespace qemo {

class StorePath {
 public:
  // Board.
  static constexpr const char* BOARD_INITED = "board.inited";
  static constexpr const char* BOARD_DEALT = "board.dealt";
  static constexpr const char* BOARD_DRAWN = "board.drawn";
  static constexpr const char* BOARD_DISCARDED = "board.discarded";
  static constexpr const char* BOARD_DECIDING = "board.deciding";
  static constexpr const char* BOARD_DECLARE = "board.declare";
  static constexpr const char* BOARD_DECLARE_SUCCESSFULLY = "board.declare.successfully";
  static constexpr const char* BOARD_DECLARED = "board.declared";
  static constexpr const char* BOARD_SCORE_CHANGED = "board.score.changed";
  static constexpr const char* BOARD_FINISHED = "board.finished";
  static constexpr const char* BOARD_VOTING = "board.voting";
  static constexpr const char* BOARD_VOTED = "board.voted";
  static constexpr const char* BOARD_EMOTED = "board.emoted";
  static constexpr const char* BOARD_GOT_ROUNDS = "board.got.rounds";
  static constexpr const char* BOARD_INFO_SHOWED = "board.info.showed";
  static constexpr const char* BOARD_LOST = "board.lost";
  static constexpr const char* BOARD_CREATED_ROOM = "board.created.room";
  static constexpr const char* JOIN_ROOM = "board.join.room";
  static constexpr const char* TAKE_OVER = "board.takeOver";
  static constexpr const char* BOARD_CALL = "board.call";
  static constexpr const char* START = "board.start";
  static constexpr const char* SCRAMBLE_BANKER = "board.scramble.banker";
  static constexpr const char* BET = "board.bet";
  static constexpr const char* SHOW = "board.show";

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
  static constexpr const char* USER_GO_BACK_LOBBY = "user.goBack.lobby";
  // The profile's flag that the player submitted identity data (the adult check).
  static constexpr const char* USER_IDENTITY_SUBMITTED = "user.identitySubmitted";
};

}  // namespace qemo
