/*
 * Stores an animation name with the time it was set. Scene data goes through SetAnimationName as
 * well, so a loaded name also gets its start time.
 */
#include "engine/render/skeleton_animation.h"

#include <utility>

#include "engine/runtime/runtime.h"

namespace qemo::engine {

void SkeletonAnimation::Bind(ClassBinder<SkeletonAnimation>& c) {
  c.Field(
      "AnimationName", [](const SkeletonAnimation& s) { return JsonValue(s.AnimationName()); },
      [](SkeletonAnimation& s, const JsonValue& v) { s.SetAnimationName(FromJson<std::string>(v)); });
}

void SkeletonAnimation::SetAnimationName(std::string name) {
  animationName_ = std::move(name);
  const Runtime* runtime = Runtime::Current();
  // Without a current runtime the start time falls back to 0.
  startedAt_ = runtime ? runtime->Time() : 0;
}

}  // namespace qemo::engine
