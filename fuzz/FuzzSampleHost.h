// The start of the targets that run the game's services on the sample data:
// the kit makes the data below the run's root and the data host starts on it,
// with the game's tables unless the target reads only the archives. A run
// without its data cannot fuzz anything, so it ends there.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Corbel/Src/CrashReporter.h"
#include "DataHost.h"
#include "fuzz/FuzzRoot.h"
#include "kit/Kit.h"

enum class FuzzTables { kLoad, kArchivesOnly };

inline void FuzzStartSampleHost(const char* target, FuzzTables tables = FuzzTables::kLoad) {
  const std::string dir = FuzzRoot() + "/s";
  std::string error, why;
  const bool started = vqdata::MakeSampleData(VQ_DATA_SOURCE_DIR, dir, &error) &&
                       (tables == FuzzTables::kLoad ? vqdata::DataHostStartWithTables(dir, "fuzz", &why)
                                                    : vqdata::DataHostStart(dir, "fuzz", &why));
  if (!started) {
    std::fprintf(stderr, "%s: no sample data: %s%s\n", target, error.c_str(), why.c_str());
    std::abort();
  }
  // Starting the host installs the game's crash reporter, which ends the
  // process on a fault or an abort before libFuzzer can keep the input that
  // caused it; libFuzzer sets its own handlers only on signals left alone.
  CrashSetHandler(nullptr, nullptr);
}
