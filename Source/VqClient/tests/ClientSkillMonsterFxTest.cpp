// The monsters' skill starts on the client, over the kit's monster skill
// rows: the burrowed flags, the remembered point and counted variable, the
// used skill's flags, the plain shot at the target, the ring of eight and
// the rain of 64.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "ClientFxKit.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsMonFx.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqClient/GAME/Game.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"

namespace vqtest {
namespace {

// Checks the monsters' client skill slots by calling them on a monster or on the player and
// reading back client flags, skill variables, animation frames, collision marks and missiles. The
// first fixture works on any unit, with Use giving it a skill in use and Aim a point to shoot at;
// the second reshapes the row of the player's skill in use and borrows formulas by value. Whole
// animation frames are held shifted left by 8 bits, so tests write frame << 8 and read back >> 8.
// Table rows and units are changed in place, so each case resets the fields, flags or frames that
// it is about to check. Missile counts are running totals wherever the missiles are not removed
// first.
i32 SkillRow(const char* name) { return ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, name, 0); }

class ClientSkillMonsterFx : public ClientFxKit {
 protected:
  // The unit's used skill, its own attack record.
  Skill* Use(Unit* unit) {
    // Skill 0 is added when the unit lacks it. The result is null if that fails, and the used
    // skill is then left as it was, so callers check it.
    Skill* s = SkillsGetSkillByIdAndOwner(unit, 0, -1);
    if (!s) s = SkillsAddSkill(unit, 0);
    if (s) UnitSetUsedSkill(unit, s);
    return s;
  }
  // Takes a square on the map, not an offset from the unit. The target unit is dropped so that the
  // point is the target that slots see.
  void Aim(Unit* unit, i32 x, i32 y) {
    UnitPath* path = static_cast<UnitPath*>(unit->hPath);
    ASSERT_NE(path, nullptr);
    PathSetTargetUnit(path, nullptr);
    PathSetTargetCoords(path, x, y);
  }
};

TEST_F(ClientSkillMonsterFx, TheBurrowFlagsGoOnAndOffOnlyOnAMonster) {
  Unit* gnawer = Monster(40, 3);
  ASSERT_NE(gnawer, nullptr);
  struct Case {
    SkillCltFunc slot;
    // The three bits are expected to change together. Start 38 comes twice in a row to show that
    // repeating it does no harm, and once more after start 37 to show that the flags can come
    // back.
    bool under;
  } cases[] = {{SkillCltStart38, true}, {SkillCltStart38, true}, {SkillCltStart37, false}, {SkillCltStart38, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.slot(gnawer, 0, 1), 1);
    for (const u32 bit : {0x2u, 0x4u, 0x8u}) EXPECT_EQ(MonsterClientTestClientFlag(gnawer, bit) != 0, c.under) << bit;
    EXPECT_EQ(MonsterClientTestClientFlag(gnawer, 0x1), 0) << "the still flag is its own";
  }
  EXPECT_EQ(SkillCltStart37(m_player, 0, 1), 0);
  EXPECT_EQ(SkillCltStart38(m_player, 0, 1), 0);
}

TEST_F(ClientSkillMonsterFx, TheStartsFillTheUsedSkillsVariables) {
  Unit* m = Monster(41, 2);
  ASSERT_NE(m, nullptr);
  const i32 fall = SkillRow("kit_fall");
  ASSERT_GT(fall, 0);
  // The three refusals have to come before Use, since a used skill is exactly what they lack.
  EXPECT_EQ(SkillCltStart34(m, fall, 1), 0) << "no used skill";
  EXPECT_EQ(SkillCltStart40(m, fall, 1), 0) << "no used skill";
  EXPECT_EQ(SkillCltStart41(m, fall, 1), 0) << "no used skill";
  Skill* used = Use(m);
  ASSERT_NE(used, nullptr);
  Aim(m, m_x + 6, m_y + 1);
  EXPECT_EQ(SkillCltStart34(m, fall, 1), 1);
  EXPECT_EQ(SkillsGetSkillVar1(used), m_x + 6);
  EXPECT_EQ(SkillsGetSkillVar2(used), m_y + 1);
  // kit_fall's cltcalc1 is 10.
  EXPECT_EQ(SkillCltStart40(m, fall, 1), 1);
  // Start 40 writes over variable 1, where start 34 had put the target's x, so the remembered
  // point is checked before this call.
  EXPECT_EQ(SkillsGetSkillVar1(used), 10);
  // All three low flags are set first so that the 0 read afterwards shows they were cleared.
  SkillsSetFlags(used, 0x7);
  EXPECT_EQ(SkillCltStart41(m, fall, 1), 1);
  EXPECT_EQ(SkillsGetFlags(used), 0u);
  UnitSetUsedSkill(m, nullptr);
}

TEST_F(ClientSkillMonsterFx, ThePlainShotFliesAtTheTargetWhenItHasAMissile) {
  Unit* m = Monster(42, 2);
  ASSERT_NE(m, nullptr);
  const i32 trail = SkillRow("kit_trail");
  ASSERT_GT(trail, 0);
  // The row number is kept in a local because the field is set to -1 further down, while the count
  // still has to look for this missile.
  const i32 spark = DataTablesGetSkillsRecord(trail)->nCltmissilea;
  ASSERT_GE(spark, 0);
  Aim(m, m_x + 8, m_y);
  EXPECT_EQ(SkillCltStart43(m, trail, 1), 1);
  ASSERT_EQ(Count(spark), 1);
  UnitPath* path = static_cast<UnitPath*>(MissilesOf(spark)[0]->hPath);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(PathGetTargetX(path), m_x + 8);
  DataTablesGetSkillsRecord(trail)->nCltmissilea = -1;
  EXPECT_EQ(SkillCltStart43(m, trail, 1), 0) << "no missile";
  EXPECT_EQ(Count(spark), 1);
}

// The kit's formulas are compiled once; a row borrows another row's to get
// a known value (kit_fall: aurarangecalc 1, cltcalc1 10, cltcalc2 4,
// cltcalc3 2).
TEST_F(ClientSkillMonsterFx, TheRingOfEightAndItsSecondRing) {
  const i32 trail = SkillRow("kit_trail"), fall = SkillRow("kit_fall");
  ASSERT_GT(trail, 0);
  ASSERT_GT(fall, 0);
  SkillsRecord* r = DataTablesGetSkillsRecord(trail);
  const SkillsRecord* f = DataTablesGetSkillsRecord(fall);
  const i32 spark = r->nCltmissilea;
  ASSERT_GE(spark, 0);
  Still(Plain(spark));
  Unit* m = Monster(43, 2);
  ASSERT_NE(m, nullptr);
  struct Case {
    const char* what;
    // The second ring takes entry 1 and every step after it below 16, on top of the first ring's
    // 8. Step 2 adds 8 entries for 16 in all, step 4 adds 4 for 12 and step 10 adds 2 for 10.
    i32 secondStep;  // the formula calc2 borrows
    i32 made;
  } cases[] = {
      {"a step below 2 makes no second ring", f->nAurarangecalc, 8},
      {"step 2: the odd entries", f->nCltcalc3, 16},
      {"step 4: 1, 5, 9, 13", f->nCltcalc2, 12},
      {"step 10: 1 and 11", f->nCltcalc1, 10},
  };
  for (const Case& c : cases) {
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    // The mark is taken off each round, or the one left by the round before would satisfy the
    // check below.
    m->dwFlags &= ~0x40u;
    // These fields hold formula numbers, not values, so copying kit_fall's number is enough to get
    // its result.
    r->nCalc1 = f->nCltcalc2;
    r->nCalc2 = c.secondStep;
    EXPECT_EQ(SkillCltDo55(m, trail, 1), 1) << c.what;
    EXPECT_EQ(Count(spark), c.made) << c.what;
    EXPECT_NE(m->dwFlags & 0x40u, 0u) << c.what << ": the action frame that fired is marked on the unit";
  }
  r->nCltmissilea = -1;
  EXPECT_EQ(SkillCltDo55(m, trail, 1), 0) << "no missile";
}

TEST_F(ClientSkillMonsterFx, TheRainFallsSixtyFourFromOneHundredTwenty) {
  const i32 trail = SkillRow("kit_trail");
  ASSERT_GT(trail, 0);
  const i32 spark = DataTablesGetSkillsRecord(trail)->nCltmissilea;
  ASSERT_GE(spark, 0);
  Plain(spark)->nRange = 200;
  Unit* m = Monster(44, 2);
  ASSERT_NE(m, nullptr);
  // The monster has to be without a target unit here, so this call comes before the player is set
  // as its target.
  EXPECT_EQ(SkillCltDo61(m, trail, 1), 0) << "no target";
  EXPECT_EQ(Count(spark), 0);
  UnitPath* path = static_cast<UnitPath*>(m->hPath);
  ASSERT_NE(path, nullptr);
  PathSetTargetUnit(path, m_player);
  EXPECT_EQ(SkillCltDo61(m, trail, 1), 1);
  const std::vector<Unit*> made = MissilesOf(spark);
  ASSERT_EQ(made.size(), 64u);
  for (Unit* u : made) {
    EXPECT_EQ(ParticleGetZ(u), 120);
    // A fall from 120 must average at least 4.8 a frame to land within 25 updates. The height then
    // has to be exactly 0, so an overshoot below the ground would fail.
    for (i32 f = 0; f < 25; ++f) ParticleUpdate(u);
    EXPECT_EQ(ParticleGetZ(u), 0) << "it stops on the ground";
  }
}

TEST_F(ClientSkillMonsterFx, TheTargetStartsNeedATarget) {
  const i32 fall = SkillRow("kit_fall");
  ASSERT_GT(fall, 0);
  SkillsRecord* r = DataTablesGetSkillsRecord(fall);
  Unit* m = Monster(45, 2);
  ASSERT_NE(m, nullptr);
  Skill* used = Use(m);
  ASSERT_NE(used, nullptr);
  // The flag is set by hand: the call without a target must leave it, and the one with a target
  // must clear it.
  m->dwFlagsEx |= 0x40000;
  EXPECT_EQ(SkillCltStart39(m, fall, 1), 0) << "no target";
  EXPECT_NE(m->dwFlagsEx & 0x40000, 0u);
  UnitPath* path = static_cast<UnitPath*>(m->hPath);
  ASSERT_NE(path, nullptr);
  PathSetTargetUnit(path, m_player);
  EXPECT_EQ(SkillCltStart39(m, fall, 1), 1);
  EXPECT_EQ(m->dwFlagsEx & 0x40000, 0u);
  // calc1 .. calc2 borrowed from kit_fall's formulas: 4 .. 10, and a range
  // of 0 or less leaving calc1 itself.
  struct Case {
    // The value is drawn from low up to but not including high, so 4 and 10 give 4 to 9. With 10
    // and 4 or with 4 and 4 the range is not positive, and the result is low itself.
    i32 low, high;
    i32 from, below;
  } cases[] = {
      {r->nCltcalc2, r->nCltcalc1, 4, 10}, {r->nCltcalc1, r->nCltcalc2, 10, 11}, {r->nCltcalc2, r->nCltcalc2, 4, 5}};
  for (const Case& c : cases) {
    r->nCalc1 = c.low;
    r->nCalc2 = c.high;
    // The result may differ from call to call, so the bounds are checked over twenty rounds.
    for (i32 round = 0; round < 20; ++round) {
      EXPECT_EQ(SkillCltStart42(m, fall, 1), 1);
      EXPECT_GE(SkillsGetSkillVar1(used), c.from);
      EXPECT_LT(SkillsGetSkillVar1(used), c.below);
    }
    // The target is remembered as its id and its unit type, in variables 2 and 3.
    EXPECT_EQ(SkillsGetSkillVar2(used), static_cast<i32>(m_player->dwUnitId));
    EXPECT_EQ(SkillsGetSkillVar3(used), static_cast<i32>(UNIT_PLAYER));
  }
  UnitSetUsedSkill(m, nullptr);
}

TEST_F(ClientSkillMonsterFx, AWalkerHoldingTheTrailStateLeavesOneMissileOnlyWhenItMoved) {
  const i32 trail = SkillRow("kit_trail");
  ASSERT_GT(trail, 0);
  SkillsRecord* r = DataTablesGetSkillsRecord(trail);
  const i32 spark = r->nCltmissilea;
  ASSERT_GE(spark, 0);
  Still(Plain(spark));
  r->nCltmissileb = r->nCltmissilec = -1;
  StatList* list = StatsAllocList(nullptr, 0, 0, UNIT_PLAYER, m_player->dwUnitId, __FILE__, __LINE__);
  ASSERT_NE(list, nullptr);
  StatsListSetState(list, 13);
  // The state's list carries the trail: stat 350 is the skill whose row supplies the missile, and
  // stat 351 its level. The level of -3 is there to show that it is raised to 1.
  StatsListSetStat(list, 350, trail, 0);
  StatsListSetStat(list, 351, -3, 0);
  StatsListLinkToUnit(m_player, list, 1);
  UnitSetState(m_player, 13, 1);
  UnitPath* path = static_cast<UnitPath*>(m_player->hPath);
  ASSERT_NE(path, nullptr);
  struct Case {
    const char* what;
    bool moved;
    i32 made;
  } cases[] = {{"standing", false, 0}, {"moved", true, 1}, {"moved again", true, 2}};
  for (const Case& c : cases) {
    // Nothing walks in this test, so the path's moved flag is switched by hand. The count grows by
    // one for each call that finds it set.
    path->dwFlags = c.moved ? (path->dwFlags | PATH_FLAG_MOVED) : (path->dwFlags & ~PATH_FLAG_MOVED);
    ClientSkillStateTrailSkill(m_player);
    EXPECT_EQ(Count(spark), c.made) << c.what;
  }
  for (Unit* m : MissilesOf(spark)) {
    i32 x, y;
    ClientUnitGetSquare(m, &x, &y);
    EXPECT_EQ(x, m_x);
    EXPECT_EQ(y, m_y);
    EXPECT_EQ(MissileGetLevel(m), 1) << "a level below 0 counts as 1";
  }
  UnitSetState(m_player, 13, 0);
  path->dwFlags &= ~PATH_FLAG_MOVED;
  ClientSkillStateTrailSkill(m_player);
  EXPECT_EQ(Count(spark), 2) << "no state, no trail";
}

// kit_fall as the controlled player's skill in use, its missiles the kit's
// spark, its formulas borrowed from the kit's rows by value.
class ClientSkillMonsterFxRow : public ClientSkillRowKit {
 protected:
  void SetUp() override {
    ClientSkillRowKit::SetUp();
    if (HasFatalFailure()) return;
    m_spark = ExcelIndexGetIndexFromStr(sgtDataTables.pMissilesIndex, "kit_spark", 0);
    ASSERT_GT(m_spark, 0);
    Still(Plain(m_spark));
    m_row->nCltmissilea = static_cast<i16>(m_spark);
    m_row->nCltmissileb = m_row->nCltmissilec = -1;
  }
  // Returns the first formula in the skill rows worth this value for the player with m_skill at
  // level 1. If there is none it records a failure and gives -1, which a row takes as no formula,
  // so the test goes on with that field empty.
  i32 Formula(i32 value) {
    for (i32 s = 0; s < sgtDataTables.nNumSkills; ++s) {
      const SkillsRecord& r = sgtDataTables.ptSkills[s];
      for (const i32 calc : {r.nCalc1, r.nCalc2, r.nCalc3, r.nCalc4, r.nCltcalc1, r.nCltcalc2, r.nCltcalc3,
                             r.nAurarangecalc})
        if (calc >= 0 && SkillsEvalCalc(m_player, calc, m_skill, 1) == value) return calc;
    }
    ADD_FAILURE() << "the kit has no formula worth " << value;
    return -1;
  }
  void Clear() {
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
  }
  i32 m_spark = -1;
};

TEST_F(ClientSkillMonsterFxRow, EmergingStampsItsMarkAndSetsTheFlagsBurrowingTakesBoth) {
  Unit* gnawer = Monster(60, 4);
  ASSERT_NE(gnawer, nullptr);
  GameRoom* room = UnitGetRoom(gnawer);
  ASSERT_NE(room, nullptr);
  ASSERT_EQ(SkillCltStart32(gnawer, m_skill, 1), 1);
  i32 x, y;
  // The monster does not move between the two starts, so one square serves to find the mark and
  // then to see it gone.
  ClientUnitGetSquare(gnawer, &x, &y);
  for (const u32 bit : {0x2u, 0x4u, 0x8u}) EXPECT_NE(MonsterClientTestClientFlag(gnawer, bit), 0) << bit;
  EXPECT_NE(CollisionGetFlagsAt(room, x, y, 0x1000), 0) << "the emerge mark";
  EXPECT_EQ(Count(m_spark), 1) << "its dust";
  ASSERT_EQ(SkillCltStart33(gnawer, m_skill, 1), 1);
  // 0xE is 0x2, 0x4 and 0x8 together, so a single test covers the three flags checked one by one
  // above.
  EXPECT_EQ(MonsterClientTestClientFlag(gnawer, 0xE), 0);
  EXPECT_EQ(CollisionGetFlagsAt(room, x, y, 0x1000), 0) << "lifted where it was put";
  EXPECT_EQ(SkillCltStart32(m_player, m_skill, 1), 0) << "a player never burrows";
  EXPECT_EQ(SkillCltStart33(m_player, m_skill, 1), 0);
}

TEST_F(ClientSkillMonsterFxRow, TheLoopedShotFiresOnEveryThirdCallAndHoldsTheLoop) {
  m_row->nCltcalc1 = Formula(3);
  sgtDataTables.ptMissiles[m_spark].nVel = 4;
  PathSetTargetCoords(m_path, m_x + 6, m_y);
  // Variable 1 counts the calls and has to start at 0. With cltcalc1 at 3, two calls return 0, the
  // third returns 1 and fires, and the count begins again.
  SkillsSetSkillVar1(m_used, 0);
  const struct {
    i32 result, missiles;
  } calls[] = {{0, 0}, {0, 0}, {1, 1}, {0, 1}, {0, 1}, {1, 2}};
  for (const auto& c : calls) {
    // Both are zeroed before each call, so a loop position found afterwards was set by this call
    // and not by an earlier shot.
    m_player->nSeqFrame = m_player->nFrameCount = 0;
    EXPECT_EQ(SkillCltDo56(m_player, m_skill, 1), c.result);
    EXPECT_EQ(Count(m_spark), c.missiles);
    if (c.result) {
      EXPECT_EQ(m_player->nSeqFrame >> 8, 8) << "the player's loop";
      EXPECT_EQ(m_player->nFrameCount >> 8, 5);
    }
  }
  // A monster holds its class's loop frame.
  Unit* m = Monster(61, 3);
  ASSERT_NE(m, nullptr);
  MonStats2Record* m2 = DataTablesGetMonStats2Record(m->dwClassId);
  ASSERT_NE(m2, nullptr);
  // The class record is shared by the monsters of that class, so its loop frame is put back at the
  // end.
  const u8 kept = m2->nInfernoAnim;
  m2->nInfernoAnim = 6;
  // With the class's loop frame at 6, animation 14 gets a sequence frame of 6 - 1 = 5 and a frame
  // count of 6 + 1 = 7. Animation 1 leaves those alone and gets an animation frame of 5.
  const struct {
    u8 anim;
    i32 seqFrame, frameCount, animFrame;
  } cases[] = {{14, 5, 7, 0}, {1, 0, 0, 5}};
  for (const auto& c : cases) {
    m_row->nAnim = c.anim;
    m->nSeqFrame = m->nFrameCount = m->nAnimFrame = 0;
    ClientSkillMonsterLoopFrames(m_row, m);
    EXPECT_EQ(m->nSeqFrame >> 8, c.seqFrame) << int{c.anim};
    EXPECT_EQ(m->nFrameCount >> 8, c.frameCount) << int{c.anim};
    EXPECT_EQ(m->nAnimFrame >> 8, c.animFrame) << int{c.anim};
  }
  m2->nInfernoAnim = kept;
}

TEST_F(ClientSkillMonsterFxRow, TheWalkingTrailComesOnlyFromAStepThatMovedOutsideTown) {
  constexpr i32 kTrail = 143;
  Still(Plain(kTrail));
  UnitSetState(m_player, 22, 1);
  // Counts carry over from row to row, so a row that repeats the previous count is one where
  // nothing was made.
  const struct {
    const char* what;
    bool moved, town;
    i32 made;
  } cases[] = {{"standing", false, false, 0},
               {"moved", true, false, 1},
               {"standing again", false, false, 1},
               {"moved in town", true, true, 1},
               {"moved once more", true, false, 2}};
  for (const auto& c : cases) {
    // The room's level is switched in place to play town or wild, so the player need not be moved.
    m_room->ptDrlgRoom->ptDrlgLevel->eLevelId = c.town ? m_level : kWildLevel;
    m_path->dwFlags = c.moved ? (m_path->dwFlags | PATH_FLAG_MOVED) : (m_path->dwFlags & ~PATH_FLAG_MOVED);
    ClientSkillStateTrail(m_player);
    EXPECT_EQ(Count(kTrail), c.made) << c.what;
  }
  m_room->ptDrlgRoom->ptDrlgLevel->eLevelId = kWildLevel;
  // One step ahead of the walker, two squares of aim further.
  for (Unit* u : MissilesOf(kTrail)) {
    i32 x, y;
    ClientUnitGetSquare(u, &x, &y);
    // The larger of the two distances is used, so a diagonal step counts the same as a straight
    // one.
    EXPECT_LE(std::max(std::abs(x - m_x), std::abs(y - m_y)), 2);
    EXPECT_FALSE(x == m_x && y == m_y) << "never on the walker";
  }
  // The path still has its moved flag from the last case and the level is a wild one, so the
  // missing state alone stops the trail here.
  UnitSetState(m_player, 22, 0);
  ClientSkillStateTrail(m_player);
  EXPECT_EQ(Count(kTrail), 2) << "no state, no trail";
}

TEST_F(ClientSkillMonsterFxRow, TheLineAcrossTheTargetSpreadsItsMissilesAcrossTheLineOfFire) {
  m_row->nCalc1 = Formula(4);
  // The step across is at right angles to the line of fire: for (6, 6) it is (-2, 2), and 6 * -2 +
  // 6 * 2 = 0.
  const struct {
    i32 dx, dy;  // the target from the unit
    i32 sx, sy;  // the step across
  } cases[] = {{9, 0, 0, 2}, {0, -9, 2, 0}, {-6, 6, -2, -2}, {6, 6, -2, 2}};
  for (const auto& c : cases) {
    Clear();
    m_player->dwFlags &= ~0x40u;
    PathSetTargetCoords(m_path, m_x + c.dx, m_y + c.dy);
    ASSERT_EQ(SkillCltDo60(m_player, m_skill, 1), 1);
    EXPECT_NE(m_player->dwFlags & 0x40u, 0u);
    const std::vector<Unit*> made = MissilesOf(m_spark);
    // The count is checked apart from the squares, because the sets below merge missiles that
    // start on the same square.
    ASSERT_EQ(made.size(), 4u) << c.dx << "," << c.dy;
    std::set<std::pair<i32, i32>> starts, expected;
    for (Unit* u : made) {
      i32 x, y;
      ClientUnitGetSquare(u, &x, &y);
      starts.insert({x, y});
    }
    for (i32 i = 0; i < 4; ++i) {
      // Four points are laid across the target from two steps on one side to one on the other, and
      // each missile starts a third of the way to its point. For (9, 0) the points have y of -4,
      // -2, 0 and 2; division drops the fraction towards zero, giving -1, 0, 0 and 0. The division
      // comes before the unit's square is added, because rounding depends on the sign.
      const i32 ox = c.dx + (i - 2) * c.sx, oy = c.dy + (i - 2) * c.sy;
      expected.insert({m_x + ox / 3, m_y + oy / 3});
    }
    EXPECT_EQ(starts, expected) << c.dx << "," << c.dy;
  }
  Clear();
  PathSetTargetCoords(m_path, m_x, m_y);
  EXPECT_EQ(SkillCltDo60(m_player, m_skill, 1), 0) << "no line to the unit itself";
  EXPECT_EQ(Count(m_spark), 0);
}

TEST_F(ClientSkillMonsterFxRow, TheFrameDrivenSequenceByTheWholeFrame) {
  // Frame 6 jumps to sequence frame 7 of 50. At frame 22 a variable of 2 is raised to 3 and the
  // frames stay, while at 4 it is kept and the sequence jumps to 40 of 17. Frame 10 does nothing.
  const struct {
    i32 frame, variable;
    i32 seqFrame, frameCount, variableAfter;
  } cases[] = {{6, 0, 7, 50, 0}, {22, 2, 0, 0, 3}, {22, 4, 40, 17, 4}, {10, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    m_player->nAnimFrame = c.frame << 8;
    m_player->nSeqFrame = m_player->nFrameCount = 0;
    SkillsSetSkillVar1(m_used, c.variable);
    EXPECT_EQ(SkillCltDo64(m_player, m_skill, 1), 1);
    EXPECT_EQ(m_player->nSeqFrame >> 8, c.seqFrame) << c.frame;
    EXPECT_EQ(m_player->nFrameCount >> 8, c.frameCount) << c.frame;
    EXPECT_EQ(SkillsGetSkillVar1(m_used), c.variableAfter) << c.frame;
  }
  Unit* m = Monster(62, 3);
  ASSERT_NE(m, nullptr);
  // For the monster, frame 30 ends the sequence: it goes into mode 12 and is marked dead, although
  // the slot still returns 1.
  m->nAnimFrame = 30 << 8;
  EXPECT_EQ(SkillCltDo64(m, m_skill, 1), 1);
  EXPECT_EQ(m->dwMode, 12u);
  EXPECT_NE(m->dwFlags & 0x10000u, 0u) << "marked dead";
}

TEST_F(ClientSkillMonsterFxRow, TheChargingMonsterEndsBesideItsTarget) {
  // The six values all differ, so the frames read back show which parameter they came from.
  m_row->nParam1 = 3;
  m_row->nParam2 = 9;
  m_row->nParam3 = 2;
  m_row->nParam4 = 6;
  m_row->nParam5 = 4;
  m_row->nParam6 = 11;
  Unit* far = Monster(63, 12);
  Unit* near = Monster(64, 1);
  ASSERT_NE(far, nullptr);
  ASSERT_NE(near, nullptr);
  const struct {
    const char* what;
    Unit* target;
    i32 frame;
    u32 flags;
    i32 result, seqFrame, frameCount;
  } cases[] = {
      {"past the last frame", far, 7, 0, 0, 0, 0},
      {"beside the target", near, 1, 0, 1, 9, 3},
      {"told to stop", far, 1, 0x2, 1, 9, 3},
      {"the last frame loops on", far, 6, 0, 1, 11, 4},
      {"on the way", far, 4, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    PathSetTargetUnit(m_path, c.target);
    SkillsSetFlags(m_used, c.flags);
    m_player->nAnimFrame = c.frame << 8;
    m_player->nSeqFrame = m_player->nFrameCount = 0;
    EXPECT_EQ(SkillCltDo59(m_player, m_skill, 1), c.result) << c.what;
    EXPECT_EQ(m_player->nSeqFrame >> 8, c.seqFrame) << c.what;
    EXPECT_EQ(m_player->nFrameCount >> 8, c.frameCount) << c.what;
    if (c.seqFrame == 9) {
      // The jump to the end also clears the skill's flags, so the order to stop does not outlast
      // the charge.
      EXPECT_EQ(SkillsGetFlags(m_used), 0u) << c.what;
    }
  }
  PathSetTargetUnit(m_path, nullptr);
}

TEST_F(ClientSkillMonsterFxRow, TheQuickPairFitsItsFramesToCalc1OrToTheRowsRange) {
  MissilesRecord* spark = &sgtDataTables.ptMissiles[m_spark];
  spark->nVel = 6;
  PathSetTargetCoords(m_path, m_x + 7, m_y - 2);
  const struct {
    const char* what;
    i32 calc1;
    i16 range;
    i32 level, frames;
  } cases[] = {
      {"calc1", Formula(10), 40, 1, 10},
      {"no calc1: the range at the level", -1, 40, 3, 42},
      {"held to 255", -1, 300, 1, 255},
  };
  for (const auto& c : cases) {
    Clear();
    m_row->nCalc1 = c.calc1;
    spark->nRange = c.range;
    ASSERT_EQ(SkillCltDo54(m_player, m_skill, c.level), 1) << c.what;
    const std::vector<Unit*> made = MissilesOf(m_spark);
    ASSERT_EQ(made.size(), 2u) << c.what;
    for (Unit* u : made) {
      EXPECT_EQ(MissileGetTotalFrames(u), c.frames) << c.what;
      // A fresh missile's current frame equals its total, so both have to be fitted to the new
      // length together.
      EXPECT_EQ(MissileGetCurrentFrame(u), c.frames) << c.what;
    }
  }
  m_row->nCltmissilea = -1;
  EXPECT_EQ(SkillCltDo54(m_player, m_skill, 1), 0) << "no missile";
}

}  // namespace
}  // namespace vqtest
