// A panel of the widget toolkit: it orders the widgets below it by depth, fades them with
// its alpha and may clip them to a region moved by its clip offset. State only; nothing
// is drawn.
#pragma once

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"
#include "engine/runtime/vector2.h"

namespace qemo::engine {

class Panel : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~Panel() override;
  static void Bind(ClassBinder<Panel>& c);

  int Depth() const { return depth_; }
  void SetDepth(int depth) { depth_ = depth; }
  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = alpha; }
  Vector2 ClipOffset() const { return clipOffset_; }
  void SetClipOffset(Vector2 offset) { clipOffset_ = offset; }
  // Centre (x, y) and size (z, w); all zero when the panel does not clip.
  Vector4 ClipRegion() const { return clipRegion_; }
  void SetClipRegion(Vector4 region) { clipRegion_ = region; }

 private:
  int depth_ = 0;
  float alpha_ = 1;
  Vector2 clipOffset_;
  Vector4 clipRegion_;
};

}  // namespace qemo::engine
