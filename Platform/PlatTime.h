// Clocks: the wrapping 32-bit millisecond tick, a monotonic clock, wall time and
// a fixed-rate performance counter. Tests can inject the monotonic source.
#pragma once

#include "Platform/PlatTypes.h"

// Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows tick.
u32 PlatGetTickCount();

// Monotonic milliseconds and nanoseconds (64-bit, never wrap).
u64 PlatMonotonicMs();
u64 PlatMonotonicNs();

// Performance counter at a fixed frequency.
inline constexpr u64 PLAT_PERF_FREQUENCY = 10000000;  // 10 MHz
u64 PlatQueryPerformanceCounter();

// Seconds since 1970 (UTC) and the local calendar time.
struct PlatLocalTime {
  int year, month, day;      // month 1..12
  int hour, minute, second;
  int milliseconds;
  int dayOfWeek;             // 0 = Sunday
};
u64 PlatWallSeconds();
void PlatGetLocalTime(PlatLocalTime* out);

// Test hook: replaces the monotonic millisecond source (null restores the real one).
// The tick, PlatMonotonicMs and the performance counter all follow it.
using PlatClockSource = u64 (*)();
void PlatSetClockSource(PlatClockSource source);

// The test clock: with VQ_TEST_CLOCK=1 in the environment (read at start-up)
// or this hook, the tick, the monotonic clock and the performance counter follow
// a clock that moves only when the main thread (the one that switched it on)
// sleeps or waits for a message; a sleep of any other thread waits until the
// main thread has moved it that far; the main thread's Sleep(0) counts as one
// millisecond, so loops that wait for the tick to move still end. Runs are
// then repeatable.
void PlatTestClockEnable(bool on);
bool PlatTestClockActive();
// True on the thread that switched the test clock on.
bool PlatTestClockIsMainThread();
// The clock now, in milliseconds.
u64 PlatTestClockNow();
// Moves the clock forward to ms (never back) and wakes the sleepers it reaches.
void PlatTestClockAdvanceTo(u64 ms);
// What a sleep of ms does under the test clock: the main thread moves it, any
// other thread waits for it.
void PlatTestClockSleep(u32 ms);
