// A camera. Headless, it has no scene to draw: rendering into a target fills it with the
// background colour, which is all such a camera can show. Without a target it renders to
// the screen, which keeps nothing.
#pragma once

#include <utility>

#include "engine/resources/render_texture.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/color.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class Camera : public Component {
 public:
  // Defined with the registration, so that any use of the class links it in.
  ~Camera() override;
  static void Bind(ClassBinder<Camera>& c);

  Color BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color color) { backgroundColor_ = color; }
  // Null: the screen.
  const RenderTexturePtr& TargetTexture() const { return targetTexture_; }
  void SetTargetTexture(RenderTexturePtr target) { targetTexture_ = std::move(target); }

  // One rendering now, into the target.
  void Render();

 private:
  Color backgroundColor_{0.19f, 0.3f, 0.47f, 0};
  RenderTexturePtr targetTexture_;
};

}  // namespace qemo::engine
