// The mini panel over the kit's town: its buttons by game kind, its place
// beside the open panels, its presses and releases through the main window's
// queue, and the settings the panels keep.
#include "ItemPanelKit.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/UI/GameMenu.h"
#include "VqClient/UI/minipanel.h"
#include "VqClient/UI/questlog.h"

namespace {

// Drives the strip of buttons through posted mouse input and compares its reported buttons, its
// recorded drawing and the UI states with tables of cases. Kind sets the game type and runs a
// frame, which lays the strip out again; Press and Release then look a button up by id and aim at
// its current place. Cases within a test share one running client, so each puts back the panels,
// player mode or stored values it changed.
constexpr const char* kKey = "Vharune II";

class MiniPanel : public ItemPanelKit {
 protected:
  void SetUp() override {
    ItemPanelKit::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before the panels are touched.
    if (HasFatalFailure()) return;
    UIPanelsUpdateColors();
    SetUIState(UIStateMiniPanel, 0, 0);
  }
  void TearDown() override {
    GameMenuClose(0);
    UICloseAllPanels(1, 0);
    // Kind changes the shared client settings, so the single-player type is put back for later
    // tests.
    ClientGetSettings().gameType = 0;
    ItemPanelKit::TearDown();
  }
  // Lays the strip out for the game kind (the pictures follow it).
  void Kind(u32 gameType) {
    ClientGetSettings().gameType = gameType;
    Frame();
  }
  static std::vector<MiniPanelButton> Buttons() {
    u32 n = 0;
    const MiniPanelButton* b = MiniPanelGetButtons(&n);
    // The copy keeps a test's list as it was when read, even if a later frame lays the strip out
    // again.
    return std::vector<MiniPanelButton>(b, b + n);
  }
  static MiniPanelButton ButtonOf(u32 id) {
    for (const MiniPanelButton& b : Buttons())
      if (b.id == id) return b;
    // A missing id is recorded as a failure without stopping the test, and the caller gets a
    // button of zeros.
    ADD_FAILURE() << "no button " << id;
    return {};
  }
  static i32 Y() {
    i32 w = 640, h = 480;
    ClientGetScreenSize(&w, &h);
    // A height that lies on the buttons: 422 on a 480-line screen.
    return h - 58;
  }
  void Press(u32 id) {
    const MiniPanelButton b = ButtonOf(id);
    // Ten pixels in is about the middle of a button, as they stand 21 apart.
    Post(PLAT_WM_MOUSEMOVE, b.x + 10, Y());
    Post(PLAT_WM_LBUTTONDOWN, b.x + 10, Y(), PLAT_MK_LBUTTON);
  }
  void Release(u32 id) {
    // The button is looked up again, since the strip may have moved after the press.
    const MiniPanelButton b = ButtonOf(id);
    Post(PLAT_WM_LBUTTONUP, b.x + 10, Y());
  }
  static std::string Hover() {
    const char16_t* text = VqWinGetHoverText(nullptr, nullptr, nullptr, nullptr);
    return text ? Utf(text) : "";
  }
};

// What each button opens, by id.
constexpr u32 kOpens[] = {UIStateCharacter, UIStateInventory, UIStateSkillTree, UIStateParty,
                          UIStateAutomap,   UIStateMessageLog, UIStateQuestLog, UIStateGameMenu};

TEST_F(MiniPanel, EachButtonNamesAndOpensItsPanelAndTheSinglePlayerStripHasNoParty) {
  const struct Case {
    u32 gameType;
    std::vector<u32> ids;
  } cases[] = {{0, {0, 1, 2, 4, 5, 6, 7}}, {3, {0, 1, 2, 3, 4, 5, 6, 7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gameType);
    Kind(c.gameType);
    const std::vector<MiniPanelButton> buttons = Buttons();
    ASSERT_EQ(buttons.size(), c.ids.size());
    i32 w = 640, h = 480;
    ClientGetScreenSize(&w, &h);
    for (u32 k = 0; k < buttons.size(); ++k) {
      EXPECT_EQ(buttons[k].id, c.ids[k]) << k;
      // The frame follows the id and not the place in the strip: without the party button, id 4
      // stands at index 3 and still has frame 8.
      EXPECT_EQ(buttons[k].frame, 2 * c.ids[k]) << k;
      // Half of seven buttons at 21 pixels is about 74, and half of eight is 84. At a width of 640
      // the first button is thus at 246 or 236, and each further one is 21 to the right.
      EXPECT_EQ(buttons[k].x, w / 2 - (c.gameType == 0 ? 74 : 84) + 21 * static_cast<i32>(k)) << "centred";
    }
    for (u32 id : c.ids) {
      SCOPED_TRACE(id);
      Frame();
      const MiniPanelButton b = ButtonOf(id);
      Post(PLAT_WM_MOUSEMOVE, b.x + 10, Y());
      Frame();
      const std::string hover = Hover();
      // Only the start of the text is compared, because the other buttons may add their key after
      // the name. The name is string 4169 plus the id, which gives 4176 for the game menu, id 7.
      EXPECT_EQ(hover.rfind(S(static_cast<u16>(4169 + id)), 0), 0u) << hover;
      if (id == MINI_GAME_MENU) {
        EXPECT_EQ(hover, S(4176)) << "the game menu's button names no key";
      }
      Press(id);
      EXPECT_TRUE(ButtonOf(id).pressed);
      Release(id);
      EXPECT_FALSE(ButtonOf(id).pressed);
      EXPECT_TRUE(GetUIState(kOpens[id])) << "opened";
      // The game menu and the quest log are closed through their own functions, the other panels
      // by their UI state alone.
      if (id == MINI_GAME_MENU) GameMenuClose(0);
      else if (id == MINI_QUEST_LOG) QuestLogToggle(0);
      else SetUIState(kOpens[id], 1, 0);
      SetUIState(UIStateMiniPanel, 0, 0);
      Advance(1000);
    }
  }
}

TEST_F(MiniPanel, TheStripMovesAwayFromAnOpenSideAndHidesBetweenTwo) {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  const struct Case {
    const char* what;
    u32 gameType;
    std::vector<u32> open;
    i32 firstX;  // 0: hidden
    i32 stripX;
  } cases[] = {
      {"nothing open, single player", 0, {}, w / 2 - 74, w / 2 - 77},
      {"nothing open, multiplayer", 3, {}, w / 2 - 84, w / 2 - 87},
      {"the inventory on the right", 0, {UIStateInventory}, w / 2 - 202, w / 2 - 205},
      {"the character on the left, single player", 0, {UIStateCharacter}, w / 2 + 57, w / 2 + 55},
      {"the character on the left, multiplayer", 3, {UIStateCharacter}, w / 2 + 35, w / 2 + 33},
      {"both sides", 0, {UIStateCharacter, UIStateInventory}, 0, 0},
  };
  const std::string strip = "DATA\\GLOBAL\\UI\\Panel\\minipanel";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kind(c.gameType);
    for (u32 s : c.open) ASSERT_TRUE(SetUIState(s, 0, 0));
    Frame();
    // The single-player strip has its own picture, with "_s" at the end of the name.
    const std::vector<std::string> drawn = vqgfxtest::RecordingDrawn(strip + (c.gameType == 0 ? "_s" : ""));
    if (c.firstX == 0) {
      EXPECT_TRUE(MiniPanelIsHidden());
      EXPECT_TRUE(drawn.empty());
      // A click where the strip would be is no press of it.
      Post(PLAT_WM_LBUTTONDOWN, w / 2 - 60, Y(), PLAT_MK_LBUTTON);
      // The click at w / 2 - 60 falls inside the first button of a centred strip, which spans
      // about w / 2 - 74 to w / 2 - 53, so a hidden strip that still took input would show here.
      for (const MiniPanelButton& b : Buttons()) EXPECT_FALSE(b.pressed);
      Post(PLAT_WM_LBUTTONUP, w / 2 - 60, Y());
      EXPECT_TRUE(GetUIState(UIStateCharacter)) << "nothing closed";
    } else {
      EXPECT_FALSE(MiniPanelIsHidden());
      EXPECT_EQ(Buttons()[0].x, c.firstX);
      // The strip's picture starts 3 pixels left of its first button when centred or moved left,
      // and 2 when moved right, so the table gives both positions.
      EXPECT_EQ(drawn, std::vector<std::string>{"0 " + std::to_string(c.stripX) + " " + std::to_string(h - 47)});
    }
    UICloseAllPanels(1, 0);
    SetUIState(UIStateMiniPanel, 0, 0);
    Advance(1000);
  }
}

TEST_F(MiniPanel, ADeadPlayersStripTakesOnlyTheGameMenuButtonsPress) {
  const struct Case {
    const char* what;
    u32 gameType;
    bool dead;
    std::vector<u32> pressable;
  } cases[] = {
      {"dead", 3, true, {7}},
      {"alive", 0, false, {0, 1, 2, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kind(c.gameType);
    // Mode 17 makes the player dead for this case; the frame after it lets the strip see the
    // change before the presses.
    if (c.dead) m_player->dwMode = 17;
    Frame();
    for (const MiniPanelButton& b : Buttons()) {
      Press(b.id);
      const bool pressable = std::find(c.pressable.begin(), c.pressable.end(), b.id) != c.pressable.end();
      EXPECT_EQ(ButtonOf(b.id).pressed != 0, pressable) << b.id;
      // Released off the strip: nothing runs.
      Post(PLAT_WM_LBUTTONUP, 2, 2);
      EXPECT_FALSE(ButtonOf(b.id).pressed);
    }
    if (c.dead) {
      Press(MINI_CHARACTER);
      Release(MINI_CHARACTER);
      // The character button does open its panel for a living player, so a state left at 0 shows
      // that the press was refused.
      EXPECT_FALSE(GetUIState(UIStateCharacter)) << "a refused press runs nothing on release";
    }
    // The player is shared by the cases, and the next one needs him alive.
    m_player->dwMode = PLRMODE_TOWNNEUTRAL;
  }
}

TEST_F(MiniPanel, AlwaysRunAndTheStripsClosingOutliveTheGame) {
  KRegDeleteValue(kKey, "Always Run", 0);
  // Set to 1 first, so that the 0 read below must come from the load.
  ClientSetAlwaysRun(1);
  PanelsLoadAlwaysRun();
  EXPECT_EQ(ClientGetAlwaysRun(), 0u) << "a missing value walks";
  for (u32 on : {1u, 0u}) {
    ClientSetAlwaysRun(on);
    PanelsSaveAlwaysRun();
    // The live value is flipped after saving, so the load has to bring the saved one back: 1 is
    // saved, 0 is live, and 1 must return.
    ClientSetAlwaysRun(on ^ 1);
    PanelsLoadAlwaysRun();
    EXPECT_EQ(ClientGetAlwaysRun(), on);
  }
  // The stored value is the reverse of open: 1 for closed, 0 for open. A strip hidden by the game
  // menu has UI state 0 but is still stored as open.
  const struct Case {
    const char* what;
    bool open, behindMenu;
    u32 stored;
  } cases[] = {
      {"closed", false, false, 1},
      {"open", true, false, 0},
      {"hidden behind the game menu", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUIState(UIStateMiniPanel, c.open ? 0 : 1, 0);
    if (c.behindMenu) GameMenuOpen(1, MENU_GAME);
    ASSERT_EQ(GetUIState(UIStateMiniPanel) != 0, c.open && !c.behindMenu);
    // Freeing the panel is what writes the value; MiniPanelLoad at the end of the loop makes it
    // ready for the next case.
    MiniPanelFree();
    // Starts at 9, which is neither stored value, so a load that wrote nothing would fail the
    // comparison.
    u32 stored = 9;
    ASSERT_TRUE(KRegLoadValue(kKey, "Mini Panel", 0, &stored));
    EXPECT_EQ(stored, c.stored);
    GameMenuClose(1);
    MiniPanelLoad();
  }
  // The values outlive the test, so both are deleted to keep them from later ones.
  KRegDeleteValue(kKey, "Mini Panel", 0);
  KRegDeleteValue(kKey, "Always Run", 0);
}

TEST_F(MiniPanel, BesideTheWaypointPanelTheShiftedStripsBoxHoldsThePointer) {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  // 0x63 opens the waypoint panel for an object.
  std::vector<u8> waypoint(21, 0);
  waypoint[0] = 0x63;
  waypoint[1] = 0x21;
  waypoint[5] = 0x02;
  waypoint[6] = 0x01;
  const struct Case {
    u32 gameType;
    // On a 640-wide screen the box lies between 376 and 516 in single player and between 355 and
    // 515 in multiplayer.
    i32 left, right;  // both outside
  } kinds[] = {{0, w / 2 + 56, w / 2 + 56 + 140}, {3, w / 2 + 35, w / 2 + 35 + 160}};
  for (const Case& c : kinds) {
    SCOPED_TRACE(c.gameType);
    Kind(c.gameType);
    ClientSetMousePos(c.left + 1, h - 60);
    EXPECT_EQ(MiniPanelIsOverShifted(), 0u) << "no waypoint panel";
    Dispatch(waypoint);
    ASSERT_TRUE(GetUIState(UIStateWaypoints));
    // The strip has to be open for its box to count, so it is opened again if the waypoint panel
    // closed it.
    if (!GetUIState(UIStateMiniPanel)) SetUIState(UIStateMiniPanel, 0, 0);
    // The points lie on both sides of each edge. Rows h - 75 to h - 51 are inside, 405 to 429 on a
    // 480-line screen, and h - 76 and h - 50 are just outside.
    const struct Point {
      i32 x, y;
      u32 over;
    } points[] = {{c.left + 1, h - 60, 1}, {c.left, h - 60, 0},  {c.right - 1, h - 51, 1}, {c.right, h - 60, 0},
                  {c.left + 1, h - 50, 0}, {c.left + 1, h - 75, 1}, {c.left + 1, h - 76, 0}};
    for (const Point& p : points) {
      ClientSetMousePos(p.x, p.y);
      EXPECT_EQ(MiniPanelIsOverShifted(), p.over) << p.x << ", " << p.y;
    }
    SetUIState(UIStateWaypoints, 1, 0);
    // The same point was inside while the waypoint panel was open, so only the closing can change
    // the answer.
    ClientSetMousePos(c.left + 1, h - 60);
    EXPECT_EQ(MiniPanelIsOverShifted(), 0u) << "the waypoint panel closed";
  }
}

}  // namespace
