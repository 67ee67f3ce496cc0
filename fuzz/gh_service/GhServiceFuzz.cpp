// Any bytes as a client's stream into the service's online half, after a
// logon of an old-form account when the first byte is odd: the session never
// fails hard, closes only with a log line, drops at most ten messages, and
// every reply is one whole frame.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhSend.h"
#include "net/Hall/HallOnline.h"
#include "net/Hall/HallTicket.h"

namespace {

HallStore* gStore = nullptr;
HallOnlineShared* gShared = nullptr;
// Counts log calls through the callback set at start; comparing it around a Feed shows whether a
// close was logged.
u32 gLines = 0;

// Hops from frame to frame by the little-endian length in bytes 2 and 3, which includes the
// header: FF 50 0C 00 puts the next frame 12 bytes on. Refusing a total below the header size also
// keeps the loop moving, as a total of 0 would never end. Download replies are not framed, so they
// are skipped.
void CheckReplies(const std::vector<u8>& out, bool download) {
  if (download) return;
  size_t at = 0;
  while (at < out.size()) {
    if (out.size() - at < GH_FRAME_HEADER || out[at] != 0xFF) std::abort();
    const u32 total = out[at + 2] | static_cast<u32>(out[at + 3]) << 8;
    if (total < GH_FRAME_HEADER || total >= GH_FRAME_MAX || out.size() - at < total) std::abort();
    at += total;
  }
}

// The length field counts the four header bytes too: the 42-byte hello below gives 46, sent as 2E
// 00. It holds 16 bits, so a payload must stay under 65532 bytes.
std::vector<u8> Frame(u8 id, const std::vector<u8>& payload) {
  const u32 total = static_cast<u32>(payload.size()) + 4;
  std::vector<u8> f = {0xFF, id, static_cast<u8>(total), static_cast<u8>(total >> 8)};
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dir = FuzzRoot() + "/hall";
  gStore = new HallStore;
  gShared = new HallOnlineShared;
  std::string error;
  if (!gStore->Open(dir, &error) || !HallOnlineInit(dir, 6112, &error) || !HallLoadSecret(dir, gShared->secret, &error))
    std::abort();
  gShared->store = gStore;
  gShared->stateDir = dir;
  gShared->log = [](const std::string&) { ++gLines; };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size) return 0;
  // The shared state outlives each input, so the old-form accounts are reset to the one that the
  // logon below relies on.
  gShared->legacy.clear();
  gShared->AddLegacyAccount("ana", "pw");
  std::vector<u8> out;
  {
    HallOnlineSession session(gShared, "127.0.0.9:1");
    size_t at = 0;
    if (data[0] & 1) {
      // Selector, hello and an old-form logon first.
      std::vector<u8> start = {0x01};
      std::vector<u8> hello(40, 0);
      hello.push_back('X');
      hello.push_back(0);
      const std::vector<u8> h = Frame(0x50, hello);
      start.insert(start.end(), h.begin(), h.end());
      if (!session.Feed(start.data(), static_cast<u32>(start.size()), &out)) std::abort();
      if (out.size() < 12) std::abort();
      // The server's token lies at bytes 8 to 11 of the first reply, low byte first, which is why
      // 12 bytes are required above.
      const u32 token = out[8] | out[9] << 8 | out[10] << 16 | static_cast<u32>(out[11]) << 24;
      u8 digest[20], proof[20];
      GhPasswordDigest("pw", digest);
      // The proof mixes client token 1 with the server's token. The logon must carry the same two
      // values ahead of the proof, or the digests would not match.
      GhDoubleDigest(1, token, digest, proof);
      std::vector<u8> logon = {1, 0, 0, 0};
      for (int i = 0; i < 4; ++i) logon.push_back(static_cast<u8>(token >> (8 * i)));
      logon.insert(logon.end(), proof, proof + 20);
      logon.insert(logon.end(), {'a', 'n', 'a', 0});
      const std::vector<u8> l = Frame(0x3A, logon);
      if (!session.Feed(l.data(), static_cast<u32>(l.size()), &out)) std::abort();
      if (session.Account() != "ana") std::abort();
      // Byte 0 only served as the flag here. Without the logon it is fed as the stream's own first
      // byte.
      at = 1;
    }
    const bool download = at == 0 && size > 0 && data[0] == 0x02;
    // The last byte sets the read size, 1 to 64: a value of 130 gives 130 % 64 + 1 = 3 bytes per
    // Feed.
    const size_t piece = size > 1 ? 1 + data[size - 1] % 64 : 1;
    bool open = true;
    while (open && at < size) {
      const size_t n = size - at < piece ? size - at : piece;
      const u32 before = gLines;
      open = session.Feed(data + at, static_cast<u32>(n), &out);
      if (!open && gLines == before && !download) std::abort();  // a close always says why
      session.TakeLater(&out);
      at += n;
    }
    if (session.Strikes() > HALL_ONLINE_STRIKES) std::abort();
    CheckReplies(out, download);
  }
  // Cleared only after the block above has destroyed the session, so games do not carry over into
  // the next input.
  gShared->games.clear();
  return 0;
}
