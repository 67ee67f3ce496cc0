#include "Corbel/Src/Socket.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <sys/socket.h>

#include "LoopbackPeer.h"
#include "Platform/PlatError.h"
#include "Platform/PlatSocket.h"

namespace {

using looptest::Listener;

// With the default action a send into a reset connection would end the test
// program: every test runs with it, so a missing MSG_NOSIGNAL shows as a crash.
class Sock : public testing::Test {
 protected:
  void SetUp() override { std::signal(SIGPIPE, SIG_DFL); }
};

struct Connection {
  SockRecord* record = nullptr;
  int peer = -1;
};

Connection Connect(Listener& listener, u32 flags = 0, const char* name = "test") {
  Connection c;
  c.record = SockConnect("127.0.0.1", listener.Port(), nullptr, nullptr, name, flags);
  if (c.record) c.peer = listener.Accept();
  return c;
}

std::string Pattern(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return s;
}

TEST_F(Sock, BlockingConnectSendsAndReceives) {
  Listener listener;
  Connection c = Connect(listener);
  ASSERT_NE(c.record, nullptr);
  ASSERT_GE(c.peer, 0);
  EXPECT_EQ(c.record->connected, 1u);
  EXPECT_EQ(c.record->connecting, 0u);
  EXPECT_STREQ(c.record->name, "test");

  EXPECT_EQ(SockSend(c.record, "hello", 5), 5);
  EXPECT_EQ(looptest::Read(c.peer, 5), "hello");

  EXPECT_FALSE(SockWaitReadable(c.record));  // nothing yet
  ASSERT_TRUE(looptest::SendAll(c.peer, "world"));
  EXPECT_TRUE(SockWaitReadable(c.record));
  char buf[16] = {};
  EXPECT_EQ(SockRecv(c.record, buf, sizeof(buf)), 5);
  EXPECT_STREQ(buf, "world");

  PlatSockAddrIn peer{}, local{};
  i32 length = sizeof(peer);
  ASSERT_TRUE(SockGetPeerName(c.record, &peer, &length));
  EXPECT_EQ(PlatSocketAddressPort(&peer), listener.Port());
  EXPECT_STREQ(SockAddressToText(peer.address), "127.0.0.1");
  length = sizeof(local);
  ASSERT_TRUE(SockGetSockName(c.record, &local, &length));
  EXPECT_NE(PlatSocketAddressPort(&local), 0);

  // An orderly close by the peer reads as 0 and is recorded.
  looptest::Close(c.peer);
  EXPECT_TRUE(SockWaitReadable(c.record));
  EXPECT_EQ(SockRecv(c.record, buf, sizeof(buf)), 0);
  u32 kind = 0, code = 99;
  EXPECT_EQ(SockGetError(c.record, &kind, &code), 1);
  EXPECT_EQ(kind, SOCK_ERROR_IO);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(SockClose(c.record), 1);
}

TEST_F(Sock, NamesAreLabelledAndCut) {
  Listener listener;
  Connection unnamed = Connect(listener, 0, nullptr);
  ASSERT_NE(unnamed.record, nullptr);
  EXPECT_STREQ(unnamed.record->name, "UNKNOWN");
  const std::string longName(100, 'n');
  Connection named = Connect(listener, 0, longName.c_str());
  ASSERT_NE(named.record, nullptr);
  EXPECT_EQ(std::string(named.record->name), longName.substr(0, 63));
  SockClose(unnamed.record);
  SockClose(named.record);
  looptest::Close(unnamed.peer);
  looptest::Close(named.peer);
}

TEST_F(Sock, FailedConnectsGiveNoRecord) {
  EXPECT_EQ(SockConnectBlocking("127.0.0.1", looptest::UnusedPort(), nullptr, nullptr, "refused"), nullptr);
  EXPECT_EQ(SockConnectBlocking("localhost", 4000, nullptr, nullptr, "not dotted"), nullptr);
  EXPECT_EQ(SockConnectBlocking("127.0.0.256", 4000, nullptr, nullptr, "bad number"), nullptr);
}

TEST_F(Sock, NonBlockingConnectIsReadableOnlyOnceMarkedConnected) {
  Listener listener;
  SockRecord* r = SockConnect("127.0.0.1", listener.Port(), nullptr, nullptr, "async", SOCK_CONNECT_NONBLOCKING);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->connecting, 1u);
  EXPECT_EQ(r->connected, 0u);
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(looptest::SendAll(peer, "x"));
  EXPECT_FALSE(SockWaitReadable(r));
  r->connected = 1;  // as a caller does once the socket reports writable
  EXPECT_TRUE(SockWaitReadable(r));
  char c = 0;
  EXPECT_EQ(SockRecv(r, &c, 1), 1);
  EXPECT_EQ(c, 'x');
  // Nothing to read on a non-blocking socket is an error of its own.
  EXPECT_EQ(SockRecv(r, &c, 1), -1);
  u32 kind = 0, code = 0;
  SockGetError(r, &kind, &code);
  EXPECT_EQ(kind, SOCK_ERROR_IO);
  EXPECT_EQ(code, PLAT_WSAEWOULDBLOCK);
  SockClose(r);
  looptest::Close(peer);
}

