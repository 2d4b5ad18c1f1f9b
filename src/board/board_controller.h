// The board: the one owner of the root store's "board" subtree, the table of whichever
// game is shown. The server pushes table messages; each becomes a Step, queued in the
// order of the viewing user's push counter, and applied one at a time to "board" while it
// chains onto "board.pushCount". Applying a step raises the paced board events: a handler
// that runs over several frames holds the next step back until it ends, and an event that
// finds no handler at all stops the board until a table asks for it.
//
// The board's store owns no key: every "board" path is the root's, so the board reads and
// writes the root directly (the same paths, without the hop through its own store).
//
// Main thread only: pushes arrive on it, the timer and the waiting routine run on the
// main-thread runner. Malformed messages are logged and dropped or read with defaults;
// nothing here raises.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/step.h"
#include "core/context.h"
#include "core/operation.h"
#include "core/json.h"
#include "engine/runtime/routine.h"
#include "net/commands/command_controller.h"
#include "store/store.h"
#include "store/store_path.h"

namespace qemo {

class BoardController : public SingletonStore<BoardController> {
 public:
  static constexpr const char* BOARD_UPDATED_NETWORK_EVENT_NAME = "onGameRoomUpdated";
  static constexpr const char* BOARD_ACTED_NETWORK_EVENT_NAME = "onGameRoomAction";
  static constexpr float PREVENT_PACKET_LOSS_TIME = 10.0f;
  // The subtree the board owns, and the path tables initiate.
  static constexpr const char* BOARD_PATH = "board";
  static constexpr double LOADING_TIMEOUT = 10.0;
  static constexpr float COUNTDOWN_INTERVAL = 0.2f;
  // The mahjong table scene, whose table the resynchronisation timer keeps complete and
  // which is shown only once the board has applied a step, and the poker table scene.
  static constexpr const char* GAME_TABLE_SCENE_NAME = "GameTable";
  static constexpr const char* SY_GAME_TABLE_SCENE_NAME = "SyGameTable";
  static constexpr const char* LOADING_TIMEOUT_TEXT = "牌桌加载超时。";
  // The mahjong game's scene id; every other id plays the poker games.
  static constexpr const char* MAHJONG_SCENE_ID = "qemo";
  static constexpr const char* ACTION_ROUTE = "game.handler.action";
  static constexpr const char* CREATE_PRIVATE_ROOM_ROUTE = "lobby.game.createPrivateRoom";
  static constexpr const char* JOIN_PRIVATE_ROOM_ROUTE = "lobby.game.joinPrivateRoom";
  static constexpr const char* MATCH_GOLD_ROOM_ROUTE = "lobby.game.matchGoldRoom";
  static constexpr const char* MATCH_PRACTICE_ROOM_ROUTE = "lobby.game.matchPracticeRoom";

  // API keys, in the order they are registered.
  static constexpr const char* CREATE_ROOM = "board.create.room";
  static constexpr const char* JOIN_ROOM = StorePath::JOIN_ROOM;
  static constexpr const char* SYNC = "board.sync";
  static constexpr const char* READY = "board.ready";
  static constexpr const char* START = StorePath::START;
  static constexpr const char* SCRAMBLE_BANKER = StorePath::SCRAMBLE_BANKER;
  static constexpr const char* BET = StorePath::BET;
  static constexpr const char* DISCARD = "board.discard";
  static constexpr const char* DECLARE = StorePath::BOARD_DECLARE;
  static constexpr const char* LEAVE = "board.leave";
  static constexpr const char* KICK = "board.kick";
  static constexpr const char* VOTE = "board.vote";
  static constexpr const char* TAKE_OVER = StorePath::TAKE_OVER;
  static constexpr const char* ADD_ROBOT = "board.add.robot";
  static constexpr const char* UPDATE_ROBOT = "board.update.robot";
  static constexpr const char* EMOTE = "board.emote";
  static constexpr const char* SPEAK = "board.speak";
  static constexpr const char* CHAT = "board.chat";
  static constexpr const char* FOCUS = "board.focus";
  static constexpr const char* CALL = StorePath::BOARD_CALL;
  static constexpr const char* REMATCH = "board.rematch";
  static constexpr const char* DO = CommandController::BOARD_DO;
  static constexpr const char* GET_ROUNDS = "board.get.rounds";
  static constexpr const char* REPLAY_SKIP = "board.replay.skip";
  // Answers and plain (unpaced) events.
  static constexpr const char* DONE = "board.done";
  static constexpr const char* DECLARE_SUCCESSFULLY = StorePath::BOARD_DECLARE_SUCCESSFULLY;
  static constexpr const char* VOTE_SUCCESSFULLY = "board.vote.successfully";
  static constexpr const char* EMOTED = StorePath::BOARD_EMOTED;
  static constexpr const char* SPOKEN = "board.spoken";
  static constexpr const char* SEND_EMOJI = "Send.Emoji";
  static constexpr const char* CREATED_ROOM = StorePath::BOARD_CREATED_ROOM;
  static constexpr const char* INFO_SHOWED = StorePath::BOARD_INFO_SHOWED;
  static constexpr const char* GOT_ROUNDS = StorePath::BOARD_GOT_ROUNDS;
  // Playing states the board itself tests: the deal, and play.
  static constexpr int32_t DEALING_STATE = 20;
  static constexpr int32_t PLAYING_STATE = 30;

