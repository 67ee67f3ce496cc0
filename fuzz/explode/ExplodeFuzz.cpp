// Explode on arbitrary bytes, and implode/explode agreement.
// Input: two bytes of output room (little-endian), then the stream; the same
// bytes, imploded in the mode and dictionary the room's low byte picks, must
// explode back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Tessel/KImplode.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  u32 room = (data[0] | (data[1] << 8)) & 0x3FFF;
  const uint8_t* body = data + 2;
  u32 bodySize = static_cast<u32>(size - 2);

  std::vector<uint8_t> out(room);
  u32 got = room;
  u32 status = KExplodeBuffer(out.data(), &got, body, bodySize);
  if (status > KCODEC_NO_ROOM || got > room) std::abort();

  u32 mode = data[0] & 1;
  u32 dict = 1024u << ((data[0] >> 1) % 3);
  std::vector<uint8_t> coded(bodySize * 2 + 64);
  u32 codedSize = static_cast<u32>(coded.size());
  if (KImplodeBuffer(coded.data(), &codedSize, body, bodySize, mode, dict) != KCODEC_OK) std::abort();
  std::vector<uint8_t> back(bodySize);
  u32 backSize = bodySize;
  if (KExplodeBuffer(back.data(), &backSize, coded.data(), codedSize) != KCODEC_OK) std::abort();
  if (backSize != bodySize || (bodySize && std::memcmp(back.data(), body, bodySize) != 0)) std::abort();
  return 0;
}
