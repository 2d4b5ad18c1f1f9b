// The checks of the table update being applied: what a table can hold, and members of the
// wrong kind. A list beyond its bound loses its surplus (the tail; the message is the
// board's own copy, so it is cut in place). A member of the wrong kind reads as missing:
// empty, zero or null, as the typed reads give it. Either is logged at warning level once
// per message and member, "Board table update: <member> <what is wrong>\r\n"; a missing
// or null member is no fault and is not reported. Main thread only; nothing here raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/json.h"

namespace qemo {

class TableCheck {
 public:
  // What a table holds at most. Every game of the hall stays far below: the mahjong
  // table seats 4 and deals from 168 tiles at most, the poker tables seat fewer, a hand
  // holds a few melds. The bounds only keep a hostile message from costing the main
  // thread minutes.
  static constexpr size_t MAX_SEATS = 16;             // seats, and entries of "players"
  static constexpr size_t MAX_MELDS_PER_SEAT = 32;     // a seat's melds
  static constexpr size_t MAX_TILES_PER_AREA = 168;    // a hand, drawn tiles, discards, a meld's tiles
  static constexpr size_t MAX_RESULTS = MAX_SEATS;     // a round's results, and its winners

  static constexpr const char* MESSAGE = "table update";

  TableCheck() = default;
  TableCheck(const TableCheck&) = delete;
  TableCheck& operator=(const TableCheck&) = delete;

  // A new message: every member may be reported again.
  void Begin();
  // Logs the fault of the member, once per message; `once` groups the members that share
  // one report (the elements of a list without a bound), the member itself by default.
  void Report(const std::string& member, std::string_view fault, std::string_view once = {});

  // Typed reads of origin's member `key`, reported as `at` + key ("players[2]." + "cards").
  JsonObjectPtr Object(const JsonObjectPtr& origin, std::string_view key, std::string_view at);
  JsonArrayPtr Array(const JsonObjectPtr& origin, std::string_view key, std::string_view at);
  // The same, keeping at most `bound` elements.
  JsonArrayPtr Array(const JsonObjectPtr& origin, std::string_view key, std::string_view at, size_t bound);
  // The member as a 32-bit integer (the typed read, which rounds); 0 for another kind or
  // a number out of range.
  int32_t Int(const JsonObjectPtr& origin, std::string_view key, std::string_view at);
  double Double(const JsonObjectPtr& origin, std::string_view key, std::string_view at);
  std::optional<std::string> Text(const JsonObjectPtr& origin, std::string_view key, std::string_view at);

  // Cuts a list to `bound` elements; false, after a report of `member`, when it was longer.
  bool Bound(const JsonArrayPtr& list, size_t bound, const std::string& member);
  // The melds of a seat or a result ("players[1].fixedCardGroups"), before any is applied:
  // each is an object, its tiles within their bound, its giver a seated player (a meld
  // whose giver sits at no seat gets "originIndex" -1).
  void CheckMelds(const JsonArrayPtr& melds, std::string_view member);

  // What is wrong with a value read as a 32-bit integer; empty for a number in range,
  // null or no value.
  static std::string IntFault(const JsonValue* value);
  // "players" and 2 give "players[2]".
  static std::string Item(std::string_view list, size_t index);

 private:
  std::set<std::string, std::less<>> _reported;
};

}  // namespace qemo
