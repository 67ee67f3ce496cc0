// A game hosted over TCP gives each peer ten seconds and 64 KiB to complete
// its join: a peer that never joins, or floods before it, is closed with a
// HACK-log line; a peer whose player is in its act stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/PacketHuffman.h"
#include "Platform/PlatSocket.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "net/SRC/Server.h"

namespace {

// Connects plain loopback sockets to a listening server whose time the tests move by hand, and
// checks which peers lose their connection. A test learns the server's id for a peer through
// Accepted, advances the test clock and calls Flush, then looks at both ends: Open tells whether
// the peer's stream still lives, HackLog what the server wrote about it. The peers use different
// loopback addresses, so a log line can be matched to its peer. Only the deadline follows the test
// clock; waits on sockets take real milliseconds.
constexpr u32 kStartMs = 1000000;

u32 Loopback(const char* text) {
  u32 a = 0;
  PlatSocketParseDotted(text, &a);
  return a;
}

// A peer of plain socket calls.
class Peer {
 public:
  // Binding to the given address with port 0 leaves the port to the system while fixing the
  // address the server sees and logs. A failure is only remembered here; Accepted reports it
  // through Ok.
  Peer(u16 port, const char* from) {
    m_socket = PlatSocketOpenTcp();
    const PlatSockAddrIn me = PlatSocketAddress(Loopback(from), 0);
    const PlatSockAddrIn to = PlatSocketAddress(Loopback("127.0.0.1"), port);
    m_ok = m_socket != PLAT_INVALID_SOCKET && PlatSocketBind(m_socket, &me) == 0 && PlatSocketConnect(m_socket, &to) == 0;
  }
  ~Peer() {
    if (m_socket != PLAT_INVALID_SOCKET) PlatSocketClose(m_socket);
  }
  bool Ok() const { return m_ok; }
  bool Send(const std::vector<u8>& bytes) {
    // A stream send may take fewer bytes than offered, so the loop goes on from the first byte not
    // yet taken.
    for (size_t at = 0; at < bytes.size();) {
      const int n = PlatSocketSend(m_socket, bytes.data() + at, static_cast<i32>(bytes.size() - at));
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }
  // Reads what comes within ms: false once the server closed the stream.
  bool Open(u32 ms) {
    u8 buffer[4096];
    for (;;) {
      u32 signalled = 0;
      // A quiet wait counts as open. Bytes that do arrive are thrown away and the wait of ms
      // starts afresh.
      if (PlatSocketPoll(m_socket, PLAT_POLL_READ, ms, &signalled) <= 0) return true;
      if (PlatSocketRecv(m_socket, buffer, sizeof(buffer)) <= 0) return false;
    }
  }

 private:
  PlatSocketHandle m_socket = PLAT_INVALID_SOCKET;
  bool m_ok = false;
};

class HostJoinDeadline : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlatSocketStartup());
    LogSetPrefix("VqJoinTest");
    LogManagerStart();
    SrvTestClockStart(kStartMs);
    m_table = new GameTable;
    SrvSetGameTable(m_table, m_table);
    SrvInit();
    HuffmanInit();
    // The listen address is set before the server starts, and the port is asked of the server
    // afterwards instead of being assumed.
    QSSetListenAddress(Loopback("127.0.0.1"));
    ASSERT_NE(NetServerInit(0, 1, 0), nullptr);
    NetServerSetHackListEnabled(0);
    m_port = NetServerGetPort();
  }
  void TearDown() override {
    // The table may go only after SrvStop, since the server was handed a bare pointer to it; the
    // log stops last.
    NetServerStop();
    SrvStop();
    delete m_table;
    SrvTestClockStop();
    LogManagerStop();
  }
  // The id of the peer that connected last: the one open client not seen before.
  u32 Accepted(Peer& peer) {
    EXPECT_TRUE(peer.Ok());
    // The server takes connections in its own time, so this polls for roughly five seconds (2500
    // rounds of 2 ms) before it gives up.
    for (int i = 0; i < 2500; ++i) {
      std::vector<u32> ids;
      NetServerForEachClient([](void* c, u32 id, u32) { static_cast<std::vector<u32>*>(c)->push_back(id); }, &ids);
      for (u32 id : ids)
        if (std::find(m_known.begin(), m_known.end(), id) == m_known.end()) {
          m_known.push_back(id);
          return id;
        }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "the server never took the peer";
    return 0;
  }
  void Flush() { SrvFlushAndCloseGames(1, 0); }
  std::string HackLog() {
    // Flushing first brings lines still buffered into the file. The text read is released with
    // MEM_FREE and copied by its size, without relying on a terminator.
    LogFlush();
    const u32 size = LogGetFileSize("HACK");
    char* text = size ? static_cast<char*>(LogReadRange("HACK", 0, size)) : nullptr;
    const std::string log = text ? std::string(text, size) : std::string();
    if (text) MEM_FREE(text);
    return log;
  }

  GameTable* m_table = nullptr;
  u16 m_port = 0;
  std::vector<u32> m_known;
};

