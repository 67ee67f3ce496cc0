// The processor: vendor, model name, brand index and speed, and their lines in
// the default log.
#pragma once

#include "Platform/PlatTypes.h"

enum : u32 {
  CPU_VENDOR_UNKNOWN = 0,
  CPU_VENDOR_INTEL = 1,
  CPU_VENDOR_AMD = 2,
  CPU_VENDOR_CYRIX = 3,
};

// The vendor from the identification string (0 when not one of the three).
u32 CpuGetVendor();
// The model name of a vendor, type, family, model and brand index into out.
void CpuGetModelName(char* out, u32 size, u32 vendor, u32 type, u32 family, u32 model, u32 brand);
// The brand index of later Intel processors, else 0.
u32 CpuGetBrandIndex();
// The time-stamp counter's rate measured over at least 10 ms of the tick.
u32 CpuGetSpeedMHz();
// The processor lines of the log header.
void CpuLogInfo();
