// The error manager: brings the base services up, takes them down at exit and
// is the one road by which the program reports errors and ends on a broken
// invariant.
#include "Corbel/Src/ErrorManager.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/CrashReporter.h"
#include "Corbel/Src/Exceptions.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Socket.h"
#include "Corbel/Src/SysInfo.h"
#include "Corbel/Src/SysTime.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatThread.h"
#include "Tessel/KErr.h"

namespace {

const char* const kKindNames[] = {"No Error",    "Unknown Error", "Out of Memory Error", "File Read Error",
                                  "File Write Error", "Assertion Failure", "Halt", "Warning",
                                  "Missing Dll", "Registry Error", "Deadlock"};

constexpr const char* kProductName = "Vharune II";
constexpr const char* kAssignment = ".ClassicErrorReporter";
constexpr u32 kGlobalPoolLargest = 262144;
constexpr u32 kGlobalPoolFourth = 32768;

// How long a fatal error waits for another thread's report to finish before it
// reports anyway (that thread may itself wait for a lock this one holds).
constexpr u32 kReportWaitMs = 5000;

std::atomic<u32> gStarted{0};
// The in-error-handling flag: the id of the thread that holds it, 0 when clear.
// Taking it is one compare-and-swap, so two threads never both hold it.
std::atomic<u32> gReportingThread{0};
// The thread that ends the process through ErrorHalt, 0 while none does.
std::atomic<u32> gHaltingThread{0};
// Set once the exit handlers run: exit() must not be called again then.
std::atomic<u32> gExiting{0};

char gMilestone[32];
ErrorProductRecord gProduct{};

bool IsFatal(int kind) {
  return kind == ERROR_KIND_OUT_OF_MEMORY || kind == ERROR_KIND_ASSERTION || kind == ERROR_KIND_HALT;
}

// A thread that must not end the process while another does: it waits for
// that thread's exit to take it down.
[[noreturn]] void Park() {
  for (;;) PlatSleep(1000);
}

// Waits, for a bounded time, until no other thread holds the reporting flag.
void WaitForOtherReport(u32 self) {
  for (u32 waited = 0; waited < kReportWaitMs; ++waited) {
    const u32 holder = gReportingThread.load();
    if (holder == 0 || holder == self) return;
    PlatSleep(1);
  }
}

// The core library's fatal errors reach the crash report through here.
void CoreLibraryErrorCallback(const char* title, const char* message, const char* const* files, u32 fileCount,
                              u32 line, bool autoSend) {
  const u32 self = PlatThreadCurrentId();
  const u32 halting = gHaltingThread.load();
  // The core library ends the process at once after this returns; it must not
  // do so in the middle of another thread's report.
  if (halting != 0 && halting != self) Park();
  WaitForOtherReport(self);
  char text[4096];
  std::snprintf(text, sizeof(text), "%s\n%s", title ? title : "", message ? message : "");
  CrashReportFatalError(text, files, fileCount, line, autoSend);
}

void ExitHandler() {
  gExiting.store(1);
  BaseServicesShutdown();
}

}  // namespace

__attribute__((noinline)) void* GetReturnAddress() { return __builtin_return_address(0); }

u32 ErrorIsReporting() { return gReportingThread.load() != 0 ? 1u : 0u; }

BOOL ErrorSetReporting(BOOL on) {
  const u32 self = PlatThreadCurrentId();
  u32 expected = on ? 0u : self;
  if (gReportingThread.compare_exchange_strong(expected, on ? self : 0u)) return on ? 1 : 0;
  return (on && expected == self) ? 1 : 0;
}

const ErrorProductRecord* ErrorGetProductRecord() { return &gProduct; }

