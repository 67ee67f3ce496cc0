// The monsters' skill starts on the client, over the kit's monster skill
// rows: the burrowed flags, the remembered point and counted variable, the
// used skill's flags, the plain shot at the target, the ring of eight and
// the rain of 64.
#include <gtest/gtest.h>

#include "ClientFxKit.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsMonFx.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/UnitState.h"

namespace vqtest {
namespace {

i32 SkillRow(const char* name) { return ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, name, 0); }

class ClientSkillMonsterFx : public ClientFxKit {
 protected:
  // The unit's used skill, its own attack record.
  Skill* Use(Unit* unit) {
    Skill* s = SkillsGetSkillByIdAndOwner(unit, 0, -1);
    if (!s) s = SkillsAddSkill(unit, 0);
    if (s) UnitSetUsedSkill(unit, s);
    return s;
  }
  void Aim(Unit* unit, i32 x, i32 y) {
    UnitPath* path = static_cast<UnitPath*>(unit->hPath);
    ASSERT_NE(path, nullptr);
    PathSetTargetUnit(path, nullptr);
    PathSetTargetCoords(path, x, y);
  }
};

TEST_F(ClientSkillMonsterFx, TheBurrowFlagsGoOnAndOffOnlyOnAMonster) {
  Unit* gnawer = Monster(40, 3);
  ASSERT_NE(gnawer, nullptr);
  struct Case {
    SkillCltFunc slot;
    bool under;
  } cases[] = {{SkillCltStart38, true}, {SkillCltStart38, true}, {SkillCltStart37, false}, {SkillCltStart38, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.slot(gnawer, 0, 1), 1);
    for (const u32 bit : {0x2u, 0x4u, 0x8u}) EXPECT_EQ(MonsterClientTestClientFlag(gnawer, bit) != 0, c.under) << bit;
    EXPECT_EQ(MonsterClientTestClientFlag(gnawer, 0x1), 0) << "the still flag is its own";
  }
  EXPECT_EQ(SkillCltStart37(m_player, 0, 1), 0);
  EXPECT_EQ(SkillCltStart38(m_player, 0, 1), 0);
}

TEST_F(ClientSkillMonsterFx, TheStartsFillTheUsedSkillsVariables) {
  Unit* m = Monster(41, 2);
  ASSERT_NE(m, nullptr);
  const i32 fall = SkillRow("kit_fall");
  ASSERT_GT(fall, 0);
  EXPECT_EQ(SkillCltStart34(m, fall, 1), 0) << "no used skill";
  EXPECT_EQ(SkillCltStart40(m, fall, 1), 0) << "no used skill";
  EXPECT_EQ(SkillCltStart41(m, fall, 1), 0) << "no used skill";
  Skill* used = Use(m);
  ASSERT_NE(used, nullptr);
  Aim(m, m_x + 6, m_y + 1);
  EXPECT_EQ(SkillCltStart34(m, fall, 1), 1);
  EXPECT_EQ(SkillsGetSkillVar1(used), m_x + 6);
  EXPECT_EQ(SkillsGetSkillVar2(used), m_y + 1);
  // kit_fall's cltcalc1 is 10.
  EXPECT_EQ(SkillCltStart40(m, fall, 1), 1);
  EXPECT_EQ(SkillsGetSkillVar1(used), 10);
  SkillsSetFlags(used, 0x7);
  EXPECT_EQ(SkillCltStart41(m, fall, 1), 1);
  EXPECT_EQ(SkillsGetFlags(used), 0u);
  UnitSetUsedSkill(m, nullptr);
}

TEST_F(ClientSkillMonsterFx, ThePlainShotFliesAtTheTargetWhenItHasAMissile) {
  Unit* m = Monster(42, 2);
  ASSERT_NE(m, nullptr);
  const i32 trail = SkillRow("kit_trail");
  ASSERT_GT(trail, 0);
  const i32 spark = DataTablesGetSkillsRecord(trail)->nCltmissilea;
  ASSERT_GE(spark, 0);
  Aim(m, m_x + 8, m_y);
  EXPECT_EQ(SkillCltStart43(m, trail, 1), 1);
  ASSERT_EQ(Count(spark), 1);
  UnitPath* path = static_cast<UnitPath*>(MissilesOf(spark)[0]->hPath);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(PathGetTargetX(path), m_x + 8);
  DataTablesGetSkillsRecord(trail)->nCltmissilea = -1;
  EXPECT_EQ(SkillCltStart43(m, trail, 1), 0) << "no missile";
  EXPECT_EQ(Count(spark), 1);
}

// The kit's formulas are compiled once; a row borrows another row's to get
// a known value (kit_fall: aurarangecalc 1, cltcalc1 10, cltcalc2 4,
// cltcalc3 2).
TEST_F(ClientSkillMonsterFx, TheRingOfEightAndItsSecondRing) {
  const i32 trail = SkillRow("kit_trail"), fall = SkillRow("kit_fall");
  ASSERT_GT(trail, 0);
  ASSERT_GT(fall, 0);
  SkillsRecord* r = DataTablesGetSkillsRecord(trail);
  const SkillsRecord* f = DataTablesGetSkillsRecord(fall);
  const i32 spark = r->nCltmissilea;
  ASSERT_GE(spark, 0);
  Still(Plain(spark));
  Unit* m = Monster(43, 2);
  ASSERT_NE(m, nullptr);
  struct Case {
    const char* what;
    i32 secondStep;  // the formula calc2 borrows
    i32 made;
  } cases[] = {
      {"a step below 2 makes no second ring", f->nAurarangecalc, 8},
      {"step 2: the odd entries", f->nCltcalc3, 16},
      {"step 4: 1, 5, 9, 13", f->nCltcalc2, 12},
      {"step 10: 1 and 11", f->nCltcalc1, 10},
  };
  for (const Case& c : cases) {
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    MonsterClientSetClientFlag(m, 0x40, 0);
    r->nCalc1 = f->nCltcalc2;
    r->nCalc2 = c.secondStep;
    EXPECT_EQ(SkillCltDo55(m, trail, 1), 1) << c.what;
    EXPECT_EQ(Count(spark), c.made) << c.what;
    EXPECT_NE(MonsterClientTestClientFlag(m, 0x40), 0) << c.what;
  }
  r->nCltmissilea = -1;
  EXPECT_EQ(SkillCltDo55(m, trail, 1), 0) << "no missile";
}

TEST_F(ClientSkillMonsterFx, TheRainFallsSixtyFourFromOneHundredTwenty) {
  const i32 trail = SkillRow("kit_trail");
  ASSERT_GT(trail, 0);
  const i32 spark = DataTablesGetSkillsRecord(trail)->nCltmissilea;
  ASSERT_GE(spark, 0);
  Plain(spark)->nRange = 200;
  Unit* m = Monster(44, 2);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(SkillCltDo61(m, trail, 1), 0) << "no target";
  EXPECT_EQ(Count(spark), 0);
  UnitPath* path = static_cast<UnitPath*>(m->hPath);
  ASSERT_NE(path, nullptr);
  PathSetTargetUnit(path, m_player);
  EXPECT_EQ(SkillCltDo61(m, trail, 1), 1);
  const std::vector<Unit*> made = MissilesOf(spark);
  ASSERT_EQ(made.size(), 64u);
  for (Unit* u : made) {
    EXPECT_EQ(ParticleGetZ(u), 120);
    for (i32 f = 0; f < 25; ++f) ParticleUpdate(u);
    EXPECT_EQ(ParticleGetZ(u), 0) << "it stops on the ground";
  }
}

TEST_F(ClientSkillMonsterFx, TheTargetStartsNeedATarget) {
  const i32 fall = SkillRow("kit_fall");
  ASSERT_GT(fall, 0);
  SkillsRecord* r = DataTablesGetSkillsRecord(fall);
  Unit* m = Monster(45, 2);
  ASSERT_NE(m, nullptr);
  Skill* used = Use(m);
  ASSERT_NE(used, nullptr);
  m->dwFlagsEx |= 0x40000;
  EXPECT_EQ(SkillCltStart39(m, fall, 1), 0) << "no target";
  EXPECT_NE(m->dwFlagsEx & 0x40000, 0u);
  UnitPath* path = static_cast<UnitPath*>(m->hPath);
  ASSERT_NE(path, nullptr);
  PathSetTargetUnit(path, m_player);
  EXPECT_EQ(SkillCltStart39(m, fall, 1), 1);
  EXPECT_EQ(m->dwFlagsEx & 0x40000, 0u);
  // calc1 .. calc2 borrowed from kit_fall's formulas: 4 .. 10, and a range
  // of 0 or less leaving calc1 itself.
  struct Case {
    i32 low, high;
    i32 from, below;
  } cases[] = {
      {r->nCltcalc2, r->nCltcalc1, 4, 10}, {r->nCltcalc1, r->nCltcalc2, 10, 11}, {r->nCltcalc2, r->nCltcalc2, 4, 5}};
  for (const Case& c : cases) {
    r->nCalc1 = c.low;
    r->nCalc2 = c.high;
    for (i32 round = 0; round < 20; ++round) {
      EXPECT_EQ(SkillCltStart42(m, fall, 1), 1);
      EXPECT_GE(SkillsGetSkillVar1(used), c.from);
      EXPECT_LT(SkillsGetSkillVar1(used), c.below);
    }
    EXPECT_EQ(SkillsGetSkillVar2(used), static_cast<i32>(m_player->dwUnitId));
    EXPECT_EQ(SkillsGetSkillVar3(used), static_cast<i32>(UNIT_PLAYER));
  }
  UnitSetUsedSkill(m, nullptr);
}

TEST_F(ClientSkillMonsterFx, AWalkerHoldingTheTrailStateLeavesOneMissileOnlyWhenItMoved) {
  const i32 trail = SkillRow("kit_trail");
  ASSERT_GT(trail, 0);
  SkillsRecord* r = DataTablesGetSkillsRecord(trail);
  const i32 spark = r->nCltmissilea;
  ASSERT_GE(spark, 0);
  Still(Plain(spark));
  r->nCltmissileb = r->nCltmissilec = -1;
  StatList* list = StatsAllocList(nullptr, 0, 0, UNIT_PLAYER, m_player->dwUnitId, __FILE__, __LINE__);
  ASSERT_NE(list, nullptr);
  StatsListSetState(list, 13);
  StatsListSetStat(list, 350, trail, 0);
  StatsListSetStat(list, 351, -3, 0);
  StatsListLinkToUnit(m_player, list, 1);
  UnitSetState(m_player, 13, 1);
  UnitPath* path = static_cast<UnitPath*>(m_player->hPath);
  ASSERT_NE(path, nullptr);
  struct Case {
    const char* what;
    bool moved;
    i32 made;
  } cases[] = {{"standing", false, 0}, {"moved", true, 1}, {"moved again", true, 2}};
  for (const Case& c : cases) {
    path->dwFlags = c.moved ? (path->dwFlags | PATH_FLAG_MOVED) : (path->dwFlags & ~PATH_FLAG_MOVED);
    ClientSkillStateTrailSkill(m_player);
    EXPECT_EQ(Count(spark), c.made) << c.what;
  }
  for (Unit* m : MissilesOf(spark)) {
    i32 x, y;
    ClientUnitGetSquare(m, &x, &y);
    EXPECT_EQ(x, m_x);
    EXPECT_EQ(y, m_y);
    EXPECT_EQ(MissileGetLevel(m), 1) << "a level below 0 counts as 1";
  }
  UnitSetState(m_player, 13, 0);
  path->dwFlags &= ~PATH_FLAG_MOVED;
  ClientSkillStateTrailSkill(m_player);
  EXPECT_EQ(Count(spark), 2) << "no state, no trail";
}

}  // namespace
}  // namespace vqtest
