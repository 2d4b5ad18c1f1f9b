/*
 * Holds pixels in one tightly packed byte vector whose size is fixed by the constructor's
 * arguments. The constructor checks the limits before it allocates, and GetPixel and SetPixel both
 * go through Offset, which checks the range.
 */
#include "engine/resources/texture.h"

#include <stdexcept>
#include <utility>

namespace qemo::engine {

bool Texture::FitsLimits(long long width, long long height, TextureFormat format) {
  // The sides are checked first, which keeps the product below small enough for long long. An
  // RGBA32 texture of 8192x8192 is exactly 256 MiB and passes; 16384x16384 would be 1 GiB and is
  // refused.
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return false;
  return static_cast<unsigned long long>(width * height * BytesPerPixel(format)) <= kMaxPixelBytes;
}

Texture::Texture(int width, int height, TextureFormat format, std::string name)
    : width_(width), height_(height), format_(format), name_(std::move(name)) {
  if (!FitsLimits(width, height, format)) {
    throw std::invalid_argument("texture size " + std::to_string(width) + "x" + std::to_string(height) +
                                " is outside the limits");
  }
  pixels_.assign(RowBytes() * static_cast<std::size_t>(height), 0);
}

std::size_t Texture::Offset(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside a " +
                            std::to_string(width_) + "x" + std::to_string(height_) + " texture");
  }
  // In an RGB24 texture 10 pixels wide, pixel (2, 3) starts at 3 * 30 + 2 * 3 = 96.
  return static_cast<std::size_t>(y) * RowBytes() + static_cast<std::size_t>(x) * BytesPerPixel(format_);
}

Color32 Texture::GetPixel(int x, int y) const {
  const std::uint8_t* p = pixels_.data() + Offset(x, y);
  return {p[0], p[1], p[2], format_ == TextureFormat::RGBA32 ? p[3] : std::uint8_t{255}};
}

void Texture::SetPixel(int x, int y, Color32 color) {
  std::uint8_t* p = pixels_.data() + Offset(x, y);
  p[0] = color.r;
  p[1] = color.g;
  p[2] = color.b;
  if (format_ == TextureFormat::RGBA32) p[3] = color.a;
}

}  // namespace qemo::engine
