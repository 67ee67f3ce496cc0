// Skill numbers over the sample kit: parameter codes, level bands, the
// diminishing curve, damage, elemental damage and length, mana, to-hit, the
// formula vocabulary with its nesting bound, item type bonuses and the
// passive lists built from the passive formulas.
#include <gtest/gtest.h>

#include <thread>

#include "ItemKit.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/PlayerAttack.h"

namespace {

constexpr i32 kKick = 1;
constexpr i32 kAmaMastery = 7;
constexpr i32 kMasteryState = 174;  // the masteries' own, without an overlay

class SkillCalc : public itemtest::ItemKit {
 protected:
  static i32 Id(const char* name) {
    const i32 id = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, name, 0);
    EXPECT_GE(id, 0) << name;
    return id;
  }
  static SkillsRecord* Rec(const char* name) { return DataTablesGetSkillsRecord(Id(name)); }
  Unit* Player(i32 cls = 0) {
    Unit* p = NewPlayer(cls);
    p->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    return p;
  }
  Unit* Monster(i32 cls = 0) {
    Unit* m = NewUnit(UNIT_MONSTER, cls);
    m->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    return m;
  }
  void TearDown() override {
    for (Unit* u : m_units)
      if (u->pSkills) SkillsFreeList(u);
    ItemKit::TearDown();
  }
};

struct CodeCase {
  i32 code;
  i32 level;
  i32 value;
};

// Phys Calc: Param1..8 = 10, 3, 50, -4, 7, 2, 20, 80; ToHit 10 + 5 a level;
// mana 4 + 2 a level, shift 8.
TEST_F(SkillCalc, ParameterCodesOfTheColumns) {
  const i32 id = Id("Phys Calc");
  Unit* p = Player();
  const CodeCase cases[] = {
      {0, 5, 22},   {1, 5, 3},    {2, 5, 34},   {3, 5, -4},   {4, 5, 15},   {5, 5, 2},    {6, 5, 340},
      {7, 5, 50},   {8, 5, 10},   {9, 5, 3},    {10, 5, 50},  {11, 5, -4},  {12, 5, 7},   {13, 5, 2},
      {14, 5, 20},  {15, 5, 80},  {16, 5, 5},   {20, 5, 30},  {21, 5, 12},  {22, 5, 150}, {42, 5, 3072},
      {40, 5, 99},
      // Codes marked for level 1 and above give 0 below it; code 7 and the
      // columns do not.
      {0, 0, 0},    {1, 0, 0},    {3, 0, 0},    {5, 0, 0},    {6, 0, 0},    {7, 0, 20},   {8, 0, 10},
      {20, 0, 0},   {21, 0, 0},   {22, 0, 0},   {42, 0, 0},   {16, 0, 0},
      // A negative level counts as 0 in the curve (it divided by zero at -6).
      {7, -3, 20},  {7, -6, 20},  {7, -100, 20},
      {-1, 5, 0},   {73, 5, 0},   {1000, 5, 0},
  };
  for (const CodeCase& c : cases)
    EXPECT_EQ(SkillsGetParamByCode(p, c.code, id, c.level), c.value) << "code " << c.code << " level " << c.level;
  for (i32 bad : {-1, sgtDataTables.nNumSkills, 100000})
    for (i32 code = 0; code <= SKILL_CALC_MAX_CODE; ++code) EXPECT_EQ(SkillsGetParamByCode(p, code, bad, 5), 0);
  EXPECT_EQ(SkillsGetParam12ByLevel(id, 5), 22);
  EXPECT_EQ(SkillsGetParam34ByLevel(id, 5), 34);
  EXPECT_EQ(SkillsGetParam56ByLevel(id, 5), 15);
  EXPECT_EQ(SkillsGetParam56ByLevel(id, 0), 0);
  EXPECT_EQ(SkillsGetDiminishingParam12(5, id), 3);
  EXPECT_EQ(SkillsGetDiminishingParam34(0, id), 0);
  EXPECT_EQ(SkillsGetDiminishingParam56(5, -1), 0);
  EXPECT_EQ(SkillsGetParam4(id), -4);
  EXPECT_EQ(SkillsGetParam6(-1), 0);
}

