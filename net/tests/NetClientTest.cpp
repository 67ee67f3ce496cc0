#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Corbel/tests/LoopbackPeer.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "net/SRC/Client.h"

namespace {

using Bytes = std::vector<u8>;

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The in-process server as the client sees it: sends go straight back into
// the client's queues, injected bytes are kept.
class FakeServer : public NetLocalServer {
 public:
  explicit FakeServer(NetClient* client) : m_client(client) {}
  u32 SendToClient(u32, u32, const u8* bytes, u32 length) override {
    m_client->DeliverLocal(bytes, length);
    return length;
  }
  bool InjectLocal(const u8* bytes, u32 length) override {
    injected.emplace_back(bytes, bytes + length);
    return accept;
  }
  std::vector<Bytes> injected;
  bool accept = true;

 private:
  NetClient* m_client;
};

std::atomic<u64> gNow{1000};
u64 TestClock() { return gNow.load(); }

class TestClockScope {
 public:
  explicit TestClockScope(u64 start) {
    gNow.store(start);
    PlatSetClockSource(&TestClock);
  }
  ~TestClockScope() { PlatSetClockSource(nullptr); }
};

Bytes Pop(NetClient& c, bool system, u32 capacity = NET_MAX_MESSAGE) {
  Bytes b(NET_MAX_MESSAGE);
  const i32 n = system ? c.PopSystemMessage(b.data(), capacity) : c.PopGameMessage(b.data(), capacity);
  if (n < 0) return {};
  b.resize(static_cast<size_t>(n) < capacity ? static_cast<size_t>(n) : capacity);
  return b;
}

TEST(NetClientLocal, StartsConnectedAndSortsMessagesByQueue) {
  NetClient client;
  FakeServer server(&client);
  client.SetLocalServer(&server);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_EQ(client.Send(reinterpret_cast<const u8*>("\x01"), 1), 0u);  // before start
  EXPECT_EQ(client.PopGameMessage(nullptr, 0), -1);

  EXPECT_EQ(client.Start(NET_MODE_LOCAL, nullptr), NET_CONNECT_DONE);
  EXPECT_TRUE(client.IsConnected());
  EXPECT_EQ(client.WaitConnected(), NET_CONNECT_DONE);
  EXPECT_EQ(Pop(client, true), (Bytes{0xAF, 0x00}));
  EXPECT_EQ(Pop(client, true), Bytes{});

  // Game and system messages of one delivery go to their own queues, in order.
  const Bytes batch = {0x02, 0xB0, 0x1B, 7, 8, 0xB4, 1, 2, 3, 4, 0x05};
  client.DeliverLocal(batch.data(), static_cast<u32>(batch.size()));
  EXPECT_EQ(Pop(client, false), Bytes{0x02});
  EXPECT_EQ(Pop(client, false), (Bytes{0x1B, 7, 8}));
  EXPECT_EQ(Pop(client, false), Bytes{0x05});
  EXPECT_EQ(Pop(client, true), Bytes{0xB0});
  EXPECT_EQ(Pop(client, true), (Bytes{0xB4, 1, 2, 3, 4}));

  // A delivery stops at bytes whose size cannot be told.
  const Bytes partial = {0x02, 0x17, 0x02};
  client.DeliverLocal(partial.data(), 3);
  EXPECT_EQ(Pop(client, false), Bytes{0x02});
  EXPECT_EQ(Pop(client, false), Bytes{});

  const Bytes msg = {0x01, 1, 0, 2, 0};
  EXPECT_EQ(client.Send(msg.data(), 5), 1u);
  server.accept = false;
  EXPECT_EQ(client.Send(msg.data(), 5), 0u);
  ASSERT_EQ(server.injected.size(), 2u);
  EXPECT_EQ(server.injected[0], msg);

  EXPECT_EQ(client.Close(), 1);
  EXPECT_FALSE(client.IsConnected());
}

TEST(NetClientLocal, SmallCapacityCopiesPartAndAnswersTheSize) {
  NetClient client;
  FakeServer server(&client);
  client.SetLocalServer(&server);
  client.Start(NET_MODE_LOCAL, nullptr);
  Bytes big(516, 0x33);
  big[0] = 0x16;
  big[1] = 516 & 0xFF;
  big[2] = 516 >> 8;
  client.DeliverLocal(big.data(), 516);
  u8 buffer[520] = {};
  EXPECT_EQ(client.PopGameMessage(buffer, 512), 516);
  EXPECT_EQ(buffer[511], 0x33);
  EXPECT_EQ(buffer[512], 0x00);
}

TEST(NetClientLocal, DelayedModeHoldsEachMessage500ms) {
  // The tick wraps during the wait: the delay is an unsigned difference.
  for (u64 start : {u64{5000}, u64{0xFFFFFF00}}) {
    TestClockScope clock(start);
    NetClient client;
    FakeServer server(&client);
    client.SetLocalServer(&server);
    ASSERT_EQ(client.Start(NET_MODE_LOCAL_DELAYED, nullptr), NET_CONNECT_DONE);
    EXPECT_TRUE(client.IsDelayedInProcess());
    EXPECT_EQ(Pop(client, true), Bytes{});
    gNow.store(start + 499);
    EXPECT_EQ(Pop(client, true), Bytes{});
    gNow.store(start + 500);
    EXPECT_EQ(Pop(client, true), (Bytes{0xAF, 0x00})) << start;

    // Mode 1 pops at once.
    client.SetMode(NET_MODE_LOCAL);
    const Bytes one = {0x02};
    client.DeliverLocal(one.data(), 1);
    EXPECT_EQ(Pop(client, false), one);
  }
}

// ---------------------------------------------------------------- sockets

// A transport connected to a loopback listener, with the far end's socket.
struct Connected {
  looptest::Listener listener;
  NetClient client;
  int peer = -1;

