// Helpers over a scene object and its descendants: render layers and tags set on a whole
// subtree, and the objects of a runtime that carry a tag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qemo::engine {

class GameObject;
class Runtime;

// The object and all its descendants, active or not; nothing for null.
void SetLayerRecursively(GameObject* object, int layer);
void SetTagRecursively(GameObject* object, const std::string& tag);
// Every object of the runtime's tree with that tag, active in the hierarchy, depth first
// from the roots in order.
std::vector<GameObject*> FindGameObjectsWithTag(const Runtime& runtime, std::string_view tag);

}  // namespace qemo::engine
