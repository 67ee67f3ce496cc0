// The far end of a framed connection for the framing tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "Corbel/Src/VqQSSocket.h"
#include "LoopbackPeer.h"

namespace qssocktest {

using looptest::Listener;

inline std::string Frame(const std::string& message) {
  const size_t length = message.size() + 2;
  std::string f;
  f += static_cast<char>(length & 0xFF);
  f += static_cast<char>(length >> 8);
  return f + message;
}

inline std::string Message(size_t n, int seed) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + seed * 11 + 1) & 0xFF);
  return s;
}

// A connected object and the peer's end of it.
struct Link {
  QSSocket* sock = nullptr;
  int peer = -1;
  ~Link() {
    QSSockDestroy(sock);
    if (peer >= 0) looptest::Close(peer);
  }
};

inline void Open(Listener& listener, Link& link, const char* name = "tst") {
  link.sock = QSSockCreate("127.0.0.1", listener.Port(), name);
  ASSERT_NE(link.sock, nullptr);
  QSSockConnect(link.sock);
  ASSERT_NE(QSSockGetSocket(link.sock), nullptr);
  link.peer = listener.Accept();
  ASSERT_GE(link.peer, 0);
}

// The next queued message, waiting up to two seconds.
inline std::string Next(QSSocket* sock) {
  u8 buffer[QSSOCK_RECEIVE_BUFFER];
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    const u32 n = QSSockPopMessage(sock, buffer, sizeof(buffer));
    if (n) return std::string(reinterpret_cast<char*>(buffer), n);
    QSSockWaitMessage(sock, 50);
  }
  return "<none>";
}

inline bool ClosedWithin(QSSocket* sock, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    SockRecord* base = QSSockGetSocket(sock);
    if (!base || !base->connected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Sends from a peer that vanishes must not end the program.
class LinkTest : public testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_DFL);
    ASSERT_TRUE(SockStartup());
  }
};

}  // namespace qssocktest
