// The window library's side of the main window: graphics and library start,
// the control layer around the menus, the window procedure and its handlers
// (activation, placement, mouse tracking, Ctrl, the music key, screenshots),
// the resolution change and the cutscene window.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatJpeg.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KEvt.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinCompositeData.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinHandlers.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinPalette.h"
#include "VqWin/Src/VqWinState.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPItemPal.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "media/VqSoundFast.h"

namespace {

constexpr const char* kWindowName = "Vharune II";
constexpr u32 kSpriteLimit = 8388608;
constexpr u32 kHeaderCapacity = 512000;
constexpr u32 kScreenshotGapMs = 1000;
constexpr u32 kScreenshotNameLimit = 100000;
constexpr u32 kHitCaption = 2;
constexpr u32 kTaskList = 0xF130, kKeyMenu = 0xF100, kMove = 0xF010;

WindowData& W() { return sgtWindowData; }

// Makes VqWinWindowProc return 0 without the default procedure, and keeps the remaining handlers
// in the chain from seeing the message.
void Handled(MSGPARAMS* m) {
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

// The library's handlers for the main window.
const WindowMessageHandler kHandlers[] = {
    {WINHANDLER_MESSAGE, PLAT_WM_MOUSEMOVE, VqWinOnMouseMove},
    {WINHANDLER_MESSAGE, PLAT_WM_NCMOUSEMOVE, VqWinOnNcMouseMove},
    {WINHANDLER_MESSAGE, PLAT_WM_MOUSELEAVE, VqWinOnMouseLeave},
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONDOWN, VqWinOnMouseButton},
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONUP, VqWinOnMouseButton},
    {WINHANDLER_MESSAGE, PLAT_WM_RBUTTONDOWN, VqWinOnMouseButton},
    {WINHANDLER_MESSAGE, PLAT_WM_RBUTTONUP, VqWinOnMouseButton},
    {WINHANDLER_MESSAGE, PLAT_WM_CHAR, VqWinOnChar},
    // The keys that reach the controls' key-down routines.
    {WINHANDLER_KEYDOWN, PLAT_VK_BACK, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_LEFT, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_RIGHT, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_HOME, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_END, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_DELETE, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_UP, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_DOWN, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_PRIOR, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_NEXT, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_RETURN, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, 'R', VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, 'N', VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, 'H', VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_ESCAPE, VqWinOnEscape},
    {WINHANDLER_KEYDOWN, PLAT_VK_TAB, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_SPACE, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_CONTROL, VqWinOnCtrlDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_F1, VqWinOnKeyDown},
    {WINHANDLER_KEYDOWN, 'M', VqWinOnCtrlM},
    {WINHANDLER_MESSAGE, PLAT_WM_ACTIVATEAPP, VqWinOnActivateApp},
    {WINHANDLER_MESSAGE, PLAT_WM_SYSCOMMAND, VqWinOnSysCommand},
    {WINHANDLER_KEYUP, PLAT_VK_SNAPSHOT, VqWinOnPrintScreen},
    {WINHANDLER_KEYUP, PLAT_VK_CONTROL, VqWinOnCtrlUp},
    {WINHANDLER_MESSAGE, PLAT_WM_MOUSEWHEEL, VqWinOnMouseWheel},
};
constexpr u32 kHandlerCount = sizeof(kHandlers) / sizeof(kHandlers[0]);
// Adding or removing a row means changing this number too.
static_assert(kHandlerCount == 33);

void StartCodec() { VqCMPInit(nullptr, kSpriteLimit, kHeaderCapacity, 0); }

bool FileExists(const char* name) {
  PlatFile* f = PlatFileOpen(name, PLAT_FILE_READ);
  if (!f) return false;
  PlatFileClose(f);
  return true;
}

