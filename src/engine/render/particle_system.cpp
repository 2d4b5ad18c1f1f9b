/*
 * Keeps the playback state of a particle system without moving any particle. Play, Simulate and
 * Stop set the playing flag, the time and the particle list, and Update advances the time while
 * the flag is set. Play and Simulate go through Systems to reach child systems too, whereas Stop
 * acts on this one alone.
 */
#include "engine/render/particle_system.h"

#include <utility>

#include "engine/render/renderer.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

void ParticleSystem::Bind(ClassBinder<ParticleSystem>& c) {
  // The main module's settings, flat in scene data.
  auto bind = [&c]<class V>(const char* name, V MainModule::*member) {
    // The settings sit inside main_, where a plain member pointer of ParticleSystem cannot reach,
    // hence the accessor pair.
    c.Field(
        name, [member](const ParticleSystem& p) { return p.main_.*member; },
        [member](ParticleSystem& p, const JsonValue& v) { p.main_.*member = FromJson<V>(v); });
  };
  bind("startSize", &MainModule::startSize);
  bind("startSizeX", &MainModule::startSizeX);
  bind("startSizeY", &MainModule::startSizeY);
  bind("startSizeZ", &MainModule::startSizeZ);
  bind("startSize3D", &MainModule::startSize3D);
  bind("duration", &MainModule::duration);
  bind("loop", &MainModule::loop);
}

std::vector<ParticleSystem*> ParticleSystem::Systems(bool withChildren) {
  GameObject* object = gameObject();
  if (!withChildren || !object) return {this};
  return object->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* p : Systems(withChildren)) p->playing_ = true;
}

void ParticleSystem::Stop() {
  playing_ = false;
  time_ = 0;
  particles_.clear();
}

void ParticleSystem::Simulate(float time, bool withChildren, bool restart) {
  for (ParticleSystem* p : Systems(withChildren)) {
    if (restart) p->particles_.clear();
    // From time 3, a Simulate of 2 gives 5, or 2 with restart; the result is not wrapped at the
    // duration here.
    p->time_ = restart ? time : p->time_ + time;
    p->playing_ = false;
  }
}

void ParticleSystem::Update() {
  if (!playing_) return;
  Runtime* runtime = Runtime::Current();
  time_ += runtime ? static_cast<float>(runtime->DeltaTime()) : 0.0f;
  if (time_ < main_.duration) return;
  // A duration of 0 must go to Stop, since subtracting it would never end the loop below. With
  // duration 5, a time of 12 wraps to 2.
  if (main_.loop && main_.duration > 0) {
    while (time_ >= main_.duration) time_ -= main_.duration;
    return;
  }
  Stop();
}

void ParticleSystem::SetParticles(std::vector<Particle> particles) { particles_ = std::move(particles); }

Renderer* ParticleSystem::GetRenderer() {
  GameObject* object = gameObject();
  if (!object) return nullptr;
  if (Renderer* renderer = object->GetComponent<Renderer>()) return renderer;
  return object->AddComponent<Renderer>();
}

}  // namespace qemo::engine
