// Key/value records found in arbitrary byte streams: every record found lies
// wholly inside the stream, the cursor only moves forward by its size, and a
// search over it never reads past it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Corbel/Src/IFF/Iff.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of the exact size, so reading past it is caught.
  std::unique_ptr<u8[]> bytes(new u8[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  const u8* start = bytes.get();
  const u8* cursor = start;
  i32 remaining = static_cast<i32>(size);
  while (remaining > 0) {
    const u8* before = cursor;
    const i32 left = remaining;
    const IffRecord* r = IffReadRecord(&cursor, &remaining);
    if (!r) {
      if (cursor != before || remaining != left) std::abort();
      // Skip a byte and look again, as a scanning reader would.
      ++cursor;
      --remaining;
      continue;
    }
    const u32 n = IffGetEntryCount(r);
    if (reinterpret_cast<const u8*>(r) != before || cursor != before + 8 + 12 * n || n > IFF_RECORD_MAX_ENTRIES)
      std::abort();
    u32 a = 0, b = 0;
    IffFindEntry(0x12345678, r, &a, &b);
    IffFindNamedEntry("speed", r, &a, &b);
    // Copying it out needs exactly its size.
    std::unique_ptr<u8[]> out(new u8[8 + 12 * n]);
    u32 written = 0;
    i32 room = static_cast<i32>(8 + 12 * n);
    if (IffWriteRecord(r, out.get(), &written, &room) != IFF_OK || room != 0 ||
        std::memcmp(out.get(), before, written) != 0)
      std::abort();
  }
  return 0;
}
