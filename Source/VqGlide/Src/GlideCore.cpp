// The Glide renderer's core: the library binding, start and shut-down, the
// window at its two resolutions, the frame protocol, gamma, options, the
// palette and colour tables, the light colours and the rendering-state cache.
#include <cstdlib>
#include <cstring>
#include <new>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MathText.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatGl.h"
#include "Platform/PlatModule.h"
#include "Tessel/KMem.h"
#include "VqGlide/Src/Glide.h"
#include "VqGlide/Src/GlideLocal.h"

// Binds the board library at run time and runs the renderer from start to shut-down through the
// slot table at the end. GlideInitialize loads the library, GlideOpenDisplay starts it and builds
// the tables, and GlideCreateDisplay opens the window and plans texture memory. A scene then holds
// the pause section from GlideBeginScene to GlideEndScene, so that minimizing on another thread
// waits for it. Drawing state goes through small setters that skip a call when gGlide already
// records that mode. GlideShutdown undoes it all and also runs at exit.
GlideApi gGr = {};
GlideState gGlide = {};

namespace {

// The order must match the members of GlideApi, since the addresses are copied over it as one
// block. The number after @ is the byte count of the arguments in the 32-bit stdcall convention,
// so _grTexSource@16 takes four.
const char* const kEntryNames[45] = {
    "_guGammaCorrectionRGB@12", "_grDrawPoint@4", "_grDrawLine@8", "_grDrawTriangle@12", "_grVertexLayout@12",
    "_grDrawVertexArray@12", "_grDrawVertexArrayContiguous@16", "_grBufferClear@12", "_grBufferSwap@4",
    "_grFinish@0", "_grSstWinOpen@28", "_grSstWinClose@4", "_grSstSelect@4", "_grAlphaBlendFunction@16",
    "_grAlphaCombine@20", "_grChromakeyMode@4", "_grChromakeyValue@4", "_grClipWindow@16", "_grColorCombine@20",
    "_grColorMask@8", "_grConstantColorValue@4", "_grDepthBufferFunction@4", "_grDepthBufferMode@4",
    "_grDepthMask@4", "_grDitherMode@4", "_grLoadGammaTable@16", "_grGet@12", "_grGetString@4",
    "_grGetProcAddress@4", "_grEnable@4", "_grDisable@4", "_grCoordinateSpace@4", "_grTexTextureMemRequired@8",
    "_grTexMinAddress@4", "_grTexMaxAddress@4", "_grTexSource@16", "_grTexCombine@28", "_grTexFilterMode@12",
    "_grTexDownloadMipMap@16", "_grTexDownloadTable@8", "_grTexMipMapMode@12", "_grLfbLock@24", "_grLfbUnlock@8",
    "_grGlideInit@0", "_grGlideShutdown@0",
};

// The section exists only between GlideOpenDisplay and GlideShutdown; use outside that span halts
// with the caller's line.
PlatCritSect* Pause(int line) {
  if (!gGlide.pcsPause) ERROR_HALT(line);
  return gGlide.pcsPause;
}

void ResetState() {
  gGlide.firstOpen = 1;
  // No unit has the number -1, so the first GlideSetTextureUnit is sent to the board; a zeroed
  // field would pass for unit 0 already set.
  gGlide.cachedUnit = -1;
  gGlide.ambient[0] = gGlide.ambient[1] = gGlide.ambient[2] = 255;
}
// Runs ResetState during static initialization, after gGlide, which is defined earlier in the same
// file.
const bool kStateReady = (ResetState(), true);

u32 GlideLoadLibrary() {
  PlatModuleHandle library = PlatModuleLoad("glide3x.dll");
  if (!library) return 0;
  void* entries[45];
  for (u32 i = 0; i < 45; ++i) {
    entries[i] = PlatModuleSymbol(library, kEntryNames[i]);
    // A library that lacks an entry is not one this renderer can use.
    if (!entries[i]) ErrorHaltWithReason(kEntryNames[i], "", GetReturnAddress(), __LINE__);
  }
  std::memcpy(&gGr, entries, sizeof(gGr));
  gGlide.library = library;
  return 1;
}

// The settings are read at each swap, so a change of vsync counts from the next one, and the
// caller's structure must outlive the renderer. An interval of 1 waits for a vertical retrace, 0
// does not.
void SwapBuffers() { gGr.grBufferSwap(gGlide.settings && gGlide.settings->vsync ? 1 : 0); }

void ShutdownAtExit();

// ---- slots -------------------------------------------------------------------------------

u32 GlideInitialize(void*) {
  if (!GlideLoadLibrary()) return 0;
  i32 boards = 0;
  // grGet returns the number of bytes it wrote, so anything but 4 means that there is no answer.
  if (gGr.grGet(GR_NUM_BOARDS, 4, &boards) != 4) boards = 0;
  gGlide.boardCount = boards;
  static bool logged = false;
  if (!logged && !PlatGlideIsRecording()) {
    logged = true;
    LogPrintf("%s", PlatGlProbeLine().c_str());
  }
  return boards > 0 ? 1 : 0;
}

u32 GlideShutdown();

u32 GlideOpenDisplay(FrontDisplaySettings* settings, SoftwareBlitCallbacks* callbacks) {
  if (gGlide.sgfInitialized) ERROR_HALT(__LINE__);
  // GlideInitialize must have succeeded first, as every board call goes through the pointers it
  // loaded.
  if (!gGlide.library) ERROR_HALT(__LINE__);
  gGlide.settings = settings;
  gGlide.callbacks = callbacks;
  GlideTileInit();
  GlidePerspectiveInit();
  gGlide.lightTable = static_cast<u8*>(MEM_ALLOC(65536));
  gGr.grGlideInit();
  gGlide.sgfInitialized = 1;
  gGr.grSstSelect(0);
  // Registered once per process, however often the display is opened and shut down.
  if (!gGlide.exitHook) {
    gGlide.exitHook = true;
    std::atexit(ShutdownAtExit);
  }
  // One row per light level, one column per colour value: level 128 and value 200 give 25600 / 255
  // = 100, and level 255 leaves the value as it is.
  for (u32 l = 0; l < 256; ++l)
    for (u32 c = 0; c < 256; ++c) gGlide.lightTable[l * 256 + c] = static_cast<u8>(l * c / 255);
  GlidePerspectiveBuildTable();
  // Constructed in pool memory, which is why GlideShutdown calls the destructor by hand before
  // freeing it.
  gGlide.pcsPause = new (MEM_ALLOC(sizeof(PlatCritSect))) PlatCritSect;
  return 1;
}

// May run twice, once by the caller and again at exit; each part is guarded by a flag or pointer
// that the first run clears.
u32 GlideShutdown() {
  if (gGlide.sgfInitialized) {
    // The window closes before the library shuts down, and the module is freed last, because both
    // steps still call into it.
    GlideCloseWindow();
    gGr.grGlideShutdown();
    GlideTileShutdown();
    GlidePerspectiveFree();
    MEM_FREE(gGlide.lightTable);
    gGlide.lightTable = nullptr;
    gGlide.sgfInitialized = 0;
  }
  if (gGlide.pcsPause) {
    gGlide.pcsPause->~PlatCritSect();
    MEM_FREE(gGlide.pcsPause);
    gGlide.pcsPause = nullptr;
  }
  if (gGlide.library) PlatModuleFree(gGlide.library);
  gGlide.library = nullptr;
  gGlide.minimized = 0;
  gGlide.inScene = 0;
  return 1;
}

void ShutdownAtExit() { GlideShutdown(); }

void ClearAndSwap() {
  gGr.grBufferClear(0, 0, 0);
  SwapBuffers();
}

u32 GlideCreateDisplay(PlatHwnd window, u32 id) {
  // An open window is left as it is, even if the id differs; a change of size goes through
  // GlideSetResolution.
  if (gGlide.sgfWindowOpen) return 1;
  if (!GlideOpenWindow(window, id)) return 0;
  ClearAndSwap();
  return 1;
}

u32 GlideReleaseDisplay() { return GlideCloseWindow(); }

void GlideSetMinimized(PlatHwnd window, u32 id, u32 minimized) {
  // The same section a scene holds, so another thread cannot close the window in the middle of
  // drawing.
  PlatCritSectLock lock(*Pause(__LINE__));
  if (minimized) {
    GlideCloseWindow();
    gGlide.minimized = 1;
  } else {
    GlideCreateDisplay(window, id);
    gGlide.minimized = 0;
  }
}

u32 GlideBeginScene(u32 clear, u8 red, u8 green, u8 blue) {
  // Refused before the section is entered, so a scene that returns 0 holds nothing. One that
  // returns 1 must be ended, or the section stays held.
  if (gGlide.minimized) return 0;
  gGlide.inScene = 1;
  Pause(__LINE__)->Enter();
  // The window is opened in RGBA order, so red sits in the top byte and the low byte is alpha.
  if (clear) gGr.grBufferClear(static_cast<u32>(red) << 24 | static_cast<u32>(green) << 16 | static_cast<u32>(blue) << 8, 0, 0);
  // Zero matches none of the modes that send state, so the first setter call of the scene reaches
  // the board whatever was set before.
  gGlide.cachedColor = gGlide.cachedAlpha = gGlide.cachedFilter = 0;
  gGr.grChromakeyMode(GR_CHROMAKEY_ENABLE);
  gGlide.ambient[0] = gGlide.ambient[1] = gGlide.ambient[2] = 255;
  return 1;
}

u32 GlideEndScene() {
  PlatCritSect* pause = Pause(__LINE__);
  // Only a scene that entered the section leaves it.
  if (gGlide.inScene) pause->Leave();
  gGlide.inScene = 0;
  return 1;
}

u32 GlidePresentFrame() {
  SwapBuffers();
  PlatGlideRecordPresented();
  return 1;
}

// Restarts the library as well as the window. The light table, perspective table and pause section
// are not touched.
u32 GlideSetResolution(PlatHwnd window, u32 id) {
  GlideCloseWindow();
  gGr.grGlideShutdown();
  gGr.grGlideInit();
  gGr.grSstSelect(0);
  if (!GlideOpenWindow(window, id)) return 0;
  ClearAndSwap();
  return 1;
}

u32 GlideReadFrameBuffer(u8* rgb) {
  if (!rgb) return 0;
  GrLfbInfo info{};
  // The library requires the size to be filled in before the lock.
  info.size = sizeof(info);
  if (!gGr.grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT, 0, &info))
    return 0;
  const u8* row = static_cast<const u8*>(info.lfbPtr);
  // Rows are stepped by the stride reported by the lock, which may exceed the visible width. The
  // caller's buffer needs width * height * 3 bytes, 921600 at 640x480.
  for (i32 y = 0; y < gGlide.height; ++y, row += info.strideInBytes) {
    const u16* p = reinterpret_cast<const u16*>(row);
    for (i32 x = 0; x < gGlide.width; ++x) {
      // A pixel is 5-6-5 bits, and the modulo drops the bits of the higher channels. White,
      // 0xFFFF, gives 248, 252, 248, as the low bits are not filled.
      const u32 v = p[x];
      *rgb++ = static_cast<u8>((v >> 11) * 8);
      *rgb++ = static_cast<u8>(((v >> 5) * 4) % 256);
      *rgb++ = static_cast<u8>((v * 8) % 256);
    }
  }
  gGr.grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER);
  return 1;
}

