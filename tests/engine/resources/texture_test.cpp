/*
 * Checks how a texture stores, addresses and refuses pixels, and how the scaling functions carry
 * size, format, name and colour into a new texture. The first two tests fix the byte layout and
 * the errors; the later ones build on that, filling a source with SetPixel and comparing pixels or
 * whole Pixels() buffers. Scaling is tried first on a flat picture, where the result must be
 * exact, then on a ramp with a small tolerance, then on empty sizes, and last under a height limit
 * that works out its own width.
 */
#include "engine/resources/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "engine/resources/texture_scale.h"

namespace qemo::engine {
namespace {

// At (3, 1) this gives 21, 11, 4 and 197, so swapped channels or a swapped x and y change the
// result.
Color32 Pattern(int x, int y) {
  return {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11), static_cast<std::uint8_t>(x + y),
          static_cast<std::uint8_t>(200 - x)};
}

TEST(TextureTest, PixelsAreRowMajorTopFirstPerFormat) {
  struct Case {
    TextureFormat format;
    int bytesPerPixel;
    bool keepsAlpha;
  };
  for (const Case& c : {Case{TextureFormat::RGBA32, 4, true}, Case{TextureFormat::RGB24, 3, false}}) {
    Texture texture(5, 3, c.format, "avatar");
    EXPECT_EQ(texture.Name(), "avatar");
    EXPECT_EQ(texture.MemorySize(), 5u * 3u * c.bytesPerPixel);
    // A new texture reads as zeros before the first write. RGB24 stores no alpha byte, so its
    // pixels read as opaque.
    EXPECT_EQ(texture.GetPixel(4, 2), (Color32{0, 0, 0, c.keepsAlpha ? std::uint8_t{0} : std::uint8_t{255}}));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) texture.SetPixel(x, y, Pattern(x, y));
    Color32 expected = Pattern(3, 1);
    if (!c.keepsAlpha) expected.a = 255;
    EXPECT_EQ(texture.GetPixel(3, 1), expected);
    // Pixel (3, 1) starts after one full row and three pixels.
    ASSERT_EQ(texture.Pixels().size(), 5u * 3u * c.bytesPerPixel);
    // Rows have no padding: the index is 15 + 9 + 1 = 25 for RGB24 and 20 + 12 + 1 = 33 for
    // RGBA32, in both cases the green byte, 1 * 11.
    EXPECT_EQ(texture.Pixels()[static_cast<std::size_t>(5 * c.bytesPerPixel + 3 * c.bytesPerPixel + 1)], 11);
  }
}

TEST(TextureTest, RefusesBadSizesAndPixelsOutside) {
  EXPECT_THROW(Texture(-1, 4, TextureFormat::RGB24), std::invalid_argument);
  EXPECT_THROW(Texture(Texture::kMaxSide + 1, 1, TextureFormat::RGB24), std::invalid_argument);
  // Each side within the limit, but 1 GiB of pixels: refused without trying to allocate.
  EXPECT_THROW(Texture(Texture::kMaxSide, Texture::kMaxSide, TextureFormat::RGBA32), std::invalid_argument);
  EXPECT_NO_THROW(Texture(0, 0, TextureFormat::RGBA32));

  Texture texture(2, 2, TextureFormat::RGB24);
  // Each coordinate needs its own check: (2, 0) has the flat index 2, which lies inside the buffer
  // of four pixels but belongs to (0, 1).
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{2, 0}, std::pair{0, 2}, std::pair{0, -1}}) {
    EXPECT_THROW(texture.GetPixel(x, y), std::out_of_range);
    EXPECT_THROW(texture.SetPixel(x, y, {}), std::out_of_range);
  }
}

