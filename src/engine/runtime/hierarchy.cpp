/*
 * Walks a scene object's children recursively, each parent before its children. The two setters go
 * through the whole subtree, while the tag search gives up a branch at its first inactive or
 * destroyed object.
 */
#include "engine/runtime/hierarchy.h"

#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

void CollectTagged(GameObject* object, std::string_view tag, std::vector<GameObject*>& found) {
  // Returning here skips the children too, so a tagged object below an inactive or destroyed one
  // is not found either.
  if (!object->ActiveInHierarchy() || object->IsDestroyed()) return;
  if (object->Tag() == tag) found.push_back(object);
  for (GameObject* child : object->Children()) CollectTagged(child, tag, found);
}

}  // namespace

void SetLayerRecursively(GameObject* object, int layer) {
  if (!object) return;
  object->SetLayer(layer);
  for (GameObject* child : object->Children()) SetLayerRecursively(child, layer);
}

void SetTagRecursively(GameObject* object, const std::string& tag) {
  if (!object) return;
  object->SetTag(tag);
  for (GameObject* child : object->Children()) SetTagRecursively(child, tag);
}

std::vector<GameObject*> FindGameObjectsWithTag(const Runtime& runtime, std::string_view tag) {
  std::vector<GameObject*> found;
  for (GameObject* root : runtime.Roots()) CollectTagged(root, tag, found);
  return found;
}

}  // namespace qemo::engine
