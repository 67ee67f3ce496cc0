// An outside host installed, its game made and two of its characters joined;
// then the fuzzer's bytes as control messages (0xFF) of any subcode and
// length from any connection, host answers of characters (chunks, results,
// tokens, offsets) for any connection, pings, silence and frames. Nothing
// halts, and the statistics subcode is answered with its whole record or
// not at all.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CharLab.h"
#include "DataHost.h"
#include "OutsideHostScript.h"
#include "Corbel/Src/QServer/QServer.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"
#include "net/SRC/Server.h"

namespace {

std::string gSaves;

struct Bytes {
  const uint8_t* data;
  size_t size, at = 0;
  u8 Next() { return at < size ? data[at++] : 0; }
  u32 Next16() { return static_cast<u32>(Next() | Next() << 8); }
  bool Left() const { return at < size; }
};

void Run(vqsrv::OutsideHostSession& s, const std::string& line, std::vector<std::string>* out = nullptr) {
  std::vector<std::string> lines;
  std::string why;
  FuzzCheck(s.Run(line, out ? out : &lines, &why));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("host_control");
  gSaves = FuzzRoot() + "/saves";
  std::filesystem::create_directories(gSaves);
  for (const char* name : {"Ana", "Bob"}) {
    const std::vector<u8> image = vqsrv::CharHeaderOnly(0, name, 1);
    std::ofstream(gSaves + "/" + name + ".vqs", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Bytes in{data, size};
  vqsrv::OutsideHostSession s(gSaves);
  Run(s, "install");
  Run(s, "allow Ana");
  Run(s, "allow Bob");
  Run(s, "create Realm 4");
  std::vector<u32> conns;
  for (const char* name : {static_cast<const char*>("Ana"), static_cast<const char*>("Bob"), static_cast<const char*>(nullptr)}) {
    std::vector<std::string> out;
    Run(s, "connect", &out);
    const u32 conn = out.empty() ? 0 : static_cast<u32>(std::stoul(out.back().substr(5)));
    conns.push_back(conn);
    if (name) Run(s, "join " + std::to_string(conn) + " " + name);
  }
  while (in.Left()) {
    const u8 op = in.Next() % 5;
    const u32 conn = conns[in.Next() % conns.size()];
    if (op == 0) {
      // A control message: the subcode and any length up to the transport's.
      std::vector<u8> m(1 + in.Next() % 40);
      m[0] = 0xFF;
      for (size_t i = 1; i < m.size(); ++i) m[i] = in.Next();
      std::vector<u8> before, reply;
      QSHarnessTakeSent(NetServerGet(), conn, &before);
      // Through the transport's check (injected bytes are never trusted, so
      // it refuses them) and straight to the handler with whatever length.
      NetServerInjectMessage(m.data(), static_cast<u32>(m.size()), conn);
      SrvPumpNetMessages();
      SrvProcessControlMessage(conn, m.data(), static_cast<u32>(m.size()));
      QSHarnessTakeSent(NetServerGet(), conn, &reply);
      if (m.size() >= 2 && m[1] == 1 && !reply.empty()) FuzzCheck(reply.size() >= SRV_STATS_REPLY_1);
    } else if (op == 1) {
      // A host's answer: any chunk, result and token for the connection.
      std::vector<u8> chunk(in.Next());
      for (u8& b : chunk) b = in.Next();
      const u32 offset = in.Next16(), total = in.Next16(), result = in.Next() % 3, token = in.Next() ? in.Next16() : 0;
      SrvRecvDatabaseCharacter(conn, chunk.empty() ? nullptr : chunk.data(), offset, static_cast<u32>(chunk.size()),
                               total, result, in.Next(), in.Next(), token);
    } else if (op == 2) {
      Run(s, "idle " + std::to_string(conn) + " " + std::to_string(in.Next16() * 4) + " " + std::to_string(in.Next() % 16));
    } else if (op == 3) {
      Run(s, "frame " + std::to_string(1 + in.Next() % 4));
    } else {
      Run(s, "summary 1");
      Run(s, "calls");
    }
  }
  return 0;
}