// Blending equal colours must give the same colour back, so weights that sum to a little under
// one, followed by truncation, would show as bytes off by one. The 1x1 source also has no
// neighbour to blend with.
TEST(TextureScaleTest, ConstantPictureStaysExact) {
  struct Case {
    int fromW, fromH, toW, toH;
  };
  const Color32 colour{13, 200, 77, 129};
  for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
    for (const Case& c : {Case{101, 51, 50, 25}, Case{3, 3, 17, 9}, Case{1, 1, 4, 4}, Case{8, 6, 1, 1}}) {
      Texture source(c.fromW, c.fromH, format, "flat");
      for (int y = 0; y < c.fromH; ++y)
        for (int x = 0; x < c.fromW; ++x) source.SetPixel(x, y, colour);
      TexturePtr scaled = Rescaled(source, c.toW, c.toH);
      ASSERT_EQ(scaled->Width(), c.toW);
      ASSERT_EQ(scaled->Height(), c.toH);
      EXPECT_EQ(scaled->Format(), format);
      EXPECT_EQ(scaled->Name(), "flat");
      // Writing the expected picture in the same format drops the alpha of 129 for RGB24 on both
      // sides of the comparison.
      Texture expected(c.toW, c.toH, format);
      for (int y = 0; y < c.toH; ++y)
        for (int x = 0; x < c.toW; ++x) expected.SetPixel(x, y, colour);
      EXPECT_EQ(scaled->Pixels(), expected.Pixels()) << c.fromW << "x" << c.fromH << " to " << c.toW << "x" << c.toH;
    }
  }
}

TEST(TextureScaleTest, GradientFollowsTheSampledPositions) {
  // Red grows by 1 per column, green by 2 per row; bilinear sampling of a linear ramp
  // reads the ramp at each target pixel's centre (clamped at the edges).
  Texture source(256, 100, TextureFormat::RGB24);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 256; ++x) source.SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(2 * y), 9});
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{64, 25}, Case{512, 50}, Case{100, 100}}) {
    TexturePtr scaled = Rescaled(source, c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Column 0 of 64 is centred at 0.5 * 4 - 0.5 = 1.5 in the source; column 0 of 512 comes to
        // -0.25 and is clamped to 0.
        double atX = std::clamp((x + 0.5) * 256 / c.width - 0.5, 0.0, 255.0);
        double atY = std::clamp((y + 0.5) * 100 / c.height - 0.5, 0.0, 99.0);
        Color32 pixel = scaled->GetPixel(x, y);
        // Rounding to a whole byte costs up to 0.5; the other 0.01 leaves room for floating-point
        // error.
        ASSERT_NEAR(pixel.r, atX, 0.51) << x << "," << y << " at " << c.width << "x" << c.height;
        ASSERT_NEAR(pixel.g, 2 * atY, 0.51) << x << "," << y << " at " << c.width << "x" << c.height;
        ASSERT_EQ(pixel.b, 9);
      }
    }
  }
}

TEST(TextureScaleTest, RescaleToNothingOrFromNothing) {
  Texture source(4, 4, TextureFormat::RGBA32);
  EXPECT_EQ(Rescaled(source, 0, 3)->MemorySize(), 0u);
  // With no source pixel to sample, the target keeps the zeros of a new texture.
  TexturePtr fromEmpty = Rescaled(Texture(0, 0, TextureFormat::RGBA32), 2, 2);
  EXPECT_EQ(fromEmpty->GetPixel(1, 1), (Color32{0, 0, 0, 0}));
  EXPECT_THROW(Rescaled(source, Texture::kMaxSide + 1, 1), std::invalid_argument);
}

TEST(TextureScaleTest, ScaledToHeightKeepsTheAspectRatio) {
  struct Case {
    int width, height, maxHeight, wantWidth, wantHeight;
  };
  // The width follows the height: 1080 * 720 / 1920 = 405, and 101 * 720 / 1441 = 50.46 becomes
  // 50. A width of 1 would shrink to 0.36 but is held at 1, and pictures at or under the limit
  // keep their size.
  for (const Case& c : {Case{2560, 1440, 720, 1280, 720}, Case{1080, 1920, 720, 405, 720},
                        Case{101, 1441, 720, 50, 720}, Case{1, 2000, 720, 1, 720}, Case{1280, 720, 720, 1280, 720},
                        Case{40, 30, 720, 40, 30}}) {
    Texture source(c.width, c.height, TextureFormat::RGB24, "shot");
    source.SetPixel(0, 0, {1, 2, 3});
    TexturePtr scaled = ScaledToHeight(source, c.maxHeight);
    EXPECT_EQ(scaled->Width(), c.wantWidth) << c.width << "x" << c.height;
    EXPECT_EQ(scaled->Height(), c.wantHeight) << c.width << "x" << c.height;
    EXPECT_EQ(scaled->Name(), "shot");
    if (c.height <= c.maxHeight) {
      EXPECT_EQ(scaled->Pixels(), source.Pixels());
    }
  }
  EXPECT_THROW(ScaledToHeight(Texture(2, 2, TextureFormat::RGB24), 0), std::invalid_argument);
}

}  // namespace
}  // namespace qemo::engine
