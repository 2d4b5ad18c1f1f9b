/*
 * Makes tweens, keeps the list of those running and advances them once a frame. The factories hand
 * their tweens to Add, which ties the list to the current runtime and, on first use, puts Step on
 * its tween hook. Step advances the tweens by scaled time and drops the ended ones, while Kill and
 * the queries work on the same list by target. The list is static, so a shutdown hook empties it
 * for the next runtime.
 */
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

struct Running {
  // The runtime whose hook drives this list; null until the first tween is added and again after
  // shutdown.
  Runtime* runtime = nullptr;
  std::vector<TweenPtr> tweens;
};

Running& TheRunning() {
  static Running running;
  return running;
}

}  // namespace

// The getter is not called here but on the first step past the delay, so the start is the value at
// that moment.
TweenPtr Tweens::To(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                    float endValue, float duration) {
  return Add(std::make_shared<ValueTween<float>>(target, std::move(getter), std::move(setter), endValue, duration));
}

TweenPtr Tweens::To(Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                    Vector2 endValue, float duration) {
  return Add(
      std::make_shared<ValueTween<Vector2>>(target, std::move(getter), std::move(setter), endValue, duration));
}

// Throws without a runtime, as nothing would advance the tween. The list shares ownership, so a
// tween runs on when the caller drops the returned pointer.
TweenPtr Tweens::Add(TweenPtr tween) {
  Runtime* runtime = Runtime::Current();
  if (!runtime) throw std::logic_error("tweens need a running engine");
  Running& running = TheRunning();
  // True for the first tween under each runtime, so Step is hooked once and not once per tween.
  if (running.runtime != runtime) {
    running = Running{runtime, {}};
    runtime->AddFrameHook(FrameHook::Tweens, [] { Step(); });
    Runtime::OnShutdown([] { TheRunning() = Running{}; });
  }
  // A tween made in frame 10 first advances in frame 11, even when made before the tween hook ran.
  // That leaves the caller the rest of the frame to chain SetDelay, SetEase or OnComplete.
  tween->firstFrame_ = runtime->FrameCount() + 1;
  running.tweens.push_back(tween);
  return tween;
}

void Tweens::Step() {
  Running& running = TheRunning();
  Runtime* runtime = running.runtime;
  if (!runtime) return;
  // Scaled time, so slowing the game slows its tweens too.
  const double seconds = runtime->DeltaTime();
  const int64_t frame = runtime->FrameCount();
  // Callbacks may add or kill tweens; those added now wait for the next frame anyway.
  const std::vector<TweenPtr> tweens = running.tweens;
  for (const TweenPtr& tween : tweens) {
    // The copy can hold tweens that an earlier callback in this loop has killed.
    if (tween->ended_ || tween->firstFrame_ > frame) continue;
    // Checked before Advance because getters and setters may hold a plain reference to the target.
    // The tween ends without calling OnComplete.
    if (tween->hasTarget_ && !tween->target_) {
      tween->ended_ = true;
      continue;
    }
    // A failing getter, setter or callback ends its own tween, which would otherwise fail again
    // every frame; the others go on.
    if (!Log::Guarded("tween step", [&] { tween->Advance(seconds); })) tween->ended_ = true;
  }
  // Also collects tweens ended directly through Tween::Kill, which does not touch the list.
  std::erase_if(TheRunning().tweens, [](const TweenPtr& t) { return t->ended_; });
}

// Returns how many tweens it ended. A null target matches nothing, so tweens made without a target
// are not reached from here.
int Tweens::Kill(const Object* target, bool complete) {
  int killed = 0;
  // A copy, since completing runs OnComplete, which may add tweens; those are not killed by this
  // call.
  const std::vector<TweenPtr> tweens = TheRunning().tweens;
  for (const TweenPtr& tween : tweens) {
    if (tween->ended_ || !target || tween->target_.Get() != target) continue;
    tween->Kill(complete);
    ++killed;
  }
  std::erase_if(TheRunning().tweens, [](const TweenPtr& t) { return t->ended_; });
  return killed;
}

// A tween still waiting out its delay counts as well.
bool Tweens::IsTweening(const Object* target) {
  if (!target) return false;
  const Running& running = TheRunning();
  return std::any_of(running.tweens.begin(), running.tweens.end(),
                     [target](const TweenPtr& t) { return !t->ended_ && t->target_.Get() == target; });
}

// Leaves out tweens whose target is gone but which Step has not ended yet.
int Tweens::ActiveCount() {
  const Running& running = TheRunning();
  return static_cast<int>(std::count_if(running.tweens.begin(), running.tweens.end(), [](const TweenPtr& t) {
    return !t->ended_ && (!t->hasTarget_ || t->target_);
  }));
}

