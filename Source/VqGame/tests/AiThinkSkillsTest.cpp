// The melee thinks with skills: each row's choice of attack mode, idle or
// walk with chances that always or never succeed when the class has no
// skill, the cooldown of the ranged strike, and the AI's skill-use and
// spawn tests at their edges.
#include <gtest/gtest.h>

#include "AiKit.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiThinkSkills.h"

namespace {

// Modes a row may end in. With no skill to use, a strike shows as one of the two attack modes.
constexpr u32 kNeutral = 1, kWalk = 2, kA1 = 4, kA2 = 5;

class AiThinkSkills : public srvtest::AiThinkKit {
 protected:
  // A failed ASSERT in the base SetUp only leaves that function, so the check is needed before row
  // is used. Every skill slot then gets 0xFFFF, the mark for no skill; a test that wants a skill
  // fills its slot itself.
  void SetUp() override {
    AiThinkKit::SetUp();
    if (HasFatalFailure()) return;
    for (u16& s : row->wSkill) s = 0xFFFF;
  }
};

TEST_F(AiThinkSkills, WithoutSkillsEachRowFallsBackToItsModes) {
  struct Case {
    const char* what;
    AiThinkFn think;
    // Parameters from aip1 on, with the missing ones zero. In the first two rows only aip4
    // differs: 0 gives the second attack, 100 the first.
    i32 aip[8];
    bool inReach;
    i32 distance;
    // What the think remembers from before. The running user idles on 0 and strikes on 1 with the
    // same parameters, and the two-skill fighter rests only after a strike has left 1 here.
    i32 value1;
    u32 mode;
  } cases[] = {
      {"state skill strikes second", &AiThinkMeleeStateSkill, {0, 0, 100, 0}, true, 0, 0, kA2},
      {"state skill strikes first", &AiThinkMeleeStateSkill, {0, 0, 100, 100}, true, 0, 0, kA1},
      {"state skill idles", &AiThinkMeleeStateSkill, {0, 0, 0, 0, 9}, true, 0, 0, kNeutral},
      {"cooldown never strikes first in reach", &AiThinkMeleeStateSkillCooldown, {0, 0, 100, 100}, true, 0, 0,
       kA2},
      {"close skill, in reach", &AiThinkMeleeCloseSkill, {100, 100}, true, 0, 0, kA2},
      {"close skill walks", &AiThinkMeleeCloseSkill, {0, 0, 100}, false, 8, 0, kWalk},
      {"skill walker strikes", &AiThinkMeleeSkillWalker, {100}, true, 0, 0, kA1},
      {"skill walker walks", &AiThinkMeleeSkillWalker, {0, 0, 0}, false, 8, 0, kWalk},
      {"running user idles first", &AiThinkRunningSkillUser, {0, 0, 7, 0, 20}, true, 0, 0, kNeutral},
      {"running user strikes after a run", &AiThinkRunningSkillUser, {0, 0, 7, 0, 20}, true, 0, 1, kA1},
      {"two skills strike", &AiThinkMeleeTwoSkills, {0, 0, 0, 0}, true, 0, 0, kA1},
      {"two skills rest after a strike", &AiThinkMeleeTwoSkills, {0, 8, 0, 0}, true, 0, 1, kNeutral},
      {"aura melee, second attack", &AiThinkAuraMelee, {1, 0, 0, 100}, true, 0, 0, kA2},
      {"aura melee walks", &AiThinkAuraMelee, {1}, false, 8, 0, kWalk},
      {"buff and charge strikes", &AiThinkBuffAndCharge, {0, 0, 100}, true, 0, 0, kA1},
      {"skill then melee strikes", &AiThinkSkillThenMelee, {100}, true, 0, 0, kA1},
      {"skill phases strike", &AiThinkSkillPhases, {0, 0, 0, 100}, true, 0, 0, kA1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (i32 i = 0; i < 8; ++i) Aip(i + 1, c.aip[i]);
    control->anValues[0] = c.value1;
    // Some thinks keep a frame number in these; the cooldown think stores the end of its wait in
    // the second. Left over, it would change what a later row does.
    control->anValues[1] = control->anValues[2] = 0;
    Think(c.think, c.inReach, c.distance);
    EXPECT_EQ(monster->dwMode, c.mode);
  }
}

TEST_F(AiThinkSkills, TheRangedStrikeWaitsOutItsCooldown) {
  // A chance of 100 makes the strike certain whenever the cooldown allows it, so the second think
  // can only be held back by the cooldown.
  Aip(4, 100);
  Aip(7, 20);
  Aip(8, 30);
  Aip(5, 4);
  // A stored end of 0 lies before frame 100, so the first think is free to strike. It then stores
  // the current frame plus aip8, which is 130 for frame 100.
  m_game->nFrame = 100;
  control->anValues[1] = 0;
  Think(&AiThinkMeleeStateSkillCooldown, false, 8);
  EXPECT_EQ(monster->dwMode, kA1);
  EXPECT_EQ(control->anValues[1], m_game->nFrame + 30);
  // The stored end is left as the first think wrote it. The monster therefore idles, and for
  // aip5's 4 frames.
  Think(&AiThinkMeleeStateSkillCooldown, false, 8);
  EXPECT_EQ(monster->dwMode, kNeutral) << "still cooling down";
  EXPECT_EQ(NextThink(monster), 4);
}

// The buffing fighter first keeps its buff up, then strikes with its third
// skill's mode whatever that skill is, and only out of melee range goes on as
// the skill-then-melee fighter.
TEST_F(AiThinkSkills, TheBuffingFighterBuffsThenStrikesCloseWithItsThirdMode) {
  // The skill is looked up by name, so the test does not depend on its row number. The checks
  // after it matter because the test needs a real row and a state of its own to set and clear.
  const i32 buff = ExcelIndexGetIndexFromStr(sgptDataTables->pSkillsIndex, "Ama Aura", 0);
  ASSERT_GE(buff, 0);
  const SkillsRecord* buffRow = DataTablesGetSkillsRecord(buff);
  ASSERT_NE(buffRow, nullptr);
  ASSERT_GE(buffRow->nAurastate, 0);
  // The two slots get different modes, so the mode seen afterwards tells the buff (second slot,
  // kA2) from the close strike (third slot, kA1). The third slot's skill stays 0xFFFF, which shows
  // that the strike needs only the mode.
  row->nSkillMode[1] = static_cast<u8>(kA2);
  row->nSkillMode[2] = static_cast<u8>(kA1);
  // Makes the buff certain when it is missing, so a row that strikes instead does so because the
  // buff is in force or the skill is absent.
  Aip(2, 100);
  struct Case {
    const char* what;
    bool buffs;
    bool carries;
    bool close;
    u32 mode;
  } cases[] = {
      {"the missing buff comes first", true, false, true, kA2},
      {"a buff in force lets it strike", true, true, true, kA1},
      {"no buff skill: the close strike", false, false, true, kA1},
      {"out of melee range it walks in", false, false, false, kWalk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    row->wSkill[1] = c.buffs ? static_cast<u16>(buff) : 0xFFFF;
    // Sets the state directly instead of casting the buff, and also clears it for the rows that
    // must not carry it, since the first row casts the buff for real.
    UnitSetState(monster, buffRow->nAurastate, c.carries ? 1 : 0);
    Values(0, 0, 0);
    Think(&AiThinkBuffSkillThenMelee, c.close, c.close ? 0 : 20);
    EXPECT_EQ(monster->dwMode, c.mode);
  }
  UnitSetState(monster, buffRow->nAurastate, 0);
}

TEST_F(AiThinkSkills, TheSkillUseTestRefusesWhatNoMonsterMayUse) {
  EXPECT_EQ(AiCanUseSkillAt(m_game, monster, 167, near, 0, 0), 0);
  EXPECT_EQ(AiCanUseSkillAt(m_game, monster, -1, near, 0, 0), 0);
  // Without a unit the answer is 0 as well, not a crash.
  EXPECT_EQ(AiCanUseSkillAt(m_game, nullptr, 0, near, 0, 0), 0);
  // The checks run only if the table has this row. The same skill is refused without a target and
  // accepted with one, so the target decides.
  if (DataTablesGetSkillsRecord(164)) {
    EXPECT_EQ(AiCanUseSkillAt(m_game, monster, 164, nullptr, 0, 0), 0);
    EXPECT_EQ(AiCanUseSkillAt(m_game, monster, 164, near, 0, 0), 1);
  }
  GameRoom* room = UnitGetRoom(monster);
  // The monster stands on this very square, and that does not make the test refuse it for its
  // class.
  EXPECT_EQ(AiCanSpawnAt(m_game, room, cls, UnitGetX(monster), UnitGetY(monster)), 1);
  EXPECT_EQ(AiCanSpawnAt(m_game, room, cls, -50, -50), 0) << "outside every room";
  EXPECT_EQ(AiCanSpawnAt(m_game, nullptr, cls, 0, 0), 0);
}

}  // namespace
