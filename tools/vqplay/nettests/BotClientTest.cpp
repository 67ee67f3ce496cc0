// The bot as a whole program against a host program: a full game refuses it
// with the full game's end code and exit 3, and the host keeps serving.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "CharLab.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatTime.h"
#include "PlayPeer.h"
#include "VqTest.h"

namespace {

using playpeer::Loopback;
using playpeer::Peer;

constexpr u32 kWaitMs = 60000;

// Polls the peers until each has its act's greeting (0x02) or a refusal.
bool AllJoined(std::vector<std::unique_ptr<Peer>>& peers) {
  const u32 start = PlatGetTickCount();
  for (;;) {
    bool all = true;
    for (auto& p : peers) {
      p->Poll();
      if (p->JoinFailure()) return false;
      all = all && p->First(0x02);
    }
    if (all) return true;
    if (PlatGetTickCount() - start > kWaitMs) return false;
    PlatSleep(20);
  }
}

TEST(BotClient, AFullGameRefusesTheBotWithItsEndCodeAndTheHostGoesOn) {
  vqtest::TempRoot root;
  const vqtest::RunResult kit = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root / "s"});
  ASSERT_EQ(kit.exitCode, 0) << kit.err;
  const std::vector<std::string> env = {"VHARUNE2_ROOT=" + root / "r"};
  const vqtest::StartedProgram host = vqtest::StartProgram(
      {vqtest::BinDir() + "/vqplay", root / "s", "host", "--port", "0", "--seconds", "120"}, env, root / "host.out",
      root / "host.err");
  u32 port = 0;
  for (u32 start = PlatGetTickCount(); !port && PlatGetTickCount() - start < kWaitMs; PlatSleep(50)) {
    const std::string out = vqtest::ReadText(root / "host.out");
    if (out.rfind("port ", 0) == 0 && out.find('\n') != std::string::npos) port = std::stoul(out.substr(5));
  }
  ASSERT_NE(port, 0u) << vqtest::ReadText(root / "host.err");

  // The host's player and seven peers fill game 1.
  std::vector<std::unique_ptr<Peer>> peers;
  for (u32 i = 0; i < 7; ++i) {
    const std::string name = std::string("Peer") + static_cast<char>('a' + i);
    peers.push_back(std::make_unique<Peer>(static_cast<u16>(port), Loopback(20 + i)));
    peers.back()->SetJoin(name, playpeer::kLocalVersion, vqsrv::CharHeaderOnly(0, name, 0x20));
    ASSERT_TRUE(peers.back()->Start());
  }
  ASSERT_TRUE(AllJoined(peers));

  const vqtest::RunResult bot =
      vqtest::RunProgram({vqtest::BinDir() + "/vqplay", root / "s", "bot", "--connect",
                          "127.0.0.1:" + std::to_string(port), "--name", "Ninth", "--seconds", "20"},
                         env, "", 90);
  EXPECT_EQ(bot.exitCode, 3) << bot.out << bot.err;
  EXPECT_NE(bot.out.find("end code 18\n"), std::string::npos) << bot.out;
  EXPECT_NE(bot.out.find("joined 0 "), std::string::npos) << bot.out;

  // Still serving: a peer gets its answers, and the host leaves on SIGTERM
  // with the refused bot among its connections.
  peers[0]->Walk(100, 100);
  for (auto& p : peers) EXPECT_TRUE(p->Poll());
  vqtest::SignalProgram(host, SIGTERM);
  const vqtest::RunResult ended = vqtest::WaitProgram(host, 60);
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_NE(ended.out.find("\"connections\": 9,"), std::string::npos) << ended.out;
}

}  // namespace