  Connected() {
    client.SetPort(listener.Port());
    EXPECT_EQ(client.Start(NET_MODE_SOCKETS, "127.0.0.1"), 1);
    i32 state = NET_CONNECT_PENDING;
    for (int i = 0; i < 50 && state == NET_CONNECT_PENDING; ++i) state = client.WaitConnected();
    EXPECT_EQ(state, NET_CONNECT_DONE);
    peer = listener.Accept();
    EXPECT_GE(peer, 0);
  }
  ~Connected() {
    client.Close();
    if (peer >= 0) looptest::Close(peer);
  }
  // Waits until n messages of the queue arrived (up to 5 s).
  std::vector<Bytes> Take(size_t n, bool system = false) {
    std::vector<Bytes> got;
    for (int i = 0; i < 500 && got.size() < n; ++i) {
      Bytes m = Pop(client, system);
      if (m.empty()) {
        PlatSleep(10);
        continue;
      }
      got.push_back(m);
    }
    return got;
  }
  bool WaitDisconnected() {
    for (int i = 0; i < 500; ++i) {
      if (!client.IsConnected()) return true;
      PlatSleep(10);
    }
    return false;
  }
};

Bytes Frame(const Bytes& plain) {
  u8 out[NET_FRAME_BUILD_ROOM];
  u32 start = 0;
  const u32 n = NetFrameBuild(out, plain.data(), static_cast<u32>(plain.size()), &start);
  return Bytes(out + start, out + start + n);
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(NetClientSocket, ReceivesPlainThenFramesAndSendsPlain) {
  HuffmanInit();
  Connected c;
  EXPECT_TRUE(c.client.IsConnected());
  char local[32];
  ASSERT_TRUE(c.client.GetLocalAddress(local, sizeof(local)));
  EXPECT_STREQ(local, "127.0.0.1");

  // A frame whose last byte comes in a later read is decoded only then.
  Bytes frame = Frame({0x02, 0x1B, 5, 6});
  Bytes first = {0xAF, 0x01};
  first.insert(first.end(), frame.begin(), frame.end() - 1);
  ASSERT_TRUE(looptest::SendAll(c.peer, Str(first)));
  ASSERT_EQ(c.Take(1, true), (std::vector<Bytes>{{0xAF, 0x01}}));
  PlatSleep(50);
  EXPECT_EQ(Pop(c.client, false), Bytes{});
  ASSERT_TRUE(looptest::SendAll(c.peer, Str(Bytes(frame.end() - 1, frame.end()))));
  EXPECT_EQ(c.Take(2), (std::vector<Bytes>{{0x02}, {0x1B, 5, 6}}));

  // Two frames in one write are both decoded.
  Bytes two = Frame({0x04});
  const Bytes second = Frame({0x05});
  two.insert(two.end(), second.begin(), second.end());
  ASSERT_TRUE(looptest::SendAll(c.peer, Str(two)));
  EXPECT_EQ(c.Take(2), (std::vector<Bytes>{{0x04}, {0x05}}));

  const Bytes msg = {0x01, 0x10, 0x00, 0x20, 0x00};
  EXPECT_EQ(c.client.Send(msg.data(), 5), 5u);
  EXPECT_EQ(looptest::Read(c.peer, 5), Str(msg));

  looptest::Close(c.peer);
  c.peer = -1;
  EXPECT_TRUE(c.WaitDisconnected());
  EXPECT_EQ(c.client.LastDrop(), NetClientDrop::kNone);
}

// Bytes no server sends close the socket and clear the connected flag; the
// far end sees the connection end.
TEST(NetClientSocket, HostileServerStreamsAreDropped) {
  HuffmanInit();
  Bytes size600(13, 0);
  size600[0] = 0x16;
  size600[1] = 600 & 0xFF;
  size600[2] = 600 >> 8;
  struct Case {
    const char* what;
    Bytes stream;
    NetClientDrop drop;
  } cases[] = {
      {"size600", size600, NetClientDrop::kMalformedSize},
      {"unknown-id", Join({{0xAF, 0x01}, Frame({0x02, 0xC0})}), NetClientDrop::kNoSize},
      {"frame-long", {0xAF, 0x01, 0xF4, 0x0B}, NetClientDrop::kFrameTooLong},
      {"plain unknown id", {0xC0}, NetClientDrop::kNoSize},
      {"frame-short", {0xAF, 0x01, 0x01, 0x00}, NetClientDrop::kFrameTooShort},
      {"bad-body", {0xAF, 0x01, 0x03, 0x00, 0x01}, NetClientDrop::kDamagedBody},
  };
  for (const Case& k : cases) {
    Connected c;
    ASSERT_TRUE(looptest::SendAll(c.peer, Str(k.stream)));
    EXPECT_TRUE(c.WaitDisconnected()) << k.what;
    EXPECT_EQ(c.client.LastDrop(), k.drop) << k.what;
    // The far end reads the end of the stream.
    EXPECT_EQ(looptest::Read(c.peer, 1, 2000), "") << k.what;
    const Bytes msg = {0x02};
    EXPECT_EQ(c.client.Send(msg.data(), 1), 0u) << k.what;
  }
}

TEST(NetClientSocket, RefusedConnectFails) {
  NetClient client(looptest::UnusedPort());
  ASSERT_EQ(client.Start(NET_MODE_SOCKETS, "127.0.0.1"), 1);
  i32 state = NET_CONNECT_PENDING;
  for (int i = 0; i < 50 && state == NET_CONNECT_PENDING; ++i) state = client.WaitConnected();
  EXPECT_EQ(state, NET_CONNECT_FAILED);
  EXPECT_FALSE(client.IsConnected());
  EXPECT_EQ(client.Close(), 0);
}

TEST(NetClientSocket, CloseWhileConnectingEndsTheConnectThread) {
  // Closed straight after the start, wherever the connect thread is.
  looptest::Listener listener;
  NetClient client(listener.Port());
  ASSERT_EQ(client.Start(NET_MODE_SOCKETS, "127.0.0.1"), 1);
  EXPECT_EQ(client.Close(), 0);
  EXPECT_FALSE(client.IsConnected());
  // And the transport starts again afterwards.
  Connected again;
  EXPECT_TRUE(again.client.IsConnected());
}

// A server that sends faster than the client takes: past 20,000 waiting
// messages, or 4 MiB of them, the client stops taking any and its
// connection is down; what it queued before stays to be taken.
TEST(ClientQueueBound, AFloodingPeerFillsTheQueuesToTheirBoundAndLosesItsConnection) {
  struct Flood {
    const char* what;
    Bytes message;
    u32 count;
    u32 kept;
  };
  // 0x16 of 56 records: 508 bytes.
  Bytes big(4 + 9 * 56, 0);
  big[0] = 0x16;
  big[1] = static_cast<u8>(big.size());
  big[2] = static_cast<u8>(big.size() >> 8);
  big[3] = 56;
  const Flood floods[] = {
      {"messages", Bytes{0x00}, 25000, NET_CLIENT_QUEUE_MAX_MESSAGES},
      {"bytes", big, 8500, NET_CLIENT_QUEUE_MAX_BYTES / static_cast<u32>(big.size())},
  };
  for (const Flood& f : floods) {
    Connected c;
    std::string stream;
    for (u32 i = 0; i < f.count; ++i) stream.append(f.message.begin(), f.message.end());
    ASSERT_TRUE(looptest::SendAll(c.peer, stream)) << f.what;
    for (int i = 0; i < 500 && !c.client.QueueOverflowed(); ++i) PlatSleep(10);
    EXPECT_TRUE(c.client.QueueOverflowed()) << f.what;
    for (int i = 0; i < 500 && c.client.IsConnected(); ++i) PlatSleep(10);
    EXPECT_FALSE(c.client.IsConnected()) << f.what;
    u32 taken = 0;
    while (!Pop(c.client, false).empty()) ++taken;
    EXPECT_EQ(taken, f.kept) << f.what;
    // Nothing more is queued, though the queues are empty again.
    EXPECT_TRUE(c.client.QueueOverflowed()) << f.what;
  }
  // A transport closed and started again takes messages again.
  NetClient client;
  FakeServer server(&client);
  client.SetLocalServer(&server);
  ASSERT_EQ(client.Start(NET_MODE_LOCAL, nullptr), NET_CONNECT_DONE);
  std::vector<u8> many(NET_CLIENT_QUEUE_MAX_MESSAGES + 1, 0x00);
  client.DeliverLocal(many.data(), static_cast<u32>(many.size()));
  EXPECT_TRUE(client.QueueOverflowed());
  client.Close();
  ASSERT_EQ(client.Start(NET_MODE_LOCAL, nullptr), NET_CONNECT_DONE);
  EXPECT_FALSE(client.QueueOverflowed());
  EXPECT_EQ(Pop(client, true), (Bytes{0xAF, 0x00}));
  client.Close();
}

}  // namespace
