// The error manager: start-up of the base services and the one road for errors.
#pragma once

#include "Platform/PlatTypes.h"

enum ErrorKind {
  ERROR_KIND_NONE = 0,
  ERROR_KIND_UNKNOWN = 1,
  ERROR_KIND_OUT_OF_MEMORY = 2,
  ERROR_KIND_FILE_READ = 3,
  ERROR_KIND_FILE_WRITE = 4,
  ERROR_KIND_ASSERTION = 5,
  ERROR_KIND_HALT = 6,
  ERROR_KIND_WARNING = 7,
  ERROR_KIND_MISSING_DLL = 8,
  ERROR_KIND_REGISTRY = 9,
  ERROR_KIND_DEADLOCK = 10,
};

// What the crash report prints about the product.
struct ErrorProductRecord {
  u32 projectId;
  const char* productName;
  const char* applicationName;
  const char* moduleName;
  const char* milestone;
  const char* buildNumber;
  const char* platform;
  const char* primaryAssignment;
  const char* assignments;
};

// A broken invariant of the program's own making: reports "Halt" and ends the
// process with exit code -1 through exit(), so the exit handlers run. Callers
// pass "", GetReturnAddress() and the line. While another thread is halting,
// this thread waits for that one to end the process.
[[noreturn]] void ErrorHalt(const char* file, const void* codeLocation, int line);
// The same for a fault the user can mend (a data file, its row, what is wrong
// with it): the reason line goes to standard error ahead of the Halt line and
// opens the crash report's summary. A null or empty reason is ErrorHalt's.
[[noreturn]] void ErrorHaltWithReason(const char* reason, const char* file, const void* codeLocation, int line);

// Reports an error of a kind with a printf-style reason and returns. A report
// raised while another is being made only writes the nested-error line.
void ErrorReport(int kind, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Brings the base services up (once; a second call only writes a log header).
void ErrorManagerInit(const char* product, const char* version, BOOL logHeader);

// Exit handler that takes the base services down.
void BaseServicesShutdown();

// The code address the caller will return to: the location of a failing check.
void* GetReturnAddress();

// Nonzero while an error is being reported.
u32 ErrorIsReporting();

// For the crash reporter, which holds the same flag while it writes a report:
// on takes the flag for the calling thread (true when this thread holds it
// afterwards); off gives it back when this thread holds it.
BOOL ErrorSetReporting(BOOL on);

// The product record, filled by ErrorManagerInit.
const ErrorProductRecord* ErrorGetProductRecord();

// The start-up check of the single-bit and inverted-bit tables (32 entries
// each); a wrong entry is fatal.
void ErrorCheckBitMasks(const u32* single, const u32* inverted);

// The usual form of a check's fatal end.
#define ERROR_HALT(line) ErrorHalt("", GetReturnAddress(), (line))
