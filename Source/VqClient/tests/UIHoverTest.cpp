// The hover information over the sample kit's monster rows and act 0's town:
// the life bar's fill, the span the side panels leave, the monster name bar
// and its title lines, players' labels and the deferred name label.
#include <gtest/gtest.h>

#include <string>

#include "ClientTownRoom.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/Hover.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/CUnitName.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "UIPanelKit.h"
#include "WorldKit.h"

namespace {

// Turns a null text into an empty string, so a test can compare with u"" once
// VqWinSetHoverText(nullptr, ...) has cleared it. Callers that want only the text leave the three
// pointers null.
std::u16string HoverText(i32* x = nullptr, i32* y = nullptr, u32* colour = nullptr) {
  const char16_t* t = VqWinGetHoverText(x, y, colour, nullptr);
  return t ? t : u"";
}

// Each test runs with a client game of its own: one player in a town room, all UI states closed
// and the hover text cleared. Text that appears was therefore put there by the call under test.
class UIHover : public vqtest::WorldKit {
 protected:
  // The kit is opened once for the whole suite, while the game, the player and the roster are set
  // up and cleared around each test.
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    m_room = vqtest::ClientLoadTownRoom();
    // A fatal check, because the lines below read the room's rectangle and place the player from
    // it.
    ASSERT_NE(m_room, nullptr);
    DungeonRect r{};
    DungeonGetRoomGameRect(m_room, &r);
    m_x = r.nLeft + 2;
    m_y = r.nTop + 2;
    m_player = ClientCreatePlayer(1, 0, m_x, m_y, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    // An open side panel would shift or suppress the name bar, so all states are closed before
    // anything is measured.
    for (u32 s = 0; s < UI_STATE_COUNT; ++s) SetUIState(s, 1, 0);
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);
    UIHoverBeginPass();
  }
  void TearDown() override {
    for (u32 s = 0; s < UI_STATE_COUNT; ++s) SetUIState(s, 1, 0);
    ClientShutdown();
    RosterFreeAll();
    RosterPetsFreeAll();
    PlatTestClockEnable(false);
  }
  // A monster of a kit class that gets a name bar (killable, no NPC).
  Unit* Monster(u32 id, u32 typeFlags = 0, u32 mode = 1) {
    // The monster stands one step from the player in both directions. Mode 1 is the default, and
    // the dead-monster test passes 12.
    const ClientMonsterRecord record{id, kBarClass, m_x + 1, m_y + 1, typeFlags, 77, mode};
    Unit* u = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
    if (u) {
      // Life and maximum both start at 1000, a full bar. Tests then change stat 6, the current
      // life, or the maximum to get another fill.
      StatsSetUnitStat(u, STATS_MAXHP, 1000, 0);
      StatsSetUnitStat(u, 6, 1000, 0);
    }
    return u;
  }
  static constexpr u32 kBarClass = 1;
  GameRoom* m_room = nullptr;
  Unit* m_player = nullptr;
  i32 m_x = 0, m_y = 0;
};

TEST_F(UIHover, TheLifeBarFillFollowsHitPointsAndNeverShowsLessThanTwo) {
  Unit* monster = Monster(40);
  ASSERT_NE(monster, nullptr);
  // The fill is life * 128 / max rounded down, but at least 2: 999 of 1000 gives 127.87 and so
  // 127, while 1 of 1000 gives 0 and is raised to 2. A maximum of 0 cannot be divided by and
  // counts as a full bar.
  const struct {
    i32 life, max;
    u32 fill;
  } cases[] = {{1000, 1000, 128}, {500, 1000, 64}, {1, 1000, 2}, {0, 1000, 2}, {999, 1000, 127}, {5, 0, 128}};
  for (const auto& c : cases) {
    StatsSetUnitStat(monster, STATS_MAXHP, c.max, 0);
    StatsSetUnitStat(monster, 6, c.life, 0);
    EXPECT_EQ(UIGetUnitLifeBarFill(monster), c.fill) << c.life << " of " << c.max;
  }
  EXPECT_EQ(UIGetUnitLifeBarFill(m_player), 0u) << "a player has no monster bar";
  EXPECT_EQ(UIGetUnitLifeBarFill(nullptr), 0u);
}

