// A behaviour placed on a state of an animator: told when the animator enters that state.
// Registered subclasses can be placed through the animator's scene data.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/object.h"

namespace qemo::engine {

class Animator;

class StateMachineBehaviour : public Object {
 public:
  virtual void OnStateEnter(Animator& /*animator*/) {}
};

}  // namespace qemo::engine
