// Item property mods turned into stats: each properties function, each
// legacy family of the oldest items, the quality sources, affix fitting and
// charged skills, over the sample kit's properties rows.
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"

namespace {

// Properties rows of the sample kit.
enum : i32 {
  // The values follow the order of the rows in the sample data, so a row inserted there shifts the
  // constants after it.
  kAc = 0,
  kAcPercent = 5,
  kStr = 7,
  kHp = 13,
  kPoisMax = 25,
  kDmgMin = 27,
  kDmgMax = 28,
  kDmgPercent = 29,
  kResAll = 41,
  kClassSkill = 67,
  kSpeed = 76,
  kAllSkills = 104,
  kOskill = 123,
  kDefense = 124,
  kSkillTab = 125,
  kHpFlat = 126,
  kReanimate = 127,
  kAura = 128,
  kNonClass = 129,
  kDmgElem = 130,
  kEthereal = 131,
  kStat126 = 103,
  kClassSkill5 = 121,
  kSock = 133,
  kDmgFire = 134,
  kDmgCold = 137,
  kDmgNorm = 140,
  kAcPerLevel = 141,
  kDur = 178,
  kHitSkill = 182,
  kTimed = 195,
  kIndestruct = 242,
  kCharged = 243,
};

// Skill layers in these tests are built as skill * 64 + level, with the level in the low six bits:
// skill 5 at level 3 is layer 323.
constexpr i32 kSkill = 5;

// The layer is 0 for a plain stat; otherwise it holds a skill, a class, a tab or a packed skill
// and level.
struct Expect {
  i32 stat, layer, value;
};

// Packs the period into bits 0 and 1, the low end from bit 2 and the high end from bit 12. Both
// ends are stored with 256 added, so -10 to 20 in period 1 is Timed(1, 246, 276) = 1 + (276 * 1024
// + 246) * 4 = 1131481. The caller adds the 256.
i32 Timed(i32 period, i32 low, i32 high) { return period + (high * 1024 + low) * 4; }

class ItemModsKit : public itemtest::ItemKit {
 protected:
  // An item of that format version with a fixed seed.
  Unit* Item(const char* code, u16 version, u32 seed = 7, i32 level = 1) {
    // The version picks the path under test: 0 runs the legacy families, 1 the properties
    // functions. The seed is set after NewItem, so it replaces whatever the item began with and
    // makes each roll repeatable. The level matters for socket caps and derived skill levels.
    Unit* it = NewItem(code);
    ITEMSDataSetVersion(it, version);
    SeedInit(ITEMSDataGetHRand(it), seed);
    ITEMSDataSetLevelId(it, level);
    return it;
  }
  // Applies one mod as kind 7 with no owner, so the stats land on the item itself, in its list
  // with flag 0x40. That is the list Listed reads back.
  static void Apply(Unit* item, i32 prop, i32 param, i32 min, i32 max, i32 remove = 0) {
    const ItemMod m{prop, param, min, max};
    ITEMMODSApplyMod(7, nullptr, item, &m, 0, 0x40, remove);
  }
  // Gives the unit's whole value, base and lists together, while Listed and Based below look at
  // one part each: a base of 30 and a mod of 10 read as 40 here.
  static i32 Stat(Unit* u, i32 stat, i32 layer = 0) { return StatsGetUnitStat(u, stat, layer); }
  // Counts the entries of one stat over its layers, which shows whether a mod also wrote to a
  // layer that the test did not ask about.
  static i32 Entries(Unit* u, i32 stat) {
    StatEntry e[16];
    return StatsGetUnitStatEntries(u, stat, e, 16);
  }
  // The values of the item's property list, and of its base.
  static std::vector<Expect> Listed(Unit* it, const std::vector<Expect>& want) {
    // An item without a property list reads as 0 for each stat, so an expected 0 is met both by a
    // missing list and by a missing value. The order follows the wanted entries, which lets the
    // two sides be compared as text.
    StatList* list = StatsGetListWithFlag(it, 0x40);
    std::vector<Expect> got;
    for (const Expect& e : want) got.push_back({e.stat, e.layer, list ? StatsListGetStat(list, e.stat, e.layer) : 0});
    return got;
  }
  static std::vector<Expect> Based(Unit* it, const std::vector<Expect>& want) {
    std::vector<Expect> got;
    for (const Expect& e : want) got.push_back({e.stat, e.layer, StatsGetUnitBaseStat(it, e.stat, e.layer)});
    return got;
  }
  // Both sides are compared as text so that a failure prints the whole set of values, such as
  // "48/0=3 49/0=9 ", and not just the first that differs.
  static std::string Show(const std::vector<Expect>& e) {
    std::string s;
    for (const Expect& x : e)
      s += std::to_string(x.stat) + "/" + std::to_string(x.layer) + "=" + std::to_string(x.value) + " ";
    return s;
  }
};

class ItemProperties : public ItemModsKit {};
class ItemModFit : public ItemModsKit {};
class ChargedSkill : public ItemModsKit {};

// One mod of each properties function on a fresh item of format version 1;
// equal bounds keep the seed out of the result.
TEST_F(ItemProperties, EachFunctionStoresItsStats) {
  struct Case {
    const char* what;
    const char* code;
    i32 prop, param, min, max;
    std::vector<Expect> expect;  // in the item's property list
    // An empty list compares as two empty strings and so checks nothing; a case fills in only the
    // side it is about.
    std::vector<Expect> base = {};
  };
  // Skill 5 at level 3, or 5 * 64 + 3 = 323; the chance itself is the stat's value.
  const i32 onEvent = kSkill * 64 + 3;
  // The number that opens a name is the properties function. With im1's damage of 3 to 10, a
  // minimum of -8 is raised to 1 - 3 = -2, and 5 percent of 10 rounds to 0, so stat 22 gets one
  // point while 17 and 18 get nothing. Skill tab 7 is 2 * 3 + 1 and becomes layer 1 + 2 * 8 = 17.
  // The clamped timed case turns period 9 into 3, -500 + 256 into 0 and 5000 + 256 into 1023.
  const std::vector<Case> cases = {
      {"1 add", "rin", kStr, 0, 5, 5, {{0, 0, 5}}},
      {"2 restores armour first", "im3", kAc, 0, 4, 4, {{31, 0, 4}}, {{31, 0, 13}}},
      {"3 shares slot 0's roll", "rin", kResAll, 0, 7, 7, {{39, 0, 7}, {41, 0, 7}, {43, 0, 7}, {45, 0, 7}}},
      {"4 restores armour first", "im3", kDefense, 0, 4, 4, {{31, 0, 4}}, {{31, 0, 13}}},
      {"5 raised to 1 - mindam", "im1", kDmgMin, 0, -8, -8, {{21, 0, -2}, {23, 0, 0}, {159, 0, 0}}},
      {"5 on a ring: every target", "rin", kDmgMin, 0, 2, 2, {{21, 0, 2}, {23, 0, 2}, {159, 0, 2}}},
      {"6 max damage", "im1", kDmgMax, 0, 4, 4, {{22, 0, 4}, {24, 0, 0}}},
      {"7 too small: one max point", "im1", kDmgPercent, 0, 5, 5, {{22, 0, 1}, {17, 0, 0}, {18, 0, 0}}, {{22, 0, 10}}},
      {"7 percent", "im1", kDmgPercent, 0, 50, 50, {{17, 0, 50}, {18, 0, 50}}, {{22, 0, 10}, {21, 0, 3}}},
      {"8 shifted by valshift", "rin", kHpFlat, 0, 3, 3, {{7, 0, 3 << 8}}},
      {"9 layer = skill", "rin", kOskill, kSkill, 2, 2, {{107, kSkill, 2}}},
      {"9 bad skill", "rin", kOskill, 100000, 2, 2, {{107, 100000 & 0xFFFF, 0}}},
      {"10 class tab layer", "rin", kSkillTab, 7, 1, 1, {{188, 1 + 2 * 8, 1}}},
      {"11 chance 5, level max", "rin", kHitSkill, kSkill, 0, 3, {{201, onEvent, 5}}},
      {"12 parameter at rolled layer", "rin", kReanimate, 9, 4, 4, {{155, 4, 9}}},
      {"14 sockets clamped to the cap", "im2", kSock, 0, 6, 6, {}, {{194, 0, 2}}},
      {"15/16 min and max", "rin", kDmgFire, 0, 3, 9, {{48, 0, 3}, {49, 0, 9}}},
      {"15 on 21 as func 5", "im1", kDmgNorm, 0, -8, 4, {{21, 0, -2}, {22, 0, 4}}},
      {"17 parameter", "rin", kAcPerLevel, 6, 2, 2, {{214, 0, 6}}},
      {"17 roll when no parameter", "rin", kAcPerLevel, 0, 2, 2, {{214, 0, 2}}},
      {"17 length of a triple", "rin", kDmgCold, 50, 2, 7, {{54, 0, 2}, {55, 0, 7}, {56, 0, 50}}},
      {"18 timed", "rin", kTimed, 1, -10, 20, {{268, 0, Timed(1, 246, 276)}}},
      {"18 clamped", "rin", kTimed, 9, -500, 5000, {{268, 0, Timed(3, 0, 1023)}}},
      {"20 indestructible", "rin", kIndestruct, 0, 0, 0, {{152, 0, 1}}},
      {"21 layer = val", "rin", kClassSkill, 0, 2, 2, {{83, 0, 2}}},
      {"22 layer = low bits of the parameter", "rin", kNonClass, 0x10007, 1, 1, {{97, 7, 1}}},
      {"24 layer = parameter", "rin", kAura, 12, 3, 3, {{151, 12, 3}}},
      {"36 val at rolled layer", "rin", kDmgElem, 0, 2, 2, {{92, 2, 5}}},
      {"58 counts 326", "rin", kPoisMax, 0, 3, 3, {{58, 0, 3}, {326, 0, 1}}},
      {"no property row", "rin", 244, 0, 3, 3, {{0, 0, 0}}},
  };
  for (const Case& c : cases) {
    Unit* it = Item(c.code, 1);
    if (std::string(c.code) == "im1") {
      // Fixes the damage at 3 to 10, the numbers from which the expected -2 and the single maximum
      // point are worked out.
      StatsSetUnitStat(it, 21, 3, 0);
      StatsSetUnitStat(it, 22, 10, 0);
    }
    Apply(it, c.prop, c.param, c.min, c.max);
    // Only stats named in the case are read back, so one that must stay untouched has to be listed
    // with 0, as 23 and 159 are for minimum damage on im1.
    EXPECT_EQ(Show(Listed(it, c.expect)), Show(c.expect)) << c.what;
    EXPECT_EQ(Show(Based(it, c.base)), Show(c.base)) << c.what;
  }
}

TEST_F(ItemProperties, ItemStateFunctions) {
  // 13: the maximum durability rises and the current follows it.
  Unit* sword = Item("im1", 1);
  // Stat 73 is the maximum and 72 the current durability. From 5 of 30, a mod of 10 leads to 40 of
  // 40: the current value is filled up to the new maximum, not raised by 10 to 15.
  StatsSetUnitStat(sword, 73, 30, 0);
  StatsSetUnitStat(sword, 72, 5, 0);
  Apply(sword, kDur, 0, 10, 10);
  EXPECT_EQ(Stat(sword, 73), 40);
  EXPECT_EQ(Stat(sword, 72), 40);
  // 23: ethereal once, with the weapon's damage raised by half.
  Unit* eth = Item("im1", 1);
  for (const i32 s : {21, 22, 73}) StatsSetUnitStat(eth, s, s == 21 ? 3 : s == 22 ? 10 : 30, 0);
  Apply(eth, kEthereal, 0, 0, 0);
  EXPECT_NE(ITEMSIsEthereal(eth), 0u);
  // Half is added and the fraction dropped: 3 * 3 / 2 = 4, and 10 * 3 / 2 = 15.
  EXPECT_EQ(Stat(eth, 21), 4);
  EXPECT_EQ(Stat(eth, 22), 15);
  // The second mod must see that the item is ethereal already; raised again, 15 would become 22.
  Apply(eth, kEthereal, 0, 0, 0);
  EXPECT_EQ(Stat(eth, 22), 15);
  // Ethereal armour raises its armour class only.
  Unit* armour = Item("im3", 1);
  StatsSetUnitStat(armour, 31, 9, 0);
  // Called directly, without a mod: 9 * 3 / 2 = 13.
  ITEMMODSApplyEthereal(armour);
  EXPECT_EQ(Stat(armour, 31), 13);
  // A single mod on an ethereal item applies the bonus again.
  Unit* single = Item("im3", 1);
  StatsSetUnitStat(single, 31, 4, 0);
  // Only the flag is set here, so the base armour is still 4. The single mod then raises it to 6
  // besides adding its own 2 strength.
  ITEMSDataSetFlags(single, ITEMFLAG_ETHEREAL, 1);
  const ItemMod str{kStr, 0, 2, 2};
  ITEMMODSApplySingleMod(single, &str);
  EXPECT_EQ(Stat(single, 0), 2);
  EXPECT_EQ(Stat(single, 31), 6);
}

TEST_F(ItemProperties, RollsSharingAndTheSeed) {
  // Slot 0 (func 1) and the later slots (func 3) store the same rolled value.
  for (u32 seed = 1; seed < 40; ++seed) {
    Unit* it = Item("rin", 1, seed);
    // With a range this wide, four separate rolls would hardly agree for 39 seeds in a row, so
    // equal values show one shared roll.
    Apply(it, kResAll, 0, 1, 100);
    const i32 v = Stat(it, 39);
    EXPECT_TRUE(v >= 1 && v <= 100);
    EXPECT_EQ(Stat(it, 41), v);
    EXPECT_EQ(Stat(it, 43), v);
    EXPECT_EQ(Stat(it, 45), v);
  }
  // Equal bounds never touch the seed.
  Unit* it = Item("rin", 1, 99);
  // Copied by value, because the pointer leads to the live seed, which would always equal itself.
  const SeedRecord before = *ITEMSDataGetHRand(it);
  Apply(it, kStr, 0, 10, 10);
  EXPECT_EQ(ITEMSDataGetHRand(it)->dwLow, before.dwLow);
  EXPECT_EQ(ITEMSDataGetHRand(it)->dwHigh, before.dwHigh);
  EXPECT_EQ(Stat(it, 0), 10);
  // The oldest format excludes the maximum; reversed bounds are swapped.
  std::set<i32> v0, v1;
  // Version 0 with 3 to 5 may give 3 or 4 only; version 1 gets the bounds the wrong way round and
  // still gives 3, 4 and 5. The sets are compared whole, so a value too many and a value never
  // rolled both fail.
  for (u32 seed = 1; seed < 200; ++seed) {
    Unit* a = Item("rin", 0, seed);
    Apply(a, kStr, 0, 3, 5);
    v0.insert(Stat(a, 0));
    Unit* b = Item("rin", 1, seed);
    Apply(b, kStr, 0, 5, 3);
    v1.insert(Stat(b, 0));
  }
  EXPECT_EQ(v0, (std::set<i32>{3, 4}));
  EXPECT_EQ(v1, (std::set<i32>{3, 4, 5}));
}

TEST_F(ItemProperties, SocketsStayWithinTheTypeAndCells) {
  // A 2 x 3 axe of level 30: its type allows 4 sockets there.
  std::set<i32> seen;
  for (u32 seed = 1; seed < 100; ++seed) {
    // The level sets the cap: at level 1 the same axe stops at 2 sockets, as the function table
    // above shows, and at level 30 it stops at 4.
    Unit* it = Item("im2", 1, seed, 30);
    Apply(it, kSock, 0, 1, 6);
    seen.insert(ITEMSGetSocketCount(it));
    EXPECT_NE(ITEMSDataTestFlags(it, ITEMFLAG_SOCKETED), 0u);
  }
  // A std::set is sorted, so its two ends are the smallest and the largest count seen. Rolls of 5
  // and 6 are cut to 4.
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 4);
  // No roll: the parameter; an item of no sockets gets none.
  Unit* byParam = Item("im2", 1, 1, 30);
  // Both bounds are 0, so the count is taken from the parameter.
  Apply(byParam, kSock, 3, 0, 0);
  EXPECT_EQ(ITEMSGetSocketCount(byParam), 3);
  Unit* ring = Item("rin", 1);
  Apply(ring, kSock, 3, 0, 0);
  EXPECT_EQ(ITEMSGetSocketCount(ring), 0);
  EXPECT_EQ(ITEMSDataTestFlags(ring, ITEMFLAG_SOCKETED), 0u);
}