u32 GlideSetFullScreen(u32) { return 0; }

u32 GlideSetOption(u32 option, std::uintptr_t value) {
  if (option == 10) {
    // For option 10 the value is an address that receives the scene flag; for option 11 it is the
    // number itself.
    if (value) *reinterpret_cast<u32*>(value) = gGlide.inScene;
    return 1;
  }
  if (option == 11) {
    // Only stored here; it takes effect at the next GlideSetGamma.
    gGlide.contrast = static_cast<i32>(value);
    return 1;
  }
  return 0;
}

void GlideSetGamma(u32 gamma);

u32 GlideSetCutsceneMode() {
  if (gGlide.minimized) return 0;
  // The handle is passed by value, so it survives GlideCloseWindow setting gGlide.window to zero.
  // Id 0 is the 640x480 window with floor caches.
  if (!GlideSetResolution(gGlide.window, 0)) return 0;
  GlideSetGamma(100);
  return 1;
}

u32 GlideIsCutscenePlaying() { return gGlide.cutscenePlaying; }

RendererCacheStats* GlideGetCacheStats() { return &gtGlideCacheStats; }

void GlideGetScreenSize(i32* width, i32* height) {
  if (width) *width = gGlide.width;
  if (height) *height = gGlide.height;
}

void GlideSetViewScale(i32) {}

