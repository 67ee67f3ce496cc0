// The necromancer's shared numbers and event rows: the corpse explosion's
// roll and level scale, the absorb pool, and the slow laid on an attacker.
#include "MissileKit.h"

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/SKILLS/SkillNec.h"

namespace {

using namespace missiletest;

using NecSkills = MissileKit;

constexpr i32 kSkill = 180;  // any kit skill row; the test sets the columns it reads

TEST_F(NecSkills, TheCorpseExplosionRollsItsSpanAndScalesByTheCasterLevel) {
  Lines({"new P player 0"});
  const struct {
    i64 value;
    i32 caster, corpse;
    i64 want;
  } scales[] = {{1000, 10, 20, 500}, {1000, 30, 20, 1000}, {1000, 20, 20, 1000}, {1000, 5, 0, 1000}, {7, 1, 3, 2}};
  for (const auto& c : scales)
    EXPECT_EQ(SkillsScaleByLevel(c.value, c.caster, c.corpse), c.want) << c.caster << "/" << c.corpse;
  Unit* corpse = U("P");
  const struct {
    i64 base, calc1, calc2;
    i64 low, high;  // the roll's bounds, both inclusive
  } rolls[] = {{1000, 20, 10, 200, 200}, {1000, 20, 20, 200, 200}, {1000, 20, 40, 200, 399}, {0, 50, 90, 0, 0}};
  for (const auto& c : rolls)
    for (i32 i = 0; i < 20; ++i) {
      const i64 d = SkillsCorpseExplosionDamage(c.base, c.calc1, c.calc2, corpse);
      EXPECT_GE(d, c.low) << c.calc1 << "-" << c.calc2;
      EXPECT_LE(d, c.high) << c.calc1 << "-" << c.calc2;
    }
}

TEST_F(NecSkills, AnAbsorbPoolTakesPhysicalDamageUntilItIsEmpty) {
  Lines({"new P player 0"});
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  ASSERT_NE(skill, nullptr);
  srvtest::Keep<i16> state(&skill->nAurastate), pool(&skill->nAurastat1), size(&skill->nAurastat2);
  constexpr i32 kPoolState = 10, kPoolStat = 300, kSizeStat = 301;
  ASSERT_GT(sgptDataTables->nNumItemStatCost, kSizeStat);
  ASSERT_GT(sgptDataTables->nNumStates, kPoolState);
  skill->nAurastate = kPoolState;
  skill->nAurastat1 = kPoolStat;
  skill->nAurastat2 = kSizeStat;
  Unit* p = U("P");
  TimedStateParams t{p, p, kSkill, 1, 0, kPoolStat, 100 * 256, kPoolState, nullptr};
  StatList* list = SkillsSetUnitStateStats(&t);
  ASSERT_NE(list, nullptr);
  StatsListSetStatValue(list, kSizeStat, 100 * 256, 0);
  const struct {
    i32 hit, through, pool, shown;
  } steps[] = {
      {30 * 256, 0, 70 * 256, 70},  // the shown percent moves by 5 or more
      {2 * 256, 0, 68 * 256, 70},   // less than 5: left as shown
      {10 * 256, 0, 58 * 256, 58},
      {60 * 256, 2 * 256, -1, -1},  // the rest goes through and the state ends
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.hit);
    DamageRecord record{};
    record.nDam = s.hit;
    EXPECT_EQ(SrvEventAbsorbPhysical(Game(), 0, p, nullptr, &record, kSkill, 1), 1);
    EXPECT_EQ(record.nDam, s.through);
    StatList* now = StatsGetListWithState(p, kPoolState);
    if (s.pool < 0) {
      EXPECT_EQ(now, nullptr);
      EXPECT_FALSE(UnitHasState(p, kPoolState));
      continue;
    }
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(StatsListGetStat(now, kPoolStat, 0), s.pool);
    EXPECT_EQ(StatsListGetStat(now, 84, 0), s.shown);
  }
}

TEST_F(NecSkills, TheSlowOnAnAttackerIsCappedByItsKind) {
  Lines({"new P player 0", "new Q player 0", "new M monster 0"});
  const struct {
    const char* other;
    i32 percent, slowed;  // 0: nothing laid
  } cases[] = {{"Q", 30, 30}, {"Q", 80, 50}, {"M", 80, 80}, {"M", 120, 90}, {"Q", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.other) + " " + std::to_string(c.percent));
    Unit* other = U(c.other);
    if (StatList* old = StatsGetListWithState(other, 24)) {
      UnitSetState(other, 24, 0);
      StatsRemoveListFromUnit(other, old);
      StatsListFree(old);
    }
    Set(U("P"), 150, c.percent);
    EXPECT_EQ(SrvEventSlowTarget(Game(), 0, U("P"), other, nullptr, 0, 1), c.slowed ? 1 : 0);
    StatList* list = StatsGetListWithState(other, 24);
    if (!c.slowed) {
      EXPECT_EQ(list, nullptr);
      continue;
    }
    ASSERT_NE(list, nullptr);
    for (i32 stat : {67, 68, 69}) EXPECT_EQ(StatsListGetStat(list, stat, 0), -c.slowed) << stat;
  }
}

TEST_F(NecSkills, TheOwnerPaysItsShareOfAPetsLifeLossButKeepsOnePoint) {
  Lines({"new P player 0", "new M monster 0"});
  Unit* p = U("P");
  Unit* pet = U("M");
  MonStatsRecord* mon = DataTablesGetMonStatsRecord(static_cast<i32>(pet->dwClassId));
  SkillsRecord* skill = DataTablesGetSkillsRecord(kSkill);
  ASSERT_NE(mon, nullptr);
  srvtest::Keep<u16> skill1(&mon->wSkill[0]);
  srvtest::Keep<i32> share(&skill->nParam5);
  mon->wSkill[0] = kSkill;
  skill->nParam5 = 40;
  AiGeneralSetOwner(Game(), pet, p->dwUnitId, p->eType, 0, 0);
  const struct {
    i32 ownerLife, loss;
    i32 ownerAfter, lossAfter;
  } cases[] = {
      {100 * 256, 50 * 256, 80 * 256, 30 * 256},
      {10 * 256, 50 * 256, 256, 30 * 256},  // never below one point
      {255, 50 * 256, 255, 50 * 256},       // an owner below a point pays nothing
      {100 * 256, 0, 100 * 256, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ownerLife) + " " + std::to_string(c.loss));
    Set(p, 7, 200 * 256);
    Set(p, 6, c.ownerLife);
    DamageRecord record{};
    record.nLifeDam = c.loss;
    SrvEventOwnerPaysDamage(Game(), 0, pet, nullptr, &record, 0, 1);
    EXPECT_EQ(Stat(p, 6), c.ownerAfter);
    EXPECT_EQ(record.nLifeDam, c.lossAfter);
  }
}

}  // namespace
