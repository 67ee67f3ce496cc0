// Chat relayed by the local service's online half over loopback: 8 clients
// in one channel, one of them says 1000 lines, and the figure is the lines
// the other seven received per second (msgs_per_s), beside EchoLoad's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhLists.h"
#include "net/Hall/HallOnline.h"

namespace {

// One pass starts a HallOnlineServer on a temporary store, logs the clients on in turn and times
// the relay from just before the lines are built. All clients are driven from the benchmark's
// thread: Read cuts the byte stream into messages and updates talk and token, and Until polls one
// client until a test on those fields holds. The ready flag runs through setup and timing; once it
// is false the remaining steps are skipped, but sockets and server are still closed.
constexpr u32 kClients = 8;
constexpr u32 kLines = 1000;
constexpr u64 kWaitMs = 20000;

// The length is 16 bits, low byte first, and counts the 4 header bytes. "line number 0" with its
// zero byte is 14 bytes, so total is 18 and the frame starts FF 0E 12 00. A payload above 65531
// bytes would not fit the field.
std::vector<u8> Frame(u8 id, const std::vector<u8>& payload) {
  const u32 total = static_cast<u32>(payload.size()) + 4;
  std::vector<u8> f = {0xFF, id, static_cast<u8>(total), static_cast<u8>(total >> 8)};
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// Takes b by value, so calls can be nested to lay strings behind fixed fields; an empty t adds
// just the zero byte.
std::vector<u8> Text(std::vector<u8> b, const std::string& t) {
  b.insert(b.end(), t.begin(), t.end());
  b.push_back(0);
  return b;
}

struct Client {
  int socket = -1;
  std::vector<u8> held;
  u32 talk = 0;
  u32 token = 0;
  bool Send(const std::vector<u8>& bytes) const {
    // A short send counts as failure; the rest is not retried.
    return PlatSocketSend(socket, bytes.data(), static_cast<i32>(bytes.size())) == static_cast<i32>(bytes.size());
  }
  // Reads what is there; counts talk events and keeps the 0x50 token.
  bool Read() {
    u8 buffer[16384];
    const int got = PlatSocketRecv(socket, buffer, sizeof(buffer));
    if (got <= 0) return false;
    held.insert(held.end(), buffer, buffer + got);
    size_t at = 0;
    // A read can end inside a message, so the incomplete tail stays in held. With two 18-byte
    // messages and 30 bytes read, the first is cut, at becomes 18, and the last 12 bytes wait for
    // the next Read.
    while (held.size() - at >= 4) {
      const u32 total = held[at + 2] | (held[at + 3] << 8);
      if (held.size() - at < total) break;
      if (held[at + 1] == 0x50) token = KLoad32(held.data() + at + 8);
      if (held[at + 1] == 0x0F && KLoad32(held.data() + at + 4) == GH_EVENT_TALK) ++talk;
      at += total;
    }
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
};

// The test runs before the first poll, so a condition already met returns at once. The 100 ms poll
// lets the time limit be checked on a silent socket. done is a plain function pointer: the lambdas
// passed cannot capture.
bool Until(Client& c, bool (*done)(const Client&)) {
  for (const u64 start = PlatMonotonicMs(); !done(c);) {
    u32 signalled = 0;
    if (PlatSocketPoll(c.socket, PLAT_POLL_READ, 100, &signalled) > 0 && !c.Read()) return false;
    if (PlatMonotonicMs() - start > kWaitMs) return false;
  }
  return true;
}

// Connects, logs on with the old-form account and joins the channel.
bool Join(Client& c, u16 port, const std::string& name) {
  c.socket = PlatSocketOpenTcp();
  u32 loopback = 0;
  PlatSocketParseDotted("127.0.0.1", &loopback);
  const PlatSockAddrIn to = PlatSocketAddress(loopback, port);
  if (c.socket < 0 || PlatSocketConnect(c.socket, &to) != 0) return false;
  PlatSocketSetNoDelay(c.socket, true);
  // This single byte goes out ahead of the first frame and has no header of its own.
  std::vector<u8> hello = {0x01};
  const std::vector<u8> h = Frame(0x50, Text(std::vector<u8>(40, 0), "Nowhere"));
  hello.insert(hello.end(), h.begin(), h.end());
  if (!c.Send(hello) || !Until(c, [](const Client& x) { return x.token != 0; })) return false;
  u8 digest[20], proof[20];
  GhPasswordDigest("pw", digest);
  // The proof is computed from the server's token, which is why the logon has to wait for the 0x50
  // reply.
  GhDoubleDigest(1, c.token, digest, proof);
  std::vector<u8> logon(8);
  KStore32(logon.data(), 1);
  KStore32(logon.data() + 4, c.token);
  logon.insert(logon.end(), proof, proof + 20);
  std::vector<u8> join = Frame(0x3A, Text(logon, name));
  const std::vector<u8> chat = Frame(0x0A, Text(Text({}, name), ""));
  std::vector<u8> channel(4);
  KStore32(channel.data(), 1);
  const std::vector<u8> enter = Frame(0x0C, Text(channel, GH_OWN_CHANNEL));
  join.insert(join.end(), chat.begin(), chat.end());
  join.insert(join.end(), enter.begin(), enter.end());
  // Logon, chat and channel entry leave in one send with no reply awaited, so true means sent, not
  // joined.
  return c.Send(join);
}

void BM_GhChatRelay(benchmark::State& state) {
  char folder[] = "/tmp/bench-chat-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    // The inner scope destroys server and store before their folder is removed.
    HallStore store;
    HallOnlineShared shared;
    std::string error;
    store.Open(folder, &error);
    shared.store = &store;
    shared.stateDir = folder;
    shared.log = [](const std::string&) {};
    for (u32 i = 0; i < kClients; ++i) shared.AddLegacyAccount("user" + std::to_string(i), "pw");
    HallOnlineServer server(&shared);
    bool ready = server.Start(HallOnlineOptions{}, &error);
    std::vector<Client> clients(kClients);
    for (u32 i = 0; ready && i < kClients; ++i) ready = Join(clients[i], server.Port(), "user" + std::to_string(i));
    PlatSleep(200);  // every join settled
    for (Client& c : clients)
      if (ready) {
        u32 signalled = 0;
        // A zero timeout takes only what has already arrived, so join traffic is not left for the
        // timed part.
        while (PlatSocketPoll(c.socket, PLAT_POLL_READ, 0, &signalled) > 0 && c.Read()) {
        }
      }
    for (auto _ : state) {
      if (!ready) break;
      const auto start = std::chrono::steady_clock::now();
      std::vector<u8> lines;
      for (u32 i = 0; i < kLines; ++i) {
        const std::vector<u8> f = Frame(0x0E, Text({}, "line number " + std::to_string(i)));
        lines.insert(lines.end(), f.begin(), f.end());
      }
      ready = clients[0].Send(lines);
      // Starts at 1 because the sender's own socket is not waited on.
      for (u32 i = 1; ready && i < kClients; ++i)
        ready = Until(clients[i], [](const Client& x) { return x.talk >= kLines; });
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // Seven receivers times 1000 lines: 0.5 s would give 14000.
      state.counters["msgs_per_s"] = (kClients - 1) * kLines / seconds;
    }
    for (Client& c : clients)
      if (c.socket >= 0) PlatSocketClose(c.socket);
    server.Stop();
    if (!ready) state.SkipWithError("the lines were not all relayed");
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace

// One iteration is needed: talk is not reset, so a second pass would find its count already
// reached.
BENCHMARK(BM_GhChatRelay)->Iterations(1)->Unit(benchmark::kMillisecond);
