// Connections without a client record, and the queue server's harness clients
// under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Corbel/Src/QServer/QServer.h"
#include "ServerFixture.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "net/SRC/Server.h"

namespace {

class UnboundConn : public srvtest::ServerFixture {};
class QsHarness : public srvtest::ServerFixture {};

TEST_F(UnboundConn, ClosedAfter30000MsWithoutARecord) {
  const u32 early = Connect();
  EXPECT_EQ(SrvCloseUnboundConnections(), 0u);
  Advance(10000);
  const u32 late = Connect();
  Create("g");
  const u32 bound = Connect();
  ASSERT_NE(Join(1, bound, "b"), nullptr);
  Advance(19999);
  EXPECT_EQ(SrvCloseUnboundConnections(), 0u);
  Advance(1);
  EXPECT_EQ(SrvCloseUnboundConnections(), 1u);
  EXPECT_FALSE(PeerOpen(early));
  EXPECT_TRUE(PeerOpen(late));
  Advance(10000);
  EXPECT_EQ(SrvCloseUnboundConnections(), 1u);
  EXPECT_FALSE(PeerOpen(late));
  Advance(100000);
  EXPECT_EQ(SrvCloseUnboundConnections(), 0u);
  EXPECT_TRUE(PeerOpen(bound));
}

TEST_F(UnboundConn, ALostRecordCountsFromTheFirstSweepWithoutIt) {
  Create("g");
  const u32 conn = Connect();
  ClientRecord* c = Join(1, conn, "b");
  EXPECT_EQ(SrvCloseUnboundConnections(), 0u);
  Advance(60000);
  EXPECT_EQ(SrvCloseUnboundConnections(), 0u);
  KGAMEDATA* g = SrvLockGame(SrvGetGameHandle(1));
  ClientUnlinkAndFree(g, c);
  SrvUnlockGame(g);
  Advance(5000);
  EXPECT_EQ(SrvCloseUnboundConnections(), 0u);  // first seen unbound now
  Advance(29999);
  EXPECT_EQ(SrvCloseUnboundConnections(), 0u);
  Advance(1);
  EXPECT_EQ(SrvCloseUnboundConnections(), 1u);
  EXPECT_FALSE(PeerOpen(conn));
}

TEST_F(QsHarness, ConnectRunsTheAcceptChecksAndTheConnectHook) {
  const u32 a = Connect();
  const u32 b = Connect();
  ASSERT_NE(a, 0u);
  EXPECT_NE(a, b);
  // The connect hook greeted each peer; the cutter reads the plain switch message.
  EXPECT_EQ(Sent(a), (std::vector<std::string>{"af01"}));
  EXPECT_EQ(Sent(a), (std::vector<std::string>{}));
  // A banned address (listed twice: the first listing is probation) is
  // refused by the accept checks.
  TQSERVER* server = NetServerGet();
  NetServerSetBanning(1);
  const u32 address = 0x0A00000A;
  QSHackListIP(server, address, __FILE__, __LINE__);
  QSHackListIP(server, address, __FILE__, __LINE__);
  EXPECT_EQ(QSHarnessConnect(server, address), 0u);
  // Open clients are listed with their accept ticks.
  Advance(50);
  const u32 c = Connect();
  NetServerCloseClient(b);
  std::vector<std::pair<u32, u32>> seen;
  NetServerForEachClient(
      [](void* context, u32 id, u32 tick) {
        static_cast<std::vector<std::pair<u32, u32>>*>(context)->emplace_back(id, tick);
      },
      &seen);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<u32, u32>>{{a, srvtest::kStartMs}, {c, srvtest::kStartMs + 50}}));
  // Sends to a closed client fail; an open one keeps what it is sent in order.
  const u8 m[1] = {0xB0};
  EXPECT_EQ(NetServerSendToClient(NET_SEND_NORMAL, b, m, 1), 0u);
  EXPECT_NE(NetServerSendToClient(NET_SEND_NORMAL, a, m, 1), 0u);
  EXPECT_EQ(Sent(a), (std::vector<std::string>{"b0"}));
  std::vector<u8> none;
  EXPECT_EQ(QSHarnessTakeSent(server, b, &none), 0);
}

TEST_F(QsHarness, APeerThatNeverReadsIsClosedPastThePendingLimit) {
  const u32 a = Connect();
  u8 m[500] = {0x8F};
  u32 sent = 0;
  while (NetServerSendToClient(NET_SEND_FRAMED, a, m, 33) != 0 && sent < 100000) ++sent;
  EXPECT_LT(sent, 100000u);
  EXPECT_FALSE(PeerOpen(a));
}

}  // namespace
