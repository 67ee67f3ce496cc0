// The class skills' client effects: the counted volley's shot count and its
// retargeting shots, the repeated strike, and the missile patterns (the
// seeded spread, the disc and the ring on random walks) with their caps,
// over a kit skill row whose formulas are borrowed from the kit's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "ClientFxKit.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsClassFx.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"

namespace vqtest {
namespace {

i32 MissileRow(const char* name) { return ExcelIndexGetIndexFromStr(sgtDataTables.pMissilesIndex, name, 0); }

class ClientSkillClassFx : public ClientSkillRowKit {
 protected:
  void SetUp() override {
    ClientSkillRowKit::SetUp();
    if (HasFatalFailure()) return;
    m_spark = MissileRow("kit_spark");
    ASSERT_GT(m_spark, 0);
    Still(Plain(m_spark));
    m_row->nCltmissilea = static_cast<i16>(m_spark);
    m_row->nCltmissileb = m_row->nCltmissilec = -1;
  }
  // A formula of the kit's skill rows worth `value` at level 1.
  i32 Formula(i32 value) {
    for (i32 s = 0; s < sgtDataTables.nNumSkills; ++s) {
      const SkillsRecord& r = sgtDataTables.ptSkills[s];
      for (const i32 calc : {r.nCalc1, r.nCalc2, r.nCalc3, r.nCalc4, r.nCltcalc1, r.nCltcalc2, r.nCltcalc3,
                             r.nAurarangecalc})
        if (calc >= 0 && SkillsEvalCalc(m_player, calc, m_skill, 1) == value) return calc;
    }
    ADD_FAILURE() << "the kit has no formula worth " << value;
    return -1;
  }
  void Clear() {
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
  }

