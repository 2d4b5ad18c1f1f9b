/*
 * Feeds DecodeImage pictures built in memory and checks the texture or the error text it returns.
 * PNG input comes from libpng through WritePng or is put together by hand in PngHeaderOnly; JPEG
 * input comes from EncodeJpeg or, for a grey progressive file, straight from libjpeg. Expected
 * supplies both the whole-byte samples that WritePng stores and the pixels the decoder must
 * return, so its formulas serve both sides. Broken and oversized input must give a message and no
 * texture.
 */
#include "engine/resources/image_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace qemo::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// --- PNG files written with libpng itself, in the layouts the decoder must expand ---

void AppendBytes(png_structp png, png_bytep data, std::size_t length) {
  // The io pointer is the Bytes given to png_set_write_fn. libpng delivers the file in pieces, so
  // each one goes on the end.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

struct PngLayout {
  const char* name;
  int colorType;
  int bitDepth;
  bool interlaced;
  bool transparentPalette;  // palette with a tRNS chunk
  TextureFormat expectedFormat;
};

// Seven pixels leave the last byte of a packed row partly filled: 28 bits at depth 4, 14 at depth
// 2, 7 at depth 1.
constexpr int kWidth = 7;
constexpr int kHeight = 5;
const png_color kPalette[3] = {{255, 0, 0}, {0, 128, 255}, {10, 20, 30}};
const png_byte kPaletteAlpha[3] = {255, 0, 100};

// The picture every layout stores, as the decoder should return it.
Color32 Expected(const PngLayout& layout, int x, int y) {
  // With x up to 6 and y up to 4 the colours peak at 240, 240 and 200, and alpha falls from 255 to
  // 75, so nothing wraps in a byte. A larger picture needs smaller factors.
  auto r = static_cast<std::uint8_t>(x * 40);
  auto g = static_cast<std::uint8_t>(y * 60);
  auto b = static_cast<std::uint8_t>((x + y) * 20);
  auto a = static_cast<std::uint8_t>(255 - x * 30);
  switch (layout.colorType) {
    case PNG_COLOR_TYPE_RGB: return {r, g, b, 255};
    case PNG_COLOR_TYPE_RGB_ALPHA: return {r, g, b, a};
    case PNG_COLOR_TYPE_GRAY:
      if (layout.bitDepth == 1) {
        std::uint8_t v = (x + y) % 2 ? 255 : 0;
        return {v, v, v, 255};
      }
      return {r, r, r, 255};
    case PNG_COLOR_TYPE_GRAY_ALPHA: return {r, r, r, a};
    default: {  // palette
      int i = (x + y) % 3;
      return {kPalette[i].red, kPalette[i].green, kPalette[i].blue,
              layout.transparentPalette ? kPaletteAlpha[i] : std::uint8_t{255}};
    }
  }
}

Bytes WritePng(const PngLayout& layout) {
  const bool wide = layout.bitDepth == 16;
  auto put = [&](Bytes& row, std::uint8_t v) {
    row.push_back(v);
    // For 40 this stores 0x2828, so the decoder gets 40 back whether it drops the low byte or
    // scales by 255 / 65535, and byte order makes no difference.
    if (wide) row.push_back(v);  // v * 257: both halves equal
  };
  std::vector<Bytes> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    Bytes& row = rows[static_cast<std::size_t>(y)];
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE || layout.bitDepth == 1) {
      // Packed: at most 4 bits per pixel here, most significant first.
      int bits = layout.bitDepth;
      // Rounds the bits up to whole bytes: at depth 4, (28 + 7) / 8 gives 4. The zero fill matters
      // because the pixels are ORed in.
      row.assign(static_cast<std::size_t>((kWidth * bits + 7) / 8), 0);
      for (int x = 0; x < kWidth; ++x) {
        // Packed rows hold indexes or single bits, not colours, so the formulas of Expected are
        // repeated here and must change together with it.
        int value = layout.colorType == PNG_COLOR_TYPE_PALETTE ? (x + y) % 3 : (x + y) % 2;
        // At depth 4, x = 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half. At depth
        // 2, x = 5 starts at bit 10: byte 1, shift 4.
        int shift = 8 - bits - (x * bits) % 8;
        row[static_cast<std::size_t>(x * bits / 8)] |= static_cast<std::uint8_t>(value << shift);
      }
      continue;
    }
    for (int x = 0; x < kWidth; ++x) {
      Color32 c = Expected(layout, x, y);
      put(row, c.r);
      // The colour bit is clear for both grey types, so they store just the red value, which
      // Expected repeats in green and blue.
      if (layout.colorType & PNG_COLOR_MASK_COLOR) {
        put(row, c.g);
        put(row, c.b);
      }
      if (layout.colorType & PNG_COLOR_MASK_ALPHA) put(row, c.a);
    }
  }

  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, layout.bitDepth, layout.colorType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, kPalette, 3);
    if (layout.transparentPalette) png_set_tRNS(png, info, kPaletteAlpha, 3, nullptr);
  }
  // libpng keeps these pointers without copying the pixels, so rows and pointers must both stay in
  // place until png_write_png returns.
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) pointers.push_back(row.data());
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(ImageCodecTest, PngLayoutsDecodeToEightBitRgbOrRgba) {
  const PngLayout layouts[] = {
      {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false, TextureFormat::RGB24},
      {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, TextureFormat::RGBA32},
      {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false, TextureFormat::RGB24},
      {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, TextureFormat::RGBA32},
      {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false, TextureFormat::RGB24},
      {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false, TextureFormat::RGB24},
      {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, TextureFormat::RGBA32},
      {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false, false, TextureFormat::RGB24},
      {"palette4trns", PNG_COLOR_TYPE_PALETTE, 4, false, true, TextureFormat::RGBA32},
      {"rgb8interlaced", PNG_COLOR_TYPE_RGB, 8, true, false, TextureFormat::RGB24},
      {"rgba16interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, TextureFormat::RGBA32},
      {"palette2interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, true, TextureFormat::RGBA32},
  };
  for (const PngLayout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    DecodedImage decoded = DecodeImage(WritePng(layout));
    ASSERT_TRUE(decoded.texture) << decoded.error;
    EXPECT_EQ(decoded.texture->Width(), kWidth);
    EXPECT_EQ(decoded.texture->Height(), kHeight);
    EXPECT_EQ(decoded.texture->Format(), layout.expectedFormat);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(decoded.texture->GetPixel(x, y), Expected(layout, x, y)) << "pixel " << x << "," << y;
  }
}

// Fills a smooth picture that JPEG can keep closely. Red covers 0 to 255 across the width: for 48
// pixels, x = 1 gives 255 / 47 = 5 and x = 47 gives 255. A side of one pixel isn't allowed, since
// side - 1 is the divisor. Alpha is x, so an RGBA32 source isn't opaque.
Texture Gradient(int width, int height, TextureFormat format) {
  Texture texture(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      texture.SetPixel(x, y, {static_cast<std::uint8_t>(x * 255 / (width - 1)), static_cast<std::uint8_t>(y * 255 / (height - 1)),
                              static_cast<std::uint8_t>(128), static_cast<std::uint8_t>(x)});
  return texture;
}

TEST(ImageCodecTest, JpegRoundTripIsCloseAndAlwaysRgb) {
  for (TextureFormat format : {TextureFormat::RGB24, TextureFormat::RGBA32}) {
    Texture source = Gradient(48, 32, format);
    Bytes jpeg = EncodeJpeg(source, 90);
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    DecodedImage decoded = DecodeImage(jpeg);
    ASSERT_TRUE(decoded.texture) << decoded.error;
    ASSERT_EQ(decoded.texture->Width(), 48);
    ASSERT_EQ(decoded.texture->Height(), 32);
    EXPECT_EQ(decoded.texture->Format(), TextureFormat::RGB24);
    double total = 0;
    int worst = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 48; ++x) {
        Color32 a = source.GetPixel(x, y);
        Color32 b = decoded.texture->GetPixel(x, y);
        EXPECT_EQ(b.a, 255);
        for (int d : {a.r - b.r, a.g - b.g, a.b - b.b}) {
          total += std::abs(d);
          worst = std::max(worst, std::abs(d));
        }
      }
    }
    // The mean is over 4608 channel values; the limit on worst catches a single bad spot that the
    // mean would hide.
    EXPECT_LT(total / (48 * 32 * 3), 3.0);
    EXPECT_LT(worst, 24);
  }
}

// Equal bytes show the clamp: -5 must give what 1 gives, and 1000 what 100 gives. The size
// comparison first makes sure that quality has an effect at all.
TEST(ImageCodecTest, JpegQualityIsClampedAndEmptyPictureGivesNoBytes) {
  Texture source = Gradient(16, 16, TextureFormat::RGB24);
  EXPECT_LT(EncodeJpeg(source, 1).size(), EncodeJpeg(source, 100).size());
  EXPECT_EQ(EncodeJpeg(source, -5), EncodeJpeg(source, 1));
  EXPECT_EQ(EncodeJpeg(source, 1000), EncodeJpeg(source, 100));
  EXPECT_TRUE(EncodeJpeg(Texture(0, 0, TextureFormat::RGB24), 80).empty());
}

// Grey and progressive files come from other encoders than ours.
Bytes GreyProgressiveJpeg(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With out null and size 0, libjpeg allocates the buffer and may replace it as it grows. Pointer
  // and length are final after jpeg_finish_compress, and the caller frees the buffer.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  // Chooses defaults from in_color_space, so that must be set first. It also resets quality and
  // scan settings, so those calls must come after it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
  while (info.next_scanline < info.image_height) {
    // The ramp fits a byte up to a width of 32; 24 columns end at 184.
    for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x * 8);
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

TEST(ImageCodecTest, GreyProgressiveJpegBecomesRgb) {
  DecodedImage decoded = DecodeImage(GreyProgressiveJpeg(24, 10));
  ASSERT_TRUE(decoded.texture) << decoded.error;
  EXPECT_EQ(decoded.texture->Format(), TextureFormat::RGB24);
  ASSERT_EQ(decoded.texture->Width(), 24);
  ASSERT_EQ(decoded.texture->Height(), 10);
  for (int x = 0; x < 24; ++x) {
    Color32 pixel = decoded.texture->GetPixel(x, 5);
    EXPECT_EQ(pixel.r, pixel.g);
    EXPECT_EQ(pixel.g, pixel.b);
    EXPECT_NEAR(pixel.r, x * 8, 6) << x;
  }
}

Bytes Cut(const Bytes& bytes, std::size_t keep) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(keep)); }

