// A server's stream into the client's cutter: every message handed out has
// the size its bytes tell, and the cut does not depend on how the stream was
// split into reads.
//
// Input: two bytes that seed the read lengths, then the stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Corbel/Src/PacketHuffman.h"
#include "net/SRC/Client.h"
#include "net/SRC/VqNet.h"
#include "fuzz/FuzzRoot.h"

namespace {

struct Cut {
  std::vector<std::vector<u8>> messages;
  static void Sink(void* self, const u8* m, u32 size) {
    FuzzCheck(size >= 1 && size <= NET_MAX_MESSAGE);
    const NetSize s = NetServerMessageSize(m, size);
    FuzzCheck(s.kind == NetSizeKind::kSize && s.size == size);
    static_cast<Cut*>(self)->messages.emplace_back(m, m + size);
  }
};

// Feeds the stream in reads of the lengths the seed picks; false once dropped.
bool Run(const u8* data, size_t size, u32 seed, Cut* cut, NetClientStream* stream) {
  size_t at = 0;
  while (at < size) {
    u32 room = 0;
    u8* place = stream->ReadPlace(&room);
    if (room == 0) return false;
    seed = seed * 1103515245u + 12345u;
    u32 n = seed ? 1 + (seed >> 16) % room : room;
    if (n > size - at) n = static_cast<u32>(size - at);
    std::memcpy(place, data + at, n);
    at += n;
    if (!stream->Received(n, 0x01020304)) return false;
  }
  (void)cut;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  HuffmanInit();
  const u32 seed = static_cast<u32>(data[0] | data[1] << 8);
  data += 2;
  size -= 2;
  Cut whole, split;
  NetClientStream a(&Cut::Sink, &whole), b(&Cut::Sink, &split);
  const bool keptWhole = Run(data, size, 0, &whole, &a);
  const bool keptSplit = Run(data, size, seed, &split, &b);
  FuzzCheck(keptWhole == keptSplit);
  FuzzCheck(whole.messages == split.messages);
  FuzzCheck(a.Framed() == b.Framed());
  // A dropped stream takes nothing more.
  if (!keptWhole) {
    u32 room = 1;
    a.ReadPlace(&room);
    FuzzCheck(room == 0 && a.Drop() != NetClientDrop::kNone);
  }
  // Updates stay with their stream.
  u8 probe[4];
  const u8 zero = 0;
  FuzzCheck(HuffmanEncode(probe, sizeof(probe), &zero, 1) == 1 && probe[0] == 0x80);
  return 0;
}
