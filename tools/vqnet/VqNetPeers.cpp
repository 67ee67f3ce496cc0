#include "VqNetPeers.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <random>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/PacketHuffman.h"
#include "Platform/PlatError.h"
#include "Platform/PlatPoll.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatStopRequest.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "net/SRC/Client.h"
#include "net/SRC/NetClientMsg.h"
#include "net/SRC/Server.h"
#include "tools/ToolArgs.h"

namespace {

// The echo: a server message 0x16 whose 13-byte head holds its size and the
// sender's id, then the client's message.
constexpr u32 kEchoHead = 13;
constexpr u32 kMaxEchoed = NET_MAX_MESSAGE - kEchoHead;
// How long an offender may take to be closed. A flood ends once the server
// holds 256 KiB it could not send, which takes as long as filling the socket
// buffers of both ends first.
constexpr u32 kCloseWithinMs = 2000;
constexpr u32 kFloodForMs = 10000;
// Many flooders: each one's receive window, and the time each adds to the
// flood's bound (they share the server's echoes).
constexpr u32 kFlooderWindow = 4096;
constexpr u32 kFloodPerPeerMs = 250;

const char kServeHelp[] =
    "usage: vqnet serve [--port N] [--select|--epoll] [--bans on|off] [--limit N]\n"
    "A game host on 127.0.0.1 that sends every message it receives back to its\n"
    "sender inside a server message 0x16 (13 bytes of head, then the message).\n"
    "Prints \"port N\" once it listens; SIGTERM or SIGINT stops it (every client\n"
    "gets the byte 0xB0) and it exits 0. Its logs, HACK among them, go to the\n"
    "log folder.\n"
    "\n"
    "  --port N         listen on N (4000; 0 picks a free port)\n"
    "  --select         serve with the poll layer (the default)\n"
    "  --epoll          serve with the epoll layer\n"
    "  --bans on|off    ban offenders' addresses (on)\n"
    "  --limit N        connections per address, 1 to 1024 (1)\n";

const char kLoadHelp[] =
    "usage: vqnet load --port P --clients N --seconds S --rate R [--seed S]\n"
    "Starts N client transports (1 to 1024) against \"vqnet serve\" on port P;\n"
    "each sends R random valid client messages a second (1 to 1000) for S\n"
    "seconds (1 to 60) and checks the echoes. Prints one JSON line with the\n"
    "counts sent, received, lost, reordered and corrupt; exits 0 when the last\n"
    "three are 0, else 2.\n";

const char kHostileHelp[] =
    "usage: vqnet hostile --port P --case NAME [--from 127.0.0.X] [--peers N] [--quiet]\n"
    "Connects a raw peer to \"vqnet serve\" on port P from 127.0.0.X (by default\n"
    "an address of the case's own), misbehaves, and checks that the server\n"
    "closes it within 2 s (a flood: once 256 KiB wait to be sent, within 10 s)\n"
    "and then serves a fresh client from the same address.\n"
    "Exits 0 when both held, else 2.\n"
    "\n"
    "  --peers N      flood only: N peers (1 to 1024), each from an address of\n"
    "                 its own in 127.1.0.0/16, send 5-byte messages without ever\n"
    "                 reading; all must be closed within 10 s and 250 ms a peer\n"
    "  --quiet        flood only: meanwhile a quiet client from 127.2.0.1 sends\n"
    "                 one 5-byte message at a time and waits for its echo; prints\n"
    "                 the median and worst round trip (fails when one takes 2 s)\n"
    "  --game         port P is a hosted game (\"vqplay DATADIR host\"), not \"vqnet\n"
    "                 serve\": a peer that never completes its join is closed within\n"
    "                 12 s (a flood within 10 s), and then a join from the same\n"
    "                 address as a bot sends it (0x68 for game 1, a name of the\n"
    "                 case's own) must be answered with the game's settings (0x01)\n"
    "\n"
    "  unknown-id     an id without a size\n"
    "  oversize       a message whose own bytes give a size above 516\n"
    "  neg-count      a message with a negative count byte\n"
    "  unterminated   a string without its end\n"
    "  flood          sends without ever reading: closed past 256 KiB waiting\n"
    "  spam           eleven connection messages at once (banned with --bans on)\n";

const char kClientHostileHelp[] =
    "usage: vqnet client-hostile --case NAME\n"
    "Starts a scripted server on 127.0.0.1 and the real client transport\n"
    "against it; the server sends its first message and then bytes no server\n"
    "sends. Prints \"dropped\" and exits 0 when the client gave the connection\n"
    "up within 2 s, else prints \"kept\" and exits 2.\n"
    "\n"
    "  size600        a message whose size field says 600\n"
    "  unknown-id     a frame holding an id without a size\n"
    "  frame-long     a frame longer than 1034 bytes\n"
    "  frame-short    a frame without a body\n"
    "  bad-body       a frame whose body is no whole code\n";

int Fail(const std::string& why) { return toolargs::Fail("vqnet", why); }

int Broken(const std::string& why) {
  std::fprintf(stderr, "vqnet: %s\n", why.c_str());
  return 2;
}

using toolargs::WantsHelp;

// "--name value" options; false with a message for anything else.
struct Options {
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> flags;
  std::string error;