TEST_F(Sock, PartialSendFinishesOrFailsButNeverLooksLikeWouldBlock) {
  Listener listener;
  Connection c = Connect(listener);
  ASSERT_NE(c.record, nullptr);
  // A fixed receive window, so that a peer that stops reading fills up.
  looptest::SetReceiveBuffer(c.peer, 256 << 10);
  ASSERT_EQ(SockSetNonBlocking(c.record, 1), 1);
  const std::string big = Pattern(16 << 20);

  // A peer that reads slowly takes the whole buffer, each byte once.
  std::string received;
  std::thread reader([&] { received = looptest::Read(c.peer, big.size(), 3000); });
  EXPECT_EQ(SockSend(c.record, big.data(), static_cast<i32>(big.size())), static_cast<i32>(big.size()));
  reader.join();
  EXPECT_TRUE(received == big);

  // A peer that stops reading: the part that went out is not reported as
  // "nothing sent", so the caller never sends it again.
  EXPECT_EQ(SockSend(c.record, big.data(), static_cast<i32>(big.size())), -1);
  u32 kind = 0, code = 0;
  SockGetError(c.record, &kind, &code);
  EXPECT_EQ(kind, SOCK_ERROR_IO);
  EXPECT_EQ(code, PLAT_WSAETIMEDOUT);

  const std::string got = looptest::Read(c.peer, big.size(), 200);
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), big.size());
  EXPECT_TRUE(got == big.substr(0, got.size()));
  SockClose(c.record);
  looptest::Close(c.peer);
}

TEST_F(Sock, PeerResetIsAnErrorNotASignal) {
  Listener listener;
  Connection c = Connect(listener);
  ASSERT_NE(c.record, nullptr);
  looptest::ResetClose(c.peer);
  ASSERT_TRUE(SockWaitReadable(c.record));
  const std::string data = Pattern(1000);
  // The first send meets the reset, the ones after it a dead connection.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SockSend(c.record, data.data(), 1000), -1) << "send " << i;
  u32 kind = 0, code = 0;
  SockGetError(c.record, &kind, &code);
  EXPECT_EQ(kind, SOCK_ERROR_IO);
  EXPECT_TRUE(code == PLAT_WSAECONNRESET || code == PLAT_WSAECONNABORTED) << code;
  char buf[8];
  EXPECT_LE(SockRecv(c.record, buf, sizeof(buf)), 0);

  // A reset seen first by a receive.
  Connection d = Connect(listener);
  ASSERT_NE(d.record, nullptr);
  looptest::ResetClose(d.peer);
  ASSERT_TRUE(SockWaitReadable(d.record));
  EXPECT_EQ(SockRecv(d.record, buf, sizeof(buf)), -1);
  SockGetError(d.record, &kind, &code);
  EXPECT_EQ(code, PLAT_WSAECONNRESET);
  EXPECT_EQ(SockSend(d.record, data.data(), 1000), -1);
  SockClose(c.record);
  SockClose(d.record);
}