TEST_F(UIHover, TheWorldViewSpanIsWhatTheSidePanelsLeave) {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  // State 1 covers the right half and state 2 the left, so each leaves the other half free. With
  // both open the span is empty at w / 2 and the answer is false. State 12 also answers false, but
  // the span still reads as the full width.
  const struct {
    std::initializer_list<u32> open;
    bool answer;
    i32 left, right;
  } cases[] = {
      {{}, true, 0, w},
      {{1}, true, 0, w / 2},
      {{2}, true, w / 2, w},
      {{1, 2}, false, w / 2, w / 2},
      {{12}, false, 0, w},
  };
  for (const auto& c : cases) {
    for (u32 s = 0; s < UI_STATE_COUNT; ++s) SetUIState(s, 1, 0);
    std::string name;
    for (u32 s : c.open) {
      SetUIState(s, 0, 0);
      name += std::to_string(s) + " ";
      // If a state refused to open, the span would look like that of an uncovered view, so the
      // test stops here and names the state.
      ASSERT_TRUE(GetUIStateUnchecked(s)) << "state " << s << " would not open";
    }
    UIWorldViewSpan span{};
    EXPECT_EQ(UIGetWorldViewSpan(&span), c.answer) << name;
    EXPECT_EQ(span.left, c.left) << name;
    EXPECT_EQ(span.right, c.right) << name;
  }
}

TEST_F(UIHover, AMonsterGetsANameBarAtTheTopCentredInTheFreeSpan) {
  Unit* monster = Monster(41);
  ASSERT_NE(monster, nullptr);
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(kBarClass);
  // The shift binds tighter than the &, so this moves the killable bit to the lowest place and
  // tests it. Without a name and that bit the class would not get the bar that the rest of the
  // test measures.
  ASSERT_TRUE(row && row->wNameStr && (row->dwFlags >> MONSTATS_FLAG_KILLABLE & 1)) << "the kit's class 1 is killable";
  StatsSetUnitStat(monster, 6, 1, 0);
  UIDrawHoverUnitInfo(monster);
  i32 x = 0, y = 0;
  u32 colour = 99;
  const std::u16string text = HoverText(&x, &y, &colour);
  // Searches for the name instead of comparing the whole text, since the bar may carry more lines
  // than the name.
  EXPECT_NE(text.find(ClientUnitGetName(monster)), std::u16string::npos);
  EXPECT_EQ(y, 32);
  EXPECT_EQ(colour, 0u);
  EXPECT_EQ(VqWinGetHoverFill(), 2u) << "1 of 1000";
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  // The width depends on the font, so the text is measured in font 1 and the font set before is
  // restored.
  const FontId before = VqWinSetFont(1);
  const i32 width = VqWinGetTextWidth(text.c_str());
  VqWinSetFont(before);
  // The hover text's x is its left edge, so half the text width is taken off the centre of the
  // span.
  EXPECT_EQ(x, w / 2 - width / 2);

  // With the left panel open the bar is centred in the right half; with both
  // halves covered nothing is shown.
  SetUIState(2, 0, 0);
  // Clears the first bar, so that the next reading cannot pass on text left from it.
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  UIDrawHoverUnitInfo(monster);
  HoverText(&x);
  // The right half starts at w / 2 and its middle is w / 4 further: on a width of 640 that is 480,
  // less half the text width.
  EXPECT_EQ(x, w / 4 + w / 2 - width / 2);
  SetUIState(1, 0, 0);
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  UIDrawHoverUnitInfo(monster);
  EXPECT_EQ(HoverText(), u"");
}

TEST_F(UIHover, ADeadMonsterInTownShowsNothingAndAChampionsBarIsColoured) {
  ASSERT_TRUE(DungeonIsTownRoom(m_room));
  // Mode 12 makes this a dead monster, and the room being a town is checked first because both
  // conditions belong to the case.
  Unit* dead = Monster(42, 0, 12);
  ASSERT_NE(dead, nullptr);
  UIDrawHoverUnitInfo(dead);
  EXPECT_EQ(HoverText(), u"") << "neither bar nor name";

  // The type flag 0x04 makes the monster a champion. Its bar has colour 3, where the plain monster
  // above has 0.
  Unit* champion = Monster(43, 0x04);
  ASSERT_NE(champion, nullptr);
  ASSERT_TRUE(MonsterIsChampion(champion));
  UIDrawHoverUnitInfo(champion);
  u32 colour = 0;
  HoverText(nullptr, nullptr, &colour);
  EXPECT_EQ(colour, 3u);
}