  bool Parse(const std::vector<std::string>& args, const std::vector<std::string>& withValue,
             const std::vector<std::string>& bare) {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      bool known = false;
      for (const std::string& w : withValue) {
        if (a != w) continue;
        if (i + 1 >= args.size()) {
          error = a + " needs a value";
          return false;
        }
        values.emplace_back(a, args[++i]);
        known = true;
      }
      for (const std::string& b : bare) {
        if (a != b) continue;
        flags.push_back(a);
        known = true;
      }
      if (!known) {
        error = "unknown argument " + a;
        return false;
      }
    }
    return true;
  }
  const std::string* Get(const std::string& name) const {
    for (auto it = values.rbegin(); it != values.rend(); ++it)
      if (it->first == name) return &it->second;
    return nullptr;
  }
  bool Has(const std::string& flag) const {
    for (const std::string& f : flags)
      if (f == flag) return true;
    return false;
  }
  // A decimal in [low, high] when present; false with an error when it is not one.
  bool Number(const std::string& name, long low, long high, long* out) {
    const std::string* v = Get(name);
    if (!v) return true;
    char* end = nullptr;
    const long n = std::strtol(v->c_str(), &end, 10);
    if (v->empty() || *end || n < low || n > high) {
      error = name + " takes a number from " + std::to_string(low) + " to " + std::to_string(high);
      return false;
    }
    *out = n;
    return true;
  }
};

u32 Loopback(u8 last) {
  u32 a = 0;
  char text[32];
  std::snprintf(text, sizeof(text), "127.0.0.%u", last);
  PlatSocketParseDotted(text, &a);
  return a;
}

// ------------------------------------------------------------------- serve

int VqNetServeRun(u16 port, bool select, bool bans, long limit) {
  QSSetListenAddress(Loopback(1));
  LogSetPrefix("VqNet");
  LogManagerStart();
  HuffmanInit();
  PlatStopRequestInstall();
  if (!NetServerInit(NET_MODE_SOCKETS, select ? 1 : 0, port) || NetServerGetPort() == 0) {
    NetServerStop();
    LogManagerStop();
    return Broken("cannot listen on port " + std::to_string(port));
  }
  NetServerSetBanning(bans ? 1 : 0);
  if (limit > 0) NetServerSetMaxConnectionsPerAddress(static_cast<i32>(limit));
  std::printf("port %u\n", NetServerGetPort());
  std::fflush(stdout);

  VqNetEchoUntil(PlatStopRequested);
  NetServerStop();
  LogManagerStop();
  return 0;
}

}  // namespace

void VqNetEchoUntil(bool (*stop)()) {
  u8 in[4 + NET_MAX_MESSAGE];
  u8 out[NET_MAX_MESSAGE];
  while (!stop()) {
    bool any = false;
    // Through the transport's own reads, which count what the host took in.
    for (auto receive : {NetServerReceiveSystemMessage, NetServerReceiveGameMessage, NetServerReceiveControlMessage}) {
      for (;;) {
        const i32 n = receive(in, sizeof(in));
        if (n < 0) break;
        any = true;
        const u32 client = KLoad32(in);
        if (static_cast<u32>(n) > kMaxEchoed || client == 0) continue;
        const u32 size = kEchoHead + static_cast<u32>(n);
        std::memset(out, 0, kEchoHead);
        out[0] = 0x16;
        KStore16(out + 1, static_cast<u16>(size));
        KStore32(out + 3, client);
        std::memcpy(out + kEchoHead, in + 4, static_cast<u32>(n));
        NetServerSendToClient(NET_SEND_FRAMED, client, out, size);
      }
    }
    if (!any && !NetServerWaitForMessages(20)) PlatSleep(1);
  }
}