TEST_F(ItemProperties, GrantedSkillLevelsAndCharges) {
  const i32 req = SkillsGetRequiredLevel(kSkill);
  ASSERT_LT(req, 99);
  struct Case {
    // max is the mod's upper bound, which this function reads as a skill level: a positive one is
    // the level itself, 0 derives it from the item's level, and a negative one divides the levels
    // above the skill's requirement.
    i32 max, itemLevel, level;
  };
  const i32 top = SkillsGetMaxLevel(kSkill);
  // Works out the level expected for a max of 0: one more for each four item levels above the
  // requirement, starting at 1 and capped at the skill's top. If the requirement were 6, item
  // level 60 would give 54 / 4 + 1 = 14.
  auto derived = [&](i32 L) {
    i32 v = (L - req) / 4 + 1;
    v = v < 1 ? 1 : v;
    return v >= top ? top : v;
  };
  // The divisor for a max of -2 is half the span from the requirement to level 99, never less than
  // 1. With a requirement of 6 it is 93 / 2 = 46, and item level 90 gives 84 / 46 = 1. For INT_MIN
  // the quotient is 0, so the divisor is 1 and the level is simply 90 less the requirement.
  const i32 d2 = std::max(1, std::max(1, 99 - req) / 2);
  const std::vector<Case> cases = {
      {3, 1, 3},
      {0, 1, derived(1)},
      {0, 60, derived(60)},
      {0, 99, derived(99)},
      {-2, 90, std::max(1, (90 - req) / d2)},
      {INT_MIN, 90, std::max(1, 90 - req)},  // -max taken in 64 bits
  };
  for (const Case& c : cases) {
    Unit* it = Item("rin", 1, 3, c.itemLevel);
    Apply(it, kHitSkill, kSkill, 0, c.max);
    // A minimum of 0 is stored as a chance of 5. The level keeps six bits in the layer, so the
    // INT_MIN case can wrap: a level of 84 would be kept as 84 & 63 = 20.
    EXPECT_EQ(Stat(it, 201, kSkill * 64 + (c.level & 63)), 5) << c.max << " " << c.itemLevel;
    // One entry in all proves that no second layer was written beside the expected one.
    EXPECT_EQ(Entries(it, 201), 1);
    Unit* ch = Item("rin", 1, 3, c.itemLevel);
    Apply(ch, kCharged, kSkill, 4, c.max);
    // The value holds the maximum charges above bit 8 and the current charges in the low byte. The
    // current count is rolled, so only the maximum is compared here.
    EXPECT_EQ(Stat(ch, 204, (kSkill << 6) + (c.level & 63)) >> 8, 4) << c.max;
  }
  // Charges from a negative minimum grow with the level: 20 + 20 * 8 / 8.
  for (u32 seed = 1; seed < 50; ++seed) {
    Unit* it = Item("rin", 1, seed);
    Apply(it, kCharged, kSkill, -20, 8);
    const i32 v = Stat(it, 204, (kSkill << 6) + 8);
    EXPECT_EQ(v >> 8, 40);
    // The rolled current count starts one above an eighth of the maximum, so with 40 charges it
    // lies between 6 and 40.
    EXPECT_GE(v & 0xFF, 40 / 8 + 1);
    EXPECT_LE(v & 0xFF, 40);
  }
  // 0 gives 5 charges, anything past 255 holds 255; a skill without a row none.
  Unit* five = Item("rin", 1);
  Apply(five, kCharged, kSkill, 0, 1);
  EXPECT_EQ(Stat(five, 204, (kSkill << 6) + 1) >> 8, 5);
  Unit* many = Item("rin", 1);
  // The negated minimum does not fit 32 bits, and the result must still end at 255 so that it fits
  // its byte.
  Apply(many, kCharged, kSkill, INT_MIN, 1);
  EXPECT_EQ(Stat(many, 204, (kSkill << 6) + 1) >> 8, 255);
  Unit* none = Item("rin", 1);
  Apply(none, kCharged, 5000, 3, 1);
  EXPECT_EQ(Entries(none, 204), 0);
}

