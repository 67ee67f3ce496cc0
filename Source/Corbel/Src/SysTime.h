// A seconds clock that follows the millisecond tick and does not drift from
// the wall clock: the pair {seconds since 1970, tick} is re-based every 30 s.
#pragma once

#include "Platform/PlatTypes.h"

// Starts the time base (checks the atomic pair store first).
void SysTimeStart();
// Seconds since 1970; any thread.
u32 SysGetTimeSeconds();
