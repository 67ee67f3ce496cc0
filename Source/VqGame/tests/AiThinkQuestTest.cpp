// Quest and scene monsters: the strike before vanishing, the walker's three
// retries, the corner fighter's attack by the side its target stands on, the
// bombard's kept skill, the companion's skill after the target stood still,
// and the summoner that waits while friends are near and then calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AiKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/Ai/AiThinkQuest.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/SKILLS/SkillServices.h"

namespace {

std::vector<std::string>& Heard() {
  static std::vector<std::string> h;
  return h;
}

class AiThinkQuest : public srvtest::AiThinkKit {
 protected:
  void SetUp() override {
    AiThinkKit::SetUp();
    if (HasFatalFailure()) return;
    Blank();
    Heard().clear();
    QuestsSetScriptWatch([](const char* hook) { Heard().push_back(hook); });
  }
  void TearDown() override {
    QuestsSetScriptWatch(nullptr);
    AiThinkKit::TearDown();
  }
  i32& Value(i32 slot) { return control->anValues[slot - 1]; }
};

// The first think strikes ten squares toward smaller x; the next vanishes
// without treasure.
TEST_F(AiThinkQuest, TheStrikerStrikesOnceThenVanishes) {
  Think(&AiThinkStrikeThenDie, false, 8);
  EXPECT_EQ(monster->dwMode, 4u);
  EXPECT_EQ(Value(2), 1);
  EXPECT_EQ(monster->dwFlags & 0x20000u, 0u);
  Think(&AiThinkStrikeThenDie, false, 8);
  EXPECT_EQ(monster->dwMode, 0u);
  EXPECT_NE(monster->dwFlags & 0x20000u, 0u) << "no treasure from a vanishing monster";
}

// Without its quest's goal the walker waits; with a goal out of reach it
// walks, retries three times, then vanishes and reports all the same.
TEST_F(AiThinkQuest, TheWalkerGivesUpAfterThreeRetriesAndReports) {
  Think(&AiThinkQuestWalker, false, 8);
  EXPECT_EQ(NextThink(monster), 10) << "no goal (its quest knows no spot): it waits";
  const i32 gx = x + 30, gy = y + 30;
  auto step = [&] {
    Neutral(monster);
    MonsterAiThinkContext c = Context(far, 8, false);
    AiQuestWalkerStep(m_game, monster, &c, gx, gy);
  };
  step();
  EXPECT_EQ(Value(1), 2) << "the first walk starts the walking phase";
  for (i32 retry = 1; retry <= 3; ++retry) {
    step();
    EXPECT_EQ(Value(2), retry);
    EXPECT_NE(monster->dwMode, 0u);
  }
  step();
  EXPECT_EQ(monster->dwMode, 0u) << "vanished after three retries";
}

// A walker whose target is 20 or farther waits 40 and keeps its phase.
TEST_F(AiThinkQuest, TheWalkerWaitsForItsTargetToComeNear) {
  MonsterAiThinkContext c = Context(far, 20, false);
  Neutral(monster);
  AiQuestWalkerStep(m_game, monster, &c, x + 30, y);
  EXPECT_EQ(Value(1), 1);
  EXPECT_EQ(NextThink(monster), 40);
}

// Engaged and in reach, the corner fighter attacks by the side its target
// stands on: A1 when it is not right of it and not below it, A2 when it is
// not left and not above, else S1 with a short pause.
TEST_F(AiThinkQuest, TheCornerFighterAttacksByItsTargetsSide) {
  struct Case {
    i32 dx, dy;  // the target's offset from the fighter
    u32 mode;
    i32 pause;
  };
  for (const Case& c : {Case{0, -1, 5, 35}, Case{0, 1, 4, 35}, Case{1, -1, 5, 35}, Case{-1, 1, 4, 35},
                        Case{-1, -1, 8, 5}, Case{1, 1, 8, 5}}) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    Unit* t = At(c.dx, c.dy);
    ASSERT_NE(t, nullptr);
    Values(1, -1, 0);
    ThinkAsIs(&AiThinkCornerFighter, t, 1, true);
    EXPECT_EQ(monster->dwMode, c.mode);
    EXPECT_EQ(Value(2), static_cast<i32>(m_game->nFrame) + c.pause);
    Neutral(monster);
  }
  // Not engaged yet: the first close think engages with S2.
  Values(0, 0, 0);
  Think(&AiThinkCornerFighter, true, 0);
  EXPECT_EQ(Value(1), 1);
  EXPECT_EQ(monster->dwMode, 9u);
  EXPECT_NE(monster->dwFlags & 0x20000u, 0u);
}

