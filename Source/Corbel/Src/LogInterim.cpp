// Interim log: lines go to standard error until the log manager exists.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Corbel/Src/LogManager.h"

namespace {
// Each print function below passes its arguments to Emit, which holds this lock across prefix,
// text and newline so that lines from different threads do not mix.
std::mutex gMutex;
// The environment is read once, on the first call; any value, even an empty one, turns output on.
bool Enabled() {
  static const bool on = std::getenv("VQ_LOG_TO_STDERR") != nullptr;
  return on;
}
// Uses up ap; the caller still owns va_end. A null name omits the prefix, while an empty one
// prints "[] ".
void Emit(const char* name, bool newline, const char* format, va_list ap) {
  if (!Enabled()) return;
  std::lock_guard<std::mutex> lock(gMutex);
  if (name) std::fprintf(stderr, "[%s] ", name);
  std::vfprintf(stderr, format, ap);
  if (newline) std::fputc('\n', stderr);
}
}  // namespace

void LogSetPrefix(const char*) {}
void LogManagerStart() {}
void LogManagerStop() {}
void LogFlush() { std::fflush(stderr); }

void LogPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Emit(nullptr, true, format, ap);
  va_end(ap);
}
void LogPrintfTo(const char* name, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Emit(name, true, format, ap);
  va_end(ap);
}
// The prefix is repeated on each call: "a" then "b" to X gives "[X] a[X] b".
void LogAppendTo(const char* name, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Emit(name, false, format, ap);
  va_end(ap);
}
void LogAppendRaw(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Emit(nullptr, false, format, ap);
  va_end(ap);
}
void LogAppendRawTo(const char* name, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Emit(name, false, format, ap);
  va_end(ap);
}
