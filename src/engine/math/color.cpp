/*
 * Converts float colours to bytes, rounding halves up: a channel of 0.5 becomes 127.5, then 128.
 */
#include "engine/math/color.h"

#include <algorithm>
#include <cmath>

namespace qemo::engine {

namespace {

std::uint8_t ToByte(float channel) {
  if (!(channel > 0)) return 0;  // also NaN
  return static_cast<std::uint8_t>(std::lround(std::min(channel, 1.0f) * 255.0f));
}

}  // namespace

Color32 Color::ToColor32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

}  // namespace qemo::engine
