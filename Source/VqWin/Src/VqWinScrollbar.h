// The vertical scroll bar and the progress bar.
#pragma once

#include <cstdint>

#include "VqWin/Src/VqWinMain.h"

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
