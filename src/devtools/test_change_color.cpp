/*
 * Recolours the tile model reached through the Mahjong handle by replacing its mesh's whole colour
 * array. The lookup runs from the handle to the model object to its MeshFilter, and a gap at any
 * step gives a null filter, which ends in one warning and no change.
 */
#include "devtools/test_change_color.h"

#include <vector>

#include "core/patch_slot.h"
#include "engine/math/color.h"
#include "engine/render/mesh_filter.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS TestChangeColor

namespace qemo::devtools {

void TestChangeColor::Bind(engine::ClassBinder<TestChangeColor>& c) {
  c.Field("Mahjong", &TestChangeColor::Mahjong).Method("ChangeColor", &TestChangeColor::ChangeColor);
}

void TestChangeColor::ChangeColor() {
  PATCHABLE_VOID(ChangeColor);
  engine::GameObject* model = Mahjong ? Mahjong->MeshTrans() : nullptr;
  engine::MeshFilter* filter = model ? model->GetComponent<engine::MeshFilter>() : nullptr;
  if (!filter) {
    engine::Log::Warning("TestChangeColor on " + gameObject()->Describe() + ": no tile model with a mesh (Mahjong)");
    return;
  }
  engine::Mesh& mesh = filter->GetMesh();
  mesh.colors = std::vector<engine::Color>(mesh.VertexCount(), engine::Color{0, 0, 1, 1});
}

}  // namespace qemo::devtools
