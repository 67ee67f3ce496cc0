// Any bytes as a client's stream into the realm server, after a good logon
// when the first byte is odd: the session never fails hard, closes only with
// a log line, and every reply is one whole frame.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Platform/PlatSocket.h"
#include "fuzz/FuzzRoot.h"
#include "net/Hall/HallRealm.h"
#include "net/Hall/HallTicket.h"

namespace {

HallStore* gStore = nullptr;
HallRealmShared* gShared = nullptr;
u32 gLines = 0;

void CheckReplies(const std::vector<u8>& out) {
  size_t at = 0;
  while (at < out.size()) {
    if (out.size() - at < 2) std::abort();
    const u32 frame = out[at] | static_cast<u32>(out[at + 1]) << 8;
    if (frame < 3 || frame > HALL_FRAME_MAX || out.size() - at < frame) std::abort();
    at += frame;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dir = FuzzRoot() + "/hall";
  gStore = new HallStore;
  gShared = new HallRealmShared;
  std::string error;
  if (!gStore->Open(dir, &error) || !gStore->AddAccount("ana", "Hidden42", &error) ||
      !HallLoadSecret(dir, gShared->secret, &error))
    std::abort();
  gShared->store = gStore;
  gShared->maxGames = 4;
  PlatSocketParseDotted("127.0.0.3", &gShared->gameAddress);
  gShared->log = [](const std::string&) { ++gLines; };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!size) return 0;
  gShared->games.clear();
  std::vector<u8> out;
  {
    HallRealmSession session(gShared, "127.0.0.9:1");
    std::vector<u8> start;
    if (data[0] & 1) {
      HallAccount ana;
      gStore->FindAccount("ana", &ana);
      const HallTicket t = HallMakeTicket(gShared->secret, ana.id, ana.name, static_cast<u32>(std::time(nullptr)), 1, 0);
      std::vector<u8> logon = {0x01};
      logon.insert(logon.end(), t.block1, t.block1 + 16);
      logon.insert(logon.end(), t.block2, t.block2 + 48);
      for (char c : std::string("Local")) logon.push_back(static_cast<u8>(c));
      logon.push_back(0);
      const u32 frame = static_cast<u32>(logon.size()) + 2;
      start = {0x01, static_cast<u8>(frame), static_cast<u8>(frame >> 8)};
      start.insert(start.end(), logon.begin(), logon.end());
      if (!session.Feed(start.data(), static_cast<u32>(start.size()), &out)) std::abort();
    }
    // The rest in pieces the second byte sizes, as reads would cut it.
    const size_t piece = size > 1 ? 1 + data[1] % 64 : 1;
    bool open = true;
    for (size_t at = 1; open && at < size; at += piece) {
      const size_t n = size - at < piece ? size - at : piece;
      const u32 before = gLines;
      open = session.Feed(data + at, static_cast<u32>(n), &out);
      if (!open && gLines == before) std::abort();  // a close always says why
      session.TakeLater(&out);
    }
    if (session.Strikes() > HALL_STRIKES) std::abort();
  }
  CheckReplies(out);
  // What the session made goes, so inputs stay apart.
  HallAccount ana;
  gStore->FindAccount("ana", &ana);
  std::string error;
  for (const std::string& name : gStore->ListCharacters("Local", ana.id)) gStore->DeleteCharacter("Local", ana.id, name, &error);
  return 0;
}
