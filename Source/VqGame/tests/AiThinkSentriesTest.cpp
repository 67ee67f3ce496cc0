// Sentries and timed monsters: a sentry's charges from its skill's formula,
// its end when they run out or its owner goes to town, the skill-target
// sentry's turn to its second skill, the area caster's ground around a
// running owner and the paced fighter's fixed pace.
#include <gtest/gtest.h>

#include <memory>

#include "AiKit.h"
#include "MissileKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkSentries.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kSkill = 6;
constexpr i32 kSecondSkill = 7;

// A player in the maze and its sentry (the husk) two squares off, on the
// player's side and with a husk six squares off as its target; the sentry
// holds the first skill.
class AiThinkSentries : public srvtest::AiKit {
 protected:
  void SetUp() override {
    srvtest::AiKit::SetUp();
    if (HasFatalFailure()) return;
    owner = OwnerOfFirst(2);
    ASSERT_NE(owner, nullptr);
    foe = At(6, 0);
    ASSERT_NE(foe, nullptr);
    // On the player's side, against a husk six squares off.
    SUnitSetAlignment(monster, 2, 0);
    MonsterAISetRememberedTarget(monster, 2, foe->dwUnitId);
    for (u16& s : row->wSkill) s = 0xFFFF;
    row->wSkill[0] = kSkill;
    row->wSkill[1] = kSecondSkill;
    rec = DataTablesGetSkillsRecord(kSkill);
    ASSERT_NE(rec, nullptr);
    keep = std::make_unique<srvtest::Keep<SkillsRecord>>(rec);
    SkillsAddSkillToUnit(monster, kSkill, 1, 1);
    for (i32 i = 1; i <= 8; ++i) Aip(i, 0);
  }
  void TearDown() override {
    keep.reset();
    srvtest::AiKit::TearDown();
  }
  MonsterAiThinkContext Ctx() { return Context(owner, 2, false); }
  i32& Value(i32 slot) { return control->anValues[slot - 1]; }

  Unit* owner = nullptr;
  Unit* foe = nullptr;
  SkillsRecord* rec = nullptr;
  std::unique_ptr<srvtest::Keep<SkillsRecord>> keep;
};

// The first think counts the charges from the formula (a negative count is
// none); each shot uses one, and the think that finds none left sends the
// sentry into mode 0 instead of firing.
TEST_F(AiThinkSentries, AChargedSentryFiresItsFormulasCountThenDies) {
  Aip(1, 100);
  Aip(4, 100);
  rec->nCalc4 = missiletest::ParamReading(monster, kSkill, &rec->nParam1);
  ASSERT_GE(rec->nCalc4, 0);
  struct Case {
    i32 formula, shots;
  };
  for (const Case& c : {Case{3, 3}, Case{1, 1}, Case{0, 0}, Case{-2, 0}}) {
    SCOPED_TRACE(c.formula);
    Unit* sentry = At(0, 1);
    ASSERT_NE(sentry, nullptr);
    SkillsAddSkillToUnit(sentry, kSkill, 1, 1);
    AiGeneralSetOwner(m_game, sentry, owner->dwUnitId, UNIT_PLAYER, 0, 0);
    // On the player's side, against a husk six squares off.
    SUnitSetAlignment(sentry, 2, 0);
    MonsterAISetRememberedTarget(sentry, 2, foe->dwUnitId);
    rec->nParam1 = c.formula;
    MonsterAiThinkContext ctx = Ctx();
    ctx.pControl = AiGeneralGetControl(sentry);
    AiAssignTrapTimer(m_game, sentry, &ctx);
    ASSERT_EQ(ctx.pControl->anValues[1], -1);
    // Every think fires while charges last (aip1 and aip4 are 100).
    i32 shots = 0;
    for (i32 i = 0; i < 6; ++i) {
      Neutral(sentry);
      AiThinkChargedSentry(m_game, sentry, &ctx);
      if (sentry->dwMode == 0) break;
      ++shots;
      EXPECT_EQ(ctx.pControl->anValues[1], c.formula - shots);
    }
    EXPECT_EQ(shots, c.shots);
    EXPECT_EQ(sentry->dwMode, 0u) << "mode 0 once the charges are gone";
  }
}

