// Damage on the server: rolling a record from the attacker's stats, cutting
// it by the defender's resistances, and applying a resolved hit.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DamageKit.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

using srvtest::DamageKit;

// The three suites share the kit unchanged and differ only in name, which groups the tests. Each
// test starts with a freshly opened session.
class DamageRoll : public DamageKit {};
class DamageResist : public DamageKit {};
class DamageApply : public DamageKit {};

constexpr i32 kWolf = 1;  // the kit's monster that can be drained
// Added to a prepare line to make it a landed hit: with result=1 the hit counts, with result=0 it
// does not.
constexpr const char* kHit = " hitflags=2 result=1";

// ---------------------------------------------------------------------------
// Resistances

TEST_F(DamageResist, TheHandWorkedCasesOfTheDamageCommands) {
  // Classic, difficulty 0: A and B players, M a monster, D a monster.
  struct Case {
    const char* what;
    // Lines run after the four units exist, so they can set stats on any of them.
    std::vector<std::string> setup;
    std::string prepare;
    // The whole answer line, so a change in an untouched field fails too. Amounts are in 256ths of
    // a point: reducing 2560 by 2 points leaves 2560 - 512 = 2048, and half of the fire adds 1280,
    // for a life damage of 3328. In the player's pierced case 17 percent of 2560 is 435, and the
    // 30 percent let through leave 130.
    std::string want;
  } cases[] = {
      {"a player's hit on a player takes 17 percent", {}, "prepare A B dam=25600",
       "record result 0x0001 dam 4352 fire 0 ligt 0 magc 0 cold 0 pois 0 life 0 mana 0 stam 0 lifedam 4352 absorb 0"},
      {"flat reduction, then fire resistance", {"stat B 34 2", "stat B 39 50"}, "prepare M B dam=2560 fire=2560",
       "record result 0x0001 dam 2048 fire 1280 ligt 0 magc 0 cold 0 pois 0 life 0 mana 0 stam 0 lifedam 3328 absorb 0"},
      {"an ordinary monster's 100 cannot be pierced", {"stat A 333 30", "stat D 39 100"}, "prepare A D fire=2560",
       "record result 0x0001 dam 0 fire 0 ligt 0 magc 0 cold 0 pois 0 life 0 mana 0 stam 0 lifedam 0 absorb 0"},
      {"a player's 100 pierced by 30", {"stat M 333 30", "stat B 39 100"}, "prepare M B fire=2560",
       "record result 0x0001 dam 0 fire 768 ligt 0 magc 0 cold 0 pois 0 life 0 mana 0 stam 0 lifedam 768 absorb 0"},
      {"17 percent first, then the pierced 100", {"stat A 333 30", "stat B 39 100"}, "prepare A B fire=2560",
       "record result 0x0001 dam 0 fire 130 ligt 0 magc 0 cold 0 pois 0 life 0 mana 0 stam 0 lifedam 130 absorb 0"},
      {"percent absorb is capped at 40", {"stat B 142 60"}, "prepare M B fire=2560",
       "record result 0x0001 dam 0 fire 1536 ligt 0 magc 0 cold 0 pois 0 life 0 mana 0 stam 0 lifedam 1536 absorb 1024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new session for each case, so that stats set by one cannot reach the next.
    Open({});
    Lines({"new A player 0", "new B player 0", "new M monster 0", "new D monster 0"});
    Lines(c.setup);
    EXPECT_EQ(Run(c.prepare + kHit), c.want);
  }
}

// With 90 resisted and a cap of 75, a quarter is left: 640. A maximum stat of 10 moves the cap to
// 85 and leaves 384, and at 95 the rest is 128. Classic difficulty 1 turns 50 into 30, leaving
// 1792. A pierce of 300 on resistance 0 stops at -100, which doubles the fire to 5120.
TEST_F(DamageResist, ResistanceByDefenderDifficultyAndCap) {
  // Resistance r of 2560 fire: the field left is 2560 x (100 - r) / 100.
  struct Case {
    const char* what;
    u32 difficulty;
    bool expansion;
    bool monsterDefender;
    // Stats 39 and 40 of the defender and stat 333 of the attacker, in that order.
    i32 resist, maxResist, pierce;
    i32 fire;
  } cases[] = {
      {"a player's resistance is capped at 75", 0, false, false, 90, 0, 0, 640},
      {"plus its maximum-resistance stat", 0, false, false, 90, 10, 0, 384},
      {"never above 95", 0, false, false, 120, 40, 0, 128},
      {"an ordinary monster takes no cap", 0, false, true, 90, 0, 0, 256},
      {"classic difficulty 1 lowers by 20", 1, false, false, 50, 0, 0, 1792},
      {"classic difficulty 2 lowers by 50", 2, false, false, 50, 0, 0, 2560},
      {"expansion difficulty 1 takes ResistPenalty", 1, true, false, 60, 0, 0, 2048},
      {"below 0 raises the damage, not past -100", 0, false, false, 0, 0, 300, 5120},
      {"an ordinary monster's resistance is never lowered by difficulty", 2, false, true, 50, 0, 0, 1280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Difficulty and expansion are options of the session, so every case has to open its own.
    Open({1234, c.difficulty, c.expansion});
    // The attacker is a monster, which keeps the 17 percent between players out of the figures.
    Lines({"new A monster 0", c.monsterDefender ? "new D monster 0" : "new D player 0",
           "stat D 39 " + std::to_string(c.resist), "stat D 40 " + std::to_string(c.maxResist),
           "stat A 333 " + std::to_string(c.pierce)});
    EXPECT_EQ(Field(Run(std::string("prepare A D fire=2560") + kHit), "fire"), c.fire);
  }
}

// A resistance of 80 counts as 50 and halves 2560 to 1280. A flat 4 points are 1024, and a scale
// of 512 halves them to 512, leaving 2048. A flat 20 points are 5120, so the field falls to -2560,
// and 1000 of fire brings the life damage to -1560.
TEST_F(DamageResist, PhysicalIsCappedAt50AndReducedFlatByScale) {
  struct Case {
    const char* what;
    std::vector<std::string> setup;
    std::string extra;
    long long dam, lifedam;
  } cases[] = {
      {"physical resistance of a player stops at 50", {"stat D 36 80"}, "", 1280, 1280},
      {"the flat reduction is scaled by ReduceScale / 1024", {"stat D 34 4"}, " reducescale=512", 2048, 2048},
      // Cut below 0 the field stays negative and takes from the others.
      {"a negative field is kept", {"stat D 34 20"}, " fire=1000", -2560, -1560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open({});
    Lines({"new A monster 0", "new D player 0"});
    Lines(c.setup);
    const std::string r = Run("prepare A D dam=2560" + c.extra + kHit);
    EXPECT_EQ(Field(r, "dam"), c.dam) << r;
    EXPECT_EQ(Field(r, "lifedam"), c.lifedam) << r;
  }
}

TEST_F(DamageResist, ANegativeFieldChangesNoLife) {
  struct Case {
    const char* what;
    std::vector<std::string> setup;
    std::string prepare;
  } cases[] = {
      // The physical field cut to -2560 outweighs the fire.
      {"a negative life damage gives no life", {"stat D 34 20"}, "prepare A D dam=2560 fire=1000"},
      // The fire cut to -4120 and then absorbed: -1648 of absorbed life.
      {"a negative absorbed share takes no life", {"stat D 35 20", "stat D 142 40"}, "prepare A D fire=1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open({});
    Lines({"new A monster 0", "new D player 0", "stat D 6 2560"});
    Lines(c.setup);
    const std::string r = Run(c.prepare + kHit);
    // The case is worth something only if the sum really is negative, so that is checked before
    // the hit is resolved.
    EXPECT_LT(Field(r, "lifedam"), 0) << r;
    // Life as it stands before the hit: a maximum the setup changed keeps
    // it in proportion.
    const i32 before = Stat(U("D"), STATS_HITPOINTS);
    // The hit still resolves as landed and without the kill bit 0x2; only the life must stay as it
    // was.
    EXPECT_EQ(Run("resolve A D"), "resolved 0x0001");
    EXPECT_EQ(Stat(U("D"), STATS_HITPOINTS), before);
  }
}

TEST_F(DamageResist, IgnoringDefencesByTheDefendersKind) {
  // Flags 0x100 undead, 0x200 demon, 0x400 any other: a monster of that
  // kind loses its positive resistance and its reductions.
  auto firstOf = [](bool undead) {
    // Takes the first enabled class among the first 40 rows that is undead or not, as asked.
    // Demons are passed over in both searches, so flag 0x200 fits neither of the classes found.
    // Returns -1 when there is none, which the ASSERTs below catch.
    for (i32 c = 0; c < 40; ++c) {
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
      if (!row || !(row->dwFlags & (1u << MONSTATS_FLAG_ENABLED))) continue;
      // Two separate flags mark the undead, and either one is enough.
      const bool u = DataTablesMonStatsHasFlag(c, MONSTATS_FLAG_LUNDEAD) || DataTablesMonStatsHasFlag(c, MONSTATS_FLAG_HUNDEAD);
      if (u == undead && !DataTablesMonStatsHasFlag(c, MONSTATS_FLAG_DEMON)) return c;
    }
    return -1;
  };
  const i32 undead = firstOf(true), plain = firstOf(false);
  ASSERT_GE(undead, 0);
  ASSERT_GE(plain, 0);
  struct Case {
    i32 cls;
    u32 flags;
    // A matching flag leaves all of the 2560, so both defences must be gone: the resistance of 100
    // alone would bring it to 0, and the flat 5 points of stat 35 would take 1280. Without a match
    // the result is 0.
    long long fire;
  } cases[] = {{plain, 0, 0},       {plain, 0x100, 0},   {plain, 0x200, 0}, {plain, 0x400, 2560},
               {undead, 0x400, 0}, {undead, 0x100, 2560}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cls) + " " + std::to_string(c.flags));
    Open({});
    Lines({"new A player 0", "new D monster " + std::to_string(c.cls), "stat D 39 100", "stat D 35 5"});
    // The case's flag is joined with the 2 that the other tests pass through kHit, and the line
    // takes the sum in decimal: 0x400 | 2 is written as 1026.
    EXPECT_EQ(Field(Run("prepare A D fire=2560 hitflags=" + std::to_string(c.flags | 2) + " result=1"), "fire"),
              c.fire);
  }
}

TEST_F(DamageResist, LengthsOfColdAndPoisonAndTheDrainsOfNonMonsters) {
  Lines({"new A player 0", "new D player 0", "stat D 118 1"});
  std::string r = Run("prepare A D clen=100 flen=100 life=50 mana=50" + std::string(kHit));
  // A player's leech percents take the 17 percent and no resistance.
  EXPECT_EQ(Field(r, "life"), 8);
  // The lengths are not part of the answer line, so they are read from the prepared record itself.
  DamageRecord* pending = SUnitDmgGetPendingHit(U("A"), U("D"));
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->nCLen, 50);  // halved by stat 118
  EXPECT_EQ(pending->nFLen, 50);
  // Added to the defences already set. From here on the cold length must drop to 0 instead of
  // being halved.
  Lines({"stat D 153 1", "state D 133 on"});
  Run("prepare A D clen=100 plen=100 pois=256" + std::string(kHit));
  // Fetched again because the second prepare made a new record, and the newest one is returned.
  pending = SUnitDmgGetPendingHit(U("A"), U("D"));
  EXPECT_EQ(pending->nCLen, 0);  // cannot be frozen
  EXPECT_EQ(pending->nPLen, 0);  // state 133
}

// ---------------------------------------------------------------------------
// Rolling

TEST_F(DamageRoll, PhysicalDamageFromTheAttackersStats) {
  Unit* a = Monster("A");
  Unit* d = Player("D");
  // 10-20 points, +50 percent: 15-30 points; the roll stays inside. A
  // weaponless attacker's strength (its class's skills may bring some) adds
  // to the percent.
  Set(a, STATS_MINDAMAGE, 10);
  Set(a, STATS_MAXDAMAGE, 20);
  Set(a, STATS_DAMAGEPERCENT, 50);
  // 100 for the base, 50 from the stat and the attacker's strength. At strength 0 the bounds below
  // are 3840 and 7680, which are 15 and 30 points in 256ths.
  const i32 percent = 150 + Stat(a, STATS_STRENGTH);
  const i32 low = 10 * 256 * percent / 100, high = 20 * 256 * percent / 100;
  // The damage is random within its range, so one roll would say little about the bounds.
  for (int i = 0; i < 200; ++i) {
    // A fresh record for each roll: damage already in the record counts towards the result, and
    // the rolled flag would be left over from the pass before.
    DamageRecord r{};
    SUnitDmgRollDamage(Game(), a, d, &r, 0, 0);
    EXPECT_GE(r.nDam, low);
    EXPECT_LE(r.nDam, high);
    EXPECT_TRUE(r.dwHitFlags & DMG_HIT_ROLLED);
  }
  // Half the scale, half the damage (within the roll's spread).
  DamageRecord half{};
  // The last argument is the scale. 64 gives half, and the 0 passed above gives the full damage.
  SUnitDmgRollDamage(Game(), a, d, &half, 0, 64);
  EXPECT_GE(half.nDam, low / 2);
  // The extra 1 allows for rounding when the upper bound is halved.
  EXPECT_LE(half.nDam, high / 2 + 1);
  // No physical roll with flag 0x1.
  DamageRecord none{};
  none.dwHitFlags = DMG_HIT_NO_PHYSICAL;
  SUnitDmgRollDamage(Game(), a, d, &none, 0, 0);
  EXPECT_EQ(none.nDam, 0);
}

TEST_F(DamageRoll, DoublingSetsTheCriticalFlag) {
  Unit* a = Monster("A");
  Unit* d = Player("D");
  Set(a, STATS_MINDAMAGE, 10);
  Set(a, STATS_MAXDAMAGE, 10);
  DamageRecord plain{};
  SUnitDmgRollDamage(Game(), a, d, &plain, 0, 0);
  // With neither chance stat set, nothing may double. This is the baseline for the loop below.
  EXPECT_FALSE(plain.wResultFlags & DMG_RESULT_CRITICAL);
  for (i32 stat : {STATS_BONUS_CHANCE, STATS_BONUS_CHANCE_FIRST}) {
    // Both stats go back to 0 first, so that only the one under test can cause the doubling.
    Set(a, STATS_BONUS_CHANCE, 0);
    Set(a, STATS_BONUS_CHANCE_FIRST, 0);
    Set(a, stat, 100);
    DamageRecord r{};
    SUnitDmgRollDamage(Game(), a, d, &r, 0, 0);
    EXPECT_TRUE(r.wResultFlags & DMG_RESULT_CRITICAL) << stat;
    // 10 points rolled up to one point more, raised by the strength as
    // percent (a hit without a weapon; the class's passives may give some),
    // doubled.
    const i64 b = Stat(a, STATS_STRENGTH);
    // At strength 0 the range is 5120 up to but not including 5632, twice 10 and twice 11 points.
    // An undoubled hit would stay below 2816 and fail.
    EXPECT_GE(r.nDam, 2 * (2560 + 2560 * b / 100)) << stat;
    EXPECT_LT(r.nDam, 2 * (2816 + 2816 * b / 100)) << stat;
  }
}

TEST_F(DamageRoll, ElementsPoisonAndStun) {
  Unit* a = Monster("A");
  Unit* d = Player("D");
  Set(a, STATS_FIRE_MINDAM, 4);
  Set(a, STATS_FIRE_MAXDAM, 4);
  Set(a, STATS_FIRE_PERCENT, 50);
  Set(a, STATS_POISON_MINDAM, 100);
  Set(a, STATS_POISONMAXDAM, 100);
  Set(a, STATS_POISON_LENGTH, 75);
  // The length of 75 is divided by this count of 3, which gives the 25 expected below.
  Set(a, STATS_ITEM_POISON_COUNT, 3);
  Set(a, STATS_STUN_LENGTH, 7);
  DamageRecord r{};
  SUnitDmgRollDamage(Game(), a, d, &r, 0, 0);
  EXPECT_EQ(r.nFire, 6 * 256);  // 4 points and 50 percent
  EXPECT_EQ(r.nPois, 100);      // poison is taken as stored, not x 256
  EXPECT_EQ(r.nPLen, 25);       // the length is shared by the count
  EXPECT_EQ(r.nSLen, 7);
  // A fixed poison length wins over the shared one.
  Set(a, STATS_POISON_LENGTH_ALT, 40);
  // A new record, so that the poison length of the first roll cannot show through.
  DamageRecord fixed{};
  SUnitDmgRollDamage(Game(), a, d, &fixed, 0, 0);
  EXPECT_EQ(fixed.nPLen, 40);
}

TEST_F(DamageRoll, ConversionMovesPhysicalDamageToItsElement) {
  struct Case {
    u8 element;
    // A pointer to the record's member that should receive the converted share; null when the case
    // expects no field to gain.
    i32 DamageRecord::*field;
    // Half of 2560 is 1280 for most elements. Poison receives an eighth of that: 1280 / 8 = 160.
    i32 moved;
  } cases[] = {{1, &DamageRecord::nFire, 1280}, {2, &DamageRecord::nLigt, 1280}, {3, &DamageRecord::nMagc, 1280},
               {4, &DamageRecord::nCold, 1280}, {5, &DamageRecord::nPois, 160},  {11, &DamageRecord::nFire, 1280},
               {12, &DamageRecord::nCold, 1280}, {7, nullptr, 0}};
  Unit* a = Monster("A");
  Unit* d = Player("D");
  for (const Case& c : cases) {
    // The plus turns the u8 into an int, so that the trace prints a number and not a character.
    SCOPED_TRACE(+c.element);
    DamageRecord r{};
    // Without a physical roll nDam stays at the 2560 set here. The conversion still takes place.
    r.dwHitFlags = DMG_HIT_NO_PHYSICAL;
    r.nDam = 2560;
    r.bConvElem = c.element;
    r.nConvPct = 50;
    SUnitDmgRollDamage(Game(), a, d, &r, 0, 0);
    // Holds for element 7 as well: the converted half leaves the physical field although no field
    // is checked for it.
    EXPECT_EQ(r.nDam, 1280);
    if (c.field) {
      EXPECT_EQ(r.*c.field, c.moved);
    }
  }
}

TEST_F(DamageRoll, HugeStatsAreClampedNotWrapped) {
  Unit* a = Monster("A");
  Unit* d = Player("D");
  // Turned into 256ths and raised by a percent, these figures go far beyond 32 bits. A wrapped
  // result would show up as a negative field or as a smaller nDam.
  Set(a, STATS_MINDAMAGE, INT_MAX / 2);
  Set(a, STATS_MAXDAMAGE, INT_MAX);
  Set(a, STATS_DAMAGEPERCENT, INT_MAX);
  Set(a, STATS_FIRE_MAXDAM, INT_MAX);
  Set(a, STATS_FIRE_PERCENT, INT_MAX);
  Set(a, STATS_LIFE_DRAIN_MAX, INT_MAX);
  DamageRecord r{};
  // Starting at the limit means that whatever the roll adds must be cut off. The scale of 255 is
  // close to twice the full 128 and pushes further.
  r.nDam = INT_MAX;
  SUnitDmgRollDamage(Game(), a, d, &r, 0, 255);
  EXPECT_EQ(r.nDam, INT_MAX);
  EXPECT_GE(r.nFire, 0);
  EXPECT_GE(r.nLife, 0);
  // The life damage is a sum over several fields, so it could overflow even where each field fits.
  SUnitDmgApplyResistances(Game(), a, d, &r);
  EXPECT_GE(r.nLifeDam, 0);
}

// ---------------------------------------------------------------------------
// Applying

TEST_F(DamageApply, TownRoomsAreHurtOnlyByInTownMonsters) {
  Lines({"new A monster 0 town", "new D player 0 town"});
  Unit* d = U("D");
  const i32 life = Stat(d, STATS_HITPOINTS);
  Lines({"prepare A D dam=2560" + std::string(kHit)});
  // The answer is the same as for a hit that hurts, so only the life shows that the town protected
  // the player.
  EXPECT_EQ(Run("resolve A D"), "resolved 0x0001");
  EXPECT_EQ(Stat(d, STATS_HITPOINTS), life);
  // A monster with the inTown flag hurts there.
  vqtest::KeptRow<MonStatsRecord> row;
  // Kept before the flag is written, because the table belongs to sample data that is opened once
  // for the whole suite and shared by its tests.
  row.Keep(DataTablesGetMonStatsRecord(0));
  DataTablesGetMonStatsRecord(0)->dwFlags |= 1u << MONSTATS_FLAG_INTOWN;
  Lines({"prepare A D dam=2560" + std::string(kHit)});
  Run("resolve A D");
  EXPECT_EQ(Stat(d, STATS_HITPOINTS), life - 2560);
}

TEST_F(DamageApply, AnInterruptedAttackNeverResolves) {
  Lines({"new A monster 0", "new D player 0"});
  Unit* d = U("D");
  const i32 life = Stat(d, STATS_HITPOINTS);
  Lines({"prepare A D dam=2560" + std::string(kHit)});
  // Makes sure there is a hit to lose; otherwise the null after the change of mode would prove
  // nothing.
  ASSERT_NE(SUnitDmgGetPendingHit(U("A"), d), nullptr);
  Lines({"mode A 3"});  // any change of mode drops the prepared hits
  EXPECT_EQ(SUnitDmgGetPendingHit(U("A"), d), nullptr);
  EXPECT_EQ(Run("resolve A D"), "none");
  EXPECT_EQ(Stat(d, STATS_HITPOINTS), life);
  // A dying attacker keeps its hit unresolved until its next change.
  Lines({"prepare A D dam=2560" + std::string(kHit)});
  // Written straight into the field, because a change made through the mode command would drop the
  // prepared hit, as shown above.
  U("A")->dwMode = MONMODE_DEATH;
  Run("resolve A D");
  EXPECT_EQ(Stat(d, STATS_HITPOINTS), life);
  EXPECT_NE(SUnitDmgGetPendingHit(U("A"), d), nullptr);
}

TEST_F(DamageApply, LifeBelowOnePointBecomesNothingAndKills) {
  // 2816 is 11 points. The hit of 2600 leaves 216, less than the 256 of one point, so the life
  // falls to 0.
  Lines({"new A monster 0", "new D player 0", "stat D 6 2816"});
  // 10 of 11 points do not kill at the prepare; the point's remaining
  // fraction is none, which kills at the resolve.
  EXPECT_EQ(Field(Run("prepare A D dam=2600" + std::string(kHit)), "result"), 0x1);
  // 0x0003 is the landed bit 0x1 and the kill bit 0x2. The prepare showed only 0x1.
  EXPECT_EQ(Run("resolve A D"), "resolved 0x0003");
  EXPECT_EQ(Stat(U("D"), STATS_HITPOINTS), 0);
  EXPECT_EQ(U("D")->dwMode, static_cast<u32>(PLRMODE_DEATH));
}

TEST_F(DamageApply, LeechAgainstADrainableMonster) {
  // A starts at a single point of life, 256, so that there is room for the gain to show.
  Lines({"new A player 0", "new W monster " + std::to_string(kWolf), "new S monster 0", "stat W 6 25600",
         "stat S 6 25600", "stat A 6 256"});
  Unit* a = U("A");
  // 10 percent of 2560 at the wolf's Drain 50: 128.
  DamageRecord r{};
  r.wResultFlags = DMG_RESULT_HIT;
  r.nDam = 2560;
  r.nLife = 10;
  // The record goes straight to SUnitDmgApplyDamage without the resistance step, so the life
  // damage that step would work out is filled in by hand.
  r.nLifeDam = 2560;
  // For a player nLife is a percent: 10 percent of 2560 is 256, and the wolf's Drain of 50 halves
  // it to 128.
  SUnitDmgApplyDamage(Game(), a, U("W"), 0, &r);
  EXPECT_EQ(Stat(a, STATS_HITPOINTS), 256 + 128);
  // Drain 0 takes nothing.
  DamageRecord s{};
  s.wResultFlags = DMG_RESULT_HIT;
  s.nDam = 2560;
  s.nLife = 10;
  s.nLifeDam = 2560;
  SUnitDmgApplyDamage(Game(), a, U("S"), 0, &s);
  // Still the total from the wolf, so the second hit added nothing.
  EXPECT_EQ(Stat(a, STATS_HITPOINTS), 256 + 128);
}

TEST_F(DamageApply, AMonstersDrainsTakeLifeManaAndStamina) {
  Lines({"new M monster 0", "new D player 0", "stat M 7 25600", "stat M 6 256"});
  Unit* d = U("D");
  // Read before the hit is prepared, since each check below is a difference from these figures.
  const i32 mana = Stat(d, STATS_MANA), stamina = Stat(d, STATS_STAMINA), life = Stat(d, STATS_HITPOINTS);
  Lines({"prepare M D life=512 mana=256 stam=768" + std::string(kHit)});
  Run("resolve M D");
  EXPECT_EQ(Stat(d, STATS_HITPOINTS), life - 512);  // a monster's drained life is life damage
  EXPECT_EQ(Stat(d, STATS_MANA), mana - 256);
  EXPECT_EQ(Stat(d, STATS_STAMINA), stamina - 768);
  // Its gain: the drained life up to the physical damage (none), the mana
  // and the stamina.
  EXPECT_EQ(Stat(U("M"), STATS_HITPOINTS), 256 + 256 + 768);
}

TEST_F(DamageApply, AHitResolvesOnceAndNewestFirst) {
  Lines({"new A monster 0", "new D player 0"});
  Unit* d = U("D");
  const i32 life = Stat(d, STATS_HITPOINTS);
  Lines({"prepare A D dam=256" + std::string(kHit), "prepare A D dam=512" + std::string(kHit)});
  // Both hits wait side by side for the same pair of units. The lookup returns the later one, and
  // resolving takes them in that same order.
  EXPECT_EQ(SUnitDmgGetPendingHit(U("A"), d)->nDam, 512);
  Run("resolve A D");
  EXPECT_EQ(Stat(d, STATS_HITPOINTS), life - 512);
  Run("resolve A D");
  // The older hit is still there after the newer one: 512 + 256 = 768 in all. A third resolve
  // finds nothing.
  EXPECT_EQ(Stat(d, STATS_HITPOINTS), life - 768);
  EXPECT_EQ(Run("resolve A D"), "none");
  Lines({"prepare A D dam=256" + std::string(kHit)});
  // Removing a hit takes it away without applying it, so the resolve after it has nothing left.
  SUnitDmgRemovePendingHit(Game(), U("A"), d);
  EXPECT_EQ(Run("resolve A D"), "none");
}

TEST_F(DamageApply, OnlyAMonstersLandedHitsOnAPlayerAreCounted) {
  Lines({"new M monster 0", "new P player 0", "new N monster 0"});
  struct Case {
    const char* attacker;
    const char* defender;
    const char* result;
    // How far the game's counter should rise for this hit: by 1 for a monster's landed hit on a
    // player, by 0 for a miss or for a player's hit on a monster.
    u32 counted;
  } cases[] = {{"M", "P", "1", 1}, {"M", "P", "0", 0}, {"P", "N", "1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attacker) + c.defender + c.result);
    // The counter belongs to the game and runs on through the cases, so each one measures only its
    // own rise.
    const u32 before = Game()->dwMonsterHits;
    Lines({std::string("prepare ") + c.attacker + " " + c.defender + " dam=256 hitflags=2 result=" + c.result});
    Run(std::string("resolve ") + c.attacker + " " + c.defender);
    EXPECT_EQ(Game()->dwMonsterHits - before, c.counted);
  }
}

}  // namespace
