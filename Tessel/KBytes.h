// Little-endian accessors for fixed-layout records read from and written to
// files, archives and the network.
#pragma once

#include "Platform/PlatTypes.h"

inline u16 KLoad16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline u32 KLoad32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}
inline void KStore16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
inline void KStore32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}
