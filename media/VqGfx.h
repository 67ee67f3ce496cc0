// The graphics front: the renderer table and its choice by video mode, the
// display settings and blit callbacks handed to the renderer, and the wrappers
// through which the rest of the program reaches the current renderer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"
#include "media/VqCMPColor.h"

struct CelContext;
struct TileHandle;
struct PlatVideoHandle;

// A video control's panel, kept by the control and handed to the renderer's
// video slots: the open video (none for a picture), its kind ('s' a video,
// 'p' a picture, 0 nothing), the left column and the row below its bottom.
struct VideoRecord {
  PlatVideoHandle* handle;
  u8 kind;
  i32 x;
  i32 y;
};

// The hardware renderers' texture cache statistics (GetCacheStats): the sizes
// they plan and counters the client's debug display reads.
struct RendererCacheStats {
  u32 floorBytes, floorMisses;
  u32 subtileBytes, subtileMisses;
  u32 spriteBytes[3];  // large, medium, small
  u32 spriteMisses[3];
  u32 spriteAccesses[3];
};
static_assert(sizeof(RendererCacheStats) == 13 * 4);

// The renderer choice: 1 GDI (windowed), 3 DirectDraw, 4 Glide, 6 Direct3D;
// 5 names OpenGL in messages and styles but has no renderer; 0, 2 and 7 none.
// Modes 4 and above are the hardware modes, the only ones with perspective.
using VideoMode = u32;
inline constexpr u32 VIDEO_MODE_COUNT = 8;

// {left, top, right, bottom}.
struct GfxRect {
  i32 left, top, right, bottom;
};
// The clip rectangle of DrawImageClipped: {left, right, top, bottom}.
struct GfxClipRect {
  i32 left, right, top, bottom;
};
struct GfxPoint {
  i32 x, y;
};

// Owned by the front and handed by pointer to OpenDisplay; renderers read the
// fields when they need them, so a change by the front takes effect at once.
struct FrontDisplaySettings {
  u32 perspectiveOn;       // the user's switch
  u32 perspectiveCapable;  // forced to 0 below mode 4
  u32 lightQuality;        // nonzero: reduced lighting
  u32 gamma;               // last value given to SetGamma
  u32 vsync;               // wait for the retrace when presenting
  u32 blendedShadows;      // blend shadows at alpha 192
};
static_assert(sizeof(FrontDisplaySettings) == 24);

// The front's tile blitters; only the software renderers call them.
struct SoftwareBlitCallbacks {
  // The 8-bit frame (null when none), bytes per row, rows, 0.
  void (*SetBlitTarget)(u8* frame, u32 pitch, u32 height, u32 zero);
  void (*BlitRleBlock)(const u8* block, i32 x, i32 y);
  void (*BlitRleBlockLit)(const u8* block, i32 x, i32 y, u8 light);
  void (*BlitFloorBlock)(TileHandle* tile, i32 x, i32 y, const void* lightGrid);
  void (*BlitTileBlock)(const u8* block, i32 x, i32 y, const u32* cornerLights);  // four lights 0-255
  void (*BlitRleBlockBlended)(const u8* block, i32 x, i32 y, u8 alpha);
  void (*BlitTileBlockBlended)(const u8* block, i32 x, i32 y, const u32* cornerLights, u8 alpha);
};
static_assert(sizeof(SoftwareBlitCallbacks) == 7 * sizeof(void*));

