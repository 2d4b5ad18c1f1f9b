// Placed on an animator state: entering that state turns the animator's bool parameter
// Key off.
#pragma once

#include <string>

#include "engine/render/animator.h"
#include "engine/render/state_machine_behaviour.h"
#include "engine/runtime/class_registry.h"

namespace qemo {

class ResetParameter : public engine::StateMachineBehaviour {
 public:
  static void Bind(engine::ClassBinder<ResetParameter>& c);

  void OnStateEnter(engine::Animator& animator) override;

  std::string Key;
};

}  // namespace qemo
