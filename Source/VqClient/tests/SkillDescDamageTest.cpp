// The damage and attack-rating figures the character panel shows for a skill:
// weapon and elemental damage from the unit's stats, the attack rating, and
// the arm switch of a dual wielder, each against numbers worked out by hand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ClientMsgKit.h"
#include "KitItem.h"
#include "VqClient/UI/SkillDescDamage.h"
#include "VqClient/UI/SkillDescPanel.h"
#include "VqWin/Src/VqWinFont.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/PlayerAttack.h"

namespace vqtest {
namespace {

struct StatValue {
  i32 stat, value;
};

// Each test works on the kit's player, a private copy of skill row 0 and a Skill that points at
// that copy. Tests put stats on the player, wear items through Wield, then call the panel's
// functions with m_skill, so an edit to m_row reaches the code under test at once.
class SkillDescDamage : public ClientMsgKit {
 protected:
  void SetUp() override {
    ClientMsgKit::SetUp();
    INVENTORYAlloc(nullptr, m_player);
    // The record is copied so that tests can change nSrcDam and the flag bytes without altering
    // the loaded skill table. The pointer set next leads into the fixture itself, so m_row has to
    // live as long as m_skill is used.
    m_row = *DataTablesGetSkillsRecord(0);
    m_skill.pSkillsTxt = &m_row;
  }
  // The inventory goes first and its pointer is cleared, so the base TearDown finds no freed
  // inventory on the player. The items come after it, each giving up its item data before the unit
  // that carries it is freed.
  void TearDown() override {
    INVENTORYFree(m_player->pInventory);
    m_player->pInventory = nullptr;
    for (Unit* it : m_items) {
      ITEMSDataRelease(nullptr, it);
      UnitFree(it, __FILE__, __LINE__);
    }
    ClientMsgKit::TearDown();
  }
  // Writes just the listed stats; others keep what an earlier case left, which is why the
  // table-driven tests reset or rewrite their stats before each case.
  void Set(const std::vector<StatValue>& stats) {
    for (const StatValue& s : stats) StatsSetUnitStat(m_player, s.stat, s.value, 0);
  }
  // Switches bit 3 of the first flag byte, mask 0x08, and leaves the other seven bits as the skill
  // row had them.
  void Finishing(bool on) {
    if (on) m_row.abFlags[0] |= 1u << 3;
    else m_row.abFlags[0] &= static_cast<u8>(~(1u << 3));
  }
  // An active weapon of the kit's row worn at the location, its own damage
  // stats given; its list applied to the player.
  Unit* Wield(const char* code, i32 location, i32 min, i32 max) {
    // The number grows with the items already made, 600 for the first and 601 for the second, so
    // two weapons in one test never share it.
    Unit* it = NewKitItem(code, 600 + static_cast<u32>(m_items.size()), 1);
    ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
    StatsSetUnitStat(it, 21, min, 0);
    StatsSetUnitStat(it, 22, max, 0);
    // Recorded before it is worn, so TearDown releases the item even if the placement below fails.
    m_items.push_back(it);
    EXPECT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player->pInventory, it, location)) << code;
    ITEMSDataSetBodyLocation(it, static_cast<u8>(location));
    INVENTORYUpdateWieldOnEquip(m_player->pInventory, it);
    ItemApplyStatsToOwner(it, m_player, 0);
    return it;
  }
  SkillsRecord m_row{};
  Skill m_skill{};
  std::vector<Unit*> m_items;
};

