// Interim crash reporter: a report is the error's text in the log and on
// standard error; no report folder is written and no program is started.
#include <atomic>
#include <cstdio>

#include "Corbel/Src/CrashReporter.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatThread.h"

namespace {
std::atomic<CrashHandler> gHandler{nullptr};
std::atomic<void*> gUserData{nullptr};
std::atomic<PlatExceptionFilter> gPrevious{nullptr};
// -1 means nobody is inside: the caller whose fetch_add reads -1 goes on, and one that reads 0 or
// more is turned away.
std::atomic<int> gCrashEntries{-1};
std::atomic<int> gFatalEntries{-1};

// The text passes through "%s", so a percent sign in it is printed and not read as a format. Both
// outputs are flushed because CrashHandleException ends the process right afterwards.
void Emit(const char* text) {
  LogPrintf("%s", text);
  LogFlush();
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}
}  // namespace

void CrashSetHandler(CrashHandler handler, void* userData) {
  if (handler) {
    // Stored before the handler, so that a filter run which sees the new handler also finds its
    // data.
    gUserData.store(userData);
    gHandler.store(handler);
    PlatExceptionFilter previous = PlatSetUnhandledExceptionFilter(CrashExceptionFilter);
    // A second installation gets CrashExceptionFilter itself back as the previous filter; keeping
    // that would make the later removal reinstall it instead of the earlier one.
    if (previous != CrashExceptionFilter) gPrevious.store(previous);
  } else {
    gHandler.store(nullptr);
    PlatSetUnhandledExceptionFilter(gPrevious.exchange(nullptr));
  }
}

int CrashExceptionFilter(const PlatExceptionInfo* exception) {
  CrashHandler handler = gHandler.load();
  if (!handler) return PLAT_EXCEPTION_CONTINUE_SEARCH;
  char detail[512] = {0};
  // The last member, fault, is left out and so becomes null.
  CrashInfo info{"software exception", detail, nullptr, 0, 0, PlatThreadCurrentId(), exception};
  const int result = handler(&info, gUserData.load());
  if (result == 0) return PLAT_EXCEPTION_CONTINUE_SEARCH;
  if (result == 1) return PLAT_EXCEPTION_CONTINUE_EXECUTION;
  return PLAT_EXCEPTION_EXECUTE_HANDLER;
}

int CrashHandleException(CrashInfo* info, void*) {
  // A second entry, nested or from another thread, gets 2, which CrashExceptionFilter turns into
  // PLAT_EXCEPTION_EXECUTE_HANDLER.
  if (gCrashEntries.fetch_add(1) != -1) return 2;
  ErrorSetReporting(1);
  char text[1024];
  std::snprintf(text, sizeof(text), "%s 0x%08x at %p%s%s", info->exceptionName ? info->exceptionName : "exception",
                info->exception ? info->exception->code : 0u, info->exception ? info->exception->address : nullptr,
                info->detail && info->detail[0] ? " " : "", info->detail ? info->detail : "");
  Emit(text);
  ErrorSetReporting(0);
  gCrashEntries.fetch_sub(1);
  PlatTerminateProcess(-1);
}

bool CrashReportFatalError(const char* message, const char* const*, u32, u32, bool) {
  if (gFatalEntries.fetch_add(1) != -1) {
    gFatalEntries.fetch_sub(1);
    return false;
  }
  ErrorSetReporting(1);
  Emit(message ? message : "");
  ErrorSetReporting(0);
  gFatalEntries.fetch_sub(1);
  return false;
}

void CrashSetReporterFolder(const char*) {}
