// Pulls its object's local position towards a target, a fixed share of the remaining way
// per unit of real time (exponential, by strength), moving a scroll view or panel on the
// object with it so that the clip region stays in place. Within 0.01 of the target it
// snaps there, disables itself and calls onFinished.
#pragma once

#include <functional>

#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class SpringPanel : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~SpringPanel() override;
  static void Bind(ClassBinder<SpringPanel>& c);

  // The object's spring (added when missing), aimed at the target and enabled; its
  // onFinished is cleared. Null for a missing or destroyed object.
  static SpringPanel* Begin(GameObject* object, Vector3 target, float strength);

  Vector3 Target() const { return target_; }
  void SetTarget(Vector3 target) { target_ = target; }
  float Strength() const { return strength_; }
  void SetStrength(float strength) { strength_ = strength; }
  std::function<void()> onFinished;

 protected:
  void Update() override;

 private:
  Vector3 target_;
  float strength_ = 10;
};

}  // namespace qemo::engine
