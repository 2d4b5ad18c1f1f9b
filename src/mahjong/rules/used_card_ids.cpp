/*
 * Keeps the ids in a list and finds them through a hash table of list positions, which Grow can
 * rebuild from the list alone. SlotOf needs a table that is not empty, so Add grows first and
 * Contains tests for it.
 */
#include "mahjong/rules/used_card_ids.h"

#include "core/patch_slot.h"

#define PATCH_CLASS UsedCardIds

namespace qemo::mahjong {

size_t UsedCardIds::SlotOf(int32_t id) const {
  const size_t mask = table_.size() - 1;
  size_t slot = (static_cast<uint32_t>(id) * 0x9E3779B1u) & mask;
  while (table_[slot] != 0 && ids_[table_[slot] - 1] != id) slot = (slot + 1) & mask;
  return slot;
}

void UsedCardIds::Grow() {
  // Starting at 256 and doubling keeps the size a power of two, which the mask in SlotOf relies
  // on.
  table_.assign(table_.empty() ? 256 : table_.size() * 2, 0);
  for (size_t i = 0; i < ids_.size(); ++i) table_[SlotOf(ids_[i])] = static_cast<uint32_t>(i + 1);
}

bool UsedCardIds::Add(int32_t id) {
  PATCHABLE(Add, id);
  // At most half full, so every probe meets an empty slot soon.
  if ((ids_.size() + 1) * 2 > table_.size()) Grow();
  const size_t slot = SlotOf(id);
  if (table_[slot] != 0) return false;
  ids_.push_back(id);
  table_[slot] = static_cast<uint32_t>(ids_.size());
  return true;
}

bool UsedCardIds::Contains(int32_t id) const {
  PATCHABLE(Contains, id);
  return !table_.empty() && table_[SlotOf(id)] != 0;
}

}  // namespace qemo::mahjong
