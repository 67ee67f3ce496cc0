// The graphics front: the one owner of the current renderer and its settings.
#include "media/VqGfx.h"

#include "Platform/PlatDisplay.h"
#include "media/VqGfxBlit.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatError.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "Tessel/KReg.h"
#include "VqDDraw/Src/DDraw.h"
#include "VqDirect3D/Src/Direct3D.h"
#include "VqGlide/Src/Glide.h"
#include "gdi/GdiRenderer.h"

// Indexed by video mode. Slots 0, 2 and 5 hold null, and VqGfxSelectRenderer refuses a mode whose
// slot is null.
RendererInterface* RendererModeTable[VIDEO_MODE_COUNT] = {nullptr,          &gtGdiRenderer,   nullptr,
                                                          &gtDDrawRenderer, &gtGlideRenderer, nullptr,
                                                          &gtDirect3DRenderer};
// Null until a mode is selected and again after VqGfxShutdown. Several wrappers below call through
// it without a check, so they need a selected renderer.
RendererInterface* gpGfxRenderer = nullptr;

namespace {

// One string serves as window class name, window title, registry key and message box title.
// Changing it also changes where Contrast and Gamma are read from and what the search for a
// running copy looks for.
constexpr const char* kProductKey = "Vharune II";
constexpr const char* kCriticalTitle = "Vharune II Critical Error";
constexpr const char* kUnsupported = "Error 1: Vharune II is unable to proceed.  Unsupported graphics mode.";

struct Front {
  VideoMode mode = 0;
  u32 windowed = 0;
  u32 resolution = 0;
  PlatHwnd window = 0;
  void* instance = nullptr;
  PlatWndProc windowProc = nullptr;
  FrontDisplaySettings settings = {0, 1, 0, 155, 1, 1};
  u32 fixedAspect = 1;
  // The wanted scale is moved by the Up and Down calls; the renderer hears of it only when
  // VqGfxApplyViewScale copies it into the applied one. 256 is the starting value and the lower
  // bound.
  i32 viewScaleWanted = 256;
  i32 viewScaleApplied = 256;
  u32 viewShift = 0;
  i32 viewShiftPixels = 0;
  i32 centerX = 0, centerY = 0;
  // Set when the renderer cannot create its display in VqGfxCreateWindow, and read by
  // VqGfxShutdown to pick the message for the mode.
  u32 criticalError = 0;
  u32 quietFailures = 0;
  u32 cursorShown = 1;
  // Requests are only noted here. VqGfxApplyMinimized compares the two flags and does the work
  // when they differ.
  u32 minimizeRequested = 0;
  u32 minimizeApplied = 0;
  // Height of the window beyond its client area, refreshed each time WindowSizeOf runs.
  i32 nonClientHeight = 0;
  // A copy of the last palette set, so that SetPalette(nullptr) can send it again after a restore
  // or a cutscene.
  PaletteEntry palette[256] = {};
  // Frame pacing.
  bool paced = false;
  double lastFrame = 0.0;
  // Milliseconds of sleep still owed to later frames, or, when negative, slept too much already.
  double carry = 0.0;
};
Front gFront;

// The software blitters' state; the blitters themselves come with the tile code.
SoftwareBlitCallbacks gBlitCallbacks = {};
// Only the pointers are kept, not the 256-byte tables behind them, so whoever sets tables must
// keep them alive until others are stored or the slots are cleared.
const u8* gBlitTables[COLOR_TABLE_COUNT] = {};

// Null means the real clock and the real sleep. VqGfxSetTimeSource replaces both together.
GfxClockFunction gClock = nullptr;
GfxSleepFunction gSleep = nullptr;

double Now() { return gClock ? gClock() : VqGfxGetMilliseconds(); }
void Sleep(u32 ms) {
  if (gSleep)
    gSleep(ms);
  else
    PlatSleep(ms);
}

// A wrapper that needs a renderer; calling it with none is the program's fault.
RendererInterface* Checked(int line) {
  // The line is the caller's, so the report points at the wrapper that was misused and not at this
  // helper.
  if (!gpGfxRenderer) ErrorHalt("", GetReturnAddress(), line);
  return gpGfxRenderer;
}

// Perspective exists only in the hardware modes, and only while switched on.
void CheckPerspective(int line) {
  if (gFront.mode < 4 || gFront.mode > 7 || !gFront.settings.perspectiveOn) ErrorHalt("", GetReturnAddress(), line);
}

// The system's text for the last error, in a box.
void ShowSystemError() { PlatMessageBox(PlatErrorMessage(PlatGetLastError()), kProductKey, PLAT_MB_OK); }

// The class stays registered from the first start until the shut-down; a
// start that failed before its renderer came keeps it for the next try.
bool gClassRegistered = false;

// An earlier registration is dropped first, so that the new window procedure, instance and mode's
// style take effect. The flag follows the result, so a failed registration is not unregistered
// later.
bool RegisterWindowClass(VideoMode mode) {
  PlatWndClass wc{};
  wc.style = mode == 5 ? static_cast<u32>(PLAT_CS_OWNDC) : 0u;
  wc.proc = gFront.windowProc ? gFront.windowProc : PlatDefWindowProc;
  wc.instance = gFront.instance;
  wc.iconId = SysIsExpansionInstalled() ? 103 : 102;
  wc.className = kProductKey;
  if (gClassRegistered) PlatUnregisterClass(kProductKey);
  gClassRegistered = PlatRegisterClass(&wc);
  return gClassRegistered;
}

void UnregisterWindowClass() {
  if (gClassRegistered) PlatUnregisterClass(kProductKey);
  gClassRegistered = false;
}

// Initialisation can run several times in one process, while atexit would add the handler again on
// each call.
bool gExitHookSet = false;
void RestoreTaskbarsAtExit() { VqGfxRestoreTaskbars(); }

}  // namespace