// In C++ a 32-bit shift by 40 is undefined, so the count has to be masked before the shift: 40 &
// 31 = 8, and 3 becomes 768.
TEST_F(ItemProperties, ValueShiftIsMaskedToTheWordSize) {
  ItemStatCostRecord* hp = DataTablesGetItemStatCostRecord(7);
  const u8 old = hp->nValShift;
  hp->nValShift = 40;  // a 32-bit shift takes its low five bits: 8
  Unit* it = Item("rin", 1);
  Apply(it, kHpFlat, 0, 3, 3);
  // The record belongs to the loaded table, so its shift is put back before the result is read.
  hp->nValShift = old;
  EXPECT_EQ(Stat(it, 7), 3 << 8);
}

// Each legacy family once, on items of format version 0; a range of one value
// above its minimum always rolls the minimum there.
TEST_F(ItemProperties, EachLegacyFamily) {
  struct Case {
    const char* what;
    const char* code;
    i32 prop, param, min, max;
    std::vector<Expect> expect;  // in the item's property list
    std::vector<Expect> base = {};
  };
  // Many rows are the ones used above, but version 0 can end differently: -8 to minimum damage is
  // stored as it is, not raised to -2, and kDefense stores nothing where version 1 stores 4.
  // Strength from 5 to 6 is always 5, because the maximum is left out, and 4 to 5 hit points are
  // stored as 4 * 256 = 1024.
  const std::vector<Case> cases = {
      {"add", "rin", kStr, 0, 5, 6, {{0, 0, 5}}},
      {"add, vital stats in 256ths", "rin", kHp, 0, 4, 5, {{7, 0, 4 * 256}}},
      {"add, 58 counts 326", "rin", kPoisMax, 0, 3, 3, {{58, 0, 3}, {326, 0, 1}}},
      {"add with restore", "im3", kAcPercent, 0, 10, 10, {{16, 0, 10}}, {{31, 0, 13}}},
      {"parameter", "rin", kAcPerLevel, 6, 1, 9, {{214, 0, 6}}},
      {"fixed stat 127", "rin", kAllSkills, 0, 1, 1, {{127, 0, 1}}},
      {"speed", "rin", kSpeed, 0, 20, 20, {{96, 0, 20}}},
      {"damage, no clamping", "im1", kDmgMin, 0, -8, -8, {{21, 0, -8}, {23, 0, 0}, {159, 0, 0}}},
      {"damage max", "im1", kDmgMax, 0, 4, 4, {{22, 0, 4}}},
      {"percent damage", "im1", kDmgPercent, 0, 30, 30, {{17, 0, 30}, {18, 0, 30}}, {{22, 0, 10}}},
      {"resistances", "rin", kResAll, 0, 11, 11, {{39, 0, 11}, {41, 0, 11}, {43, 0, 11}, {45, 0, 11}}},
      {"pair", "rin", kDmgFire, 0, 2, 7, {{48, 0, 2}, {49, 0, 7}}},
      {"pair of weapon damage", "im1", kDmgNorm, 0, 2, 7, {{21, 0, 2}, {22, 0, 7}, {23, 0, 0}}},
      {"triple", "rin", kDmgCold, 50, 2, 7, {{54, 0, 2}, {55, 0, 7}, {56, 0, 50}}},
      {"single skill", "rin", kOskill, kSkill, 2, 2, {{107, kSkill, 2}}},
      {"stat 126", "rin", kStat126, 0, 3, 3, {{126, 1, 3}}},
      {"class skills", "rin", kClassSkill5, 0, 1, 1, {{83, 5, 1}}},
      {"timed", "rin", kTimed, 1, -10, 20, {{268, 0, Timed(1, 246, 276)}}},
      {"timed, clamped instead of halting", "rin", kTimed, 9, -400, 5000, {{268, 0, Timed(3, 0, 1023)}}},
      {"charged skill", "rin", kCharged, kSkill, 0, 3, {{204, (kSkill << 6) + 3, 0}}},
      {"nothing", "rin", kDefense, 0, 4, 4, {{31, 0, 0}}},
  };
  for (const Case& c : cases) {
    Unit* it = Item(c.code, 0);
    if (std::string(c.code) == "im1") {
      StatsSetUnitStat(it, 21, 3, 0);
      StatsSetUnitStat(it, 22, 10, 0);
    }
    Apply(it, c.prop, c.param, c.min, c.max);
    std::vector<Expect> got = Listed(it, c.expect);
    // The low byte is rolled and would differ by seed. The value is therefore folded to 0 when the
    // maximum is the expected 5 and to -1 otherwise, which is why the case lists 0.
    if (c.prop == kCharged) got[0].value = (got[0].value >> 8) == 5 ? 0 : -1;  // 5 charges, current rolled
    EXPECT_EQ(Show(got), Show(c.expect)) << c.what;
    EXPECT_EQ(Show(Based(it, c.base)), Show(c.base)) << c.what;
  }
  // Sockets from the parameter; no durability zeroes both.
  Unit* axe = Item("im2", 0, 1, 30);
  Apply(axe, kSock, 2, 0, 0);
  EXPECT_EQ(ITEMSGetSocketCount(axe), 2);
  EXPECT_NE(ITEMSDataTestFlags(axe, ITEMFLAG_SOCKETED), 0u);
  Unit* sword = Item("im1", 0);
  StatsSetUnitStat(sword, 72, 30, 0);
  StatsSetUnitStat(sword, 73, 30, 0);
  // Here the legacy path clears both durability stats, while the properties function stores 1 in
  // stat 152 and is checked through that.
  Apply(sword, kIndestruct, 0, 0, 0);
  EXPECT_EQ(Stat(sword, 72), 0);
  EXPECT_EQ(Stat(sword, 73), 0);
  // Remove takes what was added back to 0; rows past the table do nothing.
  Unit* ring = Item("rin", 0);
  Apply(ring, kStr, 0, 5, 5);
  Apply(ring, kStr, 0, 5, 5);
  EXPECT_EQ(Stat(ring, 0), 10);
  // A single removal of 5 undoes both additions: the stat goes from 10 to 0, not to 5.
  Apply(ring, kStr, 0, 5, 5, 1);
  EXPECT_EQ(Stat(ring, 0), 0);
  StatList* list = StatsGetListWithFlag(ring, 0x40);
  // The count is compared instead of a value, so an entry added under some other stat would show
  // up too.
  const i32 count = StatsListGetStatCount(list);
  Apply(ring, 244, 0, 5, 5);
  Apply(ring, -1, 0, 5, 5);
  EXPECT_EQ(StatsListGetStatCount(list), count);
}

