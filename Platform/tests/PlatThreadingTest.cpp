/*
 * Checks events, threads, the last-error value, the critical section and the clock, mostly by
 * running a second thread against the main one. Short waits are expected to run out, while the
 * 5000 ms ones should end early once the other side acts. The clock test swaps a process-wide
 * source and must put it back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Platform/PlatError.h"
#include "Platform/PlatEvent.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"

namespace {

TEST(PlatEvent, ManualAndAutoReset) {
  PlatEvent manual(true, false);
  EXPECT_FALSE(manual.Wait(0));
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));  // stays set
  manual.Reset();
  EXPECT_FALSE(manual.Wait(10));

  PlatEvent autoReset(false, true);
  EXPECT_TRUE(autoReset.Wait(0));
  EXPECT_FALSE(autoReset.Wait(0));  // consumed by the first waiter
}

TEST(PlatEvent, WaitEndsWhenAnotherThreadSets) {
  PlatEvent ev(false, false);
  std::thread t([&] {
    PlatSleep(20);
    ev.Set();
  });
  EXPECT_TRUE(ev.Wait(5000));
  t.join();
  PlatEvent a, b;
  PlatEvent* both[2] = {&a, &b};
  b.Set();
  // The result is the index of the event that is set, or -1 when the time runs out.
  EXPECT_EQ(PlatEventWaitAny(both, 2, 100), 1);
  b.Reset();
  EXPECT_EQ(PlatEventWaitAny(both, 2, 10), -1);
}

TEST(PlatThread, TimedJoinLeavesARunningThreadAlone) {
  // Static because the thread function captures nothing and so could not reach a local.
  static PlatEvent release;
  release.Reset();
  PlatThread* t = PlatThreadStart([](void*) { release.Wait(); }, nullptr, "test");
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(PlatThreadJoin(t, 20));
  EXPECT_FALSE(PlatThreadHasEnded(t));
  release.Set();
  EXPECT_TRUE(PlatThreadJoin(t, 5000));
}

TEST(PlatLastError, IsPerThread) {
  PlatSetLastError(5);
  std::thread t([] {
    EXPECT_EQ(PlatGetLastError(), 0u);
    PlatSetLastError(87);
  });
  t.join();
  EXPECT_EQ(PlatGetLastError(), 5u);
}

TEST(PlatCritSect, IsRecursive) {
  PlatCritSect cs;
  cs.Enter();
  // The owner's second entry nests, so one hold remains after the first Leave and the other thread
  // is refused.
  EXPECT_TRUE(cs.TryEnter());
  cs.Leave();
  std::atomic<bool> other{false};
  std::thread t([&] { other = cs.TryEnter(); });
  t.join();
  EXPECT_FALSE(other.load());
  cs.Leave();
}

std::atomic<u64> gFakeMs{0};
u64 FakeClock() { return gFakeMs.load(); }

TEST(PlatTime, TickWrapsAt32Bits) {
  // This is 16 ms before the wrap; adding 32 gives 0x100000010, whose low 32 bits are 0x10.
  gFakeMs = 0xFFFFFFF0ull;
  PlatSetClockSource(FakeClock);
  u32 before = PlatGetTickCount();
  gFakeMs += 0x20;
  u32 after = PlatGetTickCount();
  EXPECT_EQ(before, 0xFFFFFFF0u);
  EXPECT_EQ(after, 0x10u);
  EXPECT_EQ(static_cast<u32>(after - before), 0x20u);  // differences stay right across the wrap
  EXPECT_EQ(PlatMonotonicMs(), 0x100000010ull);
  EXPECT_EQ(PlatQueryPerformanceCounter(), 0x100000010ull * 10000);
  PlatSetClockSource(nullptr);
  EXPECT_GT(PlatMonotonicMs(), 0u);
}

}  // namespace
