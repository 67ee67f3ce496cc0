/*
 * Draws the game in software into an 8-bit back buffer and shows it by stretching that bitmap onto
 * the window. gtGdiRenderer hands these functions to the caller, and they share one state, gGdi.
 * GdiOpenDisplay must come first because it makes the pause section that scenes and
 * GdiSetMinimized need; GdiCreateDisplay then makes the buffer, palette and font. A frame runs
 * from GdiBeginScene through the raster code to GdiEndScene, and GdiPresentFrame puts it on the
 * window.
 */
#include "gdi/GdiRenderer.h"

#include <cstring>
#include <new>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatDib.h"
#include "Platform/PlatLock.h"
#include "VqDDraw/Src/Raster.h"

namespace {

struct State {
  FrontDisplaySettings* settings = nullptr;
  SoftwareBlitCallbacks* callbacks = nullptr;
  PlatCritSect* pause = nullptr;
  PlatHwnd window = 0;
  u32 minimized = 0;
  i32 width = 640, height = 480;
  PlatDib* back = nullptr;
  u8* pixels = nullptr;
  i32 clipLeft = 0, clipRight = 640;
  u8 colorTable[256 * 4] = {};  // blue, green, red, unused: the bitmap's table
  PlatLogPalette* palette = nullptr;
  // The palette as the caller gave it, kept beside colorTable because the debug text and the panel
  // target take it in this form.
  PaletteEntry paletteCopy[256] = {};
  const u8* tables[COLOR_TABLE_COUNT] = {};
  PlatFont* font = nullptr;
  u32 sceneDepth = 0;
};
State gGdi;

void GdiClearScreen(u32 keepPanel);

// The pitch passed in equals the width, since a pixel is one byte. Both the callbacks and this
// entry may be null.
void SetBlitTarget(u8* frame, u32 pitch, u32 height) {
  if (gGdi.callbacks && gGdi.callbacks->SetBlitTarget) gGdi.callbacks->SetBlitTarget(frame, pitch, height, 0);
}

// Halts if a buffer is still there, so a caller must release the old one first.
void CreateBackBuffer(u32 id) {
  if (gGdi.back) ERROR_HALT(__LINE__);
  GdiResolutionSize(id, &gGdi.width, &gGdi.height);
  gGdi.back = PlatDibCreate(static_cast<u32>(gGdi.width), static_cast<u32>(gGdi.height));
  if (!gGdi.back) ERROR_HALT(__LINE__);
  gGdi.pixels = PlatDibPixels(gGdi.back);
  SetBlitTarget(gGdi.pixels, static_cast<u32>(gGdi.width), static_cast<u32>(gGdi.height));
}

// Also withdraws the frame from the blit callback, which would otherwise keep a pointer to
// destroyed pixels.
void ReleaseBackBuffer() {
  PlatDibDestroy(gGdi.back);
  gGdi.back = nullptr;
  gGdi.pixels = nullptr;
  SetBlitTarget(nullptr, 0, 0);
}

void SetClipRange() {
  gGdi.clipLeft = 0;
  gGdi.clipRight = gGdi.width;
}

u32 GdiInitialize(void*) { return 1; }

u32 GdiOpenDisplay(FrontDisplaySettings* settings, SoftwareBlitCallbacks* callbacks) {
  gGdi.settings = settings;
  gGdi.callbacks = callbacks;
  // Built in pool memory by placement new, so GdiShutdown has to run the destructor itself before
  // MEM_FREE. A repeated open keeps the existing section.
  if (!gGdi.pause) gGdi.pause = new (MEM_ALLOC(sizeof(PlatCritSect))) PlatCritSect;
  return 1;
}

u32 GdiShutdown() {
  if (gGdi.pause) {
    gGdi.pause->~PlatCritSect();
    MEM_FREE(gGdi.pause);
    gGdi.pause = nullptr;
  }
  gGdi.sceneDepth = 0;
  return 1;
}

u32 GdiCreateDisplay(PlatHwnd window, u32 id) {
  gGdi.window = window;
  CreateBackBuffer(id);
  std::memset(gGdi.paletteCopy, 0, sizeof(gGdi.paletteCopy));
  static const PlatPaletteEntry kBlack[256] = {};
  PlatPaletteDestroy(gGdi.palette);
  gGdi.palette = PlatPaletteCreate(0x300, 256, kBlack);
  PlatFontDestroy(gGdi.font);
  gGdi.font = PlatFontCreate("Courier", 10, 400, 1);
  SetClipRange();
  return 1;
}

u32 GdiReleaseDisplay() {
  PlatFontDestroy(gGdi.font);
  gGdi.font = nullptr;
  ReleaseBackBuffer();
  return 1;
}

void GdiSetMinimized(PlatHwnd, u32, u32 minimized) {
  if (!gGdi.pause) ERROR_HALT(__LINE__);
  // A scene holds this section from begin to end, so a change from another thread waits until the
  // frame is finished.
  PlatCritSectLock lock(*gGdi.pause);
  gGdi.minimized = minimized;
}

u32 GdiBeginScene(u32 clear, u8, u8, u8) {
  if (gGdi.minimized) return 0;
  if (!gGdi.pause) ERROR_HALT(__LINE__);
  // Without a display there is nothing to draw on.
  if (!gGdi.pixels) return 0;
  // Each refusal above returns before this point, so a result of 0 leaves no section held. After a
  // 1 it stays held until GdiEndScene.
  gGdi.pause->Enter();
  ++gGdi.sceneDepth;
  RasterBeginFrame(RasterFrame{gGdi.pixels, gGdi.width, gGdi.height, gGdi.clipLeft, gGdi.clipRight, gGdi.tables,
                               gGdi.settings, gGdi.callbacks});
  if (clear) GdiClearScreen(1);
  return 1;
}

u32 GdiEndScene() {
  // An end without a begun scene is ignored, which keeps Leave paired with Enter.
  if (!gGdi.sceneDepth || !gGdi.pause) return 1;
  --gGdi.sceneDepth;
  RasterEndFrame();
  gGdi.pause->Leave();
  return 1;
}

u32 GdiPresentFrame() {
  if (!gGdi.back || !gGdi.window) return 1;
  // Colours reach the bitmap only here, so a new palette shows at the next present even if no
  // pixel changed.
  PlatDibSetColorTable(gGdi.back, 0, 256, gGdi.colorTable);
  PlatPaletteRealize(gGdi.palette, gGdi.window);
  PlatDibStretchToWindow(gGdi.back, gGdi.window);
  return 1;
}

u32 GdiSetResolution(PlatHwnd, u32 id) {
  // Release comes before create, which halts on an existing buffer; the clip range comes last
  // because it takes the new width.
  ReleaseBackBuffer();
  CreateBackBuffer(id);
  SetClipRange();
  return 1;
}

// Writes three bytes a pixel, so rgb needs 921600 bytes at 640x480. Pixel value 5 reads table
// bytes 22, 21 and 20, giving red, green, blue.
u32 GdiReadFrameBuffer(u8* rgb) {
  if (!gGdi.pixels || !rgb) return 0;
  const std::size_t n = static_cast<std::size_t>(gGdi.width) * gGdi.height;
  for (std::size_t i = 0; i < n; ++i) {
    const u8* c = gGdi.colorTable + gGdi.pixels[i] * 4;
    *rgb++ = c[2];
    *rgb++ = c[1];
    *rgb++ = c[0];
  }
  return 1;
}

u32 GdiSetFullScreen(u32) { return 0; }
u32 GdiSetOption(u32, std::uintptr_t) { return 0; }
u32 GdiSetCutsceneMode() { return 0; }
u32 GdiIsCutscenePlaying() { return 0; }
RendererCacheStats* GdiGetCacheStats() { return nullptr; }

void GdiGetScreenSize(i32* width, i32* height) {
  if (width) *width = gGdi.width;
  if (height) *height = gGdi.height;
}

void GdiSetViewScale(i32) {}
void GdiSetGamma(u32) {}
u32 GdiIsGammaSupported() { return 0; }
void GdiPerspectiveSetCenter(i32, i32) {}
void GdiPerspectiveProject(i32, i32, i32, i32*, i32*) {}
i32 GdiPerspectiveProjectScaled(i32, i32, i32, i32*, i32*, u32) { return 0; }
void GdiPerspectiveResetScale() {}

void GdiSetPalette(const PaletteEntry* palette) {
  if (!palette) ERROR_HALT(__LINE__);
  PlatPaletteEntry entries[256];
  for (u32 i = 0; i < 256; ++i) {
    gGdi.colorTable[i * 4] = palette[i].blue;
    gGdi.colorTable[i * 4 + 1] = palette[i].green;
    gGdi.colorTable[i * 4 + 2] = palette[i].red;
    entries[i] = PlatPaletteEntry{palette[i].red, palette[i].green, palette[i].blue, palette[i].flags};
  }
  PlatPaletteSetEntries(gGdi.palette, 0, 256, entries);
  // A caller may pass paletteCopy itself to set the same colours again; memcpy must not copy a
  // block onto itself.
  if (palette != gGdi.paletteCopy) std::memcpy(gGdi.paletteCopy, palette, sizeof(gGdi.paletteCopy));
}

void GdiSetColorTables(const u8* const* tables) {
  // Only the pointers are stored, so the tables must outlive their use by later scenes. Null
  // clears the whole set.
  for (u32 i = 0; i < COLOR_TABLE_COUNT; ++i) gGdi.tables[i] = tables ? tables[i] : nullptr;
}

void GdiSetAmbientColor(u8, u8, u8) {}
// The back buffer is there between frames too.
void GdiClearScreen(u32 keepPanel) {
  // Keeping the panel spares the bottom 47 rows: at 640x480, 433 rows or 277120 bytes are zeroed.
  const i32 rows = keepPanel ? gGdi.height - 47 : gGdi.height;
  if (gGdi.pixels && rows > 0) std::memset(gGdi.pixels, 0, static_cast<std::size_t>(rows) * gGdi.width);
}

void GdiDebugPrintf(i32 x, i32 y, const char* format, va_list args) {
  RasterDebugText(gGdi.font, gGdi.paletteCopy, x, y, format, args);
}

void GdiFlushTextureCaches() {}

}  // namespace