// The 54 operations of a renderer, in slot order. Every renderer fills all of
// them; an unsupported one is an empty function (0 where a result is due).
// Only the front calls them; slots answer 1 for success and 0 for failure.
struct RendererInterface {
  u32 (*Initialize)(void* instance);                                          // 0: prepare the library
  u32 (*OpenDisplay)(FrontDisplaySettings* settings, SoftwareBlitCallbacks* callbacks);  // 1: keep both, make pcsPause
  u32 (*Shutdown)();                                                          // 2: close and release everything
  u32 (*CreateDisplay)(PlatHwnd window, u32 resolution);                      // 3: attach to the main window
  u32 (*ReleaseDisplay)();                                                    // 4: drop the display objects
  void (*SetMinimized)(PlatHwnd window, u32 resolution, u32 minimized);       // 5: under pcsPause
  u32 (*BeginScene)(u32 clear, u8 red, u8 green, u8 blue);                    // 6: 0 while minimised
  u32 (*EndScene)();                                                          // 7: leaves pcsPause
  u32 (*PresentFrame)();                                                      // 8: show the frame
  u32 (*SetResolution)(PlatHwnd window, u32 resolution);                      // 9: reopen at another id
  u32 (*ReadFrameBuffer)(u8* rgb);                                            // 10: width x height x 3, top down
  u32 (*SetFullScreen)(u32 fullScreen);                                       // 11: 0 everywhere
  u32 (*SetOption)(u32 option, std::uintptr_t value);                         // 12: 8 windowed, 10 scene flag, 11 contrast
  u32 (*SetCutsceneMode)();                                                   // 13
  void (*PlayCutscene)(const char* file, u32 scaling, void (*perPass)());     // 14
  u32 (*IsCutscenePlaying)();                                                 // 15
  void (*VideoOpen)(const char* file, VideoRecord* video, u8 kind);           // 16: 's' video, 'p' picture
  void (*VideoDrawFrame)(VideoRecord* video);                                 // 17
  void (*VideoClose)(VideoRecord* video);                                     // 18
  RendererCacheStats* (*GetCacheStats)();                                     // 19: null in software
  void (*GetScreenSize)(i32* width, i32* height);                             // 20
  void (*SetViewScale)(i32 scale);                                            // 21: 8.8
  void (*SetGamma)(u32 gamma);                                                // 22
  u32 (*IsGammaSupported)();                                                  // 23
  void (*PerspectiveSetCenter)(i32 x, i32 y);                                 // 24: 16.16 world
  void (*PerspectiveProject)(i32 x, i32 y, i32 height, i32* screenX, i32* screenY);  // 25
  i32 (*PerspectiveProjectScaled)(i32 x, i32 y, i32 ignored, i32* screenX, i32* screenY, u32 large);  // 26
  void (*PerspectiveResetScale)();                                            // 27
  void (*SetPalette)(const PaletteEntry* palette);                            // 28: 256 entries
  void (*SetColorTables)(const u8* const* tables);                            // 29: the 72 pointers
  void (*SetAmbientColor)(u8 red, u8 green, u8 blue);                         // 30
  u32 (*DrawFloorBlock)(TileHandle* tile, const void* lightGrid, i32 x, i32 y, i32 ignored1, i32 ignored2, u8 alpha,
                        u32 viewShift, u32 filter);                           // 31
  u32 (*DrawImagePerspective)(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 viewShift,
                              const u8* remap);                               // 32
  u32 (*DrawImage)(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, const u8* remap);  // 33
  u32 (*DrawImageRecolored)(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 color);  // 34
  void (*DrawImageRows)(CelContext* cel, i32 x, i32 y, i32 skip, i32 rows, u32 blend);  // 35
  void (*DrawShadow)(CelContext* cel, i32 x, i32 y);                          // 36
  void (*DrawImageOutline)(CelContext* cel, i32 x, i32 y, u8 color);          // 37
  void (*DrawImageClipped)(CelContext* cel, i32 x, i32 y, const GfxClipRect* clip, u32 blend);  // 38
  u32 (*DrawTile)(TileHandle* tile, i32 x, i32 y, const u32* columnLights, u32 viewShift);  // 39
  u32 (*DrawTileAlpha)(TileHandle* tile, i32 x, i32 y, const u32* columnLights, u32 viewShift, u8 alpha);  // 40
  u32 (*DrawTileBlended)(TileHandle* tile, i32 x, i32 y, u8 light, u32 viewShift);  // 41
  void (*DrawDiamondFrame)(const GfxRect* rect, u8 color);                    // 42
  void (*DrawRectFrame)(const GfxRect* rect, u8 color);                       // 43
  void (*FillRectSolid)(GfxRect* rect, u8 color);                             // 44: right, bottom exclusive; clamped in place
  void (*DrawDot)(const GfxPoint* point, u8 size, u8 color);                  // 45
  void (*DrawFilledRect)(i32 left, i32 top, i32 right, i32 bottom, u8 color, u32 blend);  // 46
  void (*DrawFilledRectAlpha)(i32 left, i32 top, i32 right, i32 bottom, u8 color, u8 alpha);  // 47
  void (*DrawLine)(i32 x1, i32 y1, i32 x2, i32 y2, u8 color, u8 alpha);       // 48
  void (*ClearScreen)(u32 keepPanel);                                         // 49
  void (*DebugPrintf)(i32 x, i32 y, const char* format, va_list args);        // 50
  void (*DebugDrawLightGrid)(const u8* lights, const u8* grid, i32 a, i32 b); // 51: 4096 and 18432 bytes
  void (*DrawRawBlock)(i32 x, i32 y);                                         // 52: the lens
  void (*FlushTextureCaches)();                                               // 53
};