// ---- start and end -------------------------------------------------------------------

u32 VqGfxSelectRenderer(VideoMode mode) {
  // The range test comes before the table is read. A refused mode leaves the pointer null, so a
  // renderer selected earlier is no longer current either.
  gpGfxRenderer = mode < VIDEO_MODE_COUNT ? RendererModeTable[mode] : nullptr;
  if (!gpGfxRenderer) {
    LogPrintf("Unsupported video mode - %d", static_cast<int>(mode));
    return 0;
  }
  return 1;
}

u32 VqGfxClearRenderer() {
  gpGfxRenderer = nullptr;
  return 1;
}

// The order matters: window class, blitters, mode and pacing, then renderer selection, its option,
// its Initialize and its OpenDisplay. The result is 0 on failure, otherwise what OpenDisplay
// returned. No window exists yet; VqGfxCreateWindow makes it afterwards.
u32 VqGfxInitialize(void* instance, PlatWndProc windowProc, VideoMode mode, u32 windowed) {
  gFront.instance = instance;
  gFront.windowProc = windowProc;
  if (!RegisterWindowClass(mode)) {
    ShowSystemError();
    return 0;
  }
  VqGfxInitBlitCallbacks();
  if (!gExitHookSet) {
    gExitHookSet = true;
    std::atexit(RestoreTaskbarsAtExit);
  }
  gFront.mode = mode;
  gFront.windowed = windowed;
  // A start after an earlier one in the same process begins as the first
  // did: no colour tables yet, and the pacing afresh.
  VqGfxStoreBlitColorTables(nullptr);
  gFront.paced = false;
  gFront.carry = 0.0;
  if (!VqGfxSelectRenderer(mode)) return 0;
  RendererInterface* table = gpGfxRenderer;
  table->SetOption(8, windowed == 1 ? 1 : 0);
  if (!table->Initialize(instance)) {
    if (!gFront.quietFailures) ErrorReport(ERROR_KIND_REGISTRY, nullptr, 0, "%s", kUnsupported);
    return 0;
  }
  // Modes below 4 have no perspective. The flag is cleared before the settings are handed to the
  // renderer.
  if (mode < 4) gFront.settings.perspectiveCapable = 0;
  u32 opened = table->OpenDisplay(&gFront.settings, &gBlitCallbacks);
  if (opened) return opened;
  // A device that failed to open once may come up after a fresh start.
  if (!table->Initialize(instance)) {
    if (!gFront.quietFailures) ErrorReport(ERROR_KIND_REGISTRY, nullptr, 0, "%s", kUnsupported);
    return 0;
  }
  return table->OpenDisplay(&gFront.settings, &gBlitCallbacks);
}

void VqGfxSetQuietFailures(u32 quiet) { gFront.quietFailures = quiet; }

