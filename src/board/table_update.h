// One table update applied to the "board" subtree, part by part in a fixed order: the
// seats exist before any per-seat write, the moves see "board.tails" and "board.state"
// of the previous message (the controls come after them), and the declarations, results
// and vote see the seats as this message left them. Then the events of the update and
// the server's commands. Main thread only.
#pragma once

#include <cstdint>

#include "board/step.h"
#include "core/json.h"

namespace qemo {

class BoardEvents;
class SeatMoves;
class StepQueue;
class TableCheck;

class TableUpdate {
 public:
  TableUpdate(const StepQueue& queue, SeatMoves& moves, BoardEvents& events, TableCheck& check);
  TableUpdate(const TableUpdate&) = delete;
  TableUpdate& operator=(const TableUpdate&) = delete;

  // Applies a verified step of a table update.
  void Apply(const Step& step);

  void ProcessTimestamp(const JsonObjectPtr& message);
  void ProcessSeats(const JsonObjectPtr& message);
  void SeatsSetOrientation(const JsonArrayPtr& seats);
  // Rotates the seats so that the target player sits at seat 0.
  void OrderByTargetPlayer(const JsonArrayPtr& seats);
  void InitPlayersSeat(const JsonArrayPtr& seats);
  void ProcessCommon(const JsonObjectPtr& message);
  void ProcessConfig(const JsonObjectPtr& message);
  void ProcessControls(const JsonObjectPtr& message);
  void ProcessDeclarations(const JsonObjectPtr& message);
  void ProcessResults(const JsonObjectPtr& message);
  void ProcessVote(const JsonObjectPtr& message);
  void ProcessPreparation(const JsonObjectPtr& message);

 private:
  const StepQueue& _queue;
  SeatMoves& _moves;
  BoardEvents& _events;
  TableCheck& _check;
};

}  // namespace qemo
