/*
 * Resamples a texture by working out, once per axis, which two source pixels each target column or
 * row blends and with what weight. Rescaled then walks the target row by row, mixing horizontally
 * in two source rows and vertically between the results. ScaledToHeight only derives the size and
 * leaves the sampling to Rescaled.
 */
#include "engine/resources/texture_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace qemo::engine {
namespace {

// Where one axis of the target samples the source: the two neighbours and the weight
// of the second.
struct Tap {
  int first;
  int second;
  float weight;
};

std::vector<Tap> Taps(int sourceSize, int targetSize) {
  std::vector<Tap> taps(static_cast<std::size_t>(targetSize));
  const double ratio = static_cast<double>(sourceSize) / targetSize;
  for (int i = 0; i < targetSize; ++i) {
    double at = (i + 0.5) * ratio - 0.5;
    at = std::clamp(at, 0.0, static_cast<double>(sourceSize - 1));
    int first = static_cast<int>(at);
    int second = std::min(first + 1, sourceSize - 1);
    taps[static_cast<std::size_t>(i)] = {first, second, static_cast<float>(at - first)};
  }
  return taps;
}

}  // namespace

TexturePtr Rescaled(const Texture& source, int width, int height) {
  auto result = std::make_shared<Texture>(width, height, source.Format(), source.Name());
  // Taps needs at least one source pixel, as its clamp range would otherwise be inverted. The
  // result is made first, so a bad size throws even for an empty source.
  if (source.Width() == 0 || source.Height() == 0 || width == 0 || height == 0) return result;

  const std::vector<Tap> xs = Taps(source.Width(), width);
  const std::vector<Tap> ys = Taps(source.Height(), height);
  const int channels = Texture::BytesPerPixel(source.Format());
  const std::uint8_t* in = source.Pixels().data();
  std::uint8_t* out = result->Pixels().data();
  const std::size_t inRow = source.RowBytes();
  for (const Tap& y : ys) {
    const std::uint8_t* top = in + static_cast<std::size_t>(y.first) * inRow;
    const std::uint8_t* bottom = in + static_cast<std::size_t>(y.second) * inRow;
    for (const Tap& x : xs) {
      const std::size_t left = static_cast<std::size_t>(x.first) * channels;
      const std::size_t right = static_cast<std::size_t>(x.second) * channels;
      for (int c = 0; c < channels; ++c) {
        float upper = top[left + c] + (top[right + c] - top[left + c]) * x.weight;
        float lower = bottom[left + c] + (bottom[right + c] - bottom[left + c]) * x.weight;
        float value = upper + (lower - upper) * y.weight;
        *out++ = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
      }
    }
  }
  return result;
}

TexturePtr ScaledToHeight(const Texture& source, int maxHeight) {
  if (maxHeight <= 0) throw std::invalid_argument("the height limit must be positive");
  if (source.Height() <= maxHeight) return std::make_shared<Texture>(source);
  long long width = static_cast<long long>(source.Width()) * maxHeight / source.Height();
  // A 5x1000 source limited to 100 would round down to width 0, so it gets 1; a source of width 0
  // stays empty.
  if (source.Width() > 0) width = std::max(width, 1LL);
  return Rescaled(source, static_cast<int>(width), maxHeight);
}

}  // namespace qemo::engine
