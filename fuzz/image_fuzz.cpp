// Any bytes must decode or fail with an error; a decoded picture must survive
// JPEG encoding and decode again at the same size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/resources/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qemo::engine;
  DecodedImage first = DecodeImage(std::span<const std::uint8_t>(data, size));
  if (!first.texture) {
    if (first.error.empty()) __builtin_trap();  // a failure must say why
    return 0;
  }
  const Texture& picture = *first.texture;
  if (picture.MemorySize() != picture.RowBytes() * static_cast<size_t>(picture.Height())) __builtin_trap();
  // Re-encoding huge pictures only slows the search down.
  if (picture.MemorySize() > (size_t{16} << 20) || picture.Width() == 0 || picture.Height() == 0) return 0;
  std::vector<std::uint8_t> jpeg = EncodeJpeg(picture, 75);
  if (jpeg.empty()) __builtin_trap();
  DecodedImage second = DecodeImage(jpeg);
  if (!second.texture) __builtin_trap();
  if (second.texture->Width() != picture.Width() || second.texture->Height() != picture.Height()) __builtin_trap();
  if (second.texture->Format() != TextureFormat::RGB24) __builtin_trap();
  return 0;
}