u32 VqGfxShutdown() {
  // With no renderer there is nothing to close, and the window class is left registered for the
  // next start, which replaces it.
  if (!gpGfxRenderer) return 1;
  gpGfxRenderer->Shutdown();
  UnregisterWindowClass();
  // Quiet mode drops the pending error, so no box is shown for it.
  if (gFront.criticalError && gFront.quietFailures) gFront.criticalError = 0;
  if (gFront.criticalError) {
    const char* text = nullptr;
    switch (gFront.mode) {
      case 1: text = "Error 21: A critical error has occurred while initializing windowed mode."; break;
      case 3: text = "Error 22: A critical error has occurred while initializing DirectDraw."; break;
      case 4: text = "Error 23: A critical error has occurred while initializing Glide."; break;
      case 5: text = "Error 24: A critical error has occurred while initializing OpenGL."; break;
      case 6: text = "Error 25: A critical error has occurred while initializing Direct3D."; break;
      default: break;
    }
    if (text) PlatMessageBox(text, kCriticalTitle, PLAT_MB_ICONWARNING);
  }
  gpGfxRenderer = nullptr;
  return 1;
}

// ---- window and resolution -----------------------------------------------------------

namespace {

// Windowed: a captioned window without a sizing border; full screen: a popup.
u32 WindowStyle(u32 windowed) {
  if (windowed) return PLAT_WS_OVERLAPPEDWINDOW & ~PLAT_WS_THICKFRAME;
  u32 style = PLAT_WS_POPUP | PLAT_WS_SYSMENU;
  if (gFront.mode == 5) style |= PLAT_WS_CLIPCHILDREN | PLAT_WS_CLIPSIBLINGS;
  return style;
}

// The whole window's size for a client area of the id's size.
void WindowSizeOf(u32 id, u32 style, i32* width, i32* height) {
  // Starts from the client size and lets the platform add the frame. For id 1 with a frame adding
  // 6 across and 29 down, 800 by 600 becomes 806 by 629 and nonClientHeight becomes 29.
  i32 w = 0, h = 0;
  VqGfxGetResolutionSize(id, &w, &h);
  PlatRect r{0, 0, w, h};
  PlatAdjustWindowRectEx(&r, style, false, PLAT_WS_EX_APPWINDOW);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  gFront.nonClientHeight = *height - h;
}

// Only a windowed window no larger than the largest game resolution follows it.
bool ResizableWindow() {
  // Also false when the client area cannot be read. A window at resolution 3 has a client area
  // 1344 wide, so from then on the front leaves its size alone and only the renderer is told of a
  // change.
  if (!gFront.windowed || !gFront.window) return false;
  PlatRect client{};
  if (!PlatGetClientRect(gFront.window, &client)) return false;
  return client.right <= 800 && client.bottom <= 600;
}

}  // namespace

void VqGfxShowOnlyOneCopy() {
  PlatMessageBox("Only one copy of Vharune II may run at a time.", kCriticalTitle, PLAT_MB_ICONWARNING);
}

