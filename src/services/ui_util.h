// Pictures drawn off screen (a camera's screenshot, textures rescaled in place or into a
// copy, the render textures these use) and the removal of a transform's children.
// Static, main thread only.
#pragma once

#include <functional>

#include "core/patch_slot.h"
#include "engine/render/camera.h"
#include "engine/resources/render_texture.h"
#include "engine/resources/texture.h"
#include "engine/runtime/game_object.h"

namespace qemo {

class UiUtil {
 public:
  // Destroys each child for which the predicate holds (every child for a null one); they
  // go at the end of the frame, so they stay enumerable until then.
  static void Clear(engine::GameObject* transform, const std::function<bool(engine::GameObject* child)>& predicate);
  // What the camera shows, as a new RGB24 texture; a width or height of 0 is the screen's.
  // Null, with a logged error, without a camera.
  static engine::TexturePtr ScreenShot(engine::Camera* camera, int width, int height);
  // One rendering of the camera; the caller releases it.
  static engine::RenderTexturePtr CreateRenderTexture(engine::Camera* camera, int width, int height);
  // The texture drawn over the whole target; the caller releases it.
  static engine::RenderTexturePtr CreateRenderTexture(const engine::Texture& texture, int width, int height);
  // In place: the same texture object gets the new size (floor(side * scale)) and pixels.
  static void Scale(engine::Texture& texture, float scale);
  static void Scale(engine::Texture& texture, int width, int height);
  // A new texture; the source is untouched.
  static engine::TexturePtr ToScale(const engine::Texture& texture, float scale);
  static engine::TexturePtr ToScale(const engine::Texture& texture, int width, int height);
};

}  // namespace qemo
