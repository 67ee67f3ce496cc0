// The panels' load and free steps, the draw pass's order and its help-screen
// step, the panel offsets and the pace tick.
#include "UIPanelKit.h"

#include "VqClient/UI/UIOverlays.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"

namespace {

// Runs the panels' load, draw, offset and pace-tick functions against the recording renderer and
// the test clock, and reads results from the draw log and the UI states. The fixture loads the
// panels after the kit has built its window and player, then closes and frees them before the kit
// takes those away. Open walks the states by rising number, so expected lists must stand in that
// order.
class UIPanels : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    UIPanelsLoad();
  }
  void TearDown() override {
    UICloseAllPanels(1, 0);
    UIPanelsFree();
    UIPanelKit::TearDown();
  }
  std::vector<u32> Open() const {
    std::vector<u32> open;
    for (u32 s = 0; s < UI_STATE_COUNT; ++s)
      if (GetUIState(s)) open.push_back(s);
    return open;
  }
};

TEST_F(UIPanels, LoadOpensThePanelsOfTheScreenAndFreeLetsGoOfThePictures) {
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateControlPanel, UIStateMiniPanel, UIStateHelpOverlay}));
  ASSERT_NE(UIGetPentspinCel(), nullptr);
  ASSERT_NE(UIGetFocusCel(), nullptr);
  ASSERT_NE(UIGetBoxPiecesCel(), nullptr);
  vqgfxtest::RecordingClear();
  UIDrawBoxFrame(UIRect{0, 0, 50, 30});
  EXPECT_EQ(Drawn("DATA\\GLOBAL\\UI\\menu\\boxpieces").size(), 12u);
  UIPanelsFree();
  EXPECT_EQ(UIGetPentspinCel(), nullptr);
  EXPECT_EQ(UIGetFocusCel(), nullptr);
  EXPECT_EQ(UIGetBoxPiecesCel(), nullptr);
  EXPECT_EQ(GetUIState(UIStateControlPanel), 0u);
  // TearDown closes and frees the panels once more, so the test ends with them loaded, as SetUp
  // left them.
  UIPanelsLoad();
}

TEST_F(UIPanels, TheCinematicHidesTheWholeInterface) {
  ASSERT_EQ(SetUIState(UIStateCinematic, 0, 0), 1u);
  m_player.dwMode = 0;  // dead: the death screen would draw
  vqgfxtest::RecordingClear();
  DrawUI(nullptr);
  EXPECT_TRUE(vqgfxtest::RecordingLog().empty()) << vqgfxtest::RecordingText();
  // Mode 1 closes the state that mode 0 opened. The log was empty until here, so the one picture
  // counted below comes from the second pass.
  SetUIState(UIStateCinematic, 1, 0);
  DrawUI(nullptr);
  EXPECT_EQ(Drawn("DATA\\LOCAL\\UI\\ENG\\youdiedhardcore").size(), 1u);
}

TEST_F(UIPanels, TheHelpScreenClosesTheOtherPanelsOnTheNextPass) {
  ASSERT_EQ(SetUIState(UIStateInventory, 0, 0), 1u);
  ASSERT_EQ(SetUIState(UIStateHelp, 0, 0), 1u);
  EXPECT_EQ(GetUIState(UIStateInventory), 1u) << "the help screen's opening keeps it";
  DrawUI(nullptr);
  // The help overlay closes when the help screen opens.
  EXPECT_EQ(Open(), (std::vector<u32>{UIStateControlPanel, UIStateMiniPanel, UIStateHelp}));
  EXPECT_EQ(ViewGetShiftMode(), 0u);
  // Its input table is registered again: Escape still reaches a handler.
  u32 count = 0;
  ASSERT_NE(UIPanelInputTable(UIStateHelp, 0, &count), nullptr);
  EXPECT_EQ(count, 5u);
}

TEST_F(UIPanels, TheOffsetsFollowTheResolution) {
  struct Case {
    u32 resolution;
    i32 x, y;
  };
  // Going back to resolution 0 shows the offsets returning to zero. They are read after a DrawUI
  // each time, not straight after the resolution changes.
  for (const Case& c : {Case{0, 0, 0}, Case{2, 80, -60}, Case{0, 0, 0}}) {
    VqGfxSetResolution(c.resolution, 1);
    DrawUI(nullptr);
    EXPECT_EQ(UIGetPanelOffsetX(), c.x) << c.resolution;
    EXPECT_EQ(UIGetPanelOffsetY(), c.y) << c.resolution;
  }
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  EXPECT_EQ(UIGetControlPanelTop(), h - 49);
}

TEST_F(UIPanels, ThePaceTickAnswersAfterMoreThan50Ms) {
  Advance(1000);
  EXPECT_EQ(UIPaceTick(), 1u);
  Advance(50);
  EXPECT_EQ(UIPaceTick(), 0u);
  // Now 51 ms since the last granted tick: the refused call at 50 ms did not restart the interval.
  Advance(1);
  EXPECT_EQ(UIPaceTick(), 1u);
  EXPECT_EQ(UIPaceTick(), 0u);
}

}  // namespace
