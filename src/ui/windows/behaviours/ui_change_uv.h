// Copies the texture coordinates of another mesh onto the mesh on its own object, every
// frame.
#pragma once

#include "engine/render/mesh_filter.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class UIChangeUV : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<UIChangeUV>& c);

  // This object's mesh takes the coordinates of target's shared mesh.
  void SetUV();
  // Logs every coordinate of this object's shared mesh, in order.
  void ShowUV();

  engine::Handle<engine::MeshFilter> mf;
  engine::Handle<engine::MeshFilter> target;

 protected:
  void Update() override;
};

}  // namespace qemo