// Every row of both paths with extreme parameters and bounds: nothing halts,
// and the sanitizer build sees no overflow.
TEST_F(ItemProperties, ExtremeModsOnEveryRow) {
  // INT_MIN has no 32-bit negation and INT_MAX leaves no room for adding, so these reach the spots
  // where a sign change, sum or product could overflow.
  const i32 extremes[] = {INT_MIN, -300, 0, 7, INT_MAX};
  for (u16 version : {0, 1}) {
    for (const char* code : {"im1", "im2", "rin"}) {
      // One item takes every mod in turn, 125 combinations for each row, so the stored totals are
      // pushed to extremes as well as the single mods.
      Unit* it = Item(code, version, 5, 99);
      for (i32 prop = 0; prop < sgptDataTables->nNumProperties; ++prop)
        for (i32 param : extremes)
          for (i32 min : extremes)
            for (i32 max : extremes) Apply(it, prop, param, min, max);
      // Sockets are the one result checked, as their number must stay within six whatever was
      // asked for; for the other stats, getting through without halting is the test.
      EXPECT_LE(ITEMSGetSocketCount(it), 6) << code;
    }
  }
}

TEST_F(ItemProperties, QualitySourcesFindTheirLists) {
  // A unique: its twelve mods from the row of its file index.
  Unit* unique = Item("im1", 1);
  UniqueItemsRecord* rows = sgptDataTables->ptUniqueItems;
  i32 row = -1;
  // The row is looked up by name, so the test holds wherever the row stands in the table.
  for (i32 i = 0; i < sgptDataTables->nNumUniqueItems; ++i)
    if (std::strcmp(rows[i].szIndex, "ImTwelve") == 0) row = i;
  ASSERT_GE(row, 0);
  ITEMSSetFileIndex(unique, row);
  // Kind 3 finds its mods through the item's file index, which is why the source pointer is null.
  ITEMMODSApplyQualityMods(3, nullptr, unique, nullptr, 0, 0);
  // All twelve slots of the row must be in use, or the count of twelve below would prove nothing.
  for (const PropertyModifier& m : rows[row].aProps) EXPECT_GE(m.nProperty, 0);
  const i32 str = Stat(unique, 0);
  EXPECT_TRUE(str >= 5 && str <= 10) << str;
  EXPECT_GE(Stat(unique, 80), 10);
  StatList* list = StatsGetListWithFlag(unique, 0x40);
  ASSERT_NE(list, nullptr);
  // Each of the twelve mods must end in an entry of its own, all in one list.
  EXPECT_EQ(StatsListGetStatCount(list), 12);
  // A unique index past the table does nothing.
  Unit* lost = Item("im1", 1);
  ITEMSSetFileIndex(lost, 30000);
  ITEMMODSApplyQualityMods(3, nullptr, lost, nullptr, 0, 0);
  // The list itself must be missing, not merely empty.
  EXPECT_EQ(StatsGetListWithFlag(lost, 0x40), nullptr);
  // Hi quality (kind 1) restores base damage before its percentage.
  const QualityItemsRecord* hq = DataTablesGetQualityItemsRecord(0);
  ASSERT_NE(hq, nullptr);
  Unit* sharp = Item("im1", 1);
  ITEMMODSApplyQualityMods(1, nullptr, sharp, hq, 0, 0);
  EXPECT_EQ(StatsGetUnitBaseStat(sharp, 22, 0), 10);
  // 5..9 percent of 10 adds nothing: one point of maximum damage instead.
  EXPECT_TRUE(Stat(sharp, 17) >= 10 || Stat(sharp, 22) == 11) << Stat(sharp, 17);
  // Gems: the list of the apply type; kind 5 into the owner; outside 0..2 nothing.
  const GemsRecord* gem = DataTablesGetGemsRecord(0);
  ASSERT_NE(gem, nullptr);
  for (i32 type : {0, 1, 2}) {
    // A new gem for each type, so the stat checked can come only from the list of that type.
    Unit* filler = Item("gmr", 1);
    ITEMMODSApplyQualityMods(2, nullptr, filler, gem, type, 0);
    if (type == 0) {
      EXPECT_TRUE(Stat(filler, 21) == 3 || Stat(filler, 21) == 4);
    } else if (type == 1) {
      EXPECT_EQ(Stat(filler, 7), 10 << 8);
    } else {
      EXPECT_EQ(Stat(filler, 39), 12);
    }
  }
  Unit* holder = Item("hlm", 1);
  Unit* filler = Item("gmr", 1);
  // The mods are still read from the gem, but they are stored on the holder; the gem itself must
  // end without a list.
  ITEMMODSApplyQualityMods(5, holder, filler, gem, 1, 0);
  EXPECT_EQ(Stat(holder, 7), 10 << 8);
  EXPECT_EQ(StatsGetListWithFlag(filler, 0x40), nullptr);
  for (i32 type : {-1, 3, 7}) {
    for (i32 kind : {2, 5}) {
      Unit* f = Item("gmr", 1);
      // Both units are new in each round and both are checked, since kind 2 writes to the gem and
      // kind 5 to its owner.
      Unit* h = Item("hlm", 1);
      ITEMMODSApplyQualityMods(kind, h, f, gem, type, 0);
      EXPECT_EQ(StatsGetListWithFlag(f, 0x40), nullptr) << type;
      EXPECT_EQ(StatsGetListWithFlag(h, 0x40), nullptr) << type;
    }
  }
  // Magic affixes (kind 0) and a single mod (kind 7) into the same list.
  Unit* magic = Item("rin", 1);
  MagicAffixRecord* affix = DataTablesGetMagicAffixRecord(1);
  ASSERT_NE(affix, nullptr);
  ITEMMODSApplyQualityMods(0, nullptr, magic, affix, 0, 0);
  const ItemMod one{kStr, 0, 2, 2};
  ITEMMODSApplyQualityMods(7, nullptr, magic, &one, 0, 0);
  // No second list with flag 0x40 may follow the first: the single mod has to join the list that
  // the affix made.
  EXPECT_EQ(StatsGetNextListWithFlag(StatsGetListWithFlag(magic, 0x40), 0x40), nullptr);
  // Into a player's list of a state: created once, with its flags.
  Unit* player = NewPlayer();
  Unit* worn = Item("rin", 1);
  // With an owner given, the list is kept on the player under state 165. Applying the mod twice
  // must reuse it, so the strength adds up to 2 + 2 = 4.
  ITEMMODSApplyMod(4, player, worn, &one, 165, 0x2040, 0);
  ITEMMODSApplyMod(4, player, worn, &one, 165, 0x2040, 0);
  StatList* bonus = StatsGetListWithState(player, 165);
  ASSERT_NE(bonus, nullptr);
  EXPECT_EQ(StatsListGetStat(bonus, 0, 0), 4);
  EXPECT_EQ(StatsListGetFlags(bonus) & 0x2040u, 0x2040u);
}

