// The board: the one owner of the root store's "board" subtree, the table of whichever
// game is shown. The server pushes table messages; each becomes a Step, queued in the
// order of the viewing user's push counter (StepQueue), and applied one at a time to
// "board" while it chains onto "board.pushCount": a table update by TableUpdate (its
// seats by SeatMoves), a table action by ChatRelay. Applying a step raises the paced
// board events (BoardEvents): a handler that runs over several frames holds the next step
// back until it ends, and an event that finds no handler at all stops the board until a
// table asks for it. The board also answers the table's API keys (BoardApi, BoardRooms),
// plays replays and holds the table scene until its first step.
//
// Main thread only: pushes arrive on it, the timer and the waiting routine run on the
// main-thread runner. Malformed messages are logged and dropped or read with defaults;
// nothing here raises.
#pragma once

#include <functional>
#include <vector>

#include "board/board_api.h"
#include "board/board_events.h"
#include "board/board_rooms.h"
#include "board/chat_relay.h"
#include "board/seat_moves.h"
#include "board/step.h"
#include "board/step_queue.h"
#include "board/table_check.h"
#include "board/table_update.h"
#include "core/json.h"
#include "core/operation.h"
#include "engine/runtime/routine.h"
#include "store/store.h"

namespace qemo {

class BoardController : public SingletonStore<BoardController> {
 public:
  static constexpr const char* BOARD_UPDATED_NETWORK_EVENT_NAME = "onGameRoomUpdated";
  static constexpr const char* BOARD_ACTED_NETWORK_EVENT_NAME = "onGameRoomAction";
  static constexpr double LOADING_TIMEOUT = 10.0;
  static constexpr float COUNTDOWN_INTERVAL = 0.2f;
  static constexpr const char* LOADING_TIMEOUT_TEXT = "牌桌加载超时。";
  // The steps a replay holds at most: a recorded round has a few hundred, a whole room's
  // rounds a few thousand. Steps that raise no event are applied back to back, so the
  // bound also bounds that stall (well under a second).
  static constexpr size_t MAX_REPLAY_STEPS = 20000;

  ~BoardController() override;

  // ---- Pushes. A table update waits (a frame at a time) while "user.id" is 0; a table
  // action is taken at once.
  void OnBoardUpdated(const JsonObjectPtr& message);
  void OnBoardActed(const JsonObjectPtr& message);
  engine::Routine OnBoardUpdatedRoutine(JsonObjectPtr message);

  // ---- Applying steps.
  // Applies queued steps while the next one chains and no event holds the board. A call
  // made while a step is being applied returns at once: the running loop goes on.
  void ProcessNextStep();
  // Logs, verifies and applies one step; false when it is rejected (it stays queued).
  bool ProcessStep(const StepPtr& step);
  // Forgets the step sequence and what the parts hold of it (not the events pending).
  void InitSteps();

  // ---- Replays: the messages become the steps, the target sits at seat 0, and the
  // table scene is loaded. A jump ("board.replay.skip") re-applies the steps up to the
  // chosen one with their events held back. Elements that are not objects are left out,
  // and the steps beyond MAX_REPLAY_STEPS; each with one warning.
  void Replay(const JsonArrayPtr& messages, int32_t targetUid);
  void OnReplaySkip(Store* sender, ObserverCallbackEventArgs& args);

  // ---- The board's hooks.
  // A table asked for the board: it gets the board, and the events of its present state.
  void OnInitiating(Store* sender, ObserverCallbackEventArgs& args);
  void OnNavigated(Store* sender, ObserverCallbackEventArgs& args);
  // Holds scene "GameTable" until a step has been applied, at most LOADING_TIMEOUT.
  engine::Routine OnScenePostloading(OperationPtr operation);
  void OnApplicationFocused(bool focus);
  void OnCountdownUpdate(float elapsed);

  // ---- The parts.
  StepQueue& Queue() { return _queue; }
  BoardEvents& Events() { return _events; }
  SeatMoves& Moves() { return _moves; }
  TableUpdate& Update() { return _update; }

  // Read-only views for tests and tools.
  const std::vector<StepPtr>& Steps() const { return _queue.Steps(); }
  bool NoProcessor() const { return _events.NoProcessor(); }
  const JsonObjectPtr& PendingPrediscard() const { return _moves.PendingPrediscard(); }

 protected:
  BoardController();
  friend class SingletonStore<BoardController>;

 private:
  // Queues a received step and applies what can be applied.
  void Receive(const StepPtr& step);
  // Runs events raised outside a step's application as if inside one: their done callbacks
  // do not start the next step within `raise`; it is started afterwards when one ran.
  void RaiseOutsideStep(const std::function<void()>& raise);

  StepQueue _queue;
  BoardEvents _events;
  TableCheck _check;
  SeatMoves _moves;
  TableUpdate _update;
  ChatRelay _chat;
  BoardApi _api;
  BoardRooms _rooms;
  // A step is being applied: a done callback must not start the next one inside it.
  bool _applying = false;
  // A done callback asked for the next step while one was being applied.
  bool _resumeDeferred = false;
  int32_t _countdownEvent = 0;
  int _focusSubscription = 0;
};

}  // namespace qemo
