// PNG reads of arbitrary bytes: a read fails cleanly or gives exactly
// width x height RGB pixels within the limits. The sanitizers catch the rest.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PlatPng.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<u8> rgb;
  u32 w = 0, h = 0;
  std::string error;
  if (!PlatReadPngMemory(data, size, &rgb, &w, &h, &error)) {
    if (error.empty() || !rgb.empty()) std::abort();
    return 0;
  }
  if (w == 0 || h == 0 || w > PLAT_PNG_MAX_SIDE || h > PLAT_PNG_MAX_SIDE ||
      static_cast<u64>(w) * h > PLAT_PNG_MAX_PIXELS || rgb.size() != static_cast<std::size_t>(w) * h * 3)
    std::abort();
  return 0;
}
