// The matrices of an object's transform, through glm: its local-to-world matrix (the
// product of the local translation, rotation and scale up the tree) and the inverse.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/math/vector3.h"

namespace qemo::engine {

class GameObject;

glm::mat4 LocalToWorldMatrix(const GameObject& object);
glm::mat4 WorldToLocalMatrix(const GameObject& object);

inline glm::vec3 ToGlm(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace qemo::engine
