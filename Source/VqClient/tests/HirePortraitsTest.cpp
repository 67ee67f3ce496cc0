// The portrait row over the kit's town: what it shows for party mates, pets
// and the hireling, the display key, and the hireling portrait's hint and
// clicks through the main window's queue.
#include <algorithm>

#include "ItemPanelKit.h"
#include "KitItem.h"
#include "Tessel/KReg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/hireportraits.h"
#include "VqWin/Src/VqWinPalette.h"

namespace {

// The settings key the PopupHireling value lives under. SetUp stores 1 there and TearDown deletes
// it, so a test starts with the first-hire popup already used up unless it removes the value
// itself.
constexpr const char* kKey = "Vharune II";
constexpr u32 kHirelingId = 90;
constexpr u32 kRogue = 271;
constexpr u32 kSkeleton = 2;  // a kit pet type drawn by count, with drawhp

// Each recorded text is kept as "x y text", so one string compare checks both the place and the
// wording, for example "23 55 1".
std::vector<std::string> gTexts;
void KeepText(const char16_t* text, i32 x, i32 y, u32) {
  gTexts.push_back(std::to_string(x) + " " + std::to_string(y) + " " + Utf(text));
}

// One rectangle of a portrait's life bar, as read back from the drawing log by Bars.
struct Bar {
  i32 left, top, right, bottom;
  u32 colour;
};

class HirePortraits : public ItemPanelKit {
 protected:
  void SetUp() override {
    ItemPanelKit::SetUp();
    // A fatal assertion in the kit's SetUp leaves only that function, so it is asked for here
    // before anything below uses the player.
    if (HasFatalFailure()) return;
    SysSetExpansionInstalled(1);
    ClientSetExpansionGame(1);
    // Stored before HireStart, which takes the first hire as pending when the value is absent; the
    // inventory would then open by itself on the next frame.
    KRegSaveValue(kKey, "PopupHireling", 0, 1);
    UIPanelsUpdateColors();
    RosterAddPlayer(m_player->dwUnitId, 0, "Hero", 20, ROSTER_NO_PARTY, 1, "");
    HireStart();
    gTexts.clear();
  }
  void TearDown() override {
    // A test that stops at an assertion can leave its recorder, its cursor item or its game type
    // set, so they are put back here and not only in the test bodies.
    VqWinSetTextRecorder(nullptr);
    SetCursorItem(nullptr);
    UICloseAllPanels(1, 0);
    RosterPetsFreeAll();
    RosterFreeAll();
    KRegDeleteValue(kKey, "PopupHireling", 0);
    ClientGetSettings().gameType = 0;
    ItemPanelKit::TearDown();
  }
  // The hireling's monster beside the player and its roster record.
  Unit* Hire(u32 life = 100, u32 cls = kRogue) {
    // The unit is always made with the class kVendor. The class a test asks for goes into the
    // roster record only, and that record is what the icon and item tests vary.
    const ClientMonsterRecord record{kHirelingId, kVendor, m_x, m_y, 0, 0, 1};
    Unit* u = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
    // ASSERT_NE would not compile in a function that returns a value, so a failed creation is
    // reported here and the null goes back to the caller.
    EXPECT_NE(u, nullptr);
    if (u)
      for (auto [stat, value] : {std::pair{0, 50}, {2, 50}, {12, 10}}) StatsSetUnitStat(u, stat, value, 0);
    RosterPetsAdd(kHirelingId, m_player->dwUnitId, ROSTER_PET_HIRELING, cls);
    RosterPetsSetLifeAndArea(kHirelingId, life, 1);
    return u;
  }
  // Adds a roster record and no monster unit; the row counts and draws the pet from the record.
  void Pet(u32 id, u32 type, u32 life) {
    RosterPetsAdd(id, m_player->dwUnitId, type, 0);
    RosterPetsSetLifeAndArea(id, life, 1);
  }
  void DisplayKey() {
    // Slot 1 of the binding is tried first, then slot 0; -1 means the slot is unbound. The key is
    // looked up instead of fixed, so the tests follow the binding table.
    i16 key = KeyBindingGetKey(CmdHirelingDisplay, 1);
    if (key == -1) key = KeyBindingGetKey(CmdHirelingDisplay, 0);
    ASSERT_NE(key, -1);
    PlatPostMessage(m_window, PLAT_WM_KEYDOWN, static_cast<u16>(key), 1);
    Pump();
  }
  // Picks the life bars out of all filled rectangles by their fixed rows 14 to 19 and blend 5. A
  // line of another drawing call fails the scan, which must yield all six numbers. A bar that
  // moves or changes its blend would be missed here, and the tests would see none.
  static std::vector<Bar> Bars() {
    std::vector<Bar> out;
    for (const std::string& line : vqgfxtest::RecordingLog()) {
      Bar b{};
      u32 blend = 0;
      if (std::sscanf(line.c_str(), "DrawFilledRect %d %d %d %d %u %u", &b.left, &b.top, &b.right, &b.bottom,
                      &b.colour, &blend) == 6 &&
          b.top == 14 && b.bottom == 19 && blend == 5)
        out.push_back(b);
    }
    return out;
  }
  // The hireling portrait's middle, once drawn.
  void OverHireling(i32* x, i32* y) {
    // The frame has to come first: the place is negative as long as the portrait is not drawn.
    Frame();
    HireGetHirelingPlace(x, nullptr);
    ASSERT_GE(*x, 0) << "the hireling's portrait is drawn";
    *x += 20;
    *y = 40;
  }
};

// Game type 0 switches between all and none, while type 3 has the pets-only step as well: all,
// pets, none, all. The lists start with the mode after the first press.
TEST_F(HirePortraits, TheDisplayKeyStepsThroughItsModesByGameKind) {
  Hire();
  const struct Case {
    u32 gameType;
    std::vector<u32> modes;
  } cases[] = {{0, {HIRE_SHOW_NONE, HIRE_SHOW_ALL, HIRE_SHOW_NONE}},
               {3, {HIRE_SHOW_PETS, HIRE_SHOW_NONE, HIRE_SHOW_ALL}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gameType);
    ClientGetSettings().gameType = c.gameType;
    // Brings the mode back to HIRE_SHOW_ALL. The first case ends on HIRE_SHOW_NONE, and without
    // this the second would start its cycle in the wrong place.
    HireStart();
    Frame();
    ASSERT_TRUE(GetUIState(UIStateHirelingDisplay));
    for (u32 mode : c.modes) {
      DisplayKey();
      EXPECT_EQ(HireGetDisplayMode(), mode);
      EXPECT_EQ(GetUIState(UIStateHirelingDisplay) != 0, mode != HIRE_SHOW_NONE) << "the portrait's input";
      Frame();
      // Hidden, the row keeps its state (and the key its table) but draws nothing.
      EXPECT_TRUE(GetUIState(UIStateHireList));
      i32 x = 0;
      HireGetHirelingPlace(&x, nullptr);
      EXPECT_EQ(x >= 0, mode != HIRE_SHOW_NONE) << "the hireling's portrait";
      EXPECT_EQ(HireIsShown() != 0, mode != HIRE_SHOW_NONE);
    }
  }
}

TEST_F(HirePortraits, WhatTheRowShowsFollowsTheRosterAndTheMode) {
  const struct Case {
    const char* what;
    bool mate, pet;
    u32 mode;
    bool shown;
  } cases[] = {
      {"alone without pets", false, false, HIRE_SHOW_ALL, false},
      {"a party mate", true, false, HIRE_SHOW_ALL, true},
      {"a party mate with pets only", true, false, HIRE_SHOW_PETS, false},
      {"a pet with pets only", false, true, HIRE_SHOW_PETS, true},
  };
  // The pets-only mode is reached only in this game type; with type 0 the cycling loop below would
  // never meet it and would not end.
  ClientGetSettings().gameType = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RosterFreeAll();
    RosterPetsFreeAll();
    RosterAddPlayer(m_player->dwUnitId, 0, "Hero", 20, c.mate ? 4 : ROSTER_NO_PARTY, 1, "");
    if (c.mate) RosterAddPlayer(11, 1, "Mate", 20, 4, 1, "");
    if (c.pet) Pet(30, kSkeleton, 80);
    HireStart();
    while (HireGetDisplayMode() != c.mode) HireCycleDisplay();
    // For SetUIState 0 opens and 1 closes, so the row starts in the opposite of the expected state
    // and the frame itself has to correct it.
    SetUIState(UIStateHireList, c.shown ? 1 : 0, 0);
    Frame();
    EXPECT_EQ(GetUIState(UIStateHireList) != 0, c.shown);
    EXPECT_EQ(HireIsShown() != 0, c.shown);
  }
}

