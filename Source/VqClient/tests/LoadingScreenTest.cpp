// The loading screen: its picture's frames, the progress bar of network
// games, the end that brings the act palette back, and the memory budget.
#include "UIPanelKit.h"

#include <algorithm>

#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/LoadingScreen.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPCel.h"

namespace {

class LoadingScreen : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqGfxSetTimeSource([] { return 0.0; }, [](u32) {});
    m_type = ClientGetSettings().gameType;
  }
  void TearDown() override {
    UILoadingScreenEnd();
    ClientGetSettings().gameType = m_type;
    VqGfxSetTimeSource(nullptr, nullptr);
    UIPanelKit::TearDown();
  }
  // The frames of the loading picture drawn since the last clear.
  u32 m_type = 0;
  static std::vector<std::string> PictureDraws() { return Drawn("DATA\\GLOBAL\\UI\\Loading\\Loadingscreen"); }
};

TEST_F(LoadingScreen, TheFramesAdvanceAndStayOnTheLast) {
  UILoadingScreenStart();
  ASSERT_EQ(UILoadingScreenIsActive(), 1u);
  ASSERT_NE(UILoadingScreenGetPicture(), nullptr);
  ASSERT_EQ(VqCMPCelFileGetFramesPerDir(UILoadingScreenGetPicture()), 10u);
  vqgfxtest::RecordingClear();
  for (int i = 0; i < 15; ++i) UILoadingScreenDraw(1);
  std::vector<std::string> shown;
  for (const std::string& d : PictureDraws()) shown.push_back(d.substr(0, d.find(' ')));
  const std::vector<std::string> want = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "9", "9", "9", "9", "9"};
  EXPECT_EQ(shown, want);
  // Drawn at the middle of the screen, its bottom 128 below.
  EXPECT_EQ(PictureDraws()[0], "0 " + std::to_string(320 - 128) + " " + std::to_string(240 + 128));
  // Without advance the frame stays.
  vqgfxtest::RecordingClear();
  UILoadingScreenDraw(0);
  UILoadingScreenDraw(0);
  EXPECT_EQ(PictureDraws().size(), 2u);
}

TEST_F(LoadingScreen, TheEndFreesThePictureAndBringsTheActPaletteBack) {
  UISetPaletteAct(1);
  UILoadingScreenStart();
  UILoadingScreenEnd();
  EXPECT_EQ(UILoadingScreenIsActive(), 0u);
  EXPECT_EQ(UILoadingScreenGetPicture(), nullptr);
  const u8 actRed = VqWinGetNearestPaletteIndex(255, 0, 0);
  VqWinLoadActPalette(1);
  EXPECT_EQ(actRed, VqWinGetNearestPaletteIndex(255, 0, 0)) << "act 2's palette is up";
  // A draw without a picture starts the screen again.
  vqgfxtest::RecordingClear();
  UILoadingScreenDraw(0);
  EXPECT_EQ(UILoadingScreenIsActive(), 1u);
  EXPECT_EQ(PictureDraws().size(), 1u);
}

TEST_F(LoadingScreen, NetworkJoinsShowTheProgressBar) {
  struct Case {
    u32 type;
    i32 done, total;
    bool frame;      // the bar's frame is drawn
    i32 barWidth;    // 0: no bar inside
  };
  const Case cases[] = {{7, 1, 2, true, 128}, {7, 0, 2, true, 0}, {9, 2, 2, true, 256}, {0, 1, 2, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ClientGetSettings().gameType = c.type;
    UILoadingScreenStart();
    UploadProgressSet(c.done, c.total);
    vqgfxtest::RecordingClear();
    UILoadingScreenDraw(0);
    const std::string text = vqgfxtest::RecordingText();
    // The bar's frame (W/2 - 130, H/2 + 158) - (W/2 + 130, H/2 + 178), the
    // bar from (W/2 - 128, H/2 + 160), as wide as the progress.
    const std::string frame = "DrawFilledRect 190 398 450 418";
    EXPECT_EQ(text.find(frame) != std::string::npos, c.frame) << text;
    const std::string bar = "DrawFilledRect 192 400 " + std::to_string(192 + c.barWidth) + " 416";
    if (c.barWidth) EXPECT_NE(text.find(bar), std::string::npos) << text;
    UILoadingScreenEnd();
  }
}

TEST(MemoryBudget, TheBudgetsFollowThePhysicalMemory) {
  constexpr u64 kMb = 1048576;
  struct Case {
    u64 physical;
    u32 reserve;
    u32 sound, cache;
  };
  const Case cases[] = {
      // 117 MB left: a tenth would be 11.7 MB, so 5 MB; (117 - 5 - 6 - 2) / 3 MB.
      {128 * kMb, 1, 5 * kMb, static_cast<u32>((117 * kMb - 5 * kMb - 6 * kMb - 2 * kMb) / 3)},
      // 21 MB left: sound at least 3 MB, the cache raised to 24 MB.
      {32 * kMb, 1, 3 * kMb, 24 * kMb},
      // Without the reserve the 6 MB stay in the cache.
      {128 * kMb, 0, 5 * kMb, static_cast<u32>((117 * kMb - 5 * kMb - 2 * kMb) / 3)},
      // A large machine: both at their ceilings.
      {8192 * kMb, 1, 5 * kMb, 64 * kMb},
      // Just enough.
      {23580672, 1, 3 * kMb, 24 * kMb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.physical);
    UIMemoryBudget b{};
    ASSERT_TRUE(UIMemoryBudgetCompute(c.physical, c.reserve, &b));
    EXPECT_EQ(b.available, std::min<u64>(c.physical - 11 * kMb, 0xFFFFFFFFu));
    EXPECT_EQ(b.sound, c.sound);
    EXPECT_EQ(b.spriteCache, c.cache);
  }
  EXPECT_FALSE(UIMemoryBudgetCompute(23580671, 1, nullptr)) << "one byte short";
}

}  // namespace
