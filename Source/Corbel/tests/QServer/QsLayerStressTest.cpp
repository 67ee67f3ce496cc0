// Both socket layers over loopback: real peers, the application's thread
// popping and echoing, and the layer clock stepped where a rule has a time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/QServer/QServer.h"
#include "Corbel/Src/QServer/QServerLocal.h"
#include "Platform/PlatSocket.h"
#include "QsTest.h"

namespace {

using qstest::LoopbackAddress;
using qstest::Message;
using qstest::Peer;
using qstest::WaitFor;

// The server's hooks write these counters and the test bodies wait on them, so they are atomic.
// They outlive a single test: SetUp zeroes gConnected, gClosed and gGreet before QSInit can call a
// hook, while gLastId keeps its old value and means something only after gConnected has moved.
std::atomic<int> gConnected{0};
std::atomic<int> gClosed{0};
std::atomic<u32> gLastId{0};
// Sent by the connect hook when set, as the game transport greets a client,
// after a moment's work: a client's first bytes are at hand by then.
std::atomic<bool> gGreet{false};
// Sent with an explicit length of 2, without the terminator. Neither byte is zero, so the tests
// can also join it to a std::string as a C string.
const char kGreeting[] = "\xAF\x01";

// The id is stored before the count goes up, because WaitConnected waits for the count and then
// reads the id. In the other order it could pick up the previous client's id.
u32 OnConnect(TQSERVER* server, u32 id) {
  gLastId = id;
  ++gConnected;
  if (gGreet) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    QSSendToClient(server, id, kGreeting, 2);
  }
  return 1;
}
u32 OnClose(TQSERVER*, u32) {
  ++gClosed;
  return 1;
}

struct LayerName {
  template <class T>
  std::string operator()(const testing::TestParamInfo<T>& info) const {
    return info.param ? "Poll" : "Epoll";
  }
};

// The parameter: force the poll layer (true) or take the epoll layer.
class QsLayer : public testing::TestWithParam<bool> {
 protected:
  // The listen address must be set before QSInit opens its port. The port is asked for as 0, so
  // the number the peers connect to is read back afterwards. The -1 lifts the limit per address,
  // since most tests open many peers from one address.
  void SetUp() override {
    gConnected = 0;
    gClosed = 0;
    gGreet = false;
    QSSetListenAddress(LoopbackAddress(1));
    m_server = QSInit(QS_MODE_SOCKETS, qstest::kLists, 0, GetParam() ? 1 : 0, qstest::Validate, OnConnect, OnClose,
                      nullptr);
    ASSERT_NE(m_server, nullptr);
    m_port = QSGetPortNumber(m_server, 0);
    ASSERT_NE(m_port, 0);
    QSSetMaxConnectionsPerAddress(m_server, -1);
  }
  // The echo thread uses m_server, so it is joined before the server goes down. The listen
  // address, the send limit and the layer clock are not part of the fixture object; left set, they
  // would carry over into the next test.
  void TearDown() override {
    StopEcho();
    QSShutdown(m_server, nullptr, 0);
    QSSetListenAddress(0);
    PlatSocketTestLimitSend(0);
    QSTestClockStop();
  }

