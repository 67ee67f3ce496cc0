// The assassin's charge states: charges up to three, the finishing move that
// spends them through the skill's progress rows, the charged missile and
// formula, the damage the charges add to a hit, and mana paid with life.
#include <algorithm>
#include <vector>

#include "MissileKit.h"

#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/SkillTables.h"
#include "VqGame/SKILLS/Skills.h"

namespace {

using namespace missiletest;

using ChargeStates = MissileKit;
using AssassinSkills = MissileKit;

// A kit skill row the tests give the charge columns.
constexpr i32 kCharger = 180;
constexpr i32 kStatCharges = 169, kStatGrowth = 17, kStatSkill = 350;
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kBloodState = 114;
constexpr i32 kMissileAtPointRow = 40;
constexpr u8 kProgressive = 0x4, kPrgStack = 0x80;

// Every column the charge code reads, kept and put back.
struct ChargeRow {
  SkillsRecord* row = DataTablesGetSkillsRecord(kCharger);
  srvtest::Keep<u8> flags{&row->abFlags[0]};
  srvtest::Keep<i16> state{&row->nAurastate}, stat1{&row->nAurastat1}, stat2{&row->nAurastat2};
  srvtest::Keep<i16> prg1{&row->nSrvprgfunc1}, prg2{&row->nSrvprgfunc2}, prg3{&row->nSrvprgfunc3};
  srvtest::Keep<i16> mA{&row->nSrvmissilea}, mB{&row->nSrvmissileb}, mC{&row->nSrvmissilec};
  srvtest::Keep<i32> len{&row->nAuralencalc}, grow{&row->nAurastatcalc2}, calc1{&row->nCalc1};
  srvtest::Keep<i32> pc1{&row->nPrgcalc1}, pc2{&row->nPrgcalc2}, pc3{&row->nPrgcalc3};
  srvtest::Keep<i32> p1{&row->nParam1}, p2{&row->nParam2}, p3{&row->nParam3};
  srvtest::Keep<u8> dam{&row->nPrgdam};
  i32 chargeState = sgptDataTables->nNumPgsvStates > 0 ? sgptDataTables->pPgsvStates[0] : -1;

  // A formula that reads as that parameter alone, the others held apart.
  i32 Reading(Unit* caster, i32* param) {
    i32* params[] = {&row->nParam1, &row->nParam2, &row->nParam3};
    for (i32 i = 0; i < 3; ++i) *params[i] = 9001 + i;
    return ParamReading(caster, kCharger, param);
  }

  // Lasting Param1 frames, aurastat2 growing by Param3 a charge.
  explicit ChargeRow(Unit* caster) {
    row->abFlags[0] |= kProgressive;
    row->nAurastate = static_cast<i16>(chargeState);
    row->nAurastat1 = kStatCharges;
    row->nAurastat2 = kStatGrowth;
    row->nAuralencalc = Reading(caster, &row->nParam1);
    row->nAurastatcalc2 = Reading(caster, &row->nParam3);
    row->nPrgdam = 0;
  }
};

// The game's missile rows in the order they were made.
std::vector<i32> MissileRows(KGAMEDATA* game) {
  std::vector<Unit*> made;
  Unit** table = SUnitGetTable(game, UNIT_MISSILE);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = SUnitGetNextInHash(u)) made.push_back(u);
  std::sort(made.begin(), made.end(), [](Unit* l, Unit* r) { return l->dwUnitId < r->dwUnitId; });
  std::vector<i32> rows;
  for (Unit* u : made) rows.push_back(u->dwClassId);
  return rows;
}

void Charge(KGAMEDATA* game, Unit* unit, i32 times) {
  for (i32 i = 0; i < times; ++i)
    SkillsAddCharge(game, kCharger, 1, DataTablesGetSkillsRecord(kCharger)->nAurastate, kStatCharges, unit);
}

// Three charges and no more; every charging hit renews the end, the
// growing stat stops with the charges.
TEST_F(ChargeStates, AFourthChargeOnlyRenewsTheEnd) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  ChargeRow c(p);
  ASSERT_GT(c.chargeState, 0) << "the kit has a charge state";
  c.row->nParam1 = 100;
  c.row->nParam3 = 5;
  const struct {
    i32 charges, growth;
  } hits[] = {{1, 5}, {2, 10}, {3, 15}, {3, 15}};
  for (const auto& h : hits) {
    SCOPED_TRACE(h.charges);
    Game()->nFrame += 10;
    Charge(Game(), p, 1);
    StatList* list = StatsGetListWithState(p, c.chargeState);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(UnitHasState(p, c.chargeState));
    EXPECT_EQ(StatsListGetStat(list, kStatCharges, 0), h.charges);
    EXPECT_EQ(StatsListGetStat(list, kStatGrowth, 0), h.growth);
    EXPECT_EQ(StatsListGetStat(list, kStatSkill, 0), kCharger);
    EXPECT_EQ(StatsListGetExpireFrame(list), static_cast<i32>(Game()->nFrame) + 100);
  }
}

