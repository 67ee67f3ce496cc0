// The client transport's threads against a server that never stops sending.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/tests/LoopbackPeer.h"
#include "Platform/PlatThread.h"
#include "net/SRC/Client.h"

namespace {

using Bytes = std::vector<u8>;

// A stream of frames, each holding a run of numbered 0x1B messages.
std::string Frames(int count, int* next) {
  std::string out;
  for (int f = 0; f < count; ++f) {
    Bytes plain;
    for (int m = 0; m < 100; ++m, ++*next) {
      plain.push_back(0x1B);
      plain.push_back(static_cast<u8>(*next));
      plain.push_back(static_cast<u8>(*next >> 8));
    }
    u8 frame[NET_FRAME_BUILD_ROOM];
    u32 start = 0;
    const u32 n = NetFrameBuild(frame, plain.data(), static_cast<u32>(plain.size()), &start);
    out.append(reinterpret_cast<const char*>(frame + start), n);
  }
  return out;
}

// Close while the receive thread is busy cutting: it joins the thread before
// anything is freed, and whatever was popped came in order. The sender keeps
// at most a bounded lead over the reader: the transport queues all it gets,
// and a slow, loaded machine would otherwise pile up gigabytes of messages.
TEST(NetClientStress, CloseDuringABusyReceive) {
  HuffmanInit();
  for (int round = 0; round < 12; ++round) {
    looptest::Listener listener;
    NetClient client(listener.Port());
    ASSERT_EQ(client.Start(NET_MODE_SOCKETS, "127.0.0.1"), 1);
    i32 state = NET_CONNECT_PENDING;
    while (state == NET_CONNECT_PENDING) state = client.WaitConnected();
    ASSERT_EQ(state, NET_CONNECT_DONE);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> popped{0};
    // Busy, but within what the client's queues take (past their bound the
    // connection would end).
    constexpr int kMaxLead = static_cast<int>(NET_CLIENT_QUEUE_MAX_MESSAGES / 2);
    std::thread sender([&] {
      int next = 0;
      if (!looptest::SendAll(peer, std::string("\xAF\x01", 2))) return;
      while (!stop.load()) {
        if (next - popped.load() > kMaxLead) {
          std::this_thread::yield();
          continue;
        }
        if (!looptest::SendAll(peer, Frames(20, &next))) break;
      }
    });
    int expected = 0;
    u8 buffer[NET_MAX_MESSAGE];
    for (int pops = 0; pops < 200 + round * 300;) {
      const i32 n = client.PopGameMessage(buffer, sizeof(buffer));
      if (n < 0) {
        std::this_thread::yield();
        continue;
      }
      ASSERT_EQ(n, 3);
      ASSERT_EQ(buffer[1] | buffer[2] << 8, expected & 0xFFFF);
      ++expected;
      ++pops;
      popped.store(expected);
    }
    EXPECT_TRUE(client.IsConnected());
    client.Close();
    EXPECT_FALSE(client.IsConnected());
    stop.store(true);
    shutdown(peer, SHUT_RDWR);  // ends a send in progress
    sender.join();
    looptest::Close(peer);
  }
}

// Many transports at once, each started and closed from its own thread.
TEST(NetClientStress, TransportsAreIndependent) {
  HuffmanInit();
  looptest::Listener listener;
  constexpr int kClients = 8;
  std::vector<std::thread> threads;
  std::atomic<int> connected{0};
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&] {
      NetClient client(listener.Port());
      client.Start(NET_MODE_SOCKETS, "127.0.0.1");
      i32 state = NET_CONNECT_PENDING;
      while (state == NET_CONNECT_PENDING) state = client.WaitConnected();
      if (state == NET_CONNECT_DONE) connected.fetch_add(1);
      PlatSleep(20);
      client.Close();
    });
  }
  std::vector<int> peers;
  for (int i = 0; i < kClients; ++i) {
    const int p = listener.Accept();
    if (p >= 0) peers.push_back(p);
  }
  for (std::thread& t : threads) t.join();
  for (int p : peers) looptest::Close(p);
  EXPECT_EQ(connected.load(), kClients);
}

}  // namespace