// With aip5 = 3 the bombard keeps the index it drew for three more casts,
// then draws again.
TEST_F(AiThinkQuest, TheBombardKeepsItsSkillForAip5MoreCasts) {
  Aip(1, 100);
  Aip(2, 0);
  Aip(5, 3);
  // Past the frames a new bombard reads as "never cast".
  m_game->nFrame = 100;
  Values(0, 0, 50);
  Think(&AiThinkRandomSkillBombard, false, 8);
  const i32 index = Value(1);
  EXPECT_GE(index, 0);
  EXPECT_LT(index, 5);
  EXPECT_EQ(Value(2), 3);
  for (i32 left = 2; left >= 0; --left) {
    Think(&AiThinkRandomSkillBombard, false, 8);
    EXPECT_EQ(Value(1), index);
    EXPECT_EQ(Value(2), left);
  }
  Think(&AiThinkRandomSkillBombard, false, 8);
  EXPECT_EQ(Value(2), 3) << "a fresh draw after the kept casts";
}

// With aip2 = 4 the companion uses its skill at the fifth think in a row in
// which its target stands; a target that moves starts the count again.
TEST_F(AiThinkQuest, TheCompanionActsAtTheFifthStandingThink) {
  Aip(1, 100);
  Aip(2, 4);
  Aip(3, 100);
  Values(0, 0, 0);
  auto think = [&] {
    Neutral(monster);
    ThinkAsIs(&AiThinkCompanion, near, 2, false);
  };
  for (i32 n = 1; n <= 4; ++n) {
    Neutral(near);
    think();
    EXPECT_EQ(Value(1), n);
    EXPECT_EQ(monster->dwMode, 1u);
  }
  Neutral(near);
  think();
  EXPECT_EQ(Value(1), 0);
  EXPECT_EQ(monster->dwMode, 4u);
  // Standing three times, then striking: the count starts over.
  Values(3, 0, 0);
  MonsterModeRequest r;
  MonsterModeFillRequest(&r, 4, near, monster, UnitGetX(monster), UnitGetY(monster));
  MonsterModeSet(m_game, &r);
  ASSERT_NE(near->dwMode, 1u);
  think();
  EXPECT_EQ(Value(1), 0);
  EXPECT_EQ(monster->dwMode, 1u);
}

// The summoner casts on its target instead of summoning while a friend stands
// near; alone, it announces, then calls through its own summoning skill (and
// without that skill it stops with a log line, calling nobody).
TEST_F(AiThinkQuest, TheSummonerWaitsWhileFriendsAreNearThenAnnouncesAndCalls) {
  srvtest::Keep<u16> slot(&sgtDataTables.awSuperUniqueByHcIdx[61]);
  Unit* friendly = At(3, 0);
  ASSERT_NE(friendly, nullptr);
  Values(0, 0, 0);
  for (i32 i = 0; i < 3; ++i) {
    Think(&AiThinkSuperUniqueSummoner, false, 8);
    EXPECT_EQ(Value(1), 0);
    EXPECT_FALSE(AiTestValue2Bits(control, 1)) << "no announcement with a friend near";
  }
  // Alone: the two targets and the friend leave.
  for (Unit* u : {friendly, near, far}) SUnitRemove(m_game, u);
  near = far = nullptr;
  MonsterAiThinkContext c = Context(nullptr, 0, false);
  // A first call past the super-unique table ends the think unscheduled.
  sgtDataTables.awSuperUniqueByHcIdx[61] = 0xFFFF;
  Neutral(monster);
  AiThinkSuperUniqueSummoner(m_game, monster, &c);
  EXPECT_FALSE(AiTestValue2Bits(control, 1));
  EXPECT_EQ(NextThink(monster), -1);
  sgtDataTables.awSuperUniqueByHcIdx[61] = 0;
  Neutral(monster);
  AiThinkSuperUniqueSummoner(m_game, monster, &c);
  EXPECT_TRUE(AiTestValue2Bits(control, 1));
  EXPECT_EQ(Value(3), static_cast<i32>(m_game->nFrame) + 250);
  // The wait runs out; without the summoning skill nothing is called.
  Value(3) = 0;
  Neutral(monster);
  AiThinkSuperUniqueSummoner(m_game, monster, &c);
  EXPECT_EQ(Value(1), 0);
  EXPECT_TRUE(AiTestValue2Bits(control, 1));
  SkillsAddSkillToUnit(monster, 286, 1, 1);
  Neutral(monster);
  AiThinkSuperUniqueSummoner(m_game, monster, &c);
  EXPECT_EQ(Value(1), 1);
  EXPECT_FALSE(AiTestValue2Bits(control, 1));
  EXPECT_TRUE(AiTestValue2Bits(control, 2));
  EXPECT_EQ(Value(3), static_cast<i32>(m_game->nFrame) + 100);
  Skill* s = SkillsGetUnitSkill(monster, 286);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SkillsGetSkillVar1(s), DataTablesGetMonStatsCount()) << "row 0 past the monster classes";
  // After the fifth call the next announcement turns it into its last class,
  // which thinks with its own AI record from then on.
  Values(5, 1, 0);
  Neutral(monster);
  AiThinkSuperUniqueSummoner(m_game, monster, &c);
  EXPECT_EQ(monster->dwClassId, 559u);
  EXPECT_TRUE(UnitHasState(monster, 142));
  EXPECT_EQ(c.pControl, AiGeneralGetControl(monster));
}

}  // namespace
