// The renderer's frame: the display objects, the full-screen display at its
// resolutions, minimising, the scene bracket and presentation, the division
// of texture memory among the pools; the cutscene display, gamma and the
// frame read-back.
#include <cstring>
#include <new>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatWindow.h"
#include "VqDirect3D/Src/D3DLocal.h"

// The byte counts here are refilled by DivideTextureMemory at each display open; callers get a
// pointer to this object through Direct3DGetCacheStats, so they see new figures after a resolution
// change.
RendererCacheStats gtD3DCacheStats = {};

namespace {

// What the fixed textures take before the pools: the debug font on game
// screens, the video panel otherwise.
constexpr u32 kDebugFontBytes = 24576, kVideoTextureBytes = 65536;

// One record for the whole renderer, with two nested lifetimes. sgfInitialized covers the
// DirectDraw and Direct3D objects and the pause section; sgfWindowOpen covers the surfaces,
// device, viewport and pools, which are made and dropped again with each resolution change,
// minimise or cutscene.
struct Display {
  FrontDisplaySettings* settings = nullptr;
  SoftwareBlitCallbacks* callbacks = nullptr;
  u32 sgfInitialized = 0;
  PlatCritSect* pcsPause = nullptr;
  PlatD3DDraw* dd = nullptr;
  PlatD3DObject* d3d = nullptr;
  // cutscene marks the open display as the bare one made by Direct3DOpenCutsceneWindow, so that
  // closing skips resources it did not create. cutscenePlaying is set only while
  // Direct3DPlayCutscene is running.
  u32 sgfWindowOpen = 0, cutscene = 0, cutscenePlaying = 0;
  PlatHwnd window = 0;
  u32 minimized = 0, gameScreen = 0;
  bool inScene = false;
  PlatD3DSurface* primary = nullptr;
  PlatD3DSurface* back = nullptr;
  PlatD3DGammaControl* gamma = nullptr;
  // The desktop's ramp, read when a display opens and put back when it closes.
  u16 savedRamp[3][256] = {};
  PlatD3DViewport* viewport = nullptr;
  u32 textureTotal = 0, textureFree = 0, localTotal = 0, localFree = 0, agpTotal = 0, agpFree = 0;
  bool agpInUse = false;
  bool exitHook = false;
  const u8* colorTables[COLOR_TABLE_COUNT] = {};
};
Display sD;

// Takes the caller's line so that a halt reports the slot that ran too early: the section exists
// only between Direct3DOpenDisplay and Direct3DShutdown.
PlatCritSect* Pause(int line) {
  if (!sD.pcsPause) ERROR_HALT(line);
  return sD.pcsPause;
}

// The vsync setting is read through the kept pointer at every flip, so a change takes effect on
// the next one. Without settings the flip waits for the vertical blank.
u32 FlipFlags() { return DDFLIP_WAIT | (sD.settings && !sD.settings->vsync ? DDFLIP_NOVSYNC : 0u); }

void ClearAndFlip() {
  Direct3DClearRenderSurface();
  PlatD3DFlip(sD.primary, FlipFlags());
}

void ForgetWindow() { sD.window = 0; }

void ShutdownAtExit();

// The pools in the texture memory the display open found.
void DivideTextureMemory() {
  // Only the plan's budget, AGP figures and byte sizes are used. The pool ranges are laid out
  // again below, because each pool starts where the previous one really ended, not where it was
  // planned to end.
  const u32 flags = gD3DDevice.flags;
  const D3DMemoryPlan plan = Direct3DPlanTextureMemory(flags, sD.localFree, sD.agpFree, sD.gameScreen != 0, 0);
  // Must be set before any pool is built: Direct3DCreateDeviceSurface reads it to choose whether
  // textures are restricted to local video memory.
  sD.agpInUse = plan.agpInUse;
  if (plan.agpInUse) sD.agpFree = plan.agpFree;
  const u32 T = plan.budget;
  u32 p = 0;
  // Cleared first because a menu screen builds no tile pools and must not report those of the game
  // screen before it.
  gtD3DCacheStats.floorBytes = gtD3DCacheStats.subtileBytes = 0;
  if (sD.gameScreen) {
    const bool small = (flags & D3D_FLAG_SMALL_FLOORS) != 0;
    // The font's share is 96 glyphs of 8 x 16 texels at two bytes each: 96 x 256 = 24576.
    const u32 p0 = kDebugFontBytes;
    const u32 p1 = TextureCacheCreate(&gtD3DFloorCache, D3D_CACHE_FLOOR, p0, p0 + plan.floorBytes, small ? 160 : 256,
                                      small ? 80 : 128);
    p = TextureCacheCreate(&gtD3DSubtileCache, D3D_CACHE_SUBTILE, p1, p1 + plan.subtileBytes, 32, 32);
    gtD3DCacheStats.floorBytes = plan.floorBytes;
    gtD3DCacheStats.subtileBytes = plan.subtileBytes;
  } else {
    // Two textures of 256 x 64 at two bytes a texel: 2 x 32768 = 65536.
    p = kVideoTextureBytes;  // the video panel's textures, made when a panel first opens
  }
  // A budget smaller than the fixed part gives 0 rather than wrapping round. The type is 64-bit
  // because R * 80 would overflow 32 bits once R passes about 51 MB.
  const u64 R = T > p ? T - p : 0;
  // The sprite pools split what is left: 20, 55 and 25 percent on a game screen, 70, 10 and 20
  // otherwise. With T = 8388608 on a menu screen, p is 65536 and R is 8323072, so the large pool
  // ends at 5891686 and the medium one at 6723993.
  const u32 bigEnd = static_cast<u32>(p + R * (sD.gameScreen ? 20 : 70) / 100);
  const u32 mediumEnd = static_cast<u32>(p + R * (sD.gameScreen ? 75 : 80) / 100);
  // The returned end may fall short of bigEnd, since a pool holds whole textures up to a capped
  // count. Starting the next pool there hands the remainder on to the smaller sizes.
  const u32 q1 = TextureCacheCreate(&gtD3DSpriteCaches[0], D3D_CACHE_SPRITE, p, bigEnd, 256, 256);
  // If the pool before already reaches past this one's end, the range becomes empty instead of
  // running backwards; the last pool is guarded the same way.
  const u32 q2 = TextureCacheCreate(&gtD3DSpriteCaches[1], D3D_CACHE_SPRITE, q1, mediumEnd > q1 ? mediumEnd : q1,
                                    128, 128);
  TextureCacheCreate(&gtD3DSpriteCaches[2], D3D_CACHE_SPRITE, q2, T > q2 ? T : q2, 32, 32);
  // Texels per item: 256 x 256, 128 x 128 and 32 x 32. The figure is capacity, not use: 20 large
  // items count as 20 x 2 x 65536 = 2621440 bytes.
  const u32 texels[3] = {65536, 16384, 1024};
  for (u32 i = 0; i < 3; ++i)
    gtD3DCacheStats.spriteBytes[i] = static_cast<u32>(gtD3DSpriteCaches[i].nMaxNumItems) * 2 * texels[i];
}

// A query that fails is logged and leaves the figures of the previous display open in place, so
// the division that follows still has numbers to work from.
void QueryMemory() {
  u32 total = 0, free = 0;
  if (PlatD3DGetAvailableVidMem(sD.dd, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY, &total, &free) == D3D_OK) {
    sD.textureTotal = total;
    sD.textureFree = free;
  } else {
    LogPrintf("Failed to get available texture memory");
  }
  if (PlatD3DGetAvailableVidMem(sD.dd, DDSCAPS_TEXTURE | DDSCAPS_LOCALVIDMEM, &total, &free) == D3D_OK) {
    sD.localTotal = total;
    sD.localFree = free;
  } else {
    LogPrintf("Failed to get available local texture memory");
  }
  if (gD3DDevice.flags & D3D_FLAG_AGP) {
    if (PlatD3DGetAvailableVidMem(sD.dd, DDSCAPS_TEXTURE | DDSCAPS_NONLOCALVIDMEM, &total, &free) == D3D_OK) {
      sD.agpTotal = total;
      sD.agpFree = free;
    } else {
      LogPrintf("Failed to get available AGP texture memory");
    }
  }
}

// States belong to the device, and every display open creates a new device, so these have to be
// issued again each time.
void SetStartStates() {
  PlatD3DDevice* d = gD3DDrawDevice;
  PlatD3DSetRenderState(d, D3DRENDERSTATE_SPECULARENABLE, 0);
  PlatD3DSetRenderState(d, D3DRENDERSTATE_CULLMODE, 1);  // none
  PlatD3DSetRenderState(d, D3DRENDERSTATE_TEXTUREPERSPECTIVE, 0);
  PlatD3DSetRenderState(d, D3DRENDERSTATE_ZENABLE, 0);
  PlatD3DSetRenderState(d, D3DRENDERSTATE_ZWRITEENABLE, 0);
  PlatD3DSetRenderState(d, D3DRENDERSTATE_DITHERENABLE, 1);
  PlatD3DSetRenderState(d, D3DRENDERSTATE_ALPHAFUNC, 6);  // not equal
  // With reference 0 and the not-equal comparison, the alpha test rejects exactly the pixels whose
  // alpha is zero, which keeps transparent texels off the screen.
  PlatD3DSetRenderState(d, D3DRENDERSTATE_ALPHAREF, 0);
  PlatD3DSetTextureStageState(d, 0, D3DTSS_ADDRESS, 3);  // clamp
  Direct3DSetFilterMode(1);
  PlatD3DSetTextureStageState(d, 0, D3DTSS_COLORARG1, 2);  // texture
  PlatD3DSetTextureStageState(d, 0, D3DTSS_COLORARG2, 0);  // diffuse
  PlatD3DSetTextureStageState(d, 0, D3DTSS_ALPHAARG1, 2);
  PlatD3DSetTextureStageState(d, 0, D3DTSS_ALPHAARG2, 0);
}

// ---- slots -------------------------------------------------------------------------------

u32 Direct3DOpenDisplay(FrontDisplaySettings* settings, SoftwareBlitCallbacks* callbacks) {
  // Opening twice without a shutdown between is fatal. The flag is set only after the interfaces
  // are obtained, so an attempt that returned 0 may be repeated.
  if (sD.sgfInitialized) ERROR_HALT(__LINE__);
  sD.settings = settings;
  sD.callbacks = callbacks;
  PlatD3DDraw* first = nullptr;
  // A null GUID asks DirectDraw for the active display driver; any other device is named by its
  // own GUID.
  PlatDDResult r =
      PlatD3DDirectDrawCreate((gD3DDevice.flags & D3D_FLAG_PRIMARY) ? nullptr : gD3DDevice.guid, &first);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("DirectDrawCreate failed!", r);
    return 0;
  }
  r = PlatD3DQueryDraw4(first, &sD.dd);
  // The first interface is needed only to query the newer one, which holds its own reference, so
  // it is released whether or not the query worked.
  PlatD3DReleaseDraw(first);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("Failed to get DirectDraw4 interface!", r);
    return 0;
  }
  r = PlatD3DQueryDirect3D(sD.dd, &sD.d3d);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("Failed to get D3D interface!", r);
    PlatD3DReleaseDraw(sD.dd);
    sD.dd = nullptr;
    return 0;
  }
  PlatD3DIdentifier id;
  r = PlatD3DGetIdentifier(sD.dd, &id);
  // Failure here is only logged; nothing later in the open depends on the identifier.
  if (r != D3D_OK) Direct3DLogDDrawError("Failed to get device identifier interface!", r);
  // The hook stays registered across shutdowns, so exitHook is not reset and a later reopen does
  // not register it a second time.
  if (!sD.exitHook) {
    sD.exitHook = true;
    std::atexit(ShutdownAtExit);
  }
  sD.sgfInitialized = 1;
  Direct3DBuildProductTable();
  Direct3DPerspectiveStartup();
  Direct3DTileTemplates();
  // Built in pool memory by placement new, which is why Direct3DShutdown calls the destructor by
  // hand before freeing the block.
  sD.pcsPause = new (MEM_ALLOC(sizeof(PlatCritSect))) PlatCritSect;
  return 1;
}

