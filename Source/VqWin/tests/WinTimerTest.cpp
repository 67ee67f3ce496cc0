// The timer control: one-shot firing by whole seconds, the shared schedule of
// repeating timers, the Space key, and the factory's row.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinMain.h"

namespace {

u64 gNow = 0;
u64 Clock() { return gNow; }

std::vector<ControlRecord*> gFired;
u32 Fired(ControlRecord* c, MSGPARAMS*) {
  gFired.push_back(c);
  return 1;
}

class WinTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 0;
    gFired.clear();
    PlatSetClockSource(Clock);
    VqWinTimerResetSchedule();
  }
  void TearDown() override {
    for (ControlRecord* c : made_) VqWinDestroyControl(&c);
    VqWinFreeDeadControls();
    PlatSetClockSource(nullptr);
  }
  // Made through the factory, as the menus' tables make it.
  ControlRecord* Make(u32 interval) {
    ControlCreateInfo info{};
    info.word[0] = VqWIN_TIMER;
    info.word[1] = interval;
    info.word[8] = reinterpret_cast<std::uintptr_t>(VqWinClickSlot(Fired));
    ControlRecord* c = VqWinCreateControl(&info);
    made_.push_back(c);
    return c;
  }
  // The tick reads the wrapping 32-bit clock.
  void At(u64 ms) { gNow = ms; }

 private:
  std::vector<ControlRecord*> made_;
};

TEST_F(WinTimer, FactoryRowMakesAnInvisibleNeverHitTimer) {
  At(1234);
  ControlRecord* c = Make(3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->eType, VqWIN_TIMER);
  EXPECT_EQ(reinterpret_cast<WinTimerRecord*>(c)->nInterval, 3);
  EXPECT_EQ(reinterpret_cast<WinTimerRecord*>(c)->dwStartTick, PlatGetTickCount());
  EXPECT_EQ(c->dwFlags, VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE);
  EXPECT_EQ(c->pfDraw, nullptr);
  EXPECT_EQ(c->pfMouseDown, nullptr);
  EXPECT_EQ(c->pfMouseUp, nullptr);
  EXPECT_EQ(c->nWidth | c->nHeight | c->nX | c->nY, 0);
  EXPECT_EQ(c->pfTick, VqWinTimerTickOnce);
}

// Whole seconds are compared, not milliseconds: interval 8 made at 1.5 s
// fires at 10 s (10 - 1 = 9 > 8), and from then on at every tick.
TEST_F(WinTimer, OneShotFiresByWholeSecondsAndKeepsFiring) {
  At(1500);
  ControlRecord* t = Make(8);
  struct Case {
    u64 at;
    size_t fired;
  } cases[] = {{1500, 0}, {9000, 0}, {9999, 0}, {10000, 1}, {10001, 2}, {60000, 3}};
  for (const Case& c : cases) {
    At(c.at);
    t->pfTick(t);
    EXPECT_EQ(gFired.size(), c.fired) << c.at;
  }
  ASSERT_FALSE(gFired.empty());
  EXPECT_EQ(gFired.front(), t);
}

TEST_F(WinTimer, OneShotIsSilentWhileHiddenOrDisabledAndOverAWrappedTick) {
  At(0);
  ControlRecord* t = Make(1);
  At(5000);
  VqWinSetControlVisible(t, 0);
  t->pfTick(t);
  VqWinSetControlVisible(t, 1);
  VqWinSetControlEnabled(t, 0);
  t->pfTick(t);
  EXPECT_TRUE(gFired.empty());
  VqWinSetControlEnabled(t, 1);
  t->pfTick(t);
  EXPECT_EQ(gFired.size(), 1u);

  // Made just before the 32-bit tick wraps: the unsigned difference is
  // huge right after the wrap, so it fires (the count is never negative).
  gFired.clear();
  At(0xFFFFFFFFull - 500);
  ControlRecord* w = Make(2);
  At(0xFFFFFFFFull - 10);
  w->pfTick(w);
  EXPECT_TRUE(gFired.empty());
  At(0x100000000ull + 10);
  w->pfTick(w);
  EXPECT_EQ(gFired.size(), 1u);
}

// One next-fire time for all: the first repeating tick fires at once and the
// timer ticked first takes every slot.
TEST_F(WinTimer, RepeatingTimersShareOneSchedule) {
  At(100);
  ControlRecord* a = Make(250);
  ControlRecord* b = Make(250);
  VqWinTimerSetRepeating(a);
  VqWinTimerSetRepeating(b);
  EXPECT_EQ(a->pfTick, VqWinTimerTickRepeat);
  for (u64 ms = 100; ms <= 1100; ms += 50) {
    At(ms);
    a->pfTick(a);
    b->pfTick(b);
  }
  // 100, 350, 600, 850, 1100.
  EXPECT_EQ(gFired, std::vector<ControlRecord*>(5, a));
}

TEST_F(WinTimer, SpaceKeyDownFiresEarlyUnlessSwitchedOff) {
  ControlRecord* t = Make(30);
  struct Case {
    u32 message;
    u32 key;
    u32 result;
  } cases[] = {
      {PLAT_WM_KEYDOWN, PLAT_VK_SPACE, 1},
      {PLAT_WM_CHAR, PLAT_VK_SPACE, 0},
      {PLAT_WM_KEYDOWN, 0x0D, 0},
  };
  for (bool repeating : {false, true}) {
    if (repeating) VqWinTimerSetRepeating(t);
    for (const Case& c : cases) {
      gFired.clear();
      MSGPARAMS m{};
      m.message = c.message;
      m.wparam = c.key;
      ASSERT_NE(t->pfKeyDown, nullptr);
      EXPECT_EQ(t->pfKeyDown(t, &m), c.result) << c.message << " " << c.key;
      EXPECT_EQ(gFired.size(), c.result);
    }
  }
  VqWinTimerDisableSkipKey(t);
  EXPECT_EQ(t->pfKeyDown, nullptr);
}

TEST_F(WinTimer, WrongRecordHalts) {
  ControlRecord other{};
  other.eType = VqWIN_BUTTON;
  EXPECT_DEATH(VqWinTimerSetRepeating(&other), "");
  EXPECT_DEATH(VqWinTimerTickOnce(nullptr), "");
}

}  // namespace