void GlideSetGamma(u32 gamma) {
  // Without contrast the board's own gamma call is enough, in hundredths: 150 becomes 1.5.
  if (gGlide.contrast <= 0) {
    const float g = static_cast<float>(gamma) / 100.0f;
    gGr.guGammaCorrectionRGB(g, g, g);
    return;
  }
  i32 entries = 0, bits = 0;
  if (gGr.grGet(GR_GAMMA_TABLE_ENTRIES, 4, &entries) != 4 || gGr.grGet(GR_BITS_GAMMA, 4, &bits) != 4) return;
  // Bounds the allocation and the shift below. Failure here or above leaves the gamma already in
  // force.
  if (entries <= 0 || entries > 65536 || bits <= 0 || bits > 16) return;
  u32* table = static_cast<u32*>(KMemAlloc(static_cast<u32>(entries) * 4, __FILE__, __LINE__, 0));
  if (!table) return;
  // The ramp takes a contrast of 0 to 100; a setting beyond takes the nearest.
  const double contrast = gGlide.contrast > 100 ? 100.0 : static_cast<double>(gGlide.contrast);
  const i32 g = gamma > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<i32>(gamma);
  // The last argument is the largest output value, 255 for 8 bits. One ramp serves red, green and
  // blue.
  GammaRampBuild(g, table, contrast, 4, entries, (1u << bits) - 1);
  gGr.grLoadGammaTable(static_cast<u32>(entries), table, table, table);
  KMemFree(table, __FILE__, __LINE__, 0);
}

