// Interim window library: the data archives are opened for real. In the
// windowed mode the main window opens and shows a test card until Escape or
// the close button; the other modes show no window yet.
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Support.h"
#include "VqWin/Src/VqWinArchives.h"
#include "VqWin/Src/VqWinMain.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatError.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KEvt.h"
#include "Tessel/KMsg.h"
#include "media/VqGfx.h"

namespace {

// The archive slots of the window library.
enum Slot {
  SLOT_DATA,
  SLOT_SFX,
  SLOT_SPEECH,
  SLOT_DELTA,
  SLOT_KFIXUP,
  SLOT_PATCH,
  SLOT_EXPANSION_DATA,
  SLOT_CHAR,
  SLOT_MUSIC,
  SLOT_EXPANSION_MUSIC,
  SLOT_EXPANSION_SPEECH,
  SLOT_EXPANSION_VIDEO,
  SLOT_VIDEO,
  SLOT_COUNT
};

ArchiveRecord* gSlots[SLOT_COUNT] = {};

void Open(Slot slot, const char* name, i32 priority) { gSlots[slot] = ArchiveOpen(name, 0, nullptr, priority); }

void Close(Slot slot) {
  ArchiveClose(gSlots[slot]);
  gSlots[slot] = nullptr;
}

void CloseOptional() {
  const Slot order[] = {SLOT_MUSIC, SLOT_CHAR, SLOT_VIDEO, SLOT_EXPANSION_MUSIC, SLOT_EXPANSION_SPEECH,
                        SLOT_EXPANSION_VIDEO};
  for (Slot s : order) Close(s);
}

}  // namespace

bool VqWinArchivesOpenData() {
  Open(SLOT_DATA, "vqdata.yaq", 1000);
  Open(SLOT_SFX, "vqsfx.yaq", 1000);
  Open(SLOT_SPEECH, "vqspeech.yaq", 1000);
  Open(SLOT_DELTA, "vqdelta.yaq", 1000);
  Open(SLOT_KFIXUP, "vqkfixup.yaq", 1000);
  Open(SLOT_PATCH, "patch_vq.yaq", 5000);
  Open(SLOT_EXPANSION_DATA, "vqexp.yaq", 3000);
  // Loose files may stand in for the archives.
  if (FileGetDirectAccess()) return true;
  if (!gSlots[SLOT_DATA] || !gSlots[SLOT_SFX] || !gSlots[SLOT_SPEECH]) return false;
  if (SysIsExpansionInstalled()) return gSlots[SLOT_EXPANSION_DATA] != nullptr;
  return true;
}

// The disc prompts of the window library come with its boxes; without them a
// missing archive fails at once.
bool VqWinArchivesOpen(StartOptions*) {
  Close(SLOT_EXPANSION_VIDEO);
  Open(SLOT_CHAR, "vqchar.yaq", 1000);
  Open(SLOT_MUSIC, "vqmusic.yaq", 1000);
  bool ok = gSlots[SLOT_CHAR] && gSlots[SLOT_MUSIC];
  if (SysIsExpansionInstalled()) {
    Open(SLOT_EXPANSION_MUSIC, "vqXmusic.yaq", 3000);
    Open(SLOT_EXPANSION_SPEECH, "vqXtalk.yaq", 3000);
    Open(SLOT_EXPANSION_VIDEO, "vqXvideo.yaq", 3000);
    ok = ok && gSlots[SLOT_EXPANSION_MUSIC] && gSlots[SLOT_EXPANSION_SPEECH] && gSlots[SLOT_EXPANSION_VIDEO];
  }
  if (!ok) CloseOptional();
  return ok;
}

void VqWinArchivesCloseAll() {
  const Slot order[] = {SLOT_DATA,   SLOT_SPEECH,         SLOT_SFX,   SLOT_DELTA, SLOT_KFIXUP,
                        SLOT_EXPANSION_DATA, SLOT_EXPANSION_MUSIC, SLOT_PATCH};
  for (Slot s : order) Close(s);
  CloseOptional();
}

