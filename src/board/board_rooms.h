// Rooms and rounds: creating a private room, joining one or being matched into a gold or
// practice room (both guarded by the online-time limit and sent to the lobby server), and
// the round list of the current room's record. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "core/json.h"
#include "store/observer.h"

namespace qemo {

class Store;

class BoardRooms {
 public:
  static constexpr const char* CREATE_PRIVATE_ROOM_ROUTE = "lobby.game.createPrivateRoom";
  static constexpr const char* JOIN_PRIVATE_ROOM_ROUTE = "lobby.game.joinPrivateRoom";
  static constexpr const char* MATCH_GOLD_ROOM_ROUTE = "lobby.game.matchGoldRoom";
  static constexpr const char* MATCH_PRACTICE_ROOM_ROUTE = "lobby.game.matchPracticeRoom";

  // `board` answers the keys.
  explicit BoardRooms(Store& board);
  BoardRooms(const BoardRooms&) = delete;
  BoardRooms& operator=(const BoardRooms&) = delete;

  // Registers the keys on the root.
  void InitApi();

  void OnCreateRoom(Store* sender, ObserverCallbackEventArgs& args);
  void OnJoinRoom(Store* sender, ObserverCallbackEventArgs& args);
  void OnGetRounds(Store* sender, ObserverCallbackEventArgs& args);

 private:
  void RequestRoom(const std::string& route, JsonObjectPtr message, std::function<void(const JsonObjectPtr&)> answered);

  Store& _board;
};

}  // namespace qemo
