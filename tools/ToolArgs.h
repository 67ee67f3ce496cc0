// What every tool's command line does alike: asking for help and failing with
// the tool's name in front of the reason.
#pragma once

#include <cstdio>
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

}  // namespace toolargs
