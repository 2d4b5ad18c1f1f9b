/*
 * Raises the board's events on the board store and holds back further steps while their handlers
 * run. ProcessEvents chooses between the initial events and a state change, and the event methods
 * pack their data for DoEvent. DoEvent records running handlers in _stepProcessors and a missing
 * handler in _noProcessor; Holding reports both to the step loop. When a handler ends, its done
 * callback calls _resume so that the loop can go on.
 */
#include "board/board_events.h"

#include <memory>
#include <utility>

#include "board/board_info.h"
#include "board/board_keys.h"
#include "board/board_tree.h"
#include "board/step_queue.h"
#include "core/data_util.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "store/store.h"

#define PATCH_CLASS BoardEvents

namespace qemo {

BoardEvents::BoardEvents(Store& board, const StepQueue& queue, std::function<void()> resume)
    : _board(board), _queue(queue), _resume(std::move(resume)) {
  PATCHABLE_VOID(BoardEvents, &board, &queue, _resume);
}

void BoardEvents::DoEvent(const std::string& key, Context context) {
  PATCHABLE_VOID(DoEvent, key, context);
  const int32_t identity = DataUtil::GenerateIdentity();
  // Shared with the callback, which may run inside Do or long after this method has returned.
  auto finished = std::make_shared<bool>(false);
  const bool handled = _board.Do(key, std::move(context), [this, identity, finished] {
    *finished = true;
    // Erased before resuming, or the resumed loop would still find the board held by this event.
    // With events 4 and 5 running, the end of 4 leaves 5 in the set, so the board stays held until
    // 5 ends too.
    _stepProcessors.erase(identity);
    _resume();
  });
  if (!handled) {
    // Holds the board until Listened or Restart clears it; no done callback is awaited.
    _noProcessor = true;
  } else if (!*finished) {
    // Inserted only if the handler is still running. One that ended inside Do has already done its
    // erase, and inserting its identity now would hold the board with nothing left to release it.
    _stepProcessors.insert(identity);
  }
}

void BoardEvents::ProcessEvents() {
  PATCHABLE_VOID(ProcessEvents);
  // Returns without updating _previousState, so whoever skips events must call SeeState
  // afterwards.
  if (_skipping) return;
  if (_queue.Initial()) {
    DoInited();
  } else if (BoardTree::State() != _previousState) {
    OnStateChanged();
  }
  // Recorded after an initial step too. If that step leaves state 2, a next step still in 2 raises
  // nothing, and one that moves to 3 raises STATE_CHANGED with 3.
  _previousState = BoardTree::State();
}

// Also called directly to bring a table up to the present state, so it depends on the board alone
// and not on _previousState. Dealing raises DEALT in place of INITED; open declarations and a vote
// in state 0 are announced again.
void BoardEvents::DoInited() {
  PATCHABLE_VOID(DoInited);
  if (BoardTree::State() == BoardInfo::DEALING_STATE) {
    OnDealt();
  } else {
    OnInited();
    if (BoardTree::State() == BoardInfo::PLAYING_STATE && BoardTree::MyDeclarations()) OnDeciding();
  }
  if (BoardTree::Voting() && BoardTree::VotingState() == 0) OnVoting();
}

// ---- The events

void BoardEvents::OnInited() {
  PATCHABLE_VOID(OnInited);
  DoEvent(BoardKeys::INITED, JsonUtil::Copy(BoardTree::Board()));
}

void BoardEvents::OnDealt() {
  PATCHABLE_VOID(OnDealt);
  JsonObjectPtr banker = BoardTree::Banker();
  // Without a banker there is no seat to deal from, so no event is raised and nothing holds the
  // board.
  if (!banker) return;
  DoEvent(BoardKeys::DEALT,
          MakeObject({{"cards", JsonUtil::Copy(BoardTree::MyCards())},
                      {"remain", BoardTree::Remain()},
                      {"bankerIndex", BoardTree::GetIndexWithUid(JsonUtil::ReadAs<int32_t>(banker->Get("uid")))},
                      {"dices", JsonUtil::Copy(JsonUtil::GetArray(banker, "dices"))}}));
}

void BoardEvents::OnDrawn(int32_t index, const JsonArrayPtr& cards, bool docking) {
  PATCHABLE_VOID(OnDrawn, index, cards, docking);
  DoEvent(BoardKeys::DRAWN, MakeObject({{"index", index}, {"cards", JsonUtil::Copy(cards)}, {"docking", docking}}));
}

void BoardEvents::OnDiscarded(int32_t index, const JsonArrayPtr& cards) {
  PATCHABLE_VOID(OnDiscarded, index, cards);
  DoEvent(BoardKeys::DISCARDED, MakeObject({{"index", index}, {"cards", JsonUtil::Copy(cards)}}));
}

void BoardEvents::OnDeclared(int32_t index, const JsonObjectPtr& meld) {
  PATCHABLE_VOID(OnDeclared, index, meld);
  DoEvent(BoardKeys::DECLARED, MakeObject({{"index", index}, {"meld", JsonUtil::Copy(meld)}}));
}

void BoardEvents::OnLost(int32_t index, int32_t winnerCount, const JsonArrayPtr& lostTypes) {
  PATCHABLE_VOID(OnLost, index, winnerCount, lostTypes);
  DoEvent(BoardKeys::LOST, MakeObject({{"index", index}, {"winnerCount", winnerCount}, {"lostTypes", lostTypes}}));
}

void BoardEvents::OnDeciding() {
  PATCHABLE_VOID(OnDeciding);
  DoEvent(BoardKeys::DECIDING,
          MakeObject({{"turn", BoardTree::Turn()}, {"declarations", JsonUtil::Copy(BoardTree::MyDeclarations())}}));
}

void BoardEvents::OnScoreChanged(const JsonArrayPtr& players) {
  PATCHABLE_VOID(OnScoreChanged, players);
  DoEvent(BoardKeys::SCORE_CHANGED, JsonUtil::Copy(players));
}

void BoardEvents::OnFinished() {
  PATCHABLE_VOID(OnFinished);
  DoEvent(BoardKeys::FINISHED, JsonUtil::Copy(BoardTree::Board()));
}

void BoardEvents::OnVoting() {
  PATCHABLE_VOID(OnVoting);
  DoEvent(BoardKeys::VOTING, JsonUtil::Copy(BoardTree::Voting()));
}

void BoardEvents::OnVoted() {
  PATCHABLE_VOID(OnVoted);
  DoEvent(BoardKeys::VOTED, JsonUtil::Copy(BoardTree::Voting()));
}

void BoardEvents::OnStateChanged() {
  PATCHABLE_VOID(OnStateChanged);
  DoEvent(BoardKeys::STATE_CHANGED, JsonValue(BoardTree::State()));
}

// ---- Holding the board

bool BoardEvents::Holding() const {
  PATCHABLE(Holding);
  return _noProcessor || StepProcessing();
}

bool BoardEvents::StepProcessing() const {
  PATCHABLE(StepProcessing);
  return !_stepProcessors.empty();
}

void BoardEvents::Listened() {
  PATCHABLE_VOID(Listened);
  _noProcessor = false;
}

void BoardEvents::DropPending() {
  PATCHABLE_VOID(DropPending);
  // Handlers of a table that was left may never end. A late done callback finds nothing to erase
  // but still calls _resume. _noProcessor is left as it is.
  _stepProcessors.clear();
}

// Running handlers stay in _stepProcessors and go on holding the board across a restart.
void BoardEvents::Restart() {
  PATCHABLE_VOID(Restart);
  _noProcessor = false;
  _previousState = -1;
}

void BoardEvents::SetSkipping(bool skipping) {
  PATCHABLE_VOID(SetSkipping, skipping);
  // Mutes ProcessEvents only; event methods called directly still raise.
  _skipping = skipping;
}

void BoardEvents::SeeState() {
  PATCHABLE_VOID(SeeState);
  // After a skip from state 1 to state 3, this keeps the next step in state 3 from being announced
  // as a change.
  _previousState = BoardTree::State();
}

}  // namespace qemo
