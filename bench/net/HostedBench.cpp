// Seven bot transports walking and chatting for 2 s over loopback: into a
// hosted game (the server stepped by the client's LocalServerThread, game 1
// created by its own player) against the same messages to the echo host.
// The figure is client messages per second through the queue server
// (msgs_per_s).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "CharLab.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "PlayPeer.h"
#include "VqClient/GAME/Game.h"
#include "VqGame/GAME/Game.h"
#include "VqNetPeers.h"
#include "net/SRC/Server.h"

namespace {

using playpeer::Loopback;
using playpeer::Peer;

constexpr u32 kBots = 7;
constexpr double kSeconds = 2.0;
constexpr u32 kWaitMs = 60000;
// One round: each bot walks; every fourth round it also speaks.
constexpr u32 kSayEvery = 4;

std::unique_ptr<Peer> NewPeer(const std::string& name, u32 from, bool create, bool join) {
  auto p = std::make_unique<Peer>(NetServerGetPort(), Loopback(from));
  const std::vector<u8> image = vqsrv::CharHeaderOnly(0, name, 0x20);
  if (create) p->SetCreate(name, image);
  else if (join) p->SetJoin(name, playpeer::kLocalVersion, image);
  p->Start();
  return p;
}

// Polls until every peer has ready (0x02 for a game, any message for the echo).
bool WaitReady(std::vector<std::unique_ptr<Peer>>& peers, bool game) {
  for (const u32 start = PlatGetTickCount(); PlatGetTickCount() - start < kWaitMs; PlatSleep(5)) {
    bool all = true;
    for (auto& p : peers) {
      p->Poll();
      all = all && (game ? p->First(0x02) != nullptr : !p->Received().empty());
    }
    if (all) return true;
  }
  return false;
}

// The rounds for kSeconds: the client messages the server took per second.
double Drive(std::vector<std::unique_ptr<Peer>>& bots) {
  const u64 before = NetServerGetCounters().msgsIn;
  const auto start = std::chrono::steady_clock::now();
  u32 round = 0;
  for (;; ++round) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed >= kSeconds) break;
    for (u32 i = 0; i < bots.size(); ++i) {
      bots[i]->Walk(static_cast<u16>(5000 + (round + i) % 16), static_cast<u16>(5000 + round % 16));
      if (round % kSayEvery == 0) bots[i]->Say(static_cast<u16>(25 + i));
      bots[i]->Poll();
    }
    PlatSleep(1);
  }
  // What is still queued is read in the next steps.
  PlatSleep(200);
  const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return (NetServerGetCounters().msgsIn - before) / span;
}

void BM_HostedGameLoad(benchmark::State& state) {
  if (!benchkit::StartKit("bench_net")) {
    state.SkipWithError("no sample data");
    return;
  }
  for (auto _ : state) {
    static GameTable table;
    SrvSetGameTable(&table, &table);
    SrvInit();
    NetServerInit(NET_MODE_SOCKETS, 1, 0);
    NetServerSetBanThreshold(8);
    NetServerSetHackListEnabled(0);
    ClientStartLocalServerThreadForTest();
    std::vector<std::unique_ptr<Peer>> host;
    host.push_back(NewPeer("Host", 2, true, false));
    bool ready = WaitReady(host, true);
    std::vector<std::unique_ptr<Peer>> bots;
    for (u32 i = 0; ready && i < kBots; ++i)
      bots.push_back(NewPeer(std::string("Bot") + static_cast<char>('a' + i), 3 + i, false, true));
    ready = ready && WaitReady(bots, true);
    const double rate = ready ? Drive(bots) : 0;
    bots.clear();
    host.clear();
    ClientStopLocalServerThreadForTest();
    NetServerStop();
    SrvStop();
    if (!ready) {
      state.SkipWithError("the bots did not join");
      return;
    }
    state.counters["msgs_per_s"] = rate;
  }
}

std::atomic<bool> gEchoStop{false};
bool EchoStop() { return gEchoStop.load(); }
void EchoThread(void*) { VqNetEchoUntil(EchoStop); }

void BM_EchoLoad(benchmark::State& state) {
  for (auto _ : state) {
    NetServerInit(NET_MODE_SOCKETS, 1, 0);
    gEchoStop = false;
    PlatThread* echo = PlatThreadStart(EchoThread, nullptr, "Echo");
    std::vector<std::unique_ptr<Peer>> bots;
    for (u32 i = 0; i < kBots; ++i) bots.push_back(NewPeer("", 3 + i, false, false));
    const bool ready = WaitReady(bots, false);
    const double rate = ready ? Drive(bots) : 0;
    bots.clear();
    gEchoStop = true;
    PlatThreadJoin(echo, PLAT_INFINITE);
    NetServerStop();
    if (!ready) {
      state.SkipWithError("the bots were not greeted");
      return;
    }
    state.counters["msgs_per_s"] = rate;
  }
}

BENCHMARK(BM_HostedGameLoad)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
