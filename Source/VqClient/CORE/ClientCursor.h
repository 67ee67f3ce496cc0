// The game's own mouse cursor and the client's knowledge of the mouse
// position: a gauntlet that idles, points, rotates and presses, an item
// carried on it, the trade symbol of the shops.
#pragma once

#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"

struct Unit;
struct CelFile;

inline constexpr u32 CURSOR_ROWS = 7;
// CursorState values.
enum : u32 {
  CURSOR_NORMAL = 1,
  CURSOR_IDLE_FORWARD = 2,
  CURSOR_IDLE_BACKWARD = 3,
  CURSOR_ROTATING = 4,
  CURSOR_PRESSED = 5,
  CURSOR_TRADE_ITEM = 6,
  CURSOR_TRADE = 7,
  CURSOR_TRADE_FLAG = 8,
};
inline constexpr u32 CURSOR_IDLE_MS = 5000;
inline constexpr u32 CURSOR_TICK_MS = 16;
inline constexpr i32 CURSOR_TRADE_DROP = 33;

// Registers the mouse-move table, loads the seven images and puts the
// cursor at the screen's centre; 1.
u32 CursorInit(i32 xOffset = 0);
void CursorShutdown();
void CursorDraw();
void SetCursorItem(Unit* item);
Unit* GetCursorItem();
// The item-use state (the trade-item row) with the item and its use kind.
void SetCursorItemUse(Unit* item, u32 kind);
u32 CursorGetUseKind();
void CursorSetTradeItem(Unit* item, u32 frame);
void CursorSetTradeMode(u32 frame, u32 flag);
u32 CursorGetState();
u32 CursorGetRow();
i32 CursorGetFrame();  // 8.8 for the hand rows
u32 CursorIsShown();
// The state word the closing window leaves (kept apart from the cursor's own state).
void CursorSetStates(int state);
// One animation step after a draw of a hand row.
void CursorTick();

// Window-message handlers.
void CursorOnButtonDown(void* message);
void CursorOnButtonUp(void* message);
void CursorOnMouseMove(void* message);
void CursorOnNonClientMove(void* message);
// Every message of the game window, before any panel's handler can take
// it: a mouse move puts the drawn cursor and the item on it on the pointer
// that hover, popups and clicks read.
void CursorFollowPointer(u32 message, PlatLParam lparam);

i32 GetMouseX();
i32 GetMouseY();
// The mouse position in screen pixels.
void CursorGetPosition(i32* x, i32* y);
// Moves the pointer to a point of the window's client area and keeps it.
void ClientSetMousePos(i32 x, i32 y);
// The screen size of the current resolution (640 x 480 or 800 x 600).
void ClientGetScreenSize(i32* width, i32* height);
// The image of a row (tests; null when missing).
CelFile* CursorGetImage(u32 row);
