/*
 * Binds the box's centre and size as data fields.
 */
#include "engine/widgets/box_collider.h"

namespace qemo::engine {

void BoxCollider::Bind(ClassBinder<BoxCollider>& c) {
  c.Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
}

}  // namespace qemo::engine
