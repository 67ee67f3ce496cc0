// Message sizes from any bytes: never a read past the bytes at hand, sizes
// within 1..516, and an answer once told that more bytes never change. Client
// bytes are also cut as a run, which must end where cutting them one message
// at a time does.
//
// Input: a direction byte (bit 0: client to server), then the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "net/SRC/VqNet.h"
#include "fuzz/FuzzRoot.h"

namespace {

NetSize Ask(bool client, const u8* b, u32 n) {
  return client ? NetClientMessageSize(b, n) : NetServerMessageSize(b, n);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const bool client = data[0] & 1;
  const u32 n = static_cast<u32>(size - 1);
  NetSize told{NetSizeKind::kOpen, 0};
  u32 toldAt = 0;
  // Every prefix, each in a heap block of exactly its size.
  for (u32 k = 0; k <= n; ++k) {
    std::unique_ptr<u8[]> b(new u8[k ? k : 1]);
    if (k) std::memcpy(b.get(), data + 1, k);
    const NetSize s = Ask(client, k ? b.get() : nullptr, k);
    const NetSize r = client ? NetClientMessageSizeRule(k ? b.get() : nullptr, k)
                             : NetServerMessageSizeRule(k ? b.get() : nullptr, k);
    FuzzCheck(s.kind == r.kind && (s.kind != NetSizeKind::kSize || s.size == r.size));
    if (s.kind == NetSizeKind::kSize) FuzzCheck(s.size >= 1 && s.size <= NET_MAX_MESSAGE);
    if (k == 0) FuzzCheck(s.kind == NetSizeKind::kOpen);
    if (told.kind != NetSizeKind::kOpen) {
      // Told once, the same for every longer run of the same bytes. A string
      // still open at 516 bytes may only turn out longer still.
      if (told.kind == NetSizeKind::kNone && s.kind == NetSizeKind::kMalformed && toldAt >= NET_MAX_MESSAGE) continue;
      FuzzCheck(s.kind == told.kind && s.size == told.size);
    } else if (s.kind != NetSizeKind::kOpen) {
      told = s;
      toldAt = k;
    }
    // The plain forms agree.
    if (client) {
      FuzzCheck(NetGetClientMessageSize(k ? b.get() : nullptr, k) == (s.kind == NetSizeKind::kSize ? s.size : 0));
    } else {
      u32 plain = 0;
      const bool known = NetGetServerMessageSize(k ? b.get() : nullptr, k, &plain);
      FuzzCheck(known == (s.kind == NetSizeKind::kSize || s.kind == NetSizeKind::kMalformed));
      if (s.kind == NetSizeKind::kSize) FuzzCheck(plain == s.size);
    }
  }
  if (client) {
    std::unique_ptr<u8[]> b(new u8[n ? n : 1]);
    if (n) std::memcpy(b.get(), data + 1, n);
    std::vector<u32> ends(n + 1);
    for (u32 max : {n, 3u}) {
      const NetCutResult r = NetCutClientMessages(n ? b.get() : nullptr, n, ends.data(), max);
      u32 at = 0, k = 0;
      for (; k < max; ++k) {
        const NetSize s = NetClientMessageSize(b.get() + at, n - at);
        if (s.kind != NetSizeKind::kSize || s.size > n - at) break;
        at += s.size;
        FuzzCheck(k < r.messages && ends[k] == at);
      }
      FuzzCheck(r.messages == k && r.used == at);
      const NetSize next = NetClientMessageSize(n ? b.get() + at : nullptr, n - at);
      FuzzCheck(r.next.kind == next.kind && r.next.size == next.size);
    }
  }
  return 0;
}
