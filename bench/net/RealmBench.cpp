// Round trips over loopback: 1000 character-list requests to the local
// service's realm server, each waiting for its reply, against 1000 messages
// of the same five bytes through the echo host. The figure is microseconds
// per round trip (us_per_trip).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "PlayPeer.h"
#include "VqNetPeers.h"
#include "net/Hall/HallRealm.h"
#include "net/Hall/HallTicket.h"
#include "net/Mcp/McpConnect.h"
#include "net/SRC/Server.h"

namespace {

// Both benchmarks keep one request in flight, so they measure latency, not throughput. The realm
// side prepares a store, an account and a secret, logs on with a ticket through the mcp functions,
// then repeats clear, send and poll. The echo side runs the echo host on its own thread and talks
// to it through a Peer. In both, lost stays set after a timeout, skips the remaining trips and is
// reported after teardown.
constexpr u32 kTrips = 1000;
constexpr u64 kTripWaitMs = 5000;

// The five bytes both sides carry: the list request (id, u32 8).
const u8 kRequest[5] = {0x19, 8, 0, 0, 0};

double Microseconds(std::chrono::steady_clock::time_point since, u32 trips) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count() / trips;
}

void BM_RealmRoundTrip(benchmark::State& state) {
  char folder[] = "/tmp/bench-realm-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = std::string(folder) + "/state";
  HallStore store;
  HallRealmShared shared;
  std::string error;
  // The order matters: the account goes into the opened store, and the first step to fail stops
  // the chain and leaves its text in error.
  if (!store.Open(dir, &error) || !store.AddAccount("ana", "Hidden42", &error) ||
      !HallLoadSecret(dir, shared.secret, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  shared.store = &store;
  HallAccount ana;
  store.FindAccount("ana", &ana);
  HallRealmServer server(&shared);
  if (!server.Start(HallRealmOptions{}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The ticket is made with the same secret the server was given, and with the id and name read
  // back from the store.
  const HallTicket t = HallMakeTicket(shared.secret, ana.id, ana.name, static_cast<u32>(std::time(nullptr)), 1, 0);
  mcp::McpStartConnect(HallConnectParams(t, server.Port()));
  while (!mcp::McpConnectThreadHasEnded()) PlatSleep(1);
  // Status is read only once the connect thread has ended; anything but 0 is taken as a failed
  // logon.
  if (mcp::McpGetStatus() != 0) {
    state.SkipWithError("the logon failed");
    mcp::McpDisconnect();
    return;
  }
  bool lost = false;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (u32 i = 0; i < kTrips && !lost; ++i) {
      // Without this clear, the reply to the previous trip could satisfy the wait below at once.
      mcp::McpClearCharacterList();
      mcp::McpSendRawFrame(kRequest, sizeof(kRequest));
      const u64 since = PlatMonotonicMs();
      // Polls without sleeping, since even a 1 ms sleep could outweigh the trip being measured.
      while (!mcp::McpGetCharacterListReply(nullptr)) {
        mcp::McpPoll();
        if (PlatMonotonicMs() - since > kTripWaitMs) lost = true;
        if (lost) break;
      }
    }
    state.counters["us_per_trip"] = Microseconds(start, kTrips);
  }
  // Teardown runs from the user inwards: client, then server, then the store that shared points
  // to, then the folder.
  mcp::McpDisconnect();
  server.Stop();
  store.Close();
  std::filesystem::remove_all(folder);
  if (lost) state.SkipWithError("a reply did not come");
}

// Set by the benchmark thread and read from the echo thread, hence atomic.
std::atomic<bool> gEchoStop{false};
bool EchoStop() { return gEchoStop.load(); }
void EchoThread(void*) { VqNetEchoUntil(EchoStop); }

void BM_RealmEchoRoundTrip(benchmark::State& state) {
  NetServerInit(NET_MODE_SOCKETS, 1, 0);
  // Must be cleared before the thread starts, or a value left from an earlier run would end the
  // echo at once.
  gEchoStop = false;
  PlatThread* echo = PlatThreadStart(EchoThread, nullptr, "Echo");
  playpeer::Peer peer(NetServerGetPort(), playpeer::Loopback(9));
  bool ready = peer.Start();
  // Waits for the host's first message, so that it is not mistaken for the echo of the first walk.
  for (const u64 start = PlatMonotonicMs(); ready && peer.Received().empty();) {
    peer.Poll();
    if (PlatMonotonicMs() - start > kTripWaitMs) ready = false;
  }
  bool lost = !ready;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (u32 i = 0; i < kTrips && !lost; ++i) {
      // A trip ends when the received list grows: with one greeting held, the first echo takes it
      // from 1 to 2.
      const size_t before = peer.Received().size();
      // A walk is the same five bytes long.
      u8 walk[5] = {0x01, 0x88, 0x13, 0x88, 0x13};
      peer.Send(walk, sizeof(walk));
      const u64 since = PlatMonotonicMs();
      while (peer.Received().size() == before) {
        peer.Poll();
        if (PlatMonotonicMs() - since > kTripWaitMs) {
          lost = true;
          break;
        }
      }
    }
    state.counters["us_per_trip"] = Microseconds(start, kTrips);
  }
  // The flag has to be set before the join, which waits without limit.
  gEchoStop = true;
  PlatThreadJoin(echo, PLAT_INFINITE);
  NetServerStop();
  if (lost) state.SkipWithError("an echo did not come");
}

}  // namespace

BENCHMARK(BM_RealmRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealmEchoRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);
