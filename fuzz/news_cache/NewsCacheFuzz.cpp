// Any bytes as the cached news: taken only in its layout (at most 256 items,
// texts under 1024, stamps that never decrease); otherwise nothing is kept.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzRoot.h"
#include "net/Gh/GhNews.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool taken = GhNewsLoadBytes(data, static_cast<u32>(size));
  if (GhNewsCount() > GH_NEWS_MAX_ITEMS) std::abort();
  if (!taken && (GhNewsCount() != 0 || GhNewsNewest() != 0)) std::abort();
  return 0;
}
