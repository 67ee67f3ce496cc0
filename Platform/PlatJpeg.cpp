// libjpeg reports errors through error_exit, which must not return: it jumps
// back to the call's frame, where only plain data lives.
#include "Platform/PlatJpeg.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace {

// mgr has to stay the first member: libjpeg only knows the jpeg_error_mgr pointer, and OnError
// casts it back to the whole struct.
struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// Formats the message into text before jumping, so the setjmp branch of the running call can hand
// it to the caller after the codec object is destroyed.
[[noreturn]] void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, e->text);
  std::longjmp(e->jump, 1);
}

// Replaces libjpeg's default, which prints messages to standard error.
void OnMessage(j_common_ptr) {}

void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

// With sides up to 16384 a row is at most 49152 bytes, so 3 * width cannot overflow u32.
constexpr u32 kMaxSide = 16384;

}  // namespace

bool PlatWriteJpeg(const char* hostPath, const u8* rgb, u32 width, u32 height, u32 pitch, int quality,
                   std::string* error) {
  // Checked before fopen, because opening with "wb" would already empty an existing file.
  if (!hostPath || !rgb || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || pitch < 3 * width) {
    SetError(error, "bad image");
    return false;
  }
  std::FILE* file = std::fopen(hostPath, "wb");
  if (!file) {
    SetError(error, std::strerror(errno));
    return false;
  }
  jpeg_compress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = OnError;
  errors.mgr.output_message = OnMessage;
  // Set before jpeg_create_compress, since that call can already fail. The structs start zeroed,
  // so destroying a half-made object is harmless.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    std::remove(hostPath);
    SetError(error, errors.text);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space set first, and resets quality and sampling, so both are chosen after it.
  jpeg_set_defaults(&info);
  // Clamped to 1-100: 0 becomes 1, 250 becomes 100.
  jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  // Full colour resolution: small coloured details (text, the pointer) keep their colour.
  for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < height) {
    // The library advances next_scanline. With a pitch of 400, row 2 starts at byte 800.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(info.next_scanline) * pitch);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Buffered data may reach the disk only here, so a full disk can first show in the flush or the
  // close. fclose runs even after a failed flush.
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed) {
    std::remove(hostPath);
    SetError(error, "the file could not be written whole");
    return false;
  }
  return true;
}

namespace {
// Takes over the open file and closes it on success and on failure.
bool ReadOpened(std::FILE* file, std::vector<u8>* rgb, u32* width, u32* height, std::string* error) {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = OnError;
  errors.mgr.output_message = OnMessage;
  std::vector<u8>* out = rgb;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    SetError(error, errors.text);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  if (info.image_width > kMaxSide || info.image_height > kMaxSide) {
    // OnError does not run for this jump, so the text is filled in by hand.
    std::snprintf(errors.text, sizeof(errors.text), "image too large");
    std::longjmp(errors.jump, 1);
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // Output sizes are known only after jpeg_start_decompress. A 2 x 2 image takes 12 bytes.
  out->assign(static_cast<std::size_t>(info.output_width) * info.output_height * 3, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out->data() + static_cast<std::size_t>(info.output_scanline) * info.output_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  *width = info.output_width;
  *height = info.output_height;
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return true;
}
}  // namespace

bool PlatReadJpeg(const char* hostPath, std::vector<u8>* rgb, u32* width, u32* height, std::string* error) {
  std::FILE* file = hostPath ? std::fopen(hostPath, "rb") : nullptr;
  if (!file) {
    SetError(error, "cannot open the file");
    return false;
  }
  return ReadOpened(file, rgb, width, height, error);
}
