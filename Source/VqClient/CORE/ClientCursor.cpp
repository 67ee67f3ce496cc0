/*
 * Draws the game's own mouse pointer and keeps the last known mouse position, all in one shared
 * record. Window messages move the pointer and switch its state, and drawing a hand row also
 * advances the animation. After five idle seconds it goes from normal through the idle turn to
 * rotating, and a mouse move then plays the turn backwards to normal. A carried item or the trade
 * symbol replaces the hand picture. CursorInit must run first to load the images; CursorShutdown
 * removes its message table and frees them.
 */
#include "VqClient/CORE/ClientCursor.h"

#include <cstdio>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinImage.h"
#include "media/VqGfx.h"

namespace {

enum DrawKind : u32 { kHand, kTrade };
// One picture set and how it plays. Frames of the hand rows are 8.8 fixed point, so 0x40 is a
// quarter of a frame per step; the trade row uses a whole frame number instead.
struct CursorRow {
  u32 animated;
  // 1 wraps to the start at the end of the row; 0 makes StepForward change state there.
  u32 loops;
  u32 frames;
  u32 step;  // 8.8 per animation tick
  u32 pressedForm;
  DrawKind draw;
  const char* file;
};
// Rows: 0 still gauntlet, 1 grasp, 2 "ohand" (the idle turn), 3 rotating,
// 4 pressed, 5 the normal pointer, 6 the trade symbol.
constexpr CursorRow kRows[CURSOR_ROWS] = {
    {0, 0, 1, 0, 1, kHand, "Gaunt"},     {1, 0, 8, 0, 1, kHand, "grasp"},
    {1, 0, 8, 0x40, 1, kHand, "ohand"},  {1, 1, 8, 0x20, 1, kHand, "orotate"},
    {1, 1, 8, 0x40, 1, kHand, "ppress"}, {1, 1, 8, 0x40, 1, kHand, "protate"},
    {0, 0, 1, 0, 0, kTrade, "buysell"},
};
enum : u32 { kRowIdle = 2, kRowRotate = 3, kRowPress = 4, kRowNormal = 5, kRowTrade = 6 };

struct Cursor {
  CelFile* images[CURSOR_ROWS] = {};
  u32 state = CURSOR_NORMAL;
  u32 row = kRowNormal;
  i32 frame = 0;
  Unit* item = nullptr;
  u32 useKind = 0;  // the item-use state's kind
  u32 shown = 0;
  i32 mouseX = 0, mouseY = 0;
  i32 xOffset = 0;
  u32 lastEvent = 0, lastAnimation = 0;
  int closingState = 0;
  PlatHwnd window = 0;  // the one the table is registered with
};
Cursor gCursor;

void MouseMove(void* m) { CursorOnMouseMove(m); }
void NonClientMove(void* m) { CursorOnNonClientMove(m); }
void ButtonUp(void* m) { CursorOnButtonUp(m); }
const WindowMessageHandler kMessageTable[3] = {
    {WINHANDLER_MESSAGE, PLAT_WM_MOUSEMOVE, MouseMove},
    {WINHANDLER_MESSAGE, PLAT_WM_NCMOUSEMOVE, NonClientMove},
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONUP, ButtonUp},
};

// The halves are signed, as a pointer left of or above the client area gives negative coordinates:
// 0xFFFF reads as -1.
i32 LowWord(PlatLParam l) { return static_cast<i16>(static_cast<u32>(l) & 0xFFFF); }
i32 HighWord(PlatLParam l) { return static_cast<i16>((static_cast<u32>(l) >> 16) & 0xFFFF); }

void Pass(MSGPARAMS* m) {
  m->useResult = 0;
  m->result = 0;
}

void ToRow(u32 state, u32 row, i32 frame) {
  gCursor.state = state;
  gCursor.row = row;
  gCursor.frame = frame;
}

i32 RowEnd(u32 row) { return static_cast<i32>(kRows[row].frames * 256); }

void StepForward() {
  Unit* unit = GetControlUnit();
  if (!unit) return;
  const CursorRow& r = kRows[gCursor.row];
  if (gCursor.state == CURSOR_NORMAL) {
    // The pointer twitches now and then, as the unit's seed decides.
    SeedStep(&unit->tSeed);
    // Sixteen of the 64 values pass, about one tick in four, and each adds an eighth of a frame.
    // The row's own step is not used in this state.
    if ((unit->tSeed.dwLow & 0x3F) < 16) gCursor.frame += 0x20;
  } else {
    gCursor.frame += static_cast<i32>(r.step);
  }
  if (gCursor.frame < RowEnd(gCursor.row)) return;
  if (r.loops) {
    gCursor.frame -= RowEnd(gCursor.row);
  } else if (gCursor.state == CURSOR_IDLE_FORWARD) {
    // The idle turn takes 2048 / 0x40 = 32 steps before it hands over to the rotating row.
    ToRow(CURSOR_ROTATING, kRowRotate, 0);
  } else if (gCursor.state == CURSOR_PRESSED) {
    ToRow(CURSOR_NORMAL, kRowNormal, 0);
  } else {
    ERROR_HALT(__LINE__);
  }
}

