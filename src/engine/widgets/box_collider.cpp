#include "engine/widgets/box_collider.h"

namespace qemo::engine {

ENGINE_CLASS(BoxCollider, Component, "Engine.BoxCollider");

BoxCollider::~BoxCollider() = default;

}  // namespace qemo::engine