namespace {

// -------------------------------------------------------------------- load

// A random client game message that fits the echo.
void RandomMessage(std::mt19937& rng, std::vector<u8>* m) {
  m->clear();
  for (;;) {
    const u8 id = static_cast<u8>(1 + rng() % (NET_C2S_FIRST_CONNECTION - 1));
    const i32 entry = NetClientSizeEntry(id);
    if (entry == NET_SIZE_NONE) continue;
    if (entry == NET_SIZE_VARIABLE) {
      *m = {id, static_cast<u8>(rng()), static_cast<u8>(rng())};
      for (int s = 0; s < 2; ++s) {
        const u32 len = rng() % 24;
        for (u32 i = 0; i < len; ++i) m->push_back(static_cast<u8>('a' + rng() % 26));
        m->push_back(0);
      }
      const u32 count = rng() % 120;
      m->push_back(static_cast<u8>(count));
      for (u32 i = 0; i < count; ++i) m->push_back(static_cast<u8>(rng()));
    } else {
      m->resize(static_cast<size_t>(entry));
      for (u8& b : *m) b = static_cast<u8>(rng());
      (*m)[0] = id;
    }
    return;
  }
}

struct LoadClient {
  std::unique_ptr<NetClient> transport;
  std::mt19937 rng;
  std::deque<std::vector<u8>> waiting;
  u64 nextSend = 0;
  bool ready = false;
};

int VqNetLoadRun(u16 port, long clients, long seconds, long rate, u32 seed) {
  HuffmanInit();
  std::vector<LoadClient> all(static_cast<size_t>(clients));
  u8 buffer[NET_MAX_MESSAGE];
  // Connected a group at a time, so the server's listen backlog never
  // overflows; each waits for the server's first message before it sends.
  constexpr size_t kGroup = 16;
  for (size_t first = 0; first < all.size(); first += kGroup) {
    const size_t last = std::min(all.size(), first + kGroup);
    const u64 deadline = PlatMonotonicMs() + 10000;
    for (size_t i = first; i < last; ++i) {
      all[i].transport = std::make_unique<NetClient>(port);
      all[i].rng.seed(seed * 7919u + static_cast<u32>(i));
      if (all[i].transport->Start(NET_MODE_SOCKETS, "127.0.0.1") != 1) return Broken("cannot start a client");
    }
    for (size_t i = first; i < last; ++i) {
      i32 state = NET_CONNECT_PENDING;
      while (state == NET_CONNECT_PENDING && PlatMonotonicMs() < deadline) state = all[i].transport->WaitConnected();
      if (state != NET_CONNECT_DONE) return Broken("a client could not connect");
    }
    size_t ready = first;
    while (ready < last && PlatMonotonicMs() < deadline) {
      for (size_t i = first; i < last; ++i) {
        LoadClient& c = all[i];
        if (!c.ready && c.transport->PopSystemMessage(buffer, sizeof(buffer)) == 2) {
          c.ready = true;
          ++ready;
        }
      }
      if (ready < last) PlatSleep(1);
    }
    if (ready < last) return Broken("a client got no first message from the server");
  }

  u64 sent = 0, received = 0, reordered = 0, corrupt = 0;
  const u64 start = PlatMonotonicMs();
  const u64 end = start + static_cast<u64>(seconds) * 1000;
  const u64 interval = 1000 / static_cast<u64>(rate);
  for (size_t i = 0; i < all.size(); ++i) all[i].nextSend = start + (interval * i) / all.size();
  std::vector<u8> message;
  const u64 drainUntil = end + 5000;
  for (;;) {
    const u64 now = PlatMonotonicMs();
    bool waiting = false;
    for (LoadClient& c : all) {
      while (now < end && c.nextSend <= now) {
        RandomMessage(c.rng, &message);
        c.nextSend += interval ? interval : 1;
        if (c.transport->Send(message.data(), static_cast<u32>(message.size())) != message.size()) break;
        c.waiting.push_back(message);
        ++sent;
      }
      for (;;) {
        const i32 n = c.transport->PopGameMessage(buffer, sizeof(buffer));
        if (n < 0) break;
        const bool echo = n >= static_cast<i32>(kEchoHead) && buffer[0] == 0x16 && KLoad16(buffer + 1) == n;
        const std::vector<u8> got(buffer + (echo ? kEchoHead : 0), buffer + n);
        if (echo && !c.waiting.empty() && c.waiting.front() == got) {
          c.waiting.pop_front();
          ++received;
          continue;
        }
        bool found = false;
        for (auto it = c.waiting.begin(); echo && it != c.waiting.end(); ++it) {
          if (*it != got) continue;
          c.waiting.erase(it);
          found = true;
          break;
        }
        if (found) {
          ++received;
          ++reordered;
        } else {
          ++corrupt;
        }
      }
      if (!c.waiting.empty() && c.transport->IsConnected()) waiting = true;
    }
    if (now >= end && (!waiting || now >= drainUntil)) break;
    PlatSleep(1);
  }
  u64 lost = 0;
  for (LoadClient& c : all) {
    lost += c.waiting.size();
    c.transport->Close();
  }
  std::printf("{\"sent\": %llu, \"received\": %llu, \"lost\": %llu, \"reordered\": %llu, \"corrupt\": %llu}\n",
              static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received),
              static_cast<unsigned long long>(lost), static_cast<unsigned long long>(reordered),
              static_cast<unsigned long long>(corrupt));
  return (lost || reordered || corrupt) ? 2 : 0;
}

// ----------------------------------------------------------------- hostile