  // Paced events (spelled in StorePath, which the table screens read too).
  static constexpr const char* INITED = StorePath::BOARD_INITED;
  static constexpr const char* DEALT = StorePath::BOARD_DEALT;
  static constexpr const char* DRAWN = StorePath::BOARD_DRAWN;
  static constexpr const char* DISCARDED = StorePath::BOARD_DISCARDED;
  static constexpr const char* DECIDING = StorePath::BOARD_DECIDING;
  static constexpr const char* DECLARED = StorePath::BOARD_DECLARED;
  static constexpr const char* LOST = StorePath::BOARD_LOST;
  static constexpr const char* SCORE_CHANGED = StorePath::BOARD_SCORE_CHANGED;
  static constexpr const char* FINISHED = StorePath::BOARD_FINISHED;
  static constexpr const char* VOTING = StorePath::BOARD_VOTING;
  static constexpr const char* VOTED = StorePath::BOARD_VOTED;
  static constexpr const char* STATE_CHANGED = "board.state.changed";

  ~BoardController() override;

  // ---- Pushes. A table update waits (a frame at a time) while "user.id" is 0; a table
  // action is taken at once.
  void OnBoardUpdated(const JsonObjectPtr& message);
  void OnBoardActed(const JsonObjectPtr& message);
  engine::Routine OnBoardUpdatedRoutine(JsonObjectPtr message);

  // ---- The step engine.
  // The step of a message: "id", "init" and the viewing user's push-count entry.
  static StepPtr ParseStep(StepType type, const JsonObjectPtr& message);
  // Queues the step in push-count order; false, after a warning, when it is dropped.
  bool AddStep(const StepPtr& step);
  // Applies queued steps while the next one chains and no event holds the board. A call
  // made while a step is being applied returns at once: the running loop goes on.
  void ProcessNextStep();
  // Logs and applies one step; false when it is rejected (it stays queued).
  bool ProcessStep(const StepPtr& step);
  // The push-count check of a step being applied; a gap asks the server to resend.
  bool Verify(const Step& step);
  // Restarts the 10 s resynchronisation timer.
  void PreventPacketLoss();
  // Forgets the step sequence (not the events still pending).
  void InitSteps();

  // ---- Applying a table update, in its fixed order (board_updated.cpp).
  bool ProcessBoardUpdated(const StepPtr& step);
  void ProcessTimestamp(const JsonObjectPtr& message);
  void ProcessSeats(const JsonObjectPtr& message);
  void SeatsSetOrientation(const JsonArrayPtr& seats);
  void OrderByTargetPlayer(const JsonArrayPtr& seats);
  void InitPlayersSeat(const JsonArrayPtr& seats);
  void ProcessCommon(const JsonObjectPtr& message);
  void ProcessConfig(const JsonObjectPtr& message);
  void ProcessControls(const JsonObjectPtr& message);
  void ProcessDeclarations(const JsonObjectPtr& message);
  void ProcessResults(const JsonObjectPtr& message);
  void ProcessVote(const JsonObjectPtr& message);
  void ProcessPreparation(const JsonObjectPtr& message);
  // The seat with the seat object's "id"; -1 when none.
  int32_t GetIndexWithSeat(const JsonObjectPtr& seat) const;
  // The seat of the user; -1 for uid 0 or a user at no seat.
  int32_t GetIndexWithUid(int32_t uid) const;

