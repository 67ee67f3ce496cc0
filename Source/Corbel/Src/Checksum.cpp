#include "Corbel/Src/Checksum.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"

namespace {

// CRC-16 with the polynomial 0x1021, most significant bit first: T[i] is the
// remainder of i << 8.
struct NameHashTable {
  u16 t[256];
  constexpr NameHashTable() : t() {
    for (u32 i = 0; i < 256; ++i) {
      u32 r = i << 8;
      for (int k = 0; k < 8; ++k) r = (r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1;
      t[i] = static_cast<u16>(r);
    }
  }
};
constexpr NameHashTable kNameHash;

// Reflected CRC-32, polynomial 0xEDB88320.
struct Crc32Table {
  u32 t[256];
  constexpr Crc32Table() : t() {
    for (u32 i = 0; i < 256; ++i) {
      u32 r = i;
      for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
      t[i] = r;
    }
  }
};
constexpr Crc32Table kCrc32;

// Lower case of the C locale, whatever locale the process runs in.
inline u8 LowerAscii(u8 c) { return (c >= 'A' && c <= 'Z') ? static_cast<u8>(c + ('a' - 'A')) : c; }

}  // namespace

u32 HashBytes(const void* data, u32 n) {
  const u8* p = static_cast<const u8*>(data);
  u32 h = 0;
  for (u32 i = 0; i < n; ++i) h = ((h << 1) | (h >> 31)) + p[i];
  return h;
}

u32 CountSetBits(const void* data, u32 n) {
  const u8* p = static_cast<const u8*>(data);
  u32 count = 0;
  for (u32 i = 0; i < n; ++i) count += static_cast<u32>(__builtin_popcount(p[i]));
  return count;
}

u16 NameHash16(const char* text) {
  u32 h = 0xFFFF;
  for (const u8* p = reinterpret_cast<const u8*>(text); *p; ++p)
    h = ((h >> 2) ^ kNameHash.t[(h ^ LowerAscii(*p)) & 0xFF]) & 0xFFFF;
  return static_cast<u16>(h);
}

u32 Crc32(const void* data, u32 n) {
  if (n == 0) ERROR_HALT(64);
  const u8* p = static_cast<const u8*>(data);
  u32 crc = 0xFFFFFFFFu;
  for (u32 i = 0; i < n; ++i) crc = (crc >> 8) ^ kCrc32.t[(crc ^ p[i]) & 0xFF];
  return ~crc;
}

u32 StringLength(const char* text) { return static_cast<u32>(std::strlen(text)); }
