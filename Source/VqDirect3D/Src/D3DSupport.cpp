// The renderer's small pieces: the palette's colour tables, row conversion,
// the contrast option, the gamma ramp and the division of texture memory.
#include <algorithm>
#include <cstring>

#include "Corbel/Src/MathText.h"
#include "VqDirect3D/Src/D3DLocal.h"

namespace {

// Both tables are indexed by palette index, hold zeros until Direct3DSetPalette runs and are
// filled by it together: 1-5-5-5 texels here, 8-8-8-8 colours with alpha in the top byte below.
u16 sPalette16[256];
u32 sPalette32[256];
u32 sContrast = 100;

// Rounds an 8-bit channel to 5 bits: 12 has 4 in its low three bits and becomes 2, while 11
// becomes 1. At 31 it no longer rounds up, since 32 would carry into the neighbouring channel.
u32 To5(u32 c) {
  u32 c5 = c >> 3;
  if (c5 < 31 && (c & 7) >= 4) ++c5;
  return c5;
}

}  // namespace

void Direct3DSetPalette(const PaletteEntry* entries) {
  for (u32 i = 0; i < 256; ++i) {
    const u32 r = entries[i].red, g = entries[i].green, b = entries[i].blue;
    // Pure black at any index becomes zero with its alpha bit clear, while (1, 1, 1) becomes
    // 0x8000, black but opaque.
    if (!r && !g && !b) {
      sPalette16[i] = 0;
      sPalette32[i] = 0;
      continue;
    }
    sPalette32[i] = 0xFF000000u | r << 16 | g << 8 | b;
    sPalette16[i] = static_cast<u16>(0x8000u | To5(r) << 10 | To5(g) << 5 | To5(b));
  }
}

u32 Direct3DPaletteColor(u32 index) { return sPalette32[index & 0xFF]; }
u16 Direct3DPaletteTexel(u32 index) { return sPalette16[index & 0xFF]; }

// destPitch counts texels, not bytes; the source rows are packed at width bytes each.
void Direct3DConvertRows(const u8* source, u16* dest, u32 width, u32 rows, u32 destPitch) {
  for (u32 y = 0; y < rows; ++y, source += width, dest += destPitch)
    for (u32 x = 0; x < width; ++x) dest[x] = sPalette16[source[x]];
}

u32 Direct3DSetOption(u32 option, std::uintptr_t value) {
  if (option != 11) return 0;
  sContrast = static_cast<u32>(value);
  return 1;
}

void Direct3DBuildGammaRamp(u32 gamma, u16 ramp[3][256]) {
  // The ramp builder halts outside 0..100; settings can hold more.
  const double contrast = std::min<u32>(sContrast, 100);
  // Capping gamma at 0x7FFFFFFF keeps the cast from turning negative.
  GammaRampBuild(static_cast<i32>(std::min<u32>(gamma, 0x7FFFFFFF)), ramp[0], contrast, 2, 256, 65535);
  std::memcpy(ramp[1], ramp[0], sizeof(ramp[0]));
  std::memcpy(ramp[2], ramp[0], sizeof(ramp[0]));
}

D3DMemoryPlan Direct3DPlanTextureMemory(u32 flags, u32 localFree, u32 agpFree, bool gameScreen, u32 firstOffset) {
  constexpr u32 k32Mb = 33554432, k13Mb = 13631488;
  D3DMemoryPlan p{};
  if ((flags & D3D_FLAG_AGP) && localFree < k13Mb) {
    p.agpInUse = true;
    p.agpFree = std::min(agpFree, k32Mb);
    p.budget = std::max(localFree, p.agpFree);
  } else {
    p.agpFree = agpFree;
    p.budget = std::min(localFree, k32Mb);
  }
  const u32 T = p.budget;
  u32 at = firstOffset;
  if (gameScreen) {
    p.floorBytes = std::min(T / 2, 6291456u);
    p.subtileBytes = std::min(T / 8, 3145728u);
    p.floor = {at, at + p.floorBytes};
    at = p.floor.end;
    p.subtile = {at, at + p.subtileBytes};
    at = p.subtile.end;
  }
  // The sprite pools share what is left after the fixed textures and the tile caches.
  const u64 R = T > at ? T - at : 0;
  const u32 base = at;
  // The percentages are cumulative ends. With a game screen, T at 33554432 and firstOffset 0, the
  // fixed caches end at 9437184, R is 24117248, big ends at 14260633 and medium at 27525120.
  p.big = {at, static_cast<u32>(base + R * (gameScreen ? 20 : 70) / 100)};
  p.medium = {p.big.end, static_cast<u32>(base + R * (gameScreen ? 75 : 80) / 100)};
  // If the offset has already passed the budget, R is 0 and the max keeps small from ending before
  // it starts.
  p.small = {p.medium.end, std::max(T, p.medium.end)};
  return p;
}
