// The queue server's rules without sockets: client records made directly,
// bytes put into their read buffers, and the layer clock stepped by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/QServer/QServer.h"
#include "Corbel/Src/QServer/QServerLocal.h"
#include "QsTest.h"
#include "VqTest.h"

namespace {

using qstest::LoopbackAddress;
using qstest::Message;

std::atomic<int> gClosed{0};
std::atomic<bool> gCloseUnderClientLock{false};
TCLIENT* gWatched = nullptr;

u32 OnClose(TQSERVER*, u32) {
  ++gClosed;
  if (gWatched) {
    // Another thread must be able to take the client's lock while the hook runs.
    bool took = false;
    std::thread t([&] {
      took = gWatched->lock.TryEnter();
      if (took) gWatched->lock.Leave();
    });
    t.join();
    if (!took) gCloseUnderClientLock = true;
  }
  return 1;
}

class QServerRules : public testing::Test {
 protected:
  void SetUp() override {
    gClosed = 0;
    gCloseUnderClientLock = false;
    gWatched = nullptr;
    QSTestClockStart(1000000);
    m_server = QSInit(QS_MODE_IN_PROCESS, qstest::kLists, 0, 1, qstest::Validate, nullptr, OnClose, nullptr);
  }
  void TearDown() override {
    for (TCLIENT* c : m_held) QSReleaseClient(m_server, c);
    QSShutdown(m_server, nullptr, 0);
    QSTestClockStop();
  }

  // A client with no socket; the test keeps a reference until the end.
  TCLIENT* Add(u8 from = 1) {
    TCLIENT* c = QSrvAddClient(m_server, PLAT_INVALID_SOCKET, LoopbackAddress(from), 0);
    m_held.push_back(c);
    return c;
  }
  // Bytes as if read from the client's socket, then the cut.
  void Feed(TCLIENT* c, const std::string& bytes) {
    {
      PlatCritSectLock lock(c->lock);
      ASSERT_LE(c->nMsgBuffSize + bytes.size(), READ_BUFFER_SIZE);
      std::memcpy(c->readBuffer + c->nMsgBuffSize, bytes.data(), bytes.size());
      c->nMsgBuffSize += static_cast<u32>(bytes.size());
    }
    QSrvProcessMsg(m_server, c);
  }
  std::string Pop(u32 list, u32 capacity = 1460, i32* size = nullptr) {
    std::vector<u8> buf(capacity + 16, 0xCD);
    const i32 n = QSReceiveMessage(m_server, list, buf.data(), capacity);
    if (size) *size = n;
    if (n < 0) return "<none>";
    const u32 copied = capacity < static_cast<u32>(n) + 4 ? capacity : static_cast<u32>(n) + 4;
    return std::string(reinterpret_cast<char*>(buf.data()), copied);
  }

