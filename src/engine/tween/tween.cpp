#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/runtime/clock.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

struct Running {
  Runtime* runtime = nullptr;
  std::vector<TweenPtr> tweens;
};

Running& TheRunning() {
  static Running running;
  return running;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2);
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
  }
  return t;
}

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
  const double position = elapsed_ - delay_;
  if (static_cast<float>(position + kTimeSlack) >= duration_) {
    Complete();
    return;
  }
  Apply(Evaluate(ease_, static_cast<float>(position / duration_)));
}

TweenPtr Tweens::To(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                    float endValue, float duration) {
  return Add(std::make_shared<ValueTween<float>>(target, std::move(getter), std::move(setter), endValue, duration));
}

TweenPtr Tweens::To(Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                    Vector2 endValue, float duration) {
  return Add(
      std::make_shared<ValueTween<Vector2>>(target, std::move(getter), std::move(setter), endValue, duration));
}

TweenPtr Tweens::Add(TweenPtr tween) {
  Runtime* runtime = Runtime::Current();
  if (!runtime) throw std::logic_error("tweens need a running engine");
  Running& running = TheRunning();
  if (running.runtime != runtime) {
    running = Running{runtime, {}};
    runtime->AddFrameHook(FrameHook::Tweens, [] { Step(); });
    Runtime::OnShutdown([] { TheRunning() = Running{}; });
  }
  tween->firstFrame_ = runtime->FrameCount() + 1;
  running.tweens.push_back(tween);
  return tween;
}

void Tweens::Step() {
  Running& running = TheRunning();
  Runtime* runtime = running.runtime;
  if (!runtime) return;
  const double seconds = runtime->DeltaTime();
  const int64_t frame = runtime->FrameCount();
  // Callbacks may add or kill tweens; those added now wait for the next frame anyway.
  const std::vector<TweenPtr> tweens = running.tweens;
  for (const TweenPtr& tween : tweens) {
    if (tween->ended_ || tween->firstFrame_ > frame) continue;
    if (tween->hasTarget_ && !tween->target_) {
      tween->ended_ = true;
      continue;
    }
    if (!Log::Guarded("tween step", [&] { tween->Advance(seconds); })) tween->ended_ = true;
  }
  std::erase_if(TheRunning().tweens, [](const TweenPtr& t) { return t->ended_; });
}

int Tweens::Kill(const Object* target, bool complete) {
  int killed = 0;
  const std::vector<TweenPtr> tweens = TheRunning().tweens;
  for (const TweenPtr& tween : tweens) {
    if (tween->ended_ || !target || tween->target_.Get() != target) continue;
    tween->Kill(complete);
    ++killed;
  }
  std::erase_if(TheRunning().tweens, [](const TweenPtr& t) { return t->ended_; });
  return killed;
}

bool Tweens::IsTweening(const Object* target) {
  if (!target) return false;
  const Running& running = TheRunning();
  return std::any_of(running.tweens.begin(), running.tweens.end(),
                     [target](const TweenPtr& t) { return !t->ended_ && t->target_.Get() == target; });
}

int Tweens::ActiveCount() {
  const Running& running = TheRunning();
  return static_cast<int>(std::count_if(running.tweens.begin(), running.tweens.end(), [](const TweenPtr& t) {
    return !t->ended_ && (!t->hasTarget_ || t->target_);
  }));
}

}  // namespace qemo::engine
