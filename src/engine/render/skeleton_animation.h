// A skeletal animation as state: the named animation its skeleton plays and since when,
// on scaled time. Nothing is posed or drawn; DumpTree shows the name. Scene data names the
// animation it starts with ("AnimationName": "idle"); an empty name plays nothing.
#pragma once

#include <string>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class SkeletonAnimation : public Component {
 public:
  static void Bind(ClassBinder<SkeletonAnimation>& c);

  const std::string& AnimationName() const { return animationName_; }
  // Starts that animation from its beginning, also the one already playing; an empty name
  // stops the skeleton.
  void SetAnimationName(std::string name);
  // The scaled time the current animation started at (0 before any).
  double StartedAt() const { return startedAt_; }

 private:
  std::string animationName_;
  double startedAt_ = 0;
};

}  // namespace qemo::engine
