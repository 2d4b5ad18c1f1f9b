// A count per face: a map from interned face (RuleUtil) to a 32-bit count that keeps the
// order in which faces were added, also after faces have been removed. Decks
// (RuleUtil::GetDeck, Rule::InitDeck) and the unseen counts (Rule::GetRemain) have this
// form; its order is the order in which waits are listed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "mahjong/rules/card.h"

namespace qemo::mahjong {

class FaceCounts {
 public:
  static constexpr size_t kFaceCount = 43;  // the back card and the 42 faces

  size_t Count() const { return count_; }
  // The i-th face and its count, in insertion order (i below Count()).
  const Card* FaceAt(size_t i) const { return faces_[order_[i]]; }
  int32_t CountAt(size_t i) const { return counts_[order_[i]]; }
  // The sum of the counts: a deck's number of tiles.
  int32_t Total() const {
    int32_t total = 0;
    for (size_t i = 0; i < count_; ++i) total += CountAt(i);
    return total;
  }

  // The count of that interned face; null when the face is absent, none, or not an
  // interned face.
  const int32_t* Find(const Card* face) const;
  // Adds count to the face's count, appending the face last when absent. face must be an
  // interned face (std::invalid_argument otherwise).
  void Add(const Card* face, int32_t count);
  // False when the face was absent; the order of the others stays.
  bool Remove(const Card* face);

 private:
  std::array<const Card*, kFaceCount> faces_{};  // by face index; null while absent
  std::array<int32_t, kFaceCount> counts_{};
  std::array<uint8_t, kFaceCount> order_{};
  size_t count_ = 0;
};

}  // namespace qemo::mahjong
