/*
 * Holds the easing curves and the life of a single tween. Advance counts time through the delay,
 * calls Begin once, then Apply with the eased share until the duration is reached, when Complete
 * calls Finish and the callback. Kill ends a tween early, with or without that completion. Advance
 * does not check for an ended tween, so its caller must.
 */
#include "engine/tween/tween.h"

#include <cmath>
#include <numbers>

#include "engine/runtime/clock.h"

namespace qemo::engine {

// Expects t from 0 to 1 and does not clamp it.
float Evaluate(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2);
    // The halves meet at 0.5; t = 0.75 gives -1 + 2.5 * 0.75 = 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
      const float u = t - 1;
      return u * u * u * u * u + 1;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16 * t * t * t * t * t;
      const float u = 2 * t - 2;
      return 0.5f * u * u * u * u * u + 1;
    }
    case Ease::OutBack: {
      constexpr float s = 1.70158f;
      const float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::OutElastic: {
      // At t = 1 the formula gives about 1.0005, so the ends are returned exactly.
      if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
      constexpr float period = 0.3f;
      return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * (2 * std::numbers::pi_v<float>) / period) + 1;
    }
    case Ease::OutBounce: {
      // Four parabolas of the same curvature: the fall, then bounces of 1/4, 1/16 and 1/64.
      constexpr float n = 7.5625f;
      constexpr float d = 2.75f;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) {
        // Centred on the middle of the first bounce, where u is 0 and the value dips to 0.75.
        const float u = t - 1.5f / d;
        return n * u * u + 0.75f;
      }
      if (t < 2.5f / d) {
        const float u = t - 2.25f / d;
        return n * u * u + 0.9375f;
      }
      const float u = t - 2.625f / d;
      return n * u * u + 0.984375f;
    }
    case Ease::InBack: {
      constexpr float s = 1.70158f;
      // At t = 0.5 this is about -0.088, still behind the start.
      return t * t * ((s + 1) * t - s);
    }
  }
  return t;
}

// A negative, infinite or NaN duration becomes 0. hasTarget_ tells a target that is gone from one
// never given.
Tween::Tween(Object* target, float duration)
    : target_(target), hasTarget_(target != nullptr),
      duration_(std::isfinite(duration) && duration > 0 ? duration : 0) {}

Tween& Tween::SetDelay(float seconds) {
  delay_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  relative_ = relative;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  if (ended_) return;
  if (complete && (!hasTarget_ || target_)) {
    // Finish uses values that Begin reads, so a tween killed during its delay must begin first.
    if (!begun_) {
      begun_ = true;
      Begin();
    }
    Complete();
    return;
  }
  ended_ = true;
}

void Tween::Complete() {
  // Set before Finish and the callback, so a Kill from inside them does nothing.
  ended_ = true;
  complete_ = true;
  Finish();
  if (onComplete_) {
    // The callback may kill or make tweens, or drop the last reference to this one.
    std::function<void()> callback = std::move(onComplete_);
    callback();
  }
}

void Tween::Advance(double seconds) {
  elapsed_ += seconds;
  // Durations and delays are floats: compared in float, 0.1 + 0.1 + 0.1 s reaches 0.3f.
  if (static_cast<float>(elapsed_ + kTimeSlack) < delay_) return;
  if (!begun_) {
    begun_ = true;
    Begin();
  }
  // Time beyond the delay counts towards the move: a 0.5 s delay with 0.6 s elapsed starts at 0.1
  // s.
  const double position = elapsed_ - delay_;
  if (static_cast<float>(position + kTimeSlack) >= duration_) {
    Complete();
    return;
  }
  Apply(Evaluate(ease_, static_cast<float>(position / duration_)));
}

}  // namespace qemo::engine