  // ---- Seats and moves (board_players.cpp).
  void PlayerSet(int32_t index, const std::string& key, JsonValue value);
  // The key of every seat, value by seat index, in one write.
  void PlayersSet(const std::string& key, const std::function<JsonValue(int32_t index)>& valueOf);
  void ProcessPlayers(const JsonObjectPtr& message);
  void PlayersSetStatuses(const JsonArrayPtr& players);
  void PlayersSetOwner(int32_t ownerIndex);
  void PlayersSetBanker(int32_t bankerIndex, const JsonArrayPtr& dices);
  void PlayersSetCanDiscardAndPlaying(int32_t playingUid);
  void ProcessDrawn(int32_t index, const JsonObjectPtr& player, const JsonObjectPtr& message);
  void ProcessDiscard(int32_t index, const JsonObjectPtr& player);
  void ProcessDeclare(int32_t index, const JsonObjectPtr& player);
  void ProcessMeld(int32_t index, const JsonObjectPtr& meld);
  void MeldSetOriginIndex(int32_t index, const JsonObjectPtr& meld);
  void PlayersRemoveMeld(const JsonObjectPtr& meld);
  static void PlayersDiscardsRemoveMeld(const JsonArrayPtr& players, const JsonObjectPtr& meld);
  void ProcessLose(const JsonArrayPtr& players);
  void ProcessResultMelds(int32_t index, const JsonObjectPtr& result);
  // The local echo of the viewing player's discard: shown at once, before the server.
  void Prediscard(const JsonArrayPtr& discards);
  // Whether a server discard is the echo of the pending pre-discard; a mismatch forces a
  // full resynchronisation.
  bool HadPrediscard(int32_t playerIndex, const JsonArrayPtr& discards);

  // ---- Table actions: the chat relay (board_api.cpp).
  bool ProcessBoardActed(const StepPtr& step);
  void ProcessChatted(const JsonObjectPtr& action);
  void ProcessEmoted(const JsonObjectPtr& entry);
  void ProcessSpoken(const JsonObjectPtr& entry);
  void ProcessSentEmoji(const JsonObjectPtr& action);

  // ---- The API keys (board_api.cpp, rooms in board_rooms.cpp, the skip in board_replay.cpp).
  void InitApi();
  void OnCreateRoom(Store* sender, ObserverCallbackEventArgs& args);
  void OnJoinRoom(Store* sender, ObserverCallbackEventArgs& args);
  void OnSync(Store* sender, ObserverCallbackEventArgs& args);
  void OnReady(Store* sender, ObserverCallbackEventArgs& args);
  void OnStart(Store* sender, ObserverCallbackEventArgs& args);
  void OnScrambleBanker(Store* sender, ObserverCallbackEventArgs& args);
  void OnBet(Store* sender, ObserverCallbackEventArgs& args);
  void OnDiscard(Store* sender, ObserverCallbackEventArgs& args);
  void OnDeclare(Store* sender, ObserverCallbackEventArgs& args);
  void OnLeave(Store* sender, ObserverCallbackEventArgs& args);
  void OnKick(Store* sender, ObserverCallbackEventArgs& args);
  void OnVote(Store* sender, ObserverCallbackEventArgs& args);
  void OnTakeOver(Store* sender, ObserverCallbackEventArgs& args);
  void OnAddRobot(Store* sender, ObserverCallbackEventArgs& args);
  void OnUpdateRobot(Store* sender, ObserverCallbackEventArgs& args);
  void OnEmote(Store* sender, ObserverCallbackEventArgs& args);
  void OnSpeak(Store* sender, ObserverCallbackEventArgs& args);
  void OnChat(Store* sender, ObserverCallbackEventArgs& args);
  void OnFocus(Store* sender, ObserverCallbackEventArgs& args);
  void OnCall(Store* sender, ObserverCallbackEventArgs& args);
  void OnRematch(Store* sender, ObserverCallbackEventArgs& args);
  void OnDo(Store* sender, ObserverCallbackEventArgs& args);
  void OnGetRounds(Store* sender, ObserverCallbackEventArgs& args);
  void OnReplaySkip(Store* sender, ObserverCallbackEventArgs& args);

  // ---- Replays (board_replay.cpp): the messages become the steps, the target sits at
  // seat 0, and the table scene is loaded.
  void Replay(const JsonArrayPtr& messages, int32_t targetUid);

  // ---- Invitations (board_invite.cpp): a join link and the room's rules, shared.
  void Invite();
  // "（房费均摊）" for a shared fee, "" otherwise; none without a configuration.
  std::optional<std::string> GetConfigPaymentTypeText() const;