namespace {

// The report of ErrorReport, with a line that goes ahead of the summary when
// lead is not empty.
__attribute__((format(printf, 5, 0))) void Report(int kind, const char* file, int line, const char* lead,
                                                   const char* format, va_list ap) {
  if (!file) file = "";
  const u32 self = PlatThreadCurrentId();
  u32 expected = 0;
  if (!gReportingThread.compare_exchange_strong(expected, self)) {
    LogPrintf("\n***** ENCOUNTERED ERROR DURING ERROR HANDLING!!!\n%s,%d\n%s\n*****", file, line,
              format ? format : "<no reason given>");
    return;
  }
  if (!format) format = "<no reason given>";
  LogAppendRaw("---finished error callback---\n");
  LogFlush();

  const bool fatal = IsFatal(kind);
  if (!PlatIsDebuggerPresent()) {
    char reason[4096];
    if (std::vsnprintf(reason, sizeof(reason), format, ap) < 0) reason[0] = 0;
    const char* name = (kind >= 0 && kind <= ERROR_KIND_DEADLOCK) ? kKindNames[kind] : kKindNames[ERROR_KIND_UNKNOWN];
    char summary[8192];
    if (std::snprintf(summary, sizeof(summary), "%s%s[%s] (%s) failed at %s(%i)", lead ? lead : "",
                      lead && *lead ? "\n" : "", name, reason, file, line) < 0)
      summary[0] = 0;
    if (fatal) {
      // The report gives the flag back when it is done.
      CrashReportFatalError(summary, nullptr, 0, static_cast<u32>(line), false);
    } else {
      // An error the program goes on after (a refused file) is told in the
      // log and where error displays go; a crash report is for the errors
      // that end the program.
      LogPrintf("%s", summary);
      std::fprintf(stderr, "%s\n", summary);
      std::fflush(stderr);
    }
  }
  if (!fatal) {
    expected = self;
    gReportingThread.compare_exchange_strong(expected, 0u);
  }
}

__attribute__((format(printf, 5, 6))) void ReportVia(int kind, const char* file, int line, const char* lead,
                                                      const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Report(kind, file, line, lead, format, ap);
  va_end(ap);
}

[[noreturn]] void Halt(const char* reason, const char* file, const void* codeLocation, int line) {
  const u32 self = PlatThreadCurrentId();
  u32 halting = 0;
  if (!gHaltingThread.compare_exchange_strong(halting, self)) {
    if (halting != self) Park();
    // A halt inside this thread's own halt (its report or its exit handlers):
    // whatever can be said is said, and the process ends at once.
    ReportVia(ERROR_KIND_HALT, file, line, reason, "Unrecoverable internal error %08llx",
              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(codeLocation)));
    LogFlush();
    PlatTerminateProcess(-1);
  }
  SockCleanup();
  WaitForOtherReport(self);
  // The whole address, so a 64-bit code location is not cut to its low half.
  ReportVia(ERROR_KIND_HALT, file, line, reason, "Unrecoverable internal error %08llx",
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(codeLocation)));
  LogFlush();
  if (gExiting.load()) PlatTerminateProcess(-1);
  PlatExitProcess(-1);
}

}  // namespace

void ErrorReport(int kind, const char* file, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Report(kind, file, line, nullptr, format, ap);
  va_end(ap);
}

void ErrorHalt(const char* file, const void* codeLocation, int line) { Halt(nullptr, file, codeLocation, line); }

void ErrorHaltWithReason(const char* reason, const char* file, const void* codeLocation, int line) {
  Halt(reason, file, codeLocation, line);
}

void ErrorCheckBitMasks(const u32* single, const u32* inverted) {
  for (u32 i = 0; i < 32; ++i) {
    if (single[i] != (1u << i)) ERROR_HALT(1398);
    if (inverted[i] != ~(1u << i)) ERROR_HALT(1399);
  }
}

void ErrorManagerInit(const char*, const char*, BOOL logHeader) {
  if (gStarted.load()) {
    if (logHeader) LogWriteHeader();
    return;
  }

  CrashSetHandler(CrashHandleException, nullptr);
  char folder[1024];
  if (SysGetProgramFolder(folder, sizeof(folder))) CrashSetReporterFolder(folder);

  std::snprintf(gMilestone, sizeof(gMilestone), "Vq %i.%i%c", 1, 14, 'd');
  gProduct = {264,           kProductName, kProductName, kProductName, gMilestone, "77", "Windows", kAssignment,
              kAssignment};

  gStarted.store(1);
  SysTimeStart();
  PoolSystemCreate(nullptr, "Global Pool System", kGlobalPoolLargest, kGlobalPoolFourth);
  ErrorCheckBitMasks(gdwBitMasks, gdwInvBitMasks);
  SysFillSystemInfo();
  LogManagerStart();
  if (logHeader) LogWriteHeader();
  std::atexit(ExitHandler);
  ExcLoadImageHelp();
  KErrSetQuarrowErrorFunction(CoreLibraryErrorCallback);
}

void BaseServicesShutdown() {
  if (!gStarted.load()) return;
  AsyncDataStop();
  PoolSystemDestroy(nullptr);
  ExcUnloadImageHelp();
  LogFlush();
  LogManagerStop();
  gStarted.store(0);
}
