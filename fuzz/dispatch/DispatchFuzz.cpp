// Client bytes into a running game: two peers create and join one game,
// upload their characters and enter; then the fuzzer's bytes are cut into
// client messages (game and connection messages) as the transport cuts them
// and sent from either peer, with frames between. Nothing halts or leaks, and
// every peer's stream is cut whole by the client's own cutter.
//
// Input: records of a control byte (bit 0: the peer, bit 1: a frame after the
// message) and one message, its length told by the size table; bytes whose
// size cannot be told go out as they are and end the run.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CharLab.h"
#include "Corbel/Src/PacketHuffman.h"
#include "DataHost.h"
#include "SessionRun.h"
#include "fuzz/FuzzSampleHost.h"
#include "media/VqCMPTileCache.h"
#include "kit/Kit.h"
#include "net/SRC/VqNet.h"

namespace {

std::vector<u8> gAnn, gBob;

vqsrv::SessionStep Step(u32 peer, const std::string& line) {
  vqsrv::SessionStep s;
  std::string why;
  FuzzCheck(vqsrv::SessionParseLine("at 1 peer " + std::to_string(peer) + " " + line, ".", &s, &why));
  return s;
}

vqsrv::SessionStep Upload(u32 peer, const std::vector<u8>& image) {
  vqsrv::SessionStep s;
  s.peer = peer;
  for (size_t at = 0; at < image.size(); at += 255) {
    const size_t n = std::min<size_t>(255, image.size() - at);
    std::vector<u8> m(7 + n, 0);
    m[0] = 0x6C;
    m[1] = static_cast<u8>(n);
    for (int i = 0; i < 4; ++i) m[2 + i] = static_cast<u8>(image.size() >> (8 * i));
    std::copy(image.begin() + at, image.begin() + at + n, m.begin() + 6);
    s.messages.push_back(m);
  }
  return s;
}

void Run(vqsrv::SessionServer& server, const vqsrv::SessionStep& s) {
  std::string why;
  FuzzCheck(server.Send(s, &why) != ~0u);
}

void Frames(vqsrv::SessionServer& server, int n) {
  for (int i = 0; i < n; ++i) {
    server.Frame();
    server.Collect(0, nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("dispatch");
  HuffmanInit();
  gAnn = vqsrv::CharHeaderOnly(0, "Ann", 0);
  gBob = vqsrv::CharHeaderOnly(1, "Bob", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  {
    vqsrv::SessionServer server(false, 0);
    FuzzCheck(server.Ok());
    Run(server, Step(1, "create Alpha 1 0 0 Ann 4"));
    Frames(server, 1);
    Run(server, Step(2, "join 1 1 14 Bob"));
    Run(server, Upload(1, gAnn));
    Run(server, Upload(2, gBob));
    Frames(server, 1);
    Run(server, Step(1, "enter"));
    Run(server, Step(2, "enter"));
    Frames(server, 2);

    size_t at = 0;
    while (at + 1 < size) {
      const u8 control = data[at++];
      vqsrv::SessionStep s;
      s.peer = 1 + (control & 1);
      const u32 left = static_cast<u32>(size - at);
      u32 n = NetGetClientMessageSize(data + at, left);
      const bool last = n == 0 || n > left;
      if (last) n = left;
      s.messages.emplace_back(data + at, data + at + n);
      at += n;
      Run(server, s);
      if ((control & 2) || last) Frames(server, 1);
      if (last) break;
    }
    Frames(server, 2);
    FuzzCheck(server.StreamsWhole());
  }
  VqCMPTileProjectFreeAll();
  return 0;
}