u32 VqGfxCreateWindow(u32 windowed, u32 id) {
  // One copy per state root: the class's window may be another process's.
  if (PlatFindWindow(kProductKey)) {
    VqGfxShowOnlyOneCopy();
    return 0;
  }
  RendererInterface* r = Checked(__LINE__);
  // A window must be destroyed before another is created, since only one handle is kept.
  if (gFront.window) ERROR_HALT(__LINE__);
  gFront.windowed = windowed;
  gFront.resolution = id;
  u32 style = WindowStyle(windowed);
  i32 w = 0, h = 0;
  WindowSizeOf(id, style, &w, &h);
  i32 x = 0, y = 0;
  PlatRect screen{};
  PlatGetDesktopRect(&screen);
  i32 screenW = screen.right - screen.left, screenH = screen.bottom - screen.top;
  if (windowed) {
    // Centres the whole window on the desktop: at 1920 across, a window 806 wide starts at 557. A
    // window larger than the desktop would get a negative position, which is raised to 0 to keep
    // its top left corner in view.
    x = screen.left + (screenW - w) / 2;
    y = screen.top + (screenH - h) / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
  } else if (gFront.mode == 4) {
    // Full screen in mode 4 covers the whole desktop, but at least 800 by 600. The other modes
    // keep the size that belongs to the resolution id.
    w = screenW > 800 ? screenW : 800;
    h = screenH > 600 ? screenH : 600;
  }
  if (screenW < 800) PlatChangeDisplaySettings(800, 600, 8);
  // Only a renderer that draws with OpenGL in the window asks for an OpenGL
  // window: drivers without OpenGL (SDL's dummy) still make the others.
  const u32 exStyle = PLAT_WS_EX_APPWINDOW | PLAT_WS_EX_TOPMOST | (r == &gtGlideRenderer || r == &gtDirect3DRenderer ? PLAT_WS_EX_OPENGL : 0u);
  gFront.window = PlatWindowCreateEx(kProductKey, kProductKey, style, exStyle, x, y, w, h,
                                     gFront.windowProc ? gFront.windowProc : PlatDefWindowProc);
  if (!gFront.window) {
    // Another copy that started at the same moment took the class first.
    if (PlatGetLastError() == PLAT_ERROR_ALREADY_EXISTS) {
      VqGfxShowOnlyOneCopy();
    } else {
      ShowSystemError();
    }
    return 0;
  }
  std::string driver;
  PlatLayerFindDisplay(&driver);
  LogPrintf("Graphics: SDL video driver %s", driver.c_str());
  PlatShowWindow(gFront.window, PLAT_SW_SHOWNORMAL);
  PlatSetFocus(gFront.window);
  VqGfxHideCursor();
  // The window is already shown, focused and without a cursor when the renderer receives it. If
  // the renderer fails, these steps are undone and the handle is cleared, so that a later call can
  // create a window again.
  u32 result = r->CreateDisplay(gFront.window, id);
  if (!result) {
    gFront.criticalError = 1;
    VqGfxShowCursor();
    PlatWindowDestroy(gFront.window);
    gFront.window = 0;
    return 0;
  }
  VqGfxLoadGammaSettings();
  // Sets the computed size once more after the renderer had the window, whatever CreateDisplay did
  // to it. The position stays as it is.
  PlatSetWindowPos(gFront.window, 0, 0, w, h, PLAT_SWP_NOMOVE);
  return result;
}

u32 VqGfxDestroyWindow() {
  RendererInterface* r = Checked(__LINE__);
  VqGfxShowCursor();
  // The renderer lets go of its display while the window still exists. The handle is cleared even
  // if destroying fails; the result is 1 only when both steps succeed.
  u32 result = r->ReleaseDisplay() ? 1 : 0;
  if (gFront.window) {
    if (!PlatWindowDestroy(gFront.window)) result = 0;
    gFront.window = 0;
  }
  return result;
}

PlatHwnd VqGfxGetWindow() { return gFront.window; }
u32 VqGfxGetResolution() { return gFront.resolution; }

void VqGfxGetResolutionSize(u32 id, i32* width, i32* height) {
  // Ids 1 and 2 share one size. Either pointer may be null, and an id above 3 writes zeros before
  // it halts.
  static const i32 sizes[4][2] = {{640, 480}, {800, 600}, {800, 600}, {1344, 700}};
  if (id > 3) {
    if (width) *width = 0;
    if (height) *height = 0;
    ERROR_HALT(__LINE__);
  }
  if (width) *width = sizes[id][0];
  if (height) *height = sizes[id][1];
}

u32 VqGfxSetResolution(u32 id, u32 force) {
  RendererInterface* r = Checked(__LINE__);
  // Choosing the current id again costs nothing unless forced. The return from a cutscene forces
  // it, because the id may be unchanged while the display is not.
  if (!force && id == gFront.resolution) return 1;
  gFront.resolution = id;
  if (ResizableWindow()) {
    i32 w = 0, h = 0;
    WindowSizeOf(id, WindowStyle(1), &w, &h);
    PlatSetWindowPos(gFront.window, 0, 0, w, h, PLAT_SWP_NOMOVE | PLAT_SWP_NOZORDER | PLAT_SWP_NOACTIVATE);
  }
  u32 result = r->SetResolution(gFront.window, id);
  VqGfxLoadGammaSettings();
  return result;
}

u32 VqGfxSetResolutionCentered(u32 id) {
  Checked(__LINE__);
  // Only the id and the window change here; the renderer is not told. Since the id is now
  // recorded, VqGfxSetResolution with the same id needs force to reach the renderer.
  gFront.resolution = id;
  if (ResizableWindow()) {
    PlatRect work{};
    PlatGetWorkArea(&work);
    i32 w = 0, h = 0;
    WindowSizeOf(id, WindowStyle(1), &w, &h);
    i32 x = work.left + (work.right - work.left - w) / 2, y = work.top + (work.bottom - work.top - h) / 2;
    PlatSetWindowPos(gFront.window, x < 0 ? 0 : x, y < 0 ? 0 : y, w, h, PLAT_SWP_NOZORDER | PLAT_SWP_NOACTIVATE);
  }
  return 1;
}