inline constexpr u32 RENDERER_SLOT_COUNT = 54;
static_assert(sizeof(RendererInterface) == RENDERER_SLOT_COUNT * sizeof(void*));
#define VQ_RENDERER_SLOT(name, slot) static_assert(offsetof(RendererInterface, name) == (slot) * sizeof(void*))
VQ_RENDERER_SLOT(Initialize, 0);
VQ_RENDERER_SLOT(OpenDisplay, 1);
VQ_RENDERER_SLOT(Shutdown, 2);
VQ_RENDERER_SLOT(CreateDisplay, 3);
VQ_RENDERER_SLOT(ReleaseDisplay, 4);
VQ_RENDERER_SLOT(SetMinimized, 5);
VQ_RENDERER_SLOT(BeginScene, 6);
VQ_RENDERER_SLOT(EndScene, 7);
VQ_RENDERER_SLOT(PresentFrame, 8);
VQ_RENDERER_SLOT(SetResolution, 9);
VQ_RENDERER_SLOT(ReadFrameBuffer, 10);
VQ_RENDERER_SLOT(SetFullScreen, 11);
VQ_RENDERER_SLOT(SetOption, 12);
VQ_RENDERER_SLOT(SetCutsceneMode, 13);
VQ_RENDERER_SLOT(PlayCutscene, 14);
VQ_RENDERER_SLOT(IsCutscenePlaying, 15);
VQ_RENDERER_SLOT(VideoOpen, 16);
VQ_RENDERER_SLOT(VideoDrawFrame, 17);
VQ_RENDERER_SLOT(VideoClose, 18);
VQ_RENDERER_SLOT(GetCacheStats, 19);
VQ_RENDERER_SLOT(GetScreenSize, 20);
VQ_RENDERER_SLOT(SetViewScale, 21);
VQ_RENDERER_SLOT(SetGamma, 22);
VQ_RENDERER_SLOT(IsGammaSupported, 23);
VQ_RENDERER_SLOT(PerspectiveSetCenter, 24);
VQ_RENDERER_SLOT(PerspectiveProject, 25);
VQ_RENDERER_SLOT(PerspectiveProjectScaled, 26);
VQ_RENDERER_SLOT(PerspectiveResetScale, 27);
VQ_RENDERER_SLOT(SetPalette, 28);
VQ_RENDERER_SLOT(SetColorTables, 29);
VQ_RENDERER_SLOT(SetAmbientColor, 30);
VQ_RENDERER_SLOT(DrawFloorBlock, 31);
VQ_RENDERER_SLOT(DrawImagePerspective, 32);
VQ_RENDERER_SLOT(DrawImage, 33);
VQ_RENDERER_SLOT(DrawImageRecolored, 34);
VQ_RENDERER_SLOT(DrawImageRows, 35);
VQ_RENDERER_SLOT(DrawShadow, 36);
VQ_RENDERER_SLOT(DrawImageOutline, 37);
VQ_RENDERER_SLOT(DrawImageClipped, 38);
VQ_RENDERER_SLOT(DrawTile, 39);
VQ_RENDERER_SLOT(DrawTileAlpha, 40);
VQ_RENDERER_SLOT(DrawTileBlended, 41);
VQ_RENDERER_SLOT(DrawDiamondFrame, 42);
VQ_RENDERER_SLOT(DrawRectFrame, 43);
VQ_RENDERER_SLOT(FillRectSolid, 44);
VQ_RENDERER_SLOT(DrawDot, 45);
VQ_RENDERER_SLOT(DrawFilledRect, 46);
VQ_RENDERER_SLOT(DrawFilledRectAlpha, 47);
VQ_RENDERER_SLOT(DrawLine, 48);
VQ_RENDERER_SLOT(ClearScreen, 49);
VQ_RENDERER_SLOT(DebugPrintf, 50);
VQ_RENDERER_SLOT(DebugDrawLightGrid, 51);
VQ_RENDERER_SLOT(DrawRawBlock, 52);
VQ_RENDERER_SLOT(FlushTextureCaches, 53);
#undef VQ_RENDERER_SLOT

