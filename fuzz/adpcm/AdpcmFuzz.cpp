// ADPCM decoder on arbitrary bytes, and the length the encoder keeps.
// Input: one byte picking channels (bit 0) and room, then the stream.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Tessel/KAdpcm.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  u32 channels = (data[0] & 1) + 1;
  const uint8_t* body = data + 1;
  u32 bodySize = static_cast<u32>(size - 1);
  u32 room = (data[0] >> 1) * 67 + 1;

  std::vector<uint8_t> out(room);
  u32 got = room;
  u32 status = KAdpcmDecompress(out.data(), &got, body, bodySize, channels);
  if (status > KCODEC_NO_ROOM || got > room || (got & 1)) std::abort();

  // Coded as sound, the body (cut to whole samples) must come back as long as it was.
  u32 even = bodySize & ~1u;
  if (even / 2 < channels) return 0;
  u32 bits = 2 + data[0] % 6;
  std::vector<uint8_t> coded(even * 3 + 16);
  u32 codedSize = static_cast<u32>(coded.size());
  if (KAdpcmCompress(coded.data(), &codedSize, body, even, channels, bits) != KCODEC_OK) std::abort();
  std::vector<uint8_t> back(even);
  u32 backSize = even;
  if (KAdpcmDecompress(back.data(), &backSize, coded.data(), codedSize, channels) != KCODEC_OK) std::abort();
  if (backSize != even) std::abort();
  return 0;
}
