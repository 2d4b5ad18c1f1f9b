/*
 * Keeps a panel's clip state, answers geometry questions about it, and tells listeners when the
 * clip offset moves. ConstrainOffset and WorldCorners both start from FinalClipRegion, so they
 * follow the offset. Listeners are held with a handle to their owner, and entries whose owner is
 * gone are dropped on the next offset change or removal.
 */
#include "engine/widgets/panel.h"

#include <algorithm>

#include "engine/runtime/game_object.h"

namespace qemo::engine {

void Panel::Bind(ClassBinder<Panel>& c) {
  c.Field("depth", &Panel::depth_)
      .Field("alpha", &Panel::alpha_)
      .Field("clipOffset", &Panel::clipOffset_)
      .Field("clipRegion", &Panel::clipRegion_);
}

void Panel::SetClipOffset(Vector2 offset) {
  if (offset == clipOffset_) return;
  clipOffset_ = offset;
  std::erase_if(moveListeners_, [](const MoveListener& l) { return !l.owner; });
  // The loop runs over a copy because a listener may add or remove listeners, which would
  // invalidate iterators into the member.
  const std::vector<MoveListener> listeners = moveListeners_;
  Handle<Panel> self(this);
  for (const MoveListener& l : listeners) {
    // An earlier listener may have destroyed this panel, so the handle is checked before *this is
    // used again.
    if (!self) return;
    if (l.owner) l.listener(*this);
  }
}

namespace {

float ConstrainAxis(float min, float max, float viewMin, float viewMax) {
  if (max - min > viewMax - viewMin) {
    // A rectangle 80..300 over a view 50..150 leaves a gap at the low end and moves by -30; 0..300
    // already covers the view and gives 0.
    if (min > viewMin) return viewMin - min;
    if (max < viewMax) return viewMax - max;
    return 0;
  }
  // A rectangle 10..30 with the same view moves by 40, to 50..70.
  if (min < viewMin) return viewMin - min;
  if (max > viewMax) return viewMax - max;
  return 0;
}

}  // namespace

Vector2 Panel::ConstrainOffset(Vector2 min, Vector2 max) const {
  if (clipRegion_.z <= 0 || clipRegion_.w <= 0) return {};
  const Vector4 r = FinalClipRegion();
  return {ConstrainAxis(min.x, max.x, r.x - r.z / 2, r.x + r.z / 2),
          ConstrainAxis(min.y, max.y, r.y - r.w / 2, r.y + r.w / 2)};
}

std::array<Vector3, 4> Panel::WorldCorners() const {
  const Vector4 r = FinalClipRegion();
  const GameObject* object = gameObject();
  const Vector3 origin = object ? object->WorldPosition() : Vector3{};
  const Vector3 scale = object ? object->WorldScale() : Vector3{1, 1, 1};
  auto corner = [&](float x, float y) { return Vector3{origin.x + x * scale.x, origin.y + y * scale.y, origin.z}; };
  const float left = r.x - r.z / 2, right = r.x + r.z / 2, bottom = r.y - r.w / 2, top = r.y + r.w / 2;
  return {corner(left, bottom), corner(left, top), corner(right, top), corner(right, bottom)};
}

void Panel::AddMoveListener(Object* owner, std::function<void(Panel&)> listener) {
  moveListeners_.push_back({owner, std::move(listener)});
}

void Panel::RemoveMoveListeners(const Object* owner) {
  std::erase_if(moveListeners_, [owner](const MoveListener& l) { return !l.owner || l.owner.Get() == owner; });
}

}  // namespace qemo::engine