// The charged missile and formula follow the charges of a progressive
// skill; without the flag they stay the first.
TEST_F(ChargeStates, TheMissileAndFormulaFollowTheCharges) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  ChargeRow c(p);
  c.row->nSrvmissilea = 11;
  c.row->nSrvmissileb = 12;
  c.row->nSrvmissilec = 13;
  c.row->nPrgcalc1 = c.row->nAurastatcalc2;
  c.row->nPrgcalc2 = c.row->nAuralencalc;
  c.row->nPrgcalc3 = -1;
  c.row->nParam1 = 100;
  c.row->nParam3 = 7;
  const struct {
    i32 charges;
    bool progressive;
    i32 missile, calc;
  } cases[] = {{0, true, 11, 7}, {1, true, 11, 7}, {2, true, 12, 100}, {3, true, 13, 0}, {3, false, 11, 7}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.charges);
    if (StatList* list = StatsGetListWithState(p, c.chargeState)) {
      StatsRemoveListFromUnit(p, list);
      StatsListFree(list);
    }
    Charge(Game(), p, k.charges);
    c.row->abFlags[0] = k.progressive ? (c.row->abFlags[0] | kProgressive) : (c.row->abFlags[0] & ~kProgressive);
    EXPECT_EQ(SkillsGetChargedMissile(p, kCharger), k.missile);
    EXPECT_EQ(SkillsGetChargedCalc(p, kCharger, 1), k.calc);
  }
}

// The finishing move runs the progress rows by the charges: with
// "prgstack" each earlier row runs first with the charge count it stands
// for (seen in the charged missile it fires), without it only the row of
// the count. The state is spent; a missed hit leaves it, as does the list
// of a skill that is not progressive (an aura's).
TEST_F(ChargeStates, AFinishingMoveRunsTheProgressRowsInOrder) {
  Row3(1, 1);
  Unit* p = U("P");
  Unit* m = U("M1");
  ChargeRow c(p);
  c.row->nParam1 = 100;
  const i32 a = c.row->nSrvmissile, b = a + 1, z = a + 2;
  c.row->nSrvmissilea = static_cast<i16>(a);
  c.row->nSrvmissileb = static_cast<i16>(b);
  c.row->nSrvmissilec = static_cast<i16>(z);
  c.row->nSrvprgfunc1 = c.row->nSrvprgfunc2 = c.row->nSrvprgfunc3 = kMissileAtPointRow;
  PathSetTargetUnit(static_cast<UnitPath*>(p->hPath), m);
  const struct {
    bool stack, hit;
    i32 charges;
    std::vector<i32> missiles;
    bool progressive = true;
  } cases[] = {
      {true, true, 3, {a, b, z}}, {true, true, 2, {a, b}}, {false, true, 3, {z}},
      {false, true, 1, {a}},      {true, false, 3, {}},    {true, true, 3, {}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.stack << " " << k.charges << " " << k.hit);
    MissilesRemoveAll(Game());
    if (StatList* list = StatsGetListWithState(p, c.chargeState)) {
      StatsRemoveListFromUnit(p, list);
      StatsListFree(list);
    }
    Charge(Game(), p, k.charges);
    c.row->abFlags[0] = k.stack ? (c.row->abFlags[0] | kPrgStack) : (c.row->abFlags[0] & ~kPrgStack);
    if (!k.progressive) c.row->abFlags[0] &= ~kProgressive;
    DamageRecord record{};
    record.wResultFlags = k.hit ? DMG_RESULT_HIT : 0;
    SkillsRunFinishingMoves(Game(), p, m, &record);
    EXPECT_EQ(MissileRows(Game()), k.missiles);
    EXPECT_EQ(StatsGetListWithState(p, c.chargeState) != nullptr, !k.hit || !k.progressive);
    c.row->abFlags[0] |= kProgressive;
  }
}

// The charges' damage on a landed hit: the percent by charges x calc1, the
// steal of "prgdam" 2 by the charges; a missed hit gains nothing.
TEST_F(ChargeStates, ChargesAddDamageToALandedHit) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  ChargeRow c(p);
  c.row->nParam1 = 100;
  c.row->nCalc1 = c.row->nAurastatcalc2;
  c.row->nParam3 = 15;
  const struct {
    u8 prgdam;
    i32 charges;
    bool hit;
    i32 percent, life, mana;
  } cases[] = {{1, 1, true, 15, 0, 0},  {1, 3, true, 45, 0, 0},  {1, 3, false, 0, 0, 0},
               {2, 1, true, 0, 10, 0},  {2, 2, true, 0, 10, 10}, {2, 3, true, 0, 20, 20},
               {2, 3, false, 0, 0, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << int{k.prgdam} << " " << k.charges << " " << k.hit);
    if (StatList* list = StatsGetListWithState(p, c.chargeState)) {
      StatsRemoveListFromUnit(p, list);
      StatsListFree(list);
    }
    c.row->nParam1 = 100;
    Charge(Game(), p, k.charges);
    // The steal is Param1 + (level - 1) x Param2, read after the charges are made.
    c.row->nParam1 = 10;
    c.row->nParam2 = 4;
    c.row->nPrgdam = k.prgdam;
    DamageRecord record{};
    record.wResultFlags = k.hit ? DMG_RESULT_HIT : 0;
    SkillsAddChargeDamagePercent(Game(), p, nullptr, &record);
    SkillsAddChargeDamageEffects(Game(), p, nullptr, &record);
    EXPECT_EQ(record.nDamPct, k.percent);
    EXPECT_EQ(record.nLife, k.life);
    EXPECT_EQ(record.nMana, k.mana);
    c.row->nPrgdam = 0;
  }
}

