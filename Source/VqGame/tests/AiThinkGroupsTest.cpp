// The thinks of the states other code puts a monster in for a while: each
// decision out of reach and in reach, with the monster's seed chosen so that
// its roll falls on either side of the think's chance (checked against the
// seed model), the self-destruction's delay, and the hold-back's return to
// the monster's own AI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "AiKit.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkGroups.h"
#include "VqGame/MONSTER/Monster.h"

namespace {

// Values of dwMode that the expectations compare with. kA1 also goes into the row as the mode of
// skill slot 1 in the guard test, so a cast there shows up as kA1.
constexpr u32 kDeath = 0, kNeutral = 1, kWalk = 2, kA1 = 4, kA2 = 5, kRun = 15;
// The number of the unit state that AiThinkFlee looks for: with it off, the think puts the monster
// back to AI state 0.
constexpr i32 kTakenOver = 56;
constexpr i32 kAny = -2;  // the next think is not checked
constexpr u32 kInteract = 1u << MONSTATS_FLAG_INTERACT;

class AiThinkGroups : public srvtest::AiThinkKit {
 protected:
  void SetUp() override {
    AiThinkKit::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before the fixture's units are used.
    if (HasFatalFailure()) return;
    Blank();
  }
  // From neutral with the given seed, last mode and value 1.
  void Run(AiThinkFn think, u32 seedLow, bool hit, i32 value1, bool inReach, i32 distance, i32 value3 = 0) {
    // The cases of a test share one monster, so mode, values, seed and last mode are all put back
    // before each think. Value 2 is 0 for each think run this way.
    Neutral(monster);
    Values(value1, 0, value3);
    SeedSet(&monster->tSeed, seedLow, 666);
    // Last mode 3 is what the thinks take as having just been hit; 1 is neutral.
    MonsterSetLastMode(monster, hit ? 3 : 1);
    // Distance 0 picks the near unit and anything else the far one. The number itself is handed
    // over as given, so one far unit serves for 6, 8 and 12 squares alike.
    ThinkAsIs(think, distance == 0 ? near : far, distance, inReach);
  }
  // The mode the think chose and, unless kAny, when it thinks next.
  void ExpectDecision(u32 mode, i32 nextThink) {
    EXPECT_EQ(monster->dwMode, mode);
    if (nextThink != kAny) {
      EXPECT_EQ(NextThink(monster), nextThink);
    }
  }
};

i64 SquaredSquares(Unit* a, Unit* b) {
  // The products are taken in 64 bits, and the square root is left out because the result is
  // compared with another squared distance.
  const i64 dx = UnitGetX(a) - UnitGetX(b), dy = UnitGetY(a) - UnitGetY(b);
  return dx * dx + dy * dy;
}

// Rolls out of 100 and out of 256, first and second draw.
auto First100(bool below, u32 n) {
  // Captures by copy, since the predicate outlives this call. It draws one number from the model:
  // First100(true, 95) accepts rolls 0 to 94 and First100(false, 95) accepts 95 to 99.
  // First100(true, 100) accepts any seed, which is how tests ask for one when the roll does not
  // matter.
  return [=](srvtest::SeedModel& s) { return (s.Below(100) < n) == below; };
}

// Seeds are picked on the first roll alone. The second attack has two chances, 95 in reach and 89
// out of reach, so a roll of 89 to 94 would strike from beside the target but wait when away from
// it. The waiting cases all think again after 10 frames.
TEST_F(AiThinkGroups, EachOverrideDecidesByItsChances) {
  struct Case {
    const char* what;
    AiThinkFn think;
    std::function<bool(srvtest::SeedModel&)> seed;
    bool interact;
    bool inReach;
    i32 distance;
    u32 mode;
    i32 nextThink;
  } cases[] = {
      {"second attack in reach", &AiThinkSecondAttack, First100(true, 95), false, true, 0, kA2, kAny},
      {"second attack misses its 95 %", &AiThinkSecondAttack, First100(false, 95), false, true, 0, kNeutral, 10},
      {"second attack walks in", &AiThinkSecondAttack, First100(true, 89), false, false, 6, kWalk, kAny},
      {"second attack waits past its 89 %", &AiThinkSecondAttack, First100(false, 89), false, false, 6, kNeutral, 10},
      {"induced swing in reach", &AiThinkSkillInduced, First100(false, 20), false, true, 0, kA1, kAny},
      {"an interacting class never swings", &AiThinkSkillInduced, First100(false, 20), true, true, 0, kNeutral, 10},
      {"induced wander on its 20 %", &AiThinkSkillInduced, First100(true, 20), false, false, 6, kWalk, kAny},
      {"induced idle out of reach", &AiThinkSkillInduced, First100(false, 20), false, false, 6, kNeutral, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag lives in the monster's row, which the cases share, so it is cleared as well as set.
    // Otherwise the induced wander would run with the flag of the case before it.
    if (c.interact) row->dwFlags |= kInteract;
    else row->dwFlags &= ~kInteract;
    Run(c.think, SeedWhere(c.seed), false, 0, c.inReach, c.distance);
    ExpectDecision(c.mode, c.nextThink);
  }
}

// Value 1 holds the frame of the death and 0 means that none is set yet. Here aip2 is the wait
// between thinks, aip3 the chance to walk and aip5 the delay, so a first think in reach at frame
// 100 stores 100 + 30 = 130.
TEST_F(AiThinkGroups, TheSelfDestructionWaitsItsDelayThenDies) {
  Aip(2, 7);
  Aip(5, 30);
  // A frame well above 0 keeps the moments around it, such as 99 in the last check, apart from the
  // 0 that stands for unset.
  m_game->nFrame = 100;
  const i32 now = m_game->nFrame;
  const u32 any = SeedWhere(First100(true, 100));
  struct Case {
    const char* what;
    i32 aip3;
    i32 value1;  // 0 unset, else frames from now
    bool inReach;
    u32 mode;
    i32 nextThink;
    i32 value1After;  // frames from now, 0 for unset
  } cases[] = {
      {"in reach it sets the moment", 0, 0, true, kNeutral, 7, 30},
      {"out of reach it walks on aip3", 100, 0, false, kWalk, kAny, 0},
      {"out of reach it waits without aip3", 0, 0, false, kNeutral, 7, 0},
      {"before the moment it waits", 100, 5, false, kNeutral, 7, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With 0 or 100 as the chance the roll cannot change the outcome, so any seed will do.
    Aip(3, c.aip3);
    // An offset of 0 is passed on as 0 and not as the current frame: 5 becomes 105, while 0 stays
    // unset.
    Run(&AiThinkDelayedSuicide, any, false, c.value1 ? now + c.value1 : 0, c.inReach, c.inReach ? 0 : 6);
    ExpectDecision(c.mode, c.nextThink);
    EXPECT_EQ(control->anValues[0], c.value1After ? now + c.value1After : 0);
  }
  // At the moment itself it still waits; once it has passed it goes into its
  // death aimed at the target.
  Run(&AiThinkDelayedSuicide, any, false, now, true, 0);
  // Moment 100 at frame 100 still waits, so the comparison is strict; with moment 99 the same
  // think ends in kDeath.
  EXPECT_EQ(monster->dwMode, kNeutral);
  EXPECT_EQ(NextThink(monster), 7);
  Run(&AiThinkDelayedSuicide, any, false, now - 1, true, 0);
  EXPECT_EQ(monster->dwMode, kDeath);
}

TEST_F(AiThinkGroups, HoldingBackEndsWhenHitOrCloseAndWandersOtherwise) {
  // A first byte below 77 of 256, about 30 %, starts the short wander.
  const u32 wander = SeedWhere([](srvtest::SeedModel& s) { return s.Below(256) < 77; });
  // The && fixes the order of the draws: the second byte is drawn after the first has come out at
  // 77 or more, as in the think. A second byte below 26, about 10 %, clears value 1.
  const u32 clear = SeedWhere([](srvtest::SeedModel& s) { return s.Below(256) >= 77 && s.Below(256) < 26; });
  const u32 keep = SeedWhere([](srvtest::SeedModel& s) { return s.Below(256) >= 77 && s.Below(256) >= 26; });
  struct Case {
    const char* what;
    u32 seed;
    bool hit;
    i32 distance;
    // Value 1 tells whether the first wander has been made. At distance 12 a 0 leads to a walk
    // without regard to the byte rolls and sets it to 1; with 1 already there the same distance
    // goes through the two rolls.
    i32 value1;
    i32 stateAfter;
    u32 mode;
    i32 nextThink;
    i32 value1After;
  } cases[] = {
      {"just hit", keep, true, 8, 0, 0, kNeutral, 10, 0},
      {"the target within 4", keep, false, 3, 1, 0, kNeutral, 10, 0},
      {"far: a first wander near the target", keep, false, 12, 0, 2, kWalk, kAny, 1},
      {"near enough: a short wander", wander, false, 8, 1, 2, kWalk, kAny, 1},
      {"the second byte clears value 1", clear, false, 8, 1, 2, kNeutral, 10, 0},
      {"else value 1 stays", keep, false, 8, 1, 2, kNeutral, 10, 1},
      {"far with value 1 set rolls as near", keep, false, 12, 1, 2, kNeutral, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The state is assigned anew because the first two cases end it. It has to come before Run,
    // since going into a state can write the values itself, as state 3 does in the formation
    // tests, and Run then sets the ones the case wants.
    MonsterAIAssignOwn(m_game, monster, 2);
    ASSERT_EQ(control->nState, 2);
    Run(&AiThinkHoldBack, c.seed, c.hit, c.value1, false, c.distance);
    EXPECT_EQ(control->nState, c.stateAfter);
    ExpectDecision(c.mode, c.nextThink);
    EXPECT_EQ(control->anValues[0], c.value1After);
  }
}

TEST_F(AiThinkGroups, AFleeingMonsterRunsWhileItsTargetIsWithinTheLimit) {
  const u32 any = SeedWhere(First100(true, 100));
  // A foe 8 squares off on a side whose far side has floor 30 squares on.
  Unit* foe = nullptr;
  // Tries the four sides in turn. The product is taken before the division, so 8 * 30 / 8 gives
  // the full 30 squares on the opposite side, where 30 / 8 first would give 24. A side without a
  // room there, or where no unit can be put, is passed over.
  for (auto [dx, dy] : {std::pair{8, 0}, {-8, 0}, {0, 8}, {0, -8}}) {
    if (!DungeonFindRoomInAct(m_game->apActs[0], x - dx * 30 / 8, y - dy * 30 / 8)) continue;
    if ((foe = At(dx, dy)) != nullptr) break;
  }
  ASSERT_NE(foe, nullptr);
  // Taken before any flight, as the mark that the flight's end point has to beat; 64 for a foe
  // exactly 8 squares off.
  const i64 before = SquaredSquares(monster, foe);
  // Run 9 over velocity 6: half as fast again while it flees.
  row->nRun = 9;
  row->nVelocity = 6;
  struct Case {
    const char* what;
    bool takenOver;
    bool interact;
    // Value 1 is the distance up to which it flees, with 0 standing for 30, so 30 still flees and
    // 31 waits. Value 3 becomes 1 with the first flight, and from then on a target in reach may be
    // struck. A limit of 5 with the foe at 8 waits at once and leaves value 3 at 0.
    i32 value1, value3;
    bool inReach;
    i32 distance;
    bool moves;  // walks or runs away
    // The 0 in the moving rows is a filler that is never compared; it does not mean kDeath there.
    u32 mode;    // when it does not move
    i32 stateAfter;
    i32 nextThink;
    i32 value3After;
  } cases[] = {
      {"the curse has ended", false, false, 0, 0, false, 8, false, kNeutral, 0, 1, 0},
      {"first flight", true, false, 0, 0, false, 8, true, 0, 11, kAny, 1},
      {"value 1 0 flees within 30", true, false, 0, 1, false, 30, true, 0, 11, kAny, 1},
      {"value 1 0 stops beyond 30", true, false, 0, 1, false, 31, false, kNeutral, 11, 10, 1},
      {"its own limit", true, false, 5, 0, false, 8, false, kNeutral, 11, 10, 0},
      {"later in reach it strikes", true, false, 0, 1, true, 0, false, kA1, 11, kAny, 1},
      {"an interacting class keeps fleeing", true, true, 0, 1, true, 0, true, 0, 11, kAny, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.interact) row->dwFlags |= kInteract;
    else row->dwFlags &= ~kInteract;
    MonsterAIAssignOwn(m_game, monster, 11);
    ASSERT_EQ(control->nState, 11);
    UnitSetState(monster, kTakenOver, c.takenOver ? 1 : 0);
    // The strike needs the unit that stands beside the monster. The interacting class is told it
    // is in reach too but must run, so it gets the foe, whose far side is known to have floor.
    Unit* from = c.inReach && !c.moves ? near : foe;
    // Set up by hand and not through Run, which would choose the unit from the distance and could
    // not use the foe.
    Neutral(monster);
    Values(c.value1, 0, c.value3);
    SeedSet(&monster->tSeed, any, 666);
    ThinkAsIs(&AiThinkFlee, from, c.distance, c.inReach);
    if (c.moves) {
      // Either mode counts as fleeing; the direction and the speed are checked on their own below.
      EXPECT_TRUE(monster->dwMode == kWalk || monster->dwMode == kRun) << "mode " << monster->dwMode;
      // Away from the target along the row.
      const auto* path = static_cast<const UnitPath*>(monster->hPath);
      ASSERT_NE(path, nullptr);
      // Measures from the foe to where the path leads, not to where the monster stands, because
      // the think has only started the move.
      const i64 dx = PathGetTargetX(path) - UnitGetX(foe), dy = PathGetTargetY(path) - UnitGetY(foe);
      EXPECT_GT(dx * dx + dy * dy, before) << "it heads away from the foe";
      const MonsterModeRecord* rec = MonsterGetModeRecord(monster);
      ASSERT_NE(rec, nullptr);
      // 9 / 6 is 1.5, which is a bonus of 50 percent.
      EXPECT_EQ(rec->nSpeedBonus, 50) << "the run bonus outlasts the walk-away's own distance";
    } else {
      EXPECT_EQ(monster->dwMode, c.mode);
    }
    EXPECT_EQ(control->nState, c.stateAfter);
    if (c.nextThink != kAny) {
      EXPECT_EQ(NextThink(monster), c.nextThink);
    }
    EXPECT_EQ(control->anValues[2], c.value3After);
  }
  // The last case leaves the state on, so it is taken off again.
  UnitSetState(monster, kTakenOver, 0);
}

TEST_F(AiThinkGroups, TheStrikerFollowsItsOwnChancesWithoutAnOrder) {
  struct Case {
    const char* what;
    // aip2 has two uses in reach. When the aip1 roll fails it is the wait in frames, 7 in the
    // first case; when that roll succeeds it is the chance of attack 2, so 100 gives kA2 and 0
    // gives kA1.
    i32 aip[4];
    bool inReach;
    u32 mode;
    i32 nextThink;
  } cases[] = {
      {"in reach it waits on aip1", {0, 7, 0, 0}, true, kNeutral, 7},
      {"then attack 2 below aip2", {100, 100, 0, 0}, true, kA2, kAny},
      {"else attack 1", {100, 0, 0, 0}, true, kA1, kAny},
      {"out of reach it walks on aip3", {0, 0, 100, 11}, false, kWalk, kAny},
      {"else it waits aip4", {0, 0, 0, 11}, false, kNeutral, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The array counts from 0 and Aip from 1.
    for (i32 i = 0; i < 4; ++i) Aip(i + 1, c.aip[i]);
    Think(&AiThinkCommandedStriker, c.inReach, c.inReach ? 0 : 6);
    ExpectDecision(c.mode, c.nextThink);
  }
}

TEST_F(AiThinkGroups, AStrikersOrderHoldsUntilItsFrameAndWhileItsUnitLives) {
  // Chances that would keep it waiting without an order.
  Aip(2, 7);
  // This is the wait out of reach without an order, so a next think after 11 frames shows that the
  // order was not followed.
  Aip(4, 11);
  m_game->nFrame = 100;
  Unit* mark = At(0, 5);
  ASSERT_NE(mark, nullptr);
  struct Case {
    const char* what;
    // The order holds while its frame lies ahead: at frame 100 an offset of 20 gives 120 and is
    // obeyed, and an offset of 0 gives 100, which already counts as over.
    i32 until;  // frames from now
    bool markDead;
    bool obeys;
  } cases[] = {
      {"a live order", 20, false, true},
      {"an order whose frame has come", 0, false, false},
      {"an order naming a dead unit", 20, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Mode 12 is what the think takes for a dead monster. It is written straight into the unit, so
    // no dying has to be played through.
    mark->dwMode = c.markDead ? 12 : kNeutral;
    // An order that is obeyed stays with the monster, so the next case would find the old one
    // without this.
    AiGeneralRemoveAllCommands(m_game, monster);
    AiCommand rec{};
    // Command 1 carries the type and id of the unit to go for and then the frame at which the
    // order ends.
    rec.dwId = 1;
    rec.adwParams[0] = UNIT_MONSTER;
    rec.adwParams[1] = mark->dwUnitId;
    rec.adwParams[2] = static_cast<u32>(m_game->nFrame + c.until);
    AiGeneralPushCommand(m_game, monster, &rec);
    Think(&AiThinkCommandedStriker, false, 6);
    if (c.obeys) {
      EXPECT_NE(monster->dwMode, kNeutral);
      const auto* path = static_cast<const UnitPath*>(monster->hPath);
      ASSERT_NE(path, nullptr);
      // Having left neutral is not enough, since it could be moving at the far target of the
      // think; the path has to name the marked unit.
      EXPECT_EQ(PathGetTargetUnit(path), mark);
      EXPECT_NE(AiGeneralGetCurrentCommand(monster), nullptr) << "the order stays while it holds";
    } else {
      EXPECT_EQ(monster->dwMode, kNeutral);
      EXPECT_EQ(NextThink(monster), 11);
      EXPECT_EQ(AiGeneralGetCurrentCommand(monster), nullptr) << "a spent order is dropped";
    }
  }
  mark->dwMode = kNeutral;
}

TEST_F(AiThinkGroups, ARememberedTargetHoldsWhileItsUnitLivesAndIsTheSearchsAnswer) {
  struct Case {
    const char* what;
    // The kind says under which type the id is looked up: 2 finds a monster, 1 with the same id
    // finds nothing, and 0 means that nothing is remembered.
    i32 kind;
    Unit* unit;
    bool dead;
    bool found;
  } cases[] = {
      {"a monster by its id", 2, far, false, true},
      {"a monster that died is forgotten", 2, far, true, false},
      {"the id under the wrong type finds nothing", 1, far, false, false},
      {"nothing remembered", 0, far, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.unit->dwMode = c.dead ? 12 : kNeutral;
    // Set afresh for each case, because a lookup that fails clears the kind.
    MonsterAISetRememberedTarget(monster, c.kind, c.unit->dwUnitId);
    Unit* got = nullptr;
    i32 d = 0;
    EXPECT_EQ(AiTaticsGetRememberedTarget(m_game, monster, 0, 0, &got, &d) != 0, c.found);
    EXPECT_EQ(got, c.found ? c.unit : nullptr);
    EXPECT_EQ(MonsterAIGetRememberedKind(monster), c.found ? c.kind : 0) << "a failed kind is cleared";
    if (c.found) {
      // The monster's own search answers with it, though it is a friend.
      u8 reach = 0;
      EXPECT_EQ(AiTaticsFindTarget(m_game, monster, control, &d, &reach), c.unit);
    }
  }
  far->dwMode = kNeutral;
  // Event 10 forgets it.
  MonsterAISetRememberedTarget(monster, 2, far->dwUnitId);
  // The last case left the kind at 0, so it is set again just before; the 0 that follows is then
  // the event's doing.
  MonsterEventDispatch(m_game, monster, 10, 0, 0);
  EXPECT_EQ(MonsterAIGetRememberedKind(monster), 0);
  // Going into flight keeps the path's target only for a class that switches its AI.
  auto* path = static_cast<UnitPath*>(monster->hPath);
  ASSERT_NE(path, nullptr);
  for (bool switches : {false, true}) {
    SCOPED_TRACE(switches ? "a switching class" : "a plain class");
    if (switches) row->dwFlags |= 1u << MONSTATS_FLAG_SWITCHAI;
    else row->dwFlags &= ~(1u << MONSTATS_FLAG_SWITCHAI);
    // Cleared in both passes, so a 2 afterwards can come only from the path's target.
    MonsterAISetRememberedTarget(monster, 0, 0);
    PathSetTargetUnit(path, far);
    MonsterAiThinkContext ctx = Context(far, 8, false);
    AiAssignRememberPathTarget(m_game, monster, &ctx);
    EXPECT_EQ(MonsterAIGetRememberedKind(monster), switches ? 2 : 0);
  }
  MonsterAISetRememberedTarget(monster, 0, 0);
}

TEST_F(AiThinkGroups, TheChaseFollowsThePathTargetAndEndsWithoutOne) {
  auto* path = static_cast<UnitPath*>(monster->hPath);
  ASSERT_NE(path, nullptr);
  MonsterAIAssignOwn(m_game, monster, 12);
  // Without a path target it goes back to its own AI at the next frame.
  PathSetTargetUnit(path, nullptr);
  Neutral(monster);
  // The think is given no target and is told that nothing is in reach. The strike at the near unit
  // below therefore shows that it takes the unit from the path and judges the reach itself.
  MonsterAiThinkContext ctx = Context(nullptr, 0, false);
  AiThinkChasePathTarget(m_game, monster, &ctx);
  EXPECT_EQ(control->nState, 0);
  EXPECT_EQ(NextThink(monster), 1);
  struct Case {
    const char* what;
    Unit* chased;
    // Value 1 is 0 on the first think, which walks and sets it to 1; a strike is tried on the
    // later ones.
    i32 value1;
    u32 mode;
    i32 value1After;
  } cases[] = {
      {"the first think walks straight at it", far, 0, kWalk, 1},
      {"later it strikes one in reach", near, 1, kA1, 1},
      {"later it keeps walking", far, 1, kWalk, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MonsterAIAssignOwn(m_game, monster, 12);
    Neutral(monster);
    Values(c.value1, 0, 0);
    PathSetTargetUnit(path, c.chased);
    ctx = Context(nullptr, 0, false);
    AiThinkChasePathTarget(m_game, monster, &ctx);
    EXPECT_EQ(monster->dwMode, c.mode);
    EXPECT_EQ(control->nState, 12);
    EXPECT_EQ(control->anValues[0], c.value1After);
  }
}

TEST_F(AiThinkGroups, TheGuardMakesItsPostAndCastsAlongItsRoute) {
  row->wSkill[0] = static_cast<u16>(KitSkill());
  row->nSkillMode[0] = kA1;
  m_game->nFrame = 1000;
  // With the commands gone, a command 10 found after the think must be the one the think made.
  AiGeneralRemoveAllCommands(m_game, monster);
  // At its post with no target in its area it waits.
  Neutral(monster);
  Values(0, 0, 0);
  MonsterAiThinkContext ctx = Context(nullptr, 0, false);
  AiThinkGuardPost(m_game, monster, &ctx);
  // Command 10 keeps the post, with x and y as its first two parameters.
  const AiCommand* home = AiGeneralFindCommand(monster, 10, 0);
  ASSERT_NE(home, nullptr) << "the post is where it stood";
  EXPECT_EQ(static_cast<i32>(home->adwParams[0]), x);
  EXPECT_EQ(static_cast<i32>(home->adwParams[1]), y);
  EXPECT_EQ(monster->dwMode, kNeutral);
  EXPECT_EQ(NextThink(monster), 10);
  // A route of two points: one cast at each, then nothing until 700 frames pass.
  PresetUnitPathPoint points[2] = {{0, x + 3, y}, {0, x, y + 3}};
  PresetUnitPath route{2, points};
  // The points are locals of this test, so the control gets a copy from the game's pool.
  // AiGeneralFreeHandedOver gives it back at the end.
  control->pHandedOver = PresetCopyPath(m_game->pMemPool, &route);
  ASSERT_NE(control->pHandedOver, nullptr);
  struct Step {
    i32 frame;
    i32 cast;  // 1 cast, 0 none
    i32 indexAfter;
  } steps[] = {{1000, 1, 1}, {1001, 1, 2}, {1002, 0, 2}, {1701, 1, 1}};
  // Set once before the loop, because each step goes on from the index and frame the step before
  // it left.
  Values(0, 1000, 0);
  for (const Step& st : steps) {
    SCOPED_TRACE(st.frame);
    m_game->nFrame = st.frame;
    // Back to neutral for each step, so that kA1 can come only from the cast of this step.
    Neutral(monster);
    ctx = Context(far, 8, false);
    EXPECT_EQ(AiPathSkillStep(m_game, monster, &ctx), st.cast);
    EXPECT_EQ(control->anValues[0], st.indexAfter);
    if (st.cast) {
      EXPECT_EQ(monster->dwMode, kA1);
      EXPECT_EQ(control->anValues[1], st.frame);
    }
  }
  AiGeneralFreeHandedOver(m_game, control);
}

TEST_F(AiThinkGroups, PickingASkillTakesSlotThreeOrFiveInTheSeedsOrder) {
  const i32 skill = KitSkill();
  // The first draw out of 2 decides which slot is tried first. When that slot is empty the other
  // one is taken, as the two cases with a single skill show.
  const u32 threeFirst = SeedWhere([](srvtest::SeedModel& s) { return s.Below(2) == 0; });
  const u32 fiveFirst = SeedWhere([](srvtest::SeedModel& s) { return s.Below(2) == 1; });
  struct Case {
    const char* what;
    bool has3, has5;
    u32 seed;
    i32 slot;
  } cases[] = {
      {"both, three first", true, true, threeFirst, 3},
      {"both, five first", true, true, fiveFirst, 5},
      {"only five", false, true, threeFirst, 5},
      {"only three", true, false, fiveFirst, 3},
      {"neither", false, false, threeFirst, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Slots are counted from 1 and the array from 0, so slot 3 is wSkill[2]. 0xFFFF marks an empty
    // slot.
    row->wSkill[2] = c.has3 ? static_cast<u16>(skill) : 0xFFFF;
    row->wSkill[4] = c.has5 ? static_cast<u16>(skill) : 0xFFFF;
    // Filled with 7 so that the zeros expected below must have been written by the call and cannot
    // be left over.
    Values(7, 7, 7);
    SeedSet(&monster->tSeed, c.seed, 666);
    MonsterAiThinkContext ctx = Context(far, 8, false);
    AiAssignPickSkill(m_game, monster, &ctx);
    EXPECT_EQ(control->anValues[1], c.slot);
    EXPECT_EQ(control->anValues[2], 0);
  }
  // A summoned caster without its state or owner goes back to its own AI.
  MonsterAIAssignOwn(m_game, monster, 16);
  Neutral(monster);
  MonsterAiThinkContext ctx = Context(far, 8, false);
  AiThinkSummonedTribeCaster(m_game, monster, &ctx);
  EXPECT_EQ(control->nState, 0);
  EXPECT_EQ(NextThink(monster), 1);
}

// A leader (the husk) with one follower 3 east and 1 south of it.
class AiThinkGroupsFormation : public AiThinkGroups {
 protected:
  void SetUp() override {
    AiThinkGroups::SetUp();
    if (HasFatalFailure()) return;
    follower = At(3, 1);
    ASSERT_NE(follower, nullptr);
    // The leader is its own owner, with a 1 where the follower has 0. The tie is then made from
    // both ends: the follower names the leader, and the leader takes the follower on.
    AiGeneralSetOwner(m_game, monster, monster->dwUnitId, UNIT_MONSTER, 1, 0);
    AiGeneralSetOwner(m_game, follower, monster->dwUnitId, UNIT_MONSTER, 0, 0);
    AiGeneralAddFollower(m_game, monster, follower);
  }
  MonsterAiControl* Of(Unit* u) { return AiGeneralGetControl(u); }
  void ThinkOf(AiThinkFn think, Unit* u, i32 distance) {
    Neutral(u);
    MonsterAiThinkContext c = Context(far, distance, false);
    // Context is not told who is thinking, so the control is set to that of u; a follower's think
    // would otherwise work on a control that is not its own.
    c.pControl = Of(u);
    think(m_game, u, &c);
  }
  void Order(Unit* u, u32 id, i32 px, i32 py) {
    // Puts an order with a point on the unit. Coordinates pass through u32 and come back unchanged
    // when cast to i32, negative ones included.
    AiCommand rec{};
    rec.dwId = id;
    rec.adwParams[0] = static_cast<u32>(px);
    rec.adwParams[1] = static_cast<u32>(py);
    AiGeneralPushCommand(m_game, u, &rec);
  }
  Unit* follower = nullptr;
};

TEST_F(AiThinkGroupsFormation, TheOffsetIsTakenFromTheLeaderAndTheLeaderDrawsItsLeg) {
  srvtest::SeedModel model{1234, 666};
  // Has to come before the leader is assigned, because that draws the leg: value 3 is the first
  // roll out of 100 from this seed, and the model makes the same draw below.
  SeedSet(&monster->tSeed, 1234, 666);
  MonsterAIAssignOwn(m_game, monster, 3);
  MonsterAIAssignOwn(m_game, follower, 3);
  // The offset is the follower's place less the leader's, kept in values 1 and 2. The leader has
  // none.
  EXPECT_EQ(Of(follower)->anValues[0], 3);
  EXPECT_EQ(Of(follower)->anValues[1], 1);
  EXPECT_EQ(Of(monster)->anValues[0], 0);
  EXPECT_EQ(Of(monster)->anValues[2], static_cast<i32>(model.Below(100)));
  // A monster whose leader has gone keeps its state for a think to send back.
  AiGeneralLeaveLeader(follower);
  MonsterAIAssignOwn(m_game, follower, 3);
  EXPECT_EQ(Of(follower)->nState, 3);
  ThinkOf(&AiThinkFormation, follower, 8);
  EXPECT_EQ(Of(follower)->nState, 0);
  EXPECT_EQ(NextThink(follower), 10);
}

TEST_F(AiThinkGroupsFormation, AFollowerWalksToTheLeadersPointPlusItsOffset) {
  MonsterAIAssignOwn(m_game, follower, 3);
  ThinkOf(&AiThinkFormation, follower, 8);
  EXPECT_EQ(follower->dwMode, kNeutral) << "no order: it waits";
  EXPECT_EQ(NextThink(follower), 15);
  // The leader's point plus (3, 1) is the square east of its own.
  Order(follower, 2, x + 1, y);
  // With the leader at (x, y) the follower stands at (x + 3, y + 1). The ordered point (x + 1, y)
  // plus (3, 1) is (x + 4, y + 1), one square from it.
  ThinkOf(&AiThinkFormation, follower, 8);
  EXPECT_EQ(follower->dwMode, kWalk);
  EXPECT_EQ(AiGeneralGetCurrentCommand(follower), nullptr) << "the order is used up";
  // Command 8 sends it off on its own.
  Order(follower, 8, 0, 0);
  ThinkOf(&AiThinkFormation, follower, 8);
  EXPECT_EQ(Of(follower)->nState, 0);
  EXPECT_EQ(AiGeneralGetOwner(m_game, follower), nullptr);
}

TEST_F(AiThinkGroupsFormation, AHitLeaderOrADeadFollowerBreaksTheFormation) {
  for (bool hit : {true, false}) {
    SCOPED_TRACE(hit ? "the leader is hit" : "a follower is dead");
    // The first pass breaks the formation, so the leader's ownership is set up again for the
    // second.
    AiGeneralSetOwner(m_game, monster, monster->dwUnitId, UNIT_MONSTER, 1, 0);
    // Takes away the command 8 of the first pass, which would otherwise satisfy the check of the
    // second.
    AiGeneralRemoveAllCommands(m_game, follower);
    Unit* other = At(0, 2);
    ASSERT_NE(other, nullptr);
    AiGeneralSetOwner(m_game, other, monster->dwUnitId, UNIT_MONSTER, 0, 0);
    AiGeneralAddFollower(m_game, monster, other);
    MonsterAIAssignOwn(m_game, monster, 3);
    Neutral(monster);
    if (hit) MonsterSetLastMode(monster, 3);
    else other->dwMode = 12;
    MonsterAiThinkContext c = Context(far, 8, false);
    AiThinkFormation(m_game, monster, &c);
    EXPECT_EQ(control->nState, 0);
    EXPECT_EQ(NextThink(monster), 10);
    const AiCommand* order = AiGeneralGetCurrentCommand(follower);
    ASSERT_NE(order, nullptr) << "the followers are told";
    EXPECT_EQ(order->dwId, 8u);
  }
}

TEST_F(AiThinkGroupsFormation, ThePatrollingLeaderTakesItsLegAndTellsTheFollowers) {
  // A first roll of 30 or more is the one that sends the leader along its leg.
  const u32 walk = SeedWhere(First100(false, 30));
  struct Case {
    const char* what;
    // Value 3 is raised by one and its quarter of 100 gives the leg: 24 becomes 25 and goes east,
    // 49 becomes 50 and goes south. A result outside 0 to 99 becomes 0 and is not wrapped: 150
    // would leave 51, south, as a remainder, but the leader goes north.
    i32 value3;
    i32 dx, dy;  // the leg's direction
    i32 value3After;
  } cases[] = {
      {"north", 0, 0, -1, 1},
      {"east", 24, 1, 0, 25},
      {"south", 49, 0, 1, 50},
      {"west", 74, -1, 0, 75},
      {"north again after 99", 99, 0, -1, 0},
      {"north from a value below 0", -96, 0, -1, 0},
      {"north from a value past 99", 150, 0, -1, 0},
  };
  i32 walked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AiGeneralRemoveAllCommands(m_game, follower);
    Neutral(monster);
    Values(0, 0, c.value3);
    SeedSet(&monster->tSeed, walk, 666);
    MonsterAiThinkContext ctx = Context(far, 8, false);
    AiThinkFormation(m_game, monster, &ctx);
    if (monster->dwMode != kWalk) {
      // A refused leg moves on to the next one.
      EXPECT_EQ(control->anValues[2], (c.value3After + 25) % 100);
      continue;
    }
    EXPECT_EQ(control->anValues[2], c.value3After);
    ++walked;
    // The followers are sent five squares along the leg, at most 9 aside.
    const AiCommand* order = AiGeneralGetCurrentCommand(follower);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->dwId, 2u);
    const i32 tx = static_cast<i32>(order->adwParams[0]), ty = static_cast<i32>(order->adwParams[1]);
    // Multiplying by the leg's sign makes the five squares positive either way: for west, -5 * -1
    // is 5.
    EXPECT_EQ(c.dx ? (tx - x) * c.dx : (ty - y) * c.dy, 5);
    EXPECT_LE(std::abs(c.dx ? ty - y : tx - x), 9);
  }
  // Refused legs skip the checks on the order, so at least three of the seven cases must really
  // have walked for the test to mean anything.
  EXPECT_GT(walked, 2) << "the maze's entry leaves room for most legs";
}

TEST_F(AiThinkGroupsFormation, LeavingTheGroupWaitsWhileTheTargetIsFar) {
  struct Case {
    const char* what;
    bool disband;
    // The limit lies between 19 and 20 squares: at 19 it leaves, at 20 it stays. An order to
    // disband is followed even at 30, and then the followers are told nothing.
    i32 distance;
    bool leaves;
    bool tells;
  } cases[] = {
      {"far target: it stays", false, 20, false, false},
      {"near target: it leaves and tells", false, 19, true, true},
      {"ordered to disband", true, 30, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leaving clears the owner, so the leader is made its own owner again for the case after it.
    AiGeneralSetOwner(m_game, monster, monster->dwUnitId, UNIT_MONSTER, 1, 0);
    AiGeneralRemoveAllCommands(m_game, follower);
    MonsterAIAssignOwn(m_game, monster, 9);
    if (c.disband) Order(monster, 8, 0, 0);
    Neutral(monster);
    MonsterAiThinkContext ctx = Context(far, c.distance, false);
    AiThinkLeaveGroup(m_game, monster, &ctx);
    EXPECT_EQ(control->nState, c.leaves ? 0 : 9);
    EXPECT_EQ(AiGeneralGetOwner(m_game, monster) == nullptr, c.leaves);
    // Whether it stays or leaves, it thinks again after the same 10 frames.
    EXPECT_EQ(NextThink(monster), 10);
    const AiCommand* told = AiGeneralGetCurrentCommand(follower);
    EXPECT_EQ(told != nullptr && told->dwId == 8u, c.tells);
  }
}

}  // namespace
