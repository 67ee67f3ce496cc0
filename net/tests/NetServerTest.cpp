#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Corbel/Src/PacketHuffman.h"
#include "Corbel/Src/QServer/QServerLocal.h"
#include "Corbel/tests/QServer/QsTest.h"
#include "Platform/PlatThread.h"
#include "Tessel/KBytes.h"
#include "net/SRC/Client.h"
#include "net/SRC/Server.h"

namespace {

using Bytes = std::vector<u8>;
using qstest::Peer;
using qstest::WaitFor;

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes Message(u8 id) {
  const i32 size = NetClientSizeEntry(id);
  Bytes m(static_cast<size_t>(size > 0 ? size : 1), 0x11);
  m[0] = id;
  return m;
}

// The game host on a loopback port, stopped at the end.
struct Host {
  explicit Host(bool select = true, u32 mode = NET_MODE_SOCKETS) {
    HuffmanInit();
    QSSetListenAddress(qstest::LoopbackAddress(1));
    server = NetServerInit(mode, select ? 1 : 0, 0);
    EXPECT_NE(server, nullptr);
    port = NetServerGetPort();
  }
  ~Host() { NetServerStop(); }
  // The next message of a list: client id and bytes (waits up to 5 s).
  bool Next(u32 list, u32* client, Bytes* message) {
    u8 buffer[4 + NET_MAX_MESSAGE];
    i32 n = -1;
    WaitFor([&] {
      n = list == NET_LIST_GAME         ? NetServerReceiveGameMessage(buffer, sizeof(buffer))
          : list == NET_LIST_CONNECTION ? NetServerReceiveSystemMessage(buffer, sizeof(buffer))
                                        : NetServerReceiveControlMessage(buffer, sizeof(buffer));
      return n >= 0;
    }, 5000);
    if (n < 0) return false;
    *client = KLoad32(buffer);
    message->assign(buffer + 4, buffer + 4 + n);
    return true;
  }
  TQSERVER* server = nullptr;
  u16 port = 0;
};

struct VerdictCase {
  const char* what;
  Bytes bytes;
  u32 verdict;
  u32 end;
  u32 list;
};

// The transport's cutting and sorting of client bytes, asked directly.
TEST(NetServerValidate, VerdictsListsAndWeights) {
  Host host(true, NET_MODE_LOCAL);
  Bytes oversize = {0x14, 1, 2};
  oversize.insert(oversize.end(), 400, 0x61);
  for (u8 b : {0x00, 0x62, 0x00, 0x7F}) oversize.push_back(b);
  oversize.resize(600, 0);
  Bytes unterminated = {0x15, 1, 2};
  unterminated.resize(600, 0x61);
  const VerdictCase cases[] = {
      {"game message", Message(0x01), QS_VERDICT_QUEUE, 5, NET_LIST_GAME},
      {"game message with more behind it", {0x0B, 0x0B, 0x0B}, QS_VERDICT_QUEUE, 1, NET_LIST_GAME},
      {"connection message", Message(0x68), QS_VERDICT_QUEUE_SPAM, 37, NET_LIST_CONNECTION},
      {"client closed", {0x70}, QS_VERDICT_QUEUE_SPAM, 1, NET_LIST_CONNECTION},
      {"part of a message", {0x02, 0, 0}, QS_VERDICT_WAIT, 0, 0},
      {"strings not yet ended", {0x14, 1, 2, 0x61}, QS_VERDICT_WAIT, 0, 0},
      {"control from outside", Message(0xFF), QS_VERDICT_INVALID, 0, 0},
      {"negative count", {0x14, 1, 2, 0, 0, 0x80}, QS_VERDICT_INVALID, 0, 0},
      {"size above 516", oversize, QS_VERDICT_INVALID, 0, 0},
      // Ends the connection without a ban: nothing consumed.
      {"id without a size", {0x00, 1, 2}, QS_VERDICT_DROP, 0, 0},
      {"id past the table", {0x90}, QS_VERDICT_DROP, 0, 0},
      {"string past 516", unterminated, QS_VERDICT_DROP, 0, 0},
  };
  for (const VerdictCase& c : cases) {
    u32 end = 99, start = 99, list = 99, weight = 99;
    const u32 v = NetServerValidateClientMessage(host.server, c.bytes.data(), static_cast<u32>(c.bytes.size()), &end,
                                                 &start, &list, &weight, 7, 0, qstest::LoopbackAddress(1));
    EXPECT_EQ(v, c.verdict) << c.what;
    if (v == QS_VERDICT_QUEUE || v == QS_VERDICT_QUEUE_SPAM) {
      EXPECT_EQ(end, c.end) << c.what;
      EXPECT_EQ(start, 0u) << c.what;
      EXPECT_EQ(list, c.list) << c.what;
      EXPECT_EQ(weight, NET_CONNECTION_SPAM_WEIGHT) << c.what;
    }
    if (v == QS_VERDICT_DROP) {
      EXPECT_EQ(end, 0u) << c.what;
    }
  }
  u32 end, start, list, weight;
  EXPECT_EQ(NetServerValidateClientMessage(host.server, nullptr, 0, &end, &start, &list, &weight, 7, 0, 0),
            QS_VERDICT_WAIT);

  // Control messages from a trusted network only.
  const Bytes control = Message(0xFF);
  NetServerAddTrustedNetwork(qstest::LoopbackAddress(0), 24);
  EXPECT_EQ(NetServerValidateClientMessage(host.server, control.data(), 16, &end, &start, &list, &weight, 7, 0,
                                           qstest::LoopbackAddress(9)),
            QS_VERDICT_QUEUE);
  EXPECT_EQ(list, NET_LIST_CONTROL);
  EXPECT_EQ(NetServerValidateClientMessage(host.server, control.data(), 16, &end, &start, &list, &weight, 7, 0,
                                           0x0100000Au),  // 10.0.0.1
            QS_VERDICT_INVALID);
}

// Client streams for the batch answers: random messages of every id with a
// size (strings and counts of the rules included), now and then broken by an
// id without a size, a negative count, a control message or a cut-off end.
Bytes RandomClientStream(std::mt19937& rng, u32 messages) {
  Bytes out;
  for (u32 k = 0; k < messages; ++k) {
    const u32 pick = rng() % 400;
    if (pick == 0) {
      out.push_back(static_cast<u8>(0x71 + rng() % 0x8E));  // no size
    } else if (pick == 1) {
      for (u8 b : {0x14, 1, 2, 0x61, 0, 0, 0xF0}) out.push_back(b);  // negative count
    } else if (pick == 2) {
      const Bytes control = Message(0xFF);
      out.insert(out.end(), control.begin(), control.end());
    } else {
      u8 id;
      do {
        id = static_cast<u8>(1 + rng() % NET_C2S_LAST_ID);
      } while (NetClientSizeEntry(id) == NET_SIZE_NONE);
      const i32 entry = NetClientSizeEntry(id);
      if (entry > 0) {
        Bytes m = Message(id);
        for (size_t i = 1; i < m.size(); ++i) m[i] = static_cast<u8>(rng());
        out.insert(out.end(), m.begin(), m.end());
      } else if (id == 0x6C) {
        const u8 n = static_cast<u8>(rng() % 40);
        out.push_back(id);
        out.push_back(n);
        for (u32 i = 0; i < n + 5u; ++i) out.push_back(static_cast<u8>(rng()));
      } else {
        for (u8 b : {id, u8{1}, u8{2}}) out.push_back(b);
        for (int str = 0; str < 2; ++str) {
          for (u32 i = rng() % 12; i > 0; --i) out.push_back(static_cast<u8>('a' + rng() % 26));
          out.push_back(0);
        }
        const u8 c = static_cast<u8>(rng() % 20);
        out.push_back(c);
        for (u32 i = 0; i < c; ++i) out.push_back(static_cast<u8>(rng()));
      }
    }
  }
  const size_t cut = rng() % 8;  // often a message cut short at the end
  if (cut < out.size()) out.resize(out.size() - cut);
  return out;
}

// What one read of a stream leaves behind in a queue server, with the cutting
// hook or with the validation hook asked message after message.
struct OneRead {
  std::vector<std::pair<u32, Bytes>> queued;
  u32 left = 0;
  bool closed = false;
  std::vector<std::string> log;
  bool operator==(const OneRead&) const = default;
};
OneRead CutOneRead(const Bytes& stream, bool cutHook, bool banning, bool trusted, u32 address) {
  qstest::LogCapture log;
  TQSERVER* s =
      QSInit(QS_MODE_IN_PROCESS, NET_LIST_COUNT, 0, 1, NetServerValidateClientMessage, nullptr, nullptr, nullptr);
  if (cutHook) QSSetCutHook(s, NetServerCutClientMessages);
  QSSetBanning(s, banning ? 1 : 0);
  if (trusted) QSAddTrustedNetwork(s, address, 32);
  TCLIENT* c = QSrvAddClient(s, PLAT_INVALID_SOCKET, address, 0);
  {
    PlatCritSectLock lock(c->lock);
    std::memcpy(c->readBuffer, stream.data(), stream.size());
    c->nMsgBuffSize = static_cast<u32>(stream.size());
  }
  QSrvProcessMsg(s, c);
  OneRead r;
  u8 buffer[4 + READ_BUFFER_SIZE];
  for (u32 list = 0; list < NET_LIST_COUNT; ++list) {
    i32 n;
    while ((n = QSReceiveMessage(s, list, buffer, sizeof(buffer))) >= 0)
      r.queued.emplace_back(list, Bytes(buffer + 4, buffer + 4 + n));
  }
  r.left = c->nMsgBuffSize;
  r.closed = c->closed.load() != 0;
  // The cut's own lines (the ban count is logged at most every 2 s a process).
  for (const std::string& line : log.Lines())
    if (line.find("QSrvProcessMsg") != std::string::npos) r.log.push_back(line);
  QSReleaseClient(s, c);
  QSShutdown(s, nullptr, 0);
  return r;
}

// The cutting hook queues what the validation hook's answers one at a time
// queue: the same messages on the same lists, the same bytes left, and the
// same end of the connection with the same log line (refusals name the
// verdict and end). Trusted and untrusted senders, bans on and off, and runs
// of one-byte messages longer than any batch.
TEST(NetServerValidate, CutHookAgreesWithOneAtATime) {
  std::mt19937 rng(7);
  size_t queued = 0;
  int ended = 0;
  for (int round = 0; round < 400; ++round) {
    Bytes stream;
    if (round % 10 == 9) {
      static const u8 kOne[] = {0x0B, 0x12, 0x2D, 0x40, 0x41, 0x42, 0x43, 0x48, 0x53, 0x54, 0x60, 0x69, 0x6A, 0x6B};
      stream.resize(300 + rng() % (READ_BUFFER_SIZE - 300));
      for (u8& b : stream) b = kOne[rng() % sizeof(kOne)];
      if (rng() % 2) stream[rng() % stream.size()] = static_cast<u8>(0x71 + rng() % 0x8E);
    } else {
      stream = RandomClientStream(rng, 1 + rng() % 160);
      if (stream.size() > READ_BUFFER_SIZE) stream.resize(READ_BUFFER_SIZE);
    }
    if (stream.empty()) continue;
    const bool banning = (round & 1) != 0;
    const bool trusted = (round & 2) != 0;
    const u32 address = (round & 4) ? qstest::LoopbackAddress(1) : 0x0100000Au;
    const OneRead one = CutOneRead(stream, false, banning, trusted, address);
    const OneRead cut = CutOneRead(stream, true, banning, trusted, address);
    ASSERT_EQ(cut.queued, one.queued) << "round " << round;
    ASSERT_EQ(cut.left, one.left) << "round " << round;
    ASSERT_EQ(cut.closed, one.closed) << "round " << round;
    ASSERT_EQ(cut.log, one.log) << "round " << round;
    queued += one.queued.size();
    ended += one.closed ? 1 : 0;
  }
  // The streams reach far, and end connections in every way.
  EXPECT_GT(queued, 400u * 30u);
  EXPECT_GT(ended, 40);
  EXPECT_LT(ended, 360);
}

// The queue server cuts alike whether its hook answers one message or cuts reads:
// the same messages on the same lists, and the same spam ban at the same place.
TEST(NetServerValidate, QueueServerCutsAlikeWithCutHook) {
  std::mt19937 rng(11);
  size_t queued = 0;
  int bans = 0;
  for (int round = 0; round < 40; ++round) {
    const Bytes stream = RandomClientStream(rng, 50 + rng() % 400);
    const u32 readSize = 1 + rng() % READ_BUFFER_SIZE;
    const bool banning = (round & 1) != 0;
    std::vector<std::pair<u32, Bytes>> got[2];
    bool closed[2];
    for (int many = 0; many < 2; ++many) {
      TQSERVER* s = QSInit(QS_MODE_IN_PROCESS, NET_LIST_COUNT, 0, 1, NetServerValidateClientMessage, nullptr,
                           nullptr, nullptr);
      if (many) QSSetCutHook(s, NetServerCutClientMessages);
      QSSetBanning(s, banning ? 1 : 0);
      TCLIENT* c = QSrvAddClient(s, PLAT_INVALID_SOCKET, qstest::LoopbackAddress(1), 0);
      size_t at = 0;
      u8 buffer[4 + READ_BUFFER_SIZE];
      while (at < stream.size() && !c->closed.load()) {
        {
          PlatCritSectLock lock(c->lock);
          const u32 room = READ_BUFFER_SIZE - c->nMsgBuffSize;
          if (room == 0) break;
          const u32 take = static_cast<u32>(std::min<size_t>({room, readSize, stream.size() - at}));
          std::memcpy(c->readBuffer + c->nMsgBuffSize, stream.data() + at, take);
          c->nMsgBuffSize += take;
          at += take;
        }
        QSrvProcessMsg(s, c);
        for (u32 list = 0; list < NET_LIST_COUNT; ++list) {
          i32 n;
          while ((n = QSReceiveMessage(s, list, buffer, sizeof(buffer))) >= 0)
            got[many].emplace_back(list, Bytes(buffer + 4, buffer + 4 + n));
        }
      }
      closed[many] = c->closed.load() != 0;
      QSReleaseClient(s, c);
      QSShutdown(s, nullptr, 0);
    }
    ASSERT_EQ(closed[0], closed[1]) << "round " << round;
    ASSERT_EQ(got[0], got[1]) << "round " << round;
    queued += got[0].size();
    bans += closed[0] ? 1 : 0;
  }
  // The streams reach far and end connections both ways.
  EXPECT_GT(queued, 40u * 40u);
  EXPECT_GT(bans, 5);
  EXPECT_LT(bans, 40);
}

// In-process: the client transport and the server's lists, without sockets.
TEST(NetServerLocal, ClientAndServerMeetInProcess) {
  Host host(true, NET_MODE_LOCAL);
  NetClient& client = NetClientDefault();
  ASSERT_EQ(client.Start(NET_MODE_LOCAL, nullptr), NET_CONNECT_DONE);
  u8 buffer[NET_MAX_MESSAGE];
  ASSERT_EQ(client.PopSystemMessage(buffer, sizeof(buffer)), 2);
  EXPECT_EQ(buffer[1], 0x00);

  const Bytes join = Message(0x67);
  EXPECT_EQ(client.Send(join.data(), static_cast<u32>(join.size())), 1u);
  u32 from = 99;
  Bytes got;
  ASSERT_TRUE(host.Next(NET_LIST_CONNECTION, &from, &got));
  EXPECT_EQ(from, NET_LOCAL_CLIENT);
  EXPECT_EQ(got, join);

  const Bytes reply = {0x1B, 1, 2, 0x02};
  EXPECT_EQ(NetServerSendToClient(NET_SEND_FRAMED, 0, reply.data(), 4), 4u);
  ASSERT_EQ(client.PopGameMessage(buffer, sizeof(buffer)), 3);
  ASSERT_EQ(client.PopGameMessage(buffer, sizeof(buffer)), 1);

  NetServerSetClientData(0, 1234);
  EXPECT_EQ(NetServerGetClientData(0), 1234u);
  client.Close();
}

TEST(NetServerLocal, LocalClientDataNeedsNoClient) {
  NetServerStop();
  NetServerSetClientData(0, 55);
  EXPECT_EQ(NetServerGetClientData(0), 55u);
  EXPECT_EQ(NetServerGetClientData(3), 0u);
}

class NetServerSocket : public testing::TestWithParam<bool> {};

// What goes on the wire, byte for byte, in each send mode.
TEST_P(NetServerSocket, WireBytesOfEachSendMode) {
  Host host(GetParam());
  Peer peer(host.port);
  ASSERT_TRUE(peer.Connected());
  EXPECT_EQ(peer.Read(2), std::string("\xAF\x01", 2));  // plain, first of all
  ASSERT_TRUE(WaitFor([] { return NetServerGetClientCount() == 1; }));

  const Bytes game = Message(0x02);
  ASSERT_TRUE(peer.Send(Str(game)));
  u32 id = 0;
  Bytes got;
  ASSERT_TRUE(host.Next(NET_LIST_GAME, &id, &got));
  EXPECT_EQ(got, game);
  EXPECT_GT(id, 0u);

  const Bytes hello = {0xAF, 0x01};
  EXPECT_EQ(NetServerSendToClient(NET_SEND_NORMAL, id, hello.data(), 2), 2u);
  EXPECT_EQ(peer.Read(2), Str(hello));
  // Framed: the same two bytes coded, behind a one-byte length.
  const u32 framed = NetServerSendToClient(NET_SEND_FRAMED, id, hello.data(), 2);
  ASSERT_GT(framed, 2u);
  const std::string frame = peer.Read(framed);
  ASSERT_EQ(frame.size(), framed);
  EXPECT_EQ(static_cast<u8>(frame[0]), framed);
  const Bytes plain = {0x02, 0x1B, 9, 9};
  EXPECT_EQ(NetServerSendToClient(NET_SEND_PLAIN, id, plain.data(), 4), 4u);
  EXPECT_EQ(peer.Read(4), Str(plain));

  // A coded length of 239 makes a 241-byte frame with a two-byte prefix, and
  // 238 a 239-byte one (0x09 codes to 8 bits).
  for (u32 body : {238u, 239u}) {
    const Bytes nines(body, 0x09);
    const u32 n = NetServerSendToClient(NET_SEND_FRAMED, id, nines.data(), body);
    EXPECT_EQ(n, body == 238 ? 239u : 241u);
    const std::string f = peer.Read(n);
    ASSERT_EQ(f.size(), n);
    if (body == 239) {
      EXPECT_EQ(f.substr(0, 2), "\xF0\xF1");
    } else {
      EXPECT_EQ(static_cast<u8>(f[0]), 0xEF);
    }
  }
  const HuffmanStatistics before = HuffmanGetStatistics();
  NetServerSendToClient(NET_SEND_NORMAL, id, plain.data(), 4);
  EXPECT_EQ(HuffmanGetStatistics().messages, before.messages + 1);
  peer.Read(4, 1000);

  EXPECT_EQ(NetServerSendToClient(NET_SEND_FRAMED, 9999, plain.data(), 4), 0u);  // no such client
}

// The host's counters: the connections its accept checks let in and refused,
// the messages the game server read and their bytes, the sends and the bytes
// they took on the wire; they outlive the stop. The transport goes out from
// the local address it was given.
TEST_P(NetServerSocket, CountersFollowAdmitsReadsAndSendsAndOutliveTheStop) {
  const Bytes game = Message(0x02), leave = {0x69};
  u32 wire = 0;
  {
    Host host(GetParam());
    NetServerSetMaxConnectionsPerAddress(1);
    u32 from = 0;
    ASSERT_TRUE(PlatSocketParseDotted("127.0.0.5", &from));
    NetClient client(host.port), twin(host.port);
    client.SetLocalAddress(from);
    twin.SetLocalAddress(from);
    auto connect = [](NetClient& c) {
      EXPECT_EQ(c.Start(NET_MODE_SOCKETS, "127.0.0.1"), 1);
      i32 state = NET_CONNECT_PENDING;
      for (int i = 0; i < 50 && state == NET_CONNECT_PENDING; ++i) state = c.WaitConnected();
      return state;
    };
    ASSERT_EQ(connect(client), NET_CONNECT_DONE);
    ASSERT_TRUE(WaitFor([] { return NetServerGetClientCount() == 1; }));
    ASSERT_GT(client.Send(game.data(), static_cast<u32>(game.size())), 0u);
    ASSERT_GT(client.Send(leave.data(), 1), 0u);
    u32 id = 0;
    Bytes got;
    ASSERT_TRUE(host.Next(NET_LIST_GAME, &id, &got));
    ASSERT_TRUE(host.Next(NET_LIST_CONNECTION, &id, &got));
    char text[32] = {};
    NetServerGetClientAddressText(id, text, sizeof(text));
    EXPECT_STREQ(text, "127.0.0.5");
    wire = NetServerSendToClient(NET_SEND_FRAMED, id, game.data(), static_cast<u32>(game.size()));
    ASSERT_GT(wire, 0u);
    // A second connection from the address is one too many.
    connect(twin);
    EXPECT_TRUE(WaitFor([] { return NetServerGetCounters().refused == 1; }));
    client.Close();
    twin.Close();
  }
  const NetServerCounters c = NetServerGetCounters();
  EXPECT_EQ(c.accepted, 1u);
  EXPECT_EQ(c.refused, 1u);
  EXPECT_EQ(c.connections, 2u);
  EXPECT_EQ(c.msgsIn, 2u);
  EXPECT_EQ(c.bytesIn, game.size() + 1);
  // The plain greeting and the frame.
  EXPECT_EQ(c.msgsOut, 2u);
  EXPECT_EQ(c.bytesOut, 2u + wire);
}

// Stopping puts the plain byte 0xB0 on every connection before it closes;
// a closed client is announced with 0x70 in its name.
TEST_P(NetServerSocket, StopSends0xB0AndClosesAreAnnounced) {
  Host host(GetParam());
  Peer a(host.port), b(host.port, 2);
  NetServerSetMaxConnectionsPerAddress(8);
  ASSERT_EQ(a.Read(2).size(), 2u);
  ASSERT_EQ(b.Read(2).size(), 2u);
  ASSERT_TRUE(WaitFor([] { return NetServerGetClientCount() == 2; }));
  b.Close();
  u32 id = 0;
  Bytes got;
  ASSERT_TRUE(host.Next(NET_LIST_CONNECTION, &id, &got));
  EXPECT_EQ(got, Bytes{0x70});
  EXPECT_GT(id, 0u);
  NetServerStop();
  EXPECT_EQ(a.Read(2, 2000), std::string("\xB0", 1));
  EXPECT_TRUE(a.WaitClosed(2000));
}

struct HostileCase {
  const char* what;
  Bytes bytes;
};

std::vector<HostileCase> HostileCases() {
  Bytes oversize = {0x14, 1, 2};
  oversize.insert(oversize.end(), 400, 0x61);
  for (u8 b : {0x00, 0x62, 0x00, 0x7F}) oversize.push_back(b);
  Bytes unterminated = {0x14, 1, 2};
  unterminated.resize(600, 0x61);
  return {
      {"unknown-id", {0x00, 0x01}},
      {"oversize", oversize},
      {"neg-count", {0x14, 1, 2, 0, 0, 0x80}},
      {"unterminated", unterminated},
      {"control from outside", Message(0xFF)},
  };
}

// Without bans an offender is closed at once, nobody is banned, and the
// server goes on serving.
TEST_P(NetServerSocket, OffendersAreClosedWithoutBans) {
  Host host(GetParam());
  NetServerSetBanning(0);
  u8 from = 10;
  for (const HostileCase& c : HostileCases()) {
    ++from;  // the reconnect check counts per address
    qstest::LogCapture log;
    Peer bad(host.port, from);
    ASSERT_EQ(bad.Read(2).size(), 2u) << c.what;
    ASSERT_TRUE(bad.Send(Str(c.bytes))) << c.what;
    EXPECT_TRUE(bad.WaitClosed(2000)) << c.what;
    EXPECT_FALSE(log.Has("banned")) << c.what;
    // The same address is served once the offender's record is gone: it goes
    // with its last reference, which the epoll layer's reader drops a moment
    // after the socket closed; until then the address's one connection is
    // still taken and a second one is refused.
    ASSERT_TRUE(WaitFor([] { return NetServerGetClientCount() == 0; }, 2000)) << c.what;
    Peer fresh(host.port, from);
    ASSERT_EQ(fresh.Read(2).size(), 2u) << c.what;
    const Bytes m = Message(0x0B);
    ASSERT_TRUE(fresh.Send(Str(m)));
    u32 id;
    Bytes got;
    ASSERT_TRUE(host.Next(NET_LIST_GAME, &id, &got)) << c.what;
    EXPECT_EQ(got, m);
  }
}

// With bans on, an invalid packet bans; an id without a size only closes.
TEST_P(NetServerSocket, BansFollowInvalidPacketsAndSpam) {
  Host host(GetParam());
  NetServerSetBanning(1);
  {
    qstest::LogCapture log;
    Peer bad(host.port, 4);
    ASSERT_EQ(bad.Read(2).size(), 2u);
    ASSERT_TRUE(bad.Send(Str({0x14, 1, 2, 0, 0, 0x80})));
    EXPECT_TRUE(bad.WaitClosed(2000));
    EXPECT_TRUE(WaitFor([&] { return log.Has("banned due to PACKET_INVALID"); }, 2000));
  }
  {
    qstest::LogCapture log;
    Peer bad(host.port, 5);
    ASSERT_EQ(bad.Read(2).size(), 2u);
    ASSERT_TRUE(bad.Send(Str({0x00})));
    EXPECT_TRUE(bad.WaitClosed(2000));
    EXPECT_FALSE(log.Has("banned"));
  }
  {
    // Ten connection messages pass, the eleventh bans.
    qstest::LogCapture log;
    Peer spam(host.port, 6);
    ASSERT_EQ(spam.Read(2).size(), 2u);
    std::string burst;
    for (int i = 0; i < 11; ++i) burst += Str(Message(0x69));
    ASSERT_TRUE(spam.Send(burst));
    EXPECT_TRUE(spam.WaitClosed(2000));
    EXPECT_TRUE(WaitFor([&] { return log.Has("banned due to sQSSpamCheck"); }, 2000));
    int passed = 0;
    while (NetServerReceiveSystemMessage(nullptr, 0) >= 0) ++passed;
    EXPECT_GE(passed, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(NetServerLayers, NetServerSocket, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Poll" : "Epoll"; });

}  // namespace
