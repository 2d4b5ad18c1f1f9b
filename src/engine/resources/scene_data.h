// Scene and window templates as JSON trees. A node:
//   {"name": "Panel", "active": true, "layer": 5, "tag": "UI",
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "components": [{"class": "Qemo.Foo", "enabled": true, "fields": {"speed": 2}}],
//    "children": [ ...nodes ]}
// A scene is {"roots": [ ...nodes ]}.
// A field value {"$ref": "Child/Grandchild"} names an object of the same template by its
// path from the template root ("" is the root); "Child:Qemo.Foo" names that object's
// component of that class. References are set once the whole tree exists.
//
// The tree is built inactive and its fields set before it is activated as authored, so
// Awake and OnEnable see every field. Bad data is logged and skipped; what could be built
// stays consistent.
#pragma once

#include <vector>

#include "core/json.h"
#include "engine/runtime/game_object.h"

namespace qemo::engine {

class SceneData {
 public:
  // Deeper nodes are not built.
  static constexpr int kMaxDepth = 256;

  // The root object under parent (null: a root of the scene), or null when the tree is
  // not a node or the parent is gone.
  static GameObject* Instantiate(const JsonValue& tree, GameObject* parent);
  // Every root of a scene; Awake and OnEnable come once all of them are built.
  static std::vector<GameObject*> InstantiateScene(const JsonValue& scene);
};

}  // namespace qemo::engine