// The hireling's icon follows its class through its pet-type row: each of
// the kit's mercenary classes has an icon of its own, any other class the
// row's base icon, and a pet type the table lacks none.
TEST_F(HirePortraits, TheHirelingsIconFollowsItsClassAndAMissingPetTypeDrawsNone) {
  const struct Case {
    u32 petType, cls;
    bool drawn;
  } cases[] = {{ROSTER_PET_HIRELING, kRogue, true}, {ROSTER_PET_HIRELING, 338, true}, {ROSTER_PET_HIRELING, 359, true},
               {ROSTER_PET_HIRELING, 560, true},    {ROSTER_PET_HIRELING, 5, true},   {500, kRogue, false}};
  std::vector<CelFile*> icons;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.petType << " class " << c.cls);
    RosterPetsFreeAll();
    RosterPetsAdd(kHirelingId, m_player->dwUnitId, c.petType, c.cls);
    CelFile* icon = HireGetPetIcon(m_player, c.petType, nullptr, nullptr);
    EXPECT_EQ(icon != nullptr, c.drawn);
    if (icon) icons.push_back(icon);
  }
  // std::unique drops only neighbouring equals, so the pointers are sorted first. Five remain only
  // if no two of the five classes share an icon; the missing pet type added none.
  std::sort(icons.begin(), icons.end());
  EXPECT_EQ(std::unique(icons.begin(), icons.end()) - icons.begin(), 5) << "four mercenary icons and the base one";
}

