// The compression dispatch on arbitrary sectors, and lossless round trips.
// Input: two bytes of expected size (little-endian), then the packed sector;
// the same bytes, packed with the lossless mask the size's low byte picks,
// must unpack to themselves.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Tessel/KComp.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 65536) return 0;
  u32 expected = (data[0] | (data[1] << 8)) & 0x3FFF;
  const uint8_t* body = data + 2;
  u32 bodySize = static_cast<u32>(size - 2);

  if (expected >= bodySize) {
    std::vector<uint8_t> out(expected);
    u32 got = expected;
    BOOL ok = KCompDecompress(out.data(), &got, body, bodySize, "fuzz");
    if (ok ? got != expected : got != 0) std::abort();
  }

  static const u32 kLossless[] = {KCOMP_HUFFMAN, KCOMP_ZLIB, KCOMP_IMPLODE, KCOMP_HUFFMAN | KCOMP_ZLIB,
                                  KCOMP_HUFFMAN | KCOMP_IMPLODE, KCOMP_ZLIB | KCOMP_IMPLODE, KCOMP_HUFFMAN | KCOMP_ZLIB | KCOMP_IMPLODE};
  u32 mask = kLossless[data[0] % 7];
  u32 hint = (data[1] >> 4) % 9;
  std::vector<uint8_t> packed(bodySize);
  u32 packedSize = bodySize;
  if (!KCompCompress(packed.data(), &packedSize, body, bodySize, mask, &hint, data[1] & 3)) std::abort();
  std::vector<uint8_t> back(bodySize);
  u32 backSize = bodySize;
  if (!KCompDecompress(back.data(), &backSize, packed.data(), packedSize, "fuzz")) std::abort();
  if (backSize != bodySize || std::memcmp(back.data(), body, bodySize) != 0) std::abort();
  return 0;
}
