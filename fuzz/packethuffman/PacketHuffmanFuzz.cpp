// Frames and length tables from a peer: decoding stays inside both buffers, a
// frame that decodes is exactly the encoding of what it decoded to, and any
// accepted table codes every byte string back to itself.
//
// Input: a mode byte, a capacity byte, then (mode bit 0) a 128-byte table of
// nibbles as a peer sends it or (mode bit 1) 256 raw lengths, then the frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Corbel/Src/PacketHuffman.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const u8 mode = data[0];
  const u32 capacity = 1u + data[1] * 5u;
  data += 2;
  size -= 2;

  HuffmanInit();
  u8 lengths[256];
  bool haveTable = false;
  if ((mode & 1) && size >= 128) {
    for (int k = 0; k < 128; ++k) {
      lengths[2 * k] = static_cast<u8>((data[k] & 0xF) + 1);
      lengths[2 * k + 1] = static_cast<u8>((data[k] >> 4) + 1);
    }
    data += 128;
    size -= 128;
    haveTable = true;
  } else if ((mode & 2) && size >= 256) {
    std::memcpy(lengths, data, 256);
    data += 256;
    size -= 256;
    haveTable = true;
  }
  HuffmanCodec codec;
  if (haveTable) FuzzCheck(HuffmanBuildTables(lengths) == codec.Build(lengths));

  // Exact-size heap copies, so a read or write past either end is caught.
  std::unique_ptr<u8[]> in(new u8[size ? size : 1]);
  if (size) std::memcpy(in.get(), data, size);
  std::unique_ptr<u8[]> out(new u8[capacity]);
  const u32 decoded = HuffmanDecode(out.get(), capacity, in.get(), static_cast<u32>(size));
  FuzzCheck(decoded <= capacity);
  // The codec with the same table reaches the same end, and tells it apart.
  std::unique_ptr<u8[]> mine(new u8[capacity]);
  const HuffmanDecodeResult r = codec.Decode(mine.get(), capacity, in.get(), static_cast<u32>(size));
  FuzzCheck(r.bytes <= capacity);
  FuzzCheck((r.status == HuffmanDecodeStatus::kOk) == (decoded > 0 || size == 0));
  if (decoded > 0) FuzzCheck(r.bytes == decoded && std::memcmp(mine.get(), out.get(), decoded) == 0);
  if (decoded > 0) {
    std::unique_ptr<u8[]> again(new u8[size]);
    FuzzCheck(HuffmanEncode(again.get(), static_cast<u32>(size), out.get(), decoded) == size);
    FuzzCheck(std::memcmp(again.get(), in.get(), size) == 0);
  }

  // The frame's bytes as a message: encode and decode back.
  if (size > 0) {
    const u32 room = static_cast<u32>(size) * 2 + 1;
    std::unique_ptr<u8[]> coded(new u8[room]);
    const u32 n = HuffmanEncode(coded.get(), room, in.get(), static_cast<u32>(size));
    FuzzCheck(n > 0);
    std::unique_ptr<u8[]> back(new u8[size]);
    FuzzCheck(HuffmanDecode(back.get(), static_cast<u32>(size), coded.get(), n) == size);
    FuzzCheck(std::memcmp(back.get(), in.get(), size) == 0);
    FuzzCheck(HuffmanEncode(coded.get(), n - 1, in.get(), static_cast<u32>(size)) == 0);
  }
  return 0;
}
