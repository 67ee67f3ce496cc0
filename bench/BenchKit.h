// The sample data and its tables for a benchmark program: made once in a
// scratch folder of the run, removed at exit. Needs VQ_DATA_SOURCE_DIR.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DataHost.h"
#include "kit/Kit.h"

namespace benchkit {

inline bool StartKit(const char* program) {
  static const bool ready = [program] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + program + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return false;
    static std::string dir;
    dir = buf.data();
    // Only the folder goes at exit: the tile registry may be gone by then.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    std::string why;
    if (!vqdata::MakeSampleData(VQ_DATA_SOURCE_DIR, dir + "/s", &why) ||
        !vqdata::DataHostStartWithTables(dir + "/s", program, &why)) {
      std::fprintf(stderr, "%s: %s\n", program, why.c_str());
      return false;
    }
    return true;
  }();
  return ready;
}

}  // namespace benchkit