// The renderer of each video mode; null entries cannot be selected. Row 1 is
// the windowed software renderer, row 3 the full-screen one and row 4 Glide;
// row 6 stays null until its renderer comes (test libraries set any row).
extern RendererInterface* RendererModeTable[VIDEO_MODE_COUNT];

// ---- start and end -------------------------------------------------------------------

// Window class, renderer by mode, Initialize, OpenDisplay (tried twice). Nonzero on success.
u32 VqGfxInitialize(void* instance, PlatWndProc windowProc, VideoMode mode, u32 windowed);
// Shutdown, and the critical-error box when one is due; forgets the renderer. 1.
u32 VqGfxShutdown();
// While nonzero, a failed start reports nothing: no "Error 1" report and no
// critical-error box at its shut-down. A caller that falls back to another
// mode says so itself.
void VqGfxSetQuietFailures(u32 quiet);
// 1 when the mode has a table (it becomes current); else 0 and the log line.
u32 VqGfxSelectRenderer(VideoMode mode);
u32 VqGfxClearRenderer();
// The full-screen renderer a full-screen start falls back to: the software one.
inline constexpr VideoMode VIDEO_MODE_FALLBACK = 3;

// ---- window and resolution -----------------------------------------------------------

// Creates the one main window and attaches the renderer (CreateDisplay).
// Nonzero on success; a renderer that cannot attach marks the critical error.
// While a window of the class exists (in this process or another one of the
// same state root), or another process takes the class first, it shows the
// one-copy box and returns 0.
u32 VqGfxCreateWindow(u32 windowed, u32 id);
// The one-copy box: "Only one copy of Vharune II may run at a time."
void VqGfxShowOnlyOneCopy();
// ReleaseDisplay and the window; nonzero when everything was released.
u32 VqGfxDestroyWindow();
PlatHwnd VqGfxGetWindow();
u32 VqGfxGetResolution();
// Ids 0..3; any other id is fatal.
void VqGfxGetResolutionSize(u32 id, i32* width, i32* height);
// The renderer's SetResolution; 1 without a call when force is 0 and id is
// current. A windowed window no larger than 800 x 600 takes the id's size.
u32 VqGfxSetResolution(u32 id, u32 force);
// Records the id and, like VqGfxSetResolution, resizes the window, centred on
// the work area; the renderer is not told. 1.
u32 VqGfxSetResolutionCentered(u32 id);
u32 VqGfxIsWindowed();
// Auto-hiding application bars: none exist here, so both have nothing to do.
void VqGfxHideTaskbars();
void VqGfxRestoreTaskbars();
u32 VqGfxIsFullScreen();

