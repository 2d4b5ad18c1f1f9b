/*
 * Decodes tile ids one by one, each in its own try block, so a bad id costs one tile and not the
 * list.
 */
#include "mahjong/table/table_cards.h"

#include <stdexcept>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS TableCards

namespace qemo::mahjong {

std::vector<Card> TableCards::FromIds(const JsonArrayPtr& ids) {
  PATCHABLE_STATIC(FromIds, ids);
  std::vector<Card> cards;
  if (!ids) return cards;
  for (const JsonValue& id : *ids) {
    try {
      // Thrown into the catch below, so a wrong type and a refused id end in the same warning.
      if (!id.IsNumber()) throw std::invalid_argument("not a number: " + WriteJson(id));
      cards.emplace_back(JsonUtil::ReadAs<int32_t>(id));
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("a tile id is left out: ") + e.what());
    }
  }
  return cards;
}

bool TableCards::First(const JsonArrayPtr& ids, Card& card) {
  PATCHABLE_STATIC(First, ids, card);
  if (!ids || ids->empty()) return false;
  // Only the front id is tried: a bad id followed by a good one gives false and leaves card
  // untouched.
  auto cards = FromIds(std::make_shared<JsonArray>(JsonArray{ids->front()}));
  if (cards.empty()) return false;
  card = cards.front();
  return true;
}

}  // namespace qemo::mahjong
