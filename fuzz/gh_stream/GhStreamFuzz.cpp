// Any bytes as what the online service sent, cut the way reads would cut
// them, through the client's frame cutter and every reply handler: nothing
// halts, nothing is read past a frame, and what stays buffered is a part of
// one frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "net/Gh/CACHE.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhDownload.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhMessages.h"
#include "net/Gh/GhNews.h"
#include "net/Gh/GhSend.h"
#include "net/Gh/SRP.h"

namespace {

i32 Swallow(const u8* frame, u32 length) {
  // What the handlers answer is a whole frame too.
  if (length < GH_FRAME_HEADER || length >= GH_FRAME_MAX || frame[0] != 0xFF) std::abort();
  if ((frame[2] | (frame[3] << 8)) != static_cast<int>(length)) std::abort();
  return static_cast<i32>(length);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  GhStatusInit();
  GhCacheSetPath((FuzzRoot() + "/ghcache.dat").c_str());
  GhCacheOpen();
  GhSetDownloadsHeld(true);
  GhSetSendHook(Swallow);
  SrpCreate();
  SrpSetGroup(GH_SRP_GENERATOR, sizeof(GH_SRP_GENERATOR), GH_SRP_MODULUS, sizeof(GH_SRP_MODULUS));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size) return 0;
  GhResetReplies();
  // An odd first byte: a logon under way, so the proof replies run their paths.
  GhSetLogonKind(data[0] & 2 ? GH_LOGON_HASH : GH_LOGON_PROOF);
  if (data[0] & 1) GhLogon("ana", "Hidden42");
  if (data[0] & 4) GhBeginNews(nullptr, nullptr);
  static u8 buffer[GH_FRAME_MAX];
  u32 held = 0;
  const size_t piece = size > 1 ? 1 + data[1] % 97 : 1;
  for (size_t at = 1; at < size;) {
    size_t n = size - at < piece ? size - at : piece;
    if (n > GH_FRAME_MAX - held) n = GH_FRAME_MAX - held;
    std::memcpy(buffer + held, data + at, n);
    held = GhSplitFrames(buffer, held + static_cast<u32>(n));
    if (held >= GH_FRAME_MAX) std::abort();
    // Whatever stays starts with a marker or is shorter than a header.
    if (held >= GH_FRAME_HEADER && buffer[0] != 0xFF) std::abort();
    at += n;
  }
  GhEndNews();
  GhAccountsWipe();
  u32 kind = 0;
  u8 message[GH_MESSAGE_DATA];
  while (GhPopMessage(&kind, message)) {
  }
  return 0;
}
