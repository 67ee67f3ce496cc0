/*
 * Draws performance figures over the game: frame rate, ping and memory, then cache details if they
 * are not hidden. ClientDrawDebugOverlay is meant to run once per drawn frame, because its calls
 * are what the frame count is made of, also while the overlay is off. The two toggles change only
 * the flags in gOverlay, and the next draw acts on them.
 */
#include "VqClient/GAME/DebugOverlay.h"

#include "Platform/PlatSystem.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "media/VqCMPSprite.h"
#include "media/VqCMPTileCache.h"
#include "media/VqGfx.h"

namespace {

struct Overlay {
  bool on = false;
  bool detailHidden = false;
  // Tick count at which the present counting window began; start is 0 until the first draw after
  // switching on.
  u32 windowStart = 0;
  u32 frames = 0;
  u32 fps = 0;
  u32 start = 0;
};
Overlay gOverlay;

// Rounds down and adds one, so half a MiB shows as 1 and exactly 2 MiB as 3.
i32 MiB(u64 bytes) { return static_cast<i32>(bytes >> 20) + 1; }

const char* VideoName(u32 mode) {
  switch (mode) {
    case 1:
    case 2:
      return "Software";
    case 3:
      return "DirectDraw";
    case 4:
      return "Glide";
    case 5:
      return "OpenGL";
    case 6:
      return "Direct3D";
    case 7:
      return "RAVE";
    default:
      return "Unknown";
  }
}

double KiB(u32 bytes) { return static_cast<double>(bytes) / 1024.0; }

void DrawCacheStats() {
  u32 size = 0, misses = 0, accesses = 0;
  i32 utilisation = 0;
  VqCMPGetTileCacheStats(&size, &misses, &accesses, &utilisation);
  // The test keeps the division below from dividing by 0. The share is a whole number before it
  // becomes a double, so 1 miss in 3 accesses prints as 33.00, and the 64-bit product keeps misses
  // * 100 from overflowing.
  if (accesses > 0)
    DebugPrintf(10, 48, "Tile Cache: (%.2fK) %3.2f%%, Misses: %d, %d percent utilized\n", KiB(size),
                static_cast<double>(static_cast<u32>(static_cast<u64>(misses) * 100 / accesses)), static_cast<i32>(misses),
                utilisation);
  const RendererCacheStats* s = GetCacheStats();
  if (!s) return;
  if (s->floorBytes) DebugPrintf(10, 60, "Floor Cache: (%.2fK) Misses: %d\n", KiB(s->floorBytes), s->floorMisses);
  if (s->subtileBytes)
    DebugPrintf(10, 72, "Subtile Cache: (%.2fK) Misses: %d\n", KiB(s->subtileBytes), s->subtileMisses);
  for (u32 i = 0; i < 3; ++i)
    if (s->spriteBytes[i])
      DebugPrintf(10, static_cast<i32>(84 + 12 * i), "Sprite Cache %u: (%.2fK) Misses: %d, Accesses Per Frame: %d\n",
                  i + 1, KiB(s->spriteBytes[i]), s->spriteMisses[i], s->spriteAccesses[i]);
}

void ClearCacheStats() {
  if (RendererCacheStats* s = GetCacheStats()) {
    s->floorBytes = s->floorMisses = s->subtileBytes = s->subtileMisses = 0;
    for (u32 i = 0; i < 3; ++i) s->spriteBytes[i] = s->spriteMisses[i] = s->spriteAccesses[i] = 0;
  }
  VqCMPResetTileCacheStats();
}

}  // namespace

u32 ClientGetRendererChoice() { return ClientGetSettings().renderer; }
u32 ClientIs3DRenderer() { return ClientGetRendererChoice() >= 4 ? 1 : 0; }
void ClientSetGamma(u32 value) { SetGamma(value); }

void ClientDrawDebugOverlay() {
  const u32 now = PlatGetTickCount();
  // The first draw after switching on starts a fresh window, so older frames are not counted in.
  if (gOverlay.on && gOverlay.start == 0) {
    gOverlay.start = now;
    gOverlay.windowStart = now;
    gOverlay.frames = 0;
  }
  // Unsigned subtraction stays right when the tick count wraps around. The frame that closes a
  // window is not counted in either window.
  if (now - gOverlay.windowStart > 1000) {
    gOverlay.windowStart = now;
    gOverlay.fps = gOverlay.frames;
    gOverlay.frames = 0;
  } else {
    ++gOverlay.frames;
  }
  if (!gOverlay.on) {
    // Makes the next switch-on count as a first draw again.
    gOverlay.start = 0;
    return;
  }
  DebugPrintf(10, 2, "%d FPS  %d Skip", static_cast<i32>(gOverlay.fps), static_cast<i32>(ClientGetSkippedPerSecond()));
  DebugPrintf(160, 2, "Ping: %d", static_cast<i32>(ClientGetLastRoundTrip()));
  PlatMemoryStatus m{};
  if (PlatGetMemoryStatus(&m)) {
    DebugPrintf(10, 16, "Phys:%d/%dm", MiB(m.totalPhysical - m.availablePhysical), MiB(m.totalPhysical));
    DebugPrintf(160, 16, "Page:%d/%dm", MiB(m.totalPage - m.availablePage), MiB(m.totalPage));
  }
  DebugPrintf(500, 2, "Video: %s", VideoName(VqGfxGetVideoMode()));
  if (gOverlay.detailHidden) return;
  DebugPrintf(10, 120, "GFX Memory->%i", static_cast<i32>(GfxGetUnitGfxMemory()));
  DebugPrintf(10, 132, "COF Memory->%i of %i", static_cast<i32>(GfxGetCofMemory()), static_cast<i32>(GfxGetCofMemoryBudget()));
  DebugPrintf(10, 144, "Sprite Cache Memory->%i of %i", static_cast<i32>(VqCMPGetSpriteCacheUsed()),
              static_cast<i32>(VqCMPGetSpriteCacheLimit()));
  DebugPrintf(10, 156, "Async Files->%i", static_cast<i32>(VqCMPCountPendingLoads()));
  DebugPrintf(10, 168, "CelData Cache Memory->%i of %i", static_cast<i32>(VqCMPGetHeaderCacheUsed()),
              static_cast<i32>(VqCMPGetHeaderCacheLimit()));
  DrawCacheStats();
}

void ClientToggleDebugOverlay() {
  gOverlay.detailHidden = false;
  gOverlay.on = !gOverlay.on;
  // Cache figures therefore count from the moment the overlay was switched on.
  if (gOverlay.on) ClearCacheStats();
}

void ClientToggleFpsOverlay() {
  // Full overlay goes to the short form, the short form goes to off, and off goes to the short
  // form.
  if (gOverlay.on && !gOverlay.detailHidden) {
    gOverlay.detailHidden = true;
    return;
  }
  ClientToggleDebugOverlay();
  // Must come after the toggle, which clears this flag.
  gOverlay.detailHidden = true;
}

u32 ClientDebugOverlayIsOn() { return gOverlay.on ? 1 : 0; }
u32 ClientDebugOverlayShowsDetails() { return gOverlay.on && !gOverlay.detailHidden ? 1 : 0; }
u32 ClientGetDrawnFramesPerSecond() { return gOverlay.fps; }
