/*
 * Puts the receive path and the message queue under real threads. One test destroys a link while
 * its peer still floods it with frames; the other has three threads push into one queue while the
 * test thread pops, and checks the order within each pusher but not how the pushers interleave.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/VqQSSocket.h"
#include "QSSockPeer.h"

namespace {

using namespace qssocktest;

class QSSockStress : public LinkTest {};

// Destroying while the peer keeps sending ends the receive thread without a
// race on the object (run under the thread sanitizer).
TEST_F(QSSockStress, DestroyWhileReceivingIsClean) {
  for (int round = 0; round < 5; ++round) {
    Listener listener;
    Link link;
    Open(listener, link);
    std::atomic<bool> run{true};
    const int peer = link.peer;
    std::thread writer([&] {
      const std::string f = Frame(Message(100, round));
      while (run && looptest::SendAll(peer, f)) {
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QSSockDestroy(link.sock);
    // Link's destructor destroys whatever pointer it still holds, so this keeps it from destroying
    // the object twice.
    link.sock = nullptr;
    run = false;
    writer.join();  // our end is closed: a blocked send fails
    looptest::ResetClose(link.peer);
    link.peer = -1;
  }
}

TEST(QSSockStressQueue, PushersAndAPopperKeepOrderPerThread) {
  QSQueue queue;
  QSQueueInit(&queue);
  constexpr int kPerThread = 2000;
  std::vector<std::thread> pushers;
  for (int t = 0; t < 3; ++t)
    pushers.emplace_back([&queue, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Byte 0 names the pusher, the next two hold i low byte first: 300 goes as 0x2C, 0x01.
        const u8 m[3] = {static_cast<u8>(t), static_cast<u8>(i & 0xFF), static_cast<u8>(i >> 8)};
        QSQueuePush(&queue, m, 3);
      }
    });
  int next[3] = {0, 0, 0};
  int total = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (total < 3 * kPerThread && std::chrono::steady_clock::now() < end) {
    u8 m[3];
    // An empty queue gives 0, so the popper spins until the deadline.
    if (QSQueuePop(&queue, m, 3) != 3) continue;
    ASSERT_LT(m[0], 3);
    EXPECT_EQ(m[1] | (m[2] << 8), next[m[0]]++);
    ++total;
  }
  for (auto& p : pushers) p.join();
  EXPECT_EQ(total, 3 * kPerThread);
  QSQueueFree(&queue);
}

}  // namespace
