/*
 * Keeps counts in arrays indexed by interned face, with order_ listing the indexes of the present
 * faces in the order they were added. A non-null entry in faces_ marks a face as present, and
 * exactly those indexes fill the first count_ places of order_.
 */
#include "mahjong/rules/face_counts.h"

#include <algorithm>
#include <stdexcept>

#include "core/patch_slot.h"
#include "mahjong/rules/rule_util.h"

#define PATCH_CLASS FaceCounts

namespace qemo::mahjong {

const int32_t* FaceCounts::Find(const Card* face) const {
  PATCHABLE(Find, face);
  const int index = RuleUtil::InternedIndex(face);
  if (index < 0 || faces_[static_cast<size_t>(index)] == nullptr) return nullptr;
  return &counts_[static_cast<size_t>(index)];
}

void FaceCounts::Add(const Card* face, int32_t count) {
  PATCHABLE_VOID(Add, face, count);
  const int index = RuleUtil::InternedIndex(face);
  if (index < 0) throw std::invalid_argument("faces are counted under interned faces only");
  const auto i = static_cast<size_t>(index);
  if (faces_[i] == nullptr) {
    faces_[i] = face;
    // Remove leaves the old count behind, so a face that comes back must start from 0.
    counts_[i] = 0;
    order_[count_++] = static_cast<uint8_t>(index);
  }
  // A count that reaches 0 or goes below keeps its face listed; only Remove takes it out.
  counts_[i] += count;
}

bool FaceCounts::Remove(const Card* face) {
  PATCHABLE(Remove, face);
  const int index = RuleUtil::InternedIndex(face);
  if (index < 0 || faces_[static_cast<size_t>(index)] == nullptr) return false;
  faces_[static_cast<size_t>(index)] = nullptr;
  auto* end = order_.begin() + count_;
  auto* at = std::find(order_.begin(), end, static_cast<uint8_t>(index));
  // Closes the gap: removing 9 from 5, 9, 12 leaves 5, 12. This needs the old count_, so the
  // decrement comes after.
  std::copy(at + 1, end, at);
  --count_;
  return true;
}

}  // namespace qemo::mahjong
