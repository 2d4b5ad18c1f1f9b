/*
 * Builds an object's matrices afresh at each call by walking its parent chain; nothing is cached.
 */
#include "engine/render/transform_matrix.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "engine/runtime/game_object.h"

namespace qemo::engine {

namespace {

glm::mat4 LocalMatrix(const GameObject& object) {
  const Quaternion q = object.LocalRotation();
  const glm::mat4 translate = glm::translate(glm::mat4(1.0f), ToGlm(object.LocalPosition()));
  const glm::mat4 rotate = glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
  // Applied to a point, this scales first, then rotates, then translates.
  return glm::scale(translate * rotate, ToGlm(object.LocalScale()));
}

}  // namespace

glm::mat4 LocalToWorldMatrix(const GameObject& object) {
  glm::mat4 m = LocalMatrix(object);
  // Each parent multiplies from the left, so the root's matrix ends up outermost.
  for (const GameObject* p = object.Parent(); p; p = p->Parent()) m = LocalMatrix(*p) * m;
  return m;
}

glm::mat4 WorldToLocalMatrix(const GameObject& object) { return glm::inverse(LocalToWorldMatrix(object)); }

}  // namespace qemo::engine