TEST_F(SkillDescDamage, AnUnarmedUnitsDamageFromItsStats) {
  struct Case {
    const char* what;
    std::vector<StatValue> stats;
    // percent, flat and srcDam are arguments and rowSrcDam goes into the skill row. startMin and
    // startMax are what the outputs hold before the call, and the last pair is what they must hold
    // after it.
    i32 percent, flat, srcDam, rowSrcDam, startMin, startMax, min, max;
  };
  // Unarmed, stats 2 and 3 give a base of 3..5. Strength 50 makes that 150 %, so 4.5 and 7.5 are
  // cut to 4 and 7. A flat 5 comes after the percent: 3 + 5 = 8 and 5 + 5 = 10. SrcDam counts in
  // 128ths: 11..22 at 64 gives 5..11, while 3..5 at 1 would give 0..0 and is raised to 1..2. At
  // -90 %, 11..22 shrinks to 1..2. Stat 18 at 50 takes the minimum 3 to 4, and stat 17 at 100
  // takes the maximum 5 to 10.
  const std::vector<Case> cases = {
      {"base 21+1..22+2, strength counts fully", {{21, 2}, {22, 3}, {0, 50}}, 0, 0, 128, 128, 0, 0, 4, 7},
      {"the flat part follows the percent", {{21, 2}, {22, 3}}, 0, 5, 128, 128, 0, 0, 8, 10},
      {"SrcDam 0 adds no base: only what the outputs held", {{21, 9}, {22, 9}}, 0, 5, 0, 0, 10, 20, 15, 25},
      {"SrcDam 0 as argument takes the row's", {{21, 10}, {22, 20}}, 0, 0, 0, 64, 0, 0, 5, 11},
      {"SrcDam 64 halves the base", {{21, 10}, {22, 20}}, 0, 0, 64, 128, 0, 0, 5, 11},
      {"a tiny share still adds at least 1 and 2", {{21, 2}, {22, 3}}, 0, 0, 1, 128, 0, 0, 1, 2},
      {"a percent below -90 counts as -90", {{21, 10}, {22, 20}}, -200, 0, 128, 128, 0, 0, 1, 2},
      {"stat 25 joins the percent", {{21, 2}, {22, 3}, {25, 100}}, 0, 0, 128, 128, 0, 0, 6, 10},
      {"stats 18 and 17 grow minimum and maximum apart", {{21, 2}, {22, 3}, {18, 50}, {17, 100}}, 0, 0, 128, 128,
       0, 0, 4, 10},
  };
  for (const Case& c : cases) {
    // The player is shared by all cases, so a strength of 50 left from the first one would turn
    // the second's 8 into 9.
    for (i32 s : {0, 17, 18, 21, 22, 25}) StatsSetUnitStat(m_player, s, 0, 0);
    Set(c.stats);
    // The row's share matters only when the srcDam argument is 0. The case with argument 64 and
    // row 128 expects half the base, which shows that the argument wins.
    m_row.nSrcDam = static_cast<u8>(c.rowSrcDam);
    i32 min = c.startMin, max = c.startMax, colour = 0;
    EXPECT_EQ(SkillDescCalcWeaponDamage(m_player, c.percent, &min, &max, &colour, c.flat, &m_skill, c.srcDam, nullptr,
                                        0),
              1)
        << c.what;
    EXPECT_EQ(min, c.min) << c.what;
    EXPECT_EQ(max, c.max) << c.what;
    EXPECT_EQ(colour, 0) << c.what;
  }
  i32 min = 0, max = 0, colour = 0;
  EXPECT_EQ(SkillDescCalcWeaponDamage(m_player, 0, &min, &max, &colour, 0, nullptr, 128, nullptr, 0), 0)
      << "no skill";
  // The inventory is only detached for this one call. It must be put back, because TearDown frees
  // it through the player's pointer.
  Inventory* kept = m_player->pInventory;
  m_player->pInventory = nullptr;
  EXPECT_EQ(SkillDescCalcWeaponDamage(m_player, 0, &min, &max, &colour, 0, &m_skill, 128, nullptr, 0), 0)
      << "no inventory";
  m_player->pInventory = kept;
}