u32 Direct3DShutdown() {
  // A second call does nothing, which matters because the exit hook runs even after an explicit
  // shutdown.
  if (!sD.sgfInitialized) return 1;
  // The window goes first: its surfaces, device and viewport were created from the two objects
  // released below.
  Direct3DCloseWindow();
  ForgetWindow();
  PlatD3DReleaseObject(sD.d3d);
  PlatD3DReleaseDraw(sD.dd);
  sD.d3d = nullptr;
  sD.dd = nullptr;
  if (sD.pcsPause) {
    sD.pcsPause->~PlatCritSect();
    MEM_FREE(sD.pcsPause);
    sD.pcsPause = nullptr;
  }
  Direct3DPerspectiveShutdown();
  sD.sgfInitialized = 0;
  return 1;
}

// std::atexit takes a function returning void, hence this wrapper.
void ShutdownAtExit() { Direct3DShutdown(); }

u32 Direct3DCreateDisplay(PlatHwnd window, u32 id) {
  // An open display is kept as it is, even if id asks for another resolution;
  // Direct3DSetResolution is the call that closes and reopens.
  if (sD.sgfWindowOpen) return 1;
  if (!Direct3DOpenWindow(window, id)) return 0;
  // Shows a black frame at once instead of whatever the new surfaces hold.
  ClearAndFlip();
  return 1;
}

