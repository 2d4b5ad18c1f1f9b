/*
 * Moves content through a fixed clip region and keeps the scroll bars in step. Drags, offset
 * changes and restriction all go through MoveRelative, which shifts the object, shifts the panel's
 * clip offset the other way and then refreshes the bars. The content bounds are measured in the
 * object's own space and cached in bounds_, so scrolling does not make them stale. Changes to the
 * widgets below do, until InvalidateBounds or UpdateScrollbars(true) is called.
 */
#include "engine/widgets/scroll_view.h"

#include <algorithm>

#include "engine/runtime/game_object.h"
#include "engine/widgets/panel.h"

namespace qemo::engine {

Movement JsonConvert<Movement>::From(const JsonValue& value) {
  if (const std::string* name = value.String()) {
    if (*name == "Horizontal") return Movement::Horizontal;
    if (*name == "Vertical") return Movement::Vertical;
    if (*name == "Unrestricted") return Movement::Unrestricted;
  }
  // Only the exact names are accepted; a number ends here too, unlike for Pivot.
  ThrowJsonMismatch(value, "\"Horizontal\", \"Vertical\" or \"Unrestricted\"");
}

JsonValue JsonConvert<Movement>::To(Movement movement) {
  switch (movement) {
    case Movement::Horizontal: return JsonValue("Horizontal");
    case Movement::Vertical: return JsonValue("Vertical");
    case Movement::Unrestricted: break;
  }
  return JsonValue("Unrestricted");
}

void ScrollView::Bind(ClassBinder<ScrollView>& c) {
  c.Field("horizontalScrollBar", &ScrollView::horizontalScrollBar_)
      .Field("verticalScrollBar", &ScrollView::verticalScrollBar_)
      .Field("movement", &ScrollView::movement_)
      .Field("restrictWithinPanel", &ScrollView::restrictWithinPanel_);
}

namespace {

// Where the view shows its content along one axis: value and bar size.
void SetBar(ScrollBar* bar, float contentMin, float contentMax, float viewMin, float viewMax, bool fromMax) {
  if (!bar) return;
  const float content = contentMax - contentMin;
  const float view = viewMax - viewMin;
  // Content that fits fills the bar and sits at 0. Leaving here also keeps both divisions below
  // from dividing by zero.
  if (content <= view || content <= 0) {
    bar->SetBarSize(1);
    bar->SetValue(0);
    return;
  }
  bar->SetBarSize(view / content);
  // For content 0..400 and a view 300..400 measured from the maximum, the size is 0.25 and the
  // value 0 (the top); a view of 0..100 gives 300 / 300 = 1.
  bar->SetValue((fromMax ? contentMax - viewMax : viewMin - contentMin) / (content - view));
}

// The move along one axis that brings the view [viewMin, viewMax] inside the content;
// a content no larger than the view aligns at its `alignMax` edge (the top) or its minimum.
float Restrict(float contentMin, float contentMax, float viewMin, float viewMax, bool alignMax) {
  // Content 0..50 in a view 0..100 moves by 50 with alignMax, which brings the view to -50..50 so
  // that the tops meet.
  if (contentMax - contentMin <= viewMax - viewMin) return alignMax ? viewMax - contentMax : viewMin - contentMin;
  // The result moves the content, and the view shifts by its negative in content space: a view
  // starting at -20 against content starting at 0 gives -20, which brings the view to 0.
  if (viewMin < contentMin) return viewMin - contentMin;
  if (viewMax > contentMax) return viewMax - contentMax;
  return 0;
}

}  // namespace

void ScrollView::OnDragged(Vector2 delta) {
  // The axis limit applies to drags here; MoveRelative itself moves along both axes.
  if (movement_ == Movement::Horizontal) delta.y = 0;
  if (movement_ == Movement::Vertical) delta.x = 0;
  MoveRelative(delta);
  Handle<ScrollView> self(this);
  std::erase_if(dragFinishedListeners_, [](const DragFinishedListener& l) { return !l.owner; });
  // A copy is walked because listeners may add or remove entries while they run.
  const std::vector<DragFinishedListener> listeners = dragFinishedListeners_;
  for (const DragFinishedListener& l : listeners) {
    if (!self) return;
    if (l.owner) l.listener();
  }
  // A listener may have destroyed this view, so self is tested before any member is read.
  if (self && restrictWithinPanel_) RestrictWithinBounds();
}

void ScrollView::AddDragFinishedListener(Object* owner, std::function<void()> listener) {
  dragFinishedListeners_.push_back({owner, std::move(listener)});
}

void ScrollView::RemoveDragFinishedListeners(const Object* owner) {
  std::erase_if(dragFinishedListeners_, [owner](const DragFinishedListener& l) { return !l.owner || l.owner.Get() == owner; });
}

bool ScrollView::RestrictWithinBounds() {
  GameObject* object = gameObject();
  const Panel* panel = object ? object->GetComponent<Panel>() : nullptr;
  if (!panel || panel->ClipRegion().z <= 0 || panel->ClipRegion().w <= 0) return false;
  if (!boundsKnown_) {
    bounds_ = Bounds();
    boundsKnown_ = true;
  }
  const Vector4 view = panel->FinalClipRegion();
  Vector2 delta;
  // Restriction works on x for Horizontal and Unrestricted, and the next test on y for Vertical
  // and Unrestricted.
  if (movement_ != Movement::Vertical) {
    delta.x = Restrict(bounds_.left, bounds_.right, view.x - view.z / 2, view.x + view.z / 2, false);
  }
  if (movement_ != Movement::Horizontal) {
    delta.y = Restrict(bounds_.bottom, bounds_.top, view.y - view.w / 2, view.y + view.w / 2, true);
  }
  if (delta.x == 0 && delta.y == 0) return false;
  MoveRelative(delta);
  return true;
}

Rect ScrollView::Bounds() {
  GameObject* object = gameObject();
  if (!object) return {};
  const Vector3 origin = object->WorldPosition();
  const Vector3 scale = object->WorldScale();
  bool any = false;
  Rect bounds;
  for (Widget* widget : object->GetComponentsInChildren<Widget>()) {
    GameObject* box = widget->gameObject();
    // A widget on the scroll view's own object is not content and would distort the bounds.
    if (box == object) continue;
    // Taking off the object's position and dividing by its scale gives its own space, where the
    // rectangles stay the same however far the object has scrolled.
    const Rect r = widget->RectAt(Vector3::Divide(box->WorldPosition() - origin, scale),
                                  Vector3::Divide(box->WorldScale(), scale));
    // The first rectangle replaces the zero one; merging with it would stretch a lone widget at
    // 100..200 to 0..200.
    if (!any) {
      bounds = r;
      any = true;
    } else {
      bounds = {std::min(bounds.left, r.left), std::min(bounds.bottom, r.bottom), std::max(bounds.right, r.right),
                std::max(bounds.top, r.top)};
    }
  }
  return bounds;
}

void ScrollView::UpdateScrollbars(bool recalculateBounds) {
  GameObject* object = gameObject();
  if (!object) return;
  // The bounds are refreshed before the panel is looked up, so they are cached even when there is
  // no panel.
  if (recalculateBounds || !boundsKnown_) {
    bounds_ = Bounds();
    boundsKnown_ = true;
  }
  const Panel* panel = object->GetComponent<Panel>();
  if (!panel) return;
  const Vector4 region = panel->ClipRegion();
  const Vector2 offset = panel->ClipOffset();
  const float left = region.x + offset.x - region.z / 2;
  const float bottom = region.y + offset.y - region.w / 2;
  SetBar(horizontalScrollBar_.Get(), bounds_.left, bounds_.right, left, left + region.z, false);
  SetBar(verticalScrollBar_.Get(), bounds_.bottom, bounds_.top, bottom, bottom + region.w, true);
}

void ScrollView::MoveRelative(Vector2 delta) {
  GameObject* object = gameObject();
  if (!object) return;
  contentOffset_ = contentOffset_ + delta;
  const Vector3 position = object->LocalPosition();
  object->SetLocalPosition({position.x + delta.x, position.y + delta.y, position.z});
  // The object has already moved when this runs the panel's move listeners, so they see position
  // and clip offset in step.
  if (Panel* panel = object->GetComponent<Panel>()) panel->SetClipOffset(panel->ClipOffset() - delta);
  // This comes last because the bars read the new clip offset; false reuses the cached bounds,
  // sparing a walk over the children on each move.
  if (horizontalScrollBar_ || verticalScrollBar_) UpdateScrollbars(false);
}

}  // namespace qemo::engine
