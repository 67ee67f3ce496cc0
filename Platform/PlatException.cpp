/*
 * Keeps the process-wide filter in an atomic pointer, swapped and read without a lock.
 */
#include "Platform/PlatException.h"

#include <atomic>

#include "Platform/PlatProcess.h"

namespace {
std::atomic<PlatExceptionFilter> gFilter{nullptr};
}  // namespace

PlatExceptionFilter PlatSetUnhandledExceptionFilter(PlatExceptionFilter filter) { return gFilter.exchange(filter); }

// Kept out of line so that the return address points into the code that raised the exception.
__attribute__((noinline)) void PlatRaiseException(u32 code) {
  const PlatExceptionInfo info{code, __builtin_return_address(0)};
  if (PlatExceptionFilter filter = gFilter.load()) {
    if (filter(&info) == PLAT_EXCEPTION_CONTINUE_EXECUTION) return;
  }
  PlatTerminateProcess(static_cast<int>(code));
}
