// The owner's mimic: its summon level from the owner's skill, the skill
// levels a double gets, and the strain that falls at every think.
#include <gtest/gtest.h>

#include "AiKit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqGame/Ai/AiThinkDoubles.h"
#include "VqGame/SKILLS/SkillServices.h"

namespace {

constexpr i32 kSkill = 6;

// A player at the maze's entry and its double, a husk two squares off.
class AiThinkDoubles : public srvtest::AiKit {
 protected:
  void SetUp() override {
    srvtest::AiKit::SetUp();
    if (HasFatalFailure()) return;
    owner = OwnerOfFirst(2);
    ASSERT_NE(owner, nullptr);
  }
  i32& Value(i32 slot) { return control->anValues[slot - 1]; }
  Unit* owner = nullptr;
};

// Half the owner's own level in the skill (1 without it) plus half the
// summon level, within 1..24.
TEST_F(AiThinkDoubles, ADoublesSkillLevelHalvesBothLevels) {
  struct Case {
    i32 ownerLevel;  // 0: the owner lacks the skill
    i32 summon, want;
  };
  for (const Case& c : {Case{40, 30, 24}, Case{0, 1, 1}, Case{10, 10, 10}, Case{0, 9, 4}, Case{40, 0, 20},
                        Case{3, 0, 1}}) {
    Unit* p = New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1, 0, true);
    ASSERT_NE(p, nullptr);
    if (c.ownerLevel > 0) SkillsAddSkillToUnit(p, kSkill, c.ownerLevel, 1);
    EXPECT_EQ(AiDoubleSkillLevel(p, c.summon, kSkill), c.want) << c.ownerLevel << " " << c.summon;
  }
}

// The summon level is the owner's level in the class's aip8 skill, 1 when
// the owner lacks it.
TEST_F(AiThinkDoubles, TheMimicsSummonLevelIsItsOwnersLevelInTheSkill) {
  for (i32 d = 0; d < 3; ++d) row->nAiParam[7][d] = 0;
  row->nAiParam[7][0] = kSkill;
  MonsterAiThinkContext c = Context(nullptr, 0, false);
  AiAssignMimicLevel(m_game, monster, &c);
  EXPECT_EQ(Value(3), 1);
  SkillsAddSkillToUnit(owner, kSkill, 13, 1);
  AiAssignMimicLevel(m_game, monster, &c);
  EXPECT_EQ(Value(3), 13);
}

// Each think the strain falls by aip4 + 1; below 0, or above 64 times the
// ceiling factor, it starts again from 0.
TEST_F(AiThinkDoubles, TheMimicsStrainFallsEveryThink) {
  struct Case {
    i32 strain, decay, ceiling, want;
  };
  for (const Case& c : {Case{100, 9, 10, 90}, Case{5, 9, 10, 0}, Case{700, -1, 10, 0}, Case{640, -1, 10, 640},
                        Case{641, 0, 10, 640}, Case{70, -1, 0, 0}}) {
    Aip(4, c.decay);
    row->nAiParam[7][2] = static_cast<i16>(c.ceiling);
    Value(2) = c.strain;
    Neutral(monster);
    MonsterAiThinkContext ctx = Context(nullptr, 0, false);
    AiThinkOwnerMimic(m_game, monster, &ctx);
    EXPECT_EQ(Value(2), c.want) << c.strain << " less " << c.decay + 1 << " ceiling " << c.ceiling;
  }
}

}  // namespace