u32 GlideIsGammaSupported() { return 1; }

void GlideSetPalette(const PaletteEntry* palette) {
  // Without an open window the palette is not even stored, so it has to be set after the open.
  if (!gGlide.sgfWindowOpen || !palette) return;
  for (u32 i = 0; i < 256; ++i)
    gGlide.palette[i] = 0xFF000000u + palette[i].red * 65536u + palette[i].green * 256u + palette[i].blue;
  gGr.grTexDownloadTable(GR_TEXTABLE_PALETTE, gGlide.palette);
}

void GlideSetColorTables(const u8* const* tables) {
  // Only the pointers are kept, so the tables must live as long as they are in use. A null
  // argument clears them all.
  for (u32 i = 0; i < COLOR_TABLE_COUNT; ++i) gGlide.colorTables[i] = tables ? tables[i] : nullptr;
}

void GlideSetAmbientColor(u8 red, u8 green, u8 blue) {
  // Lasts until the next GlideBeginScene, which puts back full white.
  gGlide.ambient[0] = red;
  gGlide.ambient[1] = green;
  gGlide.ambient[2] = blue;
}

}  // namespace

// ---- window ------------------------------------------------------------------------------

u32 GlideOpenWindow(PlatHwnd window, u32 id) {
  if (gGlide.sgfWindowOpen) ERROR_HALT(__LINE__);
  GlideDebugFontCreate();
  const i32 resolution = id == 0 ? GR_RESOLUTION_640x480 : GR_RESOLUTION_800x600;
  gGlide.width = id == 0 ? 640 : 800;
  gGlide.height = id == 0 ? 480 : 600;
  // Id 2 is the 800x600 window with floor caches. The flag must be set before the plan, which
  // divides memory by it.
  gGlide.floorCaches = id == 0 || id == 2 ? 1 : 0;
  gGlide.window = window;
  const u32 context =
      gGr.grSstWinOpen(window, resolution, GR_REFRESH_60Hz, GR_COLORFORMAT_RGBA, GR_ORIGIN_UPPER_LEFT, 2, 0);
  if (!context) {
    LogPrintf("Opening Glide window failed!");
    // The masks go with the failed open, so the next open builds them anew.
    GlideDebugFontDestroy();
    return 0;
  }
  gGlide.context = context;
  gGlide.sgfWindowOpen = 1;
  // The facts about the board are asked once, at the first window that opens, and kept through
  // later opens and shut-downs.
  if (gGlide.firstOpen) {
    gGlide.firstOpen = 0;
    i32 v = 0;
    gGlide.tmuCount = gGr.grGet(GR_NUM_TMU, 4, &v) == 4 ? (v >= 3 ? 3 : v) : 0;
    v = 0;
    gGlide.textureAlign = gGr.grGet(GR_TEXTURE_ALIGN, 4, &v) == 4 ? static_cast<u32>(v) : 0;
    v = 0;
    gGlide.uma = gGr.grGet(GR_MEMORY_UMA, 4, &v) == 4 && v != 0 ? 1 : 0;
  }
  if (gGlide.tmuCount <= 0) return 0;
  gGr.grCoordinateSpace(GR_WINDOW_COORDS);
  gGr.grVertexLayout(GR_PARAM_XY, 0, GR_PARAM_ENABLE);
  gGr.grVertexLayout(GR_PARAM_Q0, 12, GR_PARAM_ENABLE);
  gGr.grVertexLayout(GR_PARAM_ST0, 16, GR_PARAM_ENABLE);
  // Both units read the same offsets, so one set of texture coordinates serves whichever unit
  // holds the texture.
  if (gGlide.tmuCount >= 2) {
    gGr.grVertexLayout(GR_PARAM_Q1, 12, GR_PARAM_ENABLE);
    gGr.grVertexLayout(GR_PARAM_ST1, 16, GR_PARAM_ENABLE);
  }
  gGr.grVertexLayout(GR_PARAM_PARGB, 8, GR_PARAM_ENABLE);
  gGr.grDepthMask(0);
  gGr.grColorMask(1, 0);
  if (gGlide.cachedUnit != 0) GlideSetTextureUnit(0);
  // Set on every open without regard to the cached unit, because a new window does not keep the
  // old one's state.
  for (i32 tmu = 0; tmu < (gGlide.tmuCount >= 2 ? 2 : 1); ++tmu) {
    gGr.grTexFilterMode(tmu, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED);
    gGr.grTexCombine(tmu, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_FUNCTION_LOCAL,
                     GR_COMBINE_FACTOR_ZERO, 0, 0);
  }
  // In RGBA order this is black, the colour dropped while the chroma key is on.
  gGr.grChromakeyValue(0x000000FF);
  return GlidePlanTextureMemory();
}