TEST_F(HirePortraits, APetTypeDrawnByCountShowsTheCountAndABarOnlyForOneWithDrawHp) {
  const struct Case {
    u32 pets;
    std::string count;
    size_t bars;  // each bar is two rectangles
  } cases[] = {{1, "1", 2}, {2, "2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pets);
    RosterPetsFreeAll();
    for (u32 k = 0; k < c.pets; ++k) Pet(30 + k, kSkeleton, 80);
    // This frame runs before the recorder is set, so the texts checked come from the second frame
    // alone.
    Frame();
    VqWinSetTextRecorder(KeepText);
    gTexts.clear();
    Frame();
    VqWinSetTextRecorder(nullptr);
    bool counted = false;
    // The portrait starts at x 15, where its life bar starts too, so the count is expected at 15 +
    // 8 = 23.
    for (const std::string& t : gTexts) counted = counted || t == "23 55 " + c.count;
    EXPECT_TRUE(counted) << "the count at (x + 8, 55)";
    EXPECT_EQ(Bars().size(), c.bars);
  }
}

// The coloured part is life * 46 / 100 pixels, rounded down: 30 gives 13.8, so 13, and 1 gives 0.
// The rest, up to x 61, is a second rectangle in colour 0. Lives 25 and 24 have the same width of
// 11 and differ in colour alone, which pins the step from yellow to red.
TEST_F(HirePortraits, TheLifeBarTakesItsLengthAndColourFromTheLife) {
  Hire();
  const u8 green = VqWinGetNearestPaletteIndex(0, 128, 0), yellow = VqWinGetNearestPaletteIndex(192, 192, 0),
           red = VqWinGetNearestPaletteIndex(255, 0, 0);
  const struct Case {
    u32 life;
    i32 width;
    u8 colour;
  } cases[] = {{100, 46, green}, {50, 23, green}, {30, 13, yellow}, {25, 11, yellow}, {24, 11, red}, {1, 0, red}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    RosterPetsSetLifeAndArea(kHirelingId, c.life, 1);
    Frame();
    const std::vector<Bar> bars = Bars();
    // Fatal, because both entries are indexed below. Even at life 1 the empty coloured part is
    // still drawn, so the count stays two.
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].left, 15);
    EXPECT_EQ(bars[0].right - bars[0].left, c.width);
    EXPECT_EQ(bars[0].colour, c.colour);
    EXPECT_EQ(bars[1].left, 15 + c.width);
    EXPECT_EQ(bars[1].right, 15 + 46);
    EXPECT_EQ(bars[1].colour, 0u);
  }
  RosterPetsSetLifeAndArea(kHirelingId, 0, 1);
  Frame();
  EXPECT_TRUE(Bars().empty()) << "no life, no bar";
}

