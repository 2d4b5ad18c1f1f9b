// An off-screen render target: a colour buffer of a fixed size (RGBA32) and the depth
// of its depth buffer in bits. One target at a time is active; pixel read-back reads
// from it.
#pragma once

#include <memory>

#include "engine/math/color.h"
#include "engine/resources/texture.h"

namespace qemo::engine {

class RenderTexture;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

class RenderTexture {
 public:
  // Throws std::invalid_argument for a size outside the texture limits.
  RenderTexture(int width, int height, int depthBits);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int DepthBits() const { return depthBits_; }
  // Empty (0x0) once released.
  const Texture& ColorBuffer() const { return color_; }
  // Frees the pixels; the target cannot be drawn into afterwards.
  void Release();
  bool IsReleased() const { return released_; }

  // Every pixel becomes that colour.
  void Clear(Color color);
  // The texture stretched over the whole target, upright (bilinear).
  void Draw(const Texture& source);

  // Null when rendering goes to the screen.
  static const RenderTexturePtr& Active();
  static void SetActive(RenderTexturePtr target);

 private:
  void RequireLive() const;

  int width_;
  int height_;
  int depthBits_;
  Texture color_;
  bool released_ = false;
};

// Copies the rectangle (x, y, width, height) of the active target into `into` at
// (destX, destY), converting the format. Throws std::logic_error with no active target
// and std::out_of_range for a rectangle outside either picture.
void ReadPixels(Texture& into, int x, int y, int width, int height, int destX, int destY);

}  // namespace qemo::engine
