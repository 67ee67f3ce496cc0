// The crash reporter: what a fatal error or an unhandled exception leaves
// behind for the user and for whoever mends the program.
#pragma once

#include "Platform/PlatException.h"
#include "Platform/PlatTypes.h"

// Handed by the exception filter to the crash handler.
struct CrashInfo {
  const char* exceptionName;
  char* detail;                // 512-byte text, appended to the summary when not empty
  const void* frames;          // frames captured already, or null
  u32 frameCount;
  u32 skip;                    // frames to drop at the top when captured here
  u32 threadId;
  const PlatExceptionInfo* exception;
};

// Result 0: continue the search; 1: continue execution; anything else: the
// process ends.
using CrashHandler = int (*)(CrashInfo* info, void* userData);

// A handler installs the reporter's filter of unhandled exceptions; null puts
// the filter it replaced back.
void CrashSetHandler(CrashHandler handler, void* userData);

// The filter itself.
int CrashExceptionFilter(const PlatExceptionInfo* exception);

// The crash flow: reports the exception and ends the process with exit code -1.
int CrashHandleException(CrashInfo* info, void* userData);

// The fatal-error flow: reports the message and returns to the caller, which
// ends the process. True when the crash-report program was started.
bool CrashReportFatalError(const char* message, const char* const* files, u32 fileCount, u32 line, bool autoSend);

// The folder of the crash-report program.
void CrashSetReporterFolder(const char* folder);