  // The application's thread: every message goes back to its sender.
  void StartEcho() {
    m_echo = true;
    // Each pass takes at most one message from each list. Order is therefore kept within a list
    // but not between lists, and a test that compares a whole stream has to keep to one list.
    m_echoThread = std::thread([this] {
      u8 buf[1460];
      while (m_echo.load()) {
        bool any = false;
        for (u32 list = 0; list < qstest::kLists; ++list) {
          // The buffer gets a 4-byte sender id and then the message. The result n counts the
          // message alone, so the bytes to echo are buf + 4 for n. A negative n means there was
          // nothing to take.
          const i32 n = QSReceiveMessage(m_server, list, buf, sizeof(buf));
          if (n < 0) continue;
          any = true;
          // The id is stored low byte first: bytes 01 02 00 00 give 0x0201, which is 513. The top
          // byte is cast to u32 before the shift, so an id with its high bit set does not shift
          // into the sign of an int.
          const u32 id = buf[0] | (buf[1] << 8) | (buf[2] << 16) | (static_cast<u32>(buf[3]) << 24);
          // Counted before the echo goes out: a peer that has all its bytes
          // back must find every one of them counted.
          ++m_echoed;
          QSSendToClient(m_server, id, buf + 4, static_cast<u32>(n));
        }
        // Polls only after a pass in which every list was empty, so a backlog is drained without a
        // pause.
        if (!any) QSPollMessages(m_server, 5);
      }
    });
  }
  // Tests that never started the echo reach this through TearDown too; joinable() is false then,
  // and also after an earlier join.
  void StopEcho() {
    m_echo = false;
    if (m_echoThread.joinable()) m_echoThread.join();
  }
  bool WaitClients(u32 n) {
    // Tests for equality, so a count that goes past n and stays there fails the wait.
    return WaitFor([&] { return QSGetClientCount(m_server) == n; });
  }
  // The id of the next client to connect, once it has.
  bool WaitConnected(int before, u32* id) {
    // The caller takes gConnected before it opens its peer and passes it as before. Only one
    // client may be connecting meanwhile, as gLastId holds just the latest id. After a timeout *id
    // is still written, with an old value.
    const bool ok = WaitFor([&] { return gConnected > before; });
    *id = gLastId;
    return ok;
  }
  // True once the client's record is gone (closed and released).
  bool WaitGone(u32 id) {
    // A successful lookup has to be paired with QSReleaseClient, or this wait would itself hold on
    // to the record it wants gone. After the release the pointer is only compared with null, never
    // followed.
    return WaitFor([&] {
      TCLIENT* c = QSFindClient(m_server, id);
      if (c) QSReleaseClient(m_server, c);
      return c == nullptr;
    });
  }

  TQSERVER* m_server = nullptr;
  u16 m_port = 0;
  std::atomic<bool> m_echo{false};
  // Never reset: the test framework builds a new fixture object for each test, so it starts at 0.
  std::atomic<int> m_echoed{0};
  std::thread m_echoThread;
};

TEST_P(QsLayer, TenThousandRandomMessagesEachWayArriveByteIdentical) {
  StartEcho();
  // 8 clients times 1250 messages make the ten thousand.
  constexpr int kClients = 8, kEach = 1250;
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      Peer peer(m_port);
      if (!peer.Connected()) return;
      // Fixed seeds, one per client: a failing run can be repeated, and the streams differ, so
      // bytes sent to the wrong client show up.
      std::mt19937 rng(1234 + c);
      std::string all;
      for (int i = 0; i < kEach; ++i) {
        // All on one list, so the echo keeps the order.
        const u8 size = static_cast<u8>(2 + rng() % 240);  // below the special ids
        // Sizes run from 2 to 241. The second argument takes the values 1, 4, 7 up to 208.
        all += Message(size, static_cast<u8>(1 + 3 * (rng() % 70)), static_cast<u8>(rng()));
      }
      std::thread reader;
      std::string back;
      // Reading starts before the first send. If the peer sent everything first, unread echoes
      // could fill the buffers in one direction and stall the other.
      reader = std::thread([&] { back = peer.Read(all.size(), 10000); });
      // Cutting at 1000 bytes ignores message boundaries, so the server has to put together
      // messages that arrive in pieces.
      for (size_t at = 0; at < all.size(); at += 1000) peer.Send(all.substr(at, 1000));
      reader.join();
      if (back == all) ++good;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(good, kClients);
  EXPECT_EQ(m_echoed, kClients * kEach);
}

TEST_P(QsLayer, MoreThanSixtyFourClientsAreAllServed) {
  StartEcho();
  constexpr int kClients = 70;
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < kClients; ++i) peers.push_back(std::make_unique<Peer>(m_port));
  ASSERT_TRUE(WaitClients(kClients));
  EXPECT_EQ(gConnected, kClients);
  for (int round = 0; round < 3; ++round) {
    // All 70 peers send before any reads, so the server has the whole set at hand together. The
    // last argument tells the rounds apart: client 5 sends 5, then 6, then 7, and a stale echo
    // does not match.
    for (int i = 0; i < kClients; ++i) ASSERT_TRUE(peers[i]->Send(Message(6, 1, static_cast<u8>(i + round))));
    for (int i = 0; i < kClients; ++i)
      EXPECT_EQ(peers[i]->Read(6), Message(6, 1, static_cast<u8>(i + round))) << "client " << i;
  }
  peers.clear();
  EXPECT_TRUE(WaitFor([&] { return gClosed == kClients; }));
  EXPECT_TRUE(WaitClients(0));
}