TEST_F(ItemProperties, TimedValuesFollowTheDay) {
  struct Case {
    i32 period, low, high, angle, value;
  };
  // The value falls from the high end to the low end over 180 degrees from the period's peak: -20
  // to 100 gives 100 at angle 0, 40 at 90 and -20 at 180. Angles 7 and 8 lie on either side of a
  // step, where 180 drops to 165. On the way back, 359 degrees gives 179, one short of the high
  // end.
  const std::vector<Case> cases = {
      {0, -20, 100, 0, 100},  {0, -20, 100, 180, -20}, {0, -20, 100, 90, 40},
      {0, 0, 180, 7, 180},    {0, 0, 180, 8, 165},     {1, 0, 180, 90, 180},
      {2, 0, 180, 0, 0},      {0, 0, 180, 270, 90},    {0, 0, 180, 359, 179},
      {3, 0, 180, -100, 179},
  };
  for (const Case& c : cases) {
    i32 p = -1, lo = -1, hi = -1;
    // Adds the offset of 256 that the mods store, so the ends must come back with it taken off:
    // -20 goes in as 236 and is reported as -20 again.
    const i32 v = Timed(c.period, c.low + 256, c.high + 256);
    const i32 got = ITEMSGetTimedValue(v, c.angle, &p, &lo, &hi);
    EXPECT_EQ(got, c.value) << c.angle;
    EXPECT_EQ(p, c.period);
    EXPECT_EQ(lo, c.low);
    EXPECT_EQ(hi, c.high);
  }
  // Any angle counts as at most 359 degrees away.
  EXPECT_EQ(ITEMSGetTimedValue(Timed(0, 176, 356), INT_MAX, nullptr, nullptr, nullptr), 99);
  EXPECT_EQ(ITEMSGetTimedValue(Timed(0, 176, 356), INT_MIN, nullptr, nullptr, nullptr), 99);
}

