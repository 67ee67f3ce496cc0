/*
 * Runs the TCP socket layer against real loopback connections, with the far end driven by plain
 * system calls. The fixture listens on a free port, Connect opens a socket of the layer and
 * accepts its other end as m_peer, and the tests then act on one end and watch the other. Failures
 * are checked in two steps, the -1 that the call returns and then the Windows Sockets number from
 * PlatGetLastError. The address tests need no connection and do without the fixture.
 */
#include "Platform/PlatSocket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatError.h"

namespace {

// A loopback listener and the peer's side of one accepted connection.
class Loopback : public testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_DFL);  // a send that raised it would end the test
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind picks a free one; getsockname then reads it back for Connect to
    // use.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int window = 64 << 10;  // accepted peers keep a fixed, small receive window
    setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &window, sizeof(window));
    ASSERT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(m_listener, 4), 0);
    socklen_t len = sizeof(a);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
  }
  void TearDown() override {
    // m_peer is -1 when the test made no connection or has closed the peer itself.
    if (m_peer >= 0) close(m_peer);
    close(m_listener);
  }

  // A connected blocking socket of the layer; the peer end in m_peer.
  PlatSocketHandle Connect() {
    const PlatSocketHandle s = PlatSocketOpenTcp();
    u32 ip = 0;
    PlatSocketParseDotted("127.0.0.1", &ip);
    const PlatSockAddrIn to = PlatSocketAddress(ip, m_port);
    if (PlatSocketConnect(s, &to) != 0) return PLAT_INVALID_SOCKET;
    // The system completes the connection from the listen queue, so one thread can connect first
    // and accept afterwards without blocking itself.
    m_peer = accept(m_listener, nullptr, nullptr);
    return s;
  }

  // Fills the connection until it takes nothing more, even after a pause in
  // which queued bytes could move on to the peer.
  void Fill(PlatSocketHandle s) {
    std::vector<char> chunk(65536, 'f');
    // Each pass sends 64 KiB chunks until one is refused, then single bytes to use up what room is
    // left. After the pause it tries again, and a pass that sends nothing ends the loop. It relies
    // on the peer not reading, and on sends that do not wait, since s may be a blocking socket.
    for (bool took = true; took;) {
      took = false;
      while (PlatSocketSendNoWait(s, chunk.data(), static_cast<i32>(chunk.size())) > 0) took = true;
      while (PlatSocketSendNoWait(s, chunk.data(), 1) > 0) took = true;
      usleep(50000);
    }
  }

  int m_listener = -1;
  int m_peer = -1;
  u16 m_port = 0;
};

TEST(PlatSocketAddress, DottedTextsParseAndFormat) {
  // A part has one to three digits and is read as decimal, so "020" is 20 and not octal 16, while
  // "0004" is refused for its length.
  struct Case {
    const char* text;
    bool ok;
    u8 bytes[4];
  } cases[] = {
      {"127.0.0.1", true, {127, 0, 0, 1}},  {"0.0.0.0", true, {0, 0, 0, 0}},
      {"255.255.255.255", true, {255, 255, 255, 255}}, {"10.020.3.4", true, {10, 20, 3, 4}},
      {"256.0.0.1", false, {}},             {"1.2.3", false, {}},
      {"1.2.3.4.5", false, {}},             {"1.2.3.4 ", false, {}},
      {"1..3.4", false, {}},                {"localhost", false, {}},
      {"", false, {}},                      {"1.2.3.0004", false, {}},
  };
  for (const Case& c : cases) {
    u32 address = 0;
    EXPECT_EQ(PlatSocketParseDotted(c.text, &address), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(std::memcmp(&address, c.bytes, 4), 0) << c.text;  // network order
    char out[16];
    PlatSocketFormatDotted(address, out, sizeof(out));
    u32 again = 0;
    EXPECT_TRUE(PlatSocketParseDotted(out, &again));
    EXPECT_EQ(again, address);
  }
  const PlatSockAddrIn a = PlatSocketAddress(0, 4000);
  EXPECT_EQ(a.family, PLAT_AF_INET);
  EXPECT_EQ(PlatSocketAddressPort(&a), 4000);
  EXPECT_EQ(reinterpret_cast<const u8*>(&a.port)[0], 0x0F);  // 4000 = 0x0FA0, high byte first
}

TEST(PlatSocketAddress, LoopbackNamesResolve) {
  u32 address = 0;
  EXPECT_EQ(PlatSocketResolve("localhost", &address), 0u);
  char text[16];
  PlatSocketFormatDotted(address, text, sizeof(text));
  EXPECT_STREQ(text, "127.0.0.1");
  char host[256];
  EXPECT_TRUE(PlatSocketGetHostName(host, sizeof(host)));
  EXPECT_GT(std::strlen(host), 0u);
}

TEST_F(Loopback, ErrorsCarryWindowsSocketsNumbers) {
  // Refused connect.
  const PlatSocketHandle lone = PlatSocketOpenTcp();
  u32 ip = 0;
  PlatSocketParseDotted("127.0.0.1", &ip);
  close(m_listener);
  // A new, unbound socket takes the member's place, so that TearDown has a descriptor of its own
  // to close.
  m_listener = socket(AF_INET, SOCK_STREAM, 0);  // the port is no longer listened on
  const PlatSockAddrIn gone = PlatSocketAddress(ip, m_port);
  EXPECT_EQ(PlatSocketConnect(lone, &gone), -1);
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAECONNREFUSED);
  EXPECT_EQ(PlatSocketClose(lone), 0);
  EXPECT_EQ(PlatSocketClose(PLAT_INVALID_SOCKET), -1);
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAENOTSOCK);
}

