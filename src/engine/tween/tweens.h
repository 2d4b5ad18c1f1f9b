// Tweens makes and advances tweens: a value moved from where it is to an end value over a
// duration of scaled time, through an ease, by a getter and a setter on a target object. A
// tween starts at once: it advances from the first frame after it was made, reads its
// start value when its delay has passed, and ends exactly on its end value. It is
// dropped, without completing, when its target is destroyed. Tweens advance in the
// runtime's tween step of each frame.
//
//   Tweens::To(panel, [panel] { return panel->Alpha(); }, [panel](float a) { panel->SetAlpha(a); }, 0, 0.3f)
//       ->SetDelay(1).SetEase(Ease::Linear).OnComplete([] { ... });
#pragma once

#include <functional>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"

namespace qemo::engine {

class GameObject;
class Object;

class Tweens {
 public:
  // Needs a current runtime (std::logic_error otherwise). A target of null never drops
  // the tween; a negative or non-finite duration counts as 0.
  static TweenPtr To(Object* target, std::function<float()> getter, std::function<void(float)> setter,
                     float endValue, float duration);
  static TweenPtr To(Object* target, std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                     Vector2 endValue, float duration);
  static TweenPtr To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                     Vector3 endValue, float duration);
  // Transforms of a scene object, which is the tween's target; a null object raises
  // std::invalid_argument. Local and world positions, one local axis, the local scale and
  // the local rotation as Euler degrees.
  static TweenPtr LocalMove(GameObject* object, Vector3 endValue, float duration);
  static TweenPtr LocalMoveX(GameObject* object, float endValue, float duration);
  static TweenPtr LocalMoveY(GameObject* object, float endValue, float duration);
  static TweenPtr LocalMoveZ(GameObject* object, float endValue, float duration);
  static TweenPtr Move(GameObject* object, Vector3 endValue, float duration);
  static TweenPtr Scale(GameObject* object, Vector3 endValue, float duration);
  static TweenPtr Rotate(GameObject* object, Vector3 endDegrees, float duration);
  // Shakes the local position away from where it is and back: `vibrato` swings along the
  // punch vector, fading out linearly, the swings past the start scaled by `elasticity`
  // (0 to 1); it ends exactly where it began.
  static TweenPtr PunchLocalPosition(GameObject* object, Vector3 punch, float duration, int vibrato,
                                     float elasticity);
  // Kills every active tween of that target; the number killed.
  static int Kill(const Object* target, bool complete = false);
  // Active tweens, of every target.
  static int ActiveCount();
  // The target has an active tween.
  static bool IsTweening(const Object* target);

 private:
  static TweenPtr Add(TweenPtr tween);
  static void Step();
};

}  // namespace qemo::engine
