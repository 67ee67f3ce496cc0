// The controlled unit and the unit rules the client asks about any unit:
// dead, free to act (by mode, class and a sequence skill's input frame), and
// the outline flash.
#include <gtest/gtest.h>

#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace {

// Checks the client's rules for dead units, player action and the outline flash on units built by
// hand, using small tables of type, mode, class and flags. The kit is opened once for the suite.
// The controlled unit is global, so it is cleared around each test and no pointer to a fixture's
// unit outlives it. The sequence test also edits a shared skill row and puts it back at its end.
class ClientControl : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override { SetPlayerUnit(nullptr); }
  void TearDown() override { SetPlayerUnit(nullptr); }
  Unit m_unit{};
};

TEST_F(ClientControl, TheControlledUnitAndWhetherItIsDead) {
  EXPECT_EQ(IsPlayerDead(), 1);
  EXPECT_EQ(GetPlayerRoom(), nullptr);
  m_unit.eType = UNIT_PLAYER;
  m_unit.dwClassId = 3;
  m_unit.dwMode = 1;
  SetPlayerUnit(&m_unit);
  EXPECT_EQ(GetControlUnit(), &m_unit);
  EXPECT_EQ(ClientGetControlledClass(), 3);
  EXPECT_EQ(IsPlayerDead(), 0);
  // The unit is changed after it was set, so the answer must come from its current mode and not
  // from a state kept by SetPlayerUnit.
  m_unit.dwMode = 17;
  EXPECT_EQ(IsPlayerDead(), 1);

  // Which modes mean death depends on the type: 17 is dead for a player but not for a monster. An
  // object goes by its flag here.
  const struct Case {
    u32 type, mode, flags;
    i32 dead;
  } cases[] = {
      {UNIT_PLAYER, 0, 0, 1},  {UNIT_PLAYER, 17, 0, 1},  {UNIT_PLAYER, 1, 0, 0},
      {UNIT_MONSTER, 0, 0, 1}, {UNIT_MONSTER, 12, 0, 1}, {UNIT_MONSTER, 17, 0, 0},
      {UNIT_OBJECT, 0, 0, 0},  {UNIT_OBJECT, 1, UNIT_FLAG_DEAD, 1},
  };
  for (const Case& c : cases) {
    Unit u{};
    u.eType = c.type;
    u.dwMode = c.mode;
    u.dwFlags = c.flags;
    EXPECT_EQ(ClientUnitIsDead(&u), c.dead) << c.type << " mode " << c.mode;
  }
  Unit u{};
  u.eType = UNIT_PLAYER;
  u.dwMode = 1;
  // The mode stays 1 throughout, so the flags alone turn the answer to dead and back.
  ClientUnitSetDead(&u);
  EXPECT_EQ(ClientUnitIsDead(&u), 1);
  ClientUnitResetDeathFlags(&u);
  EXPECT_EQ(ClientUnitIsDead(&u), 0);
  EXPECT_TRUE(u.dwFlags & UNIT_FLAG_ATTACKABLE);
}

TEST_F(ClientControl, APlayerMayActByModeAndClass) {
  // Modes 13 to 16 depend on the class as well: 13 holds back class 3 but not class 2.
  const struct Case {
    u32 mode;
    i32 cls;
    i32 may;
  } cases[] = {
      {0, 0, 0},  {4, 0, 0},  {12, 0, 0}, {17, 0, 0}, {19, 0, 0}, {1, 0, 1},  {5, 0, 1},  {6, 0, 1},
      {13, 3, 0}, {13, 2, 1}, {14, 6, 0}, {14, 5, 1}, {15, 4, 0}, {15, 2, 1}, {16, 5, 0}, {16, 6, 0},
      {16, 1, 1}, {20, 0, 1}, {18, 0, 1},  // 18 without a used skill
  };
  for (const Case& c : cases) {
    Unit u{};
    u.eType = UNIT_PLAYER;
    u.dwMode = c.mode;
    u.dwClassId = c.cls;
    EXPECT_EQ(ClientPlayerMayAct(&u), c.may) << "mode " << c.mode << " class " << c.cls;
  }
  Unit monster{};
  monster.eType = UNIT_MONSTER;
  monster.dwMode = 1;
  EXPECT_EQ(ClientPlayerMayAct(&monster), 0);
  EXPECT_EQ(ClientPlayerMayAct(nullptr), 0);
}

TEST_F(ClientControl, ASequenceSkillTakesANewActionFromItsInputFrame) {
  SkillsRecord* row = DataTablesGetSkillsRecord(0);
  ASSERT_NE(row, nullptr);
  // The row belongs to the shared tables, so a copy is kept for writing back.
  const SkillsRecord saved = *row;
  row->nAnim = 18;
  row->nSeqinput = 6;
  Unit* p = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
  p->eType = UNIT_PLAYER;
  p->dwMode = 18;
  p->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  Skill* skill = SkillsAddSkill(p, 0);
  ASSERT_NE(skill, nullptr);
  UnitSetUsedSkill(p, skill);
  // Animation frames carry 8 fraction bits while the input frame is a whole number: 6 becomes
  // 1536, so 1535 is refused and 1536 allowed.
  const struct {
    i32 frame;
    i32 may;
  } cases[] = {{5 << 8, 0}, {(6 << 8) - 1, 0}, {6 << 8, 1}, {9 << 8, 1}};
  for (const auto& c : cases) {
    p->nAnimFrame = c.frame;
    EXPECT_EQ(ClientPlayerMayAct(p), c.may) << c.frame;
  }
  // The unit still stands at frame 9, past 0, yet is refused: an input frame of 0 means no input
  // at all, not input from the start.
  row->nSeqinput = 0;
  EXPECT_EQ(ClientPlayerMayAct(p), 0);
  // With another animation in the row the input frame no longer matters, though it is still 0.
  row->nAnim = 7;
  EXPECT_EQ(ClientPlayerMayAct(p), 1);
  *row = saved;
  UnitFree(p, __FILE__, __LINE__);
}

TEST_F(ClientControl, AnArmedOutlineFlashesThreeTimes) {
  Unit u{};
  u.eType = UNIT_MONSTER;
  EXPECT_EQ(ClientUnitTickOutlineFlash(&u), 0);
  ClientUnitArmOutlineFlash(&u);
  EXPECT_EQ(ClientUnitTickOutlineFlash(&u), 1);
  EXPECT_EQ(ClientUnitTickOutlineFlash(&u), 1);
  EXPECT_EQ(ClientUnitTickOutlineFlash(&u), 1);
  EXPECT_EQ(ClientUnitTickOutlineFlash(&u), 0);
}

}  // namespace
