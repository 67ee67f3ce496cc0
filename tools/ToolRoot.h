// A tool run without VHARUNE2_ROOT keeps what the game's services write for it
// (settings, logs, crash reports) below a temporary root of its own, never in
// the user's folders. At the end it removes that root when nothing was written
// there, and otherwise says on standard error where it is.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatFolders.h"
#include "Platform/PlatRegistry.h"

namespace toolroot {

struct State {
  std::string tool;
  std::string path;
  pid_t owner = 0;
};

inline State& Own() {
  static State* state = new State;  // outlives the exit handlers
  return *state;
}

inline void AtExit() {
  const State& s = Own();
  if (s.path.empty() || getpid() != s.owner) return;
  std::error_code ec;
  bool empty = true;
  for (auto it = std::filesystem::recursive_directory_iterator(s.path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) {
      empty = false;
      break;
    }
  }
  if (empty) {
    std::filesystem::remove_all(s.path, ec);
  } else {
    std::fprintf(stderr, "%s: settings and logs of this run are in %s\n", s.tool.c_str(), s.path.c_str());
  }
}

// The first step of a tool's main.
inline void UseTemporaryRoot(const char* tool) {
  const char* root = std::getenv("VHARUNE2_ROOT");
  if (root && *root) return;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + tool + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) {
    std::perror(tool);
    std::exit(1);
  }
  State& s = Own();
  s.tool = tool;
  s.path = buf.data();
  s.owner = getpid();
  setenv("VHARUNE2_ROOT", s.path.c_str(), 1);  // for the programs the tool starts
  // The heaps read their settings before main, so the folders may be known already.
  PlatSetPersistentRoot(s.path.c_str());
  PlatRegResetCache();
  std::atexit(AtExit);
}

}  // namespace toolroot