TEST_F(SkillCalc, DiminishingCurveAndLevelBands) {
  struct Dim {
    i32 level, lo, hi, value;
  };
  const Dim dims[] = {
      {0, 10, 100, 10},   {1, 10, 100, 23},   {6, 10, 100, 59},   {60, 10, 100, 100},
      {1000, 10, 100, 100},  // 1.1 * ... would pass 100: capped
      {-1, 10, 100, 10},  {-6, 10, 100, 10},  {20, 100, 10, 10},  {0x7FFFFFFF, 0, 100, 100},
  };
  for (const Dim& d : dims)
    EXPECT_EQ(SkillsGetDiminishingParam(d.level, d.lo, d.hi), d.value) << d.level << " " << d.lo << " " << d.hi;
  for (i32 l = 0; l < 200; ++l) EXPECT_LE(SkillsGetDiminishingParam(l, 5, 60), 60) << l;

  const std::pair<i32, i32> bands[] = {{-5, 0}, {0, 0}, {1, 0},   {2, 1},   {8, 7},   {9, 9},   {16, 23},
                                       {17, 26}, {22, 41}, {23, 45}, {28, 65}, {29, 70}, {40, 125}};
  for (auto [level, value] : bands) EXPECT_EQ(SkillsCalcLevelBands(level, 1, 2, 3, 4, 5), value) << level;
}

TEST_F(SkillCalc, PhysicalDamageAndKick) {
  const i32 id = Id("Phys Calc");
  Unit* p = Player();
  StatsSetUnitStat(p, 21, 10, 0);
  StatsSetUnitStat(p, 22, 20, 0);
  // With the weapon: SrcDam 128 of the unit's 10..20, +5/+9, +50% (par3).
  EXPECT_EQ(SkillsGetMinDamage(p, id, 1, 1), 22 << 8);
  EXPECT_EQ(SkillsGetMaxDamage(p, id, 1, 1), 43 << 8);
  // Without it, the bands of level 10: 5 + 7*1 + 2*2 = 16, +50%.
  EXPECT_EQ(SkillsGetMinDamage(p, id, 10, 0), 24 << 8);
  EXPECT_EQ(SkillsGetMaxDamage(p, id, 10, 0), (9 + 14 + 6) * 3 / 2 << 8);
  EXPECT_EQ(SkillsGetMinDamage(p, -1, 1, 1), 1);
  EXPECT_EQ(SkillsGetMaxDamage(p, 100000, 1, 1), 2);

  // The kick ignores the skill's damage columns: strength + dexterity - 20,
  // a quarter for the minimum and a third for the maximum.
  for (i32 level : {1, 20}) {
    EXPECT_EQ(SkillsGetMinDamage(p, kKick, level, 1), 45 << 8);
    EXPECT_EQ(SkillsGetMaxDamage(p, kKick, level, 1), 60 << 8);
  }
  Unit* m = Monster();
  StatsSetUnitStat(m, 12, 7, 0);
  EXPECT_EQ(SkillsGetKickBase(m, 0), 5 << 8);
  EXPECT_EQ(SkillsGetKickBase(m, 1), 7 << 8);
  Unit* weak = Player();
  StatsSetUnitStat(weak, 0, 1, 0);
  StatsSetUnitStat(weak, 2, 1, 0);
  EXPECT_EQ(SkillsGetKickBase(weak, 1), 0) << "at least 1, a third of it rounds to 0";
  EXPECT_EQ(SkillsGetKickBase(nullptr, 1), 0);

  // Shift counts of the tables are masked as the 32-bit machine did.
  Rec("Phys Calc")->nHitShift = 40;
  EXPECT_EQ(SkillsGetMinDamage(p, id, 1, 1), 22 << 8);
}

TEST_F(SkillCalc, KickDamageTakesTheBoots) {
  Unit* p = Player();
  StatsSetUnitStat(p, 137, 2, 0);
  StatsSetUnitStat(p, 17, 10, 0);
  StatsSetUnitStat(p, 25, 5, 0);
  i32 min = 1, max = 2, percent = 0;
  SkillsGetKickDamage(p, &min, &max, &percent);
  EXPECT_EQ(min, 3);
  EXPECT_EQ(max, 4);
  EXPECT_EQ(percent, 0) << "no boots: only the kick bonus";
  Unit* boots = NewItem("kbt");
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, boots, 9), 1);
  min = 1, max = 2, percent = 0;
  SkillsGetKickDamage(p, &min, &max, &percent);
  // 3..7 from the boots, each +2; strength 100 * 50% + dexterity 100 * 100% + 5.
  EXPECT_EQ(min, 1 + 2 + 3 + 2);
  EXPECT_EQ(max, 2 + 2 + 7 + 2);
  EXPECT_EQ(percent, 10 + 50 + 100 + 5);
  StatsSetUnitStat(p, 25, -1000, 0);
  percent = 0;
  SkillsGetKickDamage(p, &min, &max, &percent);
  EXPECT_EQ(percent, 10 - 90) << "the bonus stops at -90";
}

