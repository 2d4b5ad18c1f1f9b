/*
 * Copies the UV coordinates of target's mesh onto the mesh of its own object. Update repeats the
 * copy through SetUV on every frame, so changes to the source's coordinates carry over; ShowUV
 * only logs the object's current ones.
 */
#include "ui/windows/behaviours/ui_change_uv.h"

#include <cstdio>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS UIChangeUV

namespace qemo {

void UIChangeUV::Bind(engine::ClassBinder<UIChangeUV>& c) {
  c.Field("mf", &UIChangeUV::mf)
      .Field("target", &UIChangeUV::target)
      .Method("SetUV", &UIChangeUV::SetUV)
      .Method("ShowUV", &UIChangeUV::ShowUV);
}

void UIChangeUV::Update() {
  PATCHABLE_VOID(Update);
  SetUV();
}

void UIChangeUV::SetUV() {
  PATCHABLE_VOID(SetUV);
  // Looked up on each call, so a replaced mesh filter is picked up on the next frame.
  mf = gameObject()->GetComponent<engine::MeshFilter>();
  engine::MeshFilter* own = mf.Get();
  engine::MeshFilter* source = target.Get();
  if (!own || !source || !source->SharedMesh()) return;
  // Replaces the whole list. UVs belong to vertices by index, so both meshes need the same vertex
  // order for the texture to fit.
  own->GetMesh().uv = source->SharedMesh()->uv;
}

void UIChangeUV::ShowUV() {
  PATCHABLE_VOID(ShowUV);
  // Lets ShowUV work before the first SetUV has filled mf.
  if (!mf.Get()) mf = gameObject()->GetComponent<engine::MeshFilter>();
  engine::MeshFilter* own = mf.Get();
  if (!own || !own->SharedMesh()) return;
  for (const engine::Vector2& uv : own->SharedMesh()->uv) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(uv.x), static_cast<double>(uv.y));
    engine::Log::Info(text);
  }
}

}  // namespace qemo
