// The first step of every fuzz target (from LLVMFuzzerInitialize): all the
// program would keep (settings, logs, crash reports) and every scratch file
// of the target go below a temporary VHARUNE2_ROOT of this run, removed when
// the run ends, never into the user's folders.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatFolders.h"

inline const std::string& FuzzRoot() {
  static const std::string* root = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vqfuzz.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
      std::perror("fuzz: no temporary folder");
      std::abort();
    }
    setenv("VHARUNE2_ROOT", buf.data(), 1);
    PlatSetPersistentRoot(buf.data());  // in case the root was read before
    auto* path = new std::string(buf.data());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(FuzzRoot(), ec);
    });
    return path;
  }();
  return *root;
}

// Ends the run where a property the target checks does not hold.
inline void FuzzCheck(bool ok) {
  if (!ok) std::abort();
}