TEST_F(Loopback, WouldBlockAndTimeOutAreTold) {
  const PlatSocketHandle s = Connect();
  ASSERT_NE(s, PLAT_INVALID_SOCKET);
  char c;
  ASSERT_EQ(PlatSocketSetNonBlocking(s, true), 0);
  EXPECT_EQ(PlatSocketRecv(s, &c, 1), -1);
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAEWOULDBLOCK);

  Fill(s);
  EXPECT_EQ(PlatSocketSend(s, "x", 1), -1);
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAEWOULDBLOCK);
  u32 signalled = 7;
  // Nothing is read at the far end, so the socket stays full and the poll runs out its 50 ms.
  EXPECT_EQ(PlatSocketPoll(s, PLAT_POLL_WRITE, 50, &signalled), 0);

  // The same full socket in blocking mode runs into its send time-out.
  ASSERT_EQ(PlatSocketSetNonBlocking(s, false), 0);
  ASSERT_EQ(PlatSocketSetSendTimeout(s, 200), 0);
  EXPECT_EQ(PlatSocketSend(s, "x", 1), -1);
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAETIMEDOUT);
  // The socket is in blocking mode here, yet this send must return at once with "would block" and
  // not wait for the time-out.
  EXPECT_EQ(PlatSocketSendNoWait(s, "x", 1), -1);
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAEWOULDBLOCK);
  PlatSocketClose(s);
}

TEST_F(Loopback, SendsIntoAResetConnectionFailWithoutASignal) {
  const PlatSocketHandle s = Connect();
  ASSERT_NE(s, PLAT_INVALID_SOCKET);
  // Linger switched on with a time of zero makes close send a reset instead of an orderly end.
  linger l{1, 0};
  setsockopt(m_peer, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
  close(m_peer);
  // Keeps TearDown from closing the same descriptor a second time.
  m_peer = -1;
  u32 signalled = 0;
  // Waits for the reset to arrive; a send made before that could still succeed.
  ASSERT_EQ(PlatSocketPoll(s, PLAT_POLL_READ, 2000, &signalled), 1);
  EXPECT_EQ(signalled, PLAT_POLL_READ);  // the reset shows as readable, for the receive to report
  // The first send can use up the pending reset error. Later ones meet a connection already known
  // to be broken, where a plain send would raise SIGPIPE and, with the default action set in
  // SetUp, end the process.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PlatSocketSend(s, "data", 4), -1);
    const u32 err = PlatGetLastError();
    EXPECT_TRUE(err == PLAT_WSAECONNRESET || err == PLAT_WSAECONNABORTED) << err;
  }
  PlatSocketClose(s);
}

TEST_F(Loopback, PollTellsDataFromUrgentData) {
  const PlatSocketHandle s = Connect();
  ASSERT_NE(s, PLAT_INVALID_SOCKET);
  u32 signalled = 0;
  EXPECT_EQ(PlatSocketPoll(s, PLAT_POLL_READ | PLAT_POLL_EXCEPT, 20, &signalled), 0);
  ASSERT_EQ(send(m_peer, "d", 1, 0), 1);
  ASSERT_EQ(PlatSocketPoll(s, PLAT_POLL_READ | PLAT_POLL_EXCEPT, 2000, &signalled), 1);
  EXPECT_EQ(signalled, PLAT_POLL_READ);
  char c = 0;
  // The ordinary byte is taken out first, so that the next poll deals with the urgent byte alone.
  EXPECT_EQ(PlatSocketRecv(s, &c, 1), 1);
  ASSERT_EQ(send(m_peer, "u", 1, MSG_OOB), 1);
  ASSERT_EQ(PlatSocketPoll(s, PLAT_POLL_EXCEPT, 2000, &signalled), 1);
  EXPECT_EQ(signalled, PLAT_POLL_EXCEPT);
  PlatSocketClose(s);
}

TEST_F(Loopback, TheLastCleanupEndsOpenConnections) {
  // Starts are counted, so two of them need two cleanups before open connections end.
  ASSERT_TRUE(PlatSocketStartup());
  ASSERT_TRUE(PlatSocketStartup());
  const PlatSocketHandle s = Connect();
  ASSERT_NE(s, PLAT_INVALID_SOCKET);
  PlatSocketCleanup();  // one start remains: nothing ends
  EXPECT_EQ(PlatSocketSend(s, "a", 1), 1);
  char c = 0;
  // The peer takes the "a" now, so that the 0 it receives later can only mean the end of the
  // connection.
  ASSERT_EQ(recv(m_peer, &c, 1, 0), 1);
  PlatSocketCleanup();
  EXPECT_EQ(recv(m_peer, &c, 1, 0), 0);  // the peer sees the connection end
  EXPECT_EQ(PlatSocketSend(s, "b", 1), -1);
  EXPECT_EQ(PlatSocketClose(s), 0);  // the handle is still the owner's to close
  PlatSocketCleanup();               // below zero does nothing
}

}  // namespace