void StepBackward() {
  // FollowMove starts this at 1792, the eighth frame: 28 steps reach 0, and the 29th goes below it
  // and returns to normal.
  gCursor.frame -= 0x40;
  if (gCursor.frame < 0) ToRow(CURSOR_NORMAL, kRowNormal, 0);
}

}  // namespace

void ClientGetScreenSize(i32* width, i32* height) { VqGfxGetResolutionSize(VqGfxGetResolution(), width, height); }

u32 CursorInit(i32 xOffset) {
  // Without a window there are no mouse messages to follow.
  gCursor.window = ClientGetMainWindow();
  if (gCursor.window) RegisterHandlerTable(gCursor.window, kMessageTable, 3);
  for (u32 i = 0; i < CURSOR_ROWS; ++i) {
    char name[260];
    std::snprintf(name, sizeof(name), "%s\\UI\\CURSOR\\%s", "DATA\\GLOBAL", kRows[i].file);
    // A failed load leaves null in the slot; the drawing code tests for it, and CursorInit still
    // returns 1.
    gCursor.images[i] = LoadArchiveFile(name, 0);
  }
  gCursor.xOffset = xOffset;
  gCursor.shown = 1;
  gCursor.item = nullptr;
  ToRow(CURSOR_NORMAL, kRowNormal, 0);
  gCursor.lastEvent = PlatGetTickCount();
  gCursor.lastAnimation = gCursor.lastEvent;
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  gCursor.mouseX = w / 2;
  gCursor.mouseY = h / 2;
  return 1;
}

void CursorShutdown() {
  if (gCursor.window) UnregisterHandlerTable(gCursor.window, kMessageTable, 3);
  gCursor.window = 0;
  gCursor.shown = 0;
  for (CelFile*& image : gCursor.images) {
    FreeArchiveFile(image);
    image = nullptr;
  }
}

void SetCursorItem(Unit* item) {
  // The item is kept apart from the hand state, so a press and release while carrying changes the
  // state but does not drop the item.
  gCursor.item = item;
  ToRow(item ? CURSOR_ROTATING : CURSOR_NORMAL, kRowNormal, 0);
}
Unit* GetCursorItem() { return gCursor.item; }

void SetCursorItemUse(Unit* item, u32 kind) {
  gCursor.item = item;
  gCursor.useKind = kind;
  ToRow(CURSOR_TRADE_ITEM, kRowTrade, 0);
}
u32 CursorGetUseKind() { return gCursor.useKind; }

void CursorSetTradeItem(Unit* item, u32 frame) {
  gCursor.item = item;
  ToRow(CURSOR_TRADE_ITEM, kRowTrade, static_cast<i32>(frame));
}

void CursorSetTradeMode(u32 frame, u32 flag) {
  gCursor.item = nullptr;
  ToRow(flag ? CURSOR_TRADE_FLAG : CURSOR_TRADE, kRowTrade, static_cast<i32>(frame));
}

u32 CursorGetState() { return gCursor.state; }
u32 CursorGetRow() { return gCursor.row; }
i32 CursorGetFrame() { return gCursor.frame; }
u32 CursorIsShown() { return gCursor.shown; }
void CursorSetStates(int state) { gCursor.closingState = state; }
CelFile* CursorGetImage(u32 row) { return row < CURSOR_ROWS ? gCursor.images[row] : nullptr; }

namespace {

void FollowMove(PlatLParam lparam) {
  gCursor.mouseX = LowWord(lparam);
  gCursor.mouseY = HighWord(lparam);
  gCursor.shown = 1;
  // With a hardware renderer a pointer beyond the right or bottom edge is moved back to the last
  // pixel, for example x = 805 to 799 at a width of 800. That path returns early and leaves the
  // idle clock and the state alone.
  if (VqGfxIsHardware()) {
    i32 w = 0, h = 0;
    ClientGetScreenSize(&w, &h);
    const i32 x = gCursor.mouseX > w - 1 ? w - 1 : gCursor.mouseX;
    const i32 y = gCursor.mouseY > h - 1 ? h - 1 : gCursor.mouseY;
    if (x != gCursor.mouseX || y != gCursor.mouseY) {
      PlatSetCursorPos(x, y);
      gCursor.mouseX = x;
      gCursor.mouseY = y;
      return;
    }
  }
  VqGfxHideWindowsCursor(1);
  gCursor.lastEvent = PlatGetTickCount();
  // Leaves the idle states through the backward turn, starting on its last frame. A second call
  // for the same move finds the state already changed and does not restart the turn.
  if (gCursor.state == CURSOR_IDLE_FORWARD || gCursor.state == CURSOR_ROTATING)
    ToRow(CURSOR_IDLE_BACKWARD, kRowIdle, RowEnd(kRowIdle) - 256);
}

}  // namespace

void CursorOnMouseMove(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  Pass(m);
  FollowMove(m->lparam);
}

