/*
 * Makes the render classes known to the class registry, each with its base class and the name it
 * is registered under. A new render class needs its own line in this function.
 */
#include "engine/render/register_engine_render_types.h"

#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/clip_player.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/skeleton_animation.h"
#include "engine/render/state_machine_behaviour.h"
#include "engine/runtime/class_registry.h"

namespace qemo::engine {

void RegisterEngineRenderTypes() {
  ENGINE_CLASS(Animator, Component, "Engine.Animator");
  ENGINE_CLASS(Camera, Component, "Engine.Camera");
  ENGINE_CLASS(ClipPlayer, Component, "Engine.ClipPlayer");
  ENGINE_CLASS(MeshFilter, Component, "Engine.MeshFilter");
  ENGINE_CLASS(ParticleSystem, Component, "Engine.ParticleSystem");
  ENGINE_CLASS(Renderer, Component, "Engine.Renderer");
  ENGINE_CLASS(SkeletonAnimation, Component, "Engine.SkeletonAnimation");
  // The base given here follows the C++ inheritance: this one derives from Object directly, while
  // the others are given as Components.
  ENGINE_CLASS(StateMachineBehaviour, Object, "Engine.StateMachineBehaviour");
}

}  // namespace qemo::engine
