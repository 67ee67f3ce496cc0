// Interim error manager: a fatal error writes its line to standard error and
// the log, and ends the process with exit code -1.
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"

namespace {
// Indexed directly by error kind, so the order must follow ErrorKind: 6 gives "Halt", 10
// "Deadlock".
const char* const kKindNames[] = {"No Error", "Unknown Error", "Out of Memory Error", "File Read Error",
                                  "File Write Error", "Assertion Failure", "Halt", "Warning",
                                  "Missing Dll", "Registry Error", "Deadlock"};
u32 gReporting = 0;
}  // namespace

// Must stay out of line: inlined, it would yield its caller's own return address instead of the
// spot that called it.
__attribute__((noinline)) void* GetReturnAddress() { return __builtin_return_address(0); }

u32 ErrorIsReporting() { return gReporting; }

void ErrorReport(int kind, const char* file, int line, const char* format, ...) {
  char reason[4096];
  if (!format) format = "<no reason given>";
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(reason, sizeof(reason), format, ap);
  va_end(ap);
  // A kind outside 0 to 10 would index past the table, so 11 reads as "Unknown Error".
  const char* name = (kind >= 0 && kind <= 10) ? kKindNames[kind] : kKindNames[1];
  char summary[4096];
  // Negative means formatting failed; an overlong line is merely cut.
  if (std::snprintf(summary, sizeof(summary), "[%s] (%s) failed at %s(%i)", name, reason, file ? file : "", line) < 0)
    summary[0] = 0;
  // Passed as an argument, since percent signs in the reason must not act as conversions.
  LogPrintf("%s", summary);
  std::fprintf(stderr, "%s\n", summary);
}

void ErrorHalt(const char* file, const void* codeLocation, int line) {
  ErrorReport(ERROR_KIND_HALT, file, line, "Unrecoverable internal error %08lx",
              static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(codeLocation)));
  // ErrorReport returns even for a halt, so the process ends here.
  LogFlush();
  std::exit(-1);
}

void ErrorManagerInit(const char*, const char*, BOOL) {}

void BaseServicesShutdown() {}
