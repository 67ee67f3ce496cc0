// The fighters whose numbers are their class's aip values: each plain
// fighter's choice on both sides of its chance, the phases that alternate
// three skill uses and two attacks, the circle caster's turn, and the
// monster whose time runs out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AiKit.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/Ai/AiThinkFighters.h"

namespace {

// Values of dwMode that the cases below expect after a think.
constexpr u32 kDeath = 0, kNeutral = 1, kWalk = 2, kA1 = 4, kS2 = 9;
// Marks a row whose next think is not checked. It has to differ from -1, which NextThink gives
// when no think is pending, and from every real wait.
constexpr i32 kAny = -2;

// Runs one think at a time on the kit's monster, with the seed and the control values fixed
// beforehand so that each outcome can be stated exactly.
class AiThinkFighters : public srvtest::AiThinkKit {
 protected:
  void SetUp() override {
    AiThinkKit::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check Blank
    // would work on a kit that was never finished.
    if (HasFatalFailure()) return;
    Blank();
  }
  // Mode, values and seed are set afresh, so no earlier run leaks into this one. The seed goes in
  // last, which makes the think's own first roll the one the caller chose. In reach means the near
  // unit at distance 0, otherwise the far unit at distance 8.
  void Run(AiThinkFn think, u32 seed, i32 value1, bool inReach) {
    Neutral(monster);
    Values(value1, 0, 0);
    SeedSet(&monster->tSeed, seed, 666);
    MonsterAiThinkContext c = Context(inReach ? near : far, inReach ? 0 : 8, inReach);
    think(m_game, monster, &c);
  }
};

// Builds a condition for SeedWhere on the first roll out of 100. First100(true, 80) wants a roll
// of 0 to 79, First100(false, 80) one of 80 or more. First100(true, 100) accepts any seed, and
// First100(true, 1) forces a roll of 0, which passes every chance above zero and fails a chance of
// 0. The capture is by value because the condition outlives this call.
auto First100(bool below, u32 n) {
  return [=](srvtest::SeedModel& s) { return (s.Below(100) < n) == below; };
}

TEST_F(AiThinkFighters, EachPlainFighterDecidesByItsChances) {
  struct Case {
    const char* what;
    AiThinkFn think;
    // Picks the side of the chance the row is about. Rows whose outcome does not hang on a roll
    // take First100(true, 100).
    std::function<bool(srvtest::SeedModel&)> seed;
    i32 aip1, aip2, aip4;
    i32 value1;
    bool inReach;
    u32 mode;
    i32 nextThink;
    // Only the single strike changes value 1: its blow takes it from 0 to 1, and a monster
    // starting at 1 just waits 50 frames.
    i32 value1After;
  } cases[] = {
      {"plain: strikes on its 80 %", &AiThinkPlainMelee, First100(true, 80), 0, 0, 0, 0, true, kA1, kAny, 0},
      {"plain: waits past it", &AiThinkPlainMelee, First100(false, 80), 0, 0, 0, 0, true, kNeutral, 10, 0},
      {"plain: walks on its 50 %", &AiThinkPlainMelee, First100(true, 50), 0, 0, 0, 0, false, kWalk, kAny, 0},
      {"plain: waits past it out of reach", &AiThinkPlainMelee, First100(false, 50), 0, 0, 0, 0, false, kNeutral,
       10, 0},
      {"single strike: its one blow", &AiThinkSingleStrike, First100(true, 100), 0, 0, 0, 0, true, kA1, kAny, 1},
      {"single strike: spent", &AiThinkSingleStrike, First100(true, 100), 0, 0, 0, 1, true, kNeutral, 50, 1},
      {"single strike: waits out of reach", &AiThinkSingleStrike, First100(true, 100), 0, 0, 0, 0, false, kNeutral,
       10, 0},
      {"wounded charger strikes", &AiThinkWoundedCharger, First100(true, 100), 0, 0, 0, 0, true, kA1, kAny, 0},
      {"wounded charger comes on", &AiThinkWoundedCharger, First100(true, 100), 0, 0, 0, 0, false, kWalk, kAny, 0},
      {"random strike below aip1", &AiThinkRandomStrike, First100(true, 40), 40, 0, 0, 0, false, kA1, kAny, 0},
      {"random strike waits", &AiThinkRandomStrike, First100(false, 40), 40, 0, 0, 0, false, kNeutral, 15, 0},
      {"step strike waits aip4 out of reach", &AiThinkStepStrike, First100(false, 30), 0, 30, 7, 0, false,
       kNeutral, 7, 0},
      {"step strike waits aip4 in reach", &AiThinkStepStrike, First100(false, 30), 30, 0, 7, 0, true, kNeutral, 7,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three are written for every row, since the class row is shared and a chance from the row
    // before would otherwise still count.
    Aip(1, c.aip1);
    Aip(2, c.aip2);
    Aip(4, c.aip4);
    Run(c.think, SeedWhere(c.seed), c.value1, c.inReach);
    EXPECT_EQ(monster->dwMode, c.mode);
    if (c.nextThink != kAny) {
      EXPECT_EQ(NextThink(monster), c.nextThink);
    }
    EXPECT_EQ(control->anValues[0], c.value1After);
  }
}

// Three skill uses and then two attacks make a cycle of five, so ten actions show two whole cycles
// and prove that the count starts over after the attacks.
TEST_F(AiThinkFighters, PhasesAlternateThreeSkillUsesAndTwoAttacks) {
  row->wSkill[0] = static_cast<u16>(KitSkill());
  row->nSkillMode[0] = kS2;
  Aip(1, 3);
  Aip(4, 2);
  Aip(2, 4);  // frames between skill uses
  Aip(6, 4);  // and between attacks
  m_game->nFrame = 100;
  Values(0, 0, 0);
  std::string seen;
  for (i32 i = 0; i < 10; ++i) {
    // A think before its frame only waits.
    Neutral(monster);
    MonsterAiThinkContext early = Context(near, 0, true);
    // Value 3 is the frame before which the think does nothing. On the first pass it is 0 against
    // frame 100, so the early think is skipped and the monster acts at once.
    if (control->anValues[2] > m_game->nFrame) {
      AiThinkSkillAttackPhases(m_game, monster, &early);
      EXPECT_EQ(monster->dwMode, kNeutral);
      // The clock lands exactly on the stored frame, so the next think also shows that an equal
      // frame is late enough to act.
      m_game->nFrame = control->anValues[2];
    }
    Neutral(monster);
    MonsterAiThinkContext c = Context(near, 0, true);
    AiThinkSkillAttackPhases(m_game, monster, &c);
    // Any other mode leaves a question mark, so a missed action shows its place in the sequence.
    seen += monster->dwMode == kS2 ? 'S' : monster->dwMode == kA1 ? 'A' : '?';
  }
  EXPECT_EQ(seen, "SSSAASSSAA");
}

TEST_F(AiThinkFighters, TheCircleCasterTurnsFromItsTargetsSide) {
  // The first argument is the direction the target lies in, the second the direction circled last.
  EXPECT_EQ(AiCircleNextDirection(4, 0), 1);
  // A target up and to the left lies in direction 4.
  Unit* foe = nullptr;
  // Tries the farthest diagonal square first and comes closer when At gives no unit there. Every
  // offset tried lies on the same diagonal, so the direction stays 4.
  for (i32 k = 4; k >= 2 && !foe; --k) foe = At(-k, -k);
  ASSERT_NE(foe, nullptr);
  // The distance limit: 4 is within it, and 51 further down is just past it.
  Aip(4, 50);
  Aip(5, 3);
  m_game->nFrame = 10;
  Neutral(monster);
  // Starts with a streak of 2 in value 2 and direction 0 in value 3. The streak is not reset
  // between the two thinks, so it reads 1 after the first and 0 after the second.
  Values(0, 2, 0);
  MonsterAiThinkContext c = Context(foe, 4, false);
  AiThinkCircleCaster(m_game, monster, &c);
  EXPECT_EQ(control->anValues[2], 1) << "after circling in direction 0 it turns to 1";
  EXPECT_EQ(PathGetTargetUnit(static_cast<const UnitPath*>(monster->hPath)), foe);
  // Without a skill to cast the streak eases and it waits.
  EXPECT_EQ(control->anValues[1], 1);
  EXPECT_EQ(NextThink(monster), 10);
  // Too far: it waits longer.
  Neutral(monster);
  c = Context(foe, 51, false);
  AiThinkCircleCaster(m_game, monster, &c);
  EXPECT_EQ(NextThink(monster), 15);
  EXPECT_EQ(control->anValues[1], 0);
}

TEST_F(AiThinkFighters, AMonstersTimeRunsOutAndItDies) {
  m_game->nFrame = 200;
  MonsterAiThinkContext c = Context(nullptr, 0, false);
  AiAssignLifetime(m_game, monster, &c);
  EXPECT_EQ(control->anValues[0], 200) << "without a skill its time is now";
  // Value 1 is an absolute frame, not a count of frames left. At frame 200 the monster still
  // waits, and for 15 frames although its end is 10 off, so it dies at the first think on or after
  // that frame. Frame 210 itself already counts as run out.
  control->anValues[0] = 210;
  Neutral(monster);
  AiThinkTimedExpire(m_game, monster, &c);
  EXPECT_EQ(monster->dwMode, kNeutral);
  EXPECT_EQ(NextThink(monster), 15);
  m_game->nFrame = 210;
  Neutral(monster);
  AiThinkTimedExpire(m_game, monster, &c);
  EXPECT_EQ(monster->dwMode, kDeath);
}

// Value 1 is the frame of the next spawn and value 2 the number left. At frame 50 a next frame of
// 10 is past and one of 60 is still to come, so the last row waits with its one spawn kept.
// Distance 11 against an aip2 of 10 is the near side of too far.
TEST_F(AiThinkFighters, ALimitedSpawnerPlacesItsKinThenDies) {
  m_game->nFrame = 50;
  Aip(2, 10);
  Aip(3, 30);
  struct Case {
    const char* what;
    i32 aip1;
    i32 next, left;
    i32 distance;
    u32 mode;
    i32 leftAfter;
  } cases[] = {
      {"no spawns at all: it dies once a target comes near", 0, 0, 0, 8, kDeath, 0},
      {"a target beyond aip2 is left alone", 0, 0, 0, 11, kNeutral, 0},
      {"spawns spent: it dies", 2, 10, 0, 8, kDeath, 0},
      {"before its frame it waits", 2, 60, 1, 8, kNeutral, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Aip(1, c.aip1);
    Neutral(monster);
    Values(c.next, c.left, 0);
    MonsterAiThinkContext ctx = Context(far, c.distance, false);
    AiThinkSpawnerLimited(m_game, monster, &ctx);
    EXPECT_EQ(monster->dwMode, c.mode);
    EXPECT_EQ(control->anValues[1], c.leftAfter);
  }
}

// Both casters must give the same answer for every row. Each row gives the class a single skill,
// so a cast can only come from the rule of that slot.
TEST_F(AiThinkFighters, SupportCastersPickTheFirstSkillWhoseRuleHolds) {
  Aip(3, 100);  // always tries
  Aip(4, 20);
  Aip(6, 7);
  Aip(7, 50);   // target life at least
  Aip(8, 40);   // own life at most
  struct Case {
    const char* what;
    i32 slot;  // the one skill the class has
    i32 targetLife, ownLife;
    i32 aip3;
    bool casts;
  } cases[] = {
      {"a hale target takes skill 1", 1, 100, 100, 100, true},
      {"a weak target does not", 1, 30, 100, 100, false},
      {"a wounded caster takes skill 2", 2, 100, 30, 100, true},
      {"a hale caster does not", 2, 100, 100, 100, false},
      {"skill 3 on a monster", 3, 100, 100, 100, true},
      {"skill 4 only on a player", 4, 100, 100, 100, false},
      {"not on its aip3", 1, 100, 100, 0, false},
  };
  for (AiThinkFn think : {&AiThinkSupportCasterA, &AiThinkSupportCasterB}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(think == &AiThinkSupportCasterA ? "A: " : "B: ") + c.what);
      // Empties every slot first, or the skill of the row before could be cast in place of the one
      // under test.
      for (u16& sk : row->wSkill) sk = 0xFFFF;
      row->wSkill[c.slot - 1] = static_cast<u16>(KitSkill());
      row->nSkillMode[c.slot - 1] = kS2;
      Aip(3, c.aip3);
      LifePercent(far, c.targetLife);
      LifePercent(monster, c.ownLife);
      // The roll is 0, so an aip3 of 100 lets the caster try and an aip3 of 0 stops it. The target
      // is the far unit, a monster, which is why skill 4 is refused.
      Run(think, SeedWhere(First100(true, 1)), 0, false);
      if (c.casts) {
        EXPECT_EQ(monster->dwMode, kS2);
      } else {
        // A caster that does not cast may do something else, so only the skill's mode is ruled
        // out.
        EXPECT_NE(monster->dwMode, kS2);
      }
    }
  }
  LifePercent(far, 100);
  LifePercent(monster, 100);
}

// The two spawners end at different counts: the skill spawner dies when value 2 is above aip1 (3
// against 2, while 2 still waits), the region spawner as soon as it equals aip3 (4 against 4).
// Either one lives on while its target is far.
TEST_F(AiThinkFighters, SpentSpawnersDieWithoutTreasureAndAMissingClassSpawnsNothing) {
  m_game->nFrame = 300;
  constexpr u32 kNoDrop = 0x20000;
  struct Case {
    const char* what;
    AiThinkFn think;
    i32 made;  // value 2
    i32 distance;
    bool dies;
    i32 nextThink;
  } cases[] = {
      {"skill spawner past aip1", &AiThinkSpawnerSkill, 3, 5, true, kAny},
      {"skill spawner at aip1 waits", &AiThinkSpawnerSkill, 2, 5, false, 25},
      {"skill spawner with its target far", &AiThinkSpawnerSkill, 3, 11, false, 25},
      {"region spawner at aip3", &AiThinkRegionSpawner, 4, 8, true, kAny},
      {"region spawner far from its target", &AiThinkRegionSpawner, 4, 21, false, 20},
  };
  Aip(1, 2);
  Aip(2, 10);
  Aip(3, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Neutral(monster);
    // A row that ends in death sets this flag, so it is cleared to keep the next row's check
    // honest.
    monster->dwFlags &= ~kNoDrop;
    Values(0, c.made, 0);
    MonsterAiThinkContext ctx = Context(far, c.distance, false);
    c.think(m_game, monster, &ctx);
    EXPECT_EQ(monster->dwMode, c.dies ? kDeath : kNeutral);
    EXPECT_EQ((monster->dwFlags & kNoDrop) != 0, c.dies);
    if (c.nextThink != kAny) {
      EXPECT_EQ(NextThink(monster), c.nextThink);
    }
  }
  // The region spawner picks its class once; one the table does not hold is
  // never cast for.
  Neutral(monster);
  MonsterAiThinkContext ctx = Context(far, 8, false);
  // The last row set value 2 to 4, enough to kill the region spawner. The assignment clears it,
  // which is why the think below finds the monster still alive and a count of 0.
  AiAssignSpawnClass(m_game, monster, &ctx);
  EXPECT_EQ(control->dwSpawnClass, 0xFFFFFFFFu);
  EXPECT_EQ(control->anValues[0], 300);
  Aip(1, 0);
  // The count is the first index past the end of the table.
  control->dwSpawnClass = static_cast<u32>(DataTablesGetMonStatsCount());
  AiThinkRegionSpawner(m_game, monster, &ctx);
  EXPECT_EQ(monster->dwMode, kNeutral);
  EXPECT_EQ(control->anValues[1], 0) << "nothing is counted";
  EXPECT_EQ(NextThink(monster), 20);
  // All bits set means no class chosen yet, unlike an index outside the table, and makes the next
  // think pick one.
  control->dwSpawnClass = 0xFFFFFFFFu;
  Neutral(monster);
  AiThinkRegionSpawner(m_game, monster, &ctx);
  EXPECT_NE(control->dwSpawnClass, 0xFFFFFFFFu) << "a class is chosen at the first think";
}

// Value 1 tells whether the healer is engaged, value 2 the frame of its next skill. A heal at
// frame 40 with an aip3 of 25 puts that frame at 65.
TEST_F(AiThinkFighters, TheHealerKeepsOffUntilEngagedAndHealsTheMostWounded) {
  row->wSkill[1] = static_cast<u16>(KitSkill());
  row->nSkillMode[1] = kS2;
  m_game->nFrame = 40;
  Aip(3, 25);
  struct Case {
    const char* what;
    i32 aip1, aip2, aip6;
    i32 engaged;
    bool inReach;
    i32 farLife;
    u32 mode;
    i32 engagedAfter;
    i32 nextSkillAfter;
  } cases[] = {
      {"in reach it backs off", 0, 0, 0, 0, true, 100, kWalk, 0, 0},
      {"or engages on aip1", 100, 0, 0, 0, true, 100, kA1, 1, 0},
      {"out of reach it heals the most wounded", 0, 100, 0, 0, false, 30, kS2, 0, 65},
      {"engaged out of reach it may break off", 0, 0, 100, 1, false, 100, kNeutral, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Aip(1, c.aip1);
    Aip(2, c.aip2);
    Aip(6, c.aip6);
    LifePercent(far, c.farLife);
    Neutral(monster);
    Values(c.engaged, 0, 0);
    // With a roll of 0, an aip of 100 is taken and one of 0 is not, so each row switches on just
    // the choice it names.
    SeedSet(&monster->tSeed, SeedWhere(First100(true, 1)), 666);
    MonsterAiThinkContext ctx = Context(c.inReach ? near : far, c.inReach ? 0 : 8, c.inReach);
    AiThinkHealerCaster(m_game, monster, &ctx);
    EXPECT_EQ(monster->dwMode, c.mode);
    EXPECT_EQ(control->anValues[0], c.engagedAfter);
    EXPECT_EQ(control->anValues[1], c.nextSkillAfter);
    if (c.mode == kS2) {
      EXPECT_EQ(PathGetTargetUnit(static_cast<const UnitPath*>(monster->hPath)), far);
    }
  }
  LifePercent(far, 100);
}

}  // namespace