u32 Direct3DReleaseDisplay() {
  Direct3DCloseWindow();
  ForgetWindow();
  return 1;
}

void Direct3DSetMinimized(PlatHwnd window, u32 id, u32 minimized) {
  // A scene holds this section from Direct3DBeginScene to Direct3DEndScene, so a window thread
  // that minimises waits for the frame in progress before the device is destroyed under it.
  PlatCritSectLock hold(*Pause(__LINE__));
  if (minimized) {
    sD.minimized = 1;
    Direct3DCloseWindow();
    ForgetWindow();
  } else {
    sD.minimized = 0;
    Direct3DCreateDisplay(window, id);
  }
}

void Direct3DClearScreen(u32);

u32 Direct3DBeginScene(u32 clear, u8, u8, u8) {
  // A 0 tells the caller there is no scene: the section was not entered and there may be no device
  // to draw with.
  if (sD.minimized) return 0;
  Pause(__LINE__)->Enter();
  sD.inScene = true;
  if (clear) Direct3DClearScreen(0);
  // The remembered texture, blend and filter modes are dropped so that the first draw of the frame
  // issues its states for real.
  Direct3DForgetStateModes();
  Direct3DSetAmbientColor(255, 255, 255);
  const PlatDDResult r = PlatD3DBeginScene(gD3DDrawDevice);
  // A failed begin is logged but still answers 1. The section is held by now, so the caller must
  // go on to Direct3DEndScene to release it.
  if (r != D3D_OK) Direct3DLogError("BeginScene failed!", r);
  return 1;
}