  TQSERVER* m_server = nullptr;
  std::vector<TCLIENT*> m_held;
};

TEST_F(QServerRules, MessagesAreCutSortedAndPoppedWithTheirClientId) {
  TCLIENT* c = Add();
  // Two whole messages and the start of a third in one read; the rest later.
  const std::string a = Message(5, 1, 10), b = Message(3, 2, 20), d = Message(7, 0, 30);
  Feed(c, a + b + d.substr(0, 4));
  EXPECT_EQ(QSCountMessages(m_server, 1), 1);
  EXPECT_EQ(QSCountMessages(m_server, 2), 1);
  EXPECT_EQ(QSCountMessages(m_server, 0), 0);
  Feed(c, d.substr(4));
  EXPECT_EQ(QSCountAllMessages(m_server), 3);
  const std::string id = std::string("\x01\x00\x00\x00", 4);
  ASSERT_EQ(c->clientID, 1u);
  EXPECT_EQ(Pop(1), id + a);
  EXPECT_EQ(Pop(2), id + b);
  EXPECT_EQ(Pop(0), id + d);
  EXPECT_EQ(Pop(0), "<none>");
  EXPECT_EQ(QSReceiveMessage(m_server, qstest::kLists, nullptr, 100), -1);
  EXPECT_EQ(QSCountMessages(m_server, qstest::kLists), -1);
  EXPECT_EQ(QSReceiveMessage(nullptr, 0, nullptr, 100), -1);
}

// Each list hands each sender's messages out first in, first out, and the
// senders in turn, one message each, however queueing and popping
// interleave: through bursts that outgrow the lists' storage, pops that leave
// most of it spent, and lists emptied and filled again.
TEST_F(QServerRules, ListsStayInOrderThroughBurstsAndDrains) {
  TCLIENT* c = Add();
  std::mt19937 rng(5);
  // Per list: the senders in the order of their turns, and each one's messages.
  struct Model {
    std::deque<u32> turns;
    std::map<u32, std::deque<std::string>> of;
    size_t size = 0;
  } want[qstest::kLists];
  auto idText = [](u32 id) { return std::string(1, static_cast<char>(id)) + std::string(3, '\0'); };
  size_t popped = 0;
  for (int step = 0; step < 20000; ++step) {
    // Phases of mostly queueing and mostly popping, so the lists swell to
    // hundreds of kilobytes and run dry again.
    const bool queueing = ((step / 2500) % 2 == 0) ? rng() % 10 < 8 : rng() % 10 < 3;
    if (queueing) {
      std::string m;
      if (rng() % 8 == 0) {
        m = qstest::LongMessage(static_cast<u16>(3 + rng() % (QS_MESSAGE_DATA_SIZE - 3)));
      } else {
        m = qstest::Message(static_cast<u8>(2 + rng() % 60), static_cast<u8>(rng() % 3), static_cast<u8>(rng()));
      }
      const u32 list = static_cast<u8>(m[0]) == 0xFB ? 1 : static_cast<u8>(m[1]) % qstest::kLists;
      // From the client's socket, or injected for it or for an id of no client.
      const u32 r = rng() % 3;
      const u32 sender = r == 2 ? 9 : 1;
      if (r == 0) Feed(c, m);
      else ASSERT_TRUE(QSInjectMessage(m_server, m.data(), static_cast<u32>(m.size()), sender));
      Model& w = want[list];
      if (w.of[sender].empty()) w.turns.push_back(sender);
      w.of[sender].push_back(idText(sender) + m);
      ++w.size;
    } else {
      const u32 list = rng() % qstest::kLists;
      Model& w = want[list];
      if (w.size == 0) {
        ASSERT_EQ(Pop(list), "<none>");
        continue;
      }
      const u32 sender = w.turns.front();
      w.turns.pop_front();
      ASSERT_EQ(Pop(list), w.of[sender].front()) << "step " << step << " list " << list;
      w.of[sender].pop_front();
      if (!w.of[sender].empty()) w.turns.push_back(sender);
      --w.size;
      ++popped;
    }
    ASSERT_EQ(QSCountMessages(m_server, 1), static_cast<i32>(want[1].size));
  }
  for (u32 list = 0; list < qstest::kLists; ++list) {
    Model& w = want[list];
    for (; !w.turns.empty(); w.turns.pop_front()) {
      const u32 sender = w.turns.front();
      ASSERT_EQ(Pop(list), w.of[sender].front());
      w.of[sender].pop_front();
      if (!w.of[sender].empty()) w.turns.push_back(sender);
    }
    EXPECT_EQ(Pop(list), "<none>");
  }
  EXPECT_GT(popped, 5000u);
}

// A quiet client's message waits for one message of each other sender, not
// for everything they queued before it; then the flooders go on in turn.
TEST_F(QServerRules, AQuietClientWaitsForOneTurnOfEachFlooderOnly) {
  constexpr int kFlooders = 200, kEach = 256;
  std::vector<TCLIENT*> flooders;
  for (int f = 0; f < kFlooders; ++f) flooders.push_back(Add(static_cast<u8>(2 + f % 250)));
  const std::string m = Message(5, 1, 7);
  for (TCLIENT* f : flooders) {
    for (int i = 0; i < kEach; i += 64) {
      std::string read;
      for (int k = 0; k < 64; ++k) read += m;
      Feed(f, read);
    }
  }
  TCLIENT* quiet = Add(1);
  Feed(quiet, Message(5, 1, 9));
  ASSERT_EQ(QSCountMessages(m_server, 1), kFlooders * kEach + 1);
  int pops = 0;
  for (;;) {
    u8 buf[64];
    ASSERT_GE(QSReceiveMessage(m_server, 1, buf, sizeof(buf)), 0);
    ++pops;
    if (buf[0] == quiet->clientID) break;
  }
  EXPECT_EQ(pops, kFlooders + 1);
  // The flooders' turns go on: each one's next message, in the order they came.
  for (TCLIENT* f : flooders) {
    u8 buf[64];
    ASSERT_GE(QSReceiveMessage(m_server, 1, buf, sizeof(buf)), 0);
    u32 id = 0;
    std::memcpy(&id, buf, 4);
    EXPECT_EQ(id, f->clientID);
  }
}

TEST_F(QServerRules, ACapacityBelowTheMessageCopiesWhatFitsAndTellsTheWholeSize) {
  // A 516-byte message through injection (the read buffer path is the same node).
  std::string big(516, 'x');
  big[0] = static_cast<char>(0xFE);  // the hook's size byte is 254: inject queues bytes[start..length)
  ASSERT_TRUE(QSInjectMessage(m_server, big.data(), 516, 7));
  i32 size = 0;
  const std::string got = Pop('x' % qstest::kLists, 512, &size);
  EXPECT_EQ(size, 516);
  ASSERT_EQ(got.size(), 512u);
  EXPECT_EQ(got.substr(0, 4), std::string("\x07\x00\x00\x00", 4));
  EXPECT_EQ(got.substr(4), big.substr(0, 508));
}

TEST_F(QServerRules, InjectionQueuesOneMessageAndRefusesWhatTheHookRefuses) {
  struct Case {
    std::string bytes;
    BOOL queued;
  } cases[] = {
      {Message(4, 1, 0), 1},
      {std::string(1, '\0'), 0},       // invalid
      {std::string(1, '\xFF'), 0},     // no size: wait
      {std::string(1, '\xFC'), 0},     // a hook end of 0
      {Message(0xFD, 1, 0), 0},        // dropped
  };
  for (const Case& k : cases) {
    EXPECT_EQ(QSInjectMessage(m_server, k.bytes.data(), static_cast<u32>(k.bytes.size()), 0), k.queued)
        << "first byte " << static_cast<int>(static_cast<u8>(k.bytes[0]));
  }
  EXPECT_EQ(QSCountAllMessages(m_server), 1);
}

// The hook answering a list beyond the server's is the program's own fault.
u32 BadListHook(TQSERVER*, const u8*, u32 count, u32* end, u32* start, u32* list, u32*, u32, u32, u32) {
  *end = count;
  *start = 0;
  *list = 99;
  return QS_VERDICT_QUEUE;
}

TEST(QServerRulesDeath, AHookListOutOfRangeHaltsButAnInjectedOneIsDropped) {
  vqtest::TempRoot root;
  TQSERVER* s = QSInit(QS_MODE_IN_PROCESS, 2, 0, 1, BadListHook, nullptr, nullptr, nullptr);
  EXPECT_EQ(QSInjectMessage(s, "ab", 2, 3), 0);
  EXPECT_EQ(QSCountAllMessages(s), 0);
  TCLIENT* c = QSrvAddClient(s, PLAT_INVALID_SOCKET, LoopbackAddress(), 0);
  c->readBuffer[0] = 1;
  c->nMsgBuffSize = 1;
  EXPECT_EXIT(QSrvProcessMsg(s, c), testing::ExitedWithCode(255), "");
  QSReleaseClient(s, c);
  QSShutdown(s, nullptr, 0);
}

TEST_F(QServerRules, RefusedAndInvalidPacketsEndTheClientWithABanOnlyWhenBansAreOn) {
  struct Case {
    const char* what;
    std::string bytes;
    BOOL banning;
    bool banned;
    const char* logged;
  } cases[] = {
      {"invalid, bans on", std::string(1, '\0'), 1, true, "banned due to PACKET_INVALID"},
      {"invalid, bans off", std::string(1, '\0'), 0, false, "closed due to PACKET_INVALID"},
      {"end of 0, bans on", std::string(1, '\xFC'), 1, false, "refused in QSrvProcessMsg"},
      {"end of 0, bans off", std::string(1, '\xFC'), 0, false, "refused in QSrvProcessMsg"},
  };
  u8 from = 10;
  for (const Case& k : cases) {
    qstest::LogCapture log;
    QSSetBanning(m_server, k.banning);
    TCLIENT* c = Add(++from);
    const int closedBefore = gClosed;
    Feed(c, Message(3, 1, 0) + k.bytes);
    EXPECT_TRUE(c->closed.load()) << k.what;
    EXPECT_EQ(QSCountMessages(m_server, 1), 1) << k.what;  // what came before is kept
    Pop(1);
    QSSetBanning(m_server, 1);
    EXPECT_EQ(QSIsBanned(m_server, c->address) || QSBanCount(m_server) > 0, k.banned) << k.what;
    EXPECT_TRUE(log.Has(k.logged)) << k.what;
    QSClearBans(m_server);
    EXPECT_EQ(gClosed, closedBefore) << "the test's reference keeps the record: " << k.what;
  }
}

// A cutting hook's calls are held to what a validation answer may do: a
// message past the bytes held, before the bytes consumed, longer than a
// message can be, a drop that consumes nothing, or a stop without a reason
// closes the client without a ban; what was queued before stays, and calls
// after a refusal queue nothing.
TEST_F(QServerRules, ACuttingHookIsHeldToTheValidationAnswers) {
  using Hook = u32 (*)(TQSERVER*, const u8*, u32, QSCutSink*, u32, u32, u32);
  struct Case {
    const char* what;
    Hook hook;
    bool closed;
    const char* logged;
    u32 queued;
    u32 left;
  } cases[] = {
      {"two messages, then waits",
       [](TQSERVER*, const u8*, u32, QSCutSink* s, u32, u32, u32) -> u32 {
         s->Queue(1, 0, 2);
         s->QueueChecked(1, 3, 5, 100);  // a skipped byte is consumed with it
         return QS_VERDICT_WAIT;
       },
       false, nullptr, 2, 1},
      {"past the bytes held",
       [](TQSERVER*, const u8*, u32 count, QSCutSink* s, u32, u32, u32) -> u32 {
         s->Queue(1, 0, 2);
         return s->Queue(1, 2, count + 1) ? u32{QS_VERDICT_WAIT} : 0u;
       },
       true, "validation answer 1 with end 5 refused", 1, 4},
      {"the next message past the bytes held",
       [](TQSERVER*, const u8*, u32 count, QSCutSink* s, u32, u32, u32) -> u32 {
         s->QueueNext(1, 2);
         s->QueueNext(1, count);
         return QS_VERDICT_WAIT;
       },
       true, "validation answer 1 with end 6 refused", 1, 4},
      {"before the bytes consumed",
       [](TQSERVER*, const u8*, u32, QSCutSink* s, u32, u32, u32) -> u32 {
         s->Queue(1, 0, 2);
         s->QueueChecked(1, 1, 3, 100);
         return QS_VERDICT_WAIT;
       },
       true, "validation answer 2 with end 1 refused", 1, 4},
      {"longer than a message",
       [](TQSERVER*, const u8*, u32 count, QSCutSink* s, u32, u32, u32) -> u32 {
         s->Queue(0, 0, count);
         return QS_VERDICT_WAIT;
       },
       true, "validation answer 1 with end 1460 refused", 0, READ_BUFFER_SIZE},
      {"a drop of nothing, then more",
       [](TQSERVER*, const u8*, u32, QSCutSink* s, u32, u32, u32) -> u32 {
         s->Drop(2);
         s->Drop(2);
         s->Queue(1, 2, 4);  // ignored false: refused too
         return QS_VERDICT_WAIT;
       },
       true, "validation answer 5 with end 0 refused", 0, 4},
      {"a stop without a reason",
       [](TQSERVER*, const u8*, u32, QSCutSink* s, u32, u32, u32) -> u32 {
         s->Queue(1, 0, 2);
         return QS_VERDICT_QUEUE;
       },
       true, "validation answer 1 with end 0 refused", 1, 4},
  };
  u8 from = 20;
  for (const Case& k : cases) {
    qstest::LogCapture log;
    QSSetCutHook(m_server, k.hook);
    TCLIENT* c = Add(++from);
    Feed(c, k.left == READ_BUFFER_SIZE ? std::string(READ_BUFFER_SIZE, 'x') : std::string("abcdef"));
    EXPECT_EQ(c->closed.load() != 0, k.closed) << k.what;
    EXPECT_EQ(c->nMsgBuffSize, k.left) << k.what;
    EXPECT_EQ(QSCountAllMessages(m_server), static_cast<i32>(k.queued)) << k.what;
    if (k.queued > 0) {
      EXPECT_EQ(Pop(1).substr(4), "ab") << k.what;
    }
    if (k.queued > 1) {
      EXPECT_EQ(Pop(1).substr(4), "de") << k.what;
    }
    if (k.logged) {
      EXPECT_TRUE(log.Has(k.logged)) << k.what;
    }
    EXPECT_EQ(QSBanCount(m_server), 0u) << k.what;
  }
  QSSetCutHook(m_server, nullptr);
}

TEST_F(QServerRules, DroppedMessagesAreConsumedAndAFullBufferWaits) {
  TCLIENT* c = Add();
  Feed(c, Message(0xFD, 1, 0).substr(0, 200));
  Feed(c, Message(0xFD, 1, 0).substr(200) + Message(2, 1, 0));
  EXPECT_EQ(QSCountAllMessages(m_server), 1);
  EXPECT_EQ(c->nMsgBuffSize, 0u);
  Feed(c, std::string(1, '\xFF') + std::string(1459, 'q'));
  EXPECT_EQ(c->nMsgBuffSize, READ_BUFFER_SIZE);
  EXPECT_FALSE(c->closed.load());  // the layer closes a full buffer at its next read
}

TEST_F(QServerRules, TheSpamCheckBansTheEleventhOfABurstButNeverAPacedSenderOrATrustedOne) {
  const std::string spam = Message(3, 0xEE, 0);
  {
    qstest::LogCapture log;
    TCLIENT* c = Add(2);
    for (int i = 0; i < 10; ++i) Feed(c, spam);
    EXPECT_FALSE(c->closed.load());
    Feed(c, spam);
    EXPECT_TRUE(c->closed.load());
    EXPECT_TRUE(log.Has("HACK|[HACKLIST]  User at 127.0.0.2 banned due to sQSSpamCheck in QSrvProcessMsg"));
    EXPECT_EQ(QSBanCount(m_server), 1u);
  }
  {
    TCLIENT* c = Add(3);
    for (int i = 0; i < 60; ++i) {
      QSTestClockAdvance(1001);
      Feed(c, spam);
    }
    EXPECT_FALSE(c->closed.load());
  }
  {
    QSAddTrustedNetwork(m_server, LoopbackAddress(0), 24);
    TCLIENT* c = Add(4);
    for (int i = 0; i < 40; ++i) Feed(c, spam);
    EXPECT_FALSE(c->closed.load());
  }
  {
    // With banning off no spam check runs.
    QSSetBanning(m_server, 0);
    QSSetMaxConnectionsPerAddress(m_server, -1);
    TCLIENT* c = QSrvAddClient(m_server, PLAT_INVALID_SOCKET, qstest::LoopbackAddress(5) + 0x100, 0);
    m_held.push_back(c);
    for (int i = 0; i < 40; ++i) Feed(c, spam);
    EXPECT_FALSE(c->closed.load());
  }
}

TEST_F(QServerRules, AFirstBanIsProbationASecondRefusesAndRefusedAttemptsProlongIt) {
  const u32 a = LoopbackAddress(9);
  QSBanAddress(m_server, a, __LINE__);
  EXPECT_FALSE(QSIsBanned(m_server, a));  // probation: admitted
  QSBanAddress(m_server, a, __LINE__);
  EXPECT_TRUE(QSIsBanned(m_server, a));
  QSAgeBans(m_server);  // the first pass only takes the time
  // 100 s later an attempt renews the 120 s refusal.
  QSTestClockAdvance(100000);
  QSAgeBans(m_server);
  EXPECT_TRUE(QSIsBanned(m_server, a));
  QSTestClockAdvance(110000);
  QSAgeBans(m_server);
  EXPECT_TRUE(QSIsBanned(m_server, a));
  // Unrenewed, the refusal runs out into 120 s of probation, then the entry goes.
  auto age = [&](int seconds) {
    for (int i = 0; i < seconds; i += 10) {
      QSTestClockAdvance(10000);
      QSAgeBans(m_server);
    }
  };
  age(110);
  EXPECT_EQ(m_server->banBuckets[0]->refusalSeconds, 10u);
  age(10);
  EXPECT_FALSE(QSIsBanned(m_server, a));
  EXPECT_EQ(QSBanCount(m_server), 1u);
  age(100);
  EXPECT_EQ(QSBanCount(m_server), 1u);
  age(10);
  EXPECT_EQ(QSBanCount(m_server), 0u);
  // A pass after a long pause ends refusal and probation at once.
  QSBanAddress(m_server, a, __LINE__);
  QSBanAddress(m_server, a, __LINE__);
  QSTestClockAdvance(125000);
  QSAgeBans(m_server);
  EXPECT_EQ(QSBanCount(m_server), 0u);

  // Trusted addresses and a server with banning off are never listed; an unban removes.
  QSAddTrustedNetwork(m_server, LoopbackAddress(0), 8);
  QSBanAddress(m_server, LoopbackAddress(77), __LINE__);
  EXPECT_EQ(QSBanCount(m_server), 0u);
  QSSetBanning(m_server, 0);
  QSBanAddress(m_server, 0x01020304, __LINE__);
  EXPECT_EQ(QSBanCount(m_server), 0u);
  QSSetBanning(m_server, 1);
  QSBanAddress(m_server, 0x01020304, __LINE__);
  QSBanAddress(m_server, 0x01020304, __LINE__);
  EXPECT_TRUE(QSIsBanned(m_server, 0x01020304));
  QSHackUnlistIP(m_server, 0x01020304, "here", 1);
  EXPECT_FALSE(QSIsBanned(m_server, 0x01020304));
  EXPECT_EQ(QSBanCount(m_server), 0u);
}

TEST_F(QServerRules, TheConnectionLimitClosesTheFirstAndBansAndReconnectsAreCounted) {
  struct LimitCase {
    i32 limit;
    int refusedAt;  // the attempt the per-address limit refuses
  } limits[] = {{1, 2}, {8, 9}};
  u8 from = 20;
  for (const LimitCase& k : limits) {
    QSSetMaxConnectionsPerAddress(m_server, k.limit);
    const u8 me = ++from;
    std::vector<TCLIENT*> mine;
    for (int i = 1; i < k.refusedAt; ++i) {
      EXPECT_FALSE(QSTooManyConnections(m_server, LoopbackAddress(me))) << k.limit;
      mine.push_back(Add(me));
    }
    EXPECT_TRUE(QSTooManyConnections(m_server, LoopbackAddress(me))) << k.limit;
    int closed = 0;
    for (TCLIENT* c : mine) closed += c->closed.load() ? 1 : 0;
    EXPECT_EQ(closed, 1) << k.limit;
    EXPECT_EQ(QSBanCount(m_server), 1u);
    QSClearBans(m_server);
  }
  struct ReconnectCase {
    i32 limit;
    int refusedAt;
  } reconnects[] = {{1, 6}, {8, 20}};
  for (const ReconnectCase& k : reconnects) {
    QSSetMaxConnectionsPerAddress(m_server, k.limit);
    const u32 a = LoopbackAddress(++from);
    for (int i = 1; i < k.refusedAt; ++i) EXPECT_TRUE(QSCheckReconnects(m_server, a)) << k.limit << " attempt " << i;
    EXPECT_FALSE(QSCheckReconnects(m_server, a)) << k.limit;
    // 15 s on, the window has passed.
    QSTestClockAdvance(15000);
    EXPECT_TRUE(QSCheckReconnects(m_server, a)) << k.limit;
  }
  QSSetMaxConnectionsPerAddress(m_server, -1);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(QSCheckReconnects(m_server, LoopbackAddress(99)));
}

TEST_F(QServerRules, AdmissionRefusesTableFullBannedAndReconnectingAddressesButTheEpollLayerTrustsItsNetworks) {
  QSSetMaxConnectionsPerAddress(m_server, 1);
  QSAddTrustedNetwork(m_server, LoopbackAddress(0), 24);
  const u32 trusted = LoopbackAddress(40);
  const u32 stranger = 0x0200000A;  // 10.0.0.2
  for (int i = 1; i < 6; ++i) {
    EXPECT_EQ(QSAdmitCheck(m_server, trusted, true), nullptr);
    EXPECT_EQ(QSAdmitCheck(m_server, trusted + 0x01000000, false), nullptr);
    EXPECT_EQ(QSAdmitCheck(m_server, stranger, false), nullptr);
  }
  // The sixth within 15 s: the epoll layer admits a trusted address, the poll
  // layer refuses it without a ban, and a stranger is refused and banned.
  EXPECT_EQ(QSAdmitCheck(m_server, trusted, true), nullptr);
  EXPECT_STREQ(QSAdmitCheck(m_server, trusted + 0x01000000, false), "user spamming with reconnects");
  EXPECT_EQ(QSBanCount(m_server), 0u);
  EXPECT_STREQ(QSAdmitCheck(m_server, stranger, false), "user spamming with reconnects");
  EXPECT_EQ(QSBanCount(m_server), 1u);
  QSBanAddress(m_server, stranger, __LINE__);
  EXPECT_STREQ(QSAdmitCheck(m_server, stranger, true), "user on hack list");
  m_server->clientCount.store(QS_MAX_CONNECTIONS);
  EXPECT_STREQ(QSAdmitCheck(m_server, 0x0300000A, true), "too many connections");
  m_server->clientCount.store(0);
}

TEST_F(QServerRules, TrustedNetworksMatchByPrefix) {
  struct Case {
    u32 network;
    u32 prefix;
    u32 address;
    bool trusted;
  } cases[] = {
      {LoopbackAddress(0), 24, LoopbackAddress(200), true},
      {LoopbackAddress(0), 32, LoopbackAddress(1), false},
      {LoopbackAddress(5), 32, LoopbackAddress(5), true},
      {0, 0, 0x12345678, true},
      {0x0000000A, 8, 0x0302010A, true},  // 10.0.0.0/8 and 10.1.2.3
      {0x0000000A, 8, 0x0302010B, false},
      {0x0000A8C0, 16, 0x0505A8C0, true},   // 192.168.0.0/16
      {0x0010A8C0, 16, 0x0010A8C0, false},  // an entry with host bits never matches
  };
  for (const Case& k : cases) {
    TQSERVER* s = QSInit(QS_MODE_IN_PROCESS, 1, 0, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(QSIsTrustedAddress(s, k.address));
    QSAddTrustedNetwork(s, k.network, k.prefix);
    EXPECT_EQ(QSIsTrustedAddress(s, k.address) != 0, k.trusted) << std::hex << k.address;
    QSShutdown(s, nullptr, 0);
  }
}

TEST_F(QServerRules, IdsSkipZeroAndIdsInUseAfterTheCounterWraps) {
  TCLIENT* one = Add();
  ASSERT_EQ(one->clientID, 1u);
  TCLIENT* two = Add(2);
  ASSERT_EQ(two->clientID, 2u);
  m_server->lastClientId = 0xFFFFFFFEu;
  EXPECT_EQ(Add(3)->clientID, 0xFFFFFFFFu);
  EXPECT_EQ(Add(4)->clientID, 3u);
  EXPECT_EQ(QSGetClientCount(m_server), 4u);
}

TEST_F(QServerRules, TheCloseHookRunsOnceAtTheLastReleaseWithoutTheClientLock) {
  TCLIENT* c = QSrvAddClient(m_server, PLAT_INVALID_SOCKET, LoopbackAddress(), 0);
  const u32 id = c->clientID;
  QSSetClientData(m_server, id, 0xABCD);
  EXPECT_EQ(QSGetClientData(m_server, id), 0xABCDu);
  TCLIENT* held = c;  // the adder's reference, as a layer thread would hold it
  ASSERT_EQ(QSFindClient(m_server, id), c);
  QSReleaseClient(m_server, c);
  gWatched = c;
  QSCloseClient(m_server, id);
  EXPECT_EQ(gClosed, 0);
  QSCloseClient(m_server, id);  // a second close does nothing
  QSReleaseClient(m_server, held);
  EXPECT_EQ(gClosed, 1);
  gWatched = nullptr;
  EXPECT_FALSE(gCloseUnderClientLock);
  EXPECT_EQ(QSFindClient(m_server, id), nullptr);
  EXPECT_EQ(QSGetClientData(m_server, id), 0u);
  EXPECT_EQ(QSGetClientCount(m_server), 0u);
  char text[32] = "x";
  QSGetClientAddressText(m_server, id, text, sizeof(text));
  EXPECT_STREQ(text, "");
}

TEST(QServerShutdown, ReleasesEveryClientAndRunsTheirCloseHooks) {
  gClosed = 0;
  gWatched = nullptr;
  TQSERVER* s = QSInit(QS_MODE_IN_PROCESS, 2, 0, 1, qstest::Validate, nullptr, OnClose, nullptr);
  for (u8 i = 1; i <= 5; ++i) QSReleaseClient(s, QSrvAddClient(s, PLAT_INVALID_SOCKET, LoopbackAddress(i), 0));
  QSInjectMessage(s, "\x02\x01", 2, 0);
  QSShutdown(s, nullptr, 0);
  EXPECT_EQ(gClosed, 5);  // and the sanitizer sees no record left behind
}

TEST_F(QServerRules, AClientOverItsQueueLimitsRestsUntilDrainedBelowHalf) {
  TCLIENT* c = Add();
  for (u32 i = 0; i < QS_MAX_QUEUED_MESSAGES - 1; ++i) Feed(c, Message(2, 1, 0));
  EXPECT_FALSE(QSQueueFull(c));
  Feed(c, Message(2, 1, 0));
  EXPECT_TRUE(QSQueueFull(c));
  {
    PlatCritSectLock lock(c->lock);
    c->readPaused = true;
  }
  for (u32 i = 0; i < QS_MAX_QUEUED_MESSAGES / 2; ++i) Pop(1);
  EXPECT_FALSE(QSQueueDrained(c));
  EXPECT_TRUE(c->readPaused);
  Pop(1);
  EXPECT_TRUE(QSQueueDrained(c));
  EXPECT_FALSE(c->readPaused);
  // Bytes count too: 64 KiB of large messages.
  TCLIENT* d = Add(2);
  for (int i = 0; i < 257 && !QSQueueFull(d); ++i) Feed(d, qstest::LongMessage(1000));
  EXPECT_TRUE(QSQueueFull(d));
  EXPECT_LT(d->queuedMessages.load(), QS_MAX_QUEUED_MESSAGES);
}

TEST(QServerPollLayer, PassTimeOutsShrinkWithEverySixtyFourClients) {
  struct Case {
    u32 clients;
    u32 ms;
  } cases[] = {{0, 100}, {1, 100}, {64, 100}, {65, 50}, {128, 50}, {129, 33}, {8 * 1024 + 64, 1}};
  for (const Case& k : cases) EXPECT_EQ(QSSelectTimeoutMs(k.clients), k.ms) << k.clients;
}

}  // namespace
