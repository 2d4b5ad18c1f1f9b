// The transform tweens of Tweens (tween.h).
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/runtime/game_object.h"
#include "engine/tween/tween.h"

namespace qemo::engine {

namespace {

// Checks before a tween is made, since the getters and setters below capture a plain reference.
GameObject& Checked(GameObject* object) {
  if (!object) throw std::invalid_argument("a transform tween needs an object");
  return *object;
}

// One coordinate of the local position.
TweenPtr LocalAxis(GameObject* object, float Vector3::*axis, float endValue, float duration) {
  // The object is also passed as the target: once it is gone, the tween ends without calling its
  // getter or setter, which is what allows the captured reference.
  GameObject& o = Checked(object);
  return Tweens::To(
      &o, [&o, axis] { return o.LocalPosition().*axis; },
      [&o, axis](float v) {
        // Reads the whole position afresh and changes one coordinate, so an x tween and a y tween
        // can run on the same object together.
        Vector3 p = o.LocalPosition();
        p.*axis = v;
        o.SetLocalPosition(p);
      },
      endValue, duration);
}

class PunchTween final : public Tween {
 public:
  PunchTween(GameObject& object, Vector3 punch, float duration, int vibrato, float elasticity)
      : Tween(&object, duration), object_(object), punch_(punch), vibrato_(vibrato < 1 ? 1 : vibrato),
        elasticity_(elasticity < 0 ? 0 : (elasticity > 1 ? 1 : elasticity)) {
    // The default ease would crowd the swings towards one end.
    SetEase(Ease::Linear);
  }

 protected:
  void Begin() override { start_ = object_.LocalPosition(); }
  void Apply(float t) override {
    float swing = std::sin(t * static_cast<float>(vibrato_) * std::numbers::pi_v<float>) * (1 - t);
    // Elasticity scales just the swings against the punch: 0 removes them, 1 leaves them whole.
    if (swing < 0) swing *= elasticity_;
    object_.SetLocalPosition(start_ + punch_ * swing);
  }
  // The last Apply comes before t reaches 1, so the object may still be off its start.
  void Finish() override { object_.SetLocalPosition(start_); }

 private:
  GameObject& object_;
  Vector3 punch_;
  int vibrato_;
  float elasticity_;
  Vector3 start_{};
};

}  // namespace

// The punch is an offset already, and SetRelative changes nothing here.
TweenPtr Tweens::PunchLocalPosition(GameObject* object, Vector3 punch, float duration, int vibrato,
                                    float elasticity) {
  GameObject& o = Checked(object);
  return Add(std::make_shared<PunchTween>(o, punch, duration, vibrato, elasticity));
}

// A null target is accepted and makes a tween that is tied to no object.
TweenPtr Tweens::To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                    Vector3 endValue, float duration) {
  return Add(
      std::make_shared<ValueTween<Vector3>>(target, std::move(getter), std::move(setter), endValue, duration));
}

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

// Sets the world position at each step, so the object still arrives at endValue when its parent
// moves meanwhile.
TweenPtr Tweens::Move(GameObject* object, Vector3 endValue, float duration) {
  GameObject& o = Checked(object);
  return To(
      &o, [&o] { return o.WorldPosition(); }, [&o](Vector3 v) { o.SetWorldPosition(v); }, endValue, duration);
}

// When relative, endValue is added, not multiplied: 0.5 on a scale of 1 ends at 1.5.
TweenPtr Tweens::Scale(GameObject* object, Vector3 endValue, float duration) {
  GameObject& o = Checked(object);
  return To(
      &o, [&o] { return o.LocalScale(); }, [&o](Vector3 v) { o.SetLocalScale(v); }, endValue, duration);
}

// Each angle moves as a plain number, not the shortest way round: 350 to 10 turns back through 340
// degrees.
TweenPtr Tweens::Rotate(GameObject* object, Vector3 endDegrees, float duration) {
  GameObject& o = Checked(object);
  return To(
      &o, [&o] { return o.LocalEulerAngles(); }, [&o](Vector3 v) { o.SetLocalEulerAngles(v); }, endDegrees,
      duration);
}

}  // namespace qemo::engine
