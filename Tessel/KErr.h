// The core library's last error, error display and handle-leak reports.
#pragma once

#include <cstdarg>

#include "Platform/PlatTypes.h"

// Error codes of the core library (severity bit set, facility 0x510).
enum : u32 {
  KERR_ASSERTION = 0x85100000,
  KERR_CMDLINE_A = 0x85100065,
  KERR_NO_ARCHIVE_HEADER = 0x8510006C,
  KERR_CMDLINE_B = 0x8510006D,
  KERR_STREAM_A = 0x8510006F,
  KERR_STREAM_B = 0x85100071,
  KERR_STREAM_C = 0x85100072,
  KERR_HEAP_ALREADY_FREED = 0x8510007A,
  KERR_HEAP_GUARD_DAMAGED = 0x8510007B,
  KERR_HEAP_NOT_A_BLOCK = 0x8510007C,
  KERR_HEAP_NOT_STARTED = 0x8510007D,
  KERR_MEMORY_LEAK = 0x8510007E,
  KERR_HANDLE_LEAK = 0x8510007F,
  KERR_HEAP_NULL_POINTER = 0x85100081,
  KERR_SECTOR_UNDECODABLE = 0x85100083,
  KERR_FATAL_TEXT = 0x85100084,
};

// What a name given with a line is.
enum : i32 {
  KERR_LINE_FUNCTION = -1,
  KERR_LINE_OBJECT = -2,
  KERR_LINE_HANDLE = -3,
  KERR_LINE_FILE = -4,
};

// The last error is kept per thread; setting it also sets the thread's
// system last error.
void KErrSetLastError(u32 code);
u32 KErrGetLastError();
void KErrSuppressErrors(u32 flag);
u32 KErrIsDisplaying();

// The host's error callback (the crash reporter in the game).
using KErrHostCallback = void (*)(const char* title, const char* message, const char* const* extra, u32 unused,
                                  u32 line, bool flag);
void KErrSetQuarrowErrorFunction(KErrHostCallback callback);

// Message sources name the module whose texts serve a facility; null is the
// program's own module.
BOOL KErrRegisterMessageSource(u16 facility, void* module, u32 ignored);
BOOL KErrGetErrorText(u32 code, char* buffer, u32 size);

using KErrHandler = BOOL (*)(u32 code, const char* errorText, const char* name, i32 line, const char* extra);
BOOL KErrRegisterHandler(KErrHandler handler);
BOOL KErrUnregisterHandler(KErrHandler handler);

// Shows an error; fatal ones (and a "Yes" to a recoverable one) end the process
// with the exit code. Returns 1 when the caller continues, 0 when a recoverable
// error was not shown (displays suppressed, or another one up). A fatal error
// ends the process even then.
BOOL KErrDisplayError(u32 code, const char* name, i32 line, const char* extra, BOOL recoverable, u32 exitCode);
BOOL KErrDisplayErrorFmt(u32 code, const char* name, i32 line, BOOL recoverable, u32 exitCode, const char* format,
                         ...) __attribute__((format(printf, 6, 7)));

void KErrSetContext(const char* name, i32 line);
[[noreturn]] void KErrFatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports a handle that was never released, when the registry value
// "Debug Memory" of "Internal" is set: to the debugger output with core option 1,
// otherwise through the error display.
void KErrReportHandleLeak(const char* typeName, const char* detail = nullptr);
BOOL KErrDestroy();

// The heaps read "Debug Memory" at start-up and hand the value on, so a leak
// report at exit needs no registry read.
void KErrNoteDebugMemory(u32 value);
