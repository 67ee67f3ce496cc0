/*
 * Fills a zeroed image of 404 bytes at fixed offsets: the executable headers first, then a
 * resource header and its version block.
 */
#include "VxdWriter.h"

#include <cstring>

namespace vqdata {

namespace {
// Little-endian, and the bytes must already exist.
void Put16(std::vector<u8>& v, std::size_t at, u32 x) {
  v[at] = static_cast<u8>(x);
  v[at + 1] = static_cast<u8>(x >> 8);
}
void Put32(std::vector<u8>& v, std::size_t at, u32 x) {
  Put16(v, at, x & 0xFFFF);
  Put16(v, at + 2, x >> 16);
}
}  // namespace

std::vector<u8> BuildVxd(u32 major, u32 minor, u32 build, const std::string& how) {
  constexpr u32 kLe = 0x80, kResource = 0x140;
  constexpr u32 kBlock = 72;  // 16-bit version block: sizes, key, fixed information
  std::vector<u8> out(kResource + 12 + kBlock, 0);
  out[0] = 'M';
  out[1] = 'Z';
  // "lepast" gives 404 + 16 = 420, beyond the last byte.
  Put32(out, 0x3C, how == "lepast" ? static_cast<u32>(out.size()) + 16 : kLe);
  out[kLe] = 'L';
  out[kLe + 1] = 'E';
  Put32(out, kLe + 0xB8, kResource);
  Put32(out, kLe + 0xBC, how == "norsrc" ? 0 : 12 + kBlock);
  Put32(out, kResource + 8, kBlock);
  const u32 b = kResource + 12;
  Put16(out, b, kBlock);
  Put16(out, b + 2, 52);
  // Sixteen bytes include the terminating zero.
  std::memcpy(&out[b + 4], "VS_VERSION_INFO", 16);
  Put32(out, b + 20, 0xFEEF04BD);
  Put32(out, b + 24, 0x00010000);
  // Version 4.10 is stored as 0x0004000A.
  Put32(out, b + 28, (major << 16) | (minor & 0xFFFF));
  Put32(out, b + 32, build & 0xFFFF);
  Put32(out, b + 36, (major << 16) | (minor & 0xFFFF));
  Put32(out, b + 40, build & 0xFFFF);
  return out;
}

}  // namespace vqdata
