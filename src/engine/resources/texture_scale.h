// Rescaling of textures with bilinear filtering, as a draw into a smaller or larger
// target does.
#pragma once

#include "engine/resources/texture.h"

namespace qemo::engine {

// A new texture of the given size in the source's format and name. Each target pixel
// samples the source at its centre, blending the four nearest pixels; edges clamp.
// Throws std::invalid_argument for a size outside the texture limits. An empty source
// gives a transparent black result.
TexturePtr Rescaled(const Texture& source, int width, int height);

// A copy no taller than maxHeight (> 0): a taller source is scaled by maxHeight / height,
// the width rounded down (at least 1 pixel); a source that fits is copied unchanged.
TexturePtr ScaledToHeight(const Texture& source, int maxHeight);

}  // namespace qemo::engine