TEST_F(HirePortraits, ARightClickOpensTheInventoryOnlyOnceThePortraitWasHoveredLongEnough) {
  Hire();
  i32 x = 0, y = 0;
  OverHireling(&x, &y);
  Post(PLAT_WM_MOUSEMOVE, x, y);
  Advance(300);
  Post(PLAT_WM_RBUTTONDOWN, x, y, PLAT_MK_RBUTTON);
  EXPECT_FALSE(GetUIState(UIStateHirelingInventory)) << "within 700 ms";
  Post(PLAT_WM_MOUSEMOVE, x, y);
  Advance(HIRE_HOVER_MS + 10);
  Post(PLAT_WM_MOUSEMOVE, x + 1, y);
  Frame();
  EXPECT_TRUE(HireIsHintShown()) << "the hint after the wait";
  const char16_t* hover = VqWinGetHoverText(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hover, nullptr);
  EXPECT_NE(Utf(hover).find(S(22690)), std::string::npos);
  Post(PLAT_WM_RBUTTONDOWN, x, y, PLAT_MK_RBUTTON);
  EXPECT_TRUE(GetUIState(UIStateHirelingInventory));
  // Off the portrait nothing is the portrait's.
  SetUIState(UIStateHirelingInventory, 1, 0);
  // The same wait and click as before, so the place of the mouse is the only difference.
  Post(PLAT_WM_MOUSEMOVE, x + 200, y + 200);
  Advance(HIRE_HOVER_MS + 10);
  Post(PLAT_WM_RBUTTONDOWN, x + 200, y + 200, PLAT_MK_RBUTTON);
  EXPECT_FALSE(GetUIState(UIStateHirelingInventory));
}

TEST_F(HirePortraits, ALeftClickGivesTheCursorItemTheHirelingMayTake) {
  Unit* hireling = Hire();
  ASSERT_NE(hireling, nullptr);
  const struct Case {
    const char* code;
    bool identified;
    u32 cls;
    bool sent;
  } cases[] = {
      {"bow", true, kRogue, true},  // the rogue's own kind
      {"bdy", true, 338, true},     // armour every hireling wears
      {"bow", false, kRogue, false},
      {"glv", true, kRogue, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.cls));
    // The record is replaced to change the hireling's class; the monster made by Hire stays the
    // same through all cases.
    RosterPetsRemove(kHirelingId);
    RosterPetsAdd(kHirelingId, m_player->dwUnitId, ROSTER_PET_HIRELING, c.cls);
    RosterPetsSetLifeAndArea(kHirelingId, 100, 1);
    Unit* item = vqtest::NewKitItem(c.code, 800, 4);
    ASSERT_NE(item, nullptr);
    ITEMSDataSetFlags(item, 0x10, c.identified ? 1 : 0);
    SetCursorItem(item);
    EXPECT_EQ(HireCanGiveCursorItem(0) != 0, c.sent);
    i32 x = 0, y = 0;
    OverHireling(&x, &y);
    // Called after the frame and right before the click, so that the messages read below are those
    // of the click.
    Clear();
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
    Post(PLAT_WM_LBUTTONUP, x, y);
    const std::vector<std::vector<u8>> sent = SentWith(0x61);
    if (c.sent) EXPECT_EQ(sent, (std::vector<std::vector<u8>>{{0x61, 0, 0}}));
    else EXPECT_TRUE(sent.empty());
    // The cursor lets go of the item before it is freed, and the item's data is released while the
    // unit still exists.
    SetCursorItem(nullptr);
    ITEMSDataRelease(nullptr, item);
    UnitFree(item, __FILE__, __LINE__);
  }
  // The key of the name label flags the hireling's record.
  const u32* info = RosterPetGetHirelingInfo(kHirelingId);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info[2], 0u);
  PlatPostMessage(m_window, PLAT_WM_KEYDOWN, PLAT_VK_F11, 1);
  Pump();
  // The record is fetched again after the key instead of being read through the earlier pointer.
  EXPECT_EQ(RosterPetGetHirelingInfo(kHirelingId)[2], 1u);
}

TEST_F(HirePortraits, TheFirstHireOpensTheInventoryOnceAPerInstallation) {
  // Removes the 1 that SetUp stored. HireStart must then run again, as its first run in SetUp
  // already saw the value.
  KRegDeleteValue(kKey, "PopupHireling", 0);
  Hire();
  HireStart();
  EXPECT_TRUE(HireIsFirstHirePending());
  Frame();
  EXPECT_TRUE(GetUIState(UIStateHirelingInventory));
  // Starts at 0, so the 1 checked below can only come from the stored value, which the frame that
  // opened the inventory has written.
  u32 stored = 0;
  ASSERT_TRUE(KRegLoadValue(kKey, "PopupHireling", 0, &stored));
  EXPECT_EQ(stored, 1u);
  SetUIState(UIStateHirelingInventory, 1, 0);
  HireStart();
  Frame();
  EXPECT_FALSE(HireIsFirstHirePending());
  EXPECT_FALSE(GetUIState(UIStateHirelingInventory)) << "the next hire leaves it closed";
}

}  // namespace