u32 VqGfxIsWindowed() { return gFront.windowed; }
// Before a renderer is selected this is 0 even if the windowed flag is 0 too, so it is not simply
// the opposite of VqGfxIsWindowed.
u32 VqGfxIsFullScreen() { return gpGfxRenderer && !gFront.windowed ? 1 : 0; }

// No application bars are hidden on this platform, so there is none to bring back.
void VqGfxHideTaskbars() {}
void VqGfxRestoreTaskbars() {}

// ---- system cursor -------------------------------------------------------------------

// The system cursor's display count may have been moved by others: the flag
// says whether the front owes a change, and the count is driven past its edge.
void VqGfxHideCursor() {
  if (!gFront.cursorShown) return;
  // With the count at 2, three calls are needed to bring it to -1, the first value that hides the
  // cursor.
  while (PlatShowCursor(false) >= 0) {
  }
  gFront.cursorShown = 0;
}

void VqGfxShowCursor() {
  if (gFront.cursorShown) return;
  while (PlatShowCursor(true) < 0) {
  }
  gFront.cursorShown = 1;
}

void VqGfxSetCursorHidden(u32 hide) {
  // Ignored in full screen and in modes 4 to 6, where the cursor state stays as the window and
  // minimise code left it.
  if (!gFront.windowed || (gFront.mode >= 4 && gFront.mode <= 6)) return;
  if (hide)
    VqGfxHideCursor();
  else
    VqGfxShowCursor();
}

void VqGfxHideWindowsCursor(u32 hide) { VqGfxSetCursorHidden(hide); }
u32 VqGfxIsCursorShown() { return gFront.cursorShown; }

// ---- minimise and cutscenes --------------------------------------------------------------

void VqGfxRequestMinimized(u32 minimized) { gFront.minimizeRequested = minimized ? 1 : 0; }

void VqGfxApplyMinimized() {
  // Cheap enough to call repeatedly: it returns at once when request and state agree or no window
  // exists.
  if (gFront.minimizeRequested == gFront.minimizeApplied || !gFront.window) return;
  RendererInterface* r = Checked(__LINE__);
  // A restore waits until the window system has brought the window back.
  if (!gFront.minimizeRequested && PlatIsIconic(gFront.window)) return;
  // Recorded only after the iconic test, so a restore that came too early remains pending and is
  // tried again by the next call.
  gFront.minimizeApplied = gFront.minimizeRequested;
  if (gFront.minimizeApplied) {
    PlatShowWindow(gFront.window, PLAT_SW_MINIMIZE);
    VqGfxRestoreTaskbars();
    VqGfxShowCursor();
  } else {
    VqGfxHideTaskbars();
    VqGfxHideCursor();
  }
  r->SetMinimized(gFront.window, gFront.resolution, gFront.minimizeApplied);
  if (!gFront.minimizeApplied) {
    // After a restore the renderer gets the kept palette and the stored contrast and gamma again.
    SetPalette(nullptr);
    VqGfxLoadGammaSettings();
  }
}

u32 VqGfxUpdateMinimized() {
  VqGfxApplyMinimized();
  return gFront.minimizeApplied;
}

u32 VqGfxSetCutsceneMode() { return Checked(__LINE__)->SetCutsceneMode(); }

void VqGfxRestoreAfterCutscene(u32 id) {
  Checked(__LINE__);
  VqGfxApplyMinimized();
  // While minimised only the id is recorded. VqGfxApplyMinimized hands it to the renderer when the
  // window comes back.
  if (gFront.minimizeApplied) {
    gFront.resolution = id;
    SetPalette(nullptr);
    return;
  }
  if (!VqGfxSetResolution(id, 1)) {
    LogPrintf("Failed to resize window after cutscenes... this is fatal!");
    LogFlush();
    std::exit(-1);
  }
  SetPalette(nullptr);
}

// ---- frames --------------------------------------------------------------------------

double VqGfxGetMilliseconds() {
  // The first call fixes the zero point, so times count from then and not from the start of the
  // process.
  static const u64 first = PlatQueryPerformanceCounter();
  // Signed: a test clock started afresh may stand before the first reading.
  return static_cast<double>(static_cast<i64>(PlatQueryPerformanceCounter() - first)) / (PLAT_PERF_FREQUENCY / 1000.0);
}

