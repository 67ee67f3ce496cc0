/*
 * Three threads post numbered messages and record statuses while the test's thread pops, and each
 * message must come out in its poster's order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "net/Gh/GhMessQueue.h"

namespace {

// Network threads post and record while the interface thread takes.
TEST(GhStatusStress, PostersAndATakerLoseNothing) {
  GhStatusInit();
  constexpr u32 kPerThread = 3000;
  // Holds the posters until all three exist, so that they really overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> posters;
  for (u32 t = 0; t < 3; ++t)
    posters.emplace_back([&go, t] {
      while (!go) std::this_thread::yield();
      for (u32 i = 0; i < kPerThread; ++i) {
        u8 m[8];
        std::memcpy(m, &t, 4);
        std::memcpy(m + 4, &i, 4);
        GhPostMessage(t, m, sizeof(m));
        GhSetStatusIfNone(0x0C);
        if (i % 100 == 0) GhLogPrintf("poster %u at %u", t, i);
      }
    });
  go = true;
  u32 next[3] = {0, 0, 0};
  u32 total = 0;
  while (total < 3 * kPerThread) {
    u32 kind = 0;
    u8 buffer[GH_MESSAGE_DATA];
    if (GhPopMessage(&kind, buffer) != 8) {
      // An empty queue is used to take the status, which frees the record for the posters' next
      // conditional set.
      GhStatusRecord r{};
      GhTakeStatus(&r);
      continue;
    }
    u32 t, i;
    std::memcpy(&t, buffer, 4);
    std::memcpy(&i, buffer + 4, 4);
    ASSERT_EQ(t, kind);
    ASSERT_EQ(i, next[t]++);
    ++total;
  }
  // Posters may still be recording or logging after their last message is popped, so they are
  // joined before the shutdown.
  for (auto& p : posters) p.join();
  GhStatusShutdown();
}

}  // namespace
