// The popup: a context menu of at most eight text rows that opens at the
// mouse cursor above everything and closes on the next mouse button message,
// running the row under the cursor. One exists at a time.
#pragma once

#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinMain.h"

inline constexpr u32 VqWIN_POPUP_ROWS = 8;
inline constexpr i32 VqWIN_POPUP_ROW_HEIGHT = 20;

struct PopupItem {
  char16_t text[64];  // terminated
  void (*handler)();
};

struct PopupRecord {
  ControlRecord head;
  i32 count;
  PopupItem items[VqWIN_POPUP_ROWS];
  i32 hovered;  // -1: none
};

// Destroys the current popup and makes a new empty one at the cursor.
void VqWinPopupCreate();
// 1 with the row copied; 0 once eight rows are there.
u32 VqWinPopupAddItem(const PopupItem* item);
// The current popup (null when none).
PopupRecord* VqWinPopupCurrent();
u32 VqWinPopupDraw(ControlRecord* control);
u32 VqWinPopupTick(ControlRecord* control);
