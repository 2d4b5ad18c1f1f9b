// A mesh as state: its name, texture coordinates (one per vertex, so their count is the
// vertex count) and vertex colours (empty: the material's own colour). A mesh filter holds
// a shared mesh (an asset, set in code; may be shared by many filters) and hands out its
// own copy through GetMesh, which from then on is also its shared mesh.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

struct Mesh {
  std::string name;
  std::vector<Vector2> uv;
  std::vector<Color> colors{};

  const std::string& Name() const { return name; }
  size_t VertexCount() const { return uv.size(); }
  // Every vertex that one colour.
  void SetAllColors(Color color) { colors.assign(VertexCount(), color); }
};
using MeshPtr = std::shared_ptr<Mesh>;

class MeshFilter : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~MeshFilter() override;
  static void Bind(ClassBinder<MeshFilter>& c);

  const MeshPtr& SharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(MeshPtr mesh);
  // This filter's own mesh: made on first use as a copy of the shared mesh (an empty mesh
  // when there is none), so that changing it leaves other users of the shared one alone.
  Mesh& GetMesh();

 private:
  MeshPtr sharedMesh_;
  bool ownMesh_ = false;
};

}  // namespace qemo::engine