TEST_F(SkillCalc, ElementalDamageLengthAndBonus) {
  Unit* p = Player();
  const i32 fire = Id("Fire Calc");
  // (10 + bands) << 8, then + lvl*5 %.
  EXPECT_EQ(SkillsGetElementalMinDamage(p, fire, 1, 0), 2560 + 128);
  EXPECT_EQ(SkillsGetElementalMinDamage(p, fire, 10, 0), 5376 + 2688);
  EXPECT_EQ(SkillsGetElementalMaxDamage(p, fire, 1, 0), 5120 + 256);
  EXPECT_EQ(SkillsGetElementalMinDamage(p, fire, 0, 0), 0);
  EXPECT_EQ(SkillsGetElementalMaxDamage(p, -1, 5, 0), 0);
  StatsSetUnitStat(p, 329, 50, 0);
  EXPECT_EQ(SkillsGetElementalMinDamage(p, fire, 1, 1), (2560 + 128) * 3 / 2);
  EXPECT_EQ(SkillsGetElementalMinDamage(p, fire, 1, 0), 2560 + 128) << "no bonus asked";
  EXPECT_EQ(SkillsGetElementalMinDamage(nullptr, fire, 1, 1), 2560 + 128);
  // The codes over them.
  EXPECT_EQ(SkillsGetParamByCode(p, 17, fire, 1), (2560 + 128) >> 8);
  EXPECT_EQ(SkillsGetParamByCode(p, 38, fire, 1), 2560 + 128);
  EXPECT_EQ(SkillsGetParamByCode(p, 49, fire, 1), (2688 * 3 / 2) >> 8);
  EXPECT_EQ(SkillsGetParamByCode(p, 52, fire, 1), 2688 * 3 / 2);
  EXPECT_EQ(SkillsGetParamByCode(p, 53, fire, 1), 5376 * 3 / 2);
  EXPECT_EQ(SkillsGetParamByCode(p, 19, fire, 10), 25 + 7 + 4);
  EXPECT_EQ(SkillsGetParamByCode(p, 51, fire, 10), 25 + 7 + 4);

  // The minimum's formula needs more than 256 or a first band; the maximum's
  // does not (Light Calc: 1 and 30, +100%).
  const i32 light = Id("Light Calc");
  EXPECT_EQ(SkillsGetElementalMinDamage(p, light, 1, 0), 256);
  EXPECT_EQ(SkillsGetElementalMaxDamage(p, light, 1, 0), 30 * 256 * 2);
  // A shift of 6 and no formula.
  EXPECT_EQ(SkillsGetElementalMinDamage(p, Id("Magic Calc"), 3, 0), 6 << 6);

  // Length: 50 + bands of three (10, 5, 2), then + par1 (50) %.
  const i32 cold = Id("Cold Calc");
  const std::pair<i32, i32> lengths[] = {{0, 0}, {1, 75}, {8, 180}, {10, 195}, {20, 252}};
  for (auto [level, value] : lengths) EXPECT_EQ(SkillsGetElementalLength(p, cold, level, 0), value) << level;

  struct Bonus {
    i32 element, value;
  };
  StatsSetUnitStat(p, 329, 10, 0);
  StatsSetUnitStat(p, 330, 20, 0);
  StatsSetUnitStat(p, 331, 30, 0);
  StatsSetUnitStat(p, 332, 40, 0);
  const Bonus bonuses[] = {{1, 100}, {2, 200}, {4, 300}, {12, 300}, {5, 400}, {0, 0}, {3, 0}, {6, 0}, {-1, 0}};
  for (const Bonus& b : bonuses) EXPECT_EQ(SkillsGetElementalPercentBonus(b.element, p, 1000), b.value) << b.element;
  StatsSetUnitStat(p, 331, 0, 0);
  EXPECT_EQ(SkillsGetElementalPercentBonus(4, p, 1000), 0);
  EXPECT_EQ(SkillsGetElementalPercentBonus(1, nullptr, 1000), 0);
}