// A peer of plain socket calls.
class RawPeer {
 public:
  ~RawPeer() { Close(); }
  bool Connect(u16 port, u32 from, u32 receiveBuffer = 0) {
    m_socket = PlatSocketOpenTcp();
    if (m_socket == PLAT_INVALID_SOCKET) return false;
    if (receiveBuffer) PlatSocketSetReceiveBuffer(m_socket, receiveBuffer);
    const PlatSockAddrIn me = PlatSocketAddress(from, 0);
    const PlatSockAddrIn to = PlatSocketAddress(Loopback(1), port);
    return PlatSocketBind(m_socket, &me) == 0 && PlatSocketConnect(m_socket, &to) == 0;
  }
  bool Send(const std::vector<u8>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const int n = PlatSocketSend(m_socket, bytes.data() + done, static_cast<i32>(bytes.size() - done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // Up to n bytes within timeoutMs; *closed once the server ended the stream.
  std::vector<u8> Read(u32 n, u32 timeoutMs, bool* closed) {
    std::vector<u8> out;
    *closed = false;
    const u64 until = PlatMonotonicMs() + timeoutMs;
    u8 buffer[4096];
    while (out.size() < n) {
      const u64 now = PlatMonotonicMs();
      if (now >= until) break;
      u32 signalled = 0;
      if (PlatSocketPoll(m_socket, PLAT_POLL_READ, static_cast<u32>(until - now), &signalled) <= 0) continue;
      const u32 want = n - static_cast<u32>(out.size());
      const int got = PlatSocketRecv(m_socket, buffer, static_cast<i32>(want < sizeof(buffer) ? want : sizeof(buffer)));
      if (got <= 0) {
        *closed = true;
        break;
      }
      out.insert(out.end(), buffer, buffer + got);
    }
    return out;
  }
  // Reads and drops until the server ends the stream: true within timeoutMs.
  bool WaitClosed(u32 timeoutMs) {
    bool closed = false;
    Read(1u << 30, timeoutMs, &closed);
    return closed;
  }
  // Sends the bytes again and again without reading until a send fails
  // (the server closed) or timeoutMs passed: true when it closed.
  bool Flood(const std::vector<u8>& bytes, u32 timeoutMs) {
    const u64 until = PlatMonotonicMs() + timeoutMs;
    size_t at = 0;
    while (PlatMonotonicMs() < until) {
      u32 signalled = 0;
      if (PlatSocketPoll(m_socket, PLAT_POLL_WRITE, 50, &signalled) <= 0) continue;
      const int n = PlatSocketSendNoWait(m_socket, bytes.data() + at, static_cast<i32>(bytes.size() - at));
      if (n < 0 && PlatGetLastError() == PLAT_WSAEWOULDBLOCK) continue;
      if (n <= 0) return true;
      at = (at + static_cast<size_t>(n)) % bytes.size();
    }
    return false;
  }
  void Close() {
    if (m_socket != PLAT_INVALID_SOCKET) PlatSocketClose(m_socket);
    m_socket = PLAT_INVALID_SOCKET;
  }
  PlatSocketHandle Handle() const { return m_socket; }

 private:
  PlatSocketHandle m_socket = PLAT_INVALID_SOCKET;
};

struct HostileCase {
  const char* name;
  u8 from;  // 127.0.0.from unless --from names another
};
constexpr HostileCase kHostileCases[] = {
    {"unknown-id", 11}, {"oversize", 12}, {"neg-count", 13}, {"unterminated", 14}, {"flood", 15}, {"spam", 16},
};

std::vector<u8> HostileBytes(const std::string& name) {
  if (name == "unknown-id") return {0x00, 0x01, 0x02};
  if (name == "oversize") {  // strings of 400 and 1 bytes, then a count of 127: 533 bytes
    std::vector<u8> m = {0x14, 1, 2};
    m.insert(m.end(), 400, 'a');
    for (u8 b : {u8{0x00}, u8{'b'}, u8{0x00}, u8{0x7F}}) m.push_back(b);
    return m;
  }
  if (name == "neg-count") return {0x14, 1, 2, 'a', 0, 'b', 0, 0x80};
  if (name == "unterminated") {
    std::vector<u8> m = {0x15, 1, 2};
    m.resize(600, 'a');
    return m;
  }
  if (name == "spam") return std::vector<u8>(11, 0x69);  // a one-byte connection message
  // flood: valid game messages with long echoes, over and over
  std::vector<u8> m = {0x14, 1, 2, 0, 0, 120};
  m.resize(m.size() + 120, 0x5A);
  std::vector<u8> all;
  for (int i = 0; i < 64; ++i) all.insert(all.end(), m.begin(), m.end());
  return all;
}

// Reads one echo frame and checks that it carries the message.
bool ReadEcho(RawPeer& peer, const std::vector<u8>& message, u32 timeoutMs) {
  bool closed = false;
  std::vector<u8> frame = peer.Read(2, timeoutMs, &closed);
  const NetFrameHead head = NetFrameReadHead(frame.data(), static_cast<u32>(frame.size()));
  if (head.kind == NetFrameKind::kFrame) {
    const std::vector<u8> rest = peer.Read(head.length - 2, timeoutMs, &closed);
    frame.insert(frame.end(), rest.begin(), rest.end());
  }
  u8 plain[NET_MAX_MESSAGE];
  HuffmanCodec codec;
  const HuffmanDecodeResult r =
      head.kind == NetFrameKind::kFrame && frame.size() == head.length
          ? codec.Decode(plain, sizeof(plain), frame.data() + head.prefix, head.length - head.prefix)
          : HuffmanDecodeResult{HuffmanDecodeStatus::kDamaged, 0};
  return r.status == HuffmanDecodeStatus::kOk && r.bytes == kEchoHead + message.size() && plain[0] == 0x16 &&
         std::memcmp(plain + kEchoHead, message.data(), message.size()) == 0;
}

// A game message of 5 bytes: the fresh client's, and the many flooders' and
// the quiet client's.
const std::vector<u8> kFiveBytes = {0x01, 0x10, 0x00, 0x20, 0x00};

// A fresh peer from the address: its message comes back inside the echo.
// While the offender's record is still being released, a connection from the
// same address counts as a second one and is refused: it tries again then,
// a few times within 2 s.
bool Served(u16 port, u32 from, std::string* why) {
  RawPeer peer;
  bool closed = false;
  bool admitted = false;
  for (int attempt = 0; attempt < 4 && !admitted; ++attempt) {
    if (attempt > 0) {
      peer.Close();
      PlatSleep(kCloseWithinMs / 4);
    }
    if (!peer.Connect(port, from)) {
      *why = "a fresh client could not connect";
      return false;
    }
    admitted = peer.Read(2, kCloseWithinMs, &closed) == std::vector<u8>{0xAF, 0x01};
  }
  if (!admitted) {
    *why = "a fresh client got no first message";
    return false;
  }
  if (!peer.Send(kFiveBytes)) {
    *why = "a fresh client could not send";
    return false;
  }
  if (!ReadEcho(peer, kFiveBytes, kCloseWithinMs)) {
    *why = "a fresh client got no echo";
    return false;
  }
  return true;
}

// The game host closes a peer without a completed join 10 s after it first
// saw it; with a sweep's lateness and the machine's load, within this.
constexpr u32 kJoinCloseWithinMs = 12000;
// The join a bot sends: game 1, class 0, the local client's version 14, the
// expansion edition, its build token and language 0.
constexpr u32 kJoinVersion = 14, kJoinEdition = 0x56514558, kJoinBuild = 0x10E;

// Reads frames until the ids wanted came in order (others may come
// between); false when the stream ends or the time passes first.
bool ReadIds(RawPeer& peer, const std::vector<u8>& wanted, u32 timeoutMs, std::string* got) {
  const u64 until = PlatMonotonicMs() + timeoutMs;
  HuffmanCodec codec;
  size_t next = 0;
  while (next < wanted.size()) {
    const u64 now = PlatMonotonicMs();
    if (now >= until) return false;
    bool closed = false;
    std::vector<u8> frame = peer.Read(2, static_cast<u32>(until - now), &closed);
    if (frame.size() < 2) return false;
    const NetFrameHead head = NetFrameReadHead(frame.data(), static_cast<u32>(frame.size()));
    if (head.kind != NetFrameKind::kFrame) return false;
    const std::vector<u8> rest = peer.Read(head.length - 2, kCloseWithinMs, &closed);
    frame.insert(frame.end(), rest.begin(), rest.end());
    if (frame.size() != head.length) return false;
    u8 plain[NET_MAX_MESSAGE];
    const HuffmanDecodeResult r = codec.Decode(plain, sizeof(plain), frame.data() + head.prefix, head.length - head.prefix);
    if (r.status != HuffmanDecodeStatus::kOk || r.bytes == 0) return false;
    char hex[4];
    std::snprintf(hex, sizeof(hex), " %02x", plain[0]);
    *got += hex;
    if (plain[0] == wanted[next]) ++next;
  }
  return true;
}

// A bot's join from the address under the name: the host answers with the
// game's settings (the rest of the join waits for the bot's character).
bool Joined(u16 port, u32 from, const std::string& name, std::string* why) {
  RawPeer peer;
  bool closed = false;
  bool admitted = false;
  // While the offender's record is released the address may still count it.
  for (int attempt = 0; attempt < 4 && !admitted; ++attempt) {
    if (attempt > 0) {
      peer.Close();
      PlatSleep(kCloseWithinMs / 4);
    }
    if (!peer.Connect(port, from)) return *why = "a bot could not connect", false;
    admitted = peer.Read(2, kCloseWithinMs, &closed) == std::vector<u8>{0xAF, 0x01};
  }
  if (!admitted) return *why = "a bot got no first message", false;
  std::vector<u8> join(NetCMsgJoin::kSize, 0);
  join[0] = NetCMsgJoin::kId;
  KStore16(join.data() + NetCMsgJoin::kGameId, 1);
  KStore32(join.data() + NetCMsgJoin::kVersion, kJoinVersion);
  KStore32(join.data() + NetCMsgJoin::kEdition, kJoinEdition);
  KStore32(join.data() + NetCMsgJoin::kBuild, kJoinBuild);
  std::memcpy(join.data() + NetCMsgJoin::kCharName, name.data(), std::min<size_t>(name.size(), 15));
  if (!peer.Send(join)) return *why = "a bot could not send its join", false;
  std::string ids;
  if (!ReadIds(peer, {0x01}, kCloseWithinMs, &ids))
    return *why = "a bot's join was not answered with the game's settings 01 (got" + ids + ")", false;
  return true;
}

// A peer that connects and takes the server's first message; false when it cannot.
bool Greeted(RawPeer& peer, u16 port, u32 from, u32 receiveBuffer = 0) {
  bool closed = false;
  return peer.Connect(port, from, receiveBuffer) &&
         peer.Read(2, kCloseWithinMs, &closed) == std::vector<u8>{0xAF, 0x01};
}

// Many flooders, served by one thread: each sends 5-byte messages whenever
// its socket takes more, until a send fails (the server closed it).
struct Flood {
  struct Peer {
    RawPeer raw;
    std::size_t at = 0;  // where its next send starts in the bytes
    u64 closedAt = 0;    // 0 while open
  };
  std::vector<Peer> peers;
  std::vector<u8> bytes;
  u64 until = 0;
  std::atomic<u32> closed{0};
  std::atomic<u64> lastClosedAt{0};
};

void FloodThread(void* arg) {
  auto* f = static_cast<Flood*>(arg);
  PlatPoller* poller = PlatPollCreate(PLAT_POLL_ENGINE_EPOLL);
  if (!poller) return;
  for (std::size_t k = 0; k < f->peers.size(); ++k) PlatPollAdd(poller, f->peers[k].raw.Handle(), k, PLAT_POLL_WRITE);
  PlatPollItem ready[64];
  while (f->closed.load() < f->peers.size() && PlatMonotonicMs() < f->until) {
    bool woken = false;
    const int n = PlatPollReady(poller, ready, 64, 50, &woken);
    for (int i = 0; i < n; ++i) {
      Flood::Peer& p = f->peers[ready[i].key];
      const int sent = PlatSocketSendNoWait(p.raw.Handle(), f->bytes.data() + p.at, static_cast<i32>(f->bytes.size() - p.at));
      if (sent > 0 || (sent < 0 && PlatGetLastError() == PLAT_WSAEWOULDBLOCK)) {
        if (sent > 0) p.at = (p.at + static_cast<std::size_t>(sent)) % f->bytes.size();
        PlatPollArm(poller, p.raw.Handle(), ready[i].key, PLAT_POLL_WRITE);
        continue;
      }
      p.closedAt = PlatMonotonicMs();
      f->lastClosedAt.store(p.closedAt);
      f->closed.fetch_add(1);
      PlatPollRemove(poller, p.raw.Handle());
    }
  }
  PlatPollDestroy(poller);
}

// Many flooders at once and, with quiet, a client that keeps asking for one
// echo at a time meanwhile: its round trips show whether the flood holds it up.
int VqNetFloodPeersRun(u16 port, u32 peers, bool quiet, u32 from) {
  if (!PlatSocketStartup()) return Broken("no socket layer");
  HuffmanInit();
  Flood flood;
  flood.peers.resize(peers);
  for (int i = 0; i < 256; ++i) flood.bytes.insert(flood.bytes.end(), kFiveBytes.begin(), kFiveBytes.end());
  const u32 forMs = kFloodForMs + kFloodPerPeerMs * peers;
  for (u32 k = 0; k < peers; ++k) {
    char text[32];
    std::snprintf(text, sizeof(text), "127.1.%u.%u", k / 250, 2 + k % 250);
    u32 address = 0;
    PlatSocketParseDotted(text, &address);
    // A small window, so what the server cannot send piles up in its own
    // pending writes soon, not in loopback buffers of megabytes.
    if (!Greeted(flood.peers[k].raw, port, address, kFlooderWindow))
      return Broken(std::string("flooder ") + text + " got no first message");
  }
  RawPeer calm;
  if (quiet) {
    u32 address = 0;
    PlatSocketParseDotted("127.2.0.1", &address);
    if (!Greeted(calm, port, address)) return Broken("the quiet client got no first message");
  }
  const u64 started = PlatMonotonicMs();
  flood.until = started + forMs;
  PlatThread* thread = PlatThreadStart(FloodThread, &flood, "VqNetFlood");
  if (!thread) return Broken("cannot start the flooders");
  std::vector<double> trips;
  std::string quietFault;
  while (quiet && flood.closed.load() < peers && PlatMonotonicMs() < flood.until) {
    const u64 t0 = PlatMonotonicNs();
    if (!calm.Send(kFiveBytes) || !ReadEcho(calm, kFiveBytes, kCloseWithinMs)) {
      quietFault = "the quiet client got no echo within 2 s";
      break;
    }
    trips.push_back(static_cast<double>(PlatMonotonicNs() - t0) / 1e6);
    PlatSleep(10);
  }
  PlatThreadJoin(thread);
  const u32 closed = flood.closed.load();
  const u64 last = closed ? flood.lastClosedAt.load() : started;
  for (Flood::Peer& p : flood.peers) p.raw.Close();
  std::printf("%u of %u flooders closed within %llu ms", closed, peers, static_cast<unsigned long long>(last - started));
  if (!trips.empty()) {
    std::sort(trips.begin(), trips.end());
    std::printf("; quiet round trip median %.1f ms, worst %.1f ms over %zu", trips[trips.size() / 2], trips.back(),
                trips.size());
  }
  std::printf("\n");
  std::fflush(stdout);
  if (!quietFault.empty()) return Broken(quietFault);
  if (closed < peers) return Broken("flooders were not closed within " + std::to_string(forMs) + " ms");
  calm.Close();
  std::string why;
  if (!Served(port, from, &why)) return Broken(why);
  std::printf("a fresh client was served\n");
  return 0;
}

int VqNetHostileRun(u16 port, const HostileCase& c, u32 from, u32 peers, bool quiet, bool game) {
  if (peers > 0) return VqNetFloodPeersRun(port, peers, quiet, from);
  if (!PlatSocketStartup()) return Broken("no socket layer");
  RawPeer bad;
  if (!bad.Connect(port, from)) return Broken("cannot connect to port " + std::to_string(port));
  bool closed = false;
  if (bad.Read(2, kCloseWithinMs, &closed) != std::vector<u8>{0xAF, 0x01}) return Broken("no first message");
  const std::vector<u8> bytes = HostileBytes(c.name);
  const u64 started = PlatMonotonicMs();
  if (std::string(c.name) == "flood") {
    if (!bad.Flood(bytes, kFloodForMs)) return Broken("a flooding client was not closed within 10 s");
  } else {
    if (!bad.Send(bytes)) return Broken("cannot send");
    const u32 within = game ? kJoinCloseWithinMs : kCloseWithinMs;
    if (!bad.WaitClosed(within))
      return Broken("the offender was not closed within " + std::to_string(within / 1000) + " s");
  }
  const u64 took = PlatMonotonicMs() - started;
  bad.Close();
  std::string why;
  // Names of letters only, one a case, as save files take them.
  const std::string bot = std::string("Probot") + static_cast<char>('a' + c.from % 26);
  if (game ? !Joined(port, from, bot, &why) : !Served(port, from, &why)) return Broken(why);
  std::printf("closed after %llu ms; %s\n", static_cast<unsigned long long>(took),
              game ? "a bot's join was answered" : "a fresh client was served");
  return 0;
}

// ---------------------------------------------------------- client-hostile

std::vector<u8> FrameOf(const std::vector<u8>& plain) {
  u8 out[NET_FRAME_BUILD_ROOM];
  u32 start = 0;
  const u32 n = NetFrameBuild(out, plain.data(), static_cast<u32>(plain.size()), &start);
  return std::vector<u8>(out + start, out + start + n);
}

bool ClientHostileBytes(const std::string& name, std::vector<u8>* out) {
  if (name == "size600") {
    std::vector<u8> m(13, 0);
    m[0] = 0x16;
    KStore16(m.data() + 1, 600);
    *out = FrameOf(m);
  } else if (name == "unknown-id") {
    *out = FrameOf({0x02, 0xC0, 0x00});
  } else if (name == "frame-long") {
    *out = {0xF4, 0x0B};
    out->resize(1035, 0x55);
  } else if (name == "frame-short") {
    *out = {0x01, 0x02};
  } else if (name == "bad-body") {
    *out = {0x03, 0x00, 0x01};  // eleven zero bits, then 00001: no whole code
  } else {
    return false;
  }
  return true;
}

int VqNetClientHostileRun(const std::vector<u8>& hostile) {
  HuffmanInit();
  if (!PlatSocketStartup()) return Broken("no socket layer");
  const PlatSocketHandle listener = PlatSocketOpenTcp();
  const PlatSockAddrIn here = PlatSocketAddress(Loopback(1), 0);
  PlatSockAddrIn bound;
  if (listener == PLAT_INVALID_SOCKET || PlatSocketBind(listener, &here) != 0 || PlatSocketListen(listener, 4) != 0 ||
      !PlatSocketGetSockName(listener, &bound)) {
    return Broken("cannot listen");
  }
  NetClient client(PlatSocketAddressPort(&bound));
  client.Start(NET_MODE_SOCKETS, "127.0.0.1");
  i32 state = NET_CONNECT_PENDING;
  const u64 deadline = PlatMonotonicMs() + 5000;
  while (state == NET_CONNECT_PENDING && PlatMonotonicMs() < deadline) state = client.WaitConnected();
  PlatSocketHandle peer = PLAT_INVALID_SOCKET;
  while (peer == PLAT_INVALID_SOCKET && PlatMonotonicMs() < deadline) {
    PlatSockAddrIn from;
    peer = PlatSocketAccept(listener, &from, false);
    if (peer == PLAT_INVALID_SOCKET) PlatSleep(5);
  }
  if (state != NET_CONNECT_DONE || peer == PLAT_INVALID_SOCKET) return Broken("the client did not connect");
  std::vector<u8> stream = {0xAF, 0x01};
  stream.insert(stream.end(), hostile.begin(), hostile.end());
  PlatSocketSend(peer, stream.data(), static_cast<i32>(stream.size()));
  const u64 until = PlatMonotonicMs() + kCloseWithinMs;
  while (client.IsConnected() && PlatMonotonicMs() < until) PlatSleep(5);
  const bool dropped = !client.IsConnected() && client.LastDrop() != NetClientDrop::kNone;
  const NetClientDrop why = client.LastDrop();
  client.Close();
  PlatSocketClose(peer);
  PlatSocketClose(listener);
  if (!dropped) {
    std::printf("kept\n");
    return 2;
  }
  std::printf("dropped\n");
  std::fprintf(stderr, "vqnet: the client gave up the stream: %s\n", NetClientDropText(why));
  return 0;
}

}  // namespace

int VqNetServe(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kServeHelp, stdout);
    return 0;
  }
  Options o;
  if (!o.Parse(args, {"--port", "--bans", "--limit"}, {"--select", "--epoll"})) return Fail(o.error);
  long port = NET_DEFAULT_PORT, limit = 0;
  if (!o.Number("--port", 0, 65535, &port) || !o.Number("--limit", 1, 1024, &limit)) return Fail(o.error);
  if (o.Has("--select") && o.Has("--epoll")) return Fail("--select and --epoll exclude each other");
  bool bans = true;
  if (const std::string* b = o.Get("--bans")) {
    if (*b != "on" && *b != "off") return Fail("--bans takes on or off");
    bans = *b == "on";
  }
  return VqNetServeRun(static_cast<u16>(port), !o.Has("--epoll"), bans, limit);
}

