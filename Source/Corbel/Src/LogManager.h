// The log manager: any thread formats a line and queues it; one writer thread
// appends the queued lines and hex dumps, in order, to daily files in the log
// folder ("<prefix><log name>yymmdd.txt"). The default log has the empty name;
// named logs have at most 15 characters. At most 20 files are open at once,
// and none for long: a file is closed 15 s after it was opened or 5 s after
// its last line. Once a day the program's dated logs six days old or older
// are deleted.
//
// Producers never do file I/O: they format into a stack buffer and allocate
// one record. Everything queued before the start or after the stop began is
// dropped.
#pragma once

#include <cstdarg>

#include "Platform/PlatTypes.h"

// The log folder with a trailing backslash (created): the product's folder in
// the user's documents + "GameLogs\"; empty when there is no documents folder
// (the files then go to the current folder and are never cleaned up).
void LogGetFolder(char* out, u32 size);
// The prefix path: the log folder followed by prefix ("Vq" for the game).
void LogSetPrefix(const char* prefix);

void LogManagerStart();
// Stops the writer: it writes what is queued (for at most 15 s), then ends;
// waits for it up to 30 s and frees whatever is left.
void LogManagerStop();
// Waits until the queue is written (at most 1000 ms), then closes every open
// log file. Returns at once while the log manager is not running.
void LogFlush();

// A timestamped line into the default log.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A timestamped line into a named log (null: the default log).
void LogPrintfTo(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Timestamped text into a named log, no newline.
void LogAppendTo(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Text into the default log without timestamp or newline.
void LogAppendRaw(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text into a named log without timestamp or newline.
void LogAppendRawTo(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
// What the five above forward to. A format whose output cannot be produced is
// logged as "Bad message: format string is '...'".
void LogQueueMessage(const char* name, BOOL timestamp, BOOL newline, const char* format, va_list args);

// Queues a hex dump of length bytes at address, rows labelled with their
// offset (offsets set) or address. Unless unreadable is set the bytes are
// copied now (memory that cannot be read is dumped as "<unreadable>");
// with unreadable set they are read when the dump is written.
void LogQueueHexDump(const char* name, const char* title, const void* address, u32 length, BOOL offsets,
                     BOOL unreadable, BOOL noText);

// array[i] = the path of the file slot i opened last ("" when none), i < 20.
void LogGetFilePaths(const char** array, u32 count);
// The size of today's file of the log (closing it first); 0 when it cannot be opened.
u32 LogGetFileSize(const char* name);
// Bytes first .. last - 1 of today's file of the log in a new block of
// last - first + 1 bytes (the last one 0), freed with MemFree; null when
// last < first or the bytes cannot all be read.
void* LogReadRange(const char* name, u32 first, u32 last);

// Bytes free for the caller on the volume of the save folder.
u64 SysGetSaveDiskFreeSpace();
