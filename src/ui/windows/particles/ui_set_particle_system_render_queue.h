// Draws particles at a chosen render queue and sorting order by giving their renderers
// copies of their materials. A copy goes when the next one replaces it, and when this
// behaviour goes the renderers get back the materials they had.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace qemo {

class UISetParticleSystemRenderQueue : public engine::Component {
 public:
  ~UISetParticleSystemRenderQueue() override;
  static void Bind(engine::ClassBinder<UISetParticleSystemRenderQueue>& c);

  void UpdateRenderer();

  int renderQueue = 3000;
  int SortingOrder = 0;
  // Also treat every active particle system on this object and below it.
  bool IncludingSubs = false;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // A renderer given a copy: the material it had before the first one and the copy it
  // holds now.
  struct Given {
    engine::Handle<engine::Renderer> renderer;
    engine::MaterialPtr original;
    std::weak_ptr<engine::Material> copy;
  };

  void Apply(engine::Renderer* renderer);

  int _lastRenderQueue = 3000;
  std::vector<Given> given_;
};

}  // namespace qemo
