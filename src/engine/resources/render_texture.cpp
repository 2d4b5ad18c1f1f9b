/*
 * Keeps an RGBA32 picture in memory that can be filled, drawn over and read back, plus one shared
 * slot for the active target. Drawing scales the source to the target's size and replaces the old
 * pixels without blending. Read-back takes its source from the active slot, so a target has to be
 * set there first. The slot shares ownership of its target until another is set or the runtime
 * shuts down.
 */
#include "engine/resources/render_texture.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/resources/texture_scale.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

namespace {

// resetQueued tells whether a shutdown callback is already waiting, so that changing targets many
// times queues just one.
struct ActiveTarget {
  RenderTexturePtr target;
  bool resetQueued = false;
};

ActiveTarget& TheActive() {
  static ActiveTarget active;
  return active;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(width), height_(height), depthBits_(depthBits), color_(width, height, TextureFormat::RGBA32) {}

void RenderTexture::Release() {
  // Only the pixels go: width_ and height_ keep their old values. The loops in Clear and Draw
  // count by those, so both must call RequireLive before touching the buffer.
  color_ = Texture(0, 0, TextureFormat::RGBA32);
  released_ = true;
}

void RenderTexture::RequireLive() const {
  if (released_) throw std::logic_error("the render texture was released");
}

void RenderTexture::Clear(Color color) {
  RequireLive();
  const Color32 c = color.ToColor32();
  std::uint8_t* p = color_.Pixels().data();
  // The factors are widened before multiplying, so the product is not computed in int.
  const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  for (std::size_t i = 0; i < pixels; ++i, p += 4) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
  }
}

void RenderTexture::Draw(const Texture& source) {
  RequireLive();
  const TexturePtr scaled = Rescaled(source, width_, height_);
  // Equal size and format allow the whole buffer to be taken over, alpha included.
  if (scaled->Format() == TextureFormat::RGBA32) {
    color_.Pixels() = scaled->Pixels();
    return;
  }
  // Three bytes per pixel become four; the picture has no alpha, so each pixel is made opaque.
  const std::uint8_t* in = scaled->Pixels().data();
  std::uint8_t* out = color_.Pixels().data();
  const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  for (std::size_t i = 0; i < pixels; ++i, in += 3, out += 4) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 255;
  }
}

const RenderTexturePtr& RenderTexture::Active() { return TheActive().target; }

void RenderTexture::SetActive(RenderTexturePtr target) {
  ActiveTarget& active = TheActive();
  active.target = std::move(target);
  if (active.target && !active.resetQueued) {
    active.resetQueued = true;
    // The callback drops the target and clears resetQueued with it, so a target set later queues a
    // new reset.
    Runtime::OnShutdown([] { TheActive() = ActiveTarget{}; });
  }
}

void ReadPixels(Texture& into, int x, int y, int width, int height, int destX, int destY) {
  const RenderTexturePtr& source = RenderTexture::Active();
  if (!source) throw std::logic_error("ReadPixels needs an active render target");
  const Texture& from = source->ColorBuffer();
  // The sums are made in long long: x = 2147483647 with width 1 would overflow an int, but here
  // gives 2147483648 and is refused. An empty rectangle within the bounds passes and copies
  // nothing. A released target is 0x0, so no rectangle with pixels fits it.
  auto inside = [](const Texture& t, long long left, long long top, long long w, long long h) {
    return left >= 0 && top >= 0 && w >= 0 && h >= 0 && left + w <= t.Width() && top + h <= t.Height();
  };
  // Both rectangles are checked before the first write, so a throw leaves the destination
  // unchanged.
  if (!inside(from, x, y, width, height) || !inside(into, destX, destY, width, height)) {
    throw std::out_of_range("ReadPixels of (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                            std::to_string(width) + ", " + std::to_string(height) + ") does not fit");
  }
  // The source always has 4 bytes per pixel, the destination as many as its format. With 3, the
  // inner loop copies red, green and blue and skips alpha.
  const int channels = Texture::BytesPerPixel(into.Format());
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* in = from.Pixels().data() + static_cast<std::size_t>(y + row) * from.RowBytes() +
                             static_cast<std::size_t>(x) * 4;
    std::uint8_t* out = into.Pixels().data() + static_cast<std::size_t>(destY + row) * into.RowBytes() +
                        static_cast<std::size_t>(destX) * channels;
    for (int column = 0; column < width; ++column, in += 4, out += channels) {
      for (int c = 0; c < channels; ++c) out[c] = in[c];
    }
  }
}

}  // namespace qemo::engine