// A snapshot: its frame pointer goes stale once the display is released or the resolution changes.
SoftwarePanelTarget GdiPanelTarget() {
  SoftwarePanelTarget t;
  t.minimized = gGdi.minimized != 0;
  t.windowOpen = gGdi.pixels != nullptr;
  t.frame = gGdi.pixels;
  t.width = gGdi.width;
  t.height = gGdi.height;
  t.palette = gGdi.paletteCopy;
  return t;
}

// Filled by position, so the entries must stay in the order of RendererInterface's members.
RendererInterface gtGdiRenderer = {
    GdiInitialize,
    GdiOpenDisplay,
    GdiShutdown,
    GdiCreateDisplay,
    GdiReleaseDisplay,
    GdiSetMinimized,
    GdiBeginScene,
    GdiEndScene,
    GdiPresentFrame,
    GdiSetResolution,
    GdiReadFrameBuffer,
    GdiSetFullScreen,
    GdiSetOption,
    GdiSetCutsceneMode,
    GdiPlayCutscene,
    GdiIsCutscenePlaying,
    GdiVideoOpen,
    GdiVideoDrawFrame,
    GdiVideoClose,
    GdiGetCacheStats,
    GdiGetScreenSize,
    GdiSetViewScale,
    GdiSetGamma,
    GdiIsGammaSupported,
    GdiPerspectiveSetCenter,
    GdiPerspectiveProject,
    GdiPerspectiveProjectScaled,
    GdiPerspectiveResetScale,
    GdiSetPalette,
    GdiSetColorTables,
    GdiSetAmbientColor,
    RASTER_DRAWING_SLOTS(GdiClearScreen, GdiDebugPrintf),
    GdiFlushTextureCaches,
};

void GdiResolutionSize(u32 id, i32* width, i32* height) {
  // Id 0 gives 640x480 and 3 gives 1344x700; any other id, even an unknown one, falls to 800x600.
  const i32 w = id == 0 ? 640 : (id == 3 ? 1344 : 800), h = id == 0 ? 480 : (id == 3 ? 700 : 600);
  if (width) *width = w;
  if (height) *height = h;
}

// Null before GdiOpenDisplay and again after GdiShutdown.
PlatCritSect* GdiPauseSection() { return gGdi.pause; }
u8* GdiBackBuffer() { return gGdi.pixels; }
