// A particle system as state, nothing simulated: the main module's start sizes, duration
// and looping, whether it plays, its time, the live particles (set by tests or its users),
// the velocity over lifetime module and its renderer (the Renderer on its object). A
// playing system's time runs with the scaled clock; one that does not loop stops, its
// particles cleared, once its time reaches its duration.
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
    // Seconds of one emission cycle; a looping system starts the next cycle instead of stopping.
    float duration = 5;
    bool loop = true;
  };
  struct VelocityOverLifetime {
    bool enabled = false;
    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
  };

  static void Bind(ClassBinder<ParticleSystem>& c);

  MainModule& Main() { return main_; }
  const MainModule& Main() const { return main_; }
  VelocityOverLifetime& VelocityOverLifetimeModule() { return velocityOverLifetime_; }
  const VelocityOverLifetime& VelocityOverLifetimeModule() const { return velocityOverLifetime_; }

  bool IsPlaying() const { return playing_; }
  // withChildren: also the systems on the object's descendants.
  void Play(bool withChildren = false);
  // Stops, back to time 0, and clears the live particles.
  void Stop();
  // Seconds played within the current cycle.
  float Time() const { return time_; }
  // Sets the time (from 0 when restart, else on from the current time), clearing the
  // particles when restarting; a playing system is paused, as a simulated one is.
  void Simulate(float time, bool withChildren, bool restart);

  std::vector<Particle>& Particles() { return particles_; }
  void SetParticles(std::vector<Particle> particles);

  // The Renderer on its object, added when there is none; null without an object.
  Renderer* GetRenderer();

 protected:
  void Update() override;

 private:
  // This system and, when withChildren, every system on the object's descendants.
  std::vector<ParticleSystem*> Systems(bool withChildren);

  MainModule main_;
  VelocityOverLifetime velocityOverLifetime_;
  bool playing_ = false;
  float time_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace qemo::engine