TEST_F(UIHover, TheImmunityLineNamesEachStatOfAHundredInOrder) {
  Unit* monster = Monster(44);
  ASSERT_NE(monster, nullptr);
  UIBuildImmunityLine(monster);
  u32 colour = 0;
  EXPECT_EQ(std::u16string(UIGetImmunityLine(&colour)), u"") << "no stat of 100 or more";
  EXPECT_EQ(colour, 4u);
  // Stat 39 is set before stat 36, yet the line must name 36 first. The order comes from the
  // builder and not from the order in which the stats were set.
  StatsSetUnitStat(monster, 39, 100, 0);
  StatsSetUnitStat(monster, 36, 150, 0);
  // One below the limit of 100, so this stat's string must be missing from the line.
  StatsSetUnitStat(monster, 43, 99, 0);
  UIBuildImmunityLine(monster);
  const std::u16string line = UIGetImmunityLine(nullptr);
  // String 10085 belongs to stat 36 and 10081 to stat 39. String 10082, looked for further down,
  // belongs to stat 43.
  const std::u16string fire = StringTableGetString(10085), cold = StringTableGetString(10081);
  const size_t a = line.find(fire), b = line.find(cold);
  ASSERT_NE(a, std::u16string::npos) << "stat 36";
  ASSERT_NE(b, std::u16string::npos) << "stat 39";
  EXPECT_LT(a, b);
  EXPECT_EQ(line.find(StringTableGetString(10082)), std::u16string::npos) << "99 is not immune";
  EXPECT_NE(line.find(StringTableGetString(3852)), std::u16string::npos) << "the list separator stands between";
}

TEST_F(UIHover, PlayersAreLabelledAboveTheirHeadWithTheirLife) {
  Unit* other = ClientCreatePlayer(2, 0, m_x + 1, m_y, "Ann");
  ASSERT_NE(other, nullptr);
  char16_t text[128] = {};
  // Both start at 99, a value no expectation here uses, so a result that was never written would
  // be noticed.
  u32 fill = 99, colour = 99;
  UIGetPlayerLabel(other, text, 128, &fill, &colour);
  EXPECT_EQ(std::u16string(text), u"Ann");
  EXPECT_EQ(colour, 1u) << "a player the roster does not know counts as hostile";
  // With both players in the roster the colour goes from 1, hostile, to 0.
  RosterAddPlayer(1, 0, "Hero", 1, 5, 0, "");
  RosterAddPlayer(2, 0, "Ann", 1, 5, 0, "");
  UIGetPlayerLabel(other, text, 128, &fill, &colour);
  EXPECT_EQ(colour, 0u) << "one party";
  // Mode 17 makes the player dead: the fill drops to 0 and the colour goes back to 1, although the
  // roster entries have not changed.
  other->dwMode = 17;
  UIGetPlayerLabel(other, text, 128, &fill, &colour);
  EXPECT_EQ(fill, 0u);
  EXPECT_EQ(colour, 1u);
  EXPECT_NE(std::u16string(text).find(u"Ann"), std::u16string::npos);
  EXPECT_NE(std::u16string(text), u"Ann") << "the possessive with the dead word";
}

TEST_F(UIHover, TheDeferredLabelIsDrawnOnceAndStoppingTheNameEmptiesIt) {
  Unit* monster = Monster(45);
  ASSERT_NE(monster, nullptr);
  UIShowUnitNameLabel(monster, true);
  i32 x = 0, y = 0;
  EXPECT_EQ(std::u16string(UIGetDeferredLabel(&x, &y)), std::u16string(ClientUnitGetName(monster)));
  UIDrawNameLabel();
  EXPECT_EQ(std::u16string(UIGetDeferredLabel(nullptr, nullptr)), u"") << "drawn and emptied";
  // Both the deferred label and the hover text are filled again, so the two empty results below
  // are the work of ClientStopShowingUnitName.
  UIShowUnitNameLabel(monster, true);
  VqWinSetHoverText(u"shown", 1, 2, 0, 0);
  ClientStopShowingUnitName();
  EXPECT_EQ(std::u16string(UIGetDeferredLabel(nullptr, nullptr)), u"");
  EXPECT_EQ(HoverText(), u"");
}

// Items' labels over the kit's rows: the hover text of a ground item, and the
// label put into a caller's buffer whole or cut at its end.
class UIHoverItem : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  }
  void TearDown() override {
    SetUIState(UIStateShowItems, 1, 0);
    UIPanelKit::TearDown();
  }
};

TEST_F(UIHoverItem, TheLabelFitsItsBufferAtCapacityLessOneAndIsCutBeyond) {
  Unit* potion = NewItem("hp1", 3);
  ASSERT_NE(potion, nullptr);
  char16_t whole[512] = {};
  // The uncut label is the yardstick for the cases below, and its length n decides their
  // capacities.
  UIShowItemLabel(potion, whole, 512);
  const size_t n = std::char_traits<char16_t>::length(whole);
  // The case with capacity 3 keeps two characters, so the label has to be longer than that for the
  // cut to show.
  ASSERT_GT(n, 2u);
  EXPECT_NE(std::u16string(whole).find(ClientUnitGetName(potion)), std::u16string::npos);
  struct Case {
    size_t capacity, kept;
  };
  // The capacity includes the terminator, so at most capacity - 1 characters fit: n + 1 holds the
  // whole label, n loses the last character, 3 keeps two, and 1 leaves room for the terminator
  // alone.
  for (const Case& c : {Case{n + 1, n}, Case{n, n - 1}, Case{3, 2}, Case{1, 0}}) {
    SCOPED_TRACE(c.capacity);
    // Four extra '#' stand behind the capacity, so a write past the end would change the one
    // checked below.
    std::u16string buffer(c.capacity + 4, u'#');
    UIShowItemLabel(potion, buffer.data(), c.capacity);
    EXPECT_EQ(std::char_traits<char16_t>::length(buffer.c_str()), c.kept);
    EXPECT_EQ(buffer.substr(0, c.kept), std::u16string(whole).substr(0, c.kept));
    EXPECT_EQ(buffer[c.capacity], u'#') << "nothing written past the buffer";
  }
}

