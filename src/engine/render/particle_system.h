// A particle system as state, nothing simulated: the main module's start sizes, whether
// it plays, the live particles (set by tests or its users), the velocity over lifetime
// module and its renderer (the Renderer on its object).
#pragma once

#include <vector>

#include "engine/math/vector3.h"
#include "engine/render/animation_curve.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class Renderer;

// A value over a particle's lifetime: the curve times the multiplier, or the multiplier
// alone when the curve has no keys.
struct MinMaxCurve {
  AnimationCurve curve;
  float multiplier = 0;

  // At the fraction of the lifetime that has passed (0 to 1).
  float Evaluate(float time) const { return curve.Keys().empty() ? multiplier : curve.Evaluate(time) * multiplier; }
};

struct Particle {
  Vector3 position;
  Vector3 velocity;
  float remainingLifetime = 0;
  float startLifetime = 0;
};

class ParticleSystem : public Component {
 public:
  struct MainModule {
    // The start size (its multiplier) when the sizes are not per axis.
    float startSize = 1;
    bool startSize3D = false;
    float startSizeX = 1;
    float startSizeY = 1;
    float startSizeZ = 1;
  };
  struct VelocityOverLifetime {
    bool enabled = false;
    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
  };

  // Defined with the registration, so that any use of the class links it in.
  ~ParticleSystem() override;
  static void Bind(ClassBinder<ParticleSystem>& c);

  MainModule& Main() { return main_; }
  const MainModule& Main() const { return main_; }
  VelocityOverLifetime& VelocityOverLifetimeModule() { return velocityOverLifetime_; }
  const VelocityOverLifetime& VelocityOverLifetimeModule() const { return velocityOverLifetime_; }

  bool IsPlaying() const { return playing_; }
  void Play() { playing_ = true; }
  // Stops and clears the live particles.
  void Stop();

  std::vector<Particle>& Particles() { return particles_; }
  void SetParticles(std::vector<Particle> particles);

  // The Renderer on its object, added when there is none; null without an object.
  Renderer* GetRenderer();

 private:
  MainModule main_;
  VelocityOverLifetime velocityOverLifetime_;
  bool playing_ = false;
  std::vector<Particle> particles_;
};

}  // namespace qemo::engine