u32 Direct3DEndScene() {
  const PlatDDResult r = PlatD3DEndScene(gD3DDrawDevice);
  if (r != D3D_OK) Direct3DLogError("EndScene failed!", r);
  PlatCritSect* pause = Pause(__LINE__);
  // Only a scene that entered the section leaves it.
  if (sD.inScene) pause->Leave();
  sD.inScene = false;
  return 1;
}

u32 Direct3DPresentFrame() {
  PlatD3DFlip(sD.primary, FlipFlags());
  PlatD3DRecordPresented(sD.primary);
  return 1;
}

u32 Direct3DSetResolution(PlatHwnd window, u32 id) {
  // Answers success without changing anything while minimised; the id passed when the window is
  // restored decides the resolution then.
  if (sD.minimized) return 1;
  Direct3DCloseWindow();
  ForgetWindow();
  if (!Direct3DOpenWindow(window, id)) return 0;
  ClearAndFlip();
  return 1;
}

// Fills rgb with three bytes a pixel, top row first and without padding, so the buffer must hold
// width x height x 3 bytes: 921600 at 640 x 480, 1440000 at 800 x 600. A cutscene display has no
// back buffer and answers 0.
u32 Direct3DReadFrameBuffer(u8* rgb) {
  if (!sD.back || !rgb) return 0;
  PlatD3DSurfaceDesc d;
  PlatDDResult r = PlatD3DLock(sD.back, &d, DDLOCK_WAIT | DDLOCK_READONLY);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("Lock failed!", r);
    return 0;
  }
  const u8* row = static_cast<const u8*>(d.surface);
  // Rows advance by the surface's pitch, which may be larger than width x 4.
  for (i32 y = 0; y < gD3DScreenHeight; ++y, row += d.pitch) {
    for (i32 x = 0; x < gD3DScreenWidth; ++x) {
      u32 v;
      // Four bytes a pixel, matching the 32-bit mode set by Direct3DOpenWindow. A value of
      // 0x00112233 is written out as 11, 22, 33.
      std::memcpy(&v, row + x * 4, 4);
      *rgb++ = static_cast<u8>(v >> 16);
      *rgb++ = static_cast<u8>(v >> 8);
      *rgb++ = static_cast<u8>(v);
    }
  }
  r = PlatD3DUnlock(sD.back);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("Unlock failed!", r);
    return 0;
  }
  return 1;
}

u32 Direct3DSetFullScreen(u32) { return 0; }

u32 Direct3DSetCutsceneMode() {
  if (sD.minimized) return 0;
  // Without a 32- or 24-bit cutscene mode the current display stays open and the movie plays on
  // it, so this counts as success.
  if (!(gD3DDevice.flags & (D3D_FLAG_CUTSCENE32 | D3D_FLAG_CUTSCENE24))) return 1;
  Direct3DCloseWindow();
  return Direct3DOpenCutsceneWindow();
}

void Direct3DPlayCutscene(const char* path, u32 value, void (*callback)()) {
  if (sD.minimized) return;
  // The playback call below returns only when the movie is over, so the flag covers exactly that
  // time.
  sD.cutscenePlaying = 1;
  Direct3DClearRenderSurface();
  PlatD3DFlip(sD.primary, FlipFlags());  // the cutscene display has nothing to flip to
  Direct3DPlayBinkFile(path, value, callback);
  sD.cutscenePlaying = 0;
}

u32 Direct3DIsCutscenePlaying() { return sD.cutscenePlaying; }

RendererCacheStats* Direct3DGetCacheStats() { return &gtD3DCacheStats; }

