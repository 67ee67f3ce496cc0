// The lobby module's run and its realm request counter.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqMulti/Src/MultiModule.h"

// The next realm request id: one more than the last, never 0.
u16 MultiNextRequest();
// The mode the last run returned.
u32 MultiGetNextMode();
// The lobby's screens and loop (a stand-in): the next mode.
u32 MultiMainLoopStandIn();
// A test's fresh start: the counter back at its first value.
void MultiResetForTest();
