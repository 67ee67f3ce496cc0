/*
 * Writes a palette image as a PNG in memory: the signature, then IHDR, PLTE, one IDAT and IEND,
 * each framed by Chunk, with the pixel rows in an uncompressed zlib stream.
 */
#include "kit/PngWriter.h"

#include <string>

#include "Source/Corbel/Src/Checksum.h"

namespace vqdata {

namespace {

void Put32(std::vector<u8>& out, u32 v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<u8>(v >> s));
}

void Chunk(std::vector<u8>& out, const char* type, const std::vector<u8>& body) {
  // The length counts the body alone, while the checksum covers the type and the body.
  Put32(out, static_cast<u32>(body.size()));
  std::vector<u8> crcd(type, type + 4);
  crcd.insert(crcd.end(), body.begin(), body.end());
  out.insert(out.end(), crcd.begin(), crcd.end());
  Put32(out, Crc32(crcd.data(), static_cast<u32>(crcd.size())));
}

}  // namespace

std::vector<u8> EncodePng(const u8* indices, u32 width, u32 height, const PaletteEntry* palette) {
  std::vector<u8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<u8> ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  std::vector<u8> plte;
  for (u32 i = 0; i < 256; ++i) plte.insert(plte.end(), {palette[i].red, palette[i].green, palette[i].blue});
  Chunk(out, "PLTE", plte);
  std::vector<u8> raw;
  for (u32 y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), indices + static_cast<size_t>(y) * width, indices + static_cast<size_t>(y + 1) * width);
  }
  std::vector<u8> z = {0x78, 0x01};
  size_t at = 0;
  // A stored block holds at most 65535 bytes: a 300 x 300 image has 300 * 301 = 90300 raw bytes
  // and makes blocks of 65535 and 24765. The test stands at the end so that empty data still gets
  // a final block.
  do {
    const size_t n = raw.size() - at > 65535 ? 65535 : raw.size() - at;
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.insert(z.end(), {static_cast<u8>(n), static_cast<u8>(n >> 8), static_cast<u8>(~n), static_cast<u8>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  // The Adler-32 sum runs over the raw rows with their filter bytes, not over the block headers.
  u32 a = 1, b = 0;
  for (u8 v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

}  // namespace vqdata
