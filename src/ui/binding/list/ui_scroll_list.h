// The recycled scrolling list: while the list scrolls, a row that leaves the visible
// region on one side moves to the other end and is told which data index it now shows
// (the forwarding message "OnUpdateItem" with the index). Data indexes run 0 to
// RealItemCount - 1 along +x (horizontal) or 0 to -(RealItemCount - 1) along -y
// (vertical); no row ever moves outside them or outside differing index limits.
#pragma once

#include <cstdint>

#include "engine/widgets/wrap_content.h"

namespace qemo {

class UIScrollList : public engine::WrapContent {
 public:
  static constexpr const char* ON_UPDATE_ITEM = "OnUpdateItem";

  ~UIScrollList() override;
  static void Bind(engine::ClassBinder<UIScrollList>& c);

  int32_t RealItemCount() const { return _realItemCount; }
  void SetRealItemCount(int32_t count) { _realItemCount = count; }
  // The range of data indexes the rows cover, in the list's direction.
  int32_t MinIndex() const;
  int32_t MaxIndex() const;
  // (v, v + rows - 1), or (v, v) without rows.
  void SetMinIndex(int32_t v);
  // (v - rows + 1, v), or (v, v) without rows.
  void SetMaxIndex(int32_t v);
  // Two debug lines: "Horizontal:" or "Vertical:" with MinIndex, then with MaxIndex.
  void ShowIndex();
  // Like SortBasedOnScrollMovement, keeping the children's order.
  void SortByChild();
  // No rows, and every child object destroyed.
  void Clear();

  void WrapContentNow() override;
  // The item callback, then "OnUpdateItem" with |real index| to the row (no receiver needed).
  void UpdateItem(engine::GameObject* row, int index) override;

 private:
  int32_t _realItemCount = 3;
  int32_t _horizon_min = 0;
  int32_t _horizon_max = 0;
  int32_t _virtical_min = 0;
  int32_t _virtical_max = 0;
};

}  // namespace qemo
