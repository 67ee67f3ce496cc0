// The control panel: where its pictures draw at both screen sizes, the orbs'
// smoothing and rows, and clicks in its rows as real input reaches them.
#include "UIPanelKit.h"

#include "Platform/PlatInput.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/spellsel.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

const std::string kPanel = "DATA\\GLOBAL\\UI\\Panel\\";

class CtrlPanel : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqGfxSetResolution(0, 1);
    RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    VqWinInitFonts();
    UIPanelsLoad();
    // Past the first frames, where the orbs take the value as it stands.
    for (int i = 0; i < 3; ++i) ClientGameFrame();
    UITakeStandInCalls();
  }
  void TearDown() override {
    UICloseAllPanels(1, 0);
    UIPanelsFree();
    VqWinFreeFonts();
    VqGfxSetResolution(0, 1);
    ViewSetShiftMode(0);
    UnregisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    UIPanelKit::TearDown();
  }
  void SetStat(i32 stat, i32 value) { StatsSetUnitStat(&m_player, stat, value, 0); }
  // A message through the window's queue, as the platform delivers input.
  void Post(u32 message, i32 x, i32 y, PlatWParam wparam = 0) {
    PlatPostMessage(m_window, message, wparam, static_cast<PlatLParam>((static_cast<u32>(y) << 16) | (x & 0xFFFF)));
    PlatMsg msg{};
    while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
  }
  void Click(i32 x, i32 y) {
    ClientSetMousePos(x, y);
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
    Post(PLAT_WM_LBUTTONUP, x, y);
  }
  // The renderer's lines that start with the prefix, the prefix taken off.
  static std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : vqgfxtest::RecordingLog())
      if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
  }
  static std::vector<std::string> OrbRows() { return Lines("DrawImageRows cel:" + kPanel + "Hlthmana"); }
};

TEST_F(CtrlPanel, ThePicturesDrawAtTheirPlacesAtBothScreenSizes) {
  SetStat(7, 100 * 256);
  SetStat(6, 100 * 256);
  struct Case {
    u32 resolution;
    const char* strips;
    std::vector<std::string> at;
  } cases[] = {
      {0, "CtrlPnl7", {"0 0 480", "1 165 480", "2 293 480", "3 421 480", "4 523 480"}},
      {2, "800CtrlPnl7", {"0 0 600", "1 165 600", "2 293 600", "3 421 600", "4 549 600", "5 683 600"}},
  };
  for (const Case& c : cases) {
    VqGfxSetResolution(c.resolution, 1);
    i32 w = 0, h = 0;
    ClientGetScreenSize(&w, &h);
    vqgfxtest::RecordingClear();
    CtrlPanelDraw();
    EXPECT_EQ(Drawn(kPanel + c.strips), c.at) << c.resolution;
    EXPECT_EQ(OrbRows(), (std::vector<std::string>{"#0 29 " + std::to_string(h - 13) + " 0 80 5"})) << c.resolution;
    EXPECT_EQ(Drawn(kPanel + "overlap"), (std::vector<std::string>{"0 28 " + std::to_string(h - 5)}));
    EXPECT_EQ(Drawn(kPanel + "runbutton"),
              (std::vector<std::string>{"0 " + std::to_string(w / 2 - 145) + " " + std::to_string(h - 10)}));
    // The mini panel is open from the panels' load: the open frame.
    EXPECT_EQ(Drawn(kPanel + "menubutton"),
              (std::vector<std::string>{"2 " + std::to_string(w / 2 - 8) + " " + std::to_string(h - 16)}));
  }
  // The strips follow the resolution: 800's set goes when 640 comes back.
  VqGfxSetResolution(0, 1);
  vqgfxtest::RecordingClear();
  CtrlPanelDraw();
  EXPECT_EQ(Drawn(kPanel + "800CtrlPnl7").size(), 0u);
  EXPECT_EQ(Drawn(kPanel + "CtrlPnl7").size(), 5u);
}

