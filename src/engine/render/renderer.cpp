#include "engine/render/renderer.h"

#include <utility>

namespace qemo::engine {

void Renderer::Bind(ClassBinder<Renderer>& c) {
  c.Field("sharedMaterial", &Renderer::material_).Field("sortingOrder", &Renderer::sortingOrder_);
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
  material_ = std::move(material);
  ownMaterial_ = false;
}

const MaterialPtr& Renderer::GetMaterial() {
  if (material_ && !ownMaterial_) {
    material_ = Material::Copy(material_);
    ownMaterial_ = true;
  }
  return material_;
}

void Renderer::SetMaterial(MaterialPtr material) {
  material_ = std::move(material);
  ownMaterial_ = material_ != nullptr;
}

// Copies go with the renderer, not only when its memory is freed at the end of the frame.
void Renderer::OnDestroy() {
  material_.reset();
  ownMaterial_ = false;
}

}  // namespace qemo::engine