u32 GlideCloseWindow() {
  if (!gGlide.sgfWindowOpen) return 1;
  gGlide.sgfWindowOpen = 0;
  // Waits for the board to finish pending drawing before the textures it may use are given up.
  gGr.grFinish();
  GlideReleaseCaches();
  GlideSpriteShutdown();
  // Closing is tried up to 100 times, then the close goes on regardless.
  for (int tries = 0; tries < 100 && !gGr.grSstWinClose(gGlide.context); ++tries) {
  }
  GlideDebugFontDestroy();
  gGlide.window = 0;
  return 1;
}

// ---- the rendering-state cache --------------------------------------------------------

void GlideSetColorMode(u32 mode) {
  if (mode == gGlide.cachedColor) return;
  gGlide.cachedColor = mode;
  // Mode 1 multiplies the texture by the vertex colour, which carries the light; mode 2 draws the
  // constant colour alone.
  if (mode == 1)
    gGr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                       GR_COMBINE_OTHER_TEXTURE, 0);
  else if (mode == 2)
    gGr.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                       GR_COMBINE_OTHER_CONSTANT, 0);
}

void GlideSetAlphaMode(u32 mode) {
  if (mode == gGlide.cachedAlpha) return;
  gGlide.cachedAlpha = mode;
  if (mode < 1 || mode > 4) return;
  // Mode 1 yields no alpha, while the other modes take it from the constant colour, which sets the
  // opacity in mode 4.
  gGr.grAlphaCombine(mode == 1 ? GR_COMBINE_FUNCTION_ZERO : GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO,
                     GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_CONSTANT, 0);
  switch (mode) {
    case 1: gGr.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO, GR_BLEND_ZERO); break;
    case 2: gGr.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO); break;
    // Source colour becomes a factor on what is already there: a source of 128 over 200 leaves
    // about 100. Mode 2 above adds the two instead.
    case 3: gGr.grAlphaBlendFunction(GR_BLEND_ZERO, GR_BLEND_SRC_COLOR, GR_BLEND_ZERO, GR_BLEND_ZERO); break;
    default:
      gGr.grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ZERO, GR_BLEND_ZERO);
      break;
  }
}

void GlideSetFilterMode(u32 mode) {
  if (mode == gGlide.cachedFilter) return;
  gGlide.cachedFilter = mode;
  if (mode != 1 && mode != 2) return;
  const u32 filter = mode == 1 ? GR_TEXTUREFILTER_POINT_SAMPLED : GR_TEXTUREFILTER_BILINEAR;
  gGr.grTexFilterMode(GR_TMU0, filter, filter);
  if (gGlide.tmuCount >= 2) gGr.grTexFilterMode(GR_TMU1, filter, filter);
}

