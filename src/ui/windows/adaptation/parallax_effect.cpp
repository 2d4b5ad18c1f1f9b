/*
 * Turns the device's tilt into a rotation of the object on every frame. Start switches the
 * gyroscope on; each Update then moves the stored gravity towards the sensor's reading, derives
 * two angles from it and writes the local rotation. Gravity carries over between frames, so the
 * object follows with a lag set by gravityFilterK.
 */
#include "ui/windows/adaptation/parallax_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/patch_slot.h"
#include "engine/input/input.h"
#include "engine/runtime/game_object.h"

#define PATCH_CLASS ParallaxEffect

namespace qemo {

ENGINE_CLASS(ParallaxEffect, engine::Component, "Qemo.ParallaxEffect");

ParallaxEffect::~ParallaxEffect() = default;

void ParallaxEffect::Bind(engine::ClassBinder<ParallaxEffect>& c) {
  c.Field("gravityFilterK", &ParallaxEffect::gravityFilterK)
      .Field("scale", &ParallaxEffect::scale)
      .Field("offset", &ParallaxEffect::offset)
      .Field("gravity", &ParallaxEffect::gravity);
}

void ParallaxEffect::Start() {
  PATCHABLE_VOID(Start);
  engine::Input::SetGyroEnabled(true);
}

void ParallaxEffect::Update() {
  PATCHABLE_VOID(Update);
  const float k = std::clamp(gravityFilterK, 0.0f, 1.0f);
  // With k = 0.2 a reading that jumps from 0 to 1 is followed as 0.2, 0.36, 0.488. The clamp
  // prevents overshooting: 0 freezes the vector and 1 copies the reading.
  gravity = gravity + (engine::Input::Gravity() - gravity) * k;
  const auto toDegrees = [](float radians) { return radians * 180 / std::numbers::pi_v<float>; };
  const float roll = toDegrees(std::atan2(gravity.x, std::sqrt(gravity.y * gravity.y + gravity.z * gravity.z)));
  const float pitch = toDegrees(std::atan2(gravity.y, std::sqrt(gravity.x * gravity.x + gravity.z * gravity.z)));
  // The offset is added before scaling. With the default values a pitch of 0 gives (0 + 60) * 0.2
  // = 12 degrees about x, and a pitch of -60 gives none.
  const engine::Quaternion world =
      engine::Quaternion::Euler({(pitch + offset.x) * scale.x, (roll + offset.y) * scale.y, 0});
  // The rotation is a world one: undo the parents' share.
  engine::GameObject* parent = gameObject()->Parent();
  gameObject()->SetLocalRotation(parent ? parent->WorldRotation().Inverse() * world : world);
}

}  // namespace qemo
