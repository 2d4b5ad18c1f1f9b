/*
 * Finds the nearest box collider a ray hits by walking the scene from its roots. CastInto moves
 * the ray into each candidate's local frame, SlabEntry intersects it with the box there, and the
 * hit point returns to world space to be compared. One best result is shared by the whole walk.
 */
#include "engine/physics/physics.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <utility>

#include "engine/render/transform_matrix.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/box_collider.h"

namespace qemo::engine {

namespace {

// The ray parameter (in local units) at which a local ray enters the box, if it does.
std::optional<float> SlabEntry(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& low,
                               const glm::vec3& high) {
  // Starting at 0 makes an origin inside the box enter at 0 and rejects boxes behind the ray. On
  // one axis, origin -5, direction 1 and box -1 to 1 give an entry at 4 and an exit at 6.
  float enter = 0;
  float leave = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    if (direction[axis] == 0) {
      // A ray parallel to this slab can't cross its planes, so it must already lie between them;
      // this also avoids dividing by zero.
      if (origin[axis] < low[axis] || origin[axis] > high[axis]) return std::nullopt;
      continue;
    }
    float t1 = (low[axis] - origin[axis]) / direction[axis];
    float t2 = (high[axis] - origin[axis]) / direction[axis];
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    leave = std::min(leave, t2);
    if (enter > leave) return std::nullopt;
  }
  return enter;
}

void CastInto(GameObject* object, const Ray& ray, float maxDistance, uint32_t layerMask,
              std::optional<RaycastHit>& best) {
  // Returning here skips the children too, while a disabled collider or a masked layer skips only
  // this object's box.
  if (!object->ActiveInHierarchy() || object->IsDestroyed()) return;
  // The range check comes first because shifting a 32-bit value by 32 or more, or by a negative
  // count, is undefined.
  const bool onLayer = object->Layer() >= 0 && object->Layer() < 32 && ((layerMask >> object->Layer()) & 1u) != 0;
  auto* collider = object->GetComponent<BoxCollider>();
  if (collider && collider->Enabled() && onLayer) {
    // Into the object's frame, where the box is axis-aligned; distances back in world units.
    const glm::mat4 toLocal = WorldToLocalMatrix(*object);
    const glm::vec3 origin = glm::vec3(toLocal * glm::vec4(ToGlm(ray.origin), 1));
    // w = 0 keeps the object's translation out of the direction.
    const glm::vec3 direction = glm::vec3(toLocal * glm::vec4(ToGlm(ray.direction), 0));
    const glm::vec3 half = ToGlm(collider->Size()) * 0.5f;
    const glm::vec3 center = ToGlm(collider->Center());
    if (auto t = SlabEntry(origin, direction, center - half, center + half)) {
      const glm::vec3 local = origin + direction * *t;
      const glm::vec3 world = glm::vec3(LocalToWorldMatrix(*object) * glm::vec4(local, 1));
      const float distance = glm::length(world - ToGlm(ray.origin));
      // The strict comparison keeps the first box found when two are equally far.
      if (distance <= maxDistance && (!best || distance < best->distance)) {
        best = RaycastHit{collider, object, FromGlm(world), distance};
      }
    }
  }
  for (GameObject* child : object->Children()) CastInto(child, ray, maxDistance, layerMask, best);
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask) {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return std::nullopt;
  std::optional<RaycastHit> best;
  for (GameObject* root : runtime->Roots()) CastInto(root, ray, maxDistance, layerMask, best);
  return best;
}

}  // namespace qemo::engine