// Mana paid with life: the life drops by the cost; below the skill's
// Param5 points the state ends; a cost beyond the life leaves one point,
// ends the state and refuses.
TEST_F(AssassinSkills, ManaPaidWithLife) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  SkillsRecord* row = DataTablesGetSkillsRecord(kCharger);
  srvtest::Keep<i32> p5(&row->nParam5);
  row->nParam5 = 50;
  const struct {
    i32 cost, paid, life;
    bool kept;
  } cases[] = {{10, 1, 90, true}, {60, 1, 40, false}, {200, 0, 1, false}, {100, 1, 0, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.cost);
    StatsSetUnitStat(p, kStatMaxLife, 1000 * 256, 0);
    StatsSetUnitStat(p, kStatLife, 100 * 256, 0);
    SkillsAddCharge(Game(), kCharger, 1, kBloodState, kStatCharges, p);
    ASSERT_NE(StatsGetListWithState(p, kBloodState), nullptr);
    EXPECT_EQ(SkillsPayCostWithLife(p, k.cost * 256), k.paid);
    EXPECT_EQ(StatsGetUnitStat(p, kStatLife, 0), k.life * 256);
    EXPECT_EQ(StatsGetListWithState(p, kBloodState) != nullptr, k.kept);
    if (StatList* list = StatsGetListWithState(p, kBloodState)) {
      StatsRemoveListFromUnit(p, list);
      StatsListFree(list);
    }
  }
}

// The start rows that only ask for a target: any target, one in reach.
TEST_F(AssassinSkills, StartRowsAskForATarget) {
  Row3(1, 2);
  Unit* p = U("P");
  ASSERT_TRUE(m_session->World().MoveTo(U("M2"), UnitGetX(p) + 20, UnitGetY(p)));
  const struct {
    const char* target;
    i32 any, inRange;
  } cases[] = {{nullptr, 0, 0}, {"M1", 1, 1}, {"M2", 1, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.target ? k.target : "none");
    PathSetTargetUnit(static_cast<UnitPath*>(p->hPath), k.target ? U(k.target) : nullptr);
    EXPECT_EQ(SrvStFuncTable[25](Game(), p, kCharger, 1), k.any);
    EXPECT_EQ(SrvStFuncTable[23](Game(), p, kCharger, 1), k.inRange);
  }
}

// The buff start puts the skill's state on for its length, leaving another
// state of its group; it needs the skill, a charged missile and a length.
TEST_F(AssassinSkills, AStateBuffLeavesTheOthersOfItsGroup) {
  Lines({"new P player 0", "skill P 180 1"});
  Unit* p = U("P");
  ChargeRow c(p);
  constexpr i32 kBuff = 14, kOther = 15;
  StatesRecord* buff = DataTablesGetStatesRecord(kBuff);
  StatesRecord* other = DataTablesGetStatesRecord(kOther);
  ASSERT_TRUE(buff && other);
  srvtest::Keep<i16> g1(&buff->nGroup), g2(&other->nGroup);
  buff->nGroup = other->nGroup = 99;
  c.row->nAurastate = kBuff;
  c.row->abFlags[0] &= ~kProgressive;
  const struct {
    const char* why;
    i32 missile, length, result;
  } cases[] = {{"no missile", 0, 50, 0}, {"no length", 3, 0, 0}, {"on", 3, 50, 1}, {"again", 3, 80, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.why);
    TimedStateParams wear{p, p, kCharger, 1, 1000, -1, 0, kOther, nullptr};
    if (!StatsGetListWithState(p, kOther)) ASSERT_NE(SkillsSetUnitStateStats(&wear), nullptr);
    c.row->nSrvmissilea = static_cast<i16>(k.missile);
    c.row->nParam1 = k.length;
    EXPECT_EQ(SrvStFuncTable[28](Game(), p, kCharger, 1), k.result);
    StatList* list = StatsGetListWithState(p, kBuff);
    EXPECT_EQ(list != nullptr, k.result == 1);
    EXPECT_EQ(UnitHasState(p, kOther) == 0, k.result == 1);
    if (!list) continue;
    EXPECT_EQ(StatsListGetExpireFrame(list), static_cast<i32>(Game()->nFrame) + k.length);
    EXPECT_EQ(StatsListGetStat(list, kStatSkill, 0), kCharger);
  }
  // Without the skill the start is refused.
  Lines({"new Q player 0"});
  EXPECT_EQ(SrvStFuncTable[28](Game(), U("Q"), kCharger, 1), 0);
}

}  // namespace