// ---- system cursor -------------------------------------------------------------------

// Hidden or shown only where the flag says it is needed.
void VqGfxHideCursor();
void VqGfxShowCursor();
// In a windowed display outside modes 4-6: nonzero hides, 0 shows.
void VqGfxSetCursorHidden(u32 hide);
void VqGfxHideWindowsCursor(u32 hide);  // the same
u32 VqGfxIsCursorShown();

// ---- minimise and cutscenes --------------------------------------------------------------

// Records a request (from the window procedure); the next frame applies it.
void VqGfxRequestMinimized(u32 minimized);
void VqGfxApplyMinimized();
// Applies a pending request; the applied flag.
u32 VqGfxUpdateMinimized();
u32 VqGfxSetCutsceneMode();
// Back from a cutscene at a resolution: a failed resize ends the program (-1).
void VqGfxRestoreAfterCutscene(u32 id);

// ---- frames --------------------------------------------------------------------------

// Paces to at least 5 ms a frame on average, then EndScene and PresentFrame. 1.
u32 VqGfxEndFrame();
// The same without the pacing: the loading screen's frames take no time.
u32 VqGfxEndFrameUnpaced();
// Milliseconds since the first call, from the performance counter.
double VqGfxGetMilliseconds();

// ---- settings ------------------------------------------------------------------------

VideoMode VqGfxGetVideoMode();
u32 VqGfxIsHardware();
u32 VqGfxIsHardwareMode();
u32 VqGfxIsPerspectiveCapable();
// Stores 0 below mode 4.
void VqGfxSetPerspectiveCapable(u32 on);
void VqGfxSetPerspectiveAllowed(u32 on);  // the same
// The user's switch counts only where perspective is possible.
u32 VqGfxIsPerspectiveOn();
void VqGfxSetPerspective(u32 on);
void VqGfxTogglePerspective();
u32 VqGfxGetLightQuality();
void VqGfxSetLightQuality(u32 value);
void VqGfxToggleLightQuality();
u32 VqGfxGetBlendedShadows();
void VqGfxSetBlendedShadows(u32 value);
void VqGfxToggleBlendedShadows();
void VqGfxSetVsync();
void VqGfxEnableVSync();  // the same
u32 VqGfxGetFixedAspect();
void VqGfxClearFixedAspect();
void VqGfxDisableFixedAspect();  // the same
void VqGfxSetViewShiftMode(u32 mode);
// The world view's sideways shift in pixels; the software renderers draw
// floor tiles shifted by it.
void VqGfxSetViewShift(i32 shift);
i32 VqGfxGetViewShift();
u32 VqGfxGetViewShiftMode();
// Registry "Contrast" (default 100, 0 under Glide) to SetOption 11, "Gamma"
// (default 155) to SetGamma.
void VqGfxLoadGammaSettings();
i32 VqGfxGetViewScale();
void VqGfxApplyViewScale();
void VqGfxResetViewScale();
void VqGfxViewScaleUp();
void VqGfxViewScaleDown();
// Both offsets from the perspective centre at most 50.0 (16.16); perspective must be on.
u32 VqGfxProjectPointInRange(i32 x, i32 y);
// The 49 tables of entries 3..51 last handed to SetColorTables (12544 bytes).
void VqGfxCopyShadeTable(u8* destination);

// The light grid DrawFloorBlock reads, for a floor drawn at (x, y) with the
// view shift, all at one light level: the software renderers read 8 x 8
// levels of 12 bytes (the level first); the hardware ones 6 x 6 vertices of
// {level, red 255, green 255, blue 255, x, y} (x, y 32-bit), vertex (r, c) at
// (x + 16 (c - r), y + 8 (c + r)), x moved by a quarter of the screen for the
// shift. The grid holds GFX_FLOOR_GRID_BYTES.
inline constexpr u32 GFX_FLOOR_GRID_BYTES = 8 * 8 * 12;
void VqGfxFillFloorGrid(u8* grid, i32 x, i32 y, u32 shift, u8 level);
// A light word of a bare level: white light at the level. The software
// renderers read the level byte alone.
inline constexpr u32 VqGfxLightOfLevel(u8 level) { return 0xFFFFFF00u | level; }

