// libpng reports errors by longjmp out of its calls; every object with a
// destructor lives outside the jump's reach, in the frame that set it up.
#include "Platform/PlatPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "Platform/PlatFile.h"

namespace {

// libpng gets a pointer to one of these as its error pointer, so it must outlive every call on
// that png struct. The first byte stays zero until an error is recorded, which PlatReadPngMemory
// tests.
struct PngErrors {
  char text[160] = "";
};

// Has to leave by png_longjmp, because libpng does not expect its error handler to return; control
// lands in the setjmp of Decode or Encode, which then answers false. The writer passes no error
// pointer, so its message is dropped.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* e = static_cast<PngErrors*>(png_get_error_ptr(png));
  if (e) std::snprintf(e->text, sizeof(e->text), "%s", message ? message : "PNG error");
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct MemoryReader {
  const u8* data;
  std::size_t size;
  std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // at never exceeds size, so the subtraction cannot wrap; testing n against what is left also
  // avoids an overflow of at + n.
  if (n > r->size - r->at) png_error(png, "file ends early");
  std::memcpy(out, r->data + r->at, n);
  r->at += n;
}

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

// The read proper; rows and out are sized inside, between the jumps, and only
// through objects that live in the caller.
bool Decode(png_structp png, png_infop info, std::vector<u8>* out, std::vector<png_bytep>* rows, u32* width,
            u32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, PLAT_PNG_MAX_SIDE, PLAT_PNG_MAX_SIDE);
  png_set_chunk_malloc_max(png, 1u << 24);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  // The sides alone may pass while the area does not: 16384 x 16384 is 2^28 pixels against a limit
  // of 2^25. The 64-bit product cannot wrap, and the test comes before any pixel memory is sized.
  if (static_cast<u64>(w) * h > PLAT_PNG_MAX_PIXELS) png_error(png, "image too large");
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (depth == 16) png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers step by exactly 3 bytes a pixel, so a wider layout would make libpng write
  // past a row.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 3) png_error(png, "unexpected row layout");
  out->assign(static_cast<std::size_t>(w) * h * 3, 0);
  rows->resize(h);
  // A 2 x 2 image has 12 bytes, and its rows start at 0 and 6. The pointers stay good because out
  // is not resized again.
  for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = out->data() + static_cast<std::size_t>(y) * w * 3;
  png_read_image(png, rows->data());
  // Reads on to the end chunk, so a file cut off after its last pixel row still fails.
  png_read_end(png, nullptr);
  *width = w;
  *height = h;
  return true;
}

}  // namespace

bool PlatReadPngMemory(const u8* data, std::size_t size, std::vector<u8>* rgb, u32* width, u32* height,
                       std::string* error) {
  if (!rgb || !width || !height || (!data && size)) {
    SetError(error, "bad arguments");
    return false;
  }
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    SetError(error, "not a PNG file");
    return false;
  }
  PngErrors errors;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, OnError, OnWarning);
  if (!png) {
    SetError(error, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    SetError(error, "out of memory");
    return false;
  }
  MemoryReader reader{data, size, 0};
  png_set_read_fn(png, &reader, ReadFromMemory);
  std::vector<u8> pixels;
  std::vector<png_bytep> rows;
  u32 w = 0, h = 0;
  bool ok = Decode(png, info, &pixels, &rows, &w, &h);
  // Reached after success and after a jump alike, as the jump ends inside Decode.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    SetError(error, errors.text[0] ? errors.text : "PNG error");
    return false;
  }
  // The caller's buffer and sizes change only on full success.
  rgb->swap(pixels);
  *width = w;
  *height = h;
  return true;
}

bool PlatReadPng(const char* hostPath, std::vector<u8>* rgb, u32* width, u32* height, std::string* error) {
  std::vector<u8> file;
  if (!hostPath || !PlatFileReadAll(hostPath, &file)) {
    SetError(error, "cannot read the file");
    return false;
  }
  return PlatReadPngMemory(file.data(), file.size(), rgb, width, height, error);
}

namespace {

void WriteToVector(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<u8>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

void FlushNothing(png_structp) {}

bool Encode(png_structp png, png_infop info, const u8* rgb, u32 width, u32 height, u32 pitch,
            std::vector<u8>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, WriteToVector, FlushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  // pitch may exceed width x 3, the padding being skipped. The product is taken in size_t since
  // row 16383 at a pitch of 300000 lies beyond 4 GB.
  for (u32 y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * pitch));
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool PlatWritePng(const char* hostPath, const u8* rgb, u32 width, u32 height, u32 pitch) {
  // The side limits are tested before width * 3, which is then at most 49152 and cannot wrap.
  if (!hostPath || !rgb || width == 0 || height == 0 || width > PLAT_PNG_MAX_SIDE || height > PLAT_PNG_MAX_SIDE ||
      pitch < width * 3)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<u8> bytes;
  bool ok = Encode(png, info, rgb, width, height, pitch, &bytes);
  png_destroy_write_struct(&png, &info);
  // The whole image is encoded in memory first, so a failed encode never touches the file.
  return ok && PlatFileWriteAtomic(hostPath, bytes.data(), bytes.size());
}