int VqNetLoad(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kLoadHelp, stdout);
    return 0;
  }
  Options o;
  if (!o.Parse(args, {"--port", "--clients", "--seconds", "--rate", "--seed"}, {})) return Fail(o.error);
  for (const char* need : {"--port", "--clients", "--seconds", "--rate"})
    if (!o.Get(need)) return Fail(std::string("load needs ") + need);
  long port = 0, clients = 0, seconds = 0, rate = 0, seed = 1;
  if (!o.Number("--port", 1, 65535, &port) || !o.Number("--clients", 1, 1024, &clients) ||
      !o.Number("--seconds", 1, 60, &seconds) || !o.Number("--rate", 1, 1000, &rate) ||
      !o.Number("--seed", 0, 0x7FFFFFFF, &seed)) {
    return Fail(o.error);
  }
  return VqNetLoadRun(static_cast<u16>(port), clients, seconds, rate, static_cast<u32>(seed));
}

int VqNetHostile(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kHostileHelp, stdout);
    return 0;
  }
  Options o;
  if (!o.Parse(args, {"--port", "--case", "--from", "--peers"}, {"--quiet", "--game"})) return Fail(o.error);
  long port = 0, peers = 0;
  if (!o.Number("--peers", 1, 1024, &peers)) return Fail(o.error);
  if (!o.Get("--port") || !o.Number("--port", 1, 65535, &port)) return Fail(o.error.empty() ? "hostile needs --port" : o.error);
  const std::string* name = o.Get("--case");
  if (!name) return Fail("hostile needs --case");
  const HostileCase* c = nullptr;
  for (const HostileCase& k : kHostileCases)
    if (*name == k.name) c = &k;
  if (!c) return Fail("unknown case " + *name);
  if ((peers > 0 || o.Has("--quiet")) && *name != "flood") return Fail("--peers and --quiet go with --case flood");
  if ((peers > 0 || o.Has("--quiet")) && o.Has("--game")) return Fail("--peers and --quiet are for \"vqnet serve\"");
  // A quiet client alone watches one flooder.
  if (o.Has("--quiet") && peers == 0) peers = 1;
  u32 from = Loopback(c->from);
  if (const std::string* f = o.Get("--from")) {
    u32 a = 0;
    if (!PlatSocketParseDotted(f->c_str(), &a) || f->rfind("127.", 0) != 0) return Fail("--from takes a 127.x.x.x address");
    from = a;
  }
  return VqNetHostileRun(static_cast<u16>(port), *c, from, static_cast<u32>(peers), o.Has("--quiet"), o.Has("--game"));
}

int VqNetClientHostile(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kClientHostileHelp, stdout);
    return 0;
  }
  Options o;
  if (!o.Parse(args, {"--case"}, {})) return Fail(o.error);
  const std::string* name = o.Get("--case");
  if (!name) return Fail("client-hostile needs --case");
  std::vector<u8> bytes;
  HuffmanInit();
  if (!ClientHostileBytes(*name, &bytes)) return Fail("unknown case " + *name);
  return VqNetClientHostileRun(bytes);
}
