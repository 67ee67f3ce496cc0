// What every tool's command line does alike: asking for help and failing with
// the tool's name in front of the reason, reading numbers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace toolargs {

inline bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

inline int Help(const char* text) {
  std::fputs(text, stdout);
  return 0;
}

// Exit status 1: the arguments or the input were refused.
inline int Fail(const char* tool, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", tool, why.c_str());
  return 1;
}

// A whole decimal number within [low, high].
inline bool Number(const std::string& text, long long low, long long high, long long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end || v < low || v > high) return false;
  *out = v;
  return true;
}

}  // namespace toolargs
