// Copies of scene objects: the object with its descendants, their active flags, layers,
// tags, local transforms and components. A component is copied through its class's
// registered fields (unregistered state starts as the class's default); references to
// objects inside the copied tree point into the copy, others stay as they were.
#pragma once

#include "engine/runtime/game_object.h"

namespace qemo::engine {

// The copy (under parent, or a root object for null), built inactive and activated as
// the original is once every field is copied, so Awake and OnEnable see them. Null, with
// a logged error, when the original or the parent is gone. Components of unregistered
// classes are left out with a logged error.
GameObject* Instantiate(const GameObject& original, GameObject* parent);

}  // namespace qemo::engine
