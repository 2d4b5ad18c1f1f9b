// The board's API keys: the table screens never talk to the game server themselves, they
// invoke these keys on the root store, and each becomes one table action sent through
// StorePath::BOARD_DO on the game server's action route. Main thread only.
#pragma once

#include <string>

#include "core/json.h"
#include "store/observer.h"

namespace qemo {

class SeatMoves;
class StepQueue;
class Store;

class BoardApi {
 public:
  static constexpr const char* ACTION_ROUTE = "game.handler.action";

  // `board` sends and answers the keys.
  BoardApi(Store& board, const StepQueue& queue, SeatMoves& moves);
  BoardApi(const BoardApi&) = delete;
  BoardApi& operator=(const BoardApi&) = delete;

  // Registers the keys on the root.
  void InitApi();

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

 private:
  // Sends one action on ACTION_ROUTE: StorePath::BOARD_DO with that type and arguments.
  void DoAction(const std::string& type, const JsonValue& action = JsonValue());

  Store& _board;
  const StepQueue& _queue;
  SeatMoves& _moves;
};

}  // namespace qemo
