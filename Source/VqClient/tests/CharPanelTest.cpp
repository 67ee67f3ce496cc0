// The character panel over a town room: its stat buttons pressed through the
// main window's queue send the points, the value rows show what the stats
// hold, and the hit chances never halt on outside data.
#include "ItemPanelKit.h"
#include "VqClient/UI/charpanel.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/Stats/UnitState.h"

namespace {

constexpr i32 kResistFireState = 3;  // the kit's state with rfblue and armblue
constexpr i32 kResistAllState = 7;   // the kit's state with rfred

// Indexed by the row number the panel reports, so rows that were not drawn leave default entries
// between those that were.
std::vector<CharPanelValue> gRows;
// The recorder has no context argument, so the rows go to a global. The vector grows to fit the
// highest row seen, and a row drawn twice in a frame keeps its last value. The row must not be
// negative, as it becomes the index.
void Keep(i32 row, const CharPanelValue& v) {
  if (row >= static_cast<i32>(gRows.size())) gRows.resize(static_cast<size_t>(row) + 1);
  gRows[static_cast<size_t>(row)] = v;
}

class CharPanel : public ItemPanelKit {
 protected:
  void SetUp() override {
    ItemPanelKit::SetUp();
    // A fatal failure in the kit's SetUp returns only from that function, so it has to be asked
    // for here before the rest runs on a half-built kit.
    if (HasFatalFailure()) return;
    ClientSetExpansionGame(0);
    ClientSetDifficulty(0);
    CharPanelSetValueRecorder(Keep);
    gRows.clear();
  }
  void TearDown() override {
    CharPanelSetValueRecorder(nullptr);
    // A test may end with shift still held, as the one without points does. The key's state
    // outlives the test and would turn a later single-point click into spending everything.
    PlatInputSetKeyDown(PLAT_VK_SHIFT, false);
    ClientSetDifficulty(0);
    ItemPanelKit::TearDown();
  }
  // The key toggles the panel, so a loop that calls this for each case must press C again at its
  // end, or the next call would close the panel.
  void Open() {
    Key('C');
    ASSERT_TRUE(GetUIState(UIStateCharacter)) << "C opens the panel";
  }
  static i32 Px() { return UIGetPanelOffsetX(); }
  static i32 Py() { return Bottom() - 480; }
  // The middle of the stat button beside strength, dexterity, vitality, energy.
  static std::pair<i32, i32> Button(i32 n) {
    // Heights are measured from the panel's top and lifted by 11 to reach the middle: strength is
    // pressed at 105 - 11 = 94 below Py(). The index n runs from 0 to 3.
    const i32 ys[] = {105, 167, 253, 315};
    return {Px() + 137, Py() + ys[n] - 11};
  }
  static std::vector<std::vector<u8>> Spent() { return SentWith(CHARPANEL_MSG_SPEND); }
  // The drawn value row of the stat.
  CharPanelValue Drawn(i32 stat) {
    // Emptied first, so that a row left from an earlier frame can't answer for one this frame did
    // not draw.
    gRows.clear();
    Frame();
    for (const CharPanelValue& v : gRows)
      if (v.stat == stat) return v;
    // ADD_FAILURE rather than an ASSERT, which can't be used in a function that returns a value.
    // The caller goes on with an empty record.
    ADD_FAILURE() << "no row of stat " << stat;
    return {};
  }
};

// The third byte of each message is the number of points less one, so 32 points travel as 31.
// Seventy points by shift are 32 + 32 + 6 and give 31, 31, 5.
TEST_F(CharPanel, AStatButtonSendsOnePointOrByShiftEveryPointInChunksOf32) {
  const struct Case {
    const char* what;
    i32 button, stat, points;
    bool shift;
    std::vector<u8> highBytes;
  } cases[] = {
      {"strength, one point", 0, 0, 70, false, {0}},
      {"strength by shift: 32, 32 and 6", 0, 0, 70, true, {31, 31, 5}},
      {"dexterity by shift: exactly 32", 1, 2, 32, true, {31}},
      {"vitality by shift: one", 2, 3, 1, true, {0}},
      {"energy, one point of five", 3, 1, 5, false, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stat 4 holds the points left to spend. It is set again for each case, so no case depends on
    // what the last one left.
    StatsSetUnitStat(m_player, 4, c.points, 0);
    Open();
    Frame();
    PlatInputSetKeyDown(PLAT_VK_SHIFT, c.shift);
    Clear();
    const auto [x, y] = Button(c.button);
    Click(x, y);
    PlatInputSetKeyDown(PLAT_VK_SHIFT, false);
    const auto sent = Spent();
    // Fatal, because the loop below indexes highBytes by the messages sent.
    ASSERT_EQ(sent.size(), c.highBytes.size());
    for (size_t i = 0; i < sent.size(); ++i)
      EXPECT_EQ(sent[i], (std::vector<u8>{CHARPANEL_MSG_SPEND, static_cast<u8>(c.stat), c.highBytes[i]})) << i;
    EXPECT_TRUE(GetUIState(UIStateCharacter)) << "spending keeps the panel open";
    Key('C');
  }
}

TEST_F(CharPanel, WithoutPointsAButtonPressSendsNothingAndThePanelKeepsTheClick) {
  // Shift is held with nothing to spend, so the path that sends chunks must also cope with zero
  // points.
  StatsSetUnitStat(m_player, 4, 0, 0);
  Open();
  Frame();
  Clear();
  PlatInputSetKeyDown(PLAT_VK_SHIFT, true);
  const auto [x, y] = Button(0);
  Click(x, y);
  EXPECT_TRUE(Spent().empty());
  EXPECT_TRUE(SentWith(0x01).empty() && SentWith(0x03).empty()) << "no walk into the world under the panel";
  EXPECT_TRUE(GetUIState(UIStateCharacter));
}

TEST_F(CharPanel, ItsCloseButtonClosesItOnTheRelease) {
  Open();
  Frame();
  const i32 x = Px() + 144, y = Py() + 404;
  Post(PLAT_WM_MOUSEMOVE, x, y);
  // Press and release are posted apart, so that the state between them can be checked.
  Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
  EXPECT_TRUE(GetUIState(UIStateCharacter)) << "pressed, not yet released";
  Post(PLAT_WM_LBUTTONUP, x, y);
  EXPECT_FALSE(GetUIState(UIStateCharacter));
}

// The penalty comes off first, then the result is held between -100 and the ceiling, which is 75
// plus the bonus but at most 95: a bonus of 40 would give 115 and stops at 95. Colours are 0
// white, 1 red, 3 blue and 4 gold. A state's colour wins over gold, and a negative value is red,
// as in 30 - 50 = -20.
TEST_F(CharPanel, TheResistanceRowsCarryTheDifficultyAndTheCeiling) {
  const struct Case {
    const char* what;
    i32 stat, value, maxBonus, state, difficulty;
    const char16_t* text;
    u32 colour;
  } cases[] = {
      {"80 fire stops at 75 in gold", 39, 80, 0, -1, 0, u"75", 4},
      {"under a fire-blue state the ceiling stays blue", 39, 80, 0, kResistFireState, 0, u"75", 3},
      {"the maximum bonus raises the ceiling", 39, 90, 10, -1, 0, u"85", 4},
      {"the ceiling is never above 95", 39, 150, 40, -1, 0, u"95", 4},
      {"-130 shows -100 in red", 39, -130, 0, -1, 0, u"-100", 1},
      {"a fire-red state colours it red", 39, 20, 0, kResistAllState, 0, u"20", 1},
      {"classic difficulty 2 takes 50", 39, 30, 0, -1, 2, u"-20", 1},
      {"classic difficulty 1 takes 20", 43, 30, 0, -1, 1, u"10", 0},
      {"the fire state leaves cold white", 43, 30, 0, kResistFireState, 0, u"30", 0},
      {"lightning", 41, 5, 0, -1, 0, u"5", 0},
      {"poison at its ceiling", 45, 75, 0, -1, 0, u"75", 4},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatsSetUnitStat(m_player, c.stat, c.value, 0);
    // The bonus to a resistance's maximum is the stat numbered one above it: 40 for fire's 39, 44
    // for cold's 43.
    StatsSetUnitStat(m_player, c.stat + 1, c.maxBonus, 0);
    if (c.state >= 0) UnitSetState(m_player, c.state, 1);
    ClientSetDifficulty(static_cast<u8>(c.difficulty));
    const CharPanelValue v = Drawn(c.stat);
    EXPECT_EQ(std::u16string(v.text), c.text);
    EXPECT_EQ(v.colour, c.colour);
    // A state left on would carry its colour into the next case.
    if (c.state >= 0) UnitSetState(m_player, c.state, 0);
    StatsSetUnitStat(m_player, c.stat, 0, 0);
    StatsSetUnitStat(m_player, c.stat + 1, 0, 0);
  }
}

TEST_F(CharPanel, TheOtherValueRowsAsDrawn) {
  Open();
  // Level, experience and the next level's experience from the kit's table.
  StatsSetUnitStat(m_player, 12, 2, 0);
  StatsSetUnitStat(m_player, 13, 1234567, 0);
  EXPECT_EQ(std::u16string(Drawn(12).text), u"2");
  EXPECT_EQ(std::u16string(Drawn(13).text), u"1,234,567");
  char16_t next[32];
  // The expected text is built from the table itself, so the test holds whatever experience the
  // kit's table gives for level 2.
  FormatGroupedNumber(next, 32, DataTablesGetExperienceForLevel(m_player->dwClassId, 2));
  EXPECT_EQ(std::u16string(Drawn(30).text), next);

  // Life in 256ths: half a point on a living player shows 1, a dead one 0.
  StatsSetUnitStat(m_player, 6, 128, 0);
  EXPECT_EQ(std::u16string(Drawn(6).text), u"1");
  m_player->dwMode = PLRMODE_DEAD;
  EXPECT_EQ(std::u16string(Drawn(6).text), u"0");
  // Back to a living mode, or the next life value would be read from a dead player.
  m_player->dwMode = PLRMODE_TOWNNEUTRAL;
  StatsSetUnitStat(m_player, 6, 300 * 256, 0);
  EXPECT_EQ(std::u16string(Drawn(6).text), u"300");
  StatsSetUnitStat(m_player, 9, 1200 * 256, 0);
  const CharPanelValue mana = Drawn(9);
  EXPECT_EQ(std::u16string(mana.text), u"1200");
  EXPECT_EQ(mana.narrow, 1u) << "four digits take the small font";

  // A six-digit defence is narrowed; the fire state's armblue colours it.
  StatsSetUnitStat(m_player, 31, 123456, 0);
  CharPanelValue defence = Drawn(31);
  EXPECT_GE(std::u16string(defence.text).size(), 6u);
  EXPECT_EQ(defence.narrow, 1u);
  // White before the state is set, so the blue that follows can only come from the state.
  EXPECT_EQ(defence.colour, 0u);
  UnitSetState(m_player, kResistFireState, 1);
  defence = Drawn(31);
  EXPECT_EQ(defence.colour, 3u);
  UnitSetState(m_player, kResistFireState, 0);
  StatsSetUnitStat(m_player, 31, 5, 0);
  EXPECT_EQ(Drawn(31).narrow, 0u);
}

// The minus sign does not count towards a group, and the last value needs more than 32 bits.
TEST_F(CharPanel, GroupedNumbersPutACommaBetweenThrees) {
  const struct Case {
    i64 value;
    const char16_t* text;
  } cases[] = {{0, u"0"}, {999, u"999"}, {1000, u"1,000"}, {-1234567, u"-1,234,567"}, {4294967295, u"4,294,967,295"}};
  for (const Case& c : cases) {
    char16_t out[32];
    FormatGroupedNumber(out, 32, c.value);
    EXPECT_EQ(std::u16string(out), c.text) << c.value;
  }
}

TEST_F(CharPanel, HitChancesStayInTheirBoundsAndADifficultyBeyondTwoShowsNone) {
  // Zero lies below the usual floor of 5: without a rating the floor does not apply.
  EXPECT_EQ(CharPanelCalcChanceToHit(0), 0) << "no rating, no chance";
  EXPECT_EQ(CharPanelCalcChanceToHit(1), 5) << "a tiny rating still hits 5 in 100";
  EXPECT_LE(CharPanelCalcChanceToHit(1000000), 95);
  Open();
  ClientSetDifficulty(3);
  EXPECT_EQ(CharPanelCalcChanceToHit(100), 0);
  EXPECT_EQ(CharPanelCalcChanceToBeHit(), 0);
  // Hovering both chance boxes draws without a figure and never halts.
  for (const i32 y : {Py() + 150, Py() + 200}) {
    Post(PLAT_WM_MOUSEMOVE, Px() + 200, y);
    Frame();
  }
  EXPECT_TRUE(GetUIState(UIStateCharacter));
}

TEST_F(CharPanel, At800AClickBesideThePanelEndsAnItemsUseAndStaysOffTheWorld) {
  Dispatch(vqtest::ItemActionMessage(
      4, 160, 0xFF, 0, vqtest::ItemRecord("isc", ITEM_CLIENT_STORED, 0, 0, 0, 0, ITEMFLAG_IDENTIFIED)));
  Unit* scroll = FindClientUnit(160, UNIT_ITEM);
  ASSERT_NE(scroll, nullptr);
  const struct Case {
    const char* what;
    u32 resolution;
    bool cancelled;
  } cases[] = {{"at 640 x 480 the point is the panel's", 0, false}, {"at 800 x 600 it lies beside it", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VqGfxSetResolution(c.resolution, 1);
    Open();
    Frame();
    SetCursorItemUse(scroll, 2);
    ASSERT_EQ(CursorGetState(), CURSOR_TRADE_ITEM);
    Clear();
    // The offset is read after the resolution is set. With an offset of 0 the click is at x = 20,
    // on the panel. Beside it means left of its edge, which needs an offset above 40: 80 would
    // give x = 60.
    Click(UIGetPanelOffsetX() / 2 + 20, Py() + 240);
    EXPECT_EQ(SentWith(0x27).size(), c.cancelled ? 1u : 0u);
    EXPECT_TRUE(GetUIState(UIStateCharacter));
    // In the first case the click leaves the item's use under way, so it is ended here before the
    // next case starts its own.
    SetCursorItemUse(nullptr, 0);
    Key('C');
  }
  VqGfxSetResolution(0, 1);
}

}  // namespace
