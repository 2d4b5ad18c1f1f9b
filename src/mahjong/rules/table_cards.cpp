/*
 * Turns JSON values into tile ids, with IdOf as the one gate: Ids, First and Id pass their values
 * through it and differ in what they do with a refusal, and FromIds builds on Ids. Refused values
 * go to a Skipped collector that lives for a single call, so one call gives at most one warning.
 */
#include "mahjong/rules/table_cards.h"

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS TableCards

namespace qemo::mahjong {

namespace {

// The skipped ids of one list, named in one warning however long the list.
class Skipped {
 public:
  void Add(const JsonValue& id) {
    // The count goes up even when the id is no longer named, so that Warn can tell the rest: of
    // seven refused ids five are named, and the text ends in "and 2 more".
    if (count_++ < TableCards::NAMED_IDS) named_ += (named_.empty() ? "" : ", ") + WriteJson(id);
  }
  void Warn(const std::string& where) const {
    if (count_ == 0) return;
    std::string text = where + ": a tile id that names no tile is skipped: " + named_;
    if (count_ > TableCards::NAMED_IDS) text += " and " + std::to_string(count_ - TableCards::NAMED_IDS) + " more";
    engine::Log::Warning(text);
  }

 private:
  size_t count_ = 0;
  std::string named_;
};

}  // namespace

std::optional<int32_t> TableCards::IdOf(const JsonValue& id) {
  PATCHABLE_STATIC(IdOf, id);
  int32_t value = 0;
  // Whole numbers (as the reader makes them) directly: a prompt reads every id of the board.
  if (const int64_t* whole = id.If<int64_t>()) {
    // Tested as 64 bits before the cast, which would wrap: 4294967297 would become 1 and could
    // pass for a tile.
    if (!std::in_range<int32_t>(*whole)) return std::nullopt;
    value = static_cast<int32_t>(*whole);
  } else if (const int32_t* small = id.If<int32_t>()) {
    value = *small;
  } else {
    if (!id.IsNumber()) return std::nullopt;
    // Ruled out before the conversion, which would raise on them.
    const double number = id.NumberAsDouble();
    // The bounds lie half a unit outside the 32-bit range and are themselves refused: 2147483647.5
    // stops here, while 2147483647.4 goes on to ReadAs. NaN needs the isfinite test, since it
    // compares false with both bounds.
    constexpr double kLowest = static_cast<double>(std::numeric_limits<int32_t>::min()) - 0.5;
    constexpr double kHighest = static_cast<double>(std::numeric_limits<int32_t>::max()) + 0.5;
    if (!std::isfinite(number) || number <= kLowest || number >= kHighest) return std::nullopt;
    try {
      value = JsonUtil::ReadAs<int32_t>(id);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  if (!Card::IsDefined(value)) return std::nullopt;
  return value;
}

std::vector<int32_t> TableCards::Ids(const JsonArrayPtr& ids, const std::string& where) {
  PATCHABLE_STATIC(Ids, ids, where);
  std::vector<int32_t> known;
  if (!ids) return known;
  known.reserve(ids->size());
  Skipped skipped;
  for (const JsonValue& id : *ids) {
    if (const std::optional<int32_t> value = IdOf(id)) {
      known.push_back(*value);
    } else {
      skipped.Add(id);
    }
  }
  skipped.Warn(where);
  return known;
}

std::vector<Card> TableCards::FromIds(const JsonArrayPtr& ids, const std::string& where) {
  PATCHABLE_STATIC(FromIds, ids, where);
  std::vector<Card> cards;
  for (int32_t id : Ids(ids, where)) cards.emplace_back(id);
  return cards;
}

bool TableCards::First(const JsonArrayPtr& ids, const std::string& where, Card& card) {
  PATCHABLE_STATIC(First, ids, where, card);
  if (!ids || ids->empty()) return false;
  const std::optional<int32_t> id = IdOf(ids->front());
  // A later id is not tried in place of a refused first one, and card keeps its old value whenever
  // this returns false.
  if (!id) {
    Skipped skipped;
    skipped.Add(ids->front());
    skipped.Warn(where);
    return false;
  }
  card = Card(*id);
  return true;
}

std::optional<int32_t> TableCards::Id(const JsonValue& id, const std::string& where) {
  PATCHABLE_STATIC(Id, id, where);
  if (id.IsNull()) return std::nullopt;
  std::optional<int32_t> value = IdOf(id);
  if (!value) {
    Skipped skipped;
    skipped.Add(id);
    skipped.Warn(where);
  }
  return value;
}

std::string TableCards::Where(std::string_view message, std::string_view member) {
  PATCHABLE_STATIC(Where, message, member);
  return std::string(message) + " \"" + std::string(member) + "\"";
}

}  // namespace qemo::mahjong