TEST_F(CtrlPanel, TheBorderFramesFollowTheHalfPanelsAt800) {
  VqGfxSetResolution(2, 1);
  struct Case {
    u32 shift;
    std::vector<std::string> frames;
  } cases[] = {
      {0, {}},
      {1, {"5 400 63", "6 544 253", "7 713 484", "8 544 553", "9 400 553"}},
      {2, {"0 0 253", "1 256 63", "2 0 484", "3 0 553", "4 256 553"}},
      {3, {"0 0 253", "1 256 63", "2 0 484", "3 0 553", "4 256 553", "5 400 63", "6 544 253", "7 713 484",
           "8 544 553", "9 400 553"}},
  };
  for (const Case& c : cases) {
    ViewSetShiftMode(c.shift);
    vqgfxtest::RecordingClear();
    CtrlPanelDraw();
    EXPECT_EQ(Drawn(kPanel + "800BorderFrame"), c.frames) << c.shift;
  }
}

TEST_F(CtrlPanel, TheLifeOrbsRowsAndItsEmptyMaximum) {
  struct Case {
    const char* what;
    i32 life, max;
    u32 mode;
    std::vector<std::string> rows;
  } cases[] = {
      {"full", 300 * 256, 300 * 256, 1, {"#0 29 467 0 80 5"}},
      {"half", 150 * 256, 300 * 256, 1, {"#0 29 467 0 40 5"}},
      {"a one-row fill shows 2 rows alive", 4 * 256, 300 * 256, 1, {"#0 29 467 0 2 5"}},
      {"and 1 dead", 4 * 256, 300 * 256, 17, {"#0 29 467 0 1 5"}},
      {"1 of 300 fills no row", 256, 300 * 256, 1, {}},
      {"no maximum, no orb", 0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    CtrlPanelFree();
    CtrlPanelLoad();
    m_player.dwMode = c.mode;
    SetStat(7, c.max);
    SetStat(6, c.life);
    for (int i = 0; i < 16; ++i) {  // the orb rises from empty to its value
      CtrlPanelGetSmoothedStat(6);
      ClientGameFrame();
    }
    vqgfxtest::RecordingClear();
    CtrlPanelDraw();
    EXPECT_EQ(OrbRows(), c.rows) << c.what;
  }
  m_player.dwMode = 1;
}

TEST_F(CtrlPanel, ALifeLossShowsAtOnceAndAManaGainAnimatesByTheGapBeforeIt) {
  SetStat(7, 400 * 256);
  SetStat(6, 400 * 256);
  EXPECT_EQ(CtrlPanelGetSmoothedStat(6), 400 * 256);
  SetStat(6, 300 * 256);
  EXPECT_EQ(CtrlPanelGetSmoothedStat(6), 300 * 256) << "a quarter of life lost shows at once";
  EXPECT_EQ(CtrlPanelGetSmoothedStat(7), 0) << "only life, mana and stamina are smoothed";

  // 5 % of the mana maximum, the previous change `gap` frames before: the
  // orb moves over max(7, min(15, gap)) frames.
  const i32 max = 200 * 256, before = 100 * 256, gain = 10 * 256;
  struct Case {
    u32 gap;
    i64 frames;
  } cases[] = {{3, 7}, {10, 10}, {25, 15}};
  for (const Case& c : cases) {
    CtrlPanelFree();
    CtrlPanelLoad();
    SetStat(9, max);
    SetStat(8, before - 1);
    CtrlPanelGetSmoothedStat(8);
    SetStat(8, before);  // the previous change
    CtrlPanelGetSmoothedStat(8);
    for (u32 i = 0; i < c.gap; ++i) ClientGameFrame();
    SetStat(8, before + gain);
    for (i64 e = 0; e <= c.frames; ++e) {
      const i32 expected =
          e < c.frames ? before + static_cast<i32>(static_cast<double>(e + 1) / c.frames * gain) : before + gain;
      EXPECT_EQ(CtrlPanelGetSmoothedStat(8), expected) << "gap " << c.gap << " frame " << e;
      ClientGameFrame();
    }
  }
}

TEST_F(CtrlPanel, ClicksInTheBottomRowsStayInThePanelEvenBetweenTheControls) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  ClientSetAlwaysRun(0);
  struct Case {
    const char* what;
    i32 x, y;
    u32 worldPressed;
  } cases[] = {
      {"between the stamina bar and the menu button", w / 2 - 18, h - 20, 0},
      {"the panel's bottom row", 300, h - 1, 0},
      {"the first row of the panel", 300, h - 47, 0},
      {"just above the panel", 300, h - 48, 1},
  };
  for (const Case& c : cases) {
    ClientSetMousePos(c.x, c.y);
    Post(PLAT_WM_LBUTTONDOWN, c.x, c.y, PLAT_MK_LBUTTON);
    EXPECT_EQ(ClientGetLeftButtonState() == MOUSE_PRESSED ? 1u : 0u, c.worldPressed) << c.what;
    Post(PLAT_WM_LBUTTONUP, c.x, c.y);
  }
  // The run button toggles running on its release; the menu button the mini panel.
  Click(w / 2 - 136, h - 18);
  EXPECT_EQ(ClientGetAlwaysRun(), 1u);
  Click(w / 2 - 136, h - 18);
  EXPECT_EQ(ClientGetAlwaysRun(), 0u);
  const u32 mini = GetUIState(UIStateMiniPanel);
  Click(w / 2, h - 20);
  EXPECT_NE(GetUIState(UIStateMiniPanel), mini);
}