u32 VqGfxEndFrame() {
  // The first frame after a start or a change of clock has no predecessor to measure from, so it
  // counts as having taken almost no time.
  if (!gFront.paced) {
    gFront.paced = true;
    gFront.lastFrame = Now();
  }
  double now = Now();
  double elapsed = now - gFront.lastFrame;
  // Frames are held to about 5 ms. With 2.4 ms elapsed and a carry of 0.2, 2.8 remain: it sleeps 2
  // and carries 0.8. If that sleep took 2.5, the carry drops to 0.3. A frame longer than 5 ms does
  // not sleep and leaves the carry alone.
  if (elapsed <= 5.0) {
    const double remaining = (5.0 - elapsed) + gFront.carry;
    // A clock that went back leaves a debt no frame pays: no sleep then.
    if (remaining >= 1.0 && remaining < 6.0) {
      const i32 n = static_cast<i32>(remaining);
      gFront.carry = remaining - n;
      Sleep(static_cast<u32>(n));
      // Oversleep is paid back by the frames that follow.
      gFront.carry -= (Now() - now) - n;
    } else {
      gFront.carry = 0.0;
    }
  }
  // Taken before the frame is presented, so the time spent presenting counts towards the next
  // frame.
  gFront.lastFrame = Now();
  return VqGfxEndFrameUnpaced();
}

u32 VqGfxEndFrameUnpaced() {
  // The scene must be closed before it is presented, and the platform is told last. There is no
  // null check, so a renderer must be selected.
  gpGfxRenderer->EndScene();
  gpGfxRenderer->PresentFrame();
  PlatDisplayFrameEnded();
  return 1;
}

void VqGfxSetTimeSource(GfxClockFunction clock, GfxSleepFunction sleep) {
  gClock = clock;
  gSleep = sleep;
  // Readings of two clocks cannot be compared, so the next frame starts the pacing afresh.
  gFront.paced = false;
  gFront.carry = 0.0;
}

// ---- settings ------------------------------------------------------------------------

VideoMode VqGfxGetVideoMode() { return gFront.mode; }
u32 VqGfxIsHardware() { return gFront.mode >= 4 ? 1 : 0; }
u32 VqGfxIsHardwareMode() { return VqGfxIsHardware(); }
u32 VqGfxIsPerspectiveCapable() { return gFront.settings.perspectiveCapable; }
void VqGfxSetPerspectiveCapable(u32 on) { gFront.settings.perspectiveCapable = gFront.mode < 4 ? 0 : on; }
void VqGfxSetPerspectiveAllowed(u32 on) { VqGfxSetPerspectiveCapable(on); }
// The switch is stored even when the mode cannot do perspective; this getter masks it, while
// CheckPerspective looks at the mode and the raw switch.
u32 VqGfxIsPerspectiveOn() { return gFront.settings.perspectiveCapable ? gFront.settings.perspectiveOn : 0; }
void VqGfxSetPerspective(u32 on) { gFront.settings.perspectiveOn = on; }
void VqGfxTogglePerspective() { gFront.settings.perspectiveOn = !gFront.settings.perspectiveOn; }
u32 VqGfxGetLightQuality() { return gFront.settings.lightQuality; }
void VqGfxSetLightQuality(u32 value) { gFront.settings.lightQuality = value; }
void VqGfxToggleLightQuality() { gFront.settings.lightQuality = !gFront.settings.lightQuality; }
u32 VqGfxGetBlendedShadows() { return gFront.settings.blendedShadows; }
void VqGfxSetBlendedShadows(u32 value) { gFront.settings.blendedShadows = value; }
void VqGfxToggleBlendedShadows() { gFront.settings.blendedShadows = !gFront.settings.blendedShadows; }
void VqGfxSetVsync() { gFront.settings.vsync = 1; }
void VqGfxEnableVSync() { VqGfxSetVsync(); }
u32 VqGfxGetFixedAspect() { return gFront.fixedAspect; }
void VqGfxClearFixedAspect() { gFront.fixedAspect = 0; }
void VqGfxDisableFixedAspect() { VqGfxClearFixedAspect(); }
void VqGfxSetViewShiftMode(u32 mode) { gFront.viewShift = mode; }
u32 VqGfxGetViewShiftMode() { return gFront.viewShift; }
void VqGfxSetViewShift(i32 shift) { gFront.viewShiftPixels = shift; }
i32 VqGfxGetViewShift() { return gFront.viewShiftPixels; }

