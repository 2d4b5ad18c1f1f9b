#pragma once

class LobbyKeys {
 public:
  static constexpr const char* ROUTE = "lobby.handler.planted";  // a server route, "user.x" in a comment
  static constexpr const char* SHOWN = "user.shown";
};
