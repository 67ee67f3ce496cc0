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
