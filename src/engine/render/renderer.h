// What draws its object (state only): a material and a sorting order. The shared material
// may be used by many renderers; GetMaterial gives this renderer its own copy (made on
// first use), which from then on is also its shared material. A material the renderer
// no longer holds, replaced or with the renderer destroyed, is freed unless others hold it.
#pragma once

#include "engine/render/material.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class Renderer : public Component {
 public:
  static void Bind(ClassBinder<Renderer>& c);

  const MaterialPtr& SharedMaterial() const { return material_; }
  void SetSharedMaterial(MaterialPtr material);
  // This renderer's own copy of the shared material; null when there is no material.
  const MaterialPtr& GetMaterial();
  // Takes the material as its own (a copy made by the caller).
  void SetMaterial(MaterialPtr material);

  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

 protected:
  void OnDestroy() override;

 private:
  MaterialPtr material_;
  bool ownMaterial_ = false;
  int sortingOrder_ = 0;
};

}  // namespace qemo::engine
