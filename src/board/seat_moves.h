// The per-seat half of a table update: the "players" list becomes the seats' fields, and
// a later message's moves (draws, discards, melds, the losing seat of a win, revealed
// results) change hands and discard piles. Also the local echo of the viewing player's
// own discard. A seat holds at most the table's bounds (TableCheck): tiles or melds that
// would pass them are dropped and reported. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"

namespace qemo {

class BoardEvents;
class StepQueue;
class Store;
class TableCheck;

class SeatMoves {
 public:
  // `board` raises the forced sync of a mismatched echo.
  SeatMoves(Store& board, const StepQueue& queue, BoardEvents& events, TableCheck& check);
  SeatMoves(const SeatMoves&) = delete;
  SeatMoves& operator=(const SeatMoves&) = delete;

  // The seats' part of a table update (its own copy, which the moves change).
  void ProcessPlayers(const JsonObjectPtr& message);
  void PlayersSetStatuses(const JsonArrayPtr& players);
  void PlayersSetOwner(int32_t ownerIndex);
  void PlayersSetBanker(int32_t bankerIndex, const JsonArrayPtr& dices);
  void PlayersSetCanDiscardAndPlaying(int32_t playingUid);
  // The melds a result reveals, and its revealed hand; `member` names its melds in reports.
  void ProcessResultMelds(int32_t index, const JsonObjectPtr& result, std::string_view member);

  // The local echo of the viewing player's discard: shown at once, before the server.
  void Prediscard(const JsonArrayPtr& discards);
  // Whether a server discard is the echo of the pending pre-discard; a mismatch forces a
  // full resynchronisation.
  bool HadPrediscard(int32_t playerIndex, const JsonArrayPtr& discards);
  void ForgetPrediscard();
  const JsonObjectPtr& PendingPrediscard() const { return _prediscard; }

 private:
  // The entries' members that this message reads, within their bounds, before any is
  // applied.
  void CheckEntries(const JsonObjectPtr& message, const JsonArrayPtr& players);
  // The seats of "board.players" and the per-seat steps of a later message. `at` names
  // the seat's entry in reports ("players[2].").
  void ProcessPlayersInitial(const JsonObjectPtr& message, const JsonArrayPtr& players);
  void ProcessPlayersLater(const JsonArrayPtr& players, const JsonObjectPtr& message);
  void ProcessDrawn(int32_t index, const JsonObjectPtr& player, const JsonObjectPtr& message, const std::string& at);
  void ProcessDiscard(int32_t index, const JsonObjectPtr& player, const std::string& at);
  void ProcessDeclare(int32_t index, const JsonObjectPtr& player, const std::string& at);
  // Applies one meld of the seat; false when the seat's melds are full and it is dropped.
  bool ProcessMeld(int32_t index, const JsonObjectPtr& meld, const std::string& member);
  void MeldSetOriginIndex(int32_t index, const JsonObjectPtr& meld);
  void PlayersRemoveMeld(const JsonObjectPtr& meld);
  static void PlayersDiscardsRemoveMeld(const JsonArrayPtr& players, const JsonObjectPtr& meld);
  void ProcessLose(const JsonArrayPtr& players);

  Store& _board;
  const StepQueue& _queue;
  BoardEvents& _events;
  TableCheck& _check;
  JsonObjectPtr _prediscard;
};

}  // namespace qemo
