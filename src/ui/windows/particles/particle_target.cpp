#include "ui/windows/particles/particle_target.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"

#define PATCH_CLASS ParticleTarget

namespace qemo {

ParticleTarget::~ParticleTarget() = default;

void ParticleTarget::Bind(engine::ClassBinder<ParticleTarget>& c) {
  c.Field("speedCurve", &ParticleTarget::speedCurve)
      .Field("ps", &ParticleTarget::ps)
      .Field("multi", &ParticleTarget::multi)
      .Field("IsUsing", &ParticleTarget::IsUsing)
      .Method("IsPlaying", &ParticleTarget::IsPlaying);
}

bool ParticleTarget::IsPlaying() const {
  PATCHABLE(IsPlaying);
  const engine::ParticleSystem* emitter = ps.Get();
  return emitter && emitter->IsPlaying();
}

void ParticleTarget::Update() {
  PATCHABLE_VOID(Update);
  engine::ParticleSystem* emitter = ps.Get();
  if (!emitter || !emitter->gameObject()) return;
  const engine::Vector3 offset = gameObject()->WorldPosition() - emitter->gameObject()->WorldPosition();
  // The velocities set for this offset still hold, unless they were set on another
  // emitter: a pooled target gets a fresh emitter for each flight, often between the
  // same two seats.
  if (offset == _lastDeltaPosition && steered_.Get() == emitter) return;
  engine::ParticleSystem::VelocityOverLifetime& velocity = emitter->VelocityOverLifetimeModule();
  velocity.x = {speedCurve, offset.x * multi};
  velocity.y = {speedCurve, offset.y * multi};
  velocity.z = {speedCurve, offset.z * multi};
  _lastDeltaPosition = offset;
  steered_ = emitter;
}

}  // namespace qemo
