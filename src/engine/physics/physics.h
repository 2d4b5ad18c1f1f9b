// Ray casts against the box colliders of the current runtime's scene: the nearest box in
// front of the ray's origin that an enabled collider on an object active in the hierarchy
// holds, on a layer of the mask. Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/math/vector3.h"
#include "engine/render/ray.h"

namespace qemo::engine {

class BoxCollider;
class GameObject;

struct RaycastHit {
  BoxCollider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Vector3 point;
  float distance = 0;
};

class Physics {
 public:
  static constexpr uint32_t kAllLayers = 0xffffffffu;

  // None without a runtime, or when no box is hit within maxDistance. A ray that starts
  // inside a box hits it at distance 0.
  static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                           uint32_t layerMask = kAllLayers);
};

}  // namespace qemo::engine