// The club row carries strength and dexterity bonuses; the sword none.
struct WeaponCase {
  const char* code;
  // Passed on as the last argument: 1 takes the base from the weapon's own stats 21 and 22, 0
  // takes it from the player's, which already include the weapon's.
  i32 strength, dexterity, useWeaponStats;
};
// googletest finds this overload by argument-dependent lookup and uses it to name the parameter in
// failure messages, in place of a dump of its bytes.
void PrintTo(const WeaponCase& c, std::ostream* os) {
  *os << c.code << (c.useWeaponStats ? " own stats" : " unit stats");
}
// Test names must be unique within the suite and made of letters, digits or underscores. These
// come out as clbUnit, clbOwn and swdUnit; another row with the same code and flag would clash.
std::string CaseName(const ::testing::TestParamInfo<WeaponCase>& info) {
  return std::string(info.param.code) + (info.param.useWeaponStats ? "Own" : "Unit");
}
class SkillDescWeaponDamage : public SkillDescDamage, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(SkillDescWeaponDamage, AWeaponsBonusesComeFromItsRow) {
  const WeaponCase& c = GetParam();
  // This 1 is what tells the two sources apart: the player's stat 21 reads 1 + 4 = 5 once the
  // weapon is applied, while the weapon's own stat stays 4.
  StatsSetUnitStat(m_player, 21, 1, 0);  // the unit's own part of the base
  Unit* w = Wield(c.code, 4, 4, 9);
  StatsSetUnitStat(m_player, 0, c.strength, 0);
  StatsSetUnitStat(m_player, 2, c.dexterity, 0);
  // Stat 111 on the weapon adds 3 to both ends after the percent, so it appears outside the
  // multiplication in the expected values below.
  StatsSetUnitStat(w, 111, 3, 0);
  const ItemsRecord* r = DataTablesGetItemsRecord(static_cast<i32>(w->dwClassId));
  const i32 str = ITEMSGetStrengthBonus(w), dex = ITEMSGetDexterityBonus(w);
  // A strength bonus of 1 in the row stands for 100; other values are taken as they are.
  ASSERT_EQ(str, r->nStrbonus == 1 ? 100 : r->nStrbonus);
  // Each product is divided by 100 on its own before the two are added, so the fractions are cut
  // in the same places as in the tested code.
  const i32 percent = c.strength * str / 100 + c.dexterity * dex / 100;
  // With a weapon in hand the base is the plain stat; the extra 1 and 2 of an unarmed unit are not
  // added.
  const i32 bmin = c.useWeaponStats ? 4 : 5, bmax = 9;
  i32 min = 0, max = 0, colour = 0;
  ASSERT_EQ(SkillDescCalcWeaponDamage(m_player, 0, &min, &max, &colour, 2, &m_skill, 128, nullptr, c.useWeaponStats),
            1);
  // For the sword, whose bonuses are 0, this gives 5 + 3 + 2 = 10, and the maximum below 9 + 3 + 2
  // = 14.
  EXPECT_EQ(min, (100 + percent) * bmin / 100 + 3 + 2);
  EXPECT_EQ(max, (100 + percent) * bmax / 100 + 3 + 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, SkillDescWeaponDamage,
                         ::testing::Values(WeaponCase{"clb", 100, 50, 0}, WeaponCase{"clb", 100, 50, 1},
                                           WeaponCase{"swd", 100, 50, 0}),
                         CaseName);

TEST_F(SkillDescDamage, ElementalDamageFromStats) {
  struct Case {
    const char* what;
    std::vector<StatValue> stats;
    i32 min, max, colour;  // colour starts at 7
  };
  // Masteries scale both ends: 4..6 with 50 % more becomes 6..9. Pairs of several elements add up,
  // 1..2 and 2..4 giving 3..6. Element 5 is stored in 256ths per frame, so 256..512 over 100 / 4 =
  // 25 frames is 25..50, and stat 101 at 10 replaces that length to give 10..20. When the total's
  // ends meet, the maximum goes up by one, as in 5..6 and 1..2.
  const std::vector<Case> cases = {
      {"nothing leaves the colour", {}, 0, 0, 7},
      {"a minimum above the maximum falls to it; the total is widened", {{48, 10}, {49, 5}}, 5, 6, 1},
      {"element 2", {{50, 3}, {51, 8}}, 3, 8, 9},
      {"element 1's mastery", {{48, 4}, {49, 6}, {329, 50}}, 6, 9, 1},
      {"element 3 has no mastery and takes the last colour", {{54, 1}, {55, 2}, {52, 2}, {53, 4}}, 3, 6, 3},
      {"only a maximum: the minimum is raised to 1", {{48, 0}, {49, 1}}, 1, 2, 1},
      {"element 5 over stat 59 / stat 326: 25 frames", {{57, 256}, {58, 512}, {59, 100}, {326, 4}}, 25, 50, 2},
      {"stat 326 below 2 counts as 1", {{57, 256}, {58, 512}, {59, 100}, {326, 1}}, 100, 200, 2},
      {"stat 101 overrides the length", {{57, 256}, {58, 512}, {59, 100}, {101, 10}}, 10, 20, 2},
      {"element 5's mastery", {{57, 256}, {58, 512}, {59, 100}, {332, 100}}, 200, 400, 2},
      {"no element 5 without its maximum", {{57, 256}, {59, 100}}, 0, 0, 7},
  };
  // Lists every stat the cases use, plus 330 and 331, so neither a mastery nor a length carries
  // over from one case to the next.
  const i32 all[] = {48, 49, 50, 51, 52, 53, 54, 55, 57, 58, 59, 101, 326, 329, 330, 331, 332};
  for (const Case& c : cases) {
    for (i32 s : all) StatsSetUnitStat(m_player, s, 0, 0);
    Set(c.stats);
    i32 min = 0, max = 0, colour = 7;
    SkillDescAddElementalStatDamage(m_player, &min, &max, &colour, &m_skill);
    EXPECT_EQ(min, c.min) << c.what;
    EXPECT_EQ(max, c.max) << c.what;
    EXPECT_EQ(colour, c.colour) << c.what;
  }
}

// The single-element call returns the stats as stored: element 1 stays 10..5 with its minimum on
// top, and element 5 stays 25..50 although stat 332 would double it in the full sum. Elements 4
// and 12 read the same pair, 54 and 55, and numbers without a pair add nothing.
TEST_F(SkillDescDamage, OneElementFromStatsWithoutWidening) {
  Set({{48, 10}, {49, 5}, {50, 1}, {51, 2}, {52, 3}, {53, 4}, {54, 5}, {55, 6}, {57, 256}, {58, 512}, {59, 100},
       {326, 4}, {332, 100}});
  struct Case {
    i32 element, min, max;
  };
  for (const Case& c : std::vector<Case>{
           {1, 10, 5}, {2, 1, 2}, {3, 3, 4}, {4, 5, 6}, {12, 5, 6}, {5, 25, 50}, {6, 0, 0}, {11, 0, 0}, {0, 0, 0}}) {
    i32 min = 0, max = 0;
    SkillDescAddOneElementStatDamage(c.element, m_player, &min, &max);
    EXPECT_EQ(min, c.min) << "element " << c.element;
    EXPECT_EQ(max, c.max) << "element " << c.element;
  }
}

TEST_F(SkillDescDamage, TheScaledShareOfTheWeapon) {
  Set({{21, 9}, {22, 18}, {48, 6}, {49, 6}});  // base 10..20, then 6..6 elemental
  i32 min = 1, max = 1, colour = 0;
  // The base and the elemental part are summed to 16..26 first, then 64 / 128 of that is added to
  // what the outputs held: 1 + 8 and 1 + 13.
  SkillDescAddScaledWeaponDamage(m_player, &min, &max, &colour, &m_skill, 64, nullptr);
  EXPECT_EQ(min, 1 + 16 / 2);
  EXPECT_EQ(max, 1 + 26 / 2);
  EXPECT_EQ(colour, 1);
  SkillDescAddScaledWeaponDamage(m_player, &min, &max, &colour, &m_skill, 0, nullptr);
  EXPECT_EQ(min, 9) << "factor 0 adds nothing";
}

TEST_F(SkillDescDamage, AThrownWeaponsDamageFromItsThrowStats) {
  // Stats 159 and 160 are the throwing damage. The sword's own 1..2 in stats 21 and 22 must not
  // show in any result below.
  Set({{159, 4}, {160, 10}, {25, 50}, {48, 2}, {49, 3}});
  // Starting from 5 proves that the call clears the outputs when there is nothing to throw, and
  // does not merely leave them alone.
  i32 min = 5, max = 5, colour = 0;
  SkillDescCalcThrowDamage(m_player, &min, &max, &colour, 100, 0, &m_skill, 0, nullptr);
  EXPECT_EQ(min, 0) << "no weapon: nothing";
  EXPECT_EQ(max, 0);

  Unit* w = Wield("swd", 4, 1, 2);
  min = max = 5;
  SkillDescCalcThrowDamage(m_player, &min, &max, &colour, 100, 0, &m_skill, 0, nullptr);
  EXPECT_EQ(min, 0) << "a weapon that is not thrown: nothing";

  // The sword's own type made throwable for this run; the row has no bonuses.
  ItemTypesRecord* type = DataTablesGetItemTypeStatsByIndex(ITEMSGetType(w));
  ASSERT_NE(type, nullptr);
  // The type row belongs to the loaded tables, not to this fixture, so its old value is kept here
  // and written back at the end of the test.
  const u8 kept = type->nThrowable;
  type->nThrowable = 1;
  // With both bonuses at 0 the player's strength and dexterity cannot enter the figures, and
  // 14..33 depends on the stats set above alone.
  ASSERT_EQ(ITEMSGetStrengthBonus(w), 0);
  ASSERT_EQ(ITEMSGetDexterityBonus(w), 0);
  SkillDescCalcThrowDamage(m_player, &min, &max, &colour, 100, 0, &m_skill, 0, nullptr);
  // 4..10 grown by stat 25's 50 % to 6..15, doubled by the percent, then the
  // elemental 2..3 added.
  EXPECT_EQ(min, 14);
  EXPECT_EQ(max, 33);
  EXPECT_EQ(colour, 1);
  type->nThrowable = kept;
}

TEST_F(SkillDescDamage, TheAttackRatingAndItsPercent) {
  Set({{0, 30}, {2, 40}, {12, 5}});
  // Taken before stats 119 and 325 are set, so it is the rating without any percent. It must be
  // above 0, since any percent of 0 would give 0 and the cases could not differ.
  const i32 base = PlayerCalcAttackRating(m_player);
  ASSERT_GT(base, 0);
  struct Case {
    const char* what;
    bool finishing, plain;
    i32 stat119, stat325, rating, colour;
  };
  // The two percents are added before they are applied: 50 and 100 make 150 % of the base on top,
  // not one bonus after the other. Colour 3 shows up only in the case where stat 325 counts.
  const std::vector<Case> cases = {
      {"no percent", false, false, 0, 0, base, 0},
      {"stat 119", false, false, 50, 0, base + base * 50 / 100, 0},
      {"a finisher adds stat 325 in colour 3", true, false, 50, 100, base + base * 150 / 100, 3},
      {"stat 325 needs a finisher", false, false, 0, 100, base, 0},
      {"the plain rating has no finishing bonus", true, true, 50, 100, base + base * 50 / 100, 0},
  };
  for (const Case& c : cases) {
    Finishing(c.finishing);
    Set({{119, c.stat119}, {325, c.stat325}});
    // Both start at -1, a value no case expects, so a function that returned 1 without writing its
    // outputs would fail.
    i32 rating = -1, colour = -1;
    auto calc = c.plain ? SkillDescCalcAttackRatingPlain : SkillDescCalcAttackRating;
    EXPECT_EQ(calc(m_player, nullptr, &rating, &colour, 0, &m_skill), 1) << c.what;
    EXPECT_EQ(rating, c.rating) << c.what;
    EXPECT_EQ(colour, c.colour) << c.what;
  }
  i32 rating = 0, colour = 0;
  EXPECT_EQ(SkillDescCalcAttackRating(m_player, nullptr, &rating, &colour, 0, nullptr), 0) << "no skill";
  EXPECT_EQ(SkillDescCalcAttackRating(nullptr, nullptr, &rating, &colour, 0, &m_skill), 0) << "no unit";
}

// What one call of an arm callback saw.
struct ArmCall {
  Unit* weapon;
  i32 min;
};
// The callback has no parameter for test state, so its calls are gathered in this global; the test
// clears it before each run it counts.
std::vector<ArmCall> gArmCalls;
// Reading stat 21 during the call shows whose weapon stats are on the player at that moment.
// Copying the two extras into the outputs shows that they arrive, and in which order.
void RecordArm(Unit* unit, i32* a, i32* b, i32* c, i32 extra1, i32 extra2, Skill*, i32, Unit* weapon) {
  gArmCalls.push_back({weapon, StatsGetUnitStat(unit, 21, 0)});
  *a = extra1;
  *b = extra2;
  *c = 5;
}

TEST_F(SkillDescDamage, EachArmIsComputedWithItsOwnWeaponApplied) {
  i32 main[3] = {-1, -1, -1}, other[3] = {-1, -1, -1};
  gArmCalls.clear();
  EXPECT_EQ(SkillDescForEachArmWeapon(m_player, main, other, RecordArm, 1, 2, &m_skill, 1), 0)
      << "the class cannot dual-wield";
  EXPECT_TRUE(gArmCalls.empty());

  // Class 4 may hold two weapons; the class is set back to 0 at the end of the test.
  m_player->dwClassId = 4;
  Unit* right = Wield("swd", 4, 3, 8);
  EXPECT_EQ(SkillDescForEachArmWeapon(m_player, main, other, RecordArm, 1, 2, &m_skill, 1), 1);
  ASSERT_EQ(gArmCalls.size(), 1u) << "one weapon: one call";
  // With a single weapon the callback gets no weapon pointer, although the sword's stats are
  // applied.
  EXPECT_EQ(gArmCalls[0].weapon, nullptr);
  EXPECT_EQ(gArmCalls[0].min, 3);
  EXPECT_EQ(main[0], 1);
  EXPECT_EQ(main[1], 2);
  EXPECT_EQ(main[2], 5);
  EXPECT_EQ(other[0], -1) << "the other outputs are left alone";

  gArmCalls.clear();
  Unit* left = Wield("clb", 5, 20, 30);
  // The sword worn first stays the wielded item after the club goes to location 5, and this is
  // what makes it the main arm in the calls below.
  ASSERT_EQ(INVENTORYGetWieldItem(m_player->pInventory), right);
  EXPECT_EQ(SkillDescForEachArmWeapon(m_player, main, other, RecordArm, 1, 2, &m_skill, 1), 1);
  ASSERT_EQ(gArmCalls.size(), 2u);
  EXPECT_EQ(gArmCalls[0].weapon, left) << "the other arm first";
  // The player's stat reads 20, not 23, so the sword's 3 was taken off before the club's arm was
  // computed.
  EXPECT_EQ(gArmCalls[0].min, 20) << "with only its stats applied";
  EXPECT_EQ(gArmCalls[1].weapon, right);
  EXPECT_EQ(gArmCalls[1].min, 3);
  EXPECT_EQ(other[0], 1);
  EXPECT_EQ(StatsGetUnitStat(m_player, 21, 0), 3) << "the main arm is applied at the end";
  m_player->dwClassId = 0;
}

struct PanelLine {
  std::u16string text;
  i32 y;
};
std::vector<PanelLine> gPanelLines;
// Storing the text in a u16string copies it, so the recorded line outlives the buffer the panel
// drew it from.
void KeepPanelLine(const char16_t* text, i32 y, u32) { gPanelLines.push_back({text, y}); }

// A stacked value's text: one number when both ends agree.
std::u16string RangeText(i32 min, i32 max) {
  char16_t out[32];
  SkillDescFormatDamageRange(out, 32, min, max);
  if (min != max) return out;
  std::u16string one;
  for (char c : std::to_string(min)) one.push_back(static_cast<char16_t>(c));
  return one;
}

TEST_F(SkillDescDamage, ADualWieldersTwoWeaponsGiveTwoDamageLinesAndTwoRatings) {
  // The lines are drawn: a recording renderer and the fonts.
  vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
  // The renderer has to be installed before the graphics start, and the fonts come after both. The
  // end of the test undoes the three steps in reverse.
  ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
  VqWinInitFonts();
  m_player->dwClassId = 4;
  m_row.nSrcDam = 128;
  Wield("swd", 4, 3, 8);
  Wield("clb", 5, 20, 30);
  // Each arm's own full damage, as the arm switch computes it.
  i32 other[3] = {}, main[3] = {};
  SkillDescForEachArmWeapon(
      m_player, main, other,
      [](Unit* u, i32* a, i32* b, i32* c, i32, i32, Skill* s, i32 src, Unit* w) {
        SkillDescCalcFullWeaponDamage(u, a, b, c, 0, 0, s, src, w);
      },
      0, 0, &m_skill, 1);
  // If both arms gave the same minimum, swapped lines would go unnoticed.
  ASSERT_NE(main[0], other[0]);
  SkillDescPanelSetRecorder(KeepPanelLine);
  gPanelLines.clear();
  SkillDescGetDamageFunc(1)(m_player, &m_skill, &m_row, 1, 263, 98, 307);
  ASSERT_EQ(gPanelLines.size(), 2u) << "one line for each weapon";
  EXPECT_EQ(gPanelLines[0].y, 92) << "the main weapon above";
  EXPECT_EQ(gPanelLines[0].text, RangeText(main[0], main[1]));
  EXPECT_EQ(gPanelLines[1].y, 100) << "the other weapon below";
  EXPECT_EQ(gPanelLines[1].text, RangeText(other[0], other[1]));

  i32 r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  SkillDescGetAttackFunc(2)(m_player, &m_skill, &m_row, 1, &r1, &c1, &r2, &c2);
  EXPECT_NE(r1, 0);
  EXPECT_NE(r2, 0) << "the other weapon's rating";
  // r2 still holds the nonzero rating of the previous call, so the 0 expected next means that this
  // function writes it.
  SkillDescGetAttackFunc(4)(m_player, &m_skill, &m_row, 1, &r1, &c1, &r2, &c2);
  EXPECT_EQ(r2, 0) << "only the second weapon's rating";
  SkillDescPanelSetRecorder(nullptr);
  m_player->dwClassId = 0;
  VqWinFreeFonts();
  VqGfxShutdown();
  vqgfxtest::ClearRenderers();
}

}  // namespace
}  // namespace vqtest