void CursorFollowPointer(u32 message, PlatLParam lparam) {
  if (message == PLAT_WM_MOUSEMOVE) FollowMove(lparam);
}

void CursorOnNonClientMove(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  gCursor.shown = 0;
  if (static_cast<u32>(m->wparam) == 2) VqGfxHideWindowsCursor(0);  // over the title bar
  Pass(m);
}

void CursorOnButtonDown(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  gCursor.mouseX = LowWord(m->lparam);
  gCursor.mouseY = HighWord(m->lparam);
  gCursor.lastEvent = PlatGetTickCount();
  m->useResult = 0;
  // A second press does not restart the animation, and the trade row has no pressed form, so it
  // keeps its symbol.
  if (gCursor.state != CURSOR_PRESSED && kRows[gCursor.row].pressedForm) ToRow(CURSOR_PRESSED, kRowPress, 0);
}

void CursorOnButtonUp(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  gCursor.mouseX = LowWord(m->lparam);
  gCursor.mouseY = HighWord(m->lparam);
  gCursor.lastEvent = PlatGetTickCount();
  if (gCursor.state == CURSOR_PRESSED) ToRow(CURSOR_NORMAL, kRowNormal, 0);
  m->useResult = 0;
}

void CursorTick() {
  if (gCursor.row >= CURSOR_ROWS) ERROR_HALT(__LINE__);
  const u32 now = PlatGetTickCount();
  // Unsigned subtraction gives the right elapsed time even when the tick count wraps past zero.
  // The limit is strict: a step needs at least 17 ms.
  if (kRows[gCursor.row].animated && now - gCursor.lastAnimation > CURSOR_TICK_MS) {
    gCursor.lastAnimation = now;
    if (gCursor.state == CURSOR_IDLE_BACKWARD) {
      StepBackward();
    } else {
      StepForward();
    }
  }
  if (gCursor.state == CURSOR_NORMAL && now - gCursor.lastEvent > CURSOR_IDLE_MS) ToRow(CURSOR_IDLE_FORWARD, kRowIdle, 0);
}

void CursorDraw() {
  if (!gCursor.shown) return;
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  if (gCursor.item && gCursor.item->eType == UNIT_ITEM && gCursor.state < CURSOR_TRADE_ITEM) {
    i32 iw = 0, ih = 0;
    if (!GfxGetItemImageSize(gCursor.item, &iw, &ih)) {
      // An item class the data has no picture for: the cursor shows nothing.
      static bool logged = false;
      if (!logged) {
        logged = true;
        LogPrintf("The item on the cursor (class %u) has no picture of a known size; it is not drawn.",
                  gCursor.item->dwClassId);
      }
      return;
    }
    GfxDrawItem(gCursor.item, gCursor.xOffset + gCursor.mouseX - iw / 2, gCursor.mouseY - ih / 2);
    return;
  }
  CelFile* image = gCursor.images[gCursor.row];
  if (kRows[gCursor.row].draw == kTrade) {
    // Here the frame is passed as it is, not divided by 256, since the trade setters store whole
    // frame numbers.
    if (image) VqWinDrawCelFrame(image, static_cast<u32>(gCursor.frame), gCursor.xOffset + gCursor.mouseX,
                                 gCursor.mouseY + CURSOR_TRADE_DROP, 5);
    return;
  }
  i32 x = gCursor.xOffset + gCursor.mouseX;
  // With a width of 800 and an offset of 80 the hand is held between x = 80 and 719.
  const i32 maxX = w - gCursor.xOffset - 1;
  x = x < gCursor.xOffset ? gCursor.xOffset : x > maxX ? maxX : x;
  const i32 y = gCursor.mouseY < 0 ? 0 : gCursor.mouseY > h - 1 ? h - 1 : gCursor.mouseY;
  if (image) VqWinDrawCelFrame(image, static_cast<u32>(gCursor.frame / 256), x, y, 5);
  // Only this path reaches the tick: with a hidden cursor, a carried item or the trade symbol,
  // drawing neither animates nor starts the idle turn.
  CursorTick();
}

i32 GetMouseX() { return gCursor.mouseX; }
i32 GetMouseY() { return gCursor.mouseY; }
void CursorGetPosition(i32* x, i32* y) {
  *x = gCursor.mouseX;
  *y = gCursor.mouseY;
}

void ClientSetMousePos(i32 x, i32 y) {
  if (x < 0 || y < 0) ERROR_HALT(__LINE__);
  if (VqGfxIsFullScreen()) {
    PlatSetCursorPos(x, y);
  } else {
    // The layer's window rectangle is its client area: no frame to add.
    PlatRect r{};
    // In a window the point is relative to the client area: with the window at 100, 50 the point
    // 10, 20 goes to 110, 70.
    PlatGetWindowRect(ClientGetMainWindow(), &r);
    PlatSetCursorPos(r.left + x, r.top + y);
  }
  gCursor.mouseX = x;
  gCursor.mouseY = y;
}
