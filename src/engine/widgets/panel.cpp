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
  const std::vector<MoveListener> listeners = moveListeners_;
  Handle<Panel> self(this);
  for (const MoveListener& l : listeners) {
    if (!self) return;
    if (l.owner) l.listener(*this);
  }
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
