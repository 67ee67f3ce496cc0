// The AI's tactic steps: distances between units and to points, the point a
// monster keeps its distance at, think scheduling, the walk away along one
// axis, runs carried out as walks, the scan kinds' callbacks, the movement
// distance from table data, the refused move's flags and a monster taken
// over by a skill or event.
#include <gtest/gtest.h>

#include "AiKit.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/SKILLS/SkillServices.h"

namespace {

using srvtest::AiKit;
using AiTatics = AiKit;

TEST_F(AiTatics, DistancesCountSquaresLessTheFootprint) {
  ASSERT_EQ(UnitGetSizeX(monster), 2);
  // Unit to unit: the differences less the first unit's width.
  const i32 units[][3] = {{2, 0, 0}, {8, 0, 6}, {5, 4, 4}, {0, 6, 4}};
  for (const auto& c : units) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1]);
    Unit* other = At(c[0], c[1]);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(AiTaticsGetUnitDistance(monster, other), c[2]);
  }
  // To a point: plain, and less half the width and one.
  const i32 points[][4] = {{10, 4, 12, 9}, {0, 0, 0, 0}, {-3, 7, 8, 5}, {1, 1, 1, 0}};
  for (const auto& c : points) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1]);
    EXPECT_EQ(AiTaticsGetPointDistance(monster, x + c[0], y + c[1]), c[2]);
    EXPECT_EQ(AiTaticsGetDistanceToPoint(monster, x + c[0], y + c[1]), c[3]);
    EXPECT_EQ(AiTaticsGetPathDistanceToPoint(monster, x + c[0], y + c[1]), c[2]);
  }
}

