// The scroll text window: the parchment, the symbols of the deciphered scroll
// and their fade, and the click that closes it.
#include "VqClient/UI/ScrollText.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/Widget.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

// Packs four characters with the first in the lowest byte, so "bks " becomes 0x20736B62 and
// compares directly with a row's dwCode.
constexpr u32 Code(const char (&c)[5]) {
  return static_cast<u32>(static_cast<u8>(c[0])) | static_cast<u32>(static_cast<u8>(c[1])) << 8 |
         static_cast<u32>(static_cast<u8>(c[2])) << 16 | static_cast<u32>(static_cast<u8>(c[3])) << 24;
}
constexpr u32 kScroll = Code("bks "), kDeciphered = Code("bkd "), kSecondScroll = Code("tr1 ");
constexpr u8 kMsgAskSymbols = 0x3E;
constexpr u32 kSymbolBytes = 12;
constexpr u32 kSymbolMessage = 3 + kSymbolBytes;
// A step needs strictly more than 50 ms, so the fifth symbol, which first draws at step 49,
// appears about 2.5 seconds after the fade starts at the earliest.
constexpr u32 kStepMs = 50;
constexpr i32 kSymbolSound = 2671;
constexpr u32 kFont = 5;
constexpr u32 kControlBar = 48;
// The last step at which each slot is still hidden: slot 1 stays blank through step 12 and has age
// 1 at step 13.
constexpr i32 kStart[SCROLL_SYMBOL_SLOTS] = {0, 12, 24, 36, 48};
struct Point {
  i32 x, y;
};
// Both position tables are indexed by the symbol value the server sent, while the slot number
// picks the cel frame. Slot 0 with value 3 draws frame 0 at 47, 222.
constexpr Point kSymbolAt[SCROLL_SYMBOL_SLOTS] = {{242, 104}, {255, 222}, {148, 310}, {47, 222}, {75, 104}};
constexpr Point kGlowAt[SCROLL_SYMBOL_SLOTS] = {{303, 161}, {322, 242}, {254, 290}, {190, 238}, {211, 162}};

struct ScrollWindow {
  const ItemsRecord* row;
  // Six values fill the message's 12 bytes; the draw loop reads the first SCROLL_SYMBOL_SLOTS of
  // them.
  u16 symbols[6];
  u32 waiting;
  u32 stamp;
  u32 stepping;
  u32 step;
  CelFile* parchment;
  CelFile* symbolCel;
  CelFile* glowCel;
};
ScrollWindow gWindow{};

void ScreenSize(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}

CelFile* Load(const char* format, const char* name) {
  char path[260];
  // A null name means the format has a single %s, filled with the data root alone.
  if (name)
    std::snprintf(path, sizeof(path), format, "DATA\\GLOBAL", name);
  else
    std::snprintf(path, sizeof(path), format, "DATA\\GLOBAL");
  return LoadArchiveFile(path, 0);
}

void LoadSymbolImages() {
  // Loaded on first use and kept until TextFreeScrollImages clears the pointer; a load that gave
  // null is tried again at the next draw.
  if (!gWindow.symbolCel) gWindow.symbolCel = Load("%s\\%s", "UI\\menu\\scroin2");
  if (!gWindow.glowCel) gWindow.glowCel = Load("%s\\%s", "UI\\menu\\scroin3");
}

void DrawBackground() {
  if (!gWindow.parchment) gWindow.parchment = Load("%s\\UI\\MENU\\scroin", nullptr);
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  const i32 px = UIGetPanelOffsetX(), py = UIGetPanelOffsetY();
  // The panel offset cancels out of the bottom edge: the top is py + h - 224 and the height 176 -
  // py, which ends at h - 48, the top of the control bar.
  GfxDrawRectangle(px, py + h - 224, w / 2 - px, 224 - static_cast<i32>(kControlBar) - py, 0, 5);
  VqWinDrawCelFrame(gWindow.parchment, 0, px, py + h - 109, 5);
  VqWinDrawCelFrame(gWindow.parchment, 1, px + 256, py + h - 109, 5);
  VqWinDrawCelFrame(gWindow.parchment, 2, px, py + h - 49, 5);
  VqWinDrawCelFrame(gWindow.parchment, 3, px + 256, py + h - 49, 5);
  VqWinDrawCelFrame(UIGetBuySellButtonCel(), 10, px + 277, py + h - 61, 5);
}

// Ages start at 1 here, so a symbol spends ages 1-4 in mode 0, 5-9 in mode 1, 10-14 in mode 2 and
// then stays in mode 5.
u32 DrawModeOf(i32 age) {
  if (age < 5) return 0;
  if (age < 10) return 1;
  if (age < 15) return 2;
  return 5;
}

