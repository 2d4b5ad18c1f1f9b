/*
 * Gives the dotted key "user.planted" a named constant in StorePath.
 */
#pragma once

class StorePath {
 public:
  static constexpr const char* USER_PLANTED = "user.planted";
};
