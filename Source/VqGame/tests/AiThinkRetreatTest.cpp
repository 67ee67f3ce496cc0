// The melee thinks that retreat and cycle: each row's decisions with chances
// that always or never succeed, the hit-and-run's first strike, the
// shape-changer's series by life and distance, its regeneration bonus added
// and withdrawn exactly, and the minion master's commands by their order.
#include <gtest/gtest.h>

#include "AiKit.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/Ai/AiThinkRetreat.h"

namespace {

// The cases below compare monster->dwMode with these after a think, so a row's mode tells which
// branch the think took.
constexpr u32 kNeutral = 1, kWalk = 2, kA1 = 4, kA2 = 5;
// The stat the shape-changer raises in one phase and must put back in another.
constexpr i32 kRegen = 74;

class AiThinkRetreat : public srvtest::AiThinkKit {
 protected:
  // The out-of-reach cases pass this same 10 to Think as their distance.
  i32 FarSquares() const override { return 10; }
  // Sets stat 6 to a share of the base of stat 7, which itself stays as it is. The product is
  // taken in 64 bits because a large maximum times 100 could overflow an i32; the division then
  // drops any fraction.
  void LifePercent(i32 p) {
    const i32 max = StatsGetUnitBaseStat(monster, 7, 0);
    StatsSetUnitStat(monster, 6, static_cast<i32>(static_cast<i64>(max) * p / 100), 0);
  }
};

TEST_F(AiThinkRetreat, EachRowDecidesByItsChances) {
  struct Case {
    const char* what;
    AiThinkFn think;
    // Short initialisers leave the remaining entries zero, which for a chance means it never
    // succeeds.
    i32 aip[8];
    bool inReach;
    i32 distance;
    // The values before the think. The first is the phase, and phaseAfter is what the think must
    // leave there.
    i32 values[3];
    u32 mode;
    i32 phaseAfter;
  } cases[] = {
      {"hit and run strikes first whatever the roll", &AiThinkHitAndRun, {0}, true, 0, {0, 0, 0}, kA1, 0},
      {"hit and run approaches", &AiThinkHitAndRun, {0}, false, 10, {0, 0, 0}, kWalk, 0},
      {"hit and run backs off", &AiThinkHitAndRun, {0}, false, 10, {2, 0, 0}, kWalk, 1},
      {"hit and run, an unknown phase", &AiThinkHitAndRun, {0}, false, 10, {7, 3, 0}, kNeutral, 0},
      {"skirmisher engages", &AiThinkSkirmisher, {100, 0, 0, 0, 0}, true, 0, {0, 0, 0}, kA1, 2},
      {"skirmisher closes in", &AiThinkSkirmisher, {0, 0, 100, 0, 0}, false, 10, {0, 0, 0}, kWalk, 0},
      {"burst walks up", &AiThinkBurstSkill, {0}, false, 10, {3, 0, 0}, kWalk, 0},
      {"burst, ordinary think", &AiThinkBurstSkill, {100, 0, 0, 0, 0}, true, 0, {0, 3, 0}, kA1, 0},
      {"back-off approaches", &AiThinkHitAndBackOff, {0}, false, 10, {0, 0, 0}, kWalk, 0},
      {"back-off strikes", &AiThinkHitAndBackOff, {100, 5, 0, 0}, true, 0, {0, 0, 0}, kA1, 1},
      {"wary strikes", &AiThinkWaryMelee, {100}, true, 0, {0, 0, 0}, kA1, 0},
      {"wary, far, walks", &AiThinkWaryMelee, {0, 0, 0, 0, 5, 0, 50}, false, 10, {0, 0, 0}, kWalk, 0},
      {"fear runner strikes", &AiThinkQuestFearRunner, {0, 100}, true, 0, {0, 0, 0}, kA2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Aip counts from 1 and the array from 0, so "wary, far, walks" sets aip5 to 5 and aip7 to 50.
    // All eight are written each time, or a chance of 100 would leak into the next row.
    for (i32 i = 0; i < 8; ++i) Aip(i + 1, c.aip[i]);
    LifePercent(100);
    Values(c.values[0], c.values[1], c.values[2]);
    Think(c.think, c.inReach, c.distance);
    EXPECT_EQ(monster->dwMode, c.mode);
    EXPECT_EQ(control->anValues[0], c.phaseAfter);
  }
}

TEST_F(AiThinkRetreat, TheShapeChangerEndsItsSeriesByLifeAndDistance) {
  // Phase 1 at distance 10 after two S4 thinks: hurt it stays in the series
  // (the think after next is 15 frames on), healthy it ends it (6).
  struct Case {
    i32 life;
    i32 phaseAfter;
    i32 nextThink;
  } cases[] = {{40, 1, 15}, {60, 3, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.life);
    LifePercent(c.life);
    Values(1, 2, 0);
    Think(&AiThinkStatPhases, false, 10);
    EXPECT_EQ(control->anValues[0], c.phaseAfter);
    EXPECT_EQ(NextThink(monster), c.nextThink);
  }
}

TEST_F(AiThinkRetreat, TheShapeChangersBonusIsWithdrawnExactly) {
  // The bonus is aip5 eighths of the stat: 3 * 64 / 8 = 24, which raises 64 to 88. A stat of 0
  // gets a bonus of 0 and must come back as 0.
  Aip(5, 3);
  for (i32 regen : {0, 64}) {
    SCOPED_TRACE(regen);
    StatsSetUnitStat(monster, kRegen, regen, 0);
    LifePercent(100);
    Values(0, 0, 0);
    Think(&AiThinkStatPhases, false, 10);
    EXPECT_EQ(control->anValues[0], 1);
    // The amount added is kept in value 3. Working it out again from the raised stat would give 3
    // * 88 / 8 = 33 and leave 55 instead of 64, which the last check of the loop would catch.
    EXPECT_EQ(control->anValues[2], 3 * regen / 8);
    EXPECT_EQ(StatsGetUnitBaseStat(monster, kRegen, 0), regen + 3 * regen / 8);
    // Puts the series at its second think, so the next one, now in reach, ends the phase and takes
    // the bonus back.
    control->anValues[1] = 2;
    Think(&AiThinkStatPhases, true, 0);
    EXPECT_EQ(control->anValues[0], 3);
    EXPECT_EQ(StatsGetUnitBaseStat(monster, kRegen, 0), regen);
  }
}

TEST_F(AiThinkRetreat, AMasterCommandNeedsTheUnitInIdTypeOrder) {
  struct Case {
    const char* what;
    // Both rows carry the same two numbers and differ only in which parameter holds which.
    u32 p0, p1;
    bool walks;
  } cases[] = {
      {"id then type", far->dwUnitId, UNIT_MONSTER, true},
      {"type then id", UNIT_MONSTER, far->dwUnitId, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous row left, so the command pushed below is the current one.
    AiGeneralRemoveAllCommands(m_game, monster);
    AiCommand cmd{};
    cmd.dwId = 14;
    cmd.adwParams[0] = c.p0;
    cmd.adwParams[1] = c.p1;
    AiGeneralPushCommand(m_game, monster, &cmd);
    // Starting in phase 1 makes the outcome visible: an obeyed command resets the phase to 0, an
    // unusable one leaves it at 1. The command is removed in both cases, so it cannot be tried
    // again at the next think.
    Values(1, 3, 0);
    Aip(1, 0);
    Aip(2, 9);
    Think(&AiThinkHitAndBackOff, true, 0);
    EXPECT_EQ(AiGeneralGetCurrentCommand(monster), nullptr) << "the command is dropped";
    EXPECT_EQ(control->anValues[0], c.walks ? 0 : 1);
    EXPECT_EQ(monster->dwMode, c.walks ? kWalk : kNeutral);
  }
}

}  // namespace
