// The monsters' moving, spawning, healing, draining and cursing rows: the
// leap lands as far past its target as it stood before it, a heal whose low
// bound passes its high one heals in full, the last bite does not rewind,
// the brood spawns then its caster dies, and one seed picks one curse.
#include <set>

#include "MissileKit.h"

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqGame/SKILLS/SkillMonst.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

using namespace missiletest;

using MonsterMoveSkills = MissileKit;

constexpr i32 kSkill = 180;

Skill* UseKitSkill(Unit* u) {
  SkillsAddSkill(u, kSkill);
  Skill* s = SkillsGetSkillByIdAndOwner(u, kSkill, -1);
  if (s) UnitSetUsedSkill(u, s);
  return s;
}

i32 Count(KGAMEDATA* game, u32 type, i32 classId) {
  i32 n = 0;
  Unit** table = SUnitGetTable(game, type);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = SUnitGetNextInHash(u))
      n += static_cast<i32>(u->dwClassId) == classId && !SUnitIsDead(u);
  return n;
}

// Over a target 3 squares away the landing is 3 squares beyond it; without
// a target it is the path's target point and no strike is remembered.
TEST_F(MonsterMoveSkills, ALeapLandsAsFarPastItsTargetAsItStood) {
  Lines({"new M monster 0", "new P player 0"});
  Unit* m = U("M");
  ASSERT_TRUE(m_session->World().MoveTo(U("P"), UnitGetX(m) + 3, UnitGetY(m)));
  Skill* skill = UseKitSkill(m);
  ASSERT_NE(skill, nullptr);
  auto* path = static_cast<UnitPath*>(m->hPath);
  PathSetTargetUnit(path, U("P"));
  ASSERT_EQ(SrvStMonsterLeap(Game(), m, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetSkillVar1(skill), UnitGetX(m) + 6);
  EXPECT_EQ(SkillsGetSkillVar2(skill), UnitGetY(m));
  EXPECT_EQ(static_cast<u32>(SkillsGetSkillVar4(skill)), U("P")->dwUnitId);
  EXPECT_EQ(SkillsGetFlags(skill), 0x80u);
  EXPECT_TRUE(UnitHasState(m, 54));
  EXPECT_EQ(SrvDoMonsterLeap(Game(), m, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(skill), 0x101u) << "in the air";
  // Standing on the landing point it lands.
  SkillsSetSkillVar1(skill, UnitGetX(m));
  SkillsSetSkillVar2(skill, UnitGetY(m));
  EXPECT_EQ(SrvDoMonsterLeap(Game(), m, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(skill) & 0x100u, 0u);
  EXPECT_FALSE(UnitHasState(m, 54));
  // No target: the path's point, word 4 = -1.
  PathSetTargetUnit(path, nullptr);
  PathSetTargetCoords(path, UnitGetX(m) + 4, UnitGetY(m) + 1);
  ASSERT_EQ(SrvStMonsterLeap(Game(), m, kSkill, 1), 1);
  EXPECT_EQ(SkillsGetSkillVar1(skill), UnitGetX(m) + 4);
  EXPECT_EQ(SkillsGetSkillVar2(skill), UnitGetY(m) + 1);
  EXPECT_EQ(SkillsGetSkillVar4(skill), -1);
  SUnitClearStateAndMaybeKill(m, 0);
}

// The target heals by lo..hi percent of its most life, lo within 0..hi and
// hi within 0..100, and never above its most.
TEST_F(MonsterMoveSkills, AHealOfTheTargetRollsWithinItsClampedBounds) {
  Lines({"new M monster 0", "new T player 0"});
  Unit* m = U("M");
  Unit* t = U("T");
  PathSetTargetUnit(static_cast<UnitPath*>(m->hPath), t);
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i32> c1(&row->nCalc1), c2(&row->nCalc2), p1(&row->nParam1), p3(&row->nParam3);
  // Each formula reads its own parameter alone, the other held apart.
  row->nParam3 = 9003;
  row->nCalc1 = ParamReading(m, kSkill, &row->nParam1);
  row->nParam1 = 9001;
  row->nCalc2 = ParamReading(m, kSkill, &row->nParam3);
  StatsSetUnitStat(t, 7, 1000 << 8, 0);
  const struct {
    i32 lo, hi, from, least, most;  // life in whole points
  } cases[] = {{150, 120, 1, 1000, 1000}, {10, 10, 100, 200, 200}, {0, 0, 300, 300, 300}, {-20, 50, 100, 100, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    row->nParam1 = c.lo;
    row->nParam3 = c.hi;
    for (i32 i = 0; i < 10; ++i) {
      StatsSetUnitStat(t, 6, c.from << 8, 0);
      EXPECT_EQ(SrvDoHealTargetRandomPercent(Game(), m, kSkill, 1), 1);
      const i32 life = StatsGetUnitStat(t, 6, 0) >> 8;
      EXPECT_GE(life, c.least);
      EXPECT_LE(life, c.most);
    }
  }
}

// A bite with more left rewinds to "Param1"; the last one does not.
TEST_F(MonsterMoveSkills, TheLastDrainBiteDoesNotRewind) {
  Lines({"new M monster 0", "new P player 0", "stat P 7 1000000", "stat P 6 1000000"});
  Unit* m = U("M");
  ASSERT_TRUE(m_session->World().MoveTo(U("P"), UnitGetX(m) + 1, UnitGetY(m)));
  Skill* skill = UseKitSkill(m);
  ASSERT_NE(skill, nullptr);
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i32> p1(&row->nParam1);
  row->nParam1 = 5;
  SkillsSetSkillVar2(skill, static_cast<i32>(U("P")->dwUnitId));
  SkillsSetSkillVar3(skill, UNIT_PLAYER);
  const struct {
    i32 left, leftAfter, seqFrame;
  } bites[] = {{3, 2, 5}, {2, 1, 5}, {1, 1, 9}};
  for (const auto& b : bites) {
    SCOPED_TRACE(b.left);
    SkillsSetSkillVar1(skill, b.left);
    m->nSeqFrame = 9 << 8;
    EXPECT_EQ(SrvDoDrainBite(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(SkillsGetSkillVar1(skill), b.leftAfter);
    EXPECT_EQ(m->nSeqFrame >> 8, b.seqFrame);
  }
  // The remembered target gone out of reach: no bite.
  ASSERT_TRUE(m_session->World().MoveTo(U("P"), UnitGetX(m) + 12, UnitGetY(m)));
  EXPECT_EQ(SrvDoDrainBite(Game(), m, kSkill, 1), 0);
}

// The brood: at most calc1 spawns of the monster's "spawn" row, then the
// caster dies even when none fit; a caster whose row names no spawn is
// refused and lives.
TEST_F(MonsterMoveSkills, TheBroodSpawnsThenItsCasterDies) {
  Lines({"new M monster 0"});
  Unit* m = U("M");
  ASSERT_NE(UseKitSkill(m), nullptr);
  MonStatsRecord* ms = DataTablesGetMonStatsRecord(m->dwClassId);
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<u16> spawn(&ms->wSpawn);
  srvtest::Keep<u8> spawnMode(&ms->nSpawnMode);
  srvtest::Keep<i32> c1(&row->nCalc1), p1(&row->nParam1);
  row->nCalc1 = ParamReading(m, kSkill, &row->nParam1);
  row->nParam1 = 2;
  const i32 brood = static_cast<i32>(m->dwClassId);  // its own kind
  ms->wSpawn = static_cast<u16>(brood);
  ms->nSpawnMode = 1;
  const i32 before = Count(Game(), UNIT_MONSTER, brood);

  EXPECT_EQ(SrvDoSpawnBroodAndDie(Game(), m, kSkill, 1), 1);
  EXPECT_TRUE(SUnitIsDead(m));
  // The session's rooms take no spawns: the caster dies all the same.
  EXPECT_LE(Count(Game(), UNIT_MONSTER, brood), before - 1 + 2);
  Lines({"new N monster 0"});
  Unit* n = U("N");
  ASSERT_NE(UseKitSkill(n), nullptr);
  ms->wSpawn = 0xFFFF;
  EXPECT_EQ(SrvDoSpawnBroodAndDie(Game(), n, kSkill, 1), 0);
  EXPECT_FALSE(SUnitIsDead(n));
}

// Two casts from one seed state pick one curse; over many seeds each of the
// table's five skills comes up.
TEST_F(MonsterMoveSkills, OneSeedStatePicksOneCurse) {
  std::set<i32> seen;
  for (u32 v = 1; v < 200; ++v) {
    SeedRecord a{}, b{};
    SeedInit(&a, v);
    b = a;
    const i32 pick = SkillsRandomCurseSkill(&a);
    EXPECT_EQ(SkillsRandomCurseSkill(&b), pick);
    seen.insert(pick);
  }
  EXPECT_EQ(seen, (std::set<i32>{66, 72, 82, 87, 91}));
}

}  // namespace
