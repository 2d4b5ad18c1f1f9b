// A tween: a value moved from where it is to an end value over a duration of scaled time,
// through an ease, by a getter and a setter on a target object. Tweens (tweens.h) makes
// and advances them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/runtime/object.h"

namespace qemo::engine {

enum class Ease : uint8_t { Linear, InQuad, OutQuad, InOutQuad, InQuint, OutQuint, InOutQuint, OutBack, OutElastic,
                           OutBounce, InBack };
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased share of the way at t from 0 to 1 (OutBack overshoots on the way, OutElastic
// swings past the end and back, dying out, OutBounce falls onto the end and bounces off it
// three times, lower each time, never past it; InBack first backs off below the start, as
// OutBack run backwards).
float Evaluate(Ease ease, float t);

class Tween {
 public:
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // The end value is then an offset from the start value.
  Tween& SetRelative(bool relative = true);
  Tween& OnComplete(std::function<void()> callback);
  // Stops it; with complete, it first jumps to its end and calls OnComplete. Nothing for
  // a tween that has ended.
  void Kill(bool complete = false);

  // Neither completed nor killed.
  bool IsActive() const { return !ended_; }
  bool IsComplete() const { return complete_; }
  float Duration() const { return duration_; }
  float Delay() const { return delay_; }
  Ease GetEase() const { return ease_; }
  bool IsRelative() const { return relative_; }
  // Null for a tween without a target, and once the target is gone.
  Object* Target() const { return target_.Get(); }

 protected:
  Tween(Object* target, float duration);
  // Reads the start value (and the end value, when relative).
  virtual void Begin() = 0;
  // Sets the value at that eased share of the way.
  virtual void Apply(float eased) = 0;
  // Sets the end value exactly.
  virtual void Finish() = 0;

 private:
  friend class Tweens;
  // One frame of that many seconds.
  void Advance(double seconds);
  void Complete();

  Handle<Object> target_;
  bool hasTarget_;
  float duration_;
  float delay_ = 0;
  Ease ease_ = kDefaultEase;
  bool relative_ = false;
  std::function<void()> onComplete_;
  int64_t firstFrame_ = 0;
  double elapsed_ = 0;
  bool begun_ = false;
  bool ended_ = false;
  bool complete_ = false;
};

using TweenPtr = std::shared_ptr<Tween>;

class GameObject;

// A tween of a value type with +, - and * float (float, Vector2, Vector3).
template <class V>
class ValueTween final : public Tween {
 public:
  using Getter = std::function<V()>;
  using Setter = std::function<void(V)>;
  ValueTween(Object* target, Getter getter, Setter setter, V endValue, float duration)
      : Tween(target, duration), getter_(std::move(getter)), setter_(std::move(setter)), endValue_(endValue) {}

 protected:
  void Begin() override {
    start_ = getter_();
    end_ = IsRelative() ? start_ + endValue_ : endValue_;
  }
  void Apply(float eased) override { setter_(start_ + (end_ - start_) * eased); }
  void Finish() override { setter_(end_); }

 private:
  Getter getter_;
  Setter setter_;
  V endValue_;
  V start_{};
  V end_{};
};

}  // namespace qemo::engine
