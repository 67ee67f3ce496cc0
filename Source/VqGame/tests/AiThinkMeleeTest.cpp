// The plain melee thinks: each row's decisions out of reach and in reach
// with chances that always or never succeed, the rows that keep a flag, the
// distance that makes a pack runner run by difficulty, and the rolls taken
// think by think from the monster's seed against a model of the seed step.
#include <gtest/gtest.h>

#include "AiKit.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/Ai/AiTables.h"
#include "VqGame/Ai/AiThinkMelee.h"

namespace {

constexpr u32 kNeutral = 1, kWalk = 2, kA1 = 4, kA2 = 5;
constexpr i32 kAny = -2;  // the next think is not checked
constexpr u32 kWanderSeed = 77;

// The near target stands beside the monster (distance 0), the far one
// eight squares off.
class AiThinkMelee : public srvtest::AiThinkKit {};

struct Case {
  const char* what;
  AiThinkFn think;
  i32 aip[5];
  bool inReach;
  i32 distance;
  u32 mode;
  i32 nextThink;  // frames, or kAny
  i32 rollsFirst = 0;  // the rolls the think takes before a wander
};

// The seed that reaches (low, high) after one step: the step is low x M +
// high, so the one before is (v / M, v mod M) of v = high:low.
void SeedBefore(u32* low, u32* high) {
  const u64 v = (static_cast<u64>(*high) << 32) | *low;
  *low = static_cast<u32>(v / SEED_MULTIPLIER);
  *high = static_cast<u32>(v % SEED_MULTIPLIER);
}

TEST_F(AiThinkMelee, EachRowDecidesByItsChances) {
  const Case cases[] = {
      {"row 2 never approaches with aip1 0", &AiThinkMeleeOrIdle, {0, 7, 100, 100, 0}, false, 6, kNeutral, 7},
      {"row 2 walks with aip1 100", &AiThinkMeleeOrIdle, {100, 7, 0, 0, 0}, false, 6, kWalk, kAny},
      {"row 2 attack 1", &AiThinkMeleeOrIdle, {0, 7, 100, 100, 0}, true, 0, kA1, kAny},
      {"row 2 attack 2", &AiThinkMeleeOrIdle, {0, 7, 100, 0, 0}, true, 0, kA2, kAny},
      {"row 2 idles without the strike roll", &AiThinkMeleeOrIdle, {100, 7, 0, 100, 0}, true, 0, kNeutral, 7},
      {"row 12 never approaches with aip1 0", &AiThinkBasicMelee, {0, 9, 100, 0, 0}, false, 6, kNeutral, 9},
      {"row 12 attack 1 only", &AiThinkBasicMelee, {0, 9, 100, 0, 0}, true, 0, kA1, kAny},
      {"row 12 idles", &AiThinkBasicMelee, {100, 9, 0, 0, 0}, true, 0, kNeutral, 9},
      {"row 9 steps in", &AiThinkStepInMelee, {100, 9, 0, 0, 0}, false, 6, kWalk, kAny},
      {"row 9 attack 1", &AiThinkStepInMelee, {0, 9, 100, 0, 0}, true, 0, kA1, kAny},
      {"row 72 walks with aip3", &AiThinkDirectMelee, {0, 9, 100, 11, 0}, false, 6, kWalk, kAny},
      {"row 72 idles aip4 out of reach", &AiThinkDirectMelee, {100, 9, 0, 11, 0}, false, 6, kNeutral, 11},
      {"row 72 strikes with aip1", &AiThinkDirectMelee, {100, 9, 0, 11, 0}, true, 0, kA1, kAny},
      {"row 72 idles aip2 in reach", &AiThinkDirectMelee, {0, 9, 100, 11, 0}, true, 0, kNeutral, 9},
      {"row 87 waits out of reach", &AiThinkMeleeWhenClose, {100, 9, 100, 100, 100}, false, 6, kNeutral, 40},
      {"row 87 strikes when close", &AiThinkMeleeWhenClose, {100, 9, 0, 0, 0}, true, 0, kA1, kAny},
      {"row 7 walks out of reach", &AiThinkWoundedApproach, {0, 0, 0, 0, 0}, false, 6, kWalk, kAny},
      {"row 7 attack 2", &AiThinkWoundedApproach, {0, 0, 100, 0, 0}, true, 0, kA2, kAny},
      {"row 7 idles 15", &AiThinkWoundedApproach, {0, 0, 0, 0, 0}, true, 0, kNeutral, 15},
      {"row 3 attack 1", &AiThinkRunAtTarget, {0, 0, 0, 100, 0}, true, 0, kA1, kAny},
      {"row 3 attack 2", &AiThinkRunAtTarget, {0, 0, 0, 0, 0}, true, 0, kA2, kAny},
      {"row 3 wanders when too far", &AiThinkRunAtTarget, {100, 0, 0, 0, 0}, false, 6, kWalk, kAny},
      {"row 21 wanders beyond aip1", &AiThinkTerritorialMelee, {5, 100, 0, 0, 9}, false, 10, kWalk, kAny, 1},
      {"row 21 idles beyond aip1", &AiThinkTerritorialMelee, {5, 0, 0, 0, 9}, false, 10, kNeutral, 9},
      {"row 21 idles and walks in one think", &AiThinkTerritorialMelee, {6, 0, 0, 0, 9}, true, 6, kWalk, 9},
      {"row 21 strikes", &AiThinkTerritorialMelee, {5, 0, 100, 100, 9}, true, 0, kA1, kAny},
      {"row 21 walks inside its ground", &AiThinkTerritorialMelee, {50, 0, 0, 0, 9}, false, 6, kWalk, kAny},
      {"row 14 attack 1 in reach", &AiThinkCommandedMelee, {0, 0, 0, 0, 0}, true, 0, kA1, kAny},
      {"row 14 attack 2 when close", &AiThinkCommandedMelee, {10, 100, 5, 0, 0}, false, 3, kA2, kAny},
      {"row 14 wanders when far", &AiThinkCommandedMelee, {2, 100, 5, 0, 0}, false, 6, kWalk, kAny},
      {"row 18 attack 1", &AiThinkFollowKin, {0, 100, 0, 13, 0}, true, 0, kA1, kAny},
      {"row 18 idles aip4 in reach", &AiThinkFollowKin, {0, 0, 0, 13, 0}, true, 0, kNeutral, 13},
      {"row 18 walks with aip1", &AiThinkFollowKin, {100, 0, 0, 13, 0}, false, 6, kWalk, kAny},
      {"row 75 walks", &AiThinkAlarmMelee, {0, 100, 0, 13, 0}, false, 6, kWalk, kAny},
      {"row 75 idles aip4", &AiThinkAlarmMelee, {100, 0, 0, 13, 0}, false, 6, kNeutral, 13},
      {"row 75 strikes", &AiThinkAlarmMelee, {100, 0, 12, 13, 0}, true, 0, kA1, kAny},
      {"row 75 idles aip3", &AiThinkAlarmMelee, {0, 100, 12, 13, 0}, true, 0, kNeutral, 12},
      {"row 47 keeps a distance", &AiThinkSidestepMelee, {100, 0, 8, 0, 0}, false, 6, kWalk, kAny},
      {"row 47 idles aip3 out of reach", &AiThinkSidestepMelee, {0, 0, 8, 0, 0}, false, 6, kNeutral, 8},
      {"row 47 strikes", &AiThinkSidestepMelee, {0, 100, 8, 0, 0}, true, 0, kA1, kAny},
      {"row 47 steps aside", &AiThinkSidestepMelee, {0, 0, 8, 100, 0}, true, 0, kWalk, kAny},
      {"row 47 idles aip3 in reach", &AiThinkSidestepMelee, {0, 0, 8, 0, 0}, true, 0, kNeutral, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (i32 i = 0; i < 5; ++i) Aip(i + 1, c.aip[i]);
    // A seed whose wanders land on free squares away from the monster's own.
    u32 low = kWanderSeed, high = 666;
    for (i32 i = 0; i < c.rollsFirst; ++i) SeedBefore(&low, &high);
    SeedSet(&monster->tSeed, low, high);
    Think(c.think, c.inReach, c.distance);
    EXPECT_EQ(monster->dwMode, c.mode);
    if (c.nextThink != kAny) EXPECT_EQ(NextThink(monster), c.nextThink);
  }
}

TEST_F(AiThinkMelee, TheFlagRowsAlternateAndWakeFirst) {
  Aip(1, 100);
  Aip(2, 6);
  Aip(3, 100);
  // Row 38 never strikes on two thinks in a row; a think out of reach clears
  // its flag.
  const struct {
    bool inReach;
    u32 mode;
  } alternate[] = {{true, kA1}, {true, kNeutral}, {true, kA1}, {false, kWalk}, {true, kA1}, {true, kNeutral}};
  for (const auto& step : alternate) {
    Think(&AiThinkAlternateStrike, step.inReach, step.inReach ? 0 : 6);
    EXPECT_EQ(monster->dwMode, step.mode);
  }
  // Row 69 idles 5 frames on its first think even with a target in reach.
  control->anValues[0] = 0;
  Think(&AiThinkWakeThenMelee, true, 0);
  EXPECT_EQ(monster->dwMode, kNeutral);
  EXPECT_EQ(NextThink(monster), 5);
  Think(&AiThinkWakeThenMelee, true, 0);
  EXPECT_EQ(monster->dwMode, kA1);
}

TEST_F(AiThinkMelee, APackRunnerRunsFartherOnTheFirstDifficulty) {
  // Never approaching out of reach otherwise: what moves it is the run, a
  // walk in state 60.
  Aip(1, 0);
  Aip(2, 7);
  UnitSetState(monster, 60, 1);
  const struct {
    u8 difficulty;
    i32 distance;
    u32 mode;
  } cases[] = {{0, 15, kNeutral}, {0, 21, kWalk}, {1, 17, kNeutral}, {1, 18, kWalk}, {2, 14, kNeutral}, {2, 15, kWalk}};
  const u8 was = m_game->bDifficulty;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << +c.difficulty << " distance " << c.distance);
    m_game->bDifficulty = c.difficulty;
    Think(&AiThinkPackRunner, false, c.distance);
    EXPECT_EQ(monster->dwMode, c.mode);
  }
  m_game->bDifficulty = was;
}