void VqGfxLoadGammaSettings() {
  u32 contrast = gFront.mode == 4 ? 0 : 100;
  KRegLoadValue(kProductKey, "Contrast", 0, &contrast);
  SetOption(11, contrast);
  u32 gamma = 155;
  KRegLoadValue(kProductKey, "Gamma", 0, &gamma);
  // Stored directly because SetGamma takes 0 to mean "keep the current value". Without this line a
  // loaded 0 would be ignored.
  gFront.settings.gamma = gamma;
  SetGamma(gamma);
}

i32 VqGfxGetViewScale() { return gFront.viewScaleApplied; }

void VqGfxApplyViewScale() {
  gFront.viewScaleApplied = gFront.viewScaleWanted;
  gpGfxRenderer->SetViewScale(gFront.viewScaleApplied);
}

void VqGfxResetViewScale() {
  // The wanted scale is untouched, so the next VqGfxApplyViewScale brings the former zoom back.
  gFront.viewScaleApplied = 256;
  gpGfxRenderer->SetViewScale(256);
}

// Moves in steps of 32 and stops at 512: 480 becomes 512, and a further step stays there.
void VqGfxViewScaleUp() { gFront.viewScaleWanted = gFront.viewScaleWanted + 32 > 512 ? 512 : gFront.viewScaleWanted + 32; }
void VqGfxViewScaleDown() {
  gFront.viewScaleWanted = gFront.viewScaleWanted - 32 < 256 ? 256 : gFront.viewScaleWanted - 32;
}

u32 VqGfxProjectPointInRange(i32 x, i32 y) {
  CheckPerspective(__LINE__);
  const i64 limit = 50 * 65536;
  // Widened to 64 bits before subtracting, since the difference of two 32-bit values can overflow.
  // The range is a square around the centre with its edges included: an offset of 3276800 passes,
  // 3276801 does not.
  i64 dx = static_cast<i64>(x) - gFront.centerX, dy = static_cast<i64>(y) - gFront.centerY;
  return (dx <= limit && dx >= -limit && dy <= limit && dy >= -limit) ? 1 : 0;
}

void VqGfxCopyShadeTable(u8* destination) {
  // The destination needs 49 * 256 = 12544 bytes. A table that is not set is written as zeros, so
  // no part of the buffer keeps old contents.
  for (u32 t = 0; t < 49; ++t) {
    const u8* table = gBlitTables[COLOR_TABLE_LIGHT_FIRST + t];
    if (table)
      std::memcpy(destination + t * 256, table, 256);
    else
      std::memset(destination + t * 256, 0, 256);
  }
}

void VqGfxFillFloorGrid(u8* grid, i32 x, i32 y, u32 shift, u8 level) {
  if (!grid) ERROR_HALT(__LINE__);
  std::memset(grid, 0, GFX_FLOOR_GRID_BYTES);
  if (gFront.mode < 4) {
    // Software modes use 64 entries of 12 bytes and only the first byte of each, the light level;
    // the rest stays zero.
    for (u32 v = 0; v < 64; ++v) grid[v * 12] = level;
    return;
  }
  i32 w = 0, h = 0;
  if (gpGfxRenderer) gpGfxRenderer->GetScreenSize(&w, &h);
  // Shift 1 moves the grid a quarter of the screen width to the left and 2 to the right, 200
  // pixels at a width of 800. Without a renderer the width is 0 and nothing moves.
  const i64 shifted = static_cast<i64>(x) + (shift == 1 ? -(w / 4) : shift == 2 ? w / 4 : 0);
  for (i32 r = 0; r < 6; ++r)
    for (i32 c = 0; c < 6; ++c) {
      u8* e = grid + (6 * r + c) * 12;
      e[0] = level;
      e[1] = e[2] = e[3] = 255;
      // Lays the 6 by 6 points out as a diamond: a column step goes 16 right and 8 down, a row
      // step 16 left and 8 down. Row 1, column 2 lies at x + 16, y + 24 and is stored at byte 96.
      const i64 vx = shifted + 16 * (c - r), vy = static_cast<i64>(y) + 8 * (c + r);
      // Clamps to the 32-bit range before narrowing, so a point near the limits stays at the edge
      // instead of wrapping to the other side.
      auto fit = [](i64 v) { return static_cast<u32>(static_cast<i32>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v)); };
      KStore32(e + 4, fit(vx));
      KStore32(e + 8, fit(vy));
    }
}