// A sentry whose owner is gone or stands in town goes into mode 0 at its
// next think, charges or not.
TEST_F(AiThinkSentries, ASentryEndsWithoutAnOwnerInTheField) {
  Unit* inTown = New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(inTown, nullptr);
  struct Case {
    Unit* owner;
    bool ends;
  };
  for (const Case& c : {Case{owner, false}, Case{inTown, true}, Case{nullptr, true}}) {
    Unit* sentry = At(1, 1);
    ASSERT_NE(sentry, nullptr);
    SkillsAddSkillToUnit(sentry, kSkill, 1, 1);
    if (c.owner) AiGeneralSetOwner(m_game, sentry, c.owner->dwUnitId, UNIT_PLAYER, 0, 0);
    MonsterAiThinkContext ctx = Ctx();
    ctx.pControl = AiGeneralGetControl(sentry);
    ctx.pControl->anValues[1] = 5;
    Neutral(sentry);
    AiThinkChargedSentry(m_game, sentry, &ctx);
    EXPECT_EQ(sentry->dwMode == 0, c.ends) << (c.owner == inTown ? "in town" : c.owner ? "in the field" : "none");
  }
}

// The skill-target sentry never uses its first skill twice in a row on one
// unit: the second think falls to the second skill's test (here refused, so
// it waits and keeps its charge).
TEST_F(AiThinkSentries, TheSkillTargetSentryTurnsAwayFromTheUnitItLastHit) {
  rec->nParam3 = 20;
  rec->nParam4 = 0;
  Aip(2, 7);
  MonsterAiThinkContext ctx = Ctx();
  AiAssignTrapTimer(m_game, monster, &ctx);
  Value(2) = 10;
  Neutral(monster);
  AiThinkSkillTargetSentry(m_game, monster, &ctx);
  EXPECT_EQ(Value(1), static_cast<i32>(foe->dwUnitId));
  EXPECT_EQ(Value(2), 9);
  Neutral(monster);
  AiThinkSkillTargetSentry(m_game, monster, &ctx);
  EXPECT_EQ(Value(2), 9) << "no second shot at the same unit";
  EXPECT_EQ(NextThink(monster), 7);
}

// Around a running owner the cast lands within half the reach: offsets
// -2..1 for a reach of 4, at every think whatever value 1 holds.
TEST_F(AiThinkSentries, TheAreaCasterCoversHalfTheGroundAroundARunningOwner) {
  for (i32 i = 0; i < 200; ++i) {
    i32 px = 0, py = 0;
    AiOwnerAreaPoint(monster, 100, 200, 2, &px, &py);
    EXPECT_TRUE(px >= 98 && px <= 101 && py >= 198 && py <= 201) << px << " " << py;
  }
  const SeedRecord before = monster->tSeed;
  i32 px = 0, py = 0;
  AiOwnerAreaPoint(monster, 100, 200, 0, &px, &py);
  EXPECT_EQ(px, 100);
  EXPECT_EQ(py, 200);
  EXPECT_EQ(SeedGetLow(&monster->tSeed), SeedGetLow(&before)) << "no roll without ground";

  Aip(1, 4);
  Aip(2, 30);
  MonsterAiThinkContext ctx = Ctx();
  const u32 mode = owner->dwMode;
  owner->dwMode = 3;
  for (i32 i = 0; i < 3; ++i) {
    Value(1) = static_cast<i32>(m_game->nFrame) + 1000;
    AiThinkOwnerAreaCaster(m_game, monster, &ctx);
    EXPECT_EQ(Value(1), static_cast<i32>(m_game->nFrame) + 30) << "cast " << i;
  }
  owner->dwMode = mode;
  Value(1) = static_cast<i32>(m_game->nFrame) + 1000;
  ClearThinks(monster);
  AiThinkOwnerAreaCaster(m_game, monster, &ctx);
  EXPECT_EQ(NextThink(monster), 30) << "a walking owner waits out the pace";
}

// The paced fighter thinks again aip4 frames on whatever it did: a strike,
// an idle of aip3 or a step.
TEST_F(AiThinkSentries, ThePacedFighterKeepsItsPace) {
  Aip(3, 40);
  Aip(4, 17);
  struct Case {
    i32 aip1, aip2;
    bool inReach;
  };
  for (const Case& c : {Case{100, 0, true}, Case{0, 0, true}, Case{0, 100, false}, Case{0, 0, false}}) {
    Aip(1, c.aip1);
    Aip(2, c.aip2);
    Neutral(monster);
    MonsterAiThinkContext ctx = Context(owner, 2, c.inReach);
    AiThinkPacedMelee(m_game, monster, &ctx);
    EXPECT_EQ(NextThink(monster), 17) << c.aip1 << " " << c.aip2 << " " << c.inReach;
  }
}

}  // namespace
