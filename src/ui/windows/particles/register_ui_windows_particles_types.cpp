/*
 * Makes four particle classes known to the class registry under the names given here. The engine's
 * widget and render types go in first, as the classes build on such types: ParticleTarget holds a
 * particle system and ResetParameter derives from StateMachineBehaviour.
 */
#include "ui/windows/particles/register_ui_windows_particles_types.h"

#include "engine/render/register_engine_render_types.h"
#include "engine/runtime/class_registry.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "ui/windows/particles/particle_target.h"
#include "ui/windows/particles/reset_parameter.h"
#include "ui/windows/particles/ui_particle_system_size_manager.h"
#include "ui/windows/particles/ui_set_particle_system_render_queue.h"

namespace qemo {

void RegisterUIWindowsParticlesTypes() {
  engine::RegisterEngineWidgetsTypes();
  engine::RegisterEngineRenderTypes();
  ENGINE_CLASS(ParticleTarget, engine::Component, "Qemo.ParticleTarget");
  ENGINE_CLASS(ResetParameter, engine::StateMachineBehaviour, "Qemo.ResetParameter");
  ENGINE_CLASS(UIParticleSystemSizeManager, engine::Component, "Qemo.UIParticleSystemSizeManager");
  ENGINE_CLASS(UISetParticleSystemRenderQueue, engine::Component, "Qemo.UISetParticleSystemRenderQueue");
}

}  // namespace qemo