void VqGfxInitBlitCallbacks() { VqGfxBlitInit(&gBlitCallbacks); }

void VqGfxStoreBlitColorTables(const u8* const* tables) {
  // Null clears all slots. Passing gBlitTables itself is allowed, as each slot is then copied onto
  // itself; VqGfxReapplyColorTables relies on this.
  for (u32 i = 0; i < COLOR_TABLE_COUNT; ++i) gBlitTables[i] = tables ? tables[i] : nullptr;
  VqGfxBlitStoreLightTables(tables);
}

void VqGfxReapplyColorTables() { SetColorTables(gBlitTables); }

const u8* const* VqGfxGetBlitColorTables() { return gBlitTables; }
FrontDisplaySettings* VqGfxGetDisplaySettings() { return &gFront.settings; }
const PaletteEntry* VqGfxGetKeptPalette() { return gFront.palette; }

// ---- wrappers with checks or state; the plain ones are inline in the header -----------

u32 SetFullScreen(u32 fullScreen) {
  RendererInterface* r = Checked(__LINE__);
  // The flag is changed before the renderer is asked and keeps the new value whatever the renderer
  // answers.
  gFront.windowed = fullScreen == 0 ? 1 : 0;
  return r->SetFullScreen(fullScreen);
}
void PlayCutscene(const char* file, u32 scaling, void (*perPass)()) { Checked(__LINE__)->PlayCutscene(file, scaling, perPass); }
u32 IsCutscenePlaying() { return Checked(__LINE__)->IsCutscenePlaying(); }
void VideoOpen(const char* file, VideoRecord* video, u8 kind) { Checked(__LINE__)->VideoOpen(file, video, kind); }
void VideoDrawFrame(VideoRecord* video) { Checked(__LINE__)->VideoDrawFrame(video); }
void VideoClose(VideoRecord* video) { Checked(__LINE__)->VideoClose(video); }
void GetScreenSize(i32* width, i32* height) { Checked(__LINE__)->GetScreenSize(width, height); }

void SetGamma(u32 gamma) {
  // 0 keeps the current value and just sends it again. Without a renderer the value is still
  // stored.
  if (gamma) gFront.settings.gamma = gamma;
  if (gpGfxRenderer) gpGfxRenderer->SetGamma(gFront.settings.gamma);
}

void PerspectiveSetCenter(i32 x, i32 y) {
  CheckPerspective(__LINE__);
  // Kept here as well as in the renderer, because VqGfxProjectPointInRange measures from this
  // centre.
  gFront.centerX = x;
  gFront.centerY = y;
  gpGfxRenderer->PerspectiveSetCenter(x, y);
}

void PerspectiveProject(i32 x, i32 y, i32 height, i32* screenX, i32* screenY) {
  if (gFront.mode < 4 || !gFront.settings.perspectiveOn) ERROR_HALT(__LINE__);
  gpGfxRenderer->PerspectiveProject(x, y, height, screenX, screenY);
}

i32 PerspectiveProjectScaled(i32 x, i32 y, i32, i32* screenX, i32* screenY, u32 large) {
  CheckPerspective(__LINE__);
  // The third argument is ignored; the renderer is given 0 in its place.
  return gpGfxRenderer->PerspectiveProjectScaled(x, y, 0, screenX, screenY, large);
}

void PerspectiveResetScale() {
  CheckPerspective(__LINE__);
  gpGfxRenderer->PerspectiveResetScale();
}

void SetPalette(const PaletteEntry* palette) {
  // Null or the kept palette itself skips the copy, as memcpy must not be given overlapping
  // memory. Any other pointer must lead to 256 entries.
  if (palette && palette != gFront.palette) std::memcpy(gFront.palette, palette, sizeof(gFront.palette));
  gpGfxRenderer->SetPalette(gFront.palette);
}

void SetColorTables(const u8* const* tables) {
  // The renderer and the software blitters get the same tables, so both draw with the same
  // colours.
  gpGfxRenderer->SetColorTables(tables);
  VqGfxStoreBlitColorTables(tables);
}

void DebugPrintf(i32 x, i32 y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  gpGfxRenderer->DebugPrintf(x, y, format, args);
  va_end(args);
}