TEST_F(ItemProperties, PackedValues) {
  i32 a = -1, b = -1, c = -1, d = -1;
  // Four fields side by side: 300 in the low nine bits, 17 in the next five, 0xAB from bit 14 and
  // 0x5C from bit 22.
  const i32 v = 300 | (17 << 9) | (0xAB << 14) | (0x5C << 22);
  ITEMSUnpackSkillLayer(v, &a, &b);
  EXPECT_EQ(a, 300);
  EXPECT_EQ(b, 17);
  ITEMSUnpackSkillEvent(v, &a, &b, &c, &d);
  EXPECT_EQ(c, 0xAB);
  EXPECT_EQ(d, 0x5C);
  ITEMSUnpackSkillChance(v, &a, &b, &c);
  // The chance starts at bit 14 as well but is only seven bits wide, so 0xAB is read as 0x2B.
  EXPECT_EQ(c, 0xAB & 0x7F);
  // The low five bits hold class and tab together, three tabs to a class: 20 = 6 * 3 + 2. The 9
  // above them comes back unchanged.
  ITEMSUnpackClassTab(20 | (9 << 5), &a, &b, &c);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 9);
}

TEST_F(ItemModFit, AffixesByTypeVersionAndSockets) {
  // Finds an affix row by name. The return type is spelled out because one path returns a record
  // and the other nullptr, which could not be deduced as one type.
  auto affix = [](const char* name) -> MagicAffixRecord* {
    MagicItemModsDataTblDesc* d = DataTablesGetMagicItemModsTblDesc();
    for (i32 i = 0; i < d->nSize; ++i)
      if (std::strcmp(d->ptItemMods[i].szName, name) == 0) return &d->ptItemMods[i];
    return nullptr;
  };
  struct Case {
    const char* code;
    u16 version;
    const char* affix;
    i32 fits;
  };
  const std::vector<Case> cases = {
      {"swd", 100, "pfxSharp", 1},    {"bdy", 100, "pfxSharp", 0},  {"bdy", 100, "pfxSturdy", 1},
      {"tax", 0, "sfxMight", 0},      {"tax", 100, "sfxMight", 1},  {"aqv", 0, "sfxMight", 0},
      {"bts", 100, "sfxSpeed", 1},    {"tch", 100, "sfxSpeed", 0},  {"swd", 100, "pfxSocketed", 1},
      {"bdy", 100, "pfxSocketed", 0},  // no inventory: no socket affix
      {"swd", 100, "pfxGlowing", 0},
  };
  for (const Case& c : cases) {
    const MagicAffixRecord* a = affix(c.affix);
    ASSERT_NE(a, nullptr) << c.affix;
    // The version alone can decide: the same axe refuses sfxMight at version 0 and takes it at
    // 100.
    EXPECT_EQ(ITEMMODSAffixFitsItem(Item(c.code, c.version), a), c.fits) << c.code << " " << c.affix;
  }
  EXPECT_EQ(ITEMMODSAffixFitsItem(nullptr, affix("pfxSharp")), 0);
}

