// Steers an emitter's particles towards this object: the emitter's velocity over
// lifetime follows the speed curve along the offset from the emitter to here.
#pragma once

#include "engine/math/vector3.h"
#include "engine/render/animation_curve.h"
#include "engine/render/particle_system.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace qemo {

class ParticleTarget : public engine::Component {
 public:
  ~ParticleTarget() override;
  static void Bind(engine::ClassBinder<ParticleTarget>& c);

  // The emitter exists and plays.
  bool IsPlaying() const;

  // Speed over the particle's lifetime.
  engine::AnimationCurve speedCurve;
  engine::Handle<engine::ParticleSystem> ps;
  float multi = 1;
  // Taken by a user of a pool of targets; read and written by that user only.
  bool IsUsing = false;

 protected:
  void Update() override;

 private:
  engine::Vector3 _lastDeltaPosition;
  engine::Handle<engine::ParticleSystem> steered_;  // the emitter the offset was applied to
};

}  // namespace qemo
