/*
 * Draws each frame in system memory and shows it on a full-screen DirectDraw display.
 * DDrawInitialize picks the device, DDrawOpenDisplay makes the DirectDraw object and the pause
 * section, and DDrawCreateDisplay makes the palette and surfaces; DDrawShutdown releases them.
 * Between DDrawBeginScene and DDrawEndScene the render surface stays locked and the rasteriser
 * writes into it; DDrawPresentFrame then copies it on, flips, and sends changed colours. The slots
 * share gDD and the globals after it, and are reached through gtDDrawRenderer. Cutscenes swap in a
 * 16-, 24- or 32-bit display with a lone primary surface.
 */
#include "VqDDraw/Src/DDraw.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MathText.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatDib.h"
#include "Platform/PlatLock.h"
#include "Tessel/KReg.h"
#include "VqDDraw/Src/Raster.h"
#include "media/VqGfxBlit.h"

namespace {

constexpr const char* kVideoConfigKey = "Vharune II\\VideoConfig";
constexpr const char* kFallbackDevice = "Fallback DirectDraw Device";
// Bits of Device::flags, kept in the registry as dwFlags. The first means no GUID is needed; the
// other two choose the colour depth of cutscenes, 16 bits when neither is set.
constexpr u32 kUsePrimaryDriver = 1;
constexpr u32 kCutscene32 = 2;
constexpr u32 kCutscene24 = 4;

struct Device {
  char name[256] = {};
  u32 flags = 0;
  u8 guid[16] = {};
};

// The state outlives a shutdown: the device choice, gamma, contrast, kept palette and colour
// tables carry over to the next DDrawOpenDisplay.
struct State {
  Device device;
  PlatDDPalette* palette = nullptr;
  PlatDDSurface* back = nullptr;
  PlatDDSurface* render = nullptr;
  u32 backCount = 0;
  u32 initialised = 0;
  PlatPaletteEntry entries[256] = {};
  // The colours as the caller gave them. The ramp is applied to these and not to entries, so
  // repeated gamma changes do not pile up.
  PaletteEntry kept[256] = {};
  u32 dirty = 0;
  u32 gamma = 100;
  u32 contrast = 100;
  u32 playing = 0;
  PlatHwnd window = 0;
  u32 minimized = 0;
  FrontDisplaySettings* settings = nullptr;
  SoftwareBlitCallbacks* callbacks = nullptr;
  // Borrowed pointers. The rasteriser is handed this array itself, so a change here is seen by a
  // frame already begun.
  const u8* tables[COLOR_TABLE_COUNT] = {};
  PlatFont* font = nullptr;
  i32 width = 640, height = 480;
  i32 clipLeft = 0, clipRight = 640;
  // How many successful begins still hold the pause section; DDrawEndScene leaves it only for
  // these.
  u32 sceneDepth = 0;
  bool exitHook = false;
};
State gDD;

PlatDDObject* sglpDD = nullptr;
PlatDDSurface* glpddsPrimary = nullptr;
u32 sgfWindowOpen = 0;
// Held from a successful DDrawBeginScene to its DDrawEndScene, so a DDrawSetMinimized on another
// thread cannot release the surfaces under a frame being drawn.
PlatCritSect* pcsPause = nullptr;

struct Mode {
  u32 width, height;
};
// The display mode of each resolution id; id 3 asks for no valid mode.
constexpr Mode kModes[4] = {{640, 480}, {800, 600}, {800, 600}, {0, 0}};

void Release(PlatDDSurface*& s) {
  if (s) PlatDDReleaseSurface(s);
  s = nullptr;
}

void ReleasePalette() {
  if (gDD.palette) PlatDDReleasePalette(gDD.palette);
  gDD.palette = nullptr;
}

// Tells the software blitters where to draw; null and zeros withdraw the target once its surface
// is unlocked or gone. The callback table and this entry of it may both be null.
void SetBlitTarget(u8* frame, u32 pitch, u32 height) {
  if (gDD.callbacks && gDD.callbacks->SetBlitTarget) gDD.callbacks->SetBlitTarget(frame, pitch, height, 0);
}

// A surface made before a later step failed is released at once, so a
// failed open leaves nothing behind for the next one.
void ReleaseSurfaces() {
  Release(gDD.render);
  Release(gDD.back);
  Release(glpddsPrimary);
  gDD.backCount = 0;
}

void DDrawClearScreen(u32 keepPanel);
u32 DDrawPresentFrame();
u32 DDrawCreateDisplay(PlatHwnd window, u32 id);

// Common exit of the open functions: it logs, releases the surfaces and returns 0 for the caller
// to pass on. DDrawLogError stays silent for a busy or lost surface, but line is logged
// regardless.
u32 OpenFailed(const char* message, PlatDDResult result, const char* line) {
  DDrawLogError(message, result);
  LogPrintf("%s", line);
  ReleaseSurfaces();
  return 0;
}

// Sets the 8-bit mode for id, then builds the primary, its back buffers and the render surface,
// and attaches the palette. gDD.window and gDD.palette must be set before. Returns 1 with
// sgfWindowOpen set, or 0 with no surface left.
u32 DisplayOpen(u32 id) {
  if (sgfWindowOpen) ERROR_HALT(__LINE__);
  // Ids past the table use entry 1, so id 7 gives 800x600.
  const Mode mode = kModes[id < 4 ? id : 1];
  gDD.width = id == 0 ? 640 : 800;
  gDD.height = id == 0 ? 480 : 600;
  gDD.clipLeft = 0;
  gDD.clipRight = gDD.width;
  gnBufferWidth = gDD.width;
  gnBufferHeight = gDD.height;
  PlatDDResult r = PlatDDSetCooperativeLevel(sglpDD, gDD.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  // DDrawCreateDisplay has already taken exclusive mode when it gets here, so the already-set
  // result counts as success.
  if (r != DD_OK && r != DDERR_EXCLUSIVEMODEALREADYSET) {
    DDrawLogError("SetCooperativeLevel failed!", r);
    return 0;
  }
  if (!sglpDD) ERROR_HALT(__LINE__);
  const char* failed = "Opening DirectDraw window failed!";
  if ((r = PlatDDSetDisplayMode(sglpDD, mode.width, mode.height, 8)) != DD_OK)
    return OpenFailed("SetDisplayMode failed!", r, failed);
  PlatDDSurfaceDesc desc{};
  desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
  // Three buffers, else two: the chain degrades without a message.
  for (u32 count = 2; count >= 1; --count) {
    desc.backBufferCount = count;
    if (PlatDDCreateSurface(sglpDD, &desc, &glpddsPrimary) == DD_OK) {
      gDD.backCount = count;
      break;
    }
  }
  // No chain could be made, so a single primary is tried. The descriptor starts over, since the
  // back buffer count and the flip caps must not be carried into this request.
  if (!glpddsPrimary) {
    desc = PlatDDSurfaceDesc{};
    desc.flags = DDSD_CAPS;
    desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
    gDD.backCount = 0;
    if ((r = PlatDDCreateSurface(sglpDD, &desc, &glpddsPrimary)) != DD_OK)
      return OpenFailed("CreateSurface (primary single buffered) failed!", r, failed);
  }
  if (gDD.backCount > 0 && (r = PlatDDGetAttachedSurface(glpddsPrimary, DDSCAPS_BACKBUFFER, &gDD.back)) != DD_OK)
    return OpenFailed("GetAttachedSurface (backbuffer) failed!", r, failed);
  PlatDDSurfaceDesc primaryDesc{};
  if ((r = PlatDDGetSurfaceDesc(glpddsPrimary, &primaryDesc)) != DD_OK)
    return OpenFailed("GetSurfaceDesc (primary) failed!", r, failed);
  // The render surface takes its size from the primary. Only caps, height and width are flagged,
  // so the other copied fields are not part of the request. System memory suits blending, which
  // reads pixels back.
  PlatDDSurfaceDesc renderDesc = primaryDesc;
  renderDesc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  renderDesc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  if ((r = PlatDDCreateSurface(sglpDD, &renderDesc, &gDD.render)) != DD_OK)
    return OpenFailed("CreateSurface (render) failed!", r, failed);
  if ((r = PlatDDSetPalette(glpddsPrimary, gDD.palette)) != DD_OK) return OpenFailed("SetPalette failed!", r, failed);
  sgfWindowOpen = 1;
  return 1;
}

// The display for movies: one 640x480 primary without back buffers or render surface. As
// gDD.render stays null, DDrawClearScreen does nothing here and DDrawPresentFrame copies nothing.
u32 DisplayOpenCutscene() {
  if (sgfWindowOpen) ERROR_HALT(__LINE__);
  gDD.width = 640;
  gDD.height = 480;
  gnBufferWidth = 640;
  gnBufferHeight = 480;
  const char* failed = "Opening DirectDraw window for cutscenes failed!";
  // The 32-bit flag wins when both are set: flags 6 give 32, flags 4 give 24, and the fallback
  // device's flags 1 give 16.
  const u32 bits = (gDD.device.flags & kCutscene32) ? 32 : (gDD.device.flags & kCutscene24) ? 24 : 16;
  if (!sglpDD) ERROR_HALT(__LINE__);
  PlatDDResult r = PlatDDSetDisplayMode(sglpDD, 640, 480, bits);
  if (r != DD_OK) return OpenFailed("SetDisplayMode failed!", r, failed);
  PlatDDSurfaceDesc desc{};
  desc.flags = DDSD_CAPS;
  desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
  gDD.backCount = 0;
  if ((r = PlatDDCreateSurface(sglpDD, &desc, &glpddsPrimary)) != DD_OK)
    return OpenFailed("Failed to create primary surface for cutscenes", r, failed);
  sgfWindowOpen = 1;
  return 1;
}

void DisplayClose() {
  if (!sgfWindowOpen) return;
  // Every buffer of the chain is left black.
  for (int i = 0; i < 3; ++i) {
    // Three passes cover the longest chain, a primary and two back buffers. They need the
    // surfaces, so the release has to come after them.
    DDrawClearScreen(0);
    DDrawPresentFrame();
  }
  ReleaseSurfaces();
  SetBlitTarget(nullptr, 0, 0);
  sgfWindowOpen = 0;
}

PlatCritSect* Pause(int line) {
  if (!pcsPause) ERROR_HALT(line);
  return pcsPause;
}

// ---- slots -----------------------------------------------------------------------------

u32 DDrawInitialize(void*) {
  if (!SysGetSystemInfo()) ERROR_HALT(__LINE__);
  Device d;
  bool ok = KRegLoadString(kVideoConfigKey, "DeviceName", 0, d.name, sizeof(d.name)) != 0;
  ok = ok && KRegLoadValue(kVideoConfigKey, "dwFlags", 0, &d.flags) != 0;
  // A device other than the primary driver needs its GUID, read in full as 16 bytes; flags 2
  // without one end in the fallback, which replaces name, flags and GUID together.
  if (ok && !(d.flags & kUsePrimaryDriver)) {
    u32 type = 0, read = 0;
    ok = KRegLoadData(kVideoConfigKey, "GUID", 0, &type, d.guid, sizeof(d.guid), &read) && read == sizeof(d.guid);
  }
  if (!ok) {
    d = Device{};
    std::strcpy(d.name, kFallbackDevice);
    d.flags = kUsePrimaryDriver;
  }
  gDD.device = d;
  return 1;
}

u32 DDrawShutdown();
// atexit needs a function that returns nothing. After a regular shutdown this finds initialised at
// 0 and does nothing.
void ShutdownAtExit() { DDrawShutdown(); }

// Starts the renderer, closing a running session first. Settings and callbacks are kept as
// pointers, so both must stay valid while the renderer is in use. Returns 0 and drops the font
// when DirectDraw cannot be created.
u32 DDrawOpenDisplay(FrontDisplaySettings* settings, SoftwareBlitCallbacks* callbacks) {
  if (gDD.initialised) DDrawShutdown();
  gDD.settings = settings;
  gDD.callbacks = callbacks;
  gDD.font = PlatFontCreate("Courier", 10, 400, 1);
  // A null GUID asks DirectDraw for the primary display driver.
  const PlatDDResult r =
      PlatDirectDrawCreate((gDD.device.flags & kUsePrimaryDriver) ? nullptr : gDD.device.guid, &sglpDD);
  if (r != DD_OK) {
    DDrawLogError("DirectDrawCreate failed!", r);
    PlatFontDestroy(gDD.font);
    gDD.font = nullptr;
    return 0;
  }
  if (!gDD.exitHook) {
    gDD.exitHook = true;
    std::atexit(ShutdownAtExit);
  }
  // Placed in pool memory, hence the explicit destructor call and MEM_FREE in DDrawShutdown. It is
  // made after the last step that returns 0.
  pcsPause = new (MEM_ALLOC(sizeof(PlatCritSect))) PlatCritSect;
  gDD.initialised = 1;
  return 1;
}

// Releases what DDrawOpenDisplay made and any open display. DisplayClose still clears and
// presents, so it comes first, and the palette goes before the DirectDraw object that made it.
u32 DDrawShutdown() {
  if (!gDD.initialised) return 1;
  DisplayClose();
  ReleasePalette();
  gDD.window = 0;
  if (sglpDD) PlatDDRelease(sglpDD);
  sglpDD = nullptr;
  if (pcsPause) {
    pcsPause->~PlatCritSect();
    MEM_FREE(pcsPause);
    pcsPause = nullptr;
  }
  PlatFontDestroy(gDD.font);
  gDD.font = nullptr;
  // A count left over here would make a later DDrawEndScene leave a new section that nobody
  // entered.
  gDD.sceneDepth = 0;
  gDD.initialised = 0;
  return 1;
}

// Makes a new palette and opens display id. Window and palette are stored first because
// DisplayOpen reads the one and attaches the other to the primary.
u32 DDrawCreateDisplay(PlatHwnd window, u32 id) {
  gDD.window = window;
  PlatDDResult r = PlatDDSetCooperativeLevel(sglpDD, window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (r != DD_OK) {
    DDrawLogError("SetCooperativeLevel failed!", r);
    return 0;
  }
  // The new palette starts all black. gDD.kept is left alone, so the next DDrawSetPalette or
  // DDrawSetGamma fills the entries in.
  std::memset(gDD.entries, 0, sizeof(gDD.entries));
  ReleasePalette();
  if ((r = PlatDDCreatePalette(sglpDD, DDPCAPS_8BIT, gDD.entries, &gDD.palette)) != DD_OK) {
    DDrawLogError("CreatePalette failed!", r);
    return 0;
  }
  return DisplayOpen(id);
}

// Keeps the DirectDraw object and the pause section, so DDrawCreateDisplay can follow without
// another DDrawOpenDisplay.
u32 DDrawReleaseDisplay() {
  DisplayClose();
  ReleasePalette();
  gDD.window = 0;
  return 1;
}

// Minimising releases the display altogether and restoring builds a new one for id. It first waits
// for the pause section, hence for a frame another thread is drawing. While minimized is set, no
// scene begins and no resolution or cutscene mode is opened.
void DDrawSetMinimized(PlatHwnd window, u32 id, u32 minimized) {
  PlatCritSectLock lock(*Pause(__LINE__));
  if (minimized) {
    gDD.minimized = 1;
    DisplayClose();
    ReleasePalette();
    gDD.window = 0;
  } else {
    gDD.minimized = 0;
    DDrawCreateDisplay(window, id);
  }
}

// Fills the render surface with index 0. keepPanel counts only when the surface is locked and
// RasterClearFrame does the clearing; the blit clears the panel too.
void DDrawClearScreen(u32 keepPanel) {
  if (!gDD.render) return;
  const PlatDDResult r = PlatDDBlt(gDD.render, nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, 0);
  if (r == DD_OK) return;
  if (r == DDERR_SURFACEBUSY) {
    // A frame holds the surface locked: clear its memory instead.
    if (gpFrameBuffer) RasterClearFrame(keepPanel);
    return;
  }
  DDrawLogError("Blit (screen clear) failed!", r);
}

// Clears the render surface, locks it and hands its memory to the rasteriser. On success the pause
// section stays held until DDrawEndScene; on 0 it has been left again or was never entered.
u32 DDrawBeginScene(u32, u8, u8, u8) {
  if (gDD.minimized) return 0;
  PlatCritSect* pause = Pause(__LINE__);
  pause->Enter();
  DDrawClearScreen(1);
  PlatDDSurfaceDesc desc{};
  const PlatDDResult r = PlatDDLock(gDD.render, nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY);
  if (r != DD_OK) {
    DDrawLogError("Lock failed!", r);
    pause->Leave();
    return 0;
  }
  // The rasteriser clips by the pitch: it must be the width.
  if (desc.pitch != static_cast<i32>(desc.width) || desc.height != static_cast<u32>(gDD.height)) ERROR_HALT(__LINE__);
  ++gDD.sceneDepth;
  RasterBeginFrame(RasterFrame{static_cast<u8*>(desc.surface), desc.pitch, gDD.height, gDD.clipLeft, gDD.clipRight,
                               gDD.tables, gDD.settings, gDD.callbacks});
  SetBlitTarget(gpFrameBuffer, static_cast<u32>(desc.pitch), static_cast<u32>(gDD.height));
  return 1;
}

u32 DDrawEndScene() {
  PlatCritSect* pause = Pause(__LINE__);
  // Read before the decrement: the section is left last, and only if a begin entered it. An end
  // without a begin finds 0 here.
  const u32 held = gDD.sceneDepth;
  if (held) --gDD.sceneDepth;
  const PlatDDResult r = PlatDDUnlock(gDD.render, nullptr);
  if (r != DD_OK) {
    DDrawLogError("Unlock failed!", r);
    if (held) pause->Leave();
    return 0;
  }
  RasterEndFrame();
  SetBlitTarget(nullptr, 0, 0);
  if (held) pause->Leave();
  return 1;
}

u32 DDrawPresentFrame() {
  PlatDDResult r;
  const PlatRect all{0, 0, gDD.width, gDD.height};
  if (gDD.backCount > 0) {
    if (gDD.render && gDD.back && gDD.render != gDD.back) {
      if ((r = PlatDDBltFast(gDD.back, 0, 0, gDD.render, &all, DDBLTFAST_WAIT)) != DD_OK) {
        DDrawLogError("BltFast failed!", r);
        return 0;
      }
    }
    PlatDDFlip(glpddsPrimary, nullptr, DDFLIP_WAIT);
  } else if (gDD.render) {
    if ((r = PlatDDBltFast(glpddsPrimary, 0, 0, gDD.render, &all, DDBLTFAST_WAIT)) != DD_OK) {
      DDrawLogError("BltFast failed!", r);
      return 0;
    }
  }
  // Colours changed by DDrawSetPalette wait until here. Without a palette the mark stays set for a
  // later frame.
  if (gDD.dirty && gDD.palette) {
    gDD.dirty = 0;
    // Entry 0 is never sent: it stays black.
    if ((r = PlatDDSetEntries(gDD.palette, 0, 1, 255, gDD.entries + 1)) != DD_OK) {
      DDrawLogError("SetEntries failed!", r);
      return 0;
    }
  }
  return 1;
}

// Rebuilds the display for id, which also leads back from cutscene mode. While minimised it
// reports success and changes nothing; the restoring DDrawSetMinimized brings its own id.
u32 DDrawSetResolution(PlatHwnd, u32 id) {
  if (gDD.minimized) return 1;
  DisplayClose();
  return DisplayOpen(id);
}

// Writes the back buffer as red, green and blue bytes, top row first and without padding: the
// caller supplies width * height * 3 bytes, 921600 at 640x480. Colours come from gDD.entries,
// gamma included. Returns 0 on a display without a back buffer.
u32 DDrawReadFrameBuffer(u8* rgb) {
  if (!gDD.back || !rgb) return 0;
  PlatDDSurfaceDesc desc{};
  PlatDDResult r = PlatDDLock(gDD.back, nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY);
  if (r != DD_OK) {
    DDrawLogError("Lock failed!", r);
    return 0;
  }
  const u8* src = static_cast<const u8*>(desc.surface);
  for (i32 y = 0; y < gDD.height; ++y, src += desc.pitch)
    for (i32 x = 0; x < gDD.width; ++x) {
      const PlatPaletteEntry& e = gDD.entries[src[x]];
      *rgb++ = e.red;
      *rgb++ = e.green;
      *rgb++ = e.blue;
    }
  if ((r = PlatDDUnlock(gDD.back, nullptr)) != DD_OK) {
    DDrawLogError("Unlock failed!", r);
    return 0;
  }
  return 1;
}

u32 DDrawSetFullScreen(u32) { return 0; }

// Option 11 sets the contrast and any other is refused. The value takes effect when
// DDrawSetPalette or DDrawSetGamma next builds the ramp.
u32 DDrawSetOption(u32 option, std::uintptr_t value) {
  if (option != 11) return 0;
  gDD.contrast = static_cast<u32>(value);
  return 1;
}

u32 DDrawSetCutsceneMode() {
  if (gDD.minimized) return 0;
  DisplayClose();
  return DisplayOpenCutscene();
}

u32 DDrawIsCutscenePlaying() { return gDD.playing; }
RendererCacheStats* DDrawGetCacheStats() { return nullptr; }

void DDrawGetScreenSize(i32* width, i32* height) {
  if (width) *width = gDD.width;
  if (height) *height = gDD.height;
}

void DDrawSetViewScale(i32) {}

void DDrawSetPalette(const PaletteEntry* palette) {
  if (!palette) ERROR_HALT(__LINE__);
  // DDrawSetGamma passes gDD.kept itself, and memcpy must not be given overlapping blocks.
  if (palette != gDD.kept) std::memcpy(gDD.kept, palette, sizeof(gDD.kept));
  // The ramp takes a gamma of 0 and up and a contrast of 0 to 100; settings
  // from the registry beyond them take the nearest.
  const i32 gamma = gDD.gamma > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<i32>(gDD.gamma);
  const double contrast = gDD.contrast > 100 ? 100.0 : static_cast<double>(gDD.contrast);
  u8 ramp[256];
  GammaRampBuild(gamma, ramp, contrast, 1, 256, 255);
  for (u32 i = 0; i < 256; ++i) {
    gDD.entries[i].red = ramp[gDD.kept[i].red];
    gDD.entries[i].green = ramp[gDD.kept[i].green];
    gDD.entries[i].blue = ramp[gDD.kept[i].blue];
  }
  gDD.dirty = 1;
}

void DDrawSetGamma(u32 gamma) {
  gDD.gamma = gamma;
  DDrawSetPalette(gDD.kept);
}

u32 DDrawIsGammaSupported() { return 1; }
void DDrawPerspectiveSetCenter(i32, i32) {}
// The projection slots write nothing through their pointers, so a caller's values stay as they
// were.
void DDrawPerspectiveProject(i32, i32, i32, i32*, i32*) {}
i32 DDrawPerspectiveProjectScaled(i32, i32, i32, i32*, i32*, u32) { return 0; }
void DDrawPerspectiveResetScale() {}

// Copies the pointers and not the tables, which must stay valid while frames use them. A null list
// clears every slot.
void DDrawSetColorTables(const u8* const* tables) {
  for (u32 i = 0; i < COLOR_TABLE_COUNT; ++i) gDD.tables[i] = tables ? tables[i] : nullptr;
}

void DDrawSetAmbientColor(u8, u8, u8) {}

void DDrawDebugPrintf(i32 x, i32 y, const char* format, va_list args) {
  RasterDebugText(gDD.font, gDD.kept, x, y, format, args);
}

void DDrawFlushTextureCaches() {}

}  // namespace

// ---- what the video slots see ------------------------------------------------------------

bool DDrawIsMinimized() { return gDD.minimized != 0; }
bool DDrawIsWindowOpen() { return sgfWindowOpen != 0; }
PlatDDSurface* DDrawPrimarySurface() { return glpddsPrimary; }
const PaletteEntry* DDrawKeptPalette() { return gDD.kept; }
void DDrawSetCutscenePlaying(u32 on) { gDD.playing = on; }

// Filled by position, so the order must follow RendererInterface. Slots of one type, such as
// DDrawEndScene and DDrawPresentFrame, could be swapped without a compile error.
RendererInterface gtDDrawRenderer = {
    DDrawInitialize,
    DDrawOpenDisplay,
    DDrawShutdown,
    DDrawCreateDisplay,
    DDrawReleaseDisplay,
    DDrawSetMinimized,
    DDrawBeginScene,
    DDrawEndScene,
    DDrawPresentFrame,
    DDrawSetResolution,
    DDrawReadFrameBuffer,
    DDrawSetFullScreen,
    DDrawSetOption,
    DDrawSetCutsceneMode,
    DDrawPlayCutscene,
    DDrawIsCutscenePlaying,
    DDrawVideoOpen,
    DDrawVideoDrawFrame,
    DDrawVideoClose,
    DDrawGetCacheStats,
    DDrawGetScreenSize,
    DDrawSetViewScale,
    DDrawSetGamma,
    DDrawIsGammaSupported,
    DDrawPerspectiveSetCenter,
    DDrawPerspectiveProject,
    DDrawPerspectiveProjectScaled,
    DDrawPerspectiveResetScale,
    DDrawSetPalette,
    DDrawSetColorTables,
    DDrawSetAmbientColor,
    RASTER_DRAWING_SLOTS(DDrawClearScreen, DDrawDebugPrintf),
    DDrawFlushTextureCaches,
};

namespace {

struct ResultName {
  PlatDDResult value;
  const char* name;
};

#define VQ_DD_NAME(n) {n, #n}
const ResultName kResultNames[] = {
    VQ_DD_NAME(DD_OK),
    VQ_DD_NAME(DDERR_ALREADYINITIALIZED),
    VQ_DD_NAME(DDERR_BLTFASTCANTCLIP),
    VQ_DD_NAME(DDERR_CANNOTATTACHSURFACE),
    VQ_DD_NAME(DDERR_CANNOTDETACHSURFACE),
    VQ_DD_NAME(DDERR_CANTCREATEDC),
    VQ_DD_NAME(DDERR_CANTDUPLICATE),
    VQ_DD_NAME(DDERR_CANTLOCKSURFACE),
    VQ_DD_NAME(DDERR_CANTPAGELOCK),
    VQ_DD_NAME(DDERR_CANTPAGEUNLOCK),
    VQ_DD_NAME(DDERR_CLIPPERISUSINGHWND),
    VQ_DD_NAME(DDERR_COLORKEYNOTSET),
    VQ_DD_NAME(DDERR_CURRENTLYNOTAVAIL),
    VQ_DD_NAME(DDERR_DCALREADYCREATED),
    VQ_DD_NAME(DDERR_DEVICEDOESNTOWNSURFACE),
    VQ_DD_NAME(DDERR_DIRECTDRAWALREADYCREATED),
    VQ_DD_NAME(DDERR_EXCEPTION),
    VQ_DD_NAME(DDERR_EXCLUSIVEMODEALREADYSET),
    VQ_DD_NAME(DDERR_GENERIC),
    VQ_DD_NAME(DDERR_HEIGHTALIGN),
    VQ_DD_NAME(DDERR_HWNDALREADYSET),
    VQ_DD_NAME(DDERR_HWNDSUBCLASSED),
    VQ_DD_NAME(DDERR_IMPLICITLYCREATED),
    VQ_DD_NAME(DDERR_INCOMPATIBLEPRIMARY),
    VQ_DD_NAME(DDERR_INVALIDCAPS),
    VQ_DD_NAME(DDERR_INVALIDCLIPLIST),
    VQ_DD_NAME(DDERR_INVALIDDIRECTDRAWGUID),
    VQ_DD_NAME(DDERR_INVALIDMODE),
    VQ_DD_NAME(DDERR_INVALIDOBJECT),
    VQ_DD_NAME(DDERR_INVALIDPARAMS),
    VQ_DD_NAME(DDERR_INVALIDPIXELFORMAT),
    VQ_DD_NAME(DDERR_INVALIDPOSITION),
    VQ_DD_NAME(DDERR_INVALIDRECT),
    VQ_DD_NAME(DDERR_INVALIDSURFACETYPE),
    VQ_DD_NAME(DDERR_LOCKEDSURFACES),
    VQ_DD_NAME(DDERR_MOREDATA),
    VQ_DD_NAME(DDERR_NO3D),
    VQ_DD_NAME(DDERR_NOALPHAHW),
    VQ_DD_NAME(DDERR_NOBLTHW),
    VQ_DD_NAME(DDERR_NOCLIPLIST),
    VQ_DD_NAME(DDERR_NOCLIPPERATTACHED),
    VQ_DD_NAME(DDERR_NOCOLORCONVHW),
    VQ_DD_NAME(DDERR_NOCOLORKEY),
    VQ_DD_NAME(DDERR_NOCOLORKEYHW),
    VQ_DD_NAME(DDERR_NOCOOPERATIVELEVELSET),
    VQ_DD_NAME(DDERR_NODC),
    VQ_DD_NAME(DDERR_NODDROPSHW),
    VQ_DD_NAME(DDERR_NODIRECTDRAWHW),
    VQ_DD_NAME(DDERR_NODIRECTDRAWSUPPORT),
    VQ_DD_NAME(DDERR_NOEMULATION),
    VQ_DD_NAME(DDERR_NOEXCLUSIVEMODE),
    VQ_DD_NAME(DDERR_NOFLIPHW),
    VQ_DD_NAME(DDERR_NOGDI),
    VQ_DD_NAME(DDERR_NOHWND),
    VQ_DD_NAME(DDERR_NOMIPMAPHW),
    VQ_DD_NAME(DDERR_NOMIRRORHW),
    VQ_DD_NAME(DDERR_NONONLOCALVIDMEM),
    VQ_DD_NAME(DDERR_NOOPTIMIZEHW),
    VQ_DD_NAME(DDERR_NOOVERLAYDEST),
    VQ_DD_NAME(DDERR_NOOVERLAYHW),
    VQ_DD_NAME(DDERR_NOPALETTEATTACHED),
    VQ_DD_NAME(DDERR_NOPALETTEHW),
    VQ_DD_NAME(DDERR_NORASTEROPHW),
    VQ_DD_NAME(DDERR_NOROTATIONHW),
    VQ_DD_NAME(DDERR_NOSTRETCHHW),
    VQ_DD_NAME(DDERR_NOT4BITCOLOR),
    VQ_DD_NAME(DDERR_NOT4BITCOLORINDEX),
    VQ_DD_NAME(DDERR_NOT8BITCOLOR),
    VQ_DD_NAME(DDERR_NOTAOVERLAYSURFACE),
    VQ_DD_NAME(DDERR_NOTEXTUREHW),
    VQ_DD_NAME(DDERR_NOTFLIPPABLE),
    VQ_DD_NAME(DDERR_NOTFOUND),
    VQ_DD_NAME(DDERR_NOTINITIALIZED),
    VQ_DD_NAME(DDERR_NOTLOADED),
    VQ_DD_NAME(DDERR_NOTLOCKED),
    VQ_DD_NAME(DDERR_NOTPAGELOCKED),
    VQ_DD_NAME(DDERR_NOTPALETTIZED),
    VQ_DD_NAME(DDERR_NOVSYNCHW),
    VQ_DD_NAME(DDERR_NOZBUFFERHW),
    VQ_DD_NAME(DDERR_NOZOVERLAYHW),
    VQ_DD_NAME(DDERR_OUTOFCAPS),
    VQ_DD_NAME(DDERR_OUTOFMEMORY),
    VQ_DD_NAME(DDERR_OUTOFVIDEOMEMORY),
    VQ_DD_NAME(DDERR_OVERLAYCANTCLIP),
    VQ_DD_NAME(DDERR_OVERLAYCOLORKEYONLYONEACTIVE),
    VQ_DD_NAME(DDERR_OVERLAYNOTVISIBLE),
    VQ_DD_NAME(DDERR_PALETTEBUSY),
    VQ_DD_NAME(DDERR_PRIMARYSURFACEALREADYEXISTS),
    VQ_DD_NAME(DDERR_REGIONTOOSMALL),
    VQ_DD_NAME(DDERR_SURFACEALREADYATTACHED),
    VQ_DD_NAME(DDERR_SURFACEALREADYDEPENDENT),
    VQ_DD_NAME(DDERR_SURFACEISOBSCURED),
    VQ_DD_NAME(DDERR_SURFACENOTATTACHED),
    VQ_DD_NAME(DDERR_TOOBIGHEIGHT),
    VQ_DD_NAME(DDERR_TOOBIGSIZE),
    VQ_DD_NAME(DDERR_TOOBIGWIDTH),
    VQ_DD_NAME(DDERR_UNSUPPORTED),
    VQ_DD_NAME(DDERR_UNSUPPORTEDFORMAT),
    VQ_DD_NAME(DDERR_UNSUPPORTEDMASK),
    VQ_DD_NAME(DDERR_UNSUPPORTEDMODE),
    VQ_DD_NAME(DDERR_VERTICALBLANKINPROGRESS),
    VQ_DD_NAME(DDERR_VIDEONOTACTIVE),
    VQ_DD_NAME(DDERR_WASSTILLDRAWING),
    VQ_DD_NAME(DDERR_WRONGMODE),
    VQ_DD_NAME(DDERR_XALIGN),
    VQ_DD_NAME(DDERR_SURFACEBUSY),
    VQ_DD_NAME(DDERR_SURFACELOST),
};
#undef VQ_DD_NAME

}  // namespace

const char* DDrawResultName(PlatDDResult result) {
  for (const ResultName& n : kResultNames)
    if (n.value == result) return n.name;
  return "< unknown >";
}

void DDrawLogError(const char* message, PlatDDResult result) {
  // Silence is not success: callers still return 0 on these two, with no line from here in the
  // log.
  if (result == DDERR_SURFACEBUSY || result == DDERR_SURFACELOST) return;
  LogPrintf("***** DirectDraw error: %s - %s (0x%x)", message, DDrawResultName(result), result);
}

PlatCritSect* DDrawPauseSection() { return pcsPause; }
u32 DDrawBackBufferCount() { return gDD.backCount; }
const PlatPaletteEntry* DDrawDisplayEntries() { return gDD.entries; }
u32 DDrawDeviceFlags() { return gDD.device.flags; }
const char* DDrawDeviceName() { return gDD.device.name; }