TEST_F(CtrlPanel, TheSkillButtonsOpenTheSelectionAndAStrayReleaseOnlyClosesIt) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  Click(140, h - 20);
  EXPECT_EQ(GetUIState(UIStateSkillSelect), 1u);
  EXPECT_EQ(SkillSelectGetLeftSide(), 1u);
  // A press above the panel, the release over the right skill button.
  ClientSetMousePos(300, 200);
  Post(PLAT_WM_LBUTTONDOWN, 300, 200, PLAT_MK_LBUTTON);
  Post(PLAT_WM_LBUTTONUP, w - 140, h - 20);
  EXPECT_EQ(GetUIState(UIStateSkillSelect), 0u);
  EXPECT_EQ(SkillSelectGetLeftSide(), 1u) << "the stray release chose no side";
  Click(w - 140, h - 20);
  EXPECT_EQ(GetUIState(UIStateSkillSelect), 1u);
  EXPECT_EQ(SkillSelectGetLeftSide(), 0u);
}

TEST_F(CtrlPanel, TheOrbNumberTogglesAreKept) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  SetStat(7, 100 * 256);
  SetStat(6, 100 * 256);
  ClientSetMousePos(300, 200);
  vqgfxtest::RecordingClear();
  CtrlPanelDrawOrbTexts();
  const auto none = TextRows();
  EXPECT_TRUE(none.empty());
  Click(60, h - 40);
  ClientSetMousePos(300, 200);
  vqgfxtest::RecordingClear();
  CtrlPanelDrawOrbTexts();
  EXPECT_EQ(TextRows().size(), 1u) << "the life number shows";
  u32 value = 0;
  ASSERT_TRUE(KRegLoadValue("Vharune II", "Show HP Text", 0, &value));
  EXPECT_EQ(value, 1u);
  CtrlPanelFree();
  CtrlPanelLoad();
  vqgfxtest::RecordingClear();
  CtrlPanelDrawOrbTexts();
  EXPECT_EQ(TextRows().size(), 1u) << "read back at the next load";
  Click(60, h - 40);
  ASSERT_TRUE(KRegLoadValue("Vharune II", "Show HP Text", 0, &value));
  EXPECT_EQ(value, 0u);
}

