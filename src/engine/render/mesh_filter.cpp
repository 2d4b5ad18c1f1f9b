/*
 * Keeps one mesh pointer and a flag saying whether that mesh is the filter's own; SetSharedMesh
 * clears the flag, so the next GetMesh copies again.
 */
#include "engine/render/mesh_filter.h"

#include <utility>

namespace qemo::engine {

void MeshFilter::Bind(ClassBinder<MeshFilter>& c) { c.Field("sharedMesh", &MeshFilter::sharedMesh_); }

void MeshFilter::SetSharedMesh(MeshPtr mesh) {
  sharedMesh_ = std::move(mesh);
  ownMesh_ = false;
}

Mesh& MeshFilter::GetMesh() {
  if (!ownMesh_ || !sharedMesh_) {
    sharedMesh_ = sharedMesh_ ? std::make_shared<Mesh>(*sharedMesh_) : std::make_shared<Mesh>();
    ownMesh_ = true;
  }
  return *sharedMesh_;
}

}  // namespace qemo::engine
