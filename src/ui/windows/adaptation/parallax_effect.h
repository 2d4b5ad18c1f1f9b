// Tilts its object with the device: the gyroscope's gravity vector, smoothed by a
// low-pass filter, turned into roll and pitch angles and then into a world rotation.
#pragma once

#include "engine/math/vector3.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class ParallaxEffect : public engine::Component {
 public:
  ~ParallaxEffect() override;
  static void Bind(engine::ClassBinder<ParallaxEffect>& c);

  // Fraction of the way the filtered gravity moves to the device's each frame.
  float gravityFilterK = 0.2f;
  // From tilt angles (after the offset) to rotation angles.
  engine::Vector3 scale{0.2f, 0.5f, 0};
  // Degrees added to the tilt angles.
  engine::Vector3 offset{60, 0, 0};
  // The filtered gravity vector.
  engine::Vector3 gravity;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace qemo
