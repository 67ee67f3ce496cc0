// The passive controls: images, framed and animated images, and the timer
// (an invisible control that calls back after a delay or at intervals).
#pragma once

#include <cstdint>

#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinMain.h"

// A control's click callback, kept in its callback slot: the control and the
// message it came with (a message holding only the control when the control
// calls back on its own); nonzero = consumed.
using WinControlClickFn = u32 (*)(ControlRecord* control, MSGPARAMS* message);
ControlCallback VqWinClickSlot(WinControlClickFn fn);
// Runs the control's click callback; 0 when it has none.
u32 VqWinRunClick(ControlRecord* control, MSGPARAMS* message);

// ---- timer ----------------------------------------------------------------------------------

struct WinTimerRecord {
  ControlRecord head;
  i32 nInterval;  // whole seconds one-shot, milliseconds repeating
  u32 dwStartTick;
};

// The factory's row: interval, click callback.
ControlRecord* VqWinTimerCreate(const std::uintptr_t* args, u32 count);
u32 VqWinTimerDestroy(ControlRecord* timer);
void VqWinTimerSetRepeating(ControlRecord* timer);
// Space no longer fires it.
void VqWinTimerDisableSkipKey(ControlRecord* timer);
void VqWinTimerTickOnce(ControlRecord* timer);
void VqWinTimerTickRepeat(ControlRecord* timer);
u32 VqWinTimerOnKeyDown(ControlRecord* timer, MSGPARAMS* message);
// All repeating timers share one next-fire time; tests start it afresh.
void VqWinTimerResetSchedule();