TEST_F(SkillCalc, ManaCostAndToHit) {
  const i32 hit = Id("Hit Calc");  // mana 2, -1 a level, shift 8; to-hit lvl*7
  const std::pair<i32, i32> costs[] = {{1, 512}, {3, 0}, {10, -1792}};
  for (auto [level, cost] : costs) {
    EXPECT_EQ(SkillsGetManaCost(hit, level), cost) << level;
    EXPECT_EQ(SkillsGetManaCostPoints(hit, level), cost > 0 ? cost >> 8 : 0) << level;
  }
  // Ids come in requests: a bad one costs nothing, with or without points.
  for (i32 bad : {-1, sgtDataTables.nNumSkills, 100000, 0x7FFFFFFF}) {
    EXPECT_EQ(SkillsGetManaCost(bad, 1), 0);
    EXPECT_EQ(SkillsGetManaCostPoints(bad, 1), 0);
  }
  Rec("Hit Calc")->nManashift = 40;
  EXPECT_EQ(SkillsGetManaCost(hit, 1), 512) << "the shift is masked to 0..31";

  Unit* p = Player();
  EXPECT_EQ(SkillsGetToHit(p, hit, 3), 21) << "the formula wins over the columns";
  EXPECT_EQ(SkillsGetToHit(p, hit, 0), 0);
  EXPECT_EQ(SkillsGetToHit(p, Id("Phys Calc"), 3), 20);
  EXPECT_EQ(SkillsGetToHit(p, -1, 3), 0);
}

TEST_F(SkillCalc, FormulaFunctions) {
  const i32 mix = Id("Formula Mix");
  const SkillsRecord* r = Rec("Formula Mix");
  Unit* p = Player();
  SeedInit(&p->tSeed, 1234);
  const SeedRecord before = p->tSeed;
  // rand(5, 5), rand(7, 3): the first argument, the seed untouched; a span
  // beyond 31 bits answers the first argument too.
  EXPECT_EQ(SkillsEvalCalc(p, r->nPrgcalc1, mix, 1), 5);
  EXPECT_EQ(SkillsEvalCalc(p, r->nPrgcalc2, mix, 1), 7);
  EXPECT_EQ(SkillsEvalCalc(p, r->nPrgcalc3, mix, 1), -2000000000);
  EXPECT_EQ(p->tSeed.dwLow, before.dwLow);
  EXPECT_EQ(p->tSeed.dwHigh, before.dwHigh);
  // A span of 31 bits rolls.
  const i32 wide = SkillsEvalCalc(p, r->nCltcalc1, mix, 1);
  EXPECT_GE(wide, -1000000000);
  EXPECT_LE(wide, 1000000000);
  EXPECT_NE(p->tSeed.dwLow, before.dwLow);
  bool seen[10] = {};
  for (i32 i = 0; i < 400; ++i) {
    const i32 v = SkillsGetParamByCode(p, 58, mix, 1);  // calc4: rand(2, 9)
    ASSERT_GE(v, 2);
    ASSERT_LE(v, 9);
    seen[v] = true;
  }
  for (i32 v = 2; v <= 9; ++v) EXPECT_TRUE(seen[v]) << v;
  EXPECT_EQ(SkillsGetParamByCode(nullptr, 58, mix, 1), 2) << "no unit, no seed";

  // skill() reads the unit's own level of the skill; sklvl() the code at the
  // level the context's level code gives.
  EXPECT_EQ(SkillsGetParamByCode(p, 55, mix, 3), 0 + 10);
  SkillsAddSkill(p, Id("Fire Calc"));
  SkillsAddSkill(p, Id("Fire Calc"));
  EXPECT_EQ(SkillsGetParamByCode(p, 55, mix, 3), ((11 << 8) + (11 << 8) / 10) / 256 + 10);
  // stat(): base 100 strength, +5 from an item list for the total.
  StatList* list = StatsAllocList(nullptr, 0, 0, UNIT_PLAYER, p->dwUnitId, __FILE__, __LINE__);
  StatsListSetStat(list, 0, 5, 0);
  StatsListLinkToUnit(p, list, 1);
  EXPECT_EQ(SkillsGetParamByCode(p, 57, mix, 1), 100 + 105);
  EXPECT_EQ(SkillsGetParamByCode(nullptr, 57, mix, 1), 0);
  StatsRemoveListFromUnit(p, list);
  StatsFreeNonUnitList(list);
  // stat('tohit'): a player's attack rating, another unit's own stat (the
  // rating halts for anyone but a player).
  StatsSetUnitStat(p, 19, 40, 0);
  EXPECT_EQ(SkillsEvalCalc(p, r->nCltcalc2, mix, 1), PlayerCalcAttackRating(p));
  EXPECT_NE(SkillsEvalCalc(p, r->nCltcalc2, mix, 1), 40);
  Unit* m = Monster();
  StatsSetUnitStat(m, 19, 40, 0);
  EXPECT_EQ(SkillsEvalCalc(m, r->nCltcalc2, mix, 1), 40);

  // The formula codes.
  const CodeCase codes[] = {{59, 1, 3}, {59, 5, 5}, {71, 2, 2}, {71, 9, 4}, {72, 20, 3}, {72, 0, 1}, {54, 4, 0}};
  for (const CodeCase& c : codes) EXPECT_EQ(SkillsGetParamByCode(p, c.code, mix, c.level), c.value) << c.code;
  const i32 passive = Id("Passive Stats");
  EXPECT_EQ(SkillsGetParamByCode(p, 66, passive, 3), 10);
  EXPECT_EQ(SkillsGetParamByCode(p, 67, passive, 3), 9);
  EXPECT_EQ(SkillsGetParamByCode(p, 70, passive, 3), 0) << "no formula";
  // Offsets without code give 0.
  EXPECT_EQ(SkillsEvalCalc(p, -1, mix, 1), 0);
  EXPECT_EQ(SkillsEvalCalc(p, 0x7FFFFFFF, mix, 1), 0);
  EXPECT_EQ(SkillsEvalDescCalc(p, -1, mix, 1), 0);
  EXPECT_EQ(SkillsEvalCalcDepth(), 0);

  // A formula that names its own skill's other formula.
  const i32 self = Id("Self Calc");
  SkillsAddSkill(p, self);
  SkillsAddSkill(p, self);
  EXPECT_EQ(SkillsGetParamByCode(p, 56, self, 1), (2 + 1) * 2);
}

