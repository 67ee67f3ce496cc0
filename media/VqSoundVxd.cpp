// The version resource of a driver file (a linear executable) and the file
// version inside it.
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Tessel/KBytes.h"
#include "media/VqSound.h"

namespace {

// kTooSmall has a second use: the size query takes it as the sign that a resource was found.
constexpr u32 kBadFormat = 11, kNoResource = 1812, kTooSmall = 122;
constexpr u32 kFixedSignature = 0xFEEF04BD, kFixedSize = 52;

// Subtracts instead of adding, so large values cannot wrap. With at 10, length 5 and size 12 only
// 2 bytes remain, and the range is refused.
bool Fits(u64 at, u64 length, u64 size) { return at <= size && length <= size - at; }

}  // namespace

// On entry size holds the buffer's capacity. It receives the data's size on success or when the
// buffer is missing or too small, 0 when there is no resource, and stays unchanged for an
// unreadable or malformed file.
u32 VqSoundReadVxdVersion(const char* path, u32* size, u8* buffer) {
  std::vector<u8> file;
  const std::string host = path ? PlatPathToHost(path) : std::string();
  if (host.empty() || !PlatFileReadAll(host.c_str(), &file)) {
    PlatSetLastError(2);
    return 0;
  }
  // Every offset comes from the file: each is checked against its size.
  const u64 n = file.size();
  // The minimum of 0x40 bytes covers the 32-bit header offset read next at 0x3C.
  if (n < 0x40 || file[0] != 'M' || file[1] != 'Z') {
    PlatSetLastError(kBadFormat);
    return 0;
  }
  const u64 le = KLoad32(file.data() + 0x3C);
  // The 0xC0 bytes required here cover the resource's offset and length, at 0xB8 and 0xBC.
  if (!Fits(le, 0xC0, n) || file[le] != 'L' || file[le + 1] != 'E') {
    PlatSetLastError(kBadFormat);
    return 0;
  }
  const u64 at = KLoad32(file.data() + le + 0xB8), length = KLoad32(file.data() + le + 0xBC);
  // Tested before the bounds, so a driver without a resource is not reported as a bad format.
  if (length == 0) {
    if (size) *size = 0;
    PlatSetLastError(kNoResource);
    return 0;
  }
  // The data follows a 12-byte header with its size at offset 8. A resource at 1000 of length 100
  // can hold at most 88 bytes of data.
  if (!Fits(at, length, n) || length < 12 || !Fits(at + 12, KLoad32(file.data() + at + 8), at + length)) {
    PlatSetLastError(kBadFormat);
    return 0;
  }
  const u32 data = KLoad32(file.data() + at + 8);
  if (buffer && size && *size >= data) {
    // Clears the full capacity, so bytes past the data are zero; this must come before size is
    // overwritten.
    std::memset(buffer, 0, *size);
    std::memcpy(buffer, file.data() + at + 12, data);
    *size = data;
    PlatSetLastError(0);
    return 1;
  }
  if (size) *size = data;
  PlatSetLastError(kTooSmall);
  return 0;
}

// With no buffer, a good resource always ends in kTooSmall, which is turned into success here.
// Other errors stay set for the caller.
u32 VqSoundGetVxdVersionSize(const char* path) {
  u32 size = 0;
  VqSoundReadVxdVersion(path, &size, nullptr);
  if (PlatGetLastError() != kTooSmall) return 0;
  PlatSetLastError(0);
  return size;
}

u32 VqSoundGetVxdVersionData(const char* path, u32 size, u8* buffer) {
  return VqSoundReadVxdVersion(path, &size, buffer);
}

namespace {

// The fixed file information at the root of a version block, in its 16-bit
// form (size, value size, narrow key) or its 32-bit form (size, value size,
// type, wide key).
const u8* FixedInfo(const u8* block, u32 size) {
  static const char kKey[] = "VS_VERSION_INFO";
  const u32 keyBytes = sizeof(kKey);
  if (size < 4) return nullptr;
  const u32 declared = KLoad16(block);
  if (declared > size) return nullptr;
  u32 value = 0;
  // The key is compared with its terminator, 16 bytes, so a longer name with the same start does
  // not match. The value then begins at offset 20.
  if (declared >= 4 + keyBytes && std::memcmp(block + 4, kKey, keyBytes) == 0) {
    value = (4 + keyBytes + 3) & ~3u;
  } else {
    const u32 wide = 2 * keyBytes;
    if (declared < 6 + wide) return nullptr;
    for (u32 i = 0; i < keyBytes; ++i)
      if (KLoad16(block + 6 + 2 * i) != static_cast<u8>(kKey[i])) return nullptr;
    // The wide key takes 32 bytes after a 6-byte header; 38 is rounded up to 40.
    value = (6 + wide + 3) & ~3u;
  }
  if (KLoad16(block + 2) < kFixedSize || value + kFixedSize > declared) return nullptr;
  if (KLoad32(block + value) != kFixedSignature) return nullptr;
  return block + value;
}

}  // namespace

// The outputs are written only on success, and null ones are skipped.
u32 VqSoundGetDriverVersion(const char* path, u32* major, u32* minor, u32* build) {
  const u32 size = VqSoundGetVxdVersionSize(path);
  if (size == 0) return 0;
  u8* block = static_cast<u8*>(MEM_ALLOC(size));
  if (!VqSoundGetVxdVersionData(path, size, block)) {
    MEM_FREE(block);
    return 0;
  }
  const u8* fixed = FixedInfo(block, size);
  if (!fixed) {
    MEM_FREE(block);
    return 0;
  }
  // The high dword holds major and minor: 0x0004000A gives 4 and 10. The build is the low half of
  // the second dword, whose high half is not reported.
  const u32 ms = KLoad32(fixed + 8), ls = KLoad32(fixed + 12);
  if (major) *major = ms >> 16;
  if (minor) *minor = ms & 0xFFFF;
  if (build) *build = ls & 0xFFFF;
  MEM_FREE(block);
  return 1;
}
