// The core library's simple text logs. A log is a file created anew; lines are
// gathered in a 64 KB memory buffer, each with a timestamp prefix and an
// indent, and written to the file in blocks. Lines end in CR LF. Any thread may
// write: a log is locked for the whole of each call, so lines never interleave.
// (The base library's daily logs with their writer thread are another facility.)
#pragma once

#include <cstdarg>

#include "Platform/PlatTypes.h"

// A log's handle id: 1 for the first log created, then counting up; 0 is never valid.
using HKLOG = u32;

// Creates (or replaces) the file, a game path. *log is 0 first; a null log
// pointer or an empty name is last error 87. When the file cannot be created
// the system's error stays as the last error. Flags are not used.
BOOL KLogCreate(const char* fileName, u32 flags, HKLOG* log);
// Writes out the buffer, closes the file and frees the log; an id that names no
// open log does nothing.
void KLogClose(HKLOG log);
// One line: prefix, the formatted text, CR LF.
void KLogWrite(HKLOG log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void KLogWriteV(HKLOG log, const char* format, va_list args);
// A status line: replaces the status line written before it unless a KLogWrite
// or KLogDump came in between (which keeps it).
void KLogWriteStatus(HKLOG log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Hex dump lines of the bytes, 8 a line, with their offsets and characters.
void KLogDump(HKLOG log, const void* data, u32 size);
// Write out the finished lines.
void KLogFlush(HKLOG log);
void KLogFlushAll();
// Settings of one log; an id that names no open log changes nothing and gives 0.
i32 KLogSetIndent(HKLOG log, i32 indent);
i32 KLogChangeIndent(HKLOG log, i32 delta);
void KLogSetTimestamps(HKLOG log, BOOL on);
// Start-up and shut-down of the core library. KLogDestroy writes out and
// closes every log still open, reporting each as a leaked HKLOG handle.
void KLogInitialize();
void KLogDestroy();