TEST_F(SkillCalc, DescriptionMissileCodes) {
  Unit* p = Player();
  const i32 light = Id("Light Calc");  // firebolt, icespike, throwaxe
  const i32 missiles[3] = {2, 4, 6};
  for (i32 k = 0; k < 3; ++k) {
    const MissilesRecord* m = DataTablesGetMissileRecord(missiles[k]);
    ASSERT_NE(m, nullptr);
    for (i32 level : {0, 1, 7}) EXPECT_EQ(SkillsGetParamByCode(p, 35 + k, light, level), m->nRange + level * m->nLevRange);
  }
  for (i32 code = 26; code <= 37; ++code) EXPECT_EQ(SkillsGetParamByCode(p, code, Id("Phys Calc"), 5), 0) << code;
  for (i32 code : {26, 27, 28, 43, 48}) EXPECT_EQ(SkillsGetParamByCode(p, code, light, 0), 0) << code;
}

TEST_F(SkillCalc, ItemTypeBonuses) {
  Unit* p = Player();
  Unit* sword = NewItem("swd");
  Unit* knife = NewItem("tkn");
  StatsSetUnitStat(p, 342, 15, 30);  // swrd
  StatsSetUnitStat(p, 342, 5, 45);   // wpn
  StatsSetUnitStat(p, 342, -3, 27);  // bow
  StatsSetUnitStat(p, 342, 99, 48);  // thrw
  StatsSetUnitStat(p, 345, 40, 48);
  StatsSetUnitStat(p, 343, 7, 45);
  Skill* attack = SkillsAddSkill(p, 0);
  Skill* thrown = SkillsAddSkill(p, Id("Throw Calc"));
  EXPECT_EQ(SkillsGetItemTypeBonus(p, sword, attack, 0), 15);
  EXPECT_EQ(SkillsGetItemTypeBonus(p, sword, attack, 1), 7);
  EXPECT_EQ(SkillsGetItemTypeBonus(p, sword, attack, 2), 0);
  EXPECT_EQ(SkillsGetItemTypeBonus(p, knife, attack, 0), 99);
  // A throwing skill of range 2 with a throwable item takes the throw stat.
  EXPECT_EQ(SkillsGetItemTypeBonus(p, knife, thrown, 0), 40);
  EXPECT_EQ(SkillsGetItemTypeBonus(p, sword, thrown, 0), 15) << "a sword is not throwable";
  i32 applied = 0;
  EXPECT_EQ(SkillsGetThrowItemTypeBonus(p, knife, thrown, 1, &applied), 0);
  EXPECT_EQ(applied, 1);
  applied = 0;
  EXPECT_EQ(SkillsGetThrowItemTypeBonus(p, knife, attack, 0, &applied), 0);
  EXPECT_EQ(applied, 0);
  // Without a skill the used one counts.
  SkillsSetUsedSkillOfList(p->pSkills, thrown);
  EXPECT_EQ(SkillsGetItemTypeBonus(p, knife, nullptr, 0), 40);
  EXPECT_EQ(SkillsGetItemTypeBonus(p, nullptr, nullptr, 0), 0);

  // Passive item type bonus: the first slot of stat 342 or 345 + hand.
  const i32 passive = Id("Passive Stats");
  EXPECT_EQ(SkillsGetPassiveItemTypeBonus(p, passive, 3, 0), 10);
  EXPECT_EQ(SkillsGetPassiveItemTypeBonus(p, passive, 3, 1), 0);
  EXPECT_EQ(SkillsGetPassiveItemTypeBonus(p, passive, 0, 0), 0);
  EXPECT_EQ(SkillsGetParamByCode(p, 23, passive, 3), 10);
  EXPECT_EQ(SkillsGetParamByCode(p, 24, passive, 3), 0);
}

