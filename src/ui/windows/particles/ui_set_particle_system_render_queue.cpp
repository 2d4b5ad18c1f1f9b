#include "ui/windows/particles/ui_set_particle_system_render_queue.h"

#include <algorithm>

#include "core/patch_slot.h"
#include "engine/render/particle_system.h"
#include "engine/runtime/game_object.h"

#define PATCH_CLASS UISetParticleSystemRenderQueue

namespace qemo {

UISetParticleSystemRenderQueue::~UISetParticleSystemRenderQueue() = default;

void UISetParticleSystemRenderQueue::Bind(engine::ClassBinder<UISetParticleSystemRenderQueue>& c) {
  c.Field("renderQueue", &UISetParticleSystemRenderQueue::renderQueue)
      .Field("SortingOrder", &UISetParticleSystemRenderQueue::SortingOrder)
      .Field("IncludingSubs", &UISetParticleSystemRenderQueue::IncludingSubs)
      .Method("UpdateRenderer", &UISetParticleSystemRenderQueue::UpdateRenderer);
}

void UISetParticleSystemRenderQueue::Start() {
  PATCHABLE_VOID(Start);
  UpdateRenderer();
}

void UISetParticleSystemRenderQueue::Update() {
  PATCHABLE_VOID(Update);
  // Only the queue is watched; a new sorting order waits for the next queue change.
  if (renderQueue == _lastRenderQueue) return;
  _lastRenderQueue = renderQueue;
  UpdateRenderer();
}

void UISetParticleSystemRenderQueue::UpdateRenderer() {
  PATCHABLE_VOID(UpdateRenderer);
  if (!gameObject()) return;
  std::erase_if(given_, [](const Given& g) { return !g.renderer; });
  Apply(gameObject()->GetComponent<engine::Renderer>());
  if (!IncludingSubs) return;
  // Those on active objects only.
  for (engine::ParticleSystem* particle : gameObject()->GetComponentsInChildren<engine::ParticleSystem>()) {
    Apply(particle->GetRenderer());
  }
}

void UISetParticleSystemRenderQueue::Apply(engine::Renderer* renderer) {
  PATCHABLE_VOID(Apply, renderer);
  if (!renderer || !renderer->SharedMaterial()) return;
  const engine::MaterialPtr current = renderer->SharedMaterial();
  engine::MaterialPtr copy = engine::Material::Copy(current);
  copy->SetRenderQueue(renderQueue);
  auto given =
      std::find_if(given_.begin(), given_.end(), [renderer](const Given& g) { return g.renderer.Get() == renderer; });
  if (given == given_.end()) {
    given_.push_back({renderer, current, copy});
  } else {
    // Someone else may have set a material since our last copy; that one is the original now.
    if (given->copy.lock() != current) given->original = current;
    given->copy = copy;
  }
  renderer->SetMaterial(std::move(copy));  // frees the copy it replaces
  renderer->SetSortingOrder(SortingOrder);
}

// The copies made here go with the behaviour: each renderer that still holds one gets
// back the material it had.
void UISetParticleSystemRenderQueue::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  for (Given& given : given_) {
    engine::Renderer* renderer = given.renderer.Get();
    if (renderer && renderer->SharedMaterial() == given.copy.lock()) renderer->SetSharedMaterial(given.original);
  }
  given_.clear();
}

}  // namespace qemo
