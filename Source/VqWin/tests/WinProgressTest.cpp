// The progress bar: the fill as a fraction of the width drawn downward from
// its y, unclamped fractions, and the NaN and 32-bit guards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinPalette.h"
#include "VqWin/Src/VqWinScrollbar.h"
#include "VqWin/Src/VqWinState.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// The defaulted equality lets a test compare a whole recorded rectangle, colour and mode included,
// in one EXPECT_EQ.
struct Fill {
  i32 left, top, right, bottom;
  u8 color;
  u32 mode;
  bool operator==(const Fill&) const = default;
};
std::vector<Fill> gFills;
// Takes the place of the renderer's filled-rectangle call, so each fill becomes an entry in
// gFills.
void FillNote(i32 l, i32 t, i32 r, i32 b, u8 color, u32 mode) { gFills.push_back({l, t, r, b, color, mode}); }

RendererInterface gRenderer;

class WinProgress : public testing::Test {
 protected:
  void SetUp() override {
    sgtWindowData = WindowData{};
    gFills.clear();
    // Works on a copy, so replacing one entry leaves the shared recording renderer as it was for
    // other tests.
    gRenderer = *vqgfxtest::RecordingRenderer();
    gRenderer.DrawFilledRect = FillNote;
    vqgfxtest::InstallRenderer(1, &gRenderer);
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
  }
  // Each pass has to take the returned control off the live list, or the loop would not end.
  void TearDown() override {
    while (ControlRecord* c = VqWinGetLiveControls()) VqWinControlUnregister(c);
    VqWinFreeDeadControls();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
  }
  // Words not set here stay zero, so the bar is made without a click callback.
  ControlRecord* Make(i32 x, i32 y, i32 w, i32 h) {
    ControlCreateInfo info{};
    info.word[0] = VqWIN_PROGRESSBAR;
    info.word[1] = static_cast<std::uintptr_t>(x);
    info.word[2] = static_cast<std::uintptr_t>(y);
    info.word[3] = static_cast<std::uintptr_t>(w);
    info.word[4] = static_cast<std::uintptr_t>(h);
    return VqWinCreateControl(&info);
  }
};

TEST_F(WinProgress, FillsTheFractionOfItsWidthDownwardFromY) {
  ControlRecord* bar = Make(340, 420, 200, 10);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->eType, VqWIN_PROGRESSBAR);
  EXPECT_EQ(reinterpret_cast<WinProgressBarRecord*>(bar)->fValue, 0.0f);
  EXPECT_EQ(bar->pfMouseDown, nullptr);
  const u8 red = VqWinGetNearestPaletteIndex(255, 0, 0);
  constexpr i32 kMax = std::numeric_limits<i32>::max();
  struct Case {
    float value;
    bool drawn;
    // The expected right edge is 340 plus the truncated product of 200 and the value: 0.999 gives
    // 199.8, so 340 + 199 = 539.
    i32 right;
  } cases[] = {
      {0.5f, true, 440},   {1.5f, true, 640},   // not clamped to the width
      {0.999f, true, 539}, {0.0f, true, 340},   // truncated; an empty fill
      {-0.5f, false, 0},   {-INFINITY, false, 0},
      {NAN, false, 0},     {1e30f, true, kMax}, {INFINITY, true, kMax},  // stops at the 32-bit edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    gFills.clear();
    EXPECT_EQ(VqWinProgressBarSetValue(bar, c.value), 1u);
    bar->pfDraw(bar);
    // Negative values and NaN must record no rectangle at all, while 0 still records one whose
    // left and right are both 340.
    if (!c.drawn) {
      EXPECT_TRUE(gFills.empty());
      continue;
    }
    ASSERT_EQ(gFills.size(), 1u);
    // The bottom is 420 + 10 = 430, so y is the top edge of the fill.
    EXPECT_EQ(gFills[0], (Fill{340, 420, c.right, 430, red, 5}));
  }
  // Half is a value that drew above, so an empty list below can only come from the hidden or
  // disabled state.
  VqWinProgressBarSetValue(bar, 0.5f);
  gFills.clear();
  VqWinSetControlVisible(bar, 0);
  bar->pfDraw(bar);
  // Shown again first, so that the second draw tests the disabled state alone.
  VqWinSetControlVisible(bar, 1);
  VqWinSetControlEnabled(bar, 0);
  bar->pfDraw(bar);
  EXPECT_TRUE(gFills.empty());
}

// Each death statement runs in a child process, so the halt does not end the test; the empty
// pattern accepts any message.
TEST_F(WinProgress, WrongRecordHalts) {
  ControlRecord image{};
  image.eType = VqWIN_IMAGE;
  EXPECT_DEATH(VqWinProgressBarSetValue(&image, 0.5f), "");
  EXPECT_DEATH(VqWinProgressBarDraw(nullptr), "");
}

}  // namespace
