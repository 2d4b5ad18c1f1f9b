// Invitations from a private room's table: a join link to the room, and a title and a
// text that describe its rules, handed to the native share dialog. Reads the board only.
#pragma once

#include <optional>
#include <string>

namespace qemo {

class Invitation {
 public:
  // Shares the room shown; nothing without a configuration.
  static void Invite();
  // "（房费均摊）" for a shared fee, "" otherwise; none without a configuration.
  static std::optional<std::string> GetConfigPaymentTypeText();
};

}  // namespace qemo