TEST_F(Sock, UnlockedSendTimeOutClosesTheConnection) {
  Listener listener;
  Connection c = Connect(listener);
  ASSERT_NE(c.record, nullptr);
  looptest::SetReceiveBuffer(c.peer, 256 << 10);
  // Fill every buffer without waiting, then wait in blocking mode.
  ASSERT_EQ(SockEnableNonBlocking(c.record), 0);
  const std::string chunk = Pattern(65536);
  SockLock(c.record);
  // Until it takes nothing, even after a pause in which queued bytes move on.
  for (bool took = true; took;) {
    took = false;
    while (SockSendUnlocked(c.record, chunk.data(), static_cast<i32>(chunk.size())) > 0) took = true;
    while (SockSendUnlocked(c.record, chunk.data(), 1) > 0) took = true;
    PlatSleep(50);
  }
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAEWOULDBLOCK);
  EXPECT_NE(c.record->socket, PLAT_INVALID_SOCKET);  // a would-block closes nothing
  // A socket that takes nothing at all is a would-block for SockSend too.
  EXPECT_EQ(SockSend(c.record, "y", 1), 0);
  u32 kind = 0, code = 0;
  SockGetError(c.record, &kind, &code);
  EXPECT_EQ(kind, SOCK_ERROR_NONE);
  EXPECT_EQ(code, PLAT_WSAEWOULDBLOCK);
  ASSERT_EQ(SockDisableNonBlocking(c.record), 0);
  EXPECT_EQ(SockSendUnlocked(c.record, chunk.data(), 1000), -1);
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAETIMEDOUT);
  EXPECT_EQ(c.record->socket, PLAT_INVALID_SOCKET);
  EXPECT_EQ(c.record->connected, 0u);
  SockUnlock(c.record);

  // Later calls fail on the closed record instead of touching a stale socket.
  EXPECT_EQ(SockSend(c.record, "z", 1), -1);
  char buf[4];
  EXPECT_EQ(SockRecv(c.record, buf, sizeof(buf)), -1);
  EXPECT_FALSE(SockWaitReadable(c.record));
  EXPECT_EQ(SockClose(c.record), 1);
  looptest::Close(c.peer);
}

TEST_F(Sock, ClosingRecordRefusesIo) {
  EXPECT_EQ(SockRecv(nullptr, nullptr, 0), 0);
  EXPECT_EQ(SockSend(nullptr, "a", 1), 0);
  EXPECT_FALSE(SockWaitReadable(nullptr));
  EXPECT_EQ(SockClose(nullptr), 0);
  Listener listener;
  Connection c = Connect(listener);
  ASSERT_NE(c.record, nullptr);
  c.record->closing = 1;
  char buf[4];
  EXPECT_EQ(SockRecv(c.record, buf, 4), 0);
  EXPECT_EQ(SockSend(c.record, "a", 1), 0);
  EXPECT_FALSE(SockWaitReadable(c.record));
  u32 kind = 9;
  SockGetError(c.record, &kind, nullptr);
  EXPECT_EQ(kind, SOCK_ERROR_NONE);
  SockClose(c.record);
  looptest::Close(c.peer);
}

// Finding the local address leaves every connection of the process open,
// also one no start of the socket layer holds (the online service's).
TEST_F(Sock, FindingTheLocalAddressEndsNoOtherConnection) {
  Listener listener;
  const PlatSocketHandle s = PlatSocketOpenTcp();
  ASSERT_NE(s, PLAT_INVALID_SOCKET);
  u32 loopback = 0;
  ASSERT_TRUE(PlatSocketParseDotted("127.0.0.1", &loopback));
  const PlatSockAddrIn to = PlatSocketAddress(loopback, listener.Port());
  ASSERT_EQ(PlatSocketConnect(s, &to), 0);
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_NE(SockGetLocalAddress(), nullptr);
  ASSERT_EQ(::send(peer, "x", 1, 0), 1);
  char got = 0;
  EXPECT_EQ(PlatSocketRecv(s, &got, 1), 1) << "the connection was ended";
  EXPECT_EQ(got, 'x');
  PlatSocketClose(s);
  looptest::Close(peer);
}

TEST_F(Sock, AddressTexts) {
  const char* dotted = "10.1.2.3";
  EXPECT_EQ(SockResolveHostToText(dotted), dotted);  // the same pointer, unchanged
  const char* resolved = SockResolveHostToText("localhost");
  ASSERT_NE(resolved, nullptr);
  EXPECT_STREQ(resolved, "127.0.0.1");
  EXPECT_EQ(SockResolveHostToText(nullptr), nullptr);

  // The local address goes into the same shared text.
  const char* local = SockGetLocalAddress();
  EXPECT_EQ(local, resolved);
  EXPECT_TRUE(PlatSocketParseDotted(local, nullptr)) << local;

  const char* text = SockAddressToText(0x0A00A8C0u);  // 192.168.0.10 in network order
  EXPECT_STREQ(text, "192.168.0.10");
  EXPECT_NE(text, resolved);
  EXPECT_STREQ(SockAddressToText(0xFFFFFFFFu), "255.255.255.255");
  EXPECT_EQ(SockAddressToText(0), text);
  EXPECT_STREQ(text, "0.0.0.0");
}

}  // namespace
