// A recycled list's row wrapper: its direct children are the rows, laid out one item size
// apart (rightwards on a horizontal list, downwards on a vertical one) inside the nearest
// panel above with its scroll view, whose movement gives the direction. WrapContent, run
// whenever the panel's region moves, is the subclass's: it moves rows that left the region
// to the other end and updates them. Without a panel and scroll view, or with a scroll
// view that moves freely, nothing is laid out.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/object.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/scroll_view.h"

namespace qemo::engine {

class WrapContent : public Component {
 public:
  static void Bind(ClassBinder<WrapContent>& c);

  // Rows in position order (left to right, top to bottom), then laid out from the start.
  virtual void SortBasedOnScrollMovement();
  // Rows in the order of their names, then laid out from the start.
  virtual void SortAlphabetically();
  // Row k at k item sizes from the start, each updated in order.
  virtual void ResetChildPositions();
  virtual void WrapContentNow() {}
  // The item callback, when set.
  virtual void UpdateItem(GameObject* row, int index);

  int ItemSize() const { return itemSize_; }
  void SetItemSize(int size) { itemSize_ = size; }
  bool CullContent() const { return cullContent_; }
  void SetCullContent(bool cull) { cullContent_ = cull; }
  int MinLimit() const { return minIndex_; }
  int MaxLimit() const { return maxIndex_; }
  void SetLimits(int min, int max) {
    minIndex_ = min;
    maxIndex_ = max;
  }
  bool HideInactive() const { return hideInactive_; }
  bool Horizontal() const { return horizontal_; }
  // The rows as last sorted (gone ones left out).
  std::vector<GameObject*> Rows() const;
  // (row, wrap index, real index).
  std::function<void(GameObject*, int, int)> onInitializeItem;

 protected:
  void Start() override;
  void OnDestroy() override;
  // Finds the panel and scroll view; false without them or for a free-moving view.
  bool CacheScrollView();
  // The panel's final region corners in this object's local space (bottom-left, top-left,
  // top-right, bottom-right).
  std::array<Vector3, 4> LocalCorners() const;

  Handle<Panel> panel_;
  Handle<ScrollView> scroll_;
  std::vector<Handle<GameObject>> rows_;
  bool horizontal_ = false;
  bool firstTime_ = true;

 private:
  void Sort(bool byName);

  int itemSize_ = 100;
  bool cullContent_ = true;
  int minIndex_ = 0;
  int maxIndex_ = 0;
  bool hideInactive_ = false;
};

}  // namespace qemo::engine
