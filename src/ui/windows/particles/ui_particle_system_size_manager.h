// Keeps a particle system's start size in step with the interface's scale: sizes are
// authored at one world scale of the interface root and follow it when the screen size
// changes.
#pragma once

#include "engine/math/vector3.h"
#include "engine/render/particle_system.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "engine/widgets/ui_root.h"

namespace qemo {

class UIParticleSystemSizeManager : public engine::Component {
 public:
  ~UIParticleSystemSizeManager() override;
  static void Bind(engine::ClassBinder<UIParticleSystemSizeManager>& c);

  // The screen-size handler, also run once at the start.
  void ChangeScale();

  // The interface root; looked for again while there is none.
  engine::UIRoot* Root();
  // The particle system on its own object, looked up on first use.
  engine::ParticleSystem* Particle();

  // The particle system uses separate start sizes per axis.
  bool Size3D = false;
  // Start sizes authored at StartUIScale.
  float StartSize = 1;
  engine::Vector3 StartSize3D{1, 1, 1};
  // The interface root's world scale at which the sizes were authored.
  engine::Vector3 StartUIScale{1, 1, 1};

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Handle<engine::UIRoot> _root;
  engine::Handle<engine::ParticleSystem> _particle;
  bool particleLooked_ = false;
  int subscription_ = 0;
};

}  // namespace qemo
