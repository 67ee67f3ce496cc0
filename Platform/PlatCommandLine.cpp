/*
 * Rebuilds one line from the argument list Linux keeps under /proc, where a NUL ends each word.
 */
#include "Platform/PlatCommandLine.h"

#include <fstream>
#include <iterator>

std::string PlatGetCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  std::size_t start = 0;
  bool first = true;
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    std::string word = raw.substr(start, end - start);
    if (!first) line += ' ';
    first = false;
    bool quote = word.empty() || word.find_first_of(" \t") != std::string::npos;
    if (quote) line += '"';
    line += word;
    if (quote) line += '"';
    // Steps over the NUL, so two NULs in a row give an empty word, kept as a quoted pair.
    start = end + 1;
  }
  return line;
}
