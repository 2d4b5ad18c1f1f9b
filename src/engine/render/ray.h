// A ray in world space: an origin and a unit direction.
#pragma once

#include "engine/math/vector3.h"

namespace qemo::engine {

struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace qemo::engine