void Direct3DGetScreenSize(i32* width, i32* height) {
  if (width) *width = gD3DScreenWidth;
  if (height) *height = gD3DScreenHeight;
}

void Direct3DSetViewScale(i32) {}

// Nothing here stores the value: closing a display restores the saved ramp and opening one sets
// none, so the gamma has to be set again after a reopen. Without a gamma control, as on a cutscene
// display, the call has no effect.
void Direct3DSetGamma(u32 gamma) {
  if (!(gD3DDevice.flags & D3D_FLAG_GAMMA)) return;
  u16 ramp[3][256];
  Direct3DBuildGammaRamp(gamma, ramp);
  if (!sD.gamma) return;
  const PlatDDResult r = PlatD3DSetGammaRamp(sD.gamma, 0, ramp);
  if (r != D3D_OK) Direct3DLogDDrawError("Failed to set gamma ramp", r);
}

u32 Direct3DIsGammaSupported() { return (gD3DDevice.flags & D3D_FLAG_GAMMA) ? 1 : 0; }

// The argument is ignored and the screen is cleared to black, by writing to the locked surface on
// devices with the locks flag and through the viewport on others.
void Direct3DClearScreen(u32) {
  if (gD3DDevice.flags & D3D_FLAG_LOCKS) {
    Direct3DClearRenderSurface();
    return;
  }
  PlatD3DClearViewport(sD.viewport, 0xFF000000u);
}

// Keeps the pointers, not the tables, so the tables must stay alive while they are set. A null
// argument clears them all; otherwise the array needs COLOR_TABLE_COUNT entries.
void Direct3DSetColorTables(const u8* const* tables) {
  for (u32 i = 0; i < COLOR_TABLE_COUNT; ++i) sD.colorTables[i] = tables ? tables[i] : nullptr;
}

void Direct3DFlushTextureCaches() {
  // Remade at once in their ranges: no owner keeps an index into an emptied pool.
  TextureCacheRemake(&gtD3DFloorCache);
  TextureCacheRemake(&gtD3DSubtileCache);
  for (D3DTextureCache& c : gtD3DSpriteCaches) TextureCacheRemake(&c);
}

void Direct3DDebugDrawLightGrid(const u8*, const u8*, i32, i32) {}

u32 InitializeSlot(void* instance) { return Direct3DInitialize(instance); }
u32 SetOptionSlot(u32 option, std::uintptr_t value) { return Direct3DSetOption(option, value); }

}  // namespace

// ---- the display -------------------------------------------------------------------------

u32 Direct3DOpenWindow(PlatHwnd window, u32 id) {
  if (sD.sgfWindowOpen) ERROR_HALT(__LINE__);
  sD.window = window;
  gD3DScreenWidth = id == 0 ? 640 : 800;
  gD3DScreenHeight = id == 0 ? 480 : 600;
  sD.gameScreen = id == 0 || id == 2 ? 1 : 0;
  PlatDDResult r = PlatD3DSetCooperativeLevel(sD.dd, window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("SetCooperativeLevel failed!", r);
    Direct3DCloseWindow();
    ForgetWindow();
    return 0;
  }
  r = PlatD3DSetDisplayMode(sD.dd, static_cast<u32>(gD3DScreenWidth), static_cast<u32>(gD3DScreenHeight), 32, 0);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("SetDisplayMode failed!", r);
    return 0;
  }
  PlatSetWindowPos(window, 0, 0, gD3DScreenWidth, gD3DScreenHeight, 0);
  // Set before the surfaces exist, because Direct3DCloseWindow returns at once while it is 0 and
  // the failure path below relies on it to release what was already made.
  sD.sgfWindowOpen = 1;
  sD.cutscene = 0;
  // Every later step fails through here: log with the logger that fits the interface, tear down,
  // answer 0.
  auto fail = [](const char* message, PlatDDResult result, bool device) {
    if (device)
      Direct3DLogError(message, result);
    else
      Direct3DLogDDrawError(message, result);
    Direct3DCloseWindow();
    ForgetWindow();
    return 0u;
  };
  PlatD3DSurfaceDesc desc;
  desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  desc.backBufferCount = 1;
  if ((r = PlatD3DCreateSurface(sD.dd, &desc, &sD.primary)) != D3D_OK) return fail("CreateSurface failed!", r, false);
  // The back buffer was created along with the primary as one flipping chain, so it is fetched
  // rather than created.
  if ((r = PlatD3DGetAttachedSurface(sD.primary, DDSCAPS_BACKBUFFER, &sD.back)) != D3D_OK)
    return fail("GetAttachedSurface failed!", r, false);
  if (gD3DDevice.flags & D3D_FLAG_GAMMA) {
    if ((r = PlatD3DQueryGammaControl(sD.primary, &sD.gamma)) != D3D_OK)
      return fail("Failed to get gamma control interface!", r, false);
    // Has to be read before Direct3DSetGamma can change it, or closing would restore the game's
    // ramp instead of the desktop's.
    if ((r = PlatD3DGetGammaRamp(sD.gamma, sD.savedRamp)) != D3D_OK)
      return fail("Failed to get original gamma ramp", r, false);
  }
  if ((r = PlatD3DCreateDevice(sD.d3d, sD.back, &gD3DDrawDevice)) != D3D_OK)
    return fail("Failed to create D3D device!", r, true);
  if ((r = PlatD3DCreateViewport(sD.d3d, &sD.viewport)) != D3D_OK) return fail("Failed to create viewport!", r, true);
  if ((r = PlatD3DAddViewport(gD3DDrawDevice, sD.viewport)) != D3D_OK)
    return fail("Failed to add viewport to device!", r, true);
  PlatD3DViewportDesc vp;
  vp.width = static_cast<u32>(gD3DScreenWidth);
  vp.height = static_cast<u32>(gD3DScreenHeight);
  vp.clipWidth = static_cast<float>(gD3DScreenWidth);
  vp.clipHeight = static_cast<float>(gD3DScreenHeight);
  if ((r = PlatD3DSetViewport(sD.viewport, &vp)) != D3D_OK) return fail("SetViewport failed!", r, true);
  if ((r = PlatD3DSetCurrentViewport(gD3DDrawDevice, sD.viewport)) != D3D_OK)
    return fail("SetCurrentViewport failed!", r, true);
  // The order matters from here: free memory is measured after the screen surfaces have taken
  // theirs, and the pools are then cut from that measurement.
  QueryMemory();
  SetStartStates();
  DivideTextureMemory();
  Direct3DSpritesStartup();
  Direct3DCreateStagingSurfaces();
  Direct3DCreateFloorVertexBuffer();
  return 1;
}

