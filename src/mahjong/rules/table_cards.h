// The tile ids the mahjong table takes from the board: the events' tile lists, the board
// snapshot and the board's store paths. An id that names no tile (no number, not a whole
// number of 32 bits, or one that Card does not decode) is skipped with one warning per
// list, naming where the list came from, so that no view, handler or rule of the table
// ever meets it: the board keeps what the server sent. Poker ids are not tile ids, so the
// check is the table's and not the board's. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "mahjong/rules/card.h"

namespace qemo::mahjong {

class TableCards {
 public:
  // The skipped ids one warning names; it counts the rest.
  static constexpr size_t NAMED_IDS = 5;

  // The id when it names a tile; none otherwise. Logs nothing.
  static std::optional<int32_t> IdOf(const JsonValue& id);
  // The ids of the list that name tiles, in order; null gives none. The others are
  // skipped with one warning "{where}: ...".
  static std::vector<int32_t> Ids(const JsonArrayPtr& ids, const std::string& where);
  // The same as tiles.
  static std::vector<Card> FromIds(const JsonArrayPtr& ids, const std::string& where);
  // The list's first id as a tile; false for an empty or null list, and, with the
  // warning, for a first id that names no tile.
  static bool First(const JsonArrayPtr& ids, const std::string& where, Card& card);
  // A single id member (a meld's "card", a bonus "card"): none, with the warning, when
  // it names no tile; a missing member (null) is none without one.
  static std::optional<int32_t> Id(const JsonValue& id, const std::string& where);
  // The place a warning names: the message (an event key or a store path) and its member.
  static std::string Where(std::string_view message, std::string_view member);
};

}  // namespace qemo::mahjong
