// The monsters' skill starts on the client, over the kit's monster skill
// rows: the burrowed flags, the remembered point and counted variable, the
// used skill's flags and the plain shot at the target.
#include <gtest/gtest.h>

#include "ClientFxKit.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsMonFx.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"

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

}  // namespace
}  // namespace vqtest
