// The log manager: timestamped lines into daily log files.
#pragma once

#include <cstdarg>

#include "Platform/PlatTypes.h"

void LogSetPrefix(const char* prefix);
void LogManagerStart();
void LogManagerStop();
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