TEST_F(UIHoverItem, AGroundItemIsLabelledUnlessTheGroundLabelsAreOpen) {
  Unit* potion = NewItem("hp1", 3);
  ASSERT_NE(potion, nullptr);
  UIDrawHoverUnitInfo(potion);
  EXPECT_EQ(HoverText(), std::u16string(ClientUnitGetName(potion)));
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  SetUIState(UIStateShowItems, 0, 0);
  ASSERT_TRUE(GetUIStateUnchecked(UIStateShowItems));
  UIDrawHoverUnitInfo(potion);
  EXPECT_EQ(HoverText(), u"");
}

TEST_F(UIHoverItem, AWarpIsNamedByItsLevelWithinReachOfOneHundred) {
  // A warp of class 1 in the player's room leading to a room of the maze.
  LvlWarpRecord warp{};
  warp.nId = 1;
  // The warp's box reaches from -20 to 20 across and from -40 to 20 down, which puts its middle at
  // (0, -10) from the tile.
  warp.nSelectX = -20;
  warp.nSelectY = -40;
  warp.nSelectDX = 40;
  warp.nSelectDY = 60;
  DrlgLevel farLevel{};
  farLevel.eLevelId = 21;
  DrlgRoom far{};
  GameRoom farRoom{};
  far.ptDrlgLevel = &farLevel;
  far.ptGameRoom = &farRoom;
  farRoom.ptDrlgRoom = &far;
  // The two rooms link to each other. The link back matters as much as the link there, since
  // without it the warp gets no name, as the end of the test checks.
  DrlgWarpLink there{&far, nullptr, 1, nullptr, &warp, nullptr};
  DrlgWarpLink back{&m_drlgRoom, nullptr, 1, nullptr, nullptr, nullptr};
  m_drlgRoom.ptWarpLinks = &there;
  far.ptWarpLinks = &back;
  const LevelsRecord* level = DataTablesGetLevelsRecord(21);
  ASSERT_TRUE(level && level->wszLevelName[0]);
  // The coordinate keeps its whole part in the upper 16 bits, so this puts the player at 500,
  // where the tile starts too.
  m_path.tGameCoord.dwX = 500u << 16;
  m_path.tGameCoord.dwY = 500u << 16;
  StaticPath place{&m_room, 0, 0, 500, 500, {0, 0}, 0, 0};
  Unit tile{};
  tile.eType = UNIT_ROOMTILE;
  tile.dwClassId = 1;
  tile.hPath = &place;
  for (const i32 reach : {100, 101}) {
    SCOPED_TRACE(reach);
    // Moves the tile away from the player one step at a time until the wanted distance is met. The
    // limit of 800 ends the loop if it never is, and the check below then fails.
    for (place.nX = 500; UnitGetDistance(&tile, &m_player) < reach && place.nX < 800;) ++place.nX;
    ASSERT_EQ(UnitGetDistance(&tile, &m_player), reach);
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);
    UIDrawHoverUnitInfo(&tile);
    i32 x = 0, y = 0;
    const std::u16string text = HoverText(&x, &y);
    if (reach == 100) {
      EXPECT_EQ(text, std::u16string(level->wszLevelName));
      EXPECT_EQ(x, UnitGetPixelX(&tile) - ViewGetOriginX() + warp.nSelectX + warp.nSelectDX / 2) << "the warp box's middle";
      EXPECT_EQ(y, UnitGetPixelY(&tile) - ViewGetOriginY() + warp.nSelectY + warp.nSelectDY / 2);
    } else {
      EXPECT_EQ(text, u"") << "out of reach";
    }
  }
  // A warp whose far side has no way back leads nowhere and has no name.
  place.nX = 500;
  // The tile is back at 500 and within reach, so the missing link back is the only reason left for
  // the name to stay away.
  far.ptWarpLinks = nullptr;
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  UIDrawHoverUnitInfo(&tile);
  EXPECT_EQ(HoverText(), u"");
  // The links are locals of this test, so the fixture's room must not keep pointing at them when
  // the function returns.
  m_drlgRoom.ptWarpLinks = nullptr;
}

}  // namespace
