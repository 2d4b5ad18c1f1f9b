// A picture in memory: 8-bit channels, rows top first. Textures are shared between the
// widgets that show them and the cache that keeps them, so they travel as shared_ptr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"

namespace qemo::engine {

enum class TextureFormat { RGBA32, RGB24 };

class Texture {
 public:
  // Decoders and scalers refuse anything larger before allocating.
  static constexpr int kMaxSide = 16384;
  static constexpr std::size_t kMaxPixelBytes = std::size_t{256} << 20;

  // All pixels zero (transparent black). Throws std::invalid_argument for a negative
  // size or one outside the limits.
  Texture(int width, int height, TextureFormat format, std::string name = {});

  static int BytesPerPixel(TextureFormat format) { return format == TextureFormat::RGBA32 ? 4 : 3; }
  // True when a texture of this size and format may be made.
  static bool FitsLimits(long long width, long long height, TextureFormat format);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TextureFormat Format() const { return format_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Row-major, top row first, no padding between rows.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  std::vector<std::uint8_t>& Pixels() { return pixels_; }
  std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * BytesPerPixel(format_); }
  std::size_t MemorySize() const { return pixels_.size(); }

  // (0, 0) is the top-left pixel. An RGB24 texture reads alpha 255 and ignores it on
  // writes. Throws std::out_of_range outside the picture.
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 color);

 private:
  std::size_t Offset(int x, int y) const;

  int width_;
  int height_;
  TextureFormat format_;
  std::string name_;
  std::vector<std::uint8_t> pixels_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace qemo::engine