TEST_P(QsLayer, OneMebibyteReachesASlowReaderWholeAndInOrder) {
  Peer peer(m_port);
  peer.SetReceiveBuffer(64 << 10);
  u32 id = 0;
  ASSERT_TRUE(WaitConnected(0, &id));
  // Every send takes at most 700 bytes: most sends leave a rest to keep.
  PlatSocketTestLimitSend(700);
  std::string all(1 << 20, 0);
  std::mt19937 rng(7);
  for (char& ch : all) ch = static_cast<char>(rng());
  // The reader publishes its progress here for the sending loop. The string got belongs to the
  // reader thread until the join.
  std::atomic<size_t> received{0};
  std::string got;
  std::thread reader([&] {
    while (got.size() < all.size()) {
      std::string part = peer.Read(std::min<size_t>(8192, all.size() - got.size()), 10000);
      if (part.empty()) break;
      got += part;
      received = got.size();
      // With full reads of 8192 bytes, this pauses after every sixteenth one: at 131072 bytes, at
      // 262144 and so on.
      if ((got.size() / 8192) % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  size_t sent = 0;
  bool ok = true;
  while (sent < all.size() && ok) {
    // Stay well below the pending limit: the reader is slow, not gone.
    if (sent - received.load() > 128 * 1024) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // 2032 sends of 516 bytes cover 1048512 bytes, and a last send of 64 completes the mebibyte.
    const u32 n = static_cast<u32>(std::min<size_t>(516, all.size() - sent));
    ok = QSSendToClient(m_server, id, all.data() + sent, n) != 0;
    sent += n;
  }
  reader.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(got.size(), all.size());
  // Compared inside EXPECT_TRUE, so a mismatch does not print a mebibyte of random bytes.
  EXPECT_TRUE(got == all);
}

TEST_P(QsLayer, AReaderThatNeverReadsIsClosedPastTheWriteLimit) {
  Peer peer(m_port);
  peer.SetReceiveBuffer(4096);
  u32 id = 0;
  ASSERT_TRUE(WaitConnected(0, &id));
  // The loop below counts only the sends that were accepted and stops at the first refusal. The 64
  // MiB bound ends it if no refusal comes, and the EXPECT_LT then fails.
  const std::string block(516, 'w');
  u32 sent = 0;
  while (sent < 64u << 20 && QSSendToClient(m_server, id, block.data(), 516)) sent += 516;
  EXPECT_GT(sent, QS_MAX_PENDING_WRITE_BYTES);
  EXPECT_LT(sent, 64u << 20);
  EXPECT_TRUE(WaitFor([&] { return gClosed == 1; }));
  EXPECT_EQ(QSSendToClient(m_server, id, "x", 1), 0);
  EXPECT_TRUE(WaitClients(0));
}

TEST_P(QsLayer, ClosingAClientInTheMiddleOfABusyReceiveLeavesTheServerWhole) {
  std::atomic<bool> stop{false};
  Peer busy(m_port);
  u32 id = 0;
  ASSERT_TRUE(WaitConnected(0, &id));
  std::thread sender([&] {
    // Twenty messages of 200 bytes make bursts of 4000 bytes. Waiting for more than 200 popped
    // messages means over ten bursts have gone through, so the close falls into a running stream.
    const std::string m = Message(200, 1, 9);
    std::string burst;
    for (int i = 0; i < 20; ++i) burst += m;
    while (!stop && busy.Send(burst)) {
    }
  });
  u8 buf[1460];
  int popped = 0;
  ASSERT_TRUE(WaitFor([&] {
    while (QSReceiveMessage(m_server, 1, buf, sizeof(buf)) >= 0) ++popped;
    return popped > 200;
  }));
  QSCloseClient(m_server, id);
  EXPECT_TRUE(WaitFor([&] { return gClosed == 1; }));
  // The closed connection makes the sender's next sends fail.
  stop = true;
  // The sender thread uses busy, so it must have ended before the peer is closed.
  sender.join();
  busy.Close();
  // Takes out what the closed client left on the list, so the echo thread does not start with
  // messages for an id that is gone.
  while (QSReceiveMessage(m_server, 1, buf, sizeof(buf)) >= 0) {
  }
  // A fresh client is served.
  StartEcho();
  Peer fresh(m_port);
  ASSERT_TRUE(fresh.Send(Message(9, 4, 1)));
  EXPECT_EQ(fresh.Read(9), Message(9, 4, 1));
}

TEST_P(QsLayer, OffendersAreClosedAndTheServerGoesOn) {
  struct Case {
    const char* what;
    std::string bytes;
    BOOL banning;
  } cases[] = {
      {"invalid, bans off", Message(4, 1, 0) + std::string(1, '\0'), 0},
      {"invalid, bans on", Message(4, 1, 0) + std::string(1, '\0'), 1},
      {"a hook end of 0", std::string(1, '\xFC'), 0},
      // A stream that never makes a message fills the buffer; more bytes close it.
      {"full buffer", std::string(1, '\xFF') + std::string(READ_BUFFER_SIZE + 100, 'z'), 0},
  };
  StartEcho();
  // Offenders connect from 31 to 34 and the good peers from 131 to 134. No address is used twice,
  // so a ban earned in one case cannot reach a good peer or a later case.
  u8 from = 30;
  for (const Case& k : cases) {
    QSSetBanning(m_server, k.banning);
    const int before = gConnected;
    Peer bad(m_port, ++from);
    u32 id = 0;
    ASSERT_TRUE(WaitConnected(before, &id)) << k.what;
    ASSERT_TRUE(bad.Send(k.bytes)) << k.what;
    EXPECT_TRUE(bad.WaitClosed(10000)) << k.what;
    EXPECT_TRUE(WaitGone(id)) << k.what;
    Peer good(m_port, from + 100);
    ASSERT_TRUE(good.Send(Message(5, 1, 3))) << k.what;
    EXPECT_EQ(good.Read(5), Message(5, 1, 3)) << k.what;
  }
}

TEST_P(QsLayer, ASecondConnectionOverTheLimitClosesBothAndProbationAdmitsTheNext) {
  QSSetMaxConnectionsPerAddress(m_server, 1);
  Peer first(m_port, 5);
  // The first connection must be counted before the second one opens; otherwise it is open which
  // of them goes over the limit.
  ASSERT_TRUE(WaitClients(1));
  Peer second(m_port, 5);
  EXPECT_TRUE(second.WaitClosed(10000));
  EXPECT_TRUE(first.WaitClosed(10000));
  EXPECT_TRUE(WaitClients(0));
  // Banned once, the address is on probation only: the next connection is served.
  StartEcho();
  Peer third(m_port, 5);
  ASSERT_TRUE(third.Send(Message(3, 1, 1)));
  EXPECT_EQ(third.Read(3), Message(3, 1, 1));
}

TEST_P(QsLayer, AClientOverItsQueueLimitIsNotReadUntilTheApplicationDrainsIt) {
  Peer peer(m_port);
  constexpr int kMessages = 400;
  std::string all;
  for (int i = 0; i < kMessages; ++i) all += Message(100, 1, static_cast<u8>(i));
  ASSERT_TRUE(peer.Send(all));
  ASSERT_TRUE(WaitFor([&] { return QSCountMessages(m_server, 1) >= static_cast<i32>(QS_MAX_QUEUED_MESSAGES); }));
  // Gives the server real time to read on, if it were going to. The bound below allows for one
  // more buffer: READ_BUFFER_SIZE / 100 is the number of 100-byte messages that fit in it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // One read past the limit at most.
  EXPECT_LE(QSCountMessages(m_server, 1), static_cast<i32>(QS_MAX_QUEUED_MESSAGES + READ_BUFFER_SIZE / 100));
  u8 buf[1460];
  int popped = 0;
  std::string back;
  // No echo thread runs here; this loop is the application. Each drain brings the client back
  // under its limit, so reading resumes until all 400 messages have come through in order.
  ASSERT_TRUE(WaitFor([&] {
    i32 n;
    while ((n = QSReceiveMessage(m_server, 1, buf, sizeof(buf))) >= 0) {
      back.append(reinterpret_cast<char*>(buf + 4), static_cast<size_t>(n));
      ++popped;
    }
    return popped == kMessages;
  }));
  EXPECT_TRUE(back == all);
}

TEST_P(QsLayer, AcceptShortagesAreRetriedAfterAHundredMilliseconds) {
  // The layer clock now stands at 5000 and moves only when the test advances it, so a retry cannot
  // come due by itself.
  QSTestClockStart(5000);
  qstest::LogCapture log;
  StartEcho();
  const u32 errors[] = {PLAT_WSAEMFILE, PLAT_WSAENOBUFS, PLAT_WSAECONNABORTED, PLAT_WSAEINTR};
  std::vector<std::unique_ptr<Peer>> peers;
  u32 admitted = 0;
  for (u32 err : errors) {
    log.Reset();
    // Armed before the peer connects, so the failure hits the accept meant for that peer.
    PlatSocketTestFailNextAccept(err);
    peers.push_back(std::make_unique<Peer>(m_port));
    if (err == PLAT_WSAEINTR) {
      ASSERT_TRUE(WaitClients(++admitted)) << "an interrupted accept is retried at once";
    } else {
      ASSERT_TRUE(WaitFor([&] { return log.Has("retrying"); })) << err;
      // 30 real milliseconds pass while the layer clock stands still. The client must still be
      // out, which shows that the retry waits for the layer clock.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      EXPECT_EQ(QSGetClientCount(m_server), admitted) << err;
      QSTestClockAdvance(100);
      ASSERT_TRUE(WaitClients(++admitted)) << err;
    }
    ASSERT_TRUE(peers.back()->Send(Message(4, 1, 4)));
    EXPECT_EQ(peers.back()->Read(4), Message(4, 1, 4)) << err;
    QSTestClockAdvance(10);  // the epoll layer's next accept is due
  }
}

// Peers that send their first message as soon as they are connected: what the
// connect hook sends is on the wire ahead of the echo, every time.
TEST_P(QsLayer, TheConnectHooksBytesComeFirstWhenAPeerSendsAtOnce) {
  gGreet = true;
  // The epoll layer's accepts are paced on the layer clock: it runs fast here.
  QSTestClockStart(1000);
  std::atomic<bool> pacing{true};
  std::thread clock([&] {
    while (pacing) {
      QSTestClockAdvance(200);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  StartEcho();
  constexpr int kThreads = 12, kEach = 250;
  std::atomic<int> first{0}, late{0}, failed{0};
  std::vector<std::thread> peers;
  for (int t = 0; t < kThreads; ++t) {
    peers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // The last byte wraps at 256: thread 2, message 20 gives 520, which is sent as 8.
        const std::string m = Message(6, 1, static_cast<u8>(t * kEach + i));
        Peer peer(m_port);
        if (!peer.Send(m)) {
          ++failed;
          continue;
        }
        // Asks for the 2 greeting bytes and the 6 echoed ones together, so the order within the
        // result shows which went out first. A short or mixed result counts as failed, not as
        // late.
        const std::string got = peer.Read(2 + m.size(), 10000);
        // Thousands of connections: none may hold a port in time-wait after.
        peer.Abort();
        if (got == kGreeting + m) ++first;
        else if (got == m + kGreeting) ++late;
        else ++failed;
      }
    });
  }
  for (std::thread& p : peers) p.join();
  // The clock has to run until every peer is done, since the accepts still to come depend on it.
  pacing = false;
  clock.join();
  EXPECT_EQ(first, kThreads * kEach);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(failed, 0);
}

TEST_P(QsLayer, ShutdownSendsItsBytesToEveryClientThenCloses) {
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < 5; ++i) peers.push_back(std::make_unique<Peer>(m_port));
  ASSERT_TRUE(WaitClients(5));
  QSShutdown(m_server, "\xB0", 1);
  // TearDown passes m_server to QSShutdown as well; clearing it keeps a server that is already
  // shut down from being handed over again.
  m_server = nullptr;
  // Checked without a wait: all five close hooks must have run by the time QSShutdown returns.
  EXPECT_EQ(gClosed, 5);
  for (auto& p : peers) {
    // Two bytes are asked for and one is expected, so a stray byte after the shutdown byte would
    // fail the test.
    EXPECT_EQ(p->Read(2, 5000), "\xB0");
  }
}

// No instantiation prefix: the tests are named QsLayer.Case/Poll and QsLayer.Case/Epoll.
INSTANTIATE_TEST_SUITE_P(, QsLayer, testing::Bool(), LayerName());

TEST(QsLayerEpoll, APortAdmitsAtMost115ConnectionsASecond) {
  QSTestClockStart(50000);
  QSSetListenAddress(LoopbackAddress(1));
  TQSERVER* s = QSInit(QS_MODE_SOCKETS, 1, 0, 0, qstest::Validate, nullptr, nullptr, nullptr);
  ASSERT_TRUE(s->fUseNT);
  QSSetMaxConnectionsPerAddress(s, -1);
  const u16 port = QSGetPortNumber(s, 0);
  // The structure starts zeroed, so before anything is filled in the count reads as 0.
  auto admitted = [&] {
    QSPortStatistics st{};
    QSGetPortStatistics(s, 0, &st);
    return st.admitted;
  };
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < 150; ++i) peers.push_back(std::make_unique<Peer>(port));
  // With the clock standing still only the first accept is due. One second more admits 115, which
  // makes 116, and the next second takes in the remaining 34 for 150.
  EXPECT_TRUE(WaitFor([&] { return admitted() == 1; }));
  QSTestClockAdvance(1000);
  EXPECT_TRUE(WaitFor([&] { return admitted() >= 116; }));
  // Real time for a surplus accept to show itself; the wait above is content with 116 or more.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(admitted(), 116u);
  QSTestClockAdvance(1000);
  EXPECT_TRUE(WaitFor([&] { return admitted() == 150; }));
  QSPortStatistics st{};
  ASSERT_TRUE(QSGetPortStatistics(s, 0, &st));
  EXPECT_EQ(st.acceptsTried, 150u);
  EXPECT_EQ(st.refused + st.acceptsFailed + st.firstReadsFailed, 0u);
  EXPECT_EQ(st.portValue, 1u);
  // Nine stamps in step order. Equal neighbours are allowed, because the layer clock may stand
  // still between two steps.
  for (int i = 1; i < 9; ++i) EXPECT_LE(st.stepStamps[i - 1], st.stepStamps[i]) << "step " << i;
  EXPECT_GT(st.totalAcceptTime, 0u);
  QSShutdown(s, nullptr, 0);
  QSSetListenAddress(0);
  QSTestClockStop();
}

TEST(QsLayerEpoll, WithoutReaderThreadsTheApplicationsPollsRead) {
  QSSetHashSizes(16, 17, 1, 0);
  QSSetListenAddress(LoopbackAddress(1));
  TQSERVER* s = QSInit(QS_MODE_SOCKETS, qstest::kLists, 0, 0, qstest::Validate, nullptr, nullptr, nullptr);
  // Set back directly after QSInit and ahead of the assertion, which leaves the test when it fails
  // and would otherwise leave the setting behind for later tests.
  QSSetHashSizes(16, 17, 1, 1);
  ASSERT_EQ(s->nt[0].readThread, nullptr);
  Peer peer(QSGetPortNumber(s, 0));
  ASSERT_TRUE(peer.Send(Message(8, 1, 2)));
  u8 buf[64];
  i32 n = -1;
  EXPECT_TRUE(WaitFor([&] {
    // Without a reader thread the socket is read only inside this call, so it has to come before
    // the receive in each round.
    QSPollMessages(s, 10);
    n = QSReceiveMessage(s, 1, buf, sizeof(buf));
    return n >= 0;
  }));
  EXPECT_EQ(n, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 4), 8), Message(8, 1, 2));
  QSShutdown(s, nullptr, 0);
  QSSetListenAddress(0);
}

