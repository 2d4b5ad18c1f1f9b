/*
 * Decodes PNG and JPEG bytes into a Texture and encodes a Texture as JPEG. DecodeImage picks the
 * decoder by the leading bytes. Both decoders work in two steps: the header is read and its size
 * checked against the Texture limits, and only then is the texture allocated and filled in place.
 * Each step returns false on a library error, with the message left in a struct owned by the
 * caller, which then destroys the library's state on success and failure alike.
 */
#include "engine/resources/image_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

// libjpeg and libpng report fatal errors through callbacks that must not return, so
// they leave by longjmp back into the small functions below. Those functions hold no
// objects with destructors, and everything they fill is owned by their callers.

namespace qemo::engine {
namespace {

std::string SizeError(long long width, long long height) {
  return "image size " + std::to_string(width) + "x" + std::to_string(height) + " is beyond the limits";
}

// --- JPEG ---

struct JpegErrors {
  // This must stay the first member: JpegFail gets a pointer to the manager and casts it back to
  // the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  // The text is formatted before the jump, into a struct that outlives the function jumped out of.
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// libjpeg passes a negative level for warnings and zero or more for trace output. Messages other
// than the one tested here are dropped without being printed.
void JpegMessage(j_common_ptr info, int level) {
  // A truncated file would otherwise decode with a grey bottom and no complaint. Other
  // warnings (stray bytes and the like) are common in real files and harmless.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) JpegFail(info);
}

void InitJpegErrors(JpegErrors& errors) {
  // This fills in all the default callbacks, so the two replacements have to come after it.
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFail;
  errors.manager.emit_message = JpegMessage;
  errors.message[0] = '\0';
}

bool JpegReadHeader(jpeg_decompress_struct* info, JpegErrors* errors, const std::uint8_t* data,
                    std::size_t size) {
  // A jump target is valid only while the function that set it is running, so each step that calls
  // libjpeg sets its own before the first call.
  if (setjmp(errors->jump)) return false;
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  jpeg_read_header(info, TRUE);
  // Asking for RGB makes grey files come out with three equal channels, matching the RGB24
  // texture.
  info->out_color_space = JCS_RGB;
  // This fills output_width and output_height without starting the decompression, so the caller
  // can check the size before it allocates pixels.
  jpeg_calc_output_dimensions(info);
  return true;
}

bool JpegReadPixels(jpeg_decompress_struct* info, JpegErrors* errors, std::uint8_t* out, std::size_t rowBytes) {
  if (setjmp(errors->jump)) return false;
  jpeg_start_decompress(info);
  // The texture has three bytes per pixel; with more components, each row would run past its
  // place. No libjpeg error has occurred here, so the message is written by hand.
  if (info->output_components != 3) {
    std::snprintf(errors->message, sizeof errors->message, "unexpected %d output components",
                  info->output_components);
    return false;
  }
  // jpeg_read_scanlines advances output_scanline itself, which is what ends this loop.
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = out + static_cast<std::size_t>(info->output_scanline) * rowBytes;
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

DecodedImage DecodeJpeg(std::span<const std::uint8_t> bytes) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  InitJpegErrors(errors);
  // The error manager must be attached before jpeg_create_decompress, which already reports
  // problems through it.
  info.err = &errors.manager;
  jpeg_create_decompress(&info);
  // Progressive files keep every coefficient in memory; past this they fail instead.
  info.mem->max_memory_to_use = static_cast<long>(2 * Texture::kMaxPixelBytes);
  DecodedImage result;
  if (!JpegReadHeader(&info, &errors, bytes.data(), bytes.size())) {
    result.error = std::string("JPEG: ") + errors.message;
  } else if (!Texture::FitsLimits(info.output_width, info.output_height, TextureFormat::RGB24)) {
    result.error = "JPEG: " + SizeError(info.output_width, info.output_height);
  } else {
    // The texture reaches the result only after all rows are read, so a half-filled one is dropped
    // on failure.
    auto texture = std::make_shared<Texture>(static_cast<int>(info.output_width),
                                             static_cast<int>(info.output_height), TextureFormat::RGB24);
    if (JpegReadPixels(&info, &errors, texture->Pixels().data(), texture->RowBytes())) {
      result.texture = std::move(texture);
    } else {
      result.error = std::string("JPEG: ") + errors.message;
    }
  }
  jpeg_destroy_decompress(&info);
  return result;
}

bool JpegWrite(jpeg_compress_struct* info, JpegErrors* errors, const Texture* texture, int quality,
               std::uint8_t* rowBuffer, unsigned char** out, unsigned long* outSize) {
  if (setjmp(errors->jump)) return false;
  // libjpeg allocates the output and enlarges it as needed; the final address and length are
  // stored by jpeg_finish_compress.
  jpeg_mem_dest(info, out, outSize);
  info->image_width = static_cast<JDIMENSION>(texture->Width());
  info->image_height = static_cast<JDIMENSION>(texture->Height());
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // The defaults depend on in_color_space and include a quality, so this call belongs after the
  // one and before the other.
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  const std::uint8_t* pixels = texture->Pixels().data();
  const bool rgba = texture->Format() == TextureFormat::RGBA32;
  while (info->next_scanline < info->image_height) {
    const std::uint8_t* source = pixels + static_cast<std::size_t>(info->next_scanline) * texture->RowBytes();
    // libjpeg's row type is not const, but the compressor only reads the row.
    JSAMPROW row = const_cast<std::uint8_t*>(source);
    if (rgba) {
      // Copies red, green and blue and skips alpha: pixel 2 moves from bytes 8 to 10 of the source
      // to bytes 6 to 8 of the buffer.
      for (int x = 0; x < texture->Width(); ++x) std::memcpy(rowBuffer + 3 * x, source + 4 * x, 3);
      row = rowBuffer;
    }
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

// --- PNG ---

struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
  char warning[128];  // the last one; it often says why an error follows
  char message[256];
};

void PngRead(png_structp png, png_bytep out, std::size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // offset never exceeds size, so the subtraction cannot wrap, while offset + length could. With
  // size 100 and offset 90, a request for 20 bytes fails because only 10 are left.
  if (length > source->size - source->offset) png_error(png, "unexpected end of data");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  if (source->warning[0] != '\0') {
    std::snprintf(source->message, sizeof source->message, "%s (%s)", message, source->warning);
  } else {
    std::snprintf(source->message, sizeof source->message, "%s", message);
  }
  // Control resumes at the setjmp of whichever step is running, PngReadHeader or PngReadPixels.
  png_longjmp(png, 1);
}

void PngWarn(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->warning, sizeof source->warning, "%s", message);
}

struct PngLayout {
  png_uint_32 width;
  png_uint_32 height;
  bool alpha;
  // Set by DecodePng from the texture once that exists, not by PngReadHeader; PngReadPixels
  // compares it with libpng's own figure.
  std::size_t rowBytes;
};

// Reads the chunks before the pixel data and tells the size and whether the expanded
// picture has alpha, before any row buffer exists.
bool PngReadHeader(png_structp png, png_infop info, PngLayout* layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Set before png_read_info, so that a picture with a longer side already fails while its header
  // is read.
  png_set_user_limits(png, Texture::kMaxSide, Texture::kMaxSide);
  png_read_info(png, info);
  layout->width = png_get_image_width(png, info);
  layout->height = png_get_image_height(png, info);
  // A tRNS chunk counts as alpha because png_set_expand turns it into a full channel; a palette
  // picture with one therefore needs RGBA32.
  layout->alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                  png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  return true;
}

bool PngReadPixels(png_structp png, png_infop info, PngLayout* layout, std::uint8_t* out, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, transparency to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Interlaced pictures are read in several passes over the same rows; once this is set,
  // png_read_image runs the passes itself.
  png_set_interlace_handling(png);
  // Applies the conversions requested above, so the row size asked for next is that of the
  // converted picture.
  png_read_update_info(png, info);
  // Guards the texture against overruns: at width 10, an RGBA32 row of 40 bytes must not be
  // written where 30 were planned. png_error jumps back to the setjmp above.
  if (png_get_rowbytes(png, info) != layout->rowBytes) png_error(png, "unexpected row layout");
  for (png_uint_32 y = 0; y < layout->height; ++y) rows[y] = out + y * layout->rowBytes;
  png_read_image(png, rows);
  // Reads the chunks after the pixels too, so a file cut off behind its picture data is still
  // reported as an error.
  png_read_end(png, info);
  return true;
}

DecodedImage DecodePng(std::span<const std::uint8_t> bytes) {
  PngSource source{bytes.data(), bytes.size(), 0, {}, {}};
  DecodedImage result;
  // source serves as both the error pointer and, below, the read pointer, so it must outlive png.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngFail, PngWarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    // Covers both failures: if png is null the call does nothing, otherwise it frees the struct
    // whose info could not be made.
    png_destroy_read_struct(&png, nullptr, nullptr);
    result.error = "PNG: out of memory";
    return result;
  }
  png_set_read_fn(png, &source, PngRead);
  PngLayout layout{};
  if (!PngReadHeader(png, info, &layout)) {
    result.error = std::string("PNG: ") + source.message;
  } else {
    const TextureFormat format = layout.alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    if (!Texture::FitsLimits(layout.width, layout.height, format)) {
      result.error = "PNG: " + SizeError(layout.width, layout.height);
    } else {
      auto texture = std::make_shared<Texture>(static_cast<int>(layout.width), static_cast<int>(layout.height),
                                               format);
      layout.rowBytes = texture->RowBytes();
      // The row table lives here rather than in PngReadPixels, where a longjmp would skip its
      // destructor.
      std::vector<png_bytep> rows(layout.height);
      if (PngReadPixels(png, info, &layout, texture->Pixels().data(), rows.data())) {
        result.texture = std::move(texture);
      } else {
        result.error = std::string("PNG: ") + source.message;
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> signature) {
  // The length is compared first, so input shorter than the signature is not read past its end.
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return DecodePng(bytes);
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return DecodeJpeg(bytes);
  return {nullptr, bytes.empty() ? "no image data" : "unknown image format"};
}

std::vector<std::uint8_t> EncodeJpeg(const Texture& texture, int quality) {
  // libjpeg rejects a picture without pixels. Callers get an empty vector for this case and for a
  // failed encoding alike.
  if (texture.Width() == 0 || texture.Height() == 0) return {};
  std::vector<std::uint8_t> rowBuffer(static_cast<std::size_t>(texture.Width()) * 3);
  jpeg_compress_struct info{};
  JpegErrors errors;
  InitJpegErrors(errors);
  info.err = &errors.manager;
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  std::vector<std::uint8_t> bytes;
  // Quality is brought into 1 to 100, so 0 becomes 1 and 250 becomes 100.
  if (JpegWrite(&info, &errors, &texture, std::clamp(quality, 1, 100), rowBuffer.data(), &out, &outSize)) {
    bytes.assign(out, out + outSize);
  }
  jpeg_destroy_compress(&info);
  // libjpeg allocates this buffer with malloc, hence free instead of delete; the bytes were copied
  // out before.
  std::free(out);
  return bytes;
}

}  // namespace qemo::engine