// Answers the maximise command of a windowed game. A client area at the resolution's own size, on
// a larger desktop, is enlarged in proportion, or left to the system when the aspect is not fixed.
// Any other size goes back to the resolution's own size if that fits the work area.
void MaximiseWindowed(MSGPARAMS* m) {
  const PlatHwnd window = W().mainWindow;
  PlatRect monitor{}, work{}, client{}, desktop{};
  PlatGetMonitorRects(window, &monitor, &work);
  PlatGetClientRect(window, &client);
  PlatGetDesktopRect(&desktop);
  i32 w = 0, h = 0;
  VqGfxGetResolutionSize(W().resolutionId, &w, &h);
  const i32 workW = work.right - work.left, workH = work.bottom - work.top;
  if (client.right == w && client.bottom == h && desktop.right - desktop.left > w && desktop.bottom - desktop.top > h) {
    if (!VqGfxGetFixedAspect()) return;  // the system maximises it
    if (!PlatIsZoomed(window)) {
      i32 sw = w, sh = h;
      // Steps of 4 by 3 keep a 4:3 size at 4:3. From 800 by 600 in a 1920 by 1040 work area, 147
      // steps reach 1388 by 1041; taking off 12 and 9 gives 1376 by 1032, which fits again.
      while (sw < workW && sh < workH) {
        sw += 4;
        sh += 3;
      }
      sw -= 12;
      sh -= 9;
      // A size larger than the work area gives a negative offset, which is pinned to the area's
      // top left corner.
      i32 x = (workW - sw) / 2, y = (workH - sh) / 2;
      PlatSetWindowPos(window, work.left + (x < 0 ? 0 : x), work.top + (y < 0 ? 0 : y), sw, sh,
                       PLAT_SWP_NOZORDER | PLAT_SWP_NOACTIVATE);
    }
  } else if (w < work.right && h < work.bottom) {
    // PLAT_SWP_NOMOVE makes the two zeros meaningless: the window keeps its position here.
    PlatSetWindowPos(window, 0, 0, w, h, PLAT_SWP_NOMOVE | PLAT_SWP_NOZORDER | PLAT_SWP_NOACTIVATE);
    VqGfxSetResolutionCentered(W().resolutionId);
  }
  // Reached even when nothing was resized, so that the default procedure does not maximise the
  // window after all.
  Handled(m);
}

}  // namespace

// ---- start and stop ------------------------------------------------------------------------

u32 VqWinStartGraphics(void* instance, u32 videoMode, u32 windowed, u32 compressedData) {
  // Kept for VqWinOnMouseLeave, which treats mode 4 differently.
  W().videoMode = videoMode;
  VqCMPSetCompressedData(compressedData);
  // A start after an earlier one in the same process shows what the first
  // start showed, not the palette the earlier game left loaded.
  VqWinPaletteReset();
  return VqGfxInitialize(instance, VqWinWindowProc, videoMode, windowed);
}

u32 VqWinInit(u32 windowed, u32 resolutionId) {
  // Set before the window exists: VqWinWindowProc answers 0 to everything while this is 0,
  // including messages that arrive during creation.
  W().started = 1;
  // A window on a display nobody sees would run until a signal ends it.
  std::string driver;
  if (!PlatLayerFindDisplay(&driver)) {
    LogPrintf("Graphics: no display found (SDL video driver \"%s\")", driver.c_str());
    PlatMessageBox("no display found: DISPLAY or WAYLAND_DISPLAY names none that SDL can open "
                   "(SDL_VIDEODRIVER=dummy or VQ_HEADLESS=1 runs without one)",
                   kWindowName, PLAT_MB_OK);
    return 0;
  }
  if (!VqGfxCreateWindow(windowed, resolutionId)) return 0;
  StartCodec();
  W().mainWindow = VqGfxGetWindow();
  KMsgSetMainWindow(W().mainWindow);
  // The state is global and outlives a run, so each start clears it. The list heads are only set
  // to null; no control is freed here.
  W().backgroundCel = nullptr;
  W().liveHead = W().freeHead = nullptr;
  W().deadChildrenLocked = 0;
  W().focus = W().requestedFocus = nullptr;
  W().escapeButton = nullptr;
  W().windowProcOverride = nullptr;
  W().modalFirst = nullptr;
  W().dim = 0;
  W().cursorFrame = 0;
  W().quitCallback = nullptr;
  W().resolutionId = resolutionId;
  W().windowed = windowed;
  return 1;
}

u32 VqWinShutdown() {
  // Cleared first, so messages sent during the teardown are answered with 0 and reach neither the
  // dispatcher nor an override.
  W().started = 0;
  if (W().mainWindow) {
    KMsgUnregisterWindow(W().mainWindow);
    // The library's handlers were the event registry's only ones.
    KEvtDestroy();
  }
  W().mainWindow = 0;
  VqCMPShutdown(1);
  VqGfxDestroyWindow();
  return 1;
}

// Needs the main window from VqWinInit, since the handler table is registered on it. The fonts are
// loaded before one is selected.
u32 VqWinStartControls() {
  VqWinInitFonts();
  VqWinSetFont(1);
  VqWinListLoadPentagram();
  VqCMPLoadItemPalettes();
  VqWinLoadItemPalettes();
  W().windowProcOverride = nullptr;
  VqWinRegisterHandlerTable(W().mainWindow, kHandlers, kHandlerCount);
  VqWinLoadActPalette(0);
  W().quitCallback = nullptr;
  return 1;
}

// Has to run before VqWinShutdown, which clears the window handle that the table is unregistered
// from.
u32 VqWinStopControls() {
  W().deadChildrenLocked = 0;
  VqWinFreeDeadControls();
  VqWinListFreePentagram();
  VqWinFreeFonts();
  VqWinUnregisterHandlerTable(W().mainWindow, kHandlers, kHandlerCount);
  return 1;
}

