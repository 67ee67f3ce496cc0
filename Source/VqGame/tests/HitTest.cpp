// Whether a hit lands, how its defender reacts, and the timed effect states
// damage leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "DamageKit.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

using srvtest::DamageKit;

// Scenes are built from script lines such as "new A monster 0"; U("A") then fetches the unit by
// its name for direct calls into the damage code. Tests either run a whole roll through the script
// and read its result flags, or fill a DamageRecord by hand and apply it, which leaves chance out.
class HitRoll : public DamageKit {};
class HitResult : public DamageKit {};
class EffectStates : public DamageKit {};

constexpr i32 kZombie = 2;  // the kit's monster that chills
// Script lines use the same numbers, so "state D 54 on" switches on kStateNoGetHit and "state D 1
// on" kStateFreeze.
constexpr i32 kStateFreeze = 1, kStatePoison = 2, kStateCold = 11, kStateStun = 21, kStateNoGetHit = 54;
constexpr i32 kStateDyingHeld = 92, kStateBurning = 115;
constexpr u32 kFlagHitUpdate = 0x8000;

// ---------------------------------------------------------------------------
// The hit roll

TEST_F(HitRoll, TheChanceStaysWithin5And95) {
  // A monster attacker: AR = stat 19 + 5 x dexterity; defence is stat 31.
  struct Case {
    // The ordinary rows fit 100 x AR / (AR + defence) x 2 x attacker level / (sum of levels), held
    // within 5 and 95. For 100 against 100 at levels 3 and 1 that is 50 x 6 / 4 = 75. AR and
    // defence both 0 give 95, while a level sum of 0 gives 5. The INT_MAX rows need arithmetic
    // wider than 32 bits: equal values must still come out at 50.
    i32 ar, defense, attackerLevel, defenderLevel, chance;
  } cases[] = {
      {100, 100, 1, 1, 50},      {300, 100, 1, 1, 75},     {100, 300, 1, 1, 25},
      {100, 100, 3, 1, 75},      {100, 100, 1, 3, 25},     {10000, 0, 1, 1, 95},
      {0, 10000, 1, 1, 5},       {0, 0, 1, 1, 95},         {100, -50, 1, 1, 95},
      {-50, 100, 1, 1, 5},       {100, 100, 0, 0, 5},      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 50},
      {INT_MAX, 0, INT_MAX, -INT_MAX, 5},
  };
  Unit* a = Monster("A");
  Unit* d = Player("D");
  Set(d, STATS_DEXTERITY, 0);  // a quarter of it would add to the defence
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ar) + " vs " + std::to_string(c.defense));
    Set(a, STATS_TOHIT, c.ar);
    Set(d, STATS_ARMORCLASS, c.defense);
    Set(a, STATS_LEVEL, c.attackerLevel);
    Set(d, STATS_LEVEL, c.defenderLevel);
    EXPECT_EQ(SUnitDmgGetToHitChance(a, d, 0, 0), c.chance);
  }
}