TEST_F(ItemModFit, RareNamesAndHiQuality) {
  RareItemModsDataTblDesc* d = DataTablesGetRareItemModsTblDesc();
  auto rare = [&](const char* name) -> const RareAffixRecord* {
    for (i32 i = 0; i < d->nSize; ++i)
      if (std::strcmp(d->ptItemMods[i].szName, name) == 0) return &d->ptItemMods[i];
    return nullptr;
  };
  struct RareCase {
    const char* code;
    u16 version;
    const char* name;
    i32 fits;
  };
  for (const RareCase& c : std::vector<RareCase>{{"swd", 0, "rpfStorm", 1},
                                                  {"bdy", 0, "rsfSpire", 0},  // a newer row on an older item
                                                  {"bdy", 100, "rsfSpire", 1},
                                                  {"shd", 100, "rsfSpire", 0},
                                                  {"tax", 0, "rsfBite", 0},
                                                  {"ear", 100, "rpfGrim", 0}}) {
    ASSERT_NE(rare(c.name), nullptr) << c.name;
    EXPECT_EQ(ITEMMODSRareAffixFitsItem(Item(c.code, c.version), rare(c.name)), c.fits) << c.code << c.name;
  }
  // Row 0: weapons and their kinds; row 1: armour, shields, boots, gloves, belts.
  struct HqCase {
    const char* code;
    i32 row, fits;
  };
  for (const HqCase& c : std::vector<HqCase>{{"swd", 0, 1},
                                              {"bdy", 0, 0},
                                              {"bdy", 1, 1},
                                              {"shd", 1, 1},
                                              {"shd", 0, 0},
                                              {"swd", 1, 0},
                                              {"rin", 0, 0},
                                              {"rin", 1, 0}}) {
    QualityItemsRecord row = *DataTablesGetQualityItemsRecord(c.row);
    EXPECT_EQ(ITEMMODSHiQualityFitsItem(Item(c.code, 100), &row), c.fits) << c.code << " " << c.row;
  }
  // Type 2 with no shield flag, and with the flag alone.
  QualityItemsRecord onlyShield{};
  // All other fields are zero, so a fit can come only from this flag. Body armour, which fits row
  // 1 as the shield does, is refused here.
  onlyShield.nShield = 1;
  EXPECT_EQ(ITEMMODSHiQualityFitsItem(Item("shd", 100), &onlyShield), 1);
  EXPECT_EQ(ITEMMODSHiQualityFitsItem(Item("bdy", 100), &onlyShield), 0);
}