u32 VqWinSetWindowProcOverride(PlatWndProc proc) {
  // While set, the override receives every message, PLAT_WM_CLOSE included. Null returns to normal
  // dispatch, as do VqWinInit and VqWinStartControls.
  W().windowProcOverride = proc;
  return 1;
}

u32 VqWinSetResolution(u32 resolutionId) {
  W().resolutionId = resolutionId;
  // The codec is shut down across the change and started afresh afterwards. A failed change ends
  // the process, so callers only ever see 1.
  VqCMPShutdown(1);
  if (!VqGfxSetResolution(resolutionId, 0)) {
    LogPrintf("Failed to resize window... this is fatal!");
    std::exit(-1);
  }
  // Zero cancels a timed refresh but still installs the palette once, now at the new resolution.
  VqWinPaletteRefreshStart(0);
  StartCodec();
  return 1;
}

u32 VqWinCutsceneCreateWindow() {
  W().resolutionId = 0;
  return VqGfxSetCutsceneMode();
}

void VqWinCutsceneCloseWindow(u32 resolutionId) {
  W().resolutionId = resolutionId;
  // Only resolution 1 restarts the codec around the restore; for the others it runs on untouched.
  if (resolutionId == 1) VqCMPShutdown(1);
  VqGfxRestoreAfterCutscene(resolutionId);
  if (resolutionId == 1) StartCodec();
}

void VqWinNukeCaches() { FlushTextureCaches(); }

const WindowMessageHandler* VqWinGetHandlerTable(u32* count) {
  if (count) *count = kHandlerCount;
  return kHandlers;
}

// ---- window procedure and its handlers --------------------------------------------------------

PlatLResult VqWinWindowProc(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam) {
  if (!W().started) return 0;
  if (W().windowProcOverride) return W().windowProcOverride(window, message, wparam, lparam);
  // Close is not passed on, because the default procedure would destroy the window at once. The
  // quit flag and the posted quit message are left for the loop to act on.
  if (message == PLAT_WM_CLOSE) {
    W().quit = 1;
    PlatPostQuitMessage(0);
    return 0;
  }
  BOOL useResult = 0;
  PlatLResult result = 0;
  // Handlers report through useResult. If none sets it, the message still gets its default
  // treatment.
  KMsgDispatch(window, message, wparam, lparam, &useResult, &result);
  if (useResult) return result;
  return PlatDefWindowProc(window, message, wparam, lparam);
}

void VqWinOnActivateApp(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  gWinAppActive = m->wparam != 0 ? 1 : 0;
  if (gWinAppActive) {
    // While an error is being reported the window is neither restored nor its palette refreshed.
    if (!ErrorIsReporting()) {
      VqGfxRequestMinimized(0);
      VqWinPaletteRefreshStart(1);
    }
    VqSoundSetMusicVolumeOption(W().savedMusicVolume);
    W().musicVolumeSaved = 0;
  } else {
    // The flag guards the saved value: a second deactivation with no activation between them keeps
    // the volume stored by the first.
    if (!W().musicVolumeSaved) {
      W().savedMusicVolume = VqSoundGetMusicVolume();
      W().musicVolumeSaved = 1;
    }
    // Only a full-screen game asks to be minimised; a window stays where it is.
    if (!W().windowed) VqGfxRequestMinimized(1);
  }
  // A cutscene runs its own loop without frames: apply the request now.
  if (gpGfxRenderer && IsCutscenePlaying()) VqGfxUpdateMinimized();
}

void VqWinOnSysCommand(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  // The system uses the low four bits of a system command itself, so they are masked off before
  // comparing: 0xF012 counts as the move command 0xF010.
  const u32 command = static_cast<u32>(m->wparam) & ~0xFu;
  // Swallowed in both window modes, so these commands never reach the default procedure and its
  // menus.
  if (command == kTaskList || command == kKeyMenu) {
    Handled(m);
  } else if (command == kMove) {
    // In a window the move goes on to the default procedure, which lets the user drag it.
    if (VqGfxIsFullScreen()) Handled(m);
  } else if (command == PLAT_SC_MAXIMIZE && W().windowed) {
    MaximiseWindowed(m);
  }
}

void VqWinOnMouseMove(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  // A leave request is good for one leave message only. VqWinOnMouseLeave clears the flag, and the
  // next move asks again.
  if (!W().trackingLeave) {
    PlatTrackMouseLeave(W().mainWindow);
    W().trackingLeave = 1;
  }
  // The low half is x and the high half y: 0x00F00140 gives x 320 and y 240.
  i32 x = static_cast<i32>(static_cast<u32>(m->lparam) & 0xFFFF);
  i32 y = static_cast<i32>((static_cast<u32>(m->lparam) >> 16) & 0xFFFF);
  gWinOwnCursor = 1;
  VqGfxSetCursorHidden(1);
  if (VqGfxIsHardware() && gpGfxRenderer) {
    i32 width = 0, height = 0;
    GetScreenSize(&width, &height);
    bool moved = false;
    // On a screen 800 wide the last valid x is 799. The system cursor is moved along with the
    // clamped value so that the two positions agree.
    if (x > width - 1) x = width - 1, moved = true;
    if (y > height - 1) y = height - 1, moved = true;
    if (moved) PlatSetCursorPos(x, y);
  }
  W().mouseX = x;
  W().mouseY = y;
}

