// The set of tile ids seen on the table (Rule::UserdCardsAdd fills it): each id once, in
// the order in which ids were first added. One board holds a few hundred ids at most;
// the set is an open-addressing table beside the ordered list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qemo::mahjong {

class UsedCardIds {
 public:
  // False, and nothing changes, when the id is already in the set.
  bool Add(int32_t id);
  bool Contains(int32_t id) const;
  // The ids in the order they were first added.
  const std::vector<int32_t>& Ids() const { return ids_; }

 private:
  // The table slot holding id, or the empty slot where it belongs.
  size_t SlotOf(int32_t id) const;
  void Grow();

  std::vector<int32_t> ids_;
  std::vector<uint32_t> table_;  // position in ids_ + 1; 0 empty; the size a power of two
};

}  // namespace qemo::mahjong