// Undoes either kind of open and may be called when nothing is open. Resources that use the device
// go first, then the pools, the viewport, the device and finally the surfaces.
void Direct3DCloseWindow() {
  if (!sD.sgfWindowOpen) return;
  // A cutscene display never made these; they were released when the display before it closed.
  if (!sD.cutscene) {
    Direct3DReleaseVideoTextures();
    Direct3DReleaseDebugFont();
    Direct3DReleaseFloorVertexBuffer();
    Direct3DReleaseStagingSurfaces();
    Direct3DSpritesShutdown();
  }
  if (sD.gameScreen) {
    // The 1 clears the owners' references too, so tiles and sprites that outlive the display do
    // not keep indices into pools that are gone.
    TextureCacheDestroy(&gtD3DFloorCache, 1);
    TextureCacheDestroy(&gtD3DSubtileCache, 1);
  }
  for (D3DTextureCache& c : gtD3DSpriteCaches) TextureCacheDestroy(&c, 1);
  PlatD3DReleaseViewport(sD.viewport);
  sD.viewport = nullptr;
  PlatD3DReleaseDevice(gD3DDrawDevice);
  gD3DDrawDevice = nullptr;
  if (sD.gamma) {
    const PlatDDResult r = PlatD3DSetGammaRamp(sD.gamma, 0, sD.savedRamp);
    // A lost surface is an ordinary answer when another program has taken the screen, so it is not
    // logged.
    if (r != D3D_OK && r != DDERR_SURFACELOST) LogPrintf("Failed to restore original gamma ramp");
    PlatD3DReleaseGammaControl(sD.gamma);
    sD.gamma = nullptr;
  }
  PlatD3DReleaseSurface(sD.back);
  PlatD3DReleaseSurface(sD.primary);
  sD.back = sD.primary = nullptr;
  sD.sgfWindowOpen = 0;
  sD.cutscene = 0;
}

// Opens a single primary surface with no back buffer, device or pools. It sets no cooperative
// level itself and relies on the exclusive one from an earlier Direct3DOpenWindow.
u32 Direct3DOpenCutsceneWindow() {
  if (sD.sgfWindowOpen) ERROR_HALT(__LINE__);
  gD3DScreenWidth = 640;
  gD3DScreenHeight = 480;
  const u32 flags = gD3DDevice.flags;
  // Prefers 32 bits over 24, and falls back to 16 when the device has neither flag.
  const u32 bits = (flags & D3D_FLAG_CUTSCENE32) ? 32 : (flags & D3D_FLAG_CUTSCENE24) ? 24 : 16;
  PlatDDResult r = PlatD3DSetDisplayMode(sD.dd, 640, 480, bits, 0);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("SetDisplayMode failed!", r);
    LogPrintf("Opening Direct3D window for cutscenes failed!");
    return 0;
  }
  PlatD3DSurfaceDesc desc;
  desc.flags = DDSD_CAPS;
  desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
  r = PlatD3DCreateSurface(sD.dd, &desc, &sD.primary);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("Failed to create primary surface for cutscenes", r);
    LogPrintf("Opening Direct3D window for cutscenes failed!");
    return 0;
  }
  sD.sgfWindowOpen = 1;
  sD.cutscene = 1;
  return 1;
}

