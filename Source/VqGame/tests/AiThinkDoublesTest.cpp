// The owner's mimic: its summon level from the owner's skill, the skill
// levels a double gets, and the strain that falls at every think; the
// skilful double's scores by kind, its cast on itself when alone and what
// its two assignments give it.
#include <gtest/gtest.h>

#include <memory>

#include "AiKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/UnitState.h"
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

namespace {

// A skilful double (the husk) with one kit skill whose kind the case sets,
// against the far husk; its fixed aip2 (the random part) is 0, so scores
// are exact.
class AiThinkDoublesScores : public srvtest::AiThinkKit {
 protected:
  void SetUp() override {
    AiThinkKit::SetUp();
    if (HasFatalFailure()) return;
    Blank();
    skill = KitSkill();
    ASSERT_GE(skill, 0);
    rec = DataTablesGetSkillsRecord(skill);
    keep = std::make_unique<srvtest::Keep<SkillsRecord>>(rec);
    rec->nAibonus = 30;
    rec->nReqlevel = 0;
    rec->nEType = 9;  // no resistance counts
    rec->nAurastate = -1;
    rec->nAuratargetstate = -1;
    SkillsAddSkillToUnit(monster, skill, 1, 1);
    SkillsSetSkillMode(SkillsGetUnitSkill(monster, skill), 4);
  }
  void TearDown() override {
    keep.reset();
    AiThinkKit::TearDown();
  }
  i32 Score(Unit* t, Unit** at) {
    MonsterAiThinkContext c = Context(t, 8, false);
    AiDoubleScan scan;
    i32 charges = 0;
    return AiDoubleScoreSkill(m_game, monster, skill, t, scan, &c, &charges, at);
  }
  i32 skill = -1;
  SkillsRecord* rec = nullptr;
  std::unique_ptr<srvtest::Keep<SkillsRecord>> keep;
};

// The healing kinds count only at two thirds of life or less, more below
// 45; the draining kind never against a monster that drains below 25.
TEST_F(AiThinkDoublesScores, KindsScoreByLifeAndTheTargetsDrain) {
  const i32 level = 1, base = 30 + level;
  struct Case {
    u8 aitype;
    i32 life, drain;
    i32 want;
  };
  // The draining kind loses 10 for a target beyond aip1 (0 here).
  for (const Case& c : {Case{7, 70, 0, 0}, Case{7, 60, 0, base + 10}, Case{7, 40, 0, base + 20},
                        Case{8, 70, 0, 0}, Case{8, 60, 0, 2 * base}, Case{8, 40, 0, 4 * base},
                        Case{12, 100, 24, 0}, Case{12, 100, 25, base - 10}, Case{12, 60, 25, base - 10 + 8},
                        Case{12, 40, 25, base - 10 + 20}, Case{9, 50, 50, 0}}) {
    SCOPED_TRACE(testing::Message() << "aitype " << int(c.aitype) << " life " << c.life << " drain " << c.drain);
    rec->nAitype = c.aitype;
    LifePercent(monster, c.life);
    srvtest::Keep<MonStatsRecord> farRow(DataTablesGetMonStatsRecord(static_cast<i32>(far->dwClassId)));
    for (u8& d : DataTablesGetMonStatsRecord(static_cast<i32>(far->dwClassId))->nDrain) d = static_cast<u8>(c.drain);
    Unit* at = nullptr;
    const i32 score = Score(far, &at);
    EXPECT_EQ(score, c.want);
    if (c.want > 0 && c.aitype != 7) {
      EXPECT_EQ(at, c.aitype == 8 ? monster : far);
    }
  }
}

// With nobody to fight, a self-state skill the double lacks is cast on
// itself on a roll below 60, else it waits.
TEST_F(AiThinkDoublesScores, ADoubleAloneCastsItsMissingStateOnItselfBelowSixty) {
  rec->nAitype = 1;
  rec->nAurastate = 20;
  ASSERT_LT(20, sgtDataTables.nNumStates);
  ASSERT_FALSE(UnitHasState(monster, 20));
  struct Case {
    bool below;
    bool casts;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.below);
    SeedSet(&monster->tSeed, SeedWhere([&](srvtest::SeedModel& s) { return (s.Below(100) < 60) == c.below; }), 666);
    Neutral(monster);
    MonsterAiThinkContext ctx = Context(nullptr, 0, false);
    AiThinkSkillfulDouble(m_game, monster, &ctx);
    EXPECT_EQ(monster->dwMode != 1, c.casts) << "mode " << monster->dwMode;
    if (!c.casts) {
      EXPECT_EQ(NextThink(monster), 25);
    }
  }
}

// Row 106's assignment clears values 1 and 2, sets skill 0 on both sides and
// copies the owner's class skills; row 143's keeps the values and copies none.
TEST_F(AiThinkDoublesScores, OnlyTheFirstAssignmentCopiesTheOwnersClassSkills) {
  Unit* owner = OwnerOfFirst(2);
  ASSERT_NE(owner, nullptr);
  const i32 cls = static_cast<i32>(owner->dwClassId);
  ASSERT_GT(SkillsGetCountByClass(cls), 0);
  const i32 classSkill = SkillsGetClassSkillByIndex(cls, 0);
  for (bool copies : {false, true}) {
    SCOPED_TRACE(copies);
    Unit* twin = At(1, 1);
    ASSERT_NE(twin, nullptr);
    AiGeneralSetOwner(m_game, twin, owner->dwUnitId, UNIT_PLAYER, 0, 0);
    MonsterAiThinkContext c = Context(nullptr, 0, false);
    c.pControl = AiGeneralGetControl(twin);
    MonsterAISetVars(c.pControl, 7, 8, 9);
    (copies ? AiAssignDoubleWithSkills : AiAssignDouble)(m_game, twin, &c);
    EXPECT_EQ(c.pControl->anValues[0], copies ? 0 : 7);
    EXPECT_EQ(c.pControl->anValues[1], copies ? 0 : 8);
    EXPECT_EQ(c.pControl->anValues[2], 1);
    ASSERT_NE(SkillsGetUnitSkill(twin, 0), nullptr);
    EXPECT_EQ(SkillsGetSkillId(SkillsGetLeftSkillOfList(twin->pSkills)), 0);
    EXPECT_EQ(SkillsGetUnitSkill(twin, classSkill) != nullptr, copies);
  }
}

}  // namespace
