#include "engine/widgets/box_collider.h"

namespace qemo::engine {

ENGINE_CLASS(BoxCollider, Component, "Engine.BoxCollider");

BoxCollider::~BoxCollider() = default;

void BoxCollider::Bind(ClassBinder<BoxCollider>& c) {
  c.Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
}

}  // namespace qemo::engine