TEST_F(SkillCalc, State42Param) {
  Unit* p = Player();
  const i32 phys = Id("Phys Calc");  // Param1 10
  EXPECT_EQ(SkillsGetState42Param(p, phys), 0);
  StatList* list = SkillsSetStateList(p, 42, 1);
  ASSERT_NE(list, nullptr);
  StatsListSetStat(list, 25, -13, 0);
  EXPECT_EQ(SkillsGetState42Param(p, phys), -130 / 8);
  EXPECT_EQ(SkillsGetState42Param(p, -1), 0);
}

TEST_F(SkillCalc, PassiveListHoldsItsPassivecalcValues) {
  Unit* p = Player();
  const i32 passive = Id("Passive Stats");
  SkillsAddSkill(p, passive);
  SkillsAddSkill(p, passive);  // level 2
  StatList* list = StatsGetListWithState(p, kMasteryState);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetStat(list, 342, 0), 6 + 2);
  EXPECT_EQ(StatsListGetStat(list, 345, 0), 2 * 3);
  EXPECT_EQ(StatsListGetStat(list, 19, 0), 100 + 4);
  EXPECT_EQ(StatsListGetStat(list, STATS_PASSIVE_SKILL, 0), passive);
  EXPECT_EQ(StatsListGetStat(list, STATS_PASSIVE_LEVEL, 0), 2);
  SkillsAddSkill(p, passive);
  EXPECT_EQ(StatsListGetStat(list, 342, 0), 6 + 4) << "a new level rebuilds the values";
  EXPECT_EQ(StatsListGetStat(list, 345, 0), 9);

  // The kit's mastery: to-hit ln12 and strength / 10 as minimum damage percent.
  Unit* q = Player();
  SkillsAddSkill(q, kAmaMastery);
  StatList* mastery = StatsGetListWithState(q, kMasteryState);
  ASSERT_NE(mastery, nullptr);
  // Its values stand under its passive item type (wpn).
  EXPECT_EQ(StatsListGetStat(mastery, 19, 45), 8);
  EXPECT_EQ(StatsListGetStat(mastery, 18, 45), 10);
}

// The broken kit's Self Calc names itself: nesting stops at eight levels.
class SkillCalcSelf : public SkillCalc {
 protected:
  std::string Broken() const override { return "skills-selfcalc"; }
};

TEST_F(SkillCalcSelf, SelfReferenceIsBoundedPerThread) {
  const i32 self = Id("Self Calc");
  Unit* p = Player();
  // Each level adds 1 to an inner value; the ninth gives 0.
  EXPECT_EQ(SkillsGetParamByCode(p, 55, self, 1), SKILL_CALC_MAX_DEPTH);
  EXPECT_EQ(SkillsGetParamByCode(nullptr, 55, self, 1), SKILL_CALC_MAX_DEPTH);
  EXPECT_EQ(SkillsEvalCalcDepth(), 0);
  // Counted per thread: another thread sees the same bound.
  i32 other = -1;
  std::thread t([&] { other = SkillsGetParamByCode(nullptr, 55, self, 1); });
  t.join();
  EXPECT_EQ(other, SKILL_CALC_MAX_DEPTH);
  // Mutual and doubly nested formulas end too.
  for (i32 code = 0; code <= SKILL_CALC_MAX_CODE; ++code) SkillsGetParamByCode(p, code, self, 5);
  EXPECT_EQ(SkillsEvalCalcDepth(), 0);
}

}  // namespace