// Connections from one address reach four ports at once: the accept thread
// that refuses the second one closes the first, which another accept thread
// may be admitting at that moment. The server goes on.
TEST(QsLayerEpoll, AFirstConnectionClosedWhileAnotherPortAdmitsItLeavesTheServerWhole) {
  QSTestClockStart(1000);
  QSSetListenAddress(LoopbackAddress(1));
  TQSERVER* s = QSInit(QS_MODE_SOCKETS, qstest::kLists, 0, 0, qstest::Validate, nullptr, nullptr, nullptr);
  // Three more ports make four. The limit per address stays at its default here, unlike in the
  // fixture, because the refusal of a second connection is what this test needs.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(QSAddPort(s, 0));
  std::atomic<bool> pacing{true};
  std::thread clock([&] {
    while (pacing) {
      QSTestClockAdvance(200);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (u32 from = 2; from < 202; ++from) {
    // A starting gate: each thread adds itself and spins until all four are there, so the four
    // connects from one address fall close together. The threads refer to this variable, so they
    // are joined before the round ends.
    std::atomic<int> ready{0};
    std::vector<std::thread> peers;
    for (u32 port = 0; port < 4; ++port) {
      peers.emplace_back([&, port] {
        ++ready;
        while (ready < 4) std::this_thread::yield();
        Peer p(QSGetPortNumber(s, port), static_cast<u8>(from));
        p.Abort();
      });
    }
    for (std::thread& t : peers) t.join();
  }
  // Served from an address of its own.
  Peer fresh(QSGetPortNumber(s, 2), 250);
  // Address 250 lies outside the 2 to 201 used above, so no earlier refusal counts against it.
  // Nothing echoes here; the message only has to turn up on list 1, and the clock keeps running
  // until it does.
  ASSERT_TRUE(fresh.Send(Message(5, 1, 1)));
  EXPECT_TRUE(WaitFor([&] { return QSCountMessages(s, 1) == 1; }));
  pacing = false;
  clock.join();
  QSShutdown(s, nullptr, 0);
  QSSetListenAddress(0);
  QSTestClockStop();
}

TEST(QsLayerEpoll, MorePortsUpToFourAndAPollServerRefusesThem) {
  QSSetListenAddress(LoopbackAddress(1));
  TQSERVER* s = QSInit(QS_MODE_SOCKETS, 1, 0, 0, qstest::Validate, nullptr, nullptr, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(QSAddPort(s, 0));
  // The port opened by QSInit counts too, so three more succeed and the next is refused.
  EXPECT_FALSE(QSAddPort(s, 0));
  EXPECT_EQ(QSGetPortCount(s), 4u);
  for (u32 i = 0; i < 4; ++i) {
    Peer p(QSGetPortNumber(s, i));
    EXPECT_TRUE(p.Connected());
  }
  // The counts are summed over the ports and waited for, because a peer can be connected before
  // the server's accept has been counted.
  EXPECT_TRUE(WaitFor([&] {
    QSPortStatistics st{};
    u32 all = 0;
    for (u32 i = 0; i < 4; ++i) {
      QSGetPortStatistics(s, i, &st);
      all += st.acceptsTried;
    }
    return all >= 4;
  }));
  QSShutdown(s, nullptr, 0);
  TQSERVER* poll = QSInit(QS_MODE_SOCKETS, 1, 0, 1, qstest::Validate, nullptr, nullptr, nullptr);
  // EXPECT_EXIT runs the call in a child process, so the exit with code 255 ends only the child,
  // and the poll server here can still be shut down normally.
  EXPECT_EXIT(QSAddPort(poll, 0), testing::ExitedWithCode(255), "");
  QSShutdown(poll, nullptr, 0);
  QSSetListenAddress(0);
}

}  // namespace