void GlideSetTextureUnit(i32 unit) {
  if (unit == gGlide.cachedUnit) return;
  gGlide.cachedUnit = unit;
  // Unit 0 either shows its own texture or passes on the result of unit 1 unchanged. Unit 1 keeps
  // the setting made at window open.
  if (unit == 0)
    gGr.grTexCombine(GR_TMU0, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_FUNCTION_LOCAL,
                     GR_COMBINE_FACTOR_ZERO, 0, 0);
  else
    gGr.grTexCombine(GR_TMU0, GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE,
                     GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, 0, 0);
}

void GlideChromakey(u32 on) { gGr.grChromakeyMode(on ? GR_CHROMAKEY_ENABLE : GR_CHROMAKEY_DISABLE); }

// Turns 0xFFRRGGBB into the 0xRRGGBB00 order of the window; the top byte falls off in the shift.
u32 GlidePaletteColor(u32 index) { return gGlide.palette[index & 0xFF] << 8; }

void GlideVertexColorFromLevel(GlideVertex* v, u32 level) {
  // Picks the row for the level, then looks up each ambient channel in it. Level 128 under white
  // ambient gives 0xFF808080. The table exists only while the display is open.
  const u8* t = gGlide.lightTable + (level & 0xFF) * 256;
  v->color = 0xFF000000u + t[gGlide.ambient[0]] * 65536u + t[gGlide.ambient[1]] * 256u + t[gGlide.ambient[2]];
}

void GlideVertexColorFromLight(GlideVertex* v, u32 light) {
  // The light carries its level in the low byte, then red, green and blue: 0x0000FF80 is level 128
  // of pure red and gives 0xFF800000.
  const u8* t = gGlide.lightTable + (light & 0xFF) * 256;
  v->color = 0xFF000000u + t[(light >> 8) & 0xFF] * 65536u + t[(light >> 16) & 0xFF] * 256u + t[light >> 24];
}

// Filled by position, so the order must follow the members of RendererInterface.
RendererInterface gtGlideRenderer = {
    GlideInitialize,
    GlideOpenDisplay,
    GlideShutdown,
    GlideCreateDisplay,
    GlideReleaseDisplay,
    GlideSetMinimized,
    GlideBeginScene,
    GlideEndScene,
    GlidePresentFrame,
    GlideSetResolution,
    GlideReadFrameBuffer,
    GlideSetFullScreen,
    GlideSetOption,
    GlideSetCutsceneMode,
    GlidePlayCutscene,
    GlideIsCutscenePlaying,
    GlideVideoOpen,
    GlideVideoDrawFrame,
    GlideVideoClose,
    GlideGetCacheStats,
    GlideGetScreenSize,
    GlideSetViewScale,
    GlideSetGamma,
    GlideIsGammaSupported,
    GlidePerspectiveSetCenter,
    GlidePerspectiveProject,
    GlidePerspectiveProjectScaled,
    GlidePerspectiveResetScale,
    GlideSetPalette,
    GlideSetColorTables,
    GlideSetAmbientColor,
    GlideDrawFloorBlock,
    GlideDrawImagePerspective,
    GlideDrawImage,
    GlideDrawImageRecolored,
    GlideDrawImageRows,
    GlideDrawShadow,
    GlideDrawImageOutline,
    GlideDrawImageClipped,
    GlideDrawTile,
    GlideDrawTileAlpha,
    GlideDrawTileBlended,
    GlideDrawDiamondFrame,
    GlideDrawRectFrame,
    GlideFillRectSolid,
    GlideDrawDot,
    GlideDrawFilledRect,
    GlideDrawFilledRectAlpha,
    GlideDrawLine,
    GlideClearScreen,
    GlideDebugPrintf,
    GlideDebugDrawLightGrid,
    GlideDrawRawBlock,
    GlideFlushTextureCaches,
};

// Null before GlideOpenDisplay and after GlideShutdown, as is the light table below.
PlatCritSect* GlidePauseSection() { return gGlide.pcsPause; }
u32 GlideIsWindowOpen() { return gGlide.sgfWindowOpen; }
u32 GlideFloorCachesOn() { return gGlide.floorCaches; }
i32 GlideTmuCount() { return gGlide.tmuCount; }
const u32* GlidePaletteTable() { return gGlide.palette; }
const u8* GlideLightTableBytes() { return gGlide.lightTable; }