TEST_F(HostJoinDeadline, APeerWithoutAJoinIsClosedAfterTenSeconds) {
  Peer quiet(m_port, "127.0.0.21");
  const u32 id = Accepted(quiet);
  Flush();
  // With the 10000 ms named in the log line, the clock reads 1009999 here and the peer must stay;
  // one more millisecond makes it 1010000 and closes it.
  SrvTestClockAdvance(SRV_JOIN_DEADLINE_MS - 1);
  Flush();
  EXPECT_TRUE(quiet.Open(100));
  SrvTestClockAdvance(1);
  Flush();
  EXPECT_FALSE(quiet.Open(2000));
  EXPECT_NE(HackLog().find("client " + std::to_string(id) + " (127.0.0.21) closed: no join completed within 10000 ms"),
            std::string::npos);
}

TEST_F(HostJoinDeadline, APlayerInItsActStaysAndARecordStillJoiningGoesWithItsPeer) {
  const u32 handle = SrvCreateGameRecord("hosted", 1, 0, 0);
  ASSERT_NE(handle, 0u);
  Peer placed(m_port, "127.0.0.22"), joining(m_port, "127.0.0.23");
  const u32 placedId = Accepted(placed), joiningId = Accepted(joining);
  KGAMEDATA* game = SrvLockGame(handle);
  ClientRecord* a = ClientCreate(game, placedId, 0, "Placy", "");
  ClientRecord* b = ClientCreate(game, joiningId, 0, "Joiny", "");
  ASSERT_TRUE(a && b);
  // The records were made directly, with no join message, so each connection is tied to the game
  // by hand.
  NetServerSetClientData(placedId, handle);
  NetServerSetClientData(joiningId, handle);
  ClientSetState(a, CLIENT_STATE_PLACED);
  // Having a record in the game is not enough: this one has not reached its act, so the deadline
  // still applies to it.
  ClientSetState(b, CLIENT_STATE_SETTINGS_SENT);
  SrvUnlockGame(game);
  Flush();
  SrvTestClockAdvance(SRV_JOIN_DEADLINE_MS);
  Flush();
  EXPECT_FALSE(joining.Open(2000));
  EXPECT_NE(ClientGetNameById(joiningId, nullptr), 0u) << "its record went with it";
  // Six further deadlines pass, seven in all, so the placed player is shown to be exempt and not
  // merely given longer.
  for (int i = 0; i < 6; ++i) {
    SrvTestClockAdvance(SRV_JOIN_DEADLINE_MS);
    Flush();
  }
  EXPECT_TRUE(placed.Open(100));
  EXPECT_EQ(ClientGetNameById(placedId, nullptr), 0u);
  SrvCloseGame(handle);
}

TEST_F(HostJoinDeadline, APeerSendingMoreThan64KiBBeforeItsJoinIsClosedAtOnce) {
  Peer flood(m_port, "127.0.0.24");
  const u32 id = Accepted(flood);
  Flush();
  // Walks of a player it does not have: 14,000 of them, 70,000 bytes.
  std::vector<u8> walks;
  for (int i = 0; i < 14000; ++i) walks.insert(walks.end(), {0x01, 0x10, 0x00, 0x20, 0x00});
  ASSERT_TRUE(flood.Send(walks));
  // Pumping goes on until the server has counted more than the limit. At five bytes a walk, 13,108
  // of the 14,000 walks are enough to pass 65536.
  for (int i = 0; i < 5000 && NetServerGetClientReceivedBytes(id) <= SRV_JOIN_BYTE_LIMIT; ++i) {
    SrvPumpNetMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(NetServerGetClientReceivedBytes(id), SRV_JOIN_BYTE_LIMIT);
  // The clock was not advanced in this test, so the byte count alone must cause the closing.
  Flush();
  EXPECT_FALSE(flood.Open(2000)) << "closed long before its ten seconds";
  EXPECT_NE(HackLog().find("(127.0.0.24) closed: sent more than 65536 bytes before its join"), std::string::npos);
}

}  // namespace