TEST_F(ItemModFit, TypeElevenVariants) {
  // No kit item is of type 11: the belt's row takes it while the test runs.
  ItemsRecord* row = Row("blt");
  const i16 type = row->nType;
  row->nType = 11;
  std::set<i32> seen;
  for (u32 seed = 1; seed < 200; ++seed) {
    Unit* belt = Item("blt", 100, seed);
    ASSERT_EQ(ITEMSGetType(belt), 11);
    // Answers 1 when a variant was rolled and leaves its number in the item's file index. The two
    // calls at the end expect 0 for items of another type.
    ASSERT_EQ(ITEMSRollType11Variant(belt), 1);
    const i32 v = ITEMSGetFileIndex(belt);
    seen.insert(v);
    const i32 s = Stat(belt, 71);
    // Variants 7 and 9 hold one to four times 256 in stat 71; the others hold 1.
    if (v == 9 || v == 7) {
      EXPECT_TRUE(s == 256 || s == 512 || s == 768 || s == 1024) << s;
    } else {
      EXPECT_EQ(s, 1);
    }
  }
  // The type goes back before the last check, which needs the belt to be of its own type again.
  row->nType = type;
  // All six variants must turn up over the 199 seeds, and no other number, such as 4 or 8, may.
  EXPECT_EQ(seen, (std::set<i32>{0, 1, 2, 3, 7, 9}));
  EXPECT_EQ(ITEMSRollType11Variant(Item("rin", 100)), 0);
  EXPECT_EQ(ITEMSRollType11Variant(Item("blt", 100)), 0);
}

TEST_F(ChargedSkill, FindAndSetAcrossSockets) {
  Unit* staff = Item("swd", 1);
  Apply(staff, kCharged, kSkill, 20, 4);
  i32 charges = -1;
  StatList* list = nullptr;
  // Answers 1 and hands back both the current charges and the list that holds them, so that a
  // caller can write to the right one.
  ASSERT_EQ(ITEMSFindChargedSkill(staff, kSkill, 4, &charges, &list), 1);
  EXPECT_EQ(list, StatsGetListWithFlag(staff, 0x40));
  EXPECT_EQ(charges, Stat(staff, 204, (kSkill << 6) + 4) & 0xFF);
  // Bad levels and skills, and a level it does not hold.
  for (const auto& [skill, level] : std::vector<std::pair<i32, i32>>{{kSkill, 0}, {kSkill, 64}, {kSkill, 3},
                                                                     {-1, 4}, {100000, 4}})
    EXPECT_EQ(ITEMSFindChargedSkill(staff, skill, level, &charges, &list), 0) << skill << " " << level;
  // Setting clamps to 0..maximum.
  struct SetCase {
    i32 ask, current;
  };
  // The cases share one staff, so the last refills what the one before emptied. The maximum of 20
  // stays in the upper bits: asking for 7 stores 20 * 256 + 7 = 5127.
  for (const SetCase& c : std::vector<SetCase>{{7, 7}, {1000, 20}, {-5, 0}, {20, 20}}) {
    EXPECT_EQ(ITEMSSetChargedSkillCharges(staff, kSkill, 4, c.ask), 1);
    EXPECT_EQ(Stat(staff, 204, (kSkill << 6) + 4), 20 * 256 + c.current) << c.ask;
  }
  EXPECT_EQ(ITEMSSetChargedSkillCharges(staff, kSkill, 5, 3), 0);
  // A maximum out of 1..255 is not set.
  StatsListSetStat(list, 204, 0x1FF05, (kSkill << 6) + 9);
  // In 0x1FF05 the current count is 5 but the maximum is 0x1FF = 511, so the setter refuses it.
  EXPECT_EQ(ITEMSSetChargedSkillCharges(staff, kSkill, 9, 3), 0);

  // Items socketed in it, and in those, two levels deep.
  Unit* top = Item("swd", 1);
  INVENTORYAlloc(nullptr, top);
  Unit* chain[3];
  Unit* holder = top;
  // Builds top > chain[0] > chain[1] > chain[2]. Each box gets its inventory before it becomes the
  // next holder, and the loop variable is a reference so that the array is filled.
  for (Unit*& c : chain) {
    c = Item("box", 1);
    INVENTORYAlloc(nullptr, c);
    ASSERT_EQ(INVENTORYStoreItem(holder->pInventory, c), 1);
    holder = c;
  }
  // The two boxes get different levels of the same skill, so the level asked for tells which box
  // was found.
  Apply(chain[1], kCharged, kSkill, 30, 2);  // depth 2
  Apply(chain[2], kCharged, kSkill, 30, 3);  // depth 3
  EXPECT_EQ(ITEMSFindChargedSkill(top, kSkill, 2, &charges, &list), 1);
  EXPECT_EQ(list, StatsGetListWithFlag(chain[1], 0x40));
  EXPECT_EQ(ITEMSSetChargedSkillCharges(top, kSkill, 2, 11), 1);
  // The new count must be written to the box that holds the skill, not to the item that was asked:
  // 30 * 256 + 11 = 7691.
  EXPECT_EQ(Stat(chain[1], 204, (kSkill << 6) + 2), 30 * 256 + 11);
  EXPECT_EQ(ITEMSFindChargedSkill(top, kSkill, 3, &charges, &list), 0);
  EXPECT_EQ(ITEMSSetChargedSkillCharges(top, kSkill, 3, 11), 0);
  // Depth counts from the item that is asked: the box too deep for top is only one level below
  // chain[1].
  EXPECT_EQ(ITEMSFindChargedSkill(chain[1], kSkill, 3, &charges, &list), 1);
}

}  // namespace
