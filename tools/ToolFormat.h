// One printf-style line as a string, for the tools' text dumps.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace toolfmt {

inline std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Format(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  return line;
}

}  // namespace toolfmt