TEST(ImageCodecTest, BrokenBytesFailWithAnError) {
  const Bytes png = WritePng({"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false, TextureFormat::RGB24});
  const Bytes jpeg = EncodeJpeg(Gradient(40, 40, TextureFormat::RGB24), 80);
  ASSERT_GT(png.size(), 29u);
  ASSERT_GT(jpeg.size(), 20u);
  Bytes badCrc = png;
  // The signature takes 8 bytes, then length, type and 13 bytes of header data end at byte 28.
  // Index 29 therefore falls in the checksum, and the header data itself stays correct.
  badCrc[29] ^= 0xFF;  // last byte of the IHDR checksum
  Bytes badJpegBody = jpeg;
  for (std::size_t i = 20; i < badJpegBody.size(); ++i) badJpegBody[i] = static_cast<std::uint8_t>(i * 31);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The cuts fall at different depths: 20 bytes stop within the PNG header data, the last 12 bytes
  // are the whole PNG end chunk, and the last 2 are the JPEG end marker. A file that lacks just
  // its end must fail too, not give a picture.
  const Case cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"png signature only", Cut(png, 8)},
      {"png header cut", Cut(png, 20)},
      {"png half", Cut(png, png.size() / 2)},
      {"png without end", Cut(png, png.size() - 12)},
      {"png bad checksum", badCrc},
      {"jpeg signature only", Cut(jpeg, 3)},
      {"jpeg half", Cut(jpeg, jpeg.size() / 2)},
      {"jpeg without end marker", Cut(jpeg, jpeg.size() - 2)},
      {"jpeg scrambled", badJpegBody},
  };
  for (const Case& c : cases) {
    DecodedImage decoded = DecodeImage(c.bytes);
    EXPECT_FALSE(decoded.texture) << c.name;
    EXPECT_FALSE(decoded.error.empty()) << c.name;
  }
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones when the low bit is set and 0 when it is clear, so the polynomial
    // is applied just for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A PNG header with an empty data chunk: a decoder that allocated first would fail
// later, on the missing pixels, with another error.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutBigEndian(out, 13);
  // Marks the chunk type, because a PNG checksum covers type and data but not the length before
  // them.
  std::size_t chunk = out.size();
  out.insert(out.end(), {'I', 'H', 'D', 'R'});
  PutBigEndian(out, width);
  PutBigEndian(out, height);
  out.insert(out.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  PutBigEndian(out, Crc(out.data() + chunk, out.size() - chunk));
  for (const char* name : {"IDAT", "IEND"}) {
    PutBigEndian(out, 0);
    chunk = out.size();
    out.insert(out.end(), name, name + 4);
    PutBigEndian(out, Crc(out.data() + chunk, 4));
  }
  return out;
}

// The same small JPEG with other dimensions written into its frame header.
Bytes JpegClaiming(std::uint16_t width, std::uint16_t height) {
  Bytes jpeg = EncodeJpeg(Gradient(8, 8, TextureFormat::RGB24), 50);
  // Starts after the 2-byte start marker and looks for FF C0, the baseline frame header. Two bytes
  // of length and one of precision follow the marker, then height comes before width. The loop
  // bound keeps i + 8 inside the file. 65000 is 0xFDE8 and is stored as FD, E8.
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

TEST(ImageCodecTest, OversizedPicturesAreRefusedBeforeAllocation) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* errorPart;
  };
  // kMaxSide on both axes is not too wide, so that case tests the pixel count alone. The short
  // text "limit" also matches "limits".
  const Case cases[] = {
      {"png too wide", PngHeaderOnly(Texture::kMaxSide + 1, 1), "limit"},
      {"png too many pixels", PngHeaderOnly(Texture::kMaxSide, Texture::kMaxSide), "limits"},
      {"png absurd", PngHeaderOnly(0x7FFFFFFF, 0x7FFFFFFF), "limit"},
      // 65000 x 65000 x 3 bytes would be 12 GiB.
      {"jpeg absurd", JpegClaiming(65000, 65000), "limits"},
      {"jpeg too many pixels", JpegClaiming(16000, 16000), "limits"},
  };
  for (const Case& c : cases) {
    DecodedImage decoded = DecodeImage(c.bytes);
    EXPECT_FALSE(decoded.texture) << c.name;
    // The message is compared because a missing texture alone could also come from the missing or
    // mismatched pixel data.
    EXPECT_NE(decoded.error.find(c.errorPart), std::string::npos) << c.name << ": " << decoded.error;
  }
  // Within the limits the header passes, and the missing data is what fails.
  DecodedImage small = DecodeImage(PngHeaderOnly(16, 16));
  EXPECT_FALSE(small.texture);
  EXPECT_EQ(small.error.find("limit"), std::string::npos) << small.error;
}

}  // namespace
}  // namespace qemo::engine
