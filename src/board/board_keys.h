// The board's own keys: the API keys the table screens invoke, the board's answers and
// events, and the paths of the "board" subtree. Keys that a layer below the board must
// name (the players, the configuration, "board.do", the room answers) are StorePath's.
#pragma once

namespace qemo {

class BoardKeys {
 public:
  // The subtree the board owns, and the path tables initiate.
  static constexpr const char* BOARD = "board";

  // ---- Paths of the subtree.
  static constexpr const char* STEP_INDEX = "board.stepIndex";
  static constexpr const char* STEP_COUNT = "board.stepCount";
  static constexpr const char* PUSH_COUNT = "board.pushCount";
  static constexpr const char* IS_REPLAY = "board.isReplay";
  static constexpr const char* TARGET_UID = "board.targetUid";
  static constexpr const char* ID = "board.id";
  static constexpr const char* TYPE = "board.type";
  static constexpr const char* TIMESTAMP = "board.timestamp";
  static constexpr const char* ROUND = "board.round";
  static constexpr const char* TOTAL_ROUND = "board.totalRound";
  static constexpr const char* TOTAL = "board.total";
  static constexpr const char* RECORD_ID = "board.recordId";
  static constexpr const char* ROUNDS = "board.rounds";
  static constexpr const char* BANKER_INDEX = "board.bankerIndex";
  static constexpr const char* STATE = "board.state";
  static constexpr const char* TURN = "board.turn";
  static constexpr const char* REMAIN = "board.remain";
  static constexpr const char* TAILS = "board.tails";
  static constexpr const char* COUNTDOWN = "board.countdown";
  static constexpr const char* GAME_OVER = "board.gameOver";
  // The open vote; the same text is the paced event that announces a new one.
  static constexpr const char* VOTING = "board.voting";
  static constexpr const char* VOTING_ID = "board.voting.id";
  static constexpr const char* VOTING_STATE = "board.voting.state";
  static constexpr const char* VOTING_INFO = "board.voting.info";
  static constexpr const char* VOTING_OPTIONS = "board.voting.options";
  // The viewing player's seat is always seat 0; the fields of it that tables watch.
  static constexpr const char* MY_CARDS = "board.players[0].cards";
  static constexpr const char* MY_DECLARATIONS = "board.players[0].declarations";
  static constexpr const char* MY_ORIENTATION = "board.players[0].orientation";
  static constexpr const char* MY_READY = "board.players[0].ready";
  static constexpr const char* MY_PLAYING = "board.players[0].playing";
  static constexpr const char* MY_CAN_DISCARD = "board.players[0].canDiscard";
  static constexpr const char* MY_TAKEN_OVER = "board.players[0].status.takenOver";
  static constexpr const char* MY_VOTE = "board.players[0].vote";
  static constexpr const char* MY_RESULT = "board.players[0].result";
  // The gold room's configuration id, the first of the seat's values.
  static constexpr const char* MY_FIRST_VALUE = "board.players[0].values[0]";

  // ---- API keys.
  static constexpr const char* CREATE_ROOM = "board.create.room";
  static constexpr const char* SYNC = "board.sync";
  static constexpr const char* READY = "board.ready";
  static constexpr const char* START = "board.start";
  static constexpr const char* SCRAMBLE_BANKER = "board.scramble.banker";
  static constexpr const char* BET = "board.bet";
  static constexpr const char* DISCARD = "board.discard";
  static constexpr const char* DECLARE = "board.declare";
  static constexpr const char* LEAVE = "board.leave";
  static constexpr const char* KICK = "board.kick";
  static constexpr const char* VOTE = "board.vote";
  static constexpr const char* TAKE_OVER = "board.takeOver";
  static constexpr const char* ADD_ROBOT = "board.add.robot";
  static constexpr const char* UPDATE_ROBOT = "board.update.robot";
  static constexpr const char* EMOTE = "board.emote";
  static constexpr const char* SPEAK = "board.speak";
  static constexpr const char* CHAT = "board.chat";
  static constexpr const char* FOCUS = "board.focus";
  static constexpr const char* CALL = "board.call";
  static constexpr const char* REMATCH = "board.rematch";
  static constexpr const char* GET_ROUNDS = "board.get.rounds";
  static constexpr const char* REPLAY_SKIP = "board.replay.skip";

  // ---- Answers and plain (unpaced) events.
  static constexpr const char* DONE = "board.done";
  static constexpr const char* DECLARE_SUCCESSFULLY = "board.declare.successfully";
  static constexpr const char* VOTE_SUCCESSFULLY = "board.vote.successfully";
  static constexpr const char* EMOTED = "board.emoted";
  static constexpr const char* SPOKEN = "board.spoken";
  static constexpr const char* SEND_EMOJI = "Send.Emoji";
  static constexpr const char* GOT_ROUNDS = "board.got.rounds";

  // ---- Paced events (and VOTING above).
  static constexpr const char* INITED = "board.inited";
  static constexpr const char* DEALT = "board.dealt";
  static constexpr const char* DRAWN = "board.drawn";
  static constexpr const char* DISCARDED = "board.discarded";
  static constexpr const char* DECIDING = "board.deciding";
  static constexpr const char* DECLARED = "board.declared";
  static constexpr const char* LOST = "board.lost";
  static constexpr const char* SCORE_CHANGED = "board.score.changed";
  static constexpr const char* FINISHED = "board.finished";
  static constexpr const char* VOTED = "board.voted";
  static constexpr const char* STATE_CHANGED = "board.state.changed";

  // ---- Scenes (names, not keys): the mahjong table scene, whose table the
  // resynchronisation timer keeps complete and which is shown only once the board has
  // applied a step, the poker table scene, and the mahjong game's scene id (every other
  // id plays the poker games).
  static constexpr const char* GAME_TABLE_SCENE_NAME = "GameTable";
  static constexpr const char* SY_GAME_TABLE_SCENE_NAME = "SyGameTable";
  static constexpr const char* MAHJONG_SCENE_ID = "qemo";
};

}  // namespace qemo