void Direct3DClearRenderSurface() {
  // On the cutscene display there is no back buffer, so the visible surface itself is cleared.
  PlatD3DSurface* target = sD.back ? sD.back : sD.primary;
  if (!target) return;
  PlatD3DSurfaceDesc d;
  if (PlatD3DLock(target, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY) != D3D_OK) {
    LogPrintf("Failed to lock render surface for clear");
    return;
  }
  // Zero bytes are black at each of the depths used, so the pixel size does not matter here. The
  // height check keeps the loop inside a surface shorter than the screen.
  for (i32 y = 0; y < gD3DScreenHeight && y < static_cast<i32>(d.height); ++y)
    std::memset(static_cast<u8*>(d.surface) + static_cast<std::size_t>(y) * d.pitch, 0, static_cast<u32>(d.pitch));
  PlatD3DUnlock(target);
}

// Copies raw bytes without conversion, so both surfaces must share a pixel format, as those built
// from TextureDesc do.
void Direct3DCopySurface(PlatD3DSurface* destination, PlatD3DSurface* source, u32 rows) {
  PlatD3DSurfaceDesc from, to;
  if (PlatD3DLock(source, &from, DDLOCK_WAIT | DDLOCK_WRITEONLY) != D3D_OK) {
    LogPrintf("Failed to lock source surface");
    return;
  }
  if (PlatD3DLock(destination, &to, DDLOCK_WAIT | DDLOCK_WRITEONLY) != D3D_OK) {
    LogPrintf("Failed to lock dest surface");
    // The source is already locked at this point and must not stay so on the early return.
    PlatD3DUnlock(source);
    return;
  }
  // The smaller pitch keeps both the read and the write within their own rows.
  const u32 bytes = static_cast<u32>(from.pitch < to.pitch ? from.pitch : to.pitch);
  // Rows past either surface's end are not there to copy.
  const u32 n = rows < from.height ? (rows < to.height ? rows : to.height) : (from.height < to.height ? from.height : to.height);
  for (u32 y = 0; y < n; ++y)
    std::memcpy(static_cast<u8*>(to.surface) + static_cast<std::size_t>(y) * to.pitch,
                static_cast<const u8*>(from.surface) + static_cast<std::size_t>(y) * from.pitch, bytes);
  PlatD3DUnlock(source);
  PlatD3DUnlock(destination);
}

namespace {

// Staging and device textures share this one 16-bit format, which lets rows be copied between them
// unchanged.
PlatD3DSurfaceDesc TextureDesc(u32 caps, u32 width, u32 height) {
  PlatD3DSurfaceDesc d;
  d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.caps = caps;
  d.width = width;
  d.height = height;
  d.format = PlatD3DFormat1555();
  return d;
}

}  // namespace

u32 Direct3DCreateMemorySurface(PlatD3DSurface** surface, u32 width, u32 height) {
  const PlatD3DSurfaceDesc d = TextureDesc(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, width, height);
  const PlatDDResult r = PlatD3DCreateSurface(sD.dd, &d, surface);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("CreateSurface (memory surface)", r);
    return 0;
  }
  return 1;
}

u32 Direct3DCreateDeviceSurface(PlatD3DSurface** surface, u32 width, u32 height) {
  // Unless the memory plan uses AGP, local video memory is demanded explicitly, so a full card
  // refuses the texture instead of placing it in AGP memory.
  const u32 caps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | (sD.agpInUse ? 0u : DDSCAPS_LOCALVIDMEM) | DDSCAPS_OPAQUE;
  const PlatD3DSurfaceDesc d = TextureDesc(caps, width, height);
  const PlatDDResult r = PlatD3DCreateSurface(sD.dd, &d, surface);
  if (r != D3D_OK) {
    if (r != DDERR_OUTOFVIDEOMEMORY) Direct3DLogError("CreateSurface (device surface)", r);
    return 0;
  }
  return 1;
}

