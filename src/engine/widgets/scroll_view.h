// A scrolled area: its object moves by the content offset and the clip offset of its
// panel (on the same object) moves the opposite way, so the clip region stays where it is
// while the content slides through it. Drags on it or its descendants move it. Its scroll
// bars show where the clip region is along the bounds of the widgets below it (in its
// own space, where they stay put): horizontally 0 at the left, vertically 0 at the top.
// It moves along its movement's axis (both for Unrestricted). With restrictWithinPanel set,
// a drag ends by putting the content back inside the clip region (RestrictWithinBounds).
// One injected drag is one whole drag: after it moves the content, the drag-finished
// listeners run (before any restriction, so they see where the finger left the content).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "engine/widgets/scroll_bar.h"
#include "engine/widgets/widget.h"

namespace qemo::engine {

enum class Movement : uint8_t { Horizontal, Vertical, Unrestricted };

template <>
struct JsonConvert<Movement> {
  static Movement From(const JsonValue& value);
  static JsonValue To(Movement movement);
};

class ScrollView : public Component {
 public:
  static void Bind(ClassBinder<ScrollView>& c);

  // How far the content has moved from where it was authored.
  Vector2 ContentOffset() const { return contentOffset_; }
  void SetContentOffset(Vector2 offset) { MoveRelative(offset - contentOffset_); }
  void MoveRelative(Vector2 delta);

  bool TakesDrags() const override { return true; }
  // Moves along the movement's axis, runs the drag-finished listeners, then restricts
  // when asked to.
  void OnDragged(Vector2 delta) override;
  // The listener lives as long as its owner; an owner may add several.
  void AddDragFinishedListener(Object* owner, std::function<void()> listener);
  void RemoveDragFinishedListeners(const Object* owner);
  // Back to the authored place.
  void ResetPosition() { SetContentOffset({}); }

  Movement GetMovement() const { return movement_; }
  void SetMovement(Movement movement) { movement_ = movement; }
  bool RestrictWithinPanel() const { return restrictWithinPanel_; }
  void SetRestrictWithinPanel(bool restrict) { restrictWithinPanel_ = restrict; }
  // Moves the content so that, along the movement's axes, the clip region lies inside the
  // content bounds (a content smaller than the region keeps its top or left edge at the
  // region's). False when nothing had to move or there is no clipping panel.
  bool RestrictWithinBounds();
  // The content bounds are measured again at their next use.
  void InvalidateBounds() { boundsKnown_ = false; }

  ScrollBar* HorizontalScrollBar() const { return horizontalScrollBar_.Get(); }
  void SetHorizontalScrollBar(ScrollBar* bar) { horizontalScrollBar_ = bar; }
  ScrollBar* VerticalScrollBar() const { return verticalScrollBar_.Get(); }
  void SetVerticalScrollBar(ScrollBar* bar) { verticalScrollBar_ = bar; }
  // Sets the bars' values and sizes; the content bounds are measured again when asked
  // (or when never measured).
  void UpdateScrollbars(bool recalculateBounds);
  // The widgets below it, in its own space; all zero when there are none.
  Rect Bounds();

 private:
  Vector2 contentOffset_;
  Movement movement_ = Movement::Unrestricted;
  bool restrictWithinPanel_ = false;
  Handle<ScrollBar> horizontalScrollBar_;
  Handle<ScrollBar> verticalScrollBar_;
  Rect bounds_;
  bool boundsKnown_ = false;
  struct DragFinishedListener {
    Handle<Object> owner;
    std::function<void()> listener;
  };
  std::vector<DragFinishedListener> dragFinishedListeners_;
};

}  // namespace qemo::engine