TEST_F(AiTatics, KeepingADistanceMovesAlongTheLine) {
  const struct {
    const char* what;
    i32 ux, uy, d, maxStep, wanted;
    bool moves;
    i32 x, y;
  } cases[] = {
      {"toward, the whole way", 10, 0, 10, 12, 0, true, 10, 0},
      {"toward, at most the step", 10, 0, 10, 3, 0, true, 3, 0},
      {"away", 2, 0, 2, 12, 5, true, -3, 0},
      {"diagonal, raised to the length", 4, 4, 6, 5, 0, true, 3, 3},
      {"toward on one axis", 0, -9, 9, 4, 1, true, 0, -4},
      {"already at the distance", 6, 0, 6, 5, 6, false, 0, 0},
      {"no step allowed", 6, 0, 6, 0, 1, false, 0, 0},
      {"on the same square", 0, 0, 3, 5, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    i32 px = 0, py = 0;
    EXPECT_EQ(AiTaticsKeepDistancePoint(0, 0, c.ux, c.uy, c.d, c.maxStep, c.wanted, &px, &py), c.moves);
    if (c.moves) {
      EXPECT_EQ(px, c.x);
      EXPECT_EQ(py, c.y);
    }
  }
  // Nothing to move asks for no mode.
  EXPECT_EQ(AiTaticsKeepDistance(m_game, monster, 2, monster, 5, 0), 0);
  EXPECT_EQ(monster->dwMode, 1u);
}

TEST_F(AiTatics, ThinksAreScheduledReplacedOrKept) {
  AiTaticsIdle(m_game, monster, 0);
  EXPECT_EQ(monster->dwMode, 1u);
  EXPECT_EQ(NextThink(monster), 1);
  const struct {
    i32 pending, within, after;
  } cases[] = {{5, 20, 5}, {30, 20, 20}, {19, 20, 19}, {20, 20, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pending);
    AiTaticsThinkAfter(m_game, monster, c.pending);
    ASSERT_EQ(NextThink(monster), c.pending);
    AiTaticsThinkWithin(m_game, monster, c.within);
    EXPECT_EQ(NextThink(monster), c.after);
  }
}

TEST_F(AiTatics, AWalkAwayFromTheSameColumnMovesAlongTheRowOnly) {
  Unit* other = At(0, -3);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(AiTaticsWalkAway(m_game, monster, other, 6, 0), 0);
  EXPECT_EQ(monster->dwMode, 2u);
  auto* path = static_cast<UnitPath*>(monster->hPath);
  EXPECT_EQ(PathGetTargetX(path), x);
  EXPECT_EQ(PathGetTargetY(path), y + 6);
}

TEST_F(AiTatics, ARunInStateSixtyIsAWalk) {
  Unit* other = At(8, 0);
  ASSERT_NE(other, nullptr);
  for (bool walkOnly : {true, false}) {
    SCOPED_TRACE(walkOnly);
    Neutral(monster);
    UnitSetState(monster, 60, walkOnly ? 1 : 0);
    AiTaticsRunToUnitQuiet(m_game, monster, other);
    EXPECT_EQ(monster->dwMode, walkOnly ? 2u : 15u);
  }
}

i32 gCalls = 0;
i32 Counting(KGAMEDATA*, Unit*, Unit*, AiSearchRecord*) {
  ++gCalls;
  return 0;
}

TEST_F(AiTatics, AScanKindWithACallbackIgnoresTheCallers) {
  ASSERT_NE(At(3, 0), nullptr);
  const struct {
    i32 kind;
    bool callerCalled;
  } cases[] = {{0, true}, {1, true}, {3, false}, {12, false}, {-1, false}, {AI_SCAN_KINDS, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    gCalls = 0;
    AiSearchRecord s;
    s.nRange = 50;
    AiTaticsScanUnits(m_game, monster, &s, &Counting, c.kind);
    EXPECT_EQ(gCalls > 0, c.callerCalled);
  }
  // Kind 3 counts the friends within its range and keeps the nearest.
  Unit* second = At(6, 0);
  ASSERT_NE(second, nullptr);
  AiSearchRecord friends;
  friends.nRange = 50;
  AiTaticsScanUnits(m_game, monster, &friends, &Counting, 3);
  EXPECT_EQ(friends.nCount, 2);
  EXPECT_EQ(friends.pBest, SUnitFindUnit(m_game, UNIT_MONSTER, monster->dwUnitId + 1));
  // The nearest kin by squared distance.
  AiSearchRecord kin;
  AiTaticsScanUnits(m_game, monster, &kin, &MonsterAIFindNearestKinCallback, 0);
  EXPECT_EQ(kin.pBest, friends.pBest);
  EXPECT_EQ(kin.nBestSquared, 9);
}

TEST_F(AiTatics, AMovementDistanceFromTheTablesIsClamped) {
  AiTaticsSetMoveParamsFromData(monster, 0, 0, 500);
  EXPECT_EQ(MonsterGetModeRecord(monster)->nMaxDistance, 77);
  AiTaticsSetMoveParams(monster, 1, 0, 0);
  EXPECT_EQ(MonsterGetModeRecord(monster)->nPathKind, 7);
  EXPECT_HALTS(AiTaticsSetMoveParams(monster, 0, 0, 127));
}

TEST_F(AiTatics, ARefusedMoveKeepsItsFlags) {
  // A walk to the monster's own square has no step and is refused.
  ClearThinks(monster);
  EXPECT_EQ(AiTaticsMove(m_game, monster, nullptr, 2, x, y, 1, AI_MOVE_FLAG_WALK_REFUSED | AI_MOVE_FLAG_DROP_THINKS),
            0);
  EXPECT_TRUE(control->dwFlags & AI_FLAG_WALK_REFUSED);
  EXPECT_EQ(NextThink(monster), -1);
  // Flag 2 moves it on or idles 10 frames.
  EXPECT_EQ(AiTaticsMove(m_game, monster, nullptr, 2, x, y, 1, AI_MOVE_FLAG_WANDER), 0);
  EXPECT_TRUE(monster->dwMode == 2u || NextThink(monster) == 10);
}

// A skill's AI override asks the AI's own state test, but a monster of base
// class 492 in state 143 refuses every row.
TEST_F(AiTatics, AnOverrideFollowsTheStateTestButBase492InState143Refuses) {
  for (const bool refusing : {false, true}) {
    SCOPED_TRACE(refusing ? "base 492 in state 143" : "the husk");
    row->wBaseId = static_cast<u16>(refusing ? 492 : cls);
    UnitSetState(monster, 143, refusing ? 1 : 0);
    for (const i32 r : {10, 11, 12, 19})
      EXPECT_EQ(SkillsCanOverrideMonsterAi(monster, r), refusing ? 0 : AiTaticsCanEnterState(monster, r)) << r;
  }
  UnitSetState(monster, 143, 0);
  EXPECT_EQ(SkillsCanOverrideMonsterAi(nullptr, 10), 0);
}

// Taken over: the state with the caster as its source, the caster as path
// target, AI state 11 and a think next frame; a monster that may not switch
// is left as it was (state 54 would halt the assignment).
TEST_F(AiTatics, ATakenOverMonsterTurnsOnItsCasterUnlessItMayNotSwitch) {
  Unit* caster = At(6, 0);
  ASSERT_NE(caster, nullptr);
  auto* data = static_cast<MonsterData*>(monster->uTypeData);
  const u32 switchBit = 1u << MONSTATS_FLAG_SWITCHAI;
  struct Case {
    const char* name;
    bool maySwitch, held, dead, noSwitchType;
    BOOL taken;
  };
  const Case cases[] = {
      {"class may not switch", false, false, false, false, 0}, {"held (state 54)", true, true, false, false, 0},
      {"dead", true, false, true, false, 0},
      {"type flag 10", true, false, false, true, 0},
      {"may switch", true, false, false, false, 1},  // last: it keeps the state
  };
  const i32 ownState = control->nState;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Neutral(monster);
    row->dwFlags = c.maySwitch ? row->dwFlags | switchBit : row->dwFlags & ~switchBit;
    UnitSetState(monster, 54, c.held ? 1 : 0);
    if (c.dead) monster->dwMode = 12;
    const u32 typeFlags = data->dwTypeFlags;
    if (c.noSwitchType) data->dwTypeFlags |= 0x400;
    EXPECT_EQ(AiTaticsSwitchStateOnEvent(m_game, caster, monster, 130, 20, 30), c.taken);
    EXPECT_EQ(UnitHasState(monster, 77), c.taken);
    if (c.taken) {
      EXPECT_EQ(control->nState, 11);
      EXPECT_EQ(PathGetTargetUnit(static_cast<UnitPath*>(monster->hPath)), caster);
      EXPECT_EQ(NextThink(monster), 1);
    } else {
      EXPECT_EQ(control->nState, ownState);
      EXPECT_EQ(NextThink(monster), -1);
    }
    data->dwTypeFlags = typeFlags;
    UnitSetState(monster, 54, 0);
    if (c.dead) monster->dwMode = 1;
  }
}

}  // namespace