void VqWinOnNcMouseMove(void* p) {
  gWinOwnCursor = 0;
  // The wparam is the hit-test code. Over the caption the system cursor comes back; other parts of
  // the frame leave its state as it was.
  if (KMsgParams(p)->wparam == kHitCaption) VqGfxSetCursorHidden(0);
}

void VqWinOnMouseLeave(void*) {
  W().trackingLeave = 0;
  // In mode 4 the library goes on drawing its own cursor after the mouse has left.
  if (W().videoMode != 4) gWinOwnCursor = 0;
  VqGfxSetCursorHidden(0);
}

void VqWinOnCtrlDown(void*) { W().ctrlDown = 1; }
void VqWinOnCtrlUp(void*) { W().ctrlDown = 0; }

void VqWinOnCtrlM(void* p) {
  // Returning without Handled lets a plain M travel on to the other handlers and the default
  // procedure.
  if (!W().ctrlDown || !VqSoundUiIsReady()) return;
  if (VqSoundGetOptionsMusic()) {
    VqSoundFadeMenuMusic();
    VqSoundSetOptionsMusic(0);
  } else {
    VqSoundSetMenuMusic(1);
    VqSoundSetOptionsMusic(1);
  }
  Handled(KMsgParams(p));
}

void VqWinOnPrintScreen(void* p) {
  VqWinTakeScreenshot();
  Handled(KMsgParams(p));
}

// ---- screenshots ---------------------------------------------------------------------------

void VqWinTakeScreenshot() { VqWinTakeScreenshotEx(0); }

void VqWinTakeScreenshotEx(u32 force) {
  const u32 now = PlatGetTickCount();
  // The unsigned difference survives a wrap of the counter: a last shot at 0xFFFFFF00 and a time
  // of 300 are 556 ms apart, so the shot is refused.
  if (!force && now - W().lastScreenshot < kScreenshotGapMs) return;
  if (gpGfxRenderer) {
    i32 width = 0, height = 0;
    GetScreenSize(&width, &height);
    if (width > 0 && height > 0) {
      // Three bytes a pixel, with rows packed as VqWinSaveScreenshot expects: 800 by 600 takes
      // 1440000 bytes.
      u8* pixels = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(width) * static_cast<u32>(height) * 3));
      if (ReadFrameBuffer(pixels))
        VqWinSaveScreenshot(nullptr, static_cast<u32>(width), static_cast<u32>(height), pixels);
      MEM_FREE(pixels);
    }
  }
  // Noted even when no picture was read or written, so the gap counts from the last attempt that
  // was let through.
  W().lastScreenshot = now;
}

void VqWinSaveScreenshot(const char* fileName, u32 width, u32 height, const u8* rgb) {
  char name[32];
  if (!fileName) {
    u32 tried = 0;
    // The number is global and moves on with each name tried, so the next screenshot continues
    // from there instead of testing the same names again.
    do {
      if (tried++ == kScreenshotNameLimit) {
        LogPrintf("Screenshot: no free file name after %u tries; nothing written.", kScreenshotNameLimit);
        return;
      }
      // Three digits are a minimum, not a limit: 7 gives "Screenshot007.jpg" and 1000 gives
      // "Screenshot1000.jpg". Ten digits, the longest a u32 needs, still fit the 32 bytes.
      std::snprintf(name, sizeof(name), "Screenshot%03u.jpg", gWinScreenshotNumber++);
    } while (FileExists(name));
    fileName = name;
  } else if (FileExists(fileName)) {
    return;
  }
  std::string why;
  if (!PlatWriteJpeg(fileName, rgb, width, height, width * 3, 100, &why))
    LogPrintf("Screenshot: %s could not be written: %s", fileName, why.c_str());
}

// ---- state views ------------------------------------------------------------------------------

u32 VqWinIsStarted() { return W().started; }
u32 VqWinIsAppActive() { return gWinAppActive; }
u32 VqWinIsCursorDrawn() { return gWinOwnCursor; }
u32 VqWinIsQuitRequested() { return W().quit; }
// The position from the last handled mouse move, after its clamping. Either pointer may be null.
void VqWinGetMousePosition(i32* x, i32* y) {
  if (x) *x = W().mouseX;
  if (y) *y = W().mouseY;
}
u32 VqWinGetScreenshotNumber() { return gWinScreenshotNumber; }
