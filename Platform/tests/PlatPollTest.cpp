/*
 * Runs both ends of loopback connections in one process to check the server-side socket calls and
 * the two polling engines. A test makes a Server, connects a client, accepts the other end, then
 * sends data and looks at what a read or a poll reports. The poll engine is handed its list of
 * sockets on every call, while the epoll engine keeps registered sockets and must be armed again
 * after each report. Server closes the sockets it opened or accepted, and each poller is destroyed
 * by the test that made it.
 */
#include "Platform/PlatPoll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Platform/PlatError.h"
#include "Platform/PlatSocket.h"

namespace {

u32 Loopback() {
  u32 ip = 0;
  PlatSocketParseDotted("127.0.0.1", &ip);
  return ip;
}

// A non-blocking listener on a port the system picked, and a way to connect to it.
struct Server {
  PlatSocketHandle listener = PLAT_INVALID_SOCKET;
  u16 port = 0;
  // Holds both connected and accepted sockets, which the destructor closes. A test that closes one
  // itself must also take it out of the list.
  std::vector<PlatSocketHandle> opened;

  // Binding to port 0 lets the system pick a free port, so the real number has to be read back
  // after the bind. The listener is non-blocking so that Accept can retry instead of hanging when
  // no connection comes.
  Server() {
    listener = PlatSocketOpenTcp();
    PlatSocketSetReuseAddr(listener, true);
    const PlatSockAddrIn any = PlatSocketAddress(Loopback(), 0);
    EXPECT_EQ(PlatSocketBind(listener, &any), 0);
    EXPECT_EQ(PlatSocketListen(listener, 8), 0);
    PlatSocketSetNonBlocking(listener, true);
    PlatSockAddrIn local{};
    EXPECT_TRUE(PlatSocketGetSockName(listener, &local));
    port = PlatSocketAddressPort(&local);
  }
  ~Server() {
    for (PlatSocketHandle s : opened) PlatSocketClose(s);
    PlatSocketClose(listener);
  }
  PlatSocketHandle Connect() {
    const PlatSocketHandle s = PlatSocketOpenTcp();
    const PlatSockAddrIn to = PlatSocketAddress(Loopback(), port);
    // The system completes the connection into the listener's queue, so this returns before anyone
    // accepts, and a single thread can play both sides.
    EXPECT_EQ(PlatSocketConnect(s, &to), 0);
    opened.push_back(s);
    return s;
  }
  // Accepts, waiting a little for the connection to reach the listener.
  PlatSocketHandle Accept(PlatSockAddrIn* peer = nullptr) {
    // 500 tries with 2 ms between them wait about a second before giving up with
    // PLAT_INVALID_SOCKET.
    for (int i = 0; i < 500; ++i) {
      const PlatSocketHandle s = PlatSocketAccept(listener, peer, true);
      if (s != PLAT_INVALID_SOCKET) {
        opened.push_back(s);
        return s;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return PLAT_INVALID_SOCKET;
  }
};

TEST(PlatSocketServer, BindToPortZeroAcceptsWithThePeerAddress) {
  Server server;
  ASSERT_NE(server.port, 0);
  PlatSockAddrIn peer{};
  // No client has connected yet, so the non-blocking accept reports would-block.
  EXPECT_EQ(PlatSocketAccept(server.listener, &peer, true), PLAT_INVALID_SOCKET);
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAEWOULDBLOCK);

  const PlatSocketHandle c = server.Connect();
  const PlatSocketHandle a = server.Accept(&peer);
  ASSERT_NE(a, PLAT_INVALID_SOCKET);
  EXPECT_EQ(peer.address, Loopback());
  PlatSockAddrIn mine{};
  ASSERT_TRUE(PlatSocketGetSockName(c, &mine));
  // The port the server sees for its peer is the client's own local port, which ties the accepted
  // socket to this connection.
  EXPECT_EQ(PlatSocketAddressPort(&peer), PlatSocketAddressPort(&mine));
  // The accepted socket is non-blocking: an empty read reports would-block.
  char b;
  EXPECT_EQ(PlatSocketRecv(a, &b, 1), -1);
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAEWOULDBLOCK);
}

TEST(PlatSocketServer, TestHooksFailOneAcceptAndShortenSends) {
  Server server;
  const PlatSocketHandle c = server.Connect();
  // The failure comes although a connection is waiting. That connection stays in the queue, so the
  // Accept below still gets it.
  PlatSocketTestFailNextAccept(PLAT_WSAEMFILE);
  EXPECT_EQ(PlatSocketAccept(server.listener, nullptr, true), PLAT_INVALID_SOCKET);
  EXPECT_EQ(PlatGetLastError(), PLAT_WSAEMFILE);
  const PlatSocketHandle a = server.Accept();  // only once
  ASSERT_NE(a, PLAT_INVALID_SOCKET);

  const char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  PlatSocketTestLimitSend(3);
  EXPECT_EQ(PlatSocketSend(c, data, 10), 3);
  EXPECT_EQ(PlatSocketSendNoWait(c, data + 3, 7), 3);
  // A limit of 0 lifts the limit; it does not block sending. The ten bytes therefore go out as 3,
  // 3 and 4.
  PlatSocketTestLimitSend(0);
  EXPECT_EQ(PlatSocketSend(c, data + 6, 4), 4);
  char got[10] = {};
  int have = 0;
  // A stream may hand over the bytes in other pieces than they were sent, so reads are added up
  // until all ten are there. The socket is non-blocking, hence the short sleep when nothing has
  // arrived.
  for (int i = 0; i < 500 && have < 10; ++i) {
    const int n = PlatSocketRecv(a, got + have, 10 - have);
    if (n > 0) have += n;
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(have, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], i);
}

TEST(PlatPollEngine, PollReportsReadableSocketsAndWakes) {
  Server server;
  PlatPoller* p = PlatPollCreate(PLAT_POLL_ENGINE_POLL);
  ASSERT_NE(p, nullptr);
  const PlatSocketHandle c = server.Connect();
  const PlatSocketHandle a = server.Accept();
  PlatPollItem items[2] = {{server.listener, PLAT_POLL_READ, 0, 0}, {a, PLAT_POLL_READ, 0, 0}};
  // Starting from true shows that the call writes false itself when there was no wake.
  bool woken = true;
  EXPECT_EQ(PlatPollSockets(p, items, 2, 0, &woken), 0);
  EXPECT_FALSE(woken);

  ASSERT_EQ(PlatSocketSend(c, "x", 1), 1);
  EXPECT_EQ(PlatPollSockets(p, items, 2, 2000, &woken), 1);
  // The listener's only connection was already accepted, so it has nothing to report, and only the
  // second item counts.
  EXPECT_EQ(items[0].revents, 0u);
  EXPECT_EQ(items[1].revents, PLAT_POLL_READ);

  // A wake from another thread ends a long wait at once, and is consumed.
  PlatPollItem quiet[1] = {{server.listener, PLAT_POLL_READ, 0, 0}};
  std::thread waker([p] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PlatPollWake(p);
  });
  const auto t0 = std::chrono::steady_clock::now();
  // The result is 0 because a wake is not a ready socket; it shows only in woken.
  EXPECT_EQ(PlatPollSockets(p, quiet, 1, 20000, &woken), 0);
  waker.join();
  EXPECT_TRUE(woken);
  // The wake comes after about 20 ms and the timeout after 20 s, so a limit of 10 s tells them
  // apart even on a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  EXPECT_EQ(PlatPollSockets(p, quiet, 1, 0, &woken), 0);
  EXPECT_FALSE(woken);

