// Software exceptions and the process's filter of unhandled exceptions.
#pragma once

#include "Platform/PlatTypes.h"

// What the filter is told about an exception.
struct PlatExceptionInfo {
  u32 code;
  const void* address;  // where it was raised
};

// Filter results, with the Windows values.
enum : int {
  PLAT_EXCEPTION_CONTINUE_EXECUTION = -1,
  PLAT_EXCEPTION_CONTINUE_SEARCH = 0,
  PLAT_EXCEPTION_EXECUTE_HANDLER = 1,
};

using PlatExceptionFilter = int (*)(const PlatExceptionInfo* info);

// Installs the filter (null removes it); returns the one it replaces.
PlatExceptionFilter PlatSetUnhandledExceptionFilter(PlatExceptionFilter filter);

// Raises a software exception, which nothing handles but the filter. When the
// filter answers "continue execution" this returns; otherwise the process ends
// at once with the code as its exit status.
void PlatRaiseException(u32 code);
