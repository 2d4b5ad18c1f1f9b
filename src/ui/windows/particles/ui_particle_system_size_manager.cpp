/*
 * Scales the particle start size with the UI root: once in Start and again on each screen size
 * change, to which Awake subscribes. The new size is worked out from the configured start sizes
 * and StartUIScale, not from the current size, so repeated calls do not add up. Root and Particle
 * keep what they find for later calls.
 */
#include "ui/windows/particles/ui_particle_system_size_manager.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/screen.h"

#define PATCH_CLASS UIParticleSystemSizeManager

namespace qemo {

UIParticleSystemSizeManager::~UIParticleSystemSizeManager() = default;

void UIParticleSystemSizeManager::Bind(engine::ClassBinder<UIParticleSystemSizeManager>& c) {
  c.Field("Size3D", &UIParticleSystemSizeManager::Size3D)
      .Field("StartSize", &UIParticleSystemSizeManager::StartSize)
      .Field("StartSize3D", &UIParticleSystemSizeManager::StartSize3D)
      .Field("StartUIScale", &UIParticleSystemSizeManager::StartUIScale)
      .Method("ChangeScale", &UIParticleSystemSizeManager::ChangeScale);
}

void UIParticleSystemSizeManager::Awake() {
  PATCHABLE_VOID(Awake);
  _root = engine::UIRoot::For(*gameObject());
  subscription_ = engine::Screen::SubscribeSizeChanged([this](int, int) { ChangeScale(); });
}

void UIParticleSystemSizeManager::Start() {
  PATCHABLE_VOID(Start);
  ChangeScale();
}

void UIParticleSystemSizeManager::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  // The callback captures this, so it has to go before the object does.
  engine::Screen::UnsubscribeSizeChanged(subscription_);
  subscription_ = 0;
}

engine::UIRoot* UIParticleSystemSizeManager::Root() {
  PATCHABLE(Root);
  // Tried again as long as no root is found, unlike the particle system, which is looked up just
  // once.
  if (!_root && gameObject()) _root = engine::UIRoot::For(*gameObject());
  return _root.Get();
}

engine::ParticleSystem* UIParticleSystemSizeManager::Particle() {
  PATCHABLE(Particle);
  if (!particleLooked_ && gameObject()) {
    _particle = gameObject()->GetComponent<engine::ParticleSystem>();
    particleLooked_ = true;
  }
  return _particle.Get();
}

void UIParticleSystemSizeManager::ChangeScale() {
  PATCHABLE_VOID(ChangeScale);
  engine::UIRoot* root = Root();
  if (!root || IsDestroyed()) return;
  if (StartUIScale.x == 0 || StartUIScale.y == 0 || StartUIScale.z == 0) {
    engine::Log::Error(Describe() + ": StartUIScale has a zero component; start size left as it is");
    return;
  }
  // A root scale of 0.003 against a StartUIScale of 0.002 gives 1.5, so a StartSize of 2 becomes
  // 3.
  const engine::Vector3 ratio = engine::Vector3::Divide(root->gameObject()->WorldScale(), StartUIScale);
  engine::ParticleSystem* particle = Particle();
  if (!particle) return;
  engine::ParticleSystem::MainModule& main = particle->Main();
  // A single size can follow just one axis, and takes x.
  if (!Size3D) {
    main.startSize = ratio.x * StartSize;
    return;
  }
  main.startSizeX = ratio.x * StartSize3D.x;
  main.startSizeY = ratio.y * StartSize3D.y;
  main.startSizeZ = ratio.z * StartSize3D.z;
}

}  // namespace qemo