// The transform tweens.
namespace {

// Turns a null object into an exception at the call, before a lambda can capture a reference to
// it.
GameObject& Checked(GameObject* object) {
  if (!object) throw std::invalid_argument("a transform tween needs an object");
  return *object;
}

// One coordinate of the local position.
TweenPtr LocalAxis(GameObject* object, float Vector3::*axis, float endValue, float duration) {
  // One reference serves as target and capture, so the tween's check on its target also covers the
  // getter and setter.
  GameObject& o = Checked(object);
  return Tweens::To(
      &o, [&o, axis] { return o.LocalPosition().*axis; },
      [&o, axis](float v) {
        // The other two coordinates are written back as just read, which keeps what other tweens
        // did to them this frame.
        Vector3 p = o.LocalPosition();
        p.*axis = v;
        o.SetLocalPosition(p);
      },
      endValue, duration);
}

// A damped sine along punch: vibrato counts the half waves and the factor 1 - t shrinks them. With
// vibrato 4, t = 0.125 reaches 0.875 of the punch, and t = 0.375 swings back by 0.625 times the
// elasticity.
class PunchTween final : public Tween {
 public:
  // At least one half wave is kept, and elasticity is held between 0 and 1.
  PunchTween(GameObject& object, Vector3 punch, float duration, int vibrato, float elasticity)
      : Tween(&object, duration), object_(object), punch_(punch), vibrato_(vibrato < 1 ? 1 : vibrato),
        elasticity_(elasticity < 0 ? 0 : (elasticity > 1 ? 1 : elasticity)) {
    SetEase(Ease::Linear);
  }

 protected:
  // Read after the delay, so a move made while waiting is kept.
  void Begin() override { start_ = object_.LocalPosition(); }
  void Apply(float t) override {
    float swing = std::sin(t * static_cast<float>(vibrato_) * std::numbers::pi_v<float>) * (1 - t);
    if (swing < 0) swing *= elasticity_;
    object_.SetLocalPosition(start_ + punch_ * swing);
  }
  // Also runs when the tween is killed with complete, which puts the object back in mid-swing.
  void Finish() override { object_.SetLocalPosition(start_); }

 private:
  GameObject& object_;
  Vector3 punch_;
  int vibrato_;
  float elasticity_;
  Vector3 start_{};
};

}  // namespace

TweenPtr Tweens::PunchLocalPosition(GameObject* object, Vector3 punch, float duration, int vibrato,
                                    float elasticity) {
  GameObject& o = Checked(object);
  // Goes straight to Add, as the motion returns to its start and has no end value for To.
  return Add(std::make_shared<PunchTween>(o, punch, duration, vibrato, elasticity));
}

TweenPtr Tweens::To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                    Vector3 endValue, float duration) {
  return Add(
      std::make_shared<ValueTween<Vector3>>(target, std::move(getter), std::move(setter), endValue, duration));
}

// Writes all three coordinates, so unlike the single-axis moves it overrides other changes to the
// position while it runs.
TweenPtr Tweens::LocalMove(GameObject* object, Vector3 endValue, float duration) {
  GameObject& o = Checked(object);
  return To(
      &o, [&o] { return o.LocalPosition(); }, [&o](Vector3 v) { o.SetLocalPosition(v); }, endValue, duration);
}

TweenPtr Tweens::LocalMoveX(GameObject* object, float endValue, float duration) {
  return LocalAxis(object, &Vector3::x, endValue, duration);
}

TweenPtr Tweens::LocalMoveY(GameObject* object, float endValue, float duration) {
  return LocalAxis(object, &Vector3::y, endValue, duration);
}

TweenPtr Tweens::LocalMoveZ(GameObject* object, float endValue, float duration) {
  return LocalAxis(object, &Vector3::z, endValue, duration);
}

// The start is read in world space too, so a relative endValue is an offset along the world axes.
TweenPtr Tweens::Move(GameObject* object, Vector3 endValue, float duration) {
  GameObject& o = Checked(object);
  return To(
      &o, [&o] { return o.WorldPosition(); }, [&o](Vector3 v) { o.SetWorldPosition(v); }, endValue, duration);
}

TweenPtr Tweens::Scale(GameObject* object, Vector3 endValue, float duration) {
  GameObject& o = Checked(object);
  return To(
      &o, [&o] { return o.LocalScale(); }, [&o](Vector3 v) { o.SetLocalScale(v); }, endValue, duration);
}

// The angles are not wrapped, so an endDegrees of 720 from 0 makes two full turns.
TweenPtr Tweens::Rotate(GameObject* object, Vector3 endDegrees, float duration) {
  GameObject& o = Checked(object);
  return To(
      &o, [&o] { return o.LocalEulerAngles(); }, [&o](Vector3 v) { o.SetLocalEulerAngles(v); }, endDegrees,
      duration);
}

}  // namespace qemo::engine