// The entries are matched by position, counted from 0: Direct3DSetAmbientColor is slot 30.
// Swapping two functions of the same signature would compile and silently call the wrong one.
RendererInterface gtDirect3DRenderer = {
    InitializeSlot,
    Direct3DOpenDisplay,
    Direct3DShutdown,
    Direct3DCreateDisplay,
    Direct3DReleaseDisplay,
    Direct3DSetMinimized,
    Direct3DBeginScene,
    Direct3DEndScene,
    Direct3DPresentFrame,
    Direct3DSetResolution,
    Direct3DReadFrameBuffer,
    Direct3DSetFullScreen,
    SetOptionSlot,
    Direct3DSetCutsceneMode,
    Direct3DPlayCutscene,
    Direct3DIsCutscenePlaying,
    Direct3DVideoOpen,
    Direct3DVideoDrawFrame,
    Direct3DVideoClose,
    Direct3DGetCacheStats,
    Direct3DGetScreenSize,
    Direct3DSetViewScale,
    Direct3DSetGamma,
    Direct3DIsGammaSupported,
    Direct3DPerspectiveSetCenter,
    Direct3DPerspectiveProject,
    Direct3DPerspectiveProjectScaled,
    Direct3DPerspectiveResetScale,
    Direct3DSetPalette,
    Direct3DSetColorTables,
    Direct3DSetAmbientColor,
    Direct3DDrawFloorBlock,
    Direct3DDrawImagePerspective,
    Direct3DDrawImage,
    Direct3DDrawImageRecolored,
    Direct3DDrawImageRows,
    Direct3DDrawShadow,
    Direct3DDrawImageOutline,
    Direct3DDrawImageClipped,
    Direct3DDrawTile,
    Direct3DDrawTileAlpha,
    Direct3DDrawTileBlended,
    Direct3DDrawDiamondFrame,
    Direct3DDrawRectFrame,
    Direct3DFillRectSolid,
    Direct3DDrawDot,
    Direct3DDrawFilledRect,
    Direct3DDrawFilledRectAlpha,
    Direct3DDrawLine,
    Direct3DClearScreen,
    Direct3DDebugPrintf,
    Direct3DDebugDrawLightGrid,
    Direct3DDrawRawBlock,
    Direct3DFlushTextureCaches,
};

FrontDisplaySettings* Direct3DSettings() { return sD.settings; }
const u8* Direct3DColorTable(u32 n) { return n < COLOR_TABLE_COUNT ? sD.colorTables[n] : nullptr; }

// image holds rows exactly width bytes apart. If the staging lock fails, the texture is still
// updated, from whatever the staging surface held before.
void Direct3DUploadStaging(PlatD3DSurface* staging, PlatD3DSurface* texture, const u8* image, u32 width, u32 rows) {
  PlatD3DSurfaceDesc d;
  PlatDDResult r = PlatD3DLock(staging, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY);
  if (r != D3D_OK) {
    Direct3DLogDDrawError("Failed to lock memory surface", r);
  } else {
    // The pitch is divided by two below to count texels, so a smaller one would give a step of 0.
    if (!(d.flags & DDSD_PITCH) || d.pitch < 2 || !d.surface) ERROR_HALT(__LINE__);
    // Clips to the staging surface, while the source still advances by the full width: a 300-wide
    // image on a 256-wide surface loses its last 48 columns and stays aligned.
    const u32 w = width < d.width ? width : d.width, n = rows < d.height ? rows : d.height;
    for (u32 y = 0; y < n; ++y)
      Direct3DConvertRows(image + static_cast<std::size_t>(y) * width,
                          reinterpret_cast<u16*>(static_cast<u8*>(d.surface) + static_cast<std::size_t>(y) * d.pitch),
                          w, 1, static_cast<u32>(d.pitch) / 2);
    r = PlatD3DUnlock(staging);
    if (r != D3D_OK) Direct3DLogDDrawError("Failed to unlock memory surface", r);
  }
  if (gD3DDevice.flags & D3D_FLAG_LOCKS) {
    Direct3DCopySurface(texture, staging, rows);
    return;
  }
  r = PlatD3DLoadTexture(texture, staging);
  if (r != D3D_OK) Direct3DLogError("Texture load failed!", r);
}

u32 Direct3DIsDisplayOpen() { return sD.sgfWindowOpen; }
u32 Direct3DIsCutsceneDisplay() { return sD.cutscene; }
u32 Direct3DIsGameScreen() { return sD.gameScreen; }
u32 Direct3DIsMinimized() { return sD.minimized; }
bool Direct3DAgpInUse() { return sD.agpInUse; }
// Null before Direct3DOpenDisplay and after Direct3DShutdown; unlike Pause, this does not halt.
PlatCritSect* Direct3DPauseSection() { return sD.pcsPause; }
PlatD3DSurface* Direct3DPrimary() { return sD.primary; }
PlatD3DSurface* Direct3DBackBuffer() { return sD.back; }