// Builds the light ramps of the software blit callbacks and fills their table.
void VqGfxInitBlitCallbacks();
// Keeps the 72 colour-table pointers for the blitters.
void VqGfxStoreBlitColorTables(const u8* const* tables);
const u8* const* VqGfxGetBlitColorTables();
// Installs the kept pointers again through SetColorTables.
void VqGfxReapplyColorTables();

// The live settings handed to OpenDisplay.
FrontDisplaySettings* VqGfxGetDisplaySettings();
// The palette last given to SetPalette (256 entries).
const PaletteEntry* VqGfxGetKeptPalette();

// Test seam: the clock (milliseconds) and the sleep that frame pacing uses;
// null restores the performance counter and the platform's sleep.
using GfxClockFunction = double (*)();
using GfxSleepFunction = void (*)(u32 ms);
void VqGfxSetTimeSource(GfxClockFunction clock, GfxSleepFunction sleep);

// ---- wrappers of the renderer's operations --------------------------------------------
// Plain wrappers call the current table without a check and are inline, since
// they run for every sprite, tile and primitive; those marked checked stop the
// program when no renderer is selected.

// The current renderer: null until one is selected and again after shut-down.
// Only the front changes it.
extern RendererInterface* gpGfxRenderer;

inline u32 BeginScene(u32 clear, u8 red, u8 green, u8 blue) { return gpGfxRenderer->BeginScene(clear, red, green, blue); }
inline u32 ReadFrameBuffer(u8* rgb) { return gpGfxRenderer->ReadFrameBuffer(rgb); }
u32 SetFullScreen(u32 fullScreen);  // checked; sets the windowed flag
inline u32 SetOption(u32 option, std::uintptr_t value) { return gpGfxRenderer->SetOption(option, value); }
void PlayCutscene(const char* file, u32 scaling, void (*perPass)());  // checked
u32 IsCutscenePlaying();                                              // checked
void VideoOpen(const char* file, VideoRecord* video, u8 kind);        // checked
void VideoDrawFrame(VideoRecord* video);                              // checked
void VideoClose(VideoRecord* video);                                  // checked
inline RendererCacheStats* GetCacheStats() { return gpGfxRenderer->GetCacheStats(); }
void GetScreenSize(i32* width, i32* height);  // checked
// A nonzero value is kept; the slot gets the kept value. With no renderer
// selected the value is only kept.
void SetGamma(u32 gamma);
inline u32 IsGammaSupported() { return gpGfxRenderer->IsGammaSupported(); }
// Perspective: only in modes 4..7 with perspective on.
void PerspectiveSetCenter(i32 x, i32 y);
void PerspectiveProject(i32 x, i32 y, i32 height, i32* screenX, i32* screenY);
i32 PerspectiveProjectScaled(i32 x, i32 y, i32 ignored, i32* screenX, i32* screenY, u32 large);
void PerspectiveResetScale();
// Kept by the front; null re-applies the kept palette.
void SetPalette(const PaletteEntry* palette);
// The slot, then the blitters' store.
void SetColorTables(const u8* const* tables);
inline void SetAmbientColor(u8 red, u8 green, u8 blue) { gpGfxRenderer->SetAmbientColor(red, green, blue); }
inline u32 DrawFloorBlock(TileHandle* tile, const void* lightGrid, i32 x, i32 y, i32 ignored1, i32 ignored2, u8 alpha,
                          u32 viewShift, u32 filter) {
  return gpGfxRenderer->DrawFloorBlock(tile, lightGrid, x, y, ignored1, ignored2, alpha, viewShift, filter);
}
inline u32 DrawImagePerspective(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 viewShift, const u8* remap) {
  return gpGfxRenderer->DrawImagePerspective(cel, x, y, light, blend, viewShift, remap);
}
inline u32 DrawImage(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, const u8* remap) {
  return gpGfxRenderer->DrawImage(cel, x, y, light, blend, remap);
}
inline u32 DrawImageRecolored(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 color) {
  return gpGfxRenderer->DrawImageRecolored(cel, x, y, light, blend, color);
}
// Nothing for 0 rows.
inline void DrawImageRows(CelContext* cel, i32 x, i32 y, i32 skip, i32 rows, u32 blend) {
  if (rows != 0) gpGfxRenderer->DrawImageRows(cel, x, y, skip, rows, blend);
}
// The shadow lands 2 pixels to the right of the image.
inline void DrawShadow(CelContext* cel, i32 x, i32 y) { gpGfxRenderer->DrawShadow(cel, x + 2, y); }
inline void DrawImageOutline(CelContext* cel, i32 x, i32 y, u8 color) { gpGfxRenderer->DrawImageOutline(cel, x, y, color); }
inline void DrawImageClipped(CelContext* cel, i32 x, i32 y, const GfxClipRect* clip, u32 blend) {
  gpGfxRenderer->DrawImageClipped(cel, x, y, clip, blend);
}
inline u32 DrawTile(TileHandle* tile, i32 x, i32 y, const u32* columnLights, u32 viewShift) {
  return gpGfxRenderer->DrawTile(tile, x, y, columnLights, viewShift);
}
inline u32 DrawTileAlpha(TileHandle* tile, i32 x, i32 y, const u32* columnLights, u32 viewShift, u8 alpha) {
  return gpGfxRenderer->DrawTileAlpha(tile, x, y, columnLights, viewShift, alpha);
}
inline u32 DrawTileBlended(TileHandle* tile, i32 x, i32 y, u8 light, u32 viewShift) {
  return gpGfxRenderer->DrawTileBlended(tile, x, y, light, viewShift);
}
inline void DrawDiamondFrame(const GfxRect* rect, u8 color) { gpGfxRenderer->DrawDiamondFrame(rect, color); }
inline void DrawRectFrame(const GfxRect* rect, u8 color) { gpGfxRenderer->DrawRectFrame(rect, color); }
// The renderer writes the rectangle it filled back into the caller's record.
inline void FillRectSolid(GfxRect* rect, u8 color) { gpGfxRenderer->FillRectSolid(rect, color); }
inline void DrawDot(const GfxPoint* point, u8 size, u8 color) { gpGfxRenderer->DrawDot(point, size, color); }
// Nothing when right < left or bottom < top.
inline void DrawFilledRect(i32 left, i32 top, i32 right, i32 bottom, u8 color, u32 blend) {
  if (right >= left && bottom >= top) gpGfxRenderer->DrawFilledRect(left, top, right, bottom, color, blend);
}
inline void DrawFilledRectAlpha(i32 left, i32 top, i32 right, i32 bottom, u8 color, u8 alpha) {
  if (right >= left && bottom >= top) gpGfxRenderer->DrawFilledRectAlpha(left, top, right, bottom, color, alpha);
}
inline void DrawLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 color, u8 alpha) {
  gpGfxRenderer->DrawLine(x1, y1, x2, y2, color, alpha);
}
inline void ClearScreen(u32 keepPanel) { gpGfxRenderer->ClearScreen(keepPanel); }
void DebugPrintf(i32 x, i32 y, const char* format, ...) __attribute__((format(printf, 3, 4)));
inline void DebugDrawLightGrid(const u8* lights, const u8* grid, i32 a, i32 b) {
  gpGfxRenderer->DebugDrawLightGrid(lights, grid, a, b);
}
inline void DrawRawBlock(i32 x, i32 y) { gpGfxRenderer->DrawRawBlock(x, y); }
inline void FlushTextureCaches() { gpGfxRenderer->FlushTextureCaches(); }
