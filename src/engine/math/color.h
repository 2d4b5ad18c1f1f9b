// A colour of widgets and cameras: r, g, b, a as floats, 0 to 1 inside the usual range.
#pragma once

#include <cstdint>

namespace qemo::engine {

// One pixel of a texture.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  friend bool operator==(const Color32&, const Color32&) = default;
};

struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  // Each channel times 255, rounded and clamped to a byte.
  Color32 ToColor32() const;

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace qemo::engine
