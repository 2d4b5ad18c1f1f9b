// The paced board events: each is raised with a done callback, and the board applies no
// further step until every event of the current step has finished. An event that finds
// no handler at all means no table listens: the board stops after the current step
// until a table asks for it. During a replay's jump the events are held back. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "core/context.h"
#include "core/json.h"

namespace qemo {

class Store;
class StepQueue;

class BoardEvents {
 public:
  // `board` raises the events; `resume` applies the next steps once a handler is done.
  BoardEvents(Store& board, const StepQueue& queue, std::function<void()> resume);
  BoardEvents(const BoardEvents&) = delete;
  BoardEvents& operator=(const BoardEvents&) = delete;

  // Raises one event; a handler that does not finish at once holds the board.
  void DoEvent(const std::string& key, Context context);
  // After a table update: the events of the present state for an initial step, else a
  // state change.
  void ProcessEvents();
  // The events of the present state, as a table that just came needs them.
  void DoInited();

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

  // No further step is applied: an event is still handled, or none found a handler.
  bool Holding() const;
  // Events are pending.
  bool StepProcessing() const;
  bool NoProcessor() const { return _noProcessor; }
  // A table asked for the board: its events find a handler again.
  void Listened();
  // The table scene was left: its pending events will never finish.
  void DropPending();
  // A new step sequence: no table missing, no state seen.
  void Restart();

  // A replay's jump applies its steps with the events held back, and then the state it
  // reached counts as seen.
  bool Skipping() const { return _skipping; }
  void SetSkipping(bool skipping);
  void SeeState();

 private:
  Store& _board;
  const StepQueue& _queue;
  std::function<void()> _resume;
  std::set<int32_t> _stepProcessors;
  bool _noProcessor = false;
  bool _skipping = false;
  int32_t _previousState = -1;
};

}  // namespace qemo