  // A closed peer shows as readable, so the read that follows reports it.
  PlatSocketClose(c);
  // The client was the first socket opened. Taking it out keeps the destructor from closing it
  // again, when its number might already belong to another socket.
  server.opened.erase(server.opened.begin());
  EXPECT_EQ(PlatPollSockets(p, items + 1, 1, 2000, &woken), 1);
  char b[4];
  // The byte sent earlier was polled but never read, so it comes out first; the next read returns
  // 0 for the end of the stream.
  EXPECT_EQ(PlatSocketRecv(a, b, 4), 1);
  EXPECT_EQ(PlatSocketRecv(a, b, 4), 0);

  // One socket above the maximum is refused with -1, while exactly the maximum is accepted, even
  // with the same listener in every place.
  std::vector<PlatPollItem> many(PLAT_POLL_MAX_SOCKETS + 1, PlatPollItem{server.listener, PLAT_POLL_READ, 0, 0});
  EXPECT_EQ(PlatPollSockets(p, many.data(), static_cast<int>(many.size()), 0, &woken), -1);
  EXPECT_EQ(PlatPollSockets(p, many.data(), PLAT_POLL_MAX_SOCKETS, 0, &woken), 0);
  PlatPollDestroy(p);
}

TEST(PlatPollEngine, EpollReadinessFiresOnceUntilArmedAgain) {
  Server server;
  PlatPoller* p = PlatPollCreate(PLAT_POLL_ENGINE_EPOLL);
  ASSERT_NE(p, nullptr);
  const PlatSocketHandle c = server.Connect();
  const PlatSocketHandle a = server.Accept();
  ASSERT_EQ(PlatPollAdd(p, a, 77, PLAT_POLL_READ), 0);
  EXPECT_EQ(PlatPollAdd(p, a, 77, PLAT_POLL_READ), -1);  // already there
  PlatPollItem out[4];
  bool woken = false;
  EXPECT_EQ(PlatPollReady(p, out, 4, 0, &woken), 0);

  ASSERT_EQ(PlatSocketSend(c, "ab", 2), 2);
  ASSERT_EQ(PlatPollReady(p, out, 4, 2000, &woken), 1);
  EXPECT_EQ(out[0].key, 77u);
  EXPECT_TRUE(out[0].revents & PLAT_POLL_READ);
  // Still unread, but one-shot: nothing more until armed.
  EXPECT_EQ(PlatPollReady(p, out, 4, 0, &woken), 0);
  // Arming replaces both the key and the events. The two unread bytes are reported again although
  // nothing new arrived, and the socket is writable too because its send buffer is empty.
  ASSERT_EQ(PlatPollArm(p, a, 78, PLAT_POLL_READ | PLAT_POLL_WRITE), 0);
  ASSERT_EQ(PlatPollReady(p, out, 4, 2000, &woken), 1);
  EXPECT_EQ(out[0].key, 78u);
  EXPECT_EQ(out[0].revents & (PLAT_POLL_READ | PLAT_POLL_WRITE), PLAT_POLL_READ | PLAT_POLL_WRITE);

  // The socket has not been armed since its last report, so only the wake can end the wait below
  // before its 20 s are over.
  PlatPollWake(p);
  EXPECT_EQ(PlatPollReady(p, out, 4, 20000, &woken), 0);
  EXPECT_TRUE(woken);
  ASSERT_EQ(PlatPollRemove(p, a), 0);
  // A removed socket is no longer registered, so it cannot be armed; it would have to be added
  // again.
  EXPECT_EQ(PlatPollArm(p, a, 78, PLAT_POLL_READ), -1);
  // Engines refuse each other's calls.
  EXPECT_EQ(PlatPollSockets(p, out, 1, 0, &woken), -1);
  PlatPollDestroy(p);
}

}  // namespace
