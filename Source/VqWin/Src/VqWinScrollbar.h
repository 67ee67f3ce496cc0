// The vertical scroll bar and the progress bar.
#pragma once

#include <cstdint>

#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinMain.h"

// ---- scroll bar ------------------------------------------------------------------------------

// Frames of its cel: up, down, up pressed, down pressed, thumb, track piece.
struct WinScrollbarRecord {
  ControlRecord head;
  i32 bUpPressed;
  i32 bDownPressed;
  i32 nMaximum;
  i32 nValue;
  i32 nPageStep;  // 0: from the track's length
  ControlRecord* pTextBox;
  i32 bDragging;
  ControlMessageFn pfChange;  // after a change by the mouse or the wheel
};

// The factory's row: x, y, width, height, cel, click callback.
ControlRecord* VqWinScrollbarCreate(const std::uintptr_t* args, u32 count);
u32 VqWinScrollbarDestroy(ControlRecord* bar);
u32 VqWinScrollbarGetMaxValue(ControlRecord* bar);
// Below 0 is 0; the value is left as it is.
u32 VqWinScrollbarSetMaxValue(ControlRecord* bar, i32 maximum);
i32 VqWinScrollbarGetValue(ControlRecord* bar);
// Only the upper bound is applied; no callback.
u32 VqWinScrollbarSetValue(ControlRecord* bar, i32 value);
u32 VqWinScrollbarSetPageStep(ControlRecord* bar, i32 step);
i32 VqWinScrollbarGetPageStep(ControlRecord* bar);
u32 VqWinScrollbarSetTextBox(ControlRecord* bar, ControlRecord* textBox);
u32 VqWinScrollbarSetChangeCallback(ControlRecord* bar, ControlMessageFn callback);
u32 VqWinScrollbarOnWheel(MSGPARAMS* message, ControlRecord* bar, i32 steps);
u32 VqWinScrollbarOnMouseDown(ControlRecord* bar, MSGPARAMS* message);
u32 VqWinScrollbarOnMouseUp(ControlRecord* bar, MSGPARAMS* message);
void VqWinScrollbarDraw(ControlRecord* bar);

// ---- progress bar ------------------------------------------------------------------------------

struct WinProgressBarRecord {
  ControlRecord head;
  float fValue;  // the filled fraction, not clamped
};

// The factory's row: x, y, width, height. Unlike the other controls it is
// drawn downward from its y.
ControlRecord* VqWinProgressBarCreate(const std::uintptr_t* args, u32 count);
u32 VqWinProgressBarDestroy(ControlRecord* bar);
u32 VqWinProgressBarSetValue(ControlRecord* bar, float value);
void VqWinProgressBarDraw(ControlRecord* bar);
