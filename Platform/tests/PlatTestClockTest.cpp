#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Platform/PlatInput.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqTest.h"

namespace {

class PlatTestClock : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
  }
  void TearDown() override {
    PlatTestClockEnable(false);
    PlatMsgReset();
    PlatLayerSetHeadless(false);
  }
};

PlatLResult Quiet(PlatHwnd, u32, PlatWParam, PlatLParam) { return 0; }

TEST_F(PlatTestClock, OnlyTheMainThreadsSleepsMoveEveryClock) {
  u64 t0 = PlatMonotonicMs();
  u64 p0 = PlatQueryPerformanceCounter();
  u32 k0 = PlatGetTickCount();
  PlatSleep(250);
  EXPECT_EQ(PlatMonotonicMs(), t0 + 250);
  EXPECT_EQ(PlatGetTickCount(), k0 + 250);
  EXPECT_EQ(PlatQueryPerformanceCounter(), p0 + 250 * (PLAT_PERF_FREQUENCY / 1000));
  EXPECT_EQ(PlatMonotonicNs(), (t0 + 250) * 1000000ull);
  // A loop that yields until the tick moves ends.
  u32 k1 = PlatGetTickCount();
  int spins = 0;
  while (PlatGetTickCount() - k1 < 10 && spins < 1000) {
    PlatSleep(0);
    ++spins;
  }
  EXPECT_EQ(spins, 10);
  EXPECT_NE(t0, 0u);  // callers take a zero tick for "never"
}

TEST_F(PlatTestClock, AnotherThreadsSleepWaitsForTheMainThread) {
  std::atomic<bool> woke{false};
  u64 start = PlatMonotonicMs();
  std::atomic<u64> sawAt{0};
  std::thread sleeper([&] {
    PlatSleep(100);
    sawAt = PlatMonotonicMs();
    woke = true;
  });
  // However long real time runs, the sleeper waits for the clock.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(woke.load());
  EXPECT_EQ(PlatMonotonicMs(), start);
  PlatSleep(60);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(woke.load());
  PlatSleep(60);
  sleeper.join();
  EXPECT_TRUE(woke.load());
  EXPECT_GE(sawAt.load(), start + 100);
}

TEST_F(PlatTestClock, SwitchingItOffReleasesTheSleepers) {
  std::thread sleeper([] { PlatSleep(1000000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  PlatTestClockEnable(false);
  sleeper.join();  // would hang if the sleeper still waited for the clock
}

TEST_F(PlatTestClock, WaitsForAMessageJumpToTheNextScriptedEvent) {
  PlatInputSetScript({{500, PLAT_INPUT_MOVE, 3, 4, }, {2000, PLAT_INPUT_CLOSE, 0, 0}});
  PlatHwnd w = PlatWindowCreateEx(nullptr, "t", PLAT_WS_POPUP, 0, 0, 0, 10, 10, Quiet);
  ASSERT_NE(w, 0u);
  u64 created = PlatMonotonicMs();

  // A timed wait that ends before the event moves the clock to its end.
  EXPECT_FALSE(PlatWaitMessage(200));
  EXPECT_EQ(PlatMonotonicMs(), created + 200);
  PlatMsg m{};
  ASSERT_TRUE(PlatGetMessage(&m));
  EXPECT_EQ(m.message, PLAT_WM_MOUSEMOVE);
  EXPECT_EQ(m.lparam, 3 | 4 << 16);
  EXPECT_EQ(PlatMonotonicMs(), created + 500);
  EXPECT_EQ(m.time, static_cast<u32>(created + 500));
  EXPECT_TRUE(PlatWaitMessage(5000));
  EXPECT_EQ(PlatMonotonicMs(), created + 2000);
  ASSERT_TRUE(PlatGetMessage(&m));
  EXPECT_EQ(m.message, PLAT_WM_CLOSE);
  // Nothing left: a timed wait runs out on the clock alone.
  EXPECT_FALSE(PlatWaitMessage(40));
  EXPECT_EQ(PlatMonotonicMs(), created + 2040);
}

}  // namespace
