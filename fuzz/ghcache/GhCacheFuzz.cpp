// Any bytes as the download cache file: the open never fails hard, reads
// give whole files or nothing, and a store afterwards reads back as stored.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Tessel/KLog.h"
#include "net/Gh/GhMessQueue.h"
#include "fuzz/FuzzRoot.h"
#include "net/Gh/CACHE.h"

namespace {

std::string gPath;
const char* const kNames[] = {"news.txt", "ghserver-VqCL.ini", "ad000001.png", "Version.txt", "a"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gPath = FuzzRoot() + "/cache/ghcache.dat";
  PlatMakeDirs((FuzzRoot() + "/cache").c_str());
  GhCacheSetPath(gPath.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GhCacheClose();
  if (!PlatFileWriteAtomic(gPath.c_str(), data, size)) return 0;
  GhCacheOpen();
  if (!GhCacheIsOpen()) std::abort();
  for (const char* name : kNames) {
    u64 time = 0;
    void* bytes = nullptr;
    u32 length = 0;
    if (GhCacheRead(name, &time, &bytes, &length)) {
      if (!bytes || !length) std::abort();
      GhCacheFree(bytes);
    } else if (bytes || length || time) {
      std::abort();
    }
  }
  const char stored[] = "stored after the damage";
  const u64 time = 42;
  if (GhCacheWrite("a", stored, sizeof(stored), &time, 60, 3600)) {
    u64 got = 0;
    void* bytes = nullptr;
    u32 length = 0;
    if (!GhCacheRead("a", &got, &bytes, &length)) {
      // What the cache said about it, for the report.
      KLogFlushAll();
      std::vector<u8> log;
      PlatFileReadAll(PlatPathToHost(GhLogPath()).c_str(), &log);
      std::fwrite(log.data(), 1, log.size(), stderr);
      std::abort();
    }
    if (got != time || length != sizeof(stored) || std::memcmp(bytes, stored, length) != 0) std::abort();
    GhCacheFree(bytes);
  }
  return 0;
}