TEST_F(CtrlPanel, TheItemWarningsByQuantityAndDurability) {
  INVENTORYAlloc(nullptr, &m_player);
  Unit* bow = NewItem("bow", 1);
  ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player.pInventory, bow, 4));
  Unit* sword = NewItem("swd", 1);
  struct Case {
    const char* what;
    i32 arrows;  // 0: none in the other hand
    std::vector<std::string> icons;
  } cases[] = {
      {"26 arrows: the first frame", 26, {"0 585 155"}},
      {"10 arrows: the third", 10, {"2 585 155"}},
      {"51 arrows: none", 51, {}},
      {"a bow alone misses its ammunition", 0, {"2 585 155"}},
  };
  for (const Case& c : cases) {
    Unit* arrows = nullptr;
    if (c.arrows) {
      arrows = NewItem("aqv", 1);  // the kit's arrows warn by table row 1
      StatsSetUnitStat(arrows, 70, c.arrows, 0);
      ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player.pInventory, arrows, 5));
    }
    vqgfxtest::RecordingClear();
    CtrlPanelDrawQuantityWarnings();
    EXPECT_EQ(Drawn(kPanel + "Invwarn"), c.icons) << c.what;
    if (arrows) INVENTORYRemoveItem(arrows);
  }
  // A weapon that shoots nothing needs nothing in the other hand.
  INVENTORYRemoveItem(bow);
  ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player.pInventory, sword, 4));
  vqgfxtest::RecordingClear();
  CtrlPanelDrawQuantityWarnings();
  EXPECT_TRUE(Drawn(kPanel + "Invwarn").empty());
  INVENTORYRemoveItem(sword);

  // A helm at 10 % of its durability: every location draws, the helm worn.
  // The kit's armor rows have no durability: the helm's row takes some.
  Unit* helm = NewItem("hlm", 1);
  ItemsRecord* helmRow = DataTablesGetItemsRecord(helm->dwClassId);
  const auto durability = helmRow->nDurability;
  helmRow->nDurability = 20;
  StatsSetUnitStat(helm, 73, 20, 0);
  StatsSetUnitStat(helm, 72, 10, 0);
  ASSERT_TRUE(ITEMSHasDurability(helm));
  ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player.pInventory, helm, 1));
  vqgfxtest::RecordingClear();
  CtrlPanelDrawDurabilityWarnings();
  EXPECT_TRUE(Drawn(kPanel + "DuroIcon").empty()) << "at 50 % nothing warns";
  StatsSetUnitStat(helm, 72, 2, 0);
  vqgfxtest::RecordingClear();
  CtrlPanelDrawDurabilityWarnings();
  // Locations 1, 3, 8, 9 and 10, the helm at level 1; the empty hands are skipped.
  EXPECT_EQ(Drawn(kPanel + "DuroIcon"),
            (std::vector<std::string>{"12 580 110", "4 580 110", "2 580 110", "3 580 110", "0 580 110"}));
  helmRow->nDurability = durability;
}

// An arm's icon shows a quiver only for ammunition: a bow that names its
// quiver type is drawn as the weapon it is.
TEST_F(CtrlPanel, AnArmsDurabilityIconTellsAmmunitionFromAWeaponThatNamesItsQuiver) {
  INVENTORYAlloc(nullptr, &m_player);
  // The kit's arrows stack: a row that does not is ammunition with
  // durability of its own.
  Unit* arrows = NewItem("aqv", 1);
  ItemsRecord* arrowRow = DataTablesGetItemsRecord(arrows->dwClassId);
  const auto stackable = arrowRow->nStackable;
  const auto arrowDurability = arrowRow->nDurability;
  const auto noDurability = arrowRow->nNodurability;
  arrowRow->nStackable = 0;
  arrowRow->nDurability = 20;
  arrowRow->nNodurability = 0;
  struct Case {
    const char* code;
    i32 location;
    std::string icon;  // the arm's frame at level 1 (11 + offset)
  } cases[] = {
      {"lbw", 4, "17 580 110"}, {"lbw", 5, "19 580 110"},
      {"aqv", 4, "21 580 110"}, {"aqv", 5, "20 580 110"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " at " << c.location);
    Unit* item = std::string(c.code) == "aqv" ? arrows : NewItem(c.code, 1);
    StatsSetUnitStat(item, 73, 20, 0);
    StatsSetUnitStat(item, 72, 2, 0);
    ASSERT_TRUE(ITEMSHasDurability(item));
    ASSERT_FALSE(ITEMSIsStackable(item));
    ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player.pInventory, item, c.location));
    vqgfxtest::RecordingClear();
    CtrlPanelDrawDurabilityWarnings();
    const std::vector<std::string> drawn = Drawn(kPanel + "DuroIcon");
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.icon), drawn.end()) << testing::PrintToString(drawn);
    INVENTORYRemoveItem(item);
  }
  arrowRow->nStackable = stackable;
  arrowRow->nDurability = arrowDurability;
  arrowRow->nNodurability = noDurability;
}

}  // namespace
