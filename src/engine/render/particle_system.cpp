#include "engine/render/particle_system.h"

#include <utility>

#include "engine/render/renderer.h"
#include "engine/runtime/game_object.h"

namespace qemo::engine {

void ParticleSystem::Bind(ClassBinder<ParticleSystem>& c) {
  // The main module's settings, flat in scene data.
  auto bind = [&c]<class V>(const char* name, V MainModule::*member) {
    c.Field(
        name, [member](const ParticleSystem& p) { return p.main_.*member; },
        [member](ParticleSystem& p, const JsonValue& v) { p.main_.*member = FromJson<V>(v); });
  };
  bind("startSize", &MainModule::startSize);
  bind("startSizeX", &MainModule::startSizeX);
  bind("startSizeY", &MainModule::startSizeY);
  bind("startSizeZ", &MainModule::startSizeZ);
  bind("startSize3D", &MainModule::startSize3D);
}

void ParticleSystem::Stop() {
  playing_ = false;
  particles_.clear();
}

void ParticleSystem::SetParticles(std::vector<Particle> particles) { particles_ = std::move(particles); }

Renderer* ParticleSystem::GetRenderer() {
  GameObject* object = gameObject();
  if (!object) return nullptr;
  if (Renderer* renderer = object->GetComponent<Renderer>()) return renderer;
  return object->AddComponent<Renderer>();
}

}  // namespace qemo::engine
