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

#include "Corbel/Src/LogManager.h"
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

// For the targets that start the data host: it enters the folder of its
// sample data, but libFuzzer reads and writes the folders it was given
// (relative to where it started) only after LLVMFuzzerInitialize, so the start
// folder comes back when this goes. What a target reads later comes from the
// archives, which stay open; its log goes below the run's root, not into the
// current folder.
class FuzzDataHostScope {
 public:
  FuzzDataHostScope() : m_path(std::filesystem::current_path(m_error)) {
    FuzzRoot();
    LogSetPrefix("VqFuzz");
  }
  ~FuzzDataHostScope() {
    if (!m_error) std::filesystem::current_path(m_path, m_error);
  }
  FuzzDataHostScope(const FuzzDataHostScope&) = delete;
  FuzzDataHostScope& operator=(const FuzzDataHostScope&) = delete;

 private:
  std::error_code m_error;
  std::filesystem::path m_path;
};

// Ends the run where a property the target checks does not hold.
inline void FuzzCheck(bool ok) {
  if (!ok) std::abort();
}
