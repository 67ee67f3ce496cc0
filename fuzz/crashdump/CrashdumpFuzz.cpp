// The crash record reader over any bytes: the summary stays inside its buffer,
// its count byte matches its entries, and every entry is a record of the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Corbel/Src/Exceptions.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks a capacity, so small buffers are explored too.
  const u32 capacity = size ? 1 + (data[0] * 6) : 1500;
  std::vector<u8> buffer(capacity + 64, 0xCD);
  u32 used = 0;
  CrashdumpSummarize(data + (size ? 1 : 0), size ? size - 1 : 0, buffer.data(), &used, capacity);
  if (used > capacity || used == 0) std::abort();
  for (u32 i = capacity; i < buffer.size(); ++i)
    if (buffer[i] != 0xCD) std::abort();
  u32 entries = 0;
  for (u32 at = 1; at < used; ++entries) {
    if (at + 15 > used) std::abort();
    const u32 n = buffer[at + 14];
    if (n > CRASHDUMP_MAX_VALUES || buffer[at] + buffer[at + 1] == 0) std::abort();
    at += 15 + 4 * n;
    if (at > used) std::abort();
  }
  if (entries != buffer[0]) std::abort();
  return 0;
}
