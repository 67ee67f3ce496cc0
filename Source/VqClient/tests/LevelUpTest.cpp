// The level-up buttons: their states follow the points, where they draw at
// both screen sizes, and their clicks through the window's queue.
#include "UIPanelKit.h"

#include <algorithm>

#include "Platform/PlatInput.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/UI/LevelUp.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

// Checks the two level-up buttons through their UI states and through recorded drawing. Points
// sets the two stats, an update or a drawn frame brings the buttons in line with them, and Post
// sends mouse messages through the input table that SetUp registers. Drawn pictures come back as
// strings of frame, x and y, taken from a recording that Buttons clears just before it draws.
const std::string kButton = "DATA\\GLOBAL\\UI\\Panel\\Level";
const std::string kSocket = "DATA\\GLOBAL\\UI\\Panel\\Levelsocket";

class LevelUp : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqGfxSetResolution(0, 1);
    VqWinInitFonts();
    RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    UIPanelsLoad();
    // The help button shares these pictures: it stays away, as after the
    // help was once opened.
    SetUIState(UIStateHelpOverlay, 1, 0);
  }
  void TearDown() override {
    // Panels are closed before their data and the fonts are freed. The resolution then returns to
    // mode 0, because the 800 test switches to mode 2.
    UICloseAllPanels(1, 0);
    UIPanelsFree();
    VqWinFreeFonts();
    VqGfxSetResolution(0, 1);
    UnregisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    UIPanelKit::TearDown();
  }
  void Points(i32 stats, i32 skills) {
    StatsSetUnitStat(&m_player, 4, stats, 0);
    StatsSetUnitStat(&m_player, 5, skills, 0);
  }
  void Post(u32 message, i32 x, i32 y) {
    ClientSetMousePos(x, y);
    // The position is packed with y in the high 16 bits and x in the low 16, so (55, 360) becomes
    // 0x01680037. The loop below empties the queue, so a test can check the effect as soon as Post
    // returns.
    PlatPostMessage(m_window, message, message == PLAT_WM_LBUTTONDOWN ? PlatWParam{PLAT_MK_LBUTTON} : PlatWParam{0},
                    static_cast<PlatLParam>((static_cast<u32>(y) << 16) | (x & 0xFFFF)));
    PlatMsg msg{};
    while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
  }
  void Click(i32 x, i32 y) {
    Post(PLAT_WM_LBUTTONDOWN, x, y);
    Post(PLAT_WM_LBUTTONUP, x, y);
  }
  std::vector<std::string> Buttons() {
    vqgfxtest::RecordingClear();
    DrawUI(nullptr);
    return Drawn(kButton);
  }
};

TEST_F(LevelUp, TheButtonsFollowThePointsAndTheirPanels) {
  struct Case {
    const char* what;
    i32 stats, skills;
    u32 characterOpen, treeOpen;
    u32 newStats, newSkills;
  } cases[] = {
      {"no points", 0, 0, 0, 0, 0, 0},
      {"both kinds", 5, 1, 0, 0, 1, 1},
      {"spending nothing keeps them", 5, 1, 0, 0, 1, 1},
      {"the last skill point spent", 5, 0, 0, 0, 1, 0},
      {"a negative skill count shows nothing", 5, -1, 0, 0, 1, 0},
      {"no points closes both", 0, 0, 0, 0, 0, 0},
      {"their panels open keep both closed", 3, 2, 1, 1, 0, 0},
  };
  // The rows run on from one another without a reset, so a row such as "no points closes both"
  // starts with the stats button still showing from the row before.
  for (const Case& c : cases) {
    Points(c.stats, c.skills);
    // The second argument of SetUIState is 0 to open and 1 to close, hence the inverted choice.
    SetUIState(UIStateCharacter, c.characterOpen ? 0 : 1, 0);
    SetUIState(UIStateSkillTree, c.treeOpen ? 0 : 1, 0);
    LevelUpUpdateStates();
    EXPECT_EQ(GetUIState(UIStateNewStats), c.newStats) << c.what;
    EXPECT_EQ(GetUIState(UIStateNewSkills), c.newSkills) << c.what;
  }
}

TEST_F(LevelUp, At640TheButtonsStandInTheirSocketsAndAClickOpensThePanel) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  Points(2, 1);
  // On a 640 by 480 screen this is "0 43 371" and "0 570 371".
  EXPECT_EQ(Buttons(), (std::vector<std::string>{"0 43 " + std::to_string(h - 109),
                                                 "0 " + std::to_string(w - 70) + " " + std::to_string(h - 109)}));
  // Reads the recording of the Buttons call above without drawing again, so it must follow that
  // call. Each socket lies 3 pixels left of its button and 4 below.
  EXPECT_EQ(Drawn(kSocket), (std::vector<std::string>{"0 40 " + std::to_string(h - 105),
                                                      "0 " + std::to_string(w - 73) + " " + std::to_string(h - 105)}));
  // A press on the button released off it opens nothing.
  Post(PLAT_WM_LBUTTONDOWN, 55, h - 120);
  // The release is 45 pixels to the right of the press, and the stats button must still be showing
  // afterwards.
  Post(PLAT_WM_LBUTTONUP, 100, h - 120);
  EXPECT_EQ(GetUIState(UIStateCharacter), 0u);
  EXPECT_EQ(GetUIState(UIStateNewStats), 1u);
  Click(55, h - 120);
  EXPECT_EQ(GetUIState(UIStateCharacter), 1u);
  EXPECT_EQ(GetUIState(UIStateNewStats), 0u);
  // With the character panel open the button neither draws nor returns; the
  // panel's own four stat buttons take the picture beside the attributes.
  EXPECT_EQ(Buttons(), (std::vector<std::string>{"0 125 106", "0 125 168", "0 125 254", "0 125 316",
                                                 "0 " + std::to_string(w - 70) + " " + std::to_string(h - 109)}));
  EXPECT_EQ(GetUIState(UIStateNewStats), 0u);
  Click(w - 55, h - 120);
  EXPECT_EQ(GetUIState(UIStateSkillTree), 1u);
  EXPECT_EQ(GetUIState(UIStateNewSkills), 0u);
}

TEST_F(LevelUp, At800TheButtonsLieInThePanelRowGreyedWithoutPoints) {
  VqGfxSetResolution(2, 1);
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  const std::string row = " " + std::to_string(h - 8);
  // With no skill points the second button is still drawn here, but as frame 2 instead of 0.
  Points(2, 0);
  ClientSetMousePos(10, 10);
  EXPECT_EQ(Buttons(), (std::vector<std::string>{"0 " + std::to_string(w / 2 - 194) + row,
                                                 "2 " + std::to_string(w / 2 + 163) + row}));
  EXPECT_TRUE(Drawn(kSocket).empty());
  // The stats button opens the character panel and stays; the greyed one
  // does nothing.
  Click(w / 2 - 180, h - 20);
  EXPECT_EQ(GetUIState(UIStateCharacter), 1u);
  // At 640 the same click takes this state to 0; here it stays 1.
  EXPECT_EQ(GetUIState(UIStateNewStats), 1u);
  ClientSetMousePos(10, 10);
  const std::vector<std::string> open = Buttons();
  // Searched for instead of compared as a whole list, because the open character panel draws stat
  // buttons of its own with the same picture.
  EXPECT_NE(std::find(open.begin(), open.end(), "0 " + std::to_string(w / 2 - 194) + row), open.end())
      << "drawn with the panel open";
  Click(w / 2 + 180, h - 20);
  EXPECT_EQ(GetUIState(UIStateSkillTree), 0u);
}

}  // namespace
