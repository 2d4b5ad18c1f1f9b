/*
 * Gives LobbyKeys a constant whose text is a "user." key.
 */
#pragma once

class LobbyKeys {
 public:
  static constexpr const char* PLANTED = "user.planted";
};
