// PCX decoding. The header is read through little-endian accessors at the
// offsets of its file layout; the run-length coded scan lines follow it, and a
// one-plane image ends in a marker byte and a 256-entry RGB palette.
#include "Tessel/KBmp.h"

#include <cstddef>
#include <cstring>

#include "Platform/PlatError.h"
#include "Tessel/KErr.h"

namespace {

// The file's header as it lies at the start of the file.
struct PcxFileHeader {
  u8 manufacturer;
  u8 version;
  u8 encoding;
  u8 bitsPerPlane;
  u8 xMin[2];
  u8 yMin[2];
  u8 xMax[2];
  u8 yMax[2];
  u8 hDpi[2];
  u8 vDpi[2];
  u8 colourMap[48];
  u8 reserved;
  u8 planes;
  u8 bytesPerLine[2];
  u8 paletteInfo[2];
  u8 hScreen[2];
  u8 vScreen[2];
  u8 filler[54];
};
static_assert(sizeof(PcxFileHeader) == 128, "the PCX header is 128 bytes");
static_assert(offsetof(PcxFileHeader, bitsPerPlane) == 3 && offsetof(PcxFileHeader, xMin) == 4 &&
                  offsetof(PcxFileHeader, planes) == 65 && offsetof(PcxFileHeader, bytesPerLine) == 66,
              "PCX header offsets");

constexpr u32 kHeaderSize = sizeof(PcxFileHeader);
constexpr u32 kPaletteTrailer = 769;  // marker byte and 256 RGB triples
constexpr u32 kMaxPlanes = 4;

u8 ReadU8(const u8* file, std::size_t offset) { return file[offset]; }
u32 ReadU16(const u8* file, std::size_t offset) { return file[offset] | (file[offset + 1] << 8); }

struct PcxInfo {
  u32 width;
  u32 height;
  u32 planes;
  u32 bitsPerPixel;
  u32 bytesPerLine;
};

bool Fail(u32 code) {
  KErrSetLastError(code);
  return false;
}

bool ReadHeader(const u8* file, u32 size, PcxInfo* info) {
  if (size < kHeaderSize) return false;
  u32 bits = ReadU8(file, offsetof(PcxFileHeader, bitsPerPlane));
  u32 xMin = ReadU16(file, offsetof(PcxFileHeader, xMin));
  u32 yMin = ReadU16(file, offsetof(PcxFileHeader, yMin));
  u32 xMax = ReadU16(file, offsetof(PcxFileHeader, xMax));
  u32 yMax = ReadU16(file, offsetof(PcxFileHeader, yMax));
  u32 planes = ReadU8(file, offsetof(PcxFileHeader, planes));
  u32 bytesPerLine = ReadU16(file, offsetof(PcxFileHeader, bytesPerLine));
  // Scan lines are decoded a byte per plane and pixel, so only 8-bit planes
  // have pixels; a plane line shorter than the image would leave pixels unset.
  if (bits != 8 || planes == 0 || planes > kMaxPlanes || xMax < xMin || yMax < yMin) return false;
  info->width = xMax - xMin + 1;
  info->height = yMax - yMin + 1;
  info->planes = planes;
  info->bitsPerPixel = bits * planes;
  info->bytesPerLine = bytesPerLine;
  if (bytesPerLine < info->width) return false;
  if (info->bitsPerPixel == 8 && size < kHeaderSize + kPaletteTrailer) return false;
  return true;
}

// Runs fill the plane lines in file order; of each plane line only the first
// width bytes are pixels. True when the output limit was reached.
bool DecodeScanLines(const u8* data, u32 size, const PcxInfo& info, u8* out, u64 limit) {
  const u64 stride = static_cast<u64>(info.width) * info.planes;
  u64 stored = 0;
  u64 line = 0;
  u32 plane = 0, x = 0;
  u32 in = 0;
  while (stored < limit && in < size) {
    u32 value = data[in++];
    u32 count = 1;
    if (value >= 0xC0) {
      if (in >= size) break;
      count = value & 0x3F;
      value = data[in++];
    }
    for (; count && stored < limit; --count) {
      if (x < info.width) {
        u64 pos = line * stride + static_cast<u64>(x) * info.planes + (info.planes - 1 - plane);
        // Every position below the limit is met exactly once, so counting the
        // stores tells when the output is full.
        if (pos < limit) {
          out[pos] = static_cast<u8>(value);
          ++stored;
        }
      }
      if (++x == info.bytesPerLine) {
        x = 0;
        if (++plane == info.planes) {
          plane = 0;
          ++line;
        }
      }
    }
  }
  return stored == limit;
}

}  // namespace

bool KBmpLoadImage(u32 type, const void* data, u32 dataSize, KBMPPALENTRY* palette, void* buffer, u32 bufferSize,
                   u32* width, u32* height, u32* bitsPerPixel) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (bitsPerPixel) *bitsPerPixel = 0;
  if (!data || dataSize == 0 || (buffer && bufferSize == 0) || type != KBMP_TYPE_PCX)
    return Fail(PLAT_ERROR_INVALID_PARAMETER);

  const u8* file = static_cast<const u8*>(data);
  PcxInfo info{};
  if (!ReadHeader(file, dataSize, &info)) return Fail(PLAT_ERROR_INVALID_DATA);
  if (width) *width = info.width;
  if (height) *height = info.height;
  if (bitsPerPixel) *bitsPerPixel = info.bitsPerPixel;

  const bool hasPalette = info.bitsPerPixel == 8;
  u32 codedEnd = hasPalette ? dataSize - kPaletteTrailer : dataSize;
  if (buffer) {
    u64 image = static_cast<u64>((info.bitsPerPixel + 7) / 8) * info.height * info.width;
    u64 limit = image < bufferSize ? image : bufferSize;
    if (!DecodeScanLines(file + kHeaderSize, codedEnd - kHeaderSize, info, static_cast<u8*>(buffer), limit))
      return Fail(PLAT_ERROR_INVALID_DATA);
  }
  if (palette && hasPalette) {
    const u8* rgb = file + dataSize - 768;
    for (u32 i = 0; i < 256; ++i) palette[i] = KBMPPALENTRY{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
  }
  return true;
}