namespace {

// The one mode that opens its window so far.
constexpr u32 kVideoModeWindowed = 1;
constexpr u32 kFrameMs = 40;
constexpr const char* kWindowName = "Vharune II";

u32 gVideoMode = 0;
PlatHwnd gMainWindow = 0;
u32 gCardWidth = 0, gCardHeight = 0;
bool gMouseSeen = false;
i32 gMouseX = 0, gMouseY = 0;
u64 gNextFrame = 0;
std::vector<u8> gCard;
PlatPaletteEntry gCardPalette[256];

// The card: a diagonal ramp from blue to red, white at 255, and a 5 x 5 white
// square where the mouse last was.
void PresentCard() {
  gCard.resize(static_cast<std::size_t>(gCardWidth) * gCardHeight);
  for (u32 y = 0; y < gCardHeight; ++y)
    for (u32 x = 0; x < gCardWidth; ++x) gCard[y * gCardWidth + x] = static_cast<u8>((x + y) % 255);
  if (gMouseSeen) {
    PlatRect client{};
    PlatGetClientRect(gMainWindow, &client);
    // The frame is stretched onto the client area: the mouse is mapped back.
    i64 cx = client.right > 0 ? static_cast<i64>(gMouseX) * gCardWidth / client.right : gMouseX;
    i64 cy = client.bottom > 0 ? static_cast<i64>(gMouseY) * gCardHeight / client.bottom : gMouseY;
    for (i64 y = cy - 2; y <= cy + 2; ++y)
      for (i64 x = cx - 2; x <= cx + 2; ++x)
        if (x >= 0 && y >= 0 && x < gCardWidth && y < gCardHeight) gCard[y * gCardWidth + x] = 255;
  }
  PlatDisplayPresent(gMainWindow, gCard.data(), gCardWidth, gCardHeight, gCardWidth, gCardPalette);
}

// A frame every 40 ms of the layer clock; between frames the loop waits for
// a message.
BOOL CardIdle(u32) {
  u64 now = PlatMonotonicMs();
  if (now >= gNextFrame) {
    PresentCard();
    gNextFrame += kFrameMs;
    if (gNextFrame <= now) gNextFrame = now + kFrameMs;
  }
  PlatWaitMessage(static_cast<u32>(gNextFrame - now > kFrameMs ? kFrameMs : gNextFrame - now));
  return 1;
}

void EndLoop(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  PlatPostQuitMessage(0);
  m->useResult = 1;  // the window stays until the library closes it
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

void OnMouseMove(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  gMouseSeen = true;
  gMouseX = static_cast<i32>(static_cast<u32>(m->lparam) & 0xFFFF);
  gMouseY = static_cast<i32>((static_cast<u32>(m->lparam) >> 16) & 0xFFFF);
}

}  // namespace

bool VqWinStartGraphics(void*, u32 videoMode, u32, u32) {
  gVideoMode = videoMode;
  return true;
}

bool VqWinCreateMainWindow(u32, u32 resolutionFlag) {
  if (gVideoMode != kVideoModeWindowed) return true;
  // A window on a display nobody sees would run until a signal ends it.
  std::string driver;
  if (!PlatLayerFindDisplay(&driver)) {
    LogPrintf("Graphics: no display found (SDL video driver \"%s\")", driver.c_str());
    PlatMessageBox("no display found: DISPLAY or WAYLAND_DISPLAY names none that SDL can open "
                   "(SDL_VIDEODRIVER=dummy or VQ_HEADLESS=1 runs without one)",
                   kWindowName, PLAT_MB_OK);
    return false;
  }
  LogPrintf("Graphics: SDL video driver %s", driver.c_str());
  if (PlatFindWindow(kWindowName)) {
    VqGfxShowOnlyOneCopy();
    return false;
  }
  gCardWidth = resolutionFlag == 2 ? 800 : 640;
  gCardHeight = resolutionFlag == 2 ? 600 : 480;
  const u32 style = PLAT_WS_OVERLAPPEDWINDOW & ~PLAT_WS_THICKFRAME;
  PlatRect r{0, 0, static_cast<i32>(gCardWidth), static_cast<i32>(gCardHeight)};
  PlatAdjustWindowRectEx(&r, style, false, PLAT_WS_EX_APPWINDOW);
  i32 w = r.right - r.left, h = r.bottom - r.top;
  PlatRect work{};
  PlatGetWorkArea(&work);
  i32 x = work.left + (work.right - work.left - w) / 2, y = work.top + (work.bottom - work.top - h) / 2;
  gMainWindow = PlatWindowCreateEx(kWindowName, kWindowName, style, PLAT_WS_EX_APPWINDOW, x < 0 ? 0 : x,
                                   y < 0 ? 0 : y, w, h, KMsgGetWindowProc(0));
  if (!gMainWindow) {
    // Another copy that started at the same moment took the class first.
    if (PlatGetLastError() == PLAT_ERROR_ALREADY_EXISTS) VqGfxShowOnlyOneCopy();
    return false;
  }
  for (int i = 0; i < 256; ++i)
    gCardPalette[i] = PlatPaletteEntry{static_cast<u8>(i), 0, static_cast<u8>(255 - i), 0};
  gCardPalette[255] = PlatPaletteEntry{255, 255, 255, 0};
  gMouseSeen = false;
  KMsgSetMainWindow(gMainWindow);
  KMsgRegisterMessage(gMainWindow, PLAT_WM_CLOSE, EndLoop);
  KMsgRegisterKeyDown(gMainWindow, PLAT_VK_ESCAPE, EndLoop);
  KMsgRegisterMessage(gMainWindow, PLAT_WM_MOUSEMOVE, OnMouseMove);
  PlatShowWindow(gMainWindow, PLAT_SW_SHOWNORMAL);
  PlatSetFocus(gMainWindow);
  gNextFrame = PlatMonotonicMs();
  KMsgMessageLoop(CardIdle, 0);
  return true;
}

int VqWinDestroyMainWindow() {
  if (gMainWindow) {
    KMsgUnregisterWindow(gMainWindow);
    PlatWindowDestroy(gMainWindow);
    gMainWindow = 0;
    // The card's handlers were the event registry's only ones so far.
    KEvtDestroy();
  }
  return 1;
}