// The seed step on its own: low x 0x6AC690C5 + high in 64 bits.
struct SeedModel {
  u64 low, high;
  u32 Roll(u32 n) {
    const u64 v = low * 0x6AC690C5ull + high;
    low = v & 0xFFFFFFFFu;
    high = v >> 32;
    return static_cast<u32>(low % n);
  }
};

using AiThinkMeleeRolls = AiThinkMelee;

TEST_F(AiThinkMeleeRolls, ARowTwoMonsterRollsThinkByThink) {
  const i32 aip[4] = {60, 7, 70, 40};
  for (i32 i = 0; i < 4; ++i) Aip(i + 1, aip[i]);
  SeedSet(&monster->tSeed, 0x2468ACE1u, 666);
  SeedModel model{0x2468ACE1u, 666};
  i32 strikes = 0, idles = 0, walks = 0;
  for (i32 n = 0; n < 40; ++n) {
    SCOPED_TRACE(n);
    const bool inReach = n % 3 != 0;
    u32 want = kNeutral;
    if (!inReach) {
      want = static_cast<i32>(model.Roll(100)) < aip[0] ? kWalk : kNeutral;
    } else if (static_cast<i32>(model.Roll(100)) < aip[2]) {
      want = static_cast<i32>(model.Roll(100)) < aip[3] ? kA1 : kA2;
    }
    Think(&AiThinkMeleeOrIdle, inReach, inReach ? 0 : 6);
    ASSERT_EQ(monster->dwMode, want);
    if (want == kNeutral) EXPECT_EQ(NextThink(monster), aip[1]);
    EXPECT_EQ(monster->tSeed.dwLow, model.low);
    EXPECT_EQ(monster->tSeed.dwHigh, model.high);
    strikes += want == kA1 || want == kA2;
    idles += want == kNeutral;
    walks += want == kWalk;
  }
  // The seed gave every outcome, so each road of the think was checked.
  EXPECT_GT(strikes, 0);
  EXPECT_GT(idles, 0);
  EXPECT_GT(walks, 0);
}

}  // namespace