  // ---- Paced board events (board_events.cpp).
  void DoEvent(const std::string& key, Context context);
  void DoInited();
  void ProcessEvents();
  void OnInited();
  void OnDealt();
  void OnDrawn(int32_t index, const JsonArrayPtr& cards, bool docking);
  void OnDiscarded(int32_t index, const JsonArrayPtr& cards);
  void OnDeclared(int32_t index, const JsonObjectPtr& meld);
  void OnLost(int32_t index, int32_t winnerCount, const JsonArrayPtr& lostTypes);
  void OnDeciding();
  void OnScoreChanged(const JsonArrayPtr& players);
  void OnFinished();
  void OnVoting();
  void OnVoted();
  void OnStateChanged();
  // A table asked for the board: it gets the board, and the events of its present state.
  void OnInitiating(Store* sender, ObserverCallbackEventArgs& args);
  void OnNavigated(Store* sender, ObserverCallbackEventArgs& args);
  // Holds scene "GameTable" until a step has been applied, at most LOADING_TIMEOUT.
  engine::Routine OnScenePostloading(OperationPtr operation);
  void OnApplicationFocused(bool focus);
  void OnCountdownUpdate(float elapsed);

  // ---- Properties over the "board" subtree (written through this store, which owns no
  // key, so every write lands on the root).
  int32_t StepIndex() const;
  void SetStepIndex(int32_t value);
  int32_t StepCount() const;
  void SetStepCount(int32_t value);
  int32_t PushCount() const;
  void SetPushCount(int32_t value);
  bool IsReplay() const;
  void SetIsReplay(bool value);
  int32_t TargetUid() const;
  void SetTargetUid(int32_t value);
  std::string Id() const;
  void SetId(const std::optional<std::string>& value);
  JsonObjectPtr Board() const;
  double Timestamp() const;
  int32_t Round() const;
  int32_t State() const;
  int32_t Turn() const;
  int32_t Remain() const;
  int32_t Tails() const;
  double Countdown() const;
  // Stores 0 for a negative value.
  void SetCountdown(double value);
  JsonArrayPtr Players() const;
  JsonObjectPtr Voting() const;
  std::string VotingId() const;
  int32_t VotingState() const;
  JsonArrayPtr MyDeclarations() const;
  JsonArrayPtr MyCards() const;
  // The first seat whose "isBanker" is true; null when none is.
  JsonObjectPtr Banker() const;

  // Derived: a step of the current sequence has been applied; events are pending; the
  // step being applied is the sequence's first.
  bool Active() const;
  bool StepProcessing() const;
  bool Initial() const;

  // Read-only views for tests and tools.
  const std::vector<StepPtr>& Steps() const { return _steps; }
  bool NoProcessor() const { return _noProcessor; }
  const JsonObjectPtr& PendingPrediscard() const { return _prediscard; }

 protected:
  BoardController();
  friend class SingletonStore<BoardController>;

 private:
  // The timer's action: asks for what follows the held chain (only in the table scene).
  void OnPreventPacketLossElapsed();
  // The end of the unbroken chain of push counts held, applied or queued.
  int32_t HeldPushCount() const;
  void Sync(bool forced, int32_t pushCount);
  // The seats of "board.players" and the per-seat steps of a later message.
  void ProcessPlayersInitial(const JsonObjectPtr& message, const JsonArrayPtr& players);
  void ProcessPlayersLater(const JsonArrayPtr& players, const JsonObjectPtr& message);
  int32_t SeatCount() const;
  // "board." + key, left out when the stored value is already that (see BoardRead::Same).
  void BoardSet(const std::string& key, JsonValue value);

  // Sends one action on ACTION_ROUTE: "board.do" with that type and arguments.
  void DoAction(const std::string& type, const JsonValue& action = JsonValue());
  // Runs events raised outside a step's application as if inside one: their done callbacks
  // do not start the next step within `raise`; it is started afterwards when one ran.
  void RaiseOutsideStep(const std::function<void()>& raise);
  void RequestRoom(const std::string& route, JsonObjectPtr message, std::function<void(const JsonObjectPtr&)> answered);

  std::vector<StepPtr> _steps;
  std::set<int32_t> _stepProcessors;
  bool _noProcessor = false;
  bool _skipping = false;
  int32_t _timeSyncEvent = 0;
  JsonObjectPtr _prediscard;
  int32_t _previousState = -1;
  // A step is being applied: a done callback must not start the next one inside it.
  bool _applying = false;
  // A done callback asked for the next step while one was being applied.
  bool _resumeDeferred = false;
  int32_t _countdownEvent = 0;
  int _focusSubscription = 0;
};

}  // namespace qemo