void DrawSymbols() {
  if (!GetPlayerUnit()) return;
  DrawBackground();
  LoadSymbolImages();
  const FontId before = VqWinSetFont(kFont);
  const u32 now = PlatGetTickCount();
  // The first draw only starts the clock. Later draws add at most one step each, so a slow frame
  // rate stretches the fade instead of skipping parts of it.
  if (!gWindow.stepping) {
    gWindow.stepping = 1;
    gWindow.stamp = now;
    gWindow.step = 0;
  } else if (now - gWindow.stamp > kStepMs) {
    gWindow.stamp = now;
    ++gWindow.step;
  }
  const i32 px = UIGetPanelOffsetX(), py = UIGetPanelOffsetY();
  for (u32 i = 0; i < SCROLL_SYMBOL_SLOTS; ++i) {
    const i32 step = static_cast<i32>(gWindow.step);
    if (step <= kStart[i]) continue;
    const i32 age = step - kStart[i];
    if (age == 1) SoundPlayAtUnit(kSymbolSound, nullptr, 0, 0, 0);
    const u32 s = gWindow.symbols[i];
    // Values outside the five positions draw nothing for their slot.
    if (s >= SCROLL_SYMBOL_SLOTS) continue;
    VqWinDrawCelFrame(gWindow.symbolCel, i, kSymbolAt[s].x + px, kSymbolAt[s].y - py, DrawModeOf(age));
    // The glow runs through frames 1 to 20 with the age, then rests on frame 0.
    VqWinDrawCelFrame(gWindow.glowCel, static_cast<u32>(age <= 20 ? age : 0), kGlowAt[s].x + px, kGlowAt[s].y - py,
                      3);
  }
  VqWinSetFont(before);
}

}  // namespace

void TextOpenScrollWindow(Unit* item) {
  TextOpenScrollWindowForRow(item, item ? ITEMSGetItemsRecord(item) : nullptr);
}

// The row is kept for the draw pass, which picks the picture by its code. For the deciphered
// scroll, waiting holds the draw to the bare parchment until TextOnScrollSymbols has the answer.
void TextOpenScrollWindowForRow(Unit* item, const ItemsRecord* row) {
  gWindow.row = row;
  SetUIState(UIStateTextWindow, 2, 0);
  ClientResetMouseState();
  if (row && row->dwCode == kDeciphered) {
    gWindow.waiting = 1;
    SendCmdD(kMsgAskSymbols, item ? item->dwUnitId : 0xFFFFFFFFu);
  } else {
    gWindow.waiting = 0;
  }
}

// Reads six 16-bit values at offsets 3 to 13. A message that is null or too short leaves the old
// symbols and the waiting flag as they were.
void TextOnScrollSymbols(const u8* m, u32 length) {
  if (!m || length < kSymbolMessage) {
    LogPrintf("scroll symbols message of %u bytes is shorter than its %u; dropped", length, kSymbolMessage);
    return;
  }
  for (u32 i = 0; i < 6; ++i) gWindow.symbols[i] = KLoad16(m + 3 + 2 * i);
  gWindow.waiting = 0;
}

// Without a row nothing is drawn. The deciphered scroll's fade starts at its first draw after
// waiting is cleared, not when the window opens.
void TextDrawScrollWindow() {
  if (!gWindow.row) return;
  const u32 code = gWindow.row->dwCode;
  if (code == kScroll) {
    DrawBackground();
    LoadSymbolImages();
  } else if (code == kDeciphered) {
    if (gWindow.waiting)
      DrawBackground();
    else
      DrawSymbols();
  } else if (code == kSecondScroll) {
    DrawBackground();
  }
}

// A click counts on the left half above the control bar, so at 640 by 480 x must be below 320 and
// y below 432. Other clicks return before UIWidgetSwallow and stay open to other handlers.
void TextOnScrollWindowClick(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  const i32 x = UIWidgetMouseX(m), y = UIWidgetMouseY(m);
  // The cast keeps the comparison signed; against an unsigned limit a negative y would turn into a
  // huge number and fail the test.
  if (!(y < h - static_cast<i32>(kControlBar) && x < w / 2)) return;
  SetUIState(UIStateTextWindow, 2, 0);
  TextFreeScrollImages();
  ClientResetMouseState();
  UIWidgetSwallow(m);
}

// Each pointer is cleared after its file is freed, so a second call does nothing and the next draw
// loads the images afresh.
void TextFreeScrollImages() {
  for (CelFile** cel : {&gWindow.parchment, &gWindow.symbolCel, &gWindow.glowCel}) {
    if (*cel) FreeArchiveFile(*cel);
    *cel = nullptr;
  }
}

// Clearing stepping makes the next DrawSymbols take a new time stamp and begin at step 0. The row,
// symbols, waiting flag and images stay.
void TextScrollWindowReset() {
  gWindow.stamp = 0;
  gWindow.step = 0;
  gWindow.stepping = 0;
}

u32 TextScrollWindowWaiting() { return gWindow.waiting; }
u32 TextScrollWindowStep() { return gWindow.step; }
// Points into the live window state, so the next symbols message changes what the caller sees.
const u16* TextScrollWindowSymbols() { return gWindow.symbols; }
