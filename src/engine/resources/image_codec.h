// JPEG and PNG to textures and back. Bytes come from downloads and cache files, so
// anything may arrive: every failure is an error text, never a crash or an exit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/resources/texture.h"

namespace qemo::engine {

struct DecodedImage {
  TexturePtr texture;  // null on failure
  std::string error;   // why, when texture is null
};

// The format is told by the signature. PNG with an alpha channel or transparency
// becomes RGBA32, everything else RGB24 (grey and palette expanded, 16-bit reduced to
// 8). Pictures beyond the texture limits are refused before their pixels are allocated;
// truncated data is an error.
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes);

// Baseline JPEG of the picture at quality 1 to 100 (clamped); RGBA32 loses its alpha.
// An empty picture gives no bytes.
std::vector<std::uint8_t> EncodeJpeg(const Texture& texture, int quality);

}  // namespace qemo::engine