  i32 m_spark = -1;
};

TEST_F(ClientSkillClassFx, TheVolleyCountsItsTargetsBetweenItsTwoFormulas) {
  m_row->nAurarangecalc = Formula(10);
  m_row->nCalc1 = Formula(5);
  m_row->nCalc3 = Formula(2);
  // Seven foes around the unit, inside the free ground beside it.
  const i32 spots[7][2] = {{1, 1}, {2, -1}, {3, 2}, {4, -2}, {5, 1}, {6, -1}, {2, 3}};
  std::vector<Unit*> foes;
  for (u32 i = 0; i < 7; ++i) foes.push_back(Monster(100 + i, spots[i][0], spots[i][1]));
  for (Unit* f : foes) ASSERT_NE(f, nullptr);
  struct Case {
    const char* what;
    i32 alive;  // foes left standing
    bool aimed;
    i32 shots;
  } cases[] = {
      {"seven foes, calc1 5", 7, true, 5},
      {"seven foes, none aimed at", 7, false, 5},
      {"one foe, calc3 2", 1, true, 2},
  };
  for (const Case& c : cases) {
    for (i32 i = 0; i < 7; ++i) foes[i]->dwMode = i < c.alive ? 1 : 12;
    PathSetTargetUnit(m_path, c.aimed ? foes[0] : nullptr);
    ASSERT_EQ(SkillCltStart13(m_player, m_skill, 1), 1) << c.what;
    EXPECT_EQ(SkillsGetSkillVar1(m_used), c.shots) << c.what;
    EXPECT_EQ(SkillsGetSkillVar2(m_used), static_cast<i32>(UNIT_MONSTER)) << c.what;
  }
  // Each shot flies and the next goes to another foe until the count is spent.
  for (Unit* f : foes) f->dwMode = 1;
  PathSetTargetUnit(m_path, foes[0]);
  ASSERT_EQ(SkillCltStart13(m_player, m_skill, 1), 1);
  Clear();
  std::set<i32> aimed;
  for (i32 shot = 0; shot < 5; ++shot) {
    aimed.insert(SkillsGetSkillVar3(m_used));
    EXPECT_EQ(SkillCltDo20(m_player, m_skill, 1), 1) << shot;
  }
  EXPECT_EQ(SkillsGetSkillVar1(m_used), 0);
  EXPECT_EQ(SkillCltDo20(m_player, m_skill, 1), 0) << "no shots left";
  EXPECT_EQ(Count(m_spark), 5);
  EXPECT_EQ(aimed.size(), 5u) << "five different foes";
}

TEST_F(ClientSkillClassFx, TheRepeatedStrikeRestartsWhileItHasStrikesLeft) {
  SkillsSetSkillVar1(m_used, 3);
  const i32 left[] = {2, 1, 1};
  const bool restarted[] = {true, true, false};
  for (i32 i = 0; i < 3; ++i) {
    m_player->nAnimFrame = 5 << 8;
    EXPECT_EQ(SkillCltDo4(m_player, m_skill, 1), 1);
    EXPECT_EQ(SkillsGetSkillVar1(m_used), left[i]) << i;
    EXPECT_EQ(m_player->nAnimFrame == 0, restarted[i]) << i;
  }
}

TEST_F(ClientSkillClassFx, TheSeededSpreadNeverAimsAtItsStartAndIsCapped) {
  for (u32 seed = 1; seed <= 40; ++seed) {
    Clear();
    EXPECT_EQ(ClientSkillMissileSeededSpread(40, seed, m_player, m_x, m_y, m_skill, 1, m_spark), 40);
    for (Unit* m : MissilesOf(m_spark)) {
      const i32 packed = MissileGetScratchB(m);
      const i32 dx = static_cast<i16>(packed & 0xFFFF), dy = packed >> 16;
      EXPECT_FALSE(dx == 0 && dy == 0) << seed;
      EXPECT_LE(std::abs(dx), 20);
      EXPECT_LE(std::abs(dy), 20);
    }
  }
  Clear();
  EXPECT_EQ(ClientSkillMissileSeededSpread(500, 7, m_player, m_x, m_y, m_skill, 1, m_spark), SKILL_FX_MAX_MISSILES);
  EXPECT_EQ(ClientSkillMissileSeededSpread(0, 7, m_player, m_x, m_y, m_skill, 1, m_spark), 0);
}

TEST_F(ClientSkillClassFx, TheDiscFillsOnlyItsCircle) {
  struct Case {
    i32 radius;
    i32 most;
  } cases[] = {{3, 9}, {1, 1}, {0, 0}, {-4, 0}, {20, SKILL_FX_MAX_MISSILES}};
  for (const Case& c : cases) {
    for (u32 seed : {3u, 77u, 1234u}) {
      Clear();
      const i32 made = ClientSkillMissileDiscFill(m_player, seed, m_spark, m_x, m_y, c.radius, m_skill, 1);
      EXPECT_LE(made, c.most) << c.radius;
      EXPECT_EQ(Count(m_spark), made) << c.radius;
      for (Unit* m : MissilesOf(m_spark)) {
        i32 x, y;
        ClientUnitGetSquare(m, &x, &y);
        EXPECT_LE((x - m_x) * (x - m_x) + (y - m_y) * (y - m_y), c.radius * c.radius) << c.radius;
      }
    }
  }
}

TEST_F(ClientSkillClassFx, TheRingOnRandomWalksTakesEveryStepthOffset) {
  m_row->nParam2 = 4;
  struct Case {
    i32 step, made;
  } cases[] = {{4, 16}, {1, 64}, {64, 1}, {3, 22}, {0, 0}, {-2, 0}};
  for (const Case& c : cases) {
    Clear();
    EXPECT_EQ(ClientSkillMissileRingRandomWalk(9, m_player, m_spark, m_x, m_y, m_skill, 1, c.step), c.made) << c.step;
    EXPECT_EQ(Count(m_spark), c.made) << c.step;
    for (Unit* m : MissilesOf(m_spark)) EXPECT_EQ(MissileGetScratchA(m), 5) << "told Param2 + 1";
  }
}

}  // namespace
}  // namespace vqtest