TEST_F(HitRoll, DodgesAvoidsAndEvadesAreMisses) {
  Lines({"new A monster 0", "new D player 0"});
  Unit* d = U("D");
  struct Case {
    const char* what;
    u32 mode;
    i32 stat;
    BOOL missile;
    i32 code;
  } cases[] = {
      {"a standing defender dodges melee", PLRMODE_NEUTRAL, STATS_DODGE, 0, DMG_AVOID_DODGE},
      {"and avoids missiles", PLRMODE_NEUTRAL, STATS_AVOID, 1, DMG_AVOID_MISSILE},
      {"a dodge is no use against missiles", PLRMODE_NEUTRAL, STATS_DODGE, 1, DMG_AVOID_NONE},
      {"a walking defender evades", PLRMODE_WALK, STATS_EVADE, 0, DMG_AVOID_EVADE},
      {"and does not dodge", PLRMODE_WALK, STATS_DODGE, 0, DMG_AVOID_NONE},
      {"a running one evades too", PLRMODE_RUN, STATS_EVADE, 1, DMG_AVOID_EVADE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Just one of the three stats is left at 100, so the roll is certain and the returned code
    // shows which stat the mode and the kind of attack consult.
    for (i32 s : {STATS_DODGE, STATS_AVOID, STATS_EVADE}) Set(d, s, 0);
    Set(d, c.stat, 100);
    d->dwMode = c.mode;
    EXPECT_EQ(SUnitDmgRollAvoid(Game(), U("A"), d, c.missile), c.code);
  }
  // In the roll a dodge takes the hit away and says so; an evade is a plain
  // miss; a running defender is hit without a to-hit roll.
  for (i32 s : {STATS_DODGE, STATS_AVOID, STATS_EVADE}) Set(d, s, 0);
  d->dwMode = PLRMODE_NEUTRAL;
  Set(d, STATS_DODGE, 100);
  for (int i = 0; i < 20; ++i) {
    const long long r = Field(Run("roll A D"), "result");
    // The to-hit chance is never above 95, so some rolls may miss before the dodge counts and give
    // 0. Both answers are right; a result with the hit bit is not.
    EXPECT_TRUE(r == DMG_RESULT_DODGE || r == 0) << r;
  }
  Set(d, STATS_DODGE, 0);
  Lines({"mode D 3"});
  // Bit 0x0001 is the hit and 0x0004 the get-hit reaction. No chance is left in this roll, so the
  // exact value can be compared.
  EXPECT_EQ(Run("roll A D"), "result 0x0005");
  Set(d, STATS_EVADE, 100);
  EXPECT_EQ(Run("roll A D"), "result 0x0000");
}

// The defender runs in every roll here, so the hit itself is certain. State 54 then takes away
// just the reaction bit, turning 0x0005 into 0x0001.
TEST_F(HitRoll, NoGetHitInState54AndNothingBetweenFriends) {
  Lines({"new A monster 0", "new D player 0", "new B player 0", "mode D 3"});
  EXPECT_EQ(Run("roll A D"), "result 0x0005");
  Lines({"state D 54 on"});
  EXPECT_EQ(Run("roll A D"), "result 0x0001");
  // Two players who are not hostile never hit each other.
  EXPECT_EQ(Run("roll B D"), "result 0x0000");
}

// ---------------------------------------------------------------------------
// Hit results

TEST_F(HitResult, AGetHitNeedsEnoughDamage) {
  // Hit class 1 divides the maximum life by 16: 12800 / 16 = 800.
  struct Case {
    const char* what;
    // Life is counted in 256ths of a point: 200 is less than one point, 512 is two points and 3200
    // is 12.5. Against the limit of 800, 512 falls short and 3200 passes, but a freeze suppresses
    // even the latter, and a stun lets the former through.
    i32 lifeDam;
    std::vector<std::string> setup;
    bool stun, getHit;
  } cases[] = {
      {"under a sixteenth of the maximum", 512, {}, false, false},
      {"a quarter of the maximum", 3200, {}, false, true},
      {"less than one point", 200, {}, false, false},
      {"frozen", 3200, {"state D 1 on"}, false, false},
      {"stunned, a small hit still shows", 512, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a new scene, because a mode, state or hit flag left by the row before would
    // decide the next check.
    Open({});
    Lines({"new A monster 0", "new D player 0"});
    Lines(c.setup);
    if (c.stun) SUnitDmgApplyStun(U("A"), 10, U("D"));
    DamageRecord r{};
    r.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_GETHIT;
    r.dwHitClass = 1;
    r.nDam = r.nLifeDam = c.lifeDam;
    SUnitDmgApplyHitResult(Game(), U("A"), U("D"), &r);
    EXPECT_EQ(U("D")->dwMode == PLRMODE_GETHIT, c.getHit);
    // A hit that does not change the mode still marks the defender with this flag.
    if (!c.getHit) EXPECT_TRUE(U("D")->dwFlags & kFlagHitUpdate);
  }
}

TEST_F(HitResult, APurePoisonHitNeverPlaysGetHit) {
  Lines({"new A monster 0", "new D player 0"});
  DamageRecord r{};
  r.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_GETHIT;
  // 6400 is 25 points, so the size of the damage is not what holds the reaction back; it is that
  // all of the life damage is poison.
  r.nPois = r.nLifeDam = 6400;
  EXPECT_EQ(SUnitDmgSkipGetHit(U("D"), &r, 1), 1);
  r.nDam = 1;
  // The life damage is now 6401 against 6400 of poison. That single unit from another source is
  // enough for the hit to count as more than poison.
  r.nLifeDam += 1;
  EXPECT_EQ(SUnitDmgSkipGetHit(U("D"), &r, 1), 0);
}

TEST_F(HitResult, State54HoldsDeathUntilItEnds) {
  Lines({"new A monster 0", "new D player 0", "state D 54 on"});
  DamageRecord r{};
  r.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_KILL;
  SUnitDmgApplyHitResult(Game(), U("A"), U("D"), &r);
  // The kill is recorded as state 92 in place of the death mode, so the defender is still in its
  // former mode after the blow.
  EXPECT_TRUE(UnitHasState(U("D"), kStateDyingHeld));
  EXPECT_NE(U("D")->dwMode, static_cast<u32>(PLRMODE_DEATH));
}

TEST_F(HitResult, APlayerBlocksAtMostOncePerPeriod) {
  Lines({"new A monster 0", "new D player 0", "stat D 102 16"});
  Unit* d = U("D");
  // 15 + 16 / 8 = 17 frames between shown blocks.
  auto block = [&] {
    // Applies one blocked hit and tells whether the block animation started. The mode goes back to
    // neutral afterwards, otherwise the next call would see the old block and report it as shown.
    DamageRecord r{};
    r.wResultFlags = DMG_RESULT_BLOCK;
    SUnitDmgApplyHitResult(Game(), U("A"), d, &r);
    const bool shown = d->dwMode == PLRMODE_BLOCK;
    SUnitSetMode(Game(), d, PLRMODE_NEUTRAL);
    return shown;
  };
  Game()->nFrame = 100;
  EXPECT_TRUE(block());
  Game()->nFrame = 117;
  // Frame 117 is exactly 100 + 17 and still too early; the next block must come later than that.
  // The refused block does not restart the wait, or frame 118 would be refused as well.
  EXPECT_FALSE(block());
  Game()->nFrame = 118;
  EXPECT_TRUE(block());
}

TEST_F(HitResult, AMonsterReactsByTheModesItHas) {
  // The first kit monster without a knockback mode gets hit instead.
  i32 noKnockback = -1;
  // Looks through the first 12 monster rows for one that lacks the knockback mode but has the
  // get-hit mode it should fall back on.
  for (i32 c = 0; c < 12 && noKnockback < 0; ++c)
    if (DataTablesGetMonStatsRecord(c) && !DataTablesMonsterHasMode(c, MONMODE_KNOCKBACK) &&
        DataTablesMonsterHasMode(c, MONMODE_GETHIT))
      noKnockback = c;
  ASSERT_GE(noKnockback, 0);
  Lines({"new A player 0", "new M monster " + std::to_string(noKnockback), "stat M 7 25600", "stat M 6 25600"});
  DamageRecord r{};
  r.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_KNOCKBACK;
  // The damage equals the monster's whole life of 25600, yet no kill flag is set, so it must react
  // and not die: the flags choose the mode.
  r.nDam = r.nLifeDam = 25600;
  SUnitDmgApplyHitResult(Game(), U("A"), U("M"), &r);
  EXPECT_EQ(U("M")->dwMode, static_cast<u32>(MONMODE_GETHIT));
  // The fallback is also written into the caller's record, where the get-hit bit was not set
  // before.
  EXPECT_TRUE(r.wResultFlags & DMG_RESULT_GETHIT);
  // A kill puts it into its death mode.
  DamageRecord kill{};
  kill.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_KILL;
  SUnitDmgApplyHitResult(Game(), U("A"), U("M"), &kill);
  EXPECT_EQ(U("M")->dwMode, static_cast<u32>(MONMODE_DEATH));
}

TEST_F(HitResult, TheHitEffectRotatesOverTheElementsItCarries) {
  DamageRecord r{};
  r.nFire = 1;
  r.nCold = 1;
  std::vector<u32> seen;
  // The low digit is the hit class 2 passed in and the high digit stands for the element. The
  // starting point of the rotation is not set here, so the test asks only that both effects turn
  // up within four picks.
  for (int i = 0; i < 4; ++i) seen.push_back(SUnitDmgPickHitEffect(&r, 2));
  for (u32 e : seen) EXPECT_TRUE(e == 0x22 || e == 0x32) << e;
  EXPECT_NE(std::count(seen.begin(), seen.end(), 0x22u), 0);
  EXPECT_NE(std::count(seen.begin(), seen.end(), 0x32u), 0);
  DamageRecord critical{};
  critical.wResultFlags = DMG_RESULT_CRITICAL;
  // The critical hit contributes 0x10, and 0x10 + 13 = 0x1D.
  EXPECT_EQ(SUnitDmgPickHitEffect(&critical, 0), 0x1Du);  // 13 for no hit class
  const DamageRecord plain{};
  // Without an element or a critical hit, the hit class comes back unchanged.
  EXPECT_EQ(SUnitDmgPickHitEffect(&plain, 5), 5u);
}

// ---------------------------------------------------------------------------
// Effect states

TEST_F(EffectStates, AStunIsCappedAt250Frames) {
  Lines({"new A player 0", "new M monster 0"});
  Unit* m = U("M");
  SUnitDmgApplyStun(U("A"), 1000, m);
  ASSERT_TRUE(UnitHasState(m, kStateStun));
  StatList* list = StatsGetListWithState(m, kStateStun);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetExpireFrame(list), Game()->nFrame + 250);
  // A second stun takes the new expiry.
  Game()->nFrame += 10;
  // The new stun ends 30 frames after the first one began, long before the 250. Unlike cold or a
  // weaker poison, a later stun therefore replaces the expiry even when that shortens it, and it
  // does so in the same stat list.
  SUnitDmgApplyStun(U("A"), 20, m);
  EXPECT_EQ(StatsListGetExpireFrame(list), Game()->nFrame + 20);
}

TEST_F(EffectStates, AWeakerPoisonLeavesTheStrongerOne) {
  Lines({"new A monster 0", "new D player 0"});
  Unit* d = U("D");
  for (i32 state : {kStatePoison, kStateBurning}) {
    SCOPED_TRACE(state);
    // Poison and burning take the same arguments (attacker, rate, frames, target) and follow the
    // same rule, so one body checks both.
    auto apply = state == kStatePoison ? SUnitDmgApplyPoison : SUnitDmgApplyBurning;
    apply(U("A"), 100, 50, d);
    StatList* list = StatsGetListWithState(d, state);
    ASSERT_NE(list, nullptr);
    // The damage is stored as negative healing, so a rate of 100 reads as -100.
    EXPECT_EQ(StatsListGetStat(list, STATS_HEAL_RATE, 0), -100);
    const i32 expiry = StatsListGetExpireFrame(list);
    // Half the rate for ten times as long: strength decides, not length, so neither the rate nor
    // the expiry moves.
    apply(U("A"), 50, 500, d);
    EXPECT_EQ(StatsListGetStat(list, STATS_HEAL_RATE, 0), -100);
    EXPECT_EQ(StatsListGetExpireFrame(list), expiry);
    // A stronger one takes over both values, even though its 10 frames end sooner than the 50 it
    // replaces.
    apply(U("A"), 200, 10, d);
    EXPECT_EQ(StatsListGetStat(list, STATS_HEAL_RATE, 0), -200);
    EXPECT_EQ(StatsListGetExpireFrame(list), Game()->nFrame + 10);
  }
}

TEST_F(EffectStates, ATimedStateEndsAtItsFrame) {
  Lines({"new A monster 0", "new D player 0"});
  Unit* d = U("D");
  SUnitDmgApplyPoison(U("A"), 100, 10, d);
  ASSERT_TRUE(UnitHasState(d, kStatePoison));
  // Applied for 10 frames, the poison must last through the ninth and be gone after the tenth,
  // along with its stat list and its share of the unit's healing rate. A list left behind would go
  // on draining life.
  Lines({"frames 9"});
  EXPECT_TRUE(UnitHasState(d, kStatePoison));
  Lines({"frames 1"});
  EXPECT_FALSE(UnitHasState(d, kStatePoison));
  EXPECT_EQ(StatsGetListWithState(d, kStatePoison), nullptr);
  EXPECT_EQ(Stat(d, STATS_HEAL_RATE), 0);
}

TEST_F(EffectStates, ColdAndFreezeFollowTheColdEffect) {
  Lines({"new A player 0", "new Z monster " + std::to_string(kZombie), "new S monster 0", "new P player 0"});
  // The zombie's ColdEffect -50 slows it; the skeleton's 0 takes no cold.
  SUnitDmgApplyCold(U("A"), 100, U("Z"));
  ASSERT_TRUE(UnitHasState(U("Z"), kStateCold));
  StatList* cold = StatsGetListWithState(U("Z"), kStateCold);
  EXPECT_EQ(StatsListGetStat(cold, STATS_VELOCITY, 0), -50);
  SUnitDmgApplyCold(U("A"), 100, U("S"));
  EXPECT_FALSE(UnitHasState(U("S"), kStateCold));
  // A later cold only moves the expiry later.
  const i32 expiry = StatsListGetExpireFrame(cold);
  // Ten frames would end before the 100 already running, so the expiry stays where it is.
  SUnitDmgApplyCold(U("A"), 10, U("Z"));
  EXPECT_EQ(StatsListGetExpireFrame(cold), expiry);
  // Freeze: the zombie freezes; a player only gets cold.
  SUnitDmgApplyFreeze(U("A"), 50, U("Z"));
  EXPECT_TRUE(UnitHasState(U("Z"), kStateFreeze));
  // The event of type 2 is due one frame after the 50 frames of the freeze.
  EXPECT_EQ(EventGetNextFrameOfType(U("Z"), 2), Game()->nFrame + 50 + 1);
  SUnitDmgApplyFreeze(U("A"), 50, U("P"));
  EXPECT_FALSE(UnitHasState(U("P"), kStateFreeze));
  EXPECT_TRUE(UnitHasState(U("P"), kStateCold));
}

TEST_F(EffectStates, AFreezeDivisorOf0DividesBy1) {
  Lines({"new A player 0", "new Z monster " + std::to_string(kZombie)});
  vqtest::KeptRow<DifficultyLevelsRecord> row;
  // The row belongs to the shared data tables, so it is kept before the divisor is overwritten;
  // keeping it afterwards would preserve the 0.
  row.Keep(DataTablesGetDifficultyLevelsRecord(0));
  DataTablesGetDifficultyLevelsRecord(0)->nMonsterFreezeDivisor = 0;
  SUnitDmgApplyFreeze(U("A"), 40, U("Z"));
  StatList* list = StatsGetListWithState(U("Z"), kStateFreeze);
  ASSERT_NE(list, nullptr);
  // The length is 40 / 1 = 40 frames; dividing by the table's 0 would be undefined.
  EXPECT_EQ(StatsListGetExpireFrame(list), Game()->nFrame + 40);
}

}  // namespace
