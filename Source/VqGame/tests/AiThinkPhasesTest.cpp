// The melee thinks that keep a phase or answer their pack: each row's
// decision in and out of reach with chances that always or never succeed,
// the charge-up cycle by its aip5, the sprint's regeneration bonus, the war
// cry's command to the pack, and rolls taken think by think against a seed
// model of the test's own.
#include <gtest/gtest.h>

#include <functional>

#include "AiKit.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/Ai/AiThinkPhases.h"

namespace {

using srvtest::SeedModel;

constexpr u32 kNeutral = 1, kWalk = 2, kA1 = 4, kA2 = 5;
constexpr i32 kRegen = 74;


class AiThinkPhases : public srvtest::AiThinkKit {
 protected:
  void Wounded(bool wounded) {
    const i32 max = StatsGetUnitBaseStat(monster, 7, 0);
    StatsSetUnitStat(monster, 6, wounded ? max / 10 : max, 0);
  }
};

TEST_F(AiThinkPhases, EachRowDecidesByItsChances) {
  struct Case {
    const char* what;
    AiThinkFn think;
    i32 aip[7];
    bool inReach;
    i32 distance;
    bool wounded;
    i32 value1;
    u32 mode;
    i32 value1After;
  } cases[] = {
      {"cautious, healthy, in reach", &AiThinkCautiousMelee, {50, 0, 0, 0, 0, 0, 0}, true, 0, false, 0, kA1, 0},
      {"cautious, healthy, far", &AiThinkCautiousMelee, {50, 0, 0, 0, 0, 0, 0}, false, 8, false, 0, kWalk, 0},
      {"cautious, wounded, far, never approaches", &AiThinkCautiousMelee, {50, 0, 0, 0, 0, 0, 0}, false, 8, true,
       0, kNeutral, 0},
      {"cautious, wounded, far, approaches", &AiThinkCautiousMelee, {50, 100, 0, 0, 0, 0, 0}, false, 8, true, 0,
       kWalk, 0},
      {"lunge, in reach", &AiThinkLungeMelee, {0, 0, 100, 0, 0, 0, 0}, true, 0, false, 0, kA1, 0},
      {"lunge, far, lunges", &AiThinkLungeMelee, {100, 0, 0, 0, 0, 0, 0}, false, 8, false, 0, kWalk, 1},
      {"lunge, arrives", &AiThinkLungeMelee, {0, 0, 0, 0, 0, 0, 0}, true, 0, false, 1, kA1, 0},
      {"scatter, in reach, second attack", &AiThinkScatterOnAllyDeath, {0, 0, 100, 0, 0, 0, 0}, true, 0, false, 0,
       kA2, 0},
      {"scatter, in reach, first attack", &AiThinkScatterOnAllyDeath, {0, 0, 100, 100, 0, 0, 0}, true, 0, false, 0,
       kA1, 0},
      {"scatter, far, within its walk", &AiThinkScatterOnAllyDeath, {0, 20, 0, 0, 0, 0, 0}, false, 8, false, 0,
       kWalk, 0},
      {"sprint, in reach", &AiThinkSprintMelee, {0, 0, 0, 100, 0, 0, 0}, true, 0, false, 0, kA1, 0},
      {"sprint, far", &AiThinkSprintMelee, {0, 0, 0, 0, 0, 0, 0}, false, 8, false, 0, kWalk, 0},
      {"leader, in reach, idles", &AiThinkLeaderCharge, {0, 0, 7, 0, 0, 0, 0}, true, 0, false, 0, kNeutral, 0},
      {"leader, in reach, strikes", &AiThinkLeaderCharge, {100, 100, 0, 0, 0, 0, 0}, true, 0, false, 0, kA1, 0},
      {"leader, far, approaches once", &AiThinkLeaderCharge, {0, 0, 0, 0, 0, 0, 0}, false, 8, false, 0, kWalk, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (i32 i = 0; i < 7; ++i) Aip(i + 1, c.aip[i]);
    Wounded(c.wounded);
    Values(c.value1, 0, 0);
    Think(c.think, c.inReach, c.distance);
    EXPECT_EQ(monster->dwMode, c.mode);
    EXPECT_EQ(control->anValues[0], c.value1After);
  }
}

TEST_F(AiThinkPhases, TheChargeUpCycleFollowsAip5) {
  struct Case {
    i32 aip5;
    i32 thinks;
    i32 counter, charged;
  } cases[] = {
      {0, 1, 1, 1},   // past aip5 on the first think: charged at once
      {3, 2, 2, 0},   // still building up
      {3, 3, 3, 0},   // the overlay's think
      {3, 4, 4, 1},
      {20, 26, 26, 1},  // the cycle limit is 6 past aip5 ...
      {20, 27, 0, 0},   // ... and then it starts over
  };
  Aip(6, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "aip5 " << c.aip5 << " thinks " << c.thinks);
    Aip(5, c.aip5);
    Values(0, 0, 0);
    UnitSetState(monster, 90, 0);
    for (i32 i = 0; i < c.thinks; ++i) Think(&AiThinkChargeUpMelee, false, 8);
    EXPECT_EQ(control->anValues[0], c.counter);
    EXPECT_EQ(control->anValues[1], c.charged);
    // A cycle that starts over drops the state on its next think.
    if (c.counter != 0) EXPECT_EQ(UnitHasState(monster, 90) ? 1 : 0, c.charged);
  }
  // The overlay's think waits the class's delay plus one.
  Aip(5, 1);
  Values(0, 0, 0);
  Think(&AiThinkChargeUpMelee, false, 8);
  EXPECT_EQ(NextThink(monster), row->nAiDel[0] + 1);
}

TEST_F(AiThinkPhases, ASprintAddsAndWithdrawsExactlyItsRegenerationBonus) {
  Aip(1, 100);
  Aip(5, 4);
  MonsterSetLastMode(monster, 3);
  // A seed whose first roll out of 100 is below 50.
  u32 v = 1;
  for (SeedModel s{v, 666}; s.Below(100) >= 50; s = SeedModel{++v, 666}) {
  }
  for (i32 regen : {0, 80}) {
    SCOPED_TRACE(regen);
    StatsSetUnitStat(monster, kRegen, regen, 0);
    Values(0, 0, 0);
    SeedSet(&monster->tSeed, v, 666);
    MonsterSetLastMode(monster, 3);
    Wounded(true);
    MonsterAiThinkContext c = Context(near, 0, true);
    AiThinkSprintMelee(m_game, monster, &c);
    EXPECT_GE(control->anValues[0], 2);
    EXPECT_LE(control->anValues[0], 6);
    EXPECT_EQ(control->anValues[2], 4 * regen / 8);
    EXPECT_EQ(StatsGetUnitBaseStat(monster, kRegen, 0), regen + 4 * regen / 8);
    // Healed above 75 % the sprint ends and the same amount goes.
    Wounded(false);
    AiThinkSprintMelee(m_game, monster, &c);
    EXPECT_EQ(StatsGetUnitBaseStat(monster, kRegen, 0), regen);
  }
}

TEST_F(AiThinkPhases, AWarCryPushesTheChargeToThePack) {
  Unit* follower = At(4, 0);
  ASSERT_NE(follower, nullptr);
  AiGeneralSetOwner(m_game, monster, monster->dwUnitId, monster->eType, 1, 1);
  AiGeneralSetOwner(m_game, follower, monster->dwUnitId, monster->eType, 0, 0);
  AiGeneralAddFollower(m_game, monster, follower);
  Aip(1, 100);
  Values(0, 0, 0);
  Think(&AiThinkScatterOnAllyDeath, true, 0);
  ASSERT_NE(AiGeneralGetCurrentCommand(monster), nullptr);
  EXPECT_EQ(AiGeneralGetCurrentCommand(monster)->dwId, 1u);
  ASSERT_NE(AiGeneralGetCurrentCommand(follower), nullptr);
  EXPECT_EQ(AiGeneralGetCurrentCommand(follower)->dwId, 1u);
  // The follower answers the command: in reach it strikes.
  Aip(3, 100);
  Aip(4, 100);
  Neutral(follower);
  MonsterAiThinkContext c = Context(near, 0, true);
  c.pControl = AiGeneralGetControl(follower);
  AiThinkScatterOnAllyDeath(m_game, follower, &c);
  EXPECT_EQ(follower->dwMode, kA1);
  EXPECT_NE(AiGeneralGetCurrentCommand(follower), nullptr) << "the command stays";
}

TEST_F(AiThinkPhases, Rolls) {
  // In reach without a memory: r1 against aip3, then r2 against 30 or aip4.
  Aip(3, 50);
  Aip(4, 50);
  for (u32 v = 1; v <= 24; ++v) {
    SCOPED_TRACE(v);
    SeedModel s{v, 666};
    const u32 r1 = s.Below(100), r2 = s.Below(100);
    Values(0, 0, 0);
    Neutral(monster);
    SeedSet(&monster->tSeed, v, 666);
    MonsterAiThinkContext c = Context(near, 0, true);
    AiThinkScatterOnAllyDeath(m_game, monster, &c);
    if (r1 < 50) {
      EXPECT_EQ(monster->dwMode, r2 >= 50 ? kA2 : kA1);
    } else if (r2 >= 30) {
      EXPECT_EQ(monster->dwMode, kNeutral);
      EXPECT_EQ(NextThink(monster), 10);
    } else {
      EXPECT_NE(monster->dwMode, kA1);  // the class has no S2: the request is refused
      EXPECT_NE(monster->dwMode, kA2);
    }
    EXPECT_EQ(SeedGetLow(&monster->tSeed), s.low) << "two rolls, no more";
  }
}

}  // namespace
