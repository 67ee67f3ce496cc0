// The later monsters' skill effects on the client, over the kit's monster
// skill rows: the view shake's times, the trail of standing missiles up to
// the target, the diagonal fall, the remembered points and the timed hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ClientFxKit.h"
#include "Corbel/Src/ExcelIndex.h"
#include "Platform/PlatTime.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/View.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsEMonFx.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"

namespace vqtest {
namespace {

// Checks client skill slots by calling them directly and then reading what they left behind:
// missiles, particle offsets, path targets, unit flags and the used skill's variables. The first
// fixture runs them over named kit rows; the second reshapes the row of the player's skill in use
// and borrows formulas by their value. Both write straight into the global sgtDataTables, so a
// case has to set the fields it depends on before the call. Slots that need a target are aimed
// first, because they take it from the unit's path. Missiles pile up between calls, so loops that
// count them clear them first.
i32 SkillRow(const char* name) { return ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, name, 0); }
i32 MissileRow(const char* name) { return ExcelIndexGetIndexFromStr(sgtDataTables.pMissilesIndex, name, 0); }

class ClientSkillExpMonsterFx : public ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    // A fatal failure inside the base SetUp returns only from that function, so it has to be asked
    // about here before the tables are used.
    if (HasFatalFailure()) return;
    m_spark = MissileRow("kit_spark");
    m_step = MissileRow("kit_step");
    // A row of 0 or less counts as missing, so the kit's missiles must not sit in row 0.
    ASSERT_GT(m_spark, 0);
    ASSERT_GT(m_step, 0);
    Still(Plain(m_spark));
    Still(Plain(m_step));
    // The trail takes its spacing from the step missile's own row: nParam1 is the squares between
    // pieces, nParam2 the frames by which each further piece differs.
    sgtDataTables.ptMissiles[m_step].nParam1 = 3;
    sgtDataTables.ptMissiles[m_step].nParam2 = 2;
  }
  // The shake and the test clock live outside the fixture, so they are put back here. The test
  // framework runs this after a failed ASSERT too, which a reset at the end of a test body would
  // miss.
  void TearDown() override {
    ViewStopShake();
    PlatTestClockEnable(false);
    ClientFxKit::TearDown();
  }
  // Offsets are counted from the player's square. The target unit is dropped so that the slots
  // find the point instead. A failed ASSERT in here leaves only this helper, and the calling test
  // goes on.
  void Aim(i32 dx, i32 dy) {
    UnitPath* path = static_cast<UnitPath*>(m_player->hPath);
    ASSERT_NE(path, nullptr);
    PathSetTargetUnit(path, nullptr);
    PathSetTargetCoords(path, m_x + dx, m_y + dy);
  }
  // The shake's offsets are on at that many ms after its start.
  static bool ShakingAt(u64 start, u64 ms) {
    // Each call moves the clock, so calls for one start must come in rising order of ms. The shake
    // is applied before its offsets are read, and x and y are only there to receive it.
    PlatTestClockAdvanceTo(start + ms);
    i32 x = 0, y = 0, dx = 0, dy = 0;
    u32 active = 0;
    ViewApplyShake(&x, &y);
    ViewGetShakeOffset(&dx, &dy, &active);
    return active != 0;
  }
  i32 m_spark = -1, m_step = -1;
};

TEST_F(ClientSkillExpMonsterFx, TheShakeLastsItsFramesOf40Ms) {
  const i32 skill = SkillRow("kit_shake");
  ASSERT_GT(skill, 0);
  SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  // The time is (up + hold + down) * 40 ms: 5 + 10 + 5 frames give 800 and 1 + 2 + 3 give 240.
  // With a hold of 0 there is no shake, although up and down are both 5.
  struct Case {
    i32 up, hold, down;
    u64 lasts;  // 0: no shake at all
  } cases[] = {{5, 10, 5, 800}, {0, 1, 0, 40}, {5, 0, 5, 0}, {1, 2, 3, 240}};
  PlatTestClockEnable(true);
  u64 start = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lasts);
    ViewStopShake();
    r->nParam1 = 4;
    r->nParam2 = c.up;
    r->nParam3 = c.hold;
    r->nParam4 = c.down;
    PlatTestClockAdvanceTo(start);
    EXPECT_EQ(SkillCltDo75(m_player, skill, 1), 1);
    if (c.lasts == 0) {
      EXPECT_FALSE(ShakingAt(start, 1));
    } else {
      // The end is probed a millisecond to either side, 799 and 801 for the first case. What
      // happens at exactly 800 is left open.
      EXPECT_TRUE(ShakingAt(start, c.lasts - 1));
      EXPECT_FALSE(ShakingAt(start, c.lasts + 1));
    }
    // The next case starts well after the longest shake, so the clock keeps moving forward from
    // one case to the next.
    start += 10000;
  }
}

TEST_F(ClientSkillExpMonsterFx, TheTrailStandsEveryStepAndOutlastsByIncrements) {
  const i32 skill = SkillRow("kit_trail");
  ASSERT_GT(skill, 0);
  // Pieces stand at the multiples of the step that fall short of the target. A distance of 10 by 3
  // gives 3, 6 and 9, but 9 by 3 ends at 6, since 9 is the target's own square. A step of 5 over 4
  // squares leaves none, and a step of 0 counts as 1.
  struct Case {
    i32 distance, step;
    std::vector<i32> at;
  } cases[] = {{10, 3, {3, 6, 9}}, {9, 3, {3, 6}}, {4, 5, {}}, {6, 0, {1, 2, 3, 4, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance * 100 + c.step);
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    sgtDataTables.ptMissiles[m_step].nParam1 = c.step;
    Aim(c.distance, 0);
    EXPECT_EQ(SkillCltDo76(m_player, skill, 1), 1);
    std::vector<Unit*> pieces = MissilesOf(m_step);
    ASSERT_EQ(pieces.size(), c.at.size());
    // The order of the missile list is not relied on. Sorting by x makes index i the i-th piece
    // out from the unit, which the frame checks below need.
    std::sort(pieces.begin(), pieces.end(), [](Unit* a, Unit* b) { return UnitGetX(a) < UnitGetX(b); });
    const i32 base = pieces.empty() ? 0 : MissileGetTotalFrames(pieces[0]);
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(UnitGetX(pieces[i]) - m_x, c.at[i]) << i;
      // With nParam2 at 2, the piece at index i has base + 2i frames in all and activates at frame
      // base - 2i. In the first case the piece 9 squares out has base + 4 and base - 4.
      EXPECT_EQ(MissileGetTotalFrames(pieces[i]) - base, static_cast<i32>(i) * 2) << i;
      EXPECT_EQ(MissileGetActivateFrame(pieces[i]), base - static_cast<i32>(i) * 2) << i;
    }
    // The target's own missile outlasts the whole trail.
    ASSERT_EQ(Count(m_spark), 1);
    // The missile at the target is made even when the trail has no pieces, as with distance 4 and
    // step 5.
    EXPECT_EQ(UnitGetX(MissilesOf(m_spark)[0]) - m_x, c.distance);
  }
}

TEST_F(ClientSkillExpMonsterFx, TheDiagonalFallLandsOnThePointInItsFrames) {
  const i32 skill = SkillRow("kit_fall");
  ASSERT_GT(skill, 0);
  Aim(4, 2);
  EXPECT_EQ(SkillCltDo92(m_player, skill, 1), 1);
  for (const i32 row : {m_spark, m_step}) {
    SCOPED_TRACE(row);
    ASSERT_EQ(Count(row), 1);
    Unit* made = MissilesOf(row)[0];
    // The missile itself stands on the aimed point from the start. Only its particle offset is
    // away from it: 10 frames * 2 = 20 across and 10 * 4 = 40 up.
    EXPECT_EQ(UnitGetX(made), m_x + 4);
    EXPECT_EQ(UnitGetY(made), m_y + 2);
    // cltcalc1 10 frames, cltcalc2 4 high and cltcalc3 2 wide a frame.
    EXPECT_EQ(ParticleGetX(made), 20);
    EXPECT_EQ(ParticleGetZ(made), 40);
    // One update for each of the ten frames has to use up both offsets exactly; a remainder would
    // show as a value other than 0.
    for (i32 f = 0; f < 10; ++f) ParticleUpdate(made);
    EXPECT_EQ(ParticleGetX(made), 0);
    EXPECT_EQ(ParticleGetZ(made), 0);
  }
}

TEST_F(ClientSkillExpMonsterFx, AFallWithoutItsFormulasMakesNothing) {
  const i32 skill = SkillRow("kit_fall");
  ASSERT_GT(skill, 0);
  SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  const SkillsRecord kept = *r;
  // The pointers lead into the live row. It is restored at the top of each round, so exactly one
  // formula is missing at a time, and any one of the four is enough to make the slot return 0 with
  // no missile made.
  for (i32* calc : {&r->nAurarangecalc, &r->nCltcalc1, &r->nCltcalc2, &r->nCltcalc3}) {
    *r = kept;
    *calc = -1;
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    Aim(4, 2);
    EXPECT_EQ(SkillCltDo92(m_player, skill, 1), 0);
    EXPECT_TRUE(MissileList().empty());
  }
  *r = kept;
}

TEST_F(ClientSkillExpMonsterFx, TheStandingMissilesAtTheUnit) {
  const i32 skill = SkillRow("kit_trail");
  ASSERT_GT(skill, 0);
  SkillsRecord* r = DataTablesGetSkillsRecord(skill);
  // The row field picks the missile to look for, 0 for the spark in missile a and 1 for the step
  // in missile b. The two slots differ without a missile: start 48 still returns 1, do 73 returns
  // 0.
  struct Case {
    const char* what;
    SkillCltFunc slot;
    bool withMissile;
    i32 result, row;
  } cases[] = {
      {"start 48 stands missile a", SkillCltStart48, true, 1, 0},
      {"start 48 succeeds without one", SkillCltStart48, false, 1, 0},
      {"do 73 stands missile b", SkillCltDo73, true, 1, 1},
      {"do 73 fails without one", SkillCltDo73, false, 0, 1},
  };
  for (const Case& c : cases) {
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    // Both fields are filled or emptied together, so a slot that read the wrong one would leave
    // the expected row's count at 0.
    r->nCltmissilea = static_cast<i16>(c.withMissile ? m_spark : -1);
    r->nCltmissileb = static_cast<i16>(c.withMissile ? m_step : -1);
    EXPECT_EQ(c.slot(m_player, skill, 3), c.result) << c.what;
    const i32 row = c.row == 0 ? m_spark : m_step;
    ASSERT_EQ(Count(row), c.withMissile ? 1 : 0) << c.what;
    if (!c.withMissile) continue;
    Unit* made = MissilesOf(row)[0];
    EXPECT_EQ(UnitGetX(made), m_x) << c.what;
    EXPECT_EQ(UnitGetY(made), m_y) << c.what;
    // The slot is called at level 3. Start 48 hands that on to its missile, while do 73 ignores
    // it.
    EXPECT_EQ(MissileGetLevel(made), c.row == 0 ? 3 : 1) << c.what << ": do 73's is at level 1";
  }
}

TEST_F(ClientSkillExpMonsterFx, TheRememberedPointsAndTheHold) {
  const i32 skill = SkillRow("kit_trail");
  ASSERT_GT(skill, 0);
  // Skill 0 merely carries the variables here; the row that the slots read is kit_trail's, passed
  // by id.
  Skill* used = SkillsGetSkillByIdAndOwner(m_player, 0, -1);
  if (!used) {
    SkillsAddSkill(m_player, 0);
    used = SkillsGetSkillByIdAndOwner(m_player, 0, -1);
  }
  ASSERT_NE(used, nullptr);
  // This must run before the used skill is set, because the point is kept in that skill's
  // variables and there is nowhere to put it without one.
  EXPECT_EQ(SkillCltStart50(m_player, skill, 1), 0) << "no used skill";
  UnitSetUsedSkill(m_player, used);
  Aim(3, -2);
  EXPECT_EQ(SkillCltStart50(m_player, skill, 1), 1);
  EXPECT_EQ(SkillsGetSkillVar1(used), m_x + 3);
  EXPECT_EQ(SkillsGetSkillVar2(used), m_y - 2);
  // The point stays where it was when the target moves on.
  Aim(7, 7);
  EXPECT_EQ(SkillCltDo79(m_player, skill, 1), 1);
  UnitPath* path = static_cast<UnitPath*>(m_player->hPath);
  EXPECT_EQ(PathGetTargetX(path), m_x + 3);
  EXPECT_EQ(PathGetTargetY(path), m_y - 2);
  ASSERT_EQ(Count(m_spark), 1);
  EXPECT_EQ(UnitGetX(MissilesOf(m_spark)[0]), m_x + 3);
  // Do 78 adds a second spark and the first step missile to what do 79 made, so the counts are
  // running totals.
  EXPECT_EQ(SkillCltDo78(m_player, skill, 1), 1);
  EXPECT_EQ(Count(m_spark), 2);
  EXPECT_EQ(Count(m_step), 1);
  // The hold: the frame it ends, and state 12 on.
  UnitSetState(m_player, 12, 0);
  EXPECT_EQ(SkillCltStart52(m_player, skill, 1), 1);
  // Start 52 writes the end frame over variable 1, which held the remembered x until now, so the
  // point has to be checked before the hold.
  EXPECT_EQ(SkillsGetSkillVar1(used), static_cast<i32>(ClientGetGameFrame()) + 1) << "calc2 0 holds a frame";
  EXPECT_TRUE(UnitHasState(m_player, 12));
  UnitSetUsedSkill(m_player, nullptr);
}

// kit_fall as the controlled player's skill in use, over the kit's spark and
// step, its formulas borrowed from the kit's rows by value.
class ClientSkillExpMonsterFxRow : public ClientSkillRowKit {
 protected:
  void SetUp() override {
    ClientSkillRowKit::SetUp();
    if (HasFatalFailure()) return;
    m_spark = MissileRow("kit_spark");
    m_step = MissileRow("kit_step");
    ASSERT_GT(m_spark, 0);
    ASSERT_GT(m_step, 0);
    Still(Plain(m_spark));
    Still(Plain(m_step));
    m_row->nCltmissilea = static_cast<i16>(m_spark);
    m_row->nCltmissileb = static_cast<i16>(m_step);
    m_row->nCltmissilec = -1;
  }
  // Looks through the skill rows for a formula that gives this value for the player with m_skill
  // at level 1, and returns the first. A miss records a failure and returns -1, which a row reads
  // as no formula. A formula is found only while some row still holds it, so look values up before
  // overwriting fields.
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
  i32 m_spark = -1, m_step = -1;
};

TEST_F(ClientSkillExpMonsterFxRow, TheVolleysMakeCalc1MissilesAtTheirAnimationSpeeds) {
  // Four missiles are expected from each of the three slots, which differ in the animation rate
  // they set: 512, 256 and 512.
  m_row->nCalc1 = Formula(4);
  ASSERT_EQ(ClientSkillGetChargeMissile(m_player, m_skill), m_spark) << "no charge: the first missile";
  const struct {
    SkillCltFunc slot;
    i32 speed;
  } cases[] = {{SkillCltDo67, 512}, {SkillCltDo68, 256}, {SkillCltDo69, 512}};
  for (const auto& c : cases) {
    Clear();
    PathSetTargetCoords(m_path, m_x + 8, m_y + 1);
    ASSERT_EQ(c.slot(m_player, m_skill, 1), 1);
    const std::vector<Unit*> made = MissilesOf(m_spark);
    EXPECT_EQ(made.size(), 4u) << c.speed;
    for (Unit* u : made) EXPECT_EQ(u->nAnimRate, c.speed);
  }
}

TEST_F(ClientSkillExpMonsterFxRow, TheLobbedFallStartsHighAndLastsItsFrames) {
  m_row->nCltcalc1 = Formula(10);
  m_row->nCltcalc2 = Formula(4);
  m_row->nCltmissileb = -1;
  sgtDataTables.ptMissiles[m_spark].nRange = 20;
  sgtDataTables.ptMissiles[m_spark].nVel = 4;
  PathSetTargetCoords(m_path, m_x + 6, m_y);
  ASSERT_EQ(SkillCltDo71(m_player, m_skill, 1), 1);
  const std::vector<Unit*> made = MissilesOf(m_spark);
  ASSERT_EQ(made.size(), 1u);
  // The row's range of 20 plus the 4 from cltcalc2 makes 24 frames, while the 10 from cltcalc1 is
  // the starting height.
  EXPECT_EQ(MissileGetTotalFrames(made[0]), 24) << "calc2 plus the row's range";
  EXPECT_EQ(ParticleGetZ(made[0]), 10);
  m_row->nCltmissilea = -1;
  EXPECT_EQ(SkillCltDo71(m_player, m_skill, 1), 0) << "no missile";
}

TEST_F(ClientSkillExpMonsterFxRow, TheSprayLeavesOneAtTheUnitAndWalksTheRestFromThePoint) {
  m_row->nCltcalc1 = Formula(10);
  PathSetTargetCoords(m_path, m_x + 7, m_y + 2);
  // The 0x40 flag is cleared beforehand so that finding it set afterwards proves that this call
  // did it.
  m_player->dwFlags &= ~0x40u;
  ASSERT_EQ(SkillCltStart49(m_player, m_skill, 1), 1);
  EXPECT_NE(m_player->dwFlags & 0x40u, 0u);
  ASSERT_EQ(Count(m_spark), 1);
  EXPECT_EQ(UnitGetX(MissilesOf(m_spark)[0]), m_x);
  // Cltcalc1 counts the step missiles alone; the spark left at the unit comes on top of the ten.
  EXPECT_EQ(Count(m_step), 10);
}

TEST_F(ClientSkillExpMonsterFxRow, TheFallAlongTheClassDirectionArrivesInTheRowsRangeOfFrames) {
  m_row->nCltcalc1 = Formula(4);
  Unit* m = Monster(71, 3);
  ASSERT_NE(m, nullptr);
  UnitPath* path = static_cast<UnitPath*>(m->hPath);
  ASSERT_NE(path, nullptr);
  i32 fx = 0, fy = 0;
  MonsterGetMissileDirection(m, &fx, &fy);
  // With a zero direction the sideways offsets would be 0 from the start, and the checks below
  // would prove nothing about the fall.
  ASSERT_TRUE(fx != 0 || fy != 0);
  const struct {
    i32 range;
    i32 frames;  // the row's range, or 1 for none
  } cases[] = {{5, 5}, {1, 1}, {0, 1}, {-3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    Clear();
    sgtDataTables.ptMissiles[m_spark].nRange = static_cast<i16>(c.range);
    PathSetTargetCoords(path, m_x + 6, m_y + 1);
    ASSERT_EQ(SkillCltStart47(m, m_skill, 1), 1);
    const std::vector<Unit*> made = MissilesOf(m_spark);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(UnitGetX(made[0]), m_x + 6);
    EXPECT_EQ(UnitGetY(made[0]), m_y + 1);
    // The start lies back along the direction by as many steps as there are frames, then is turned
    // into screen units. Height is 4 a frame from cltcalc1: a range of 5 starts at 20, and a range
    // of -3 counts as one frame and starts at 4.
    i32 sx = -c.frames * fx, sy = -c.frames * fy;
    DungeonGameToScreenCoords(&sx, &sy);
    EXPECT_EQ(ParticleGetX(made[0]), sx);
    EXPECT_EQ(ParticleGetY(made[0]), sy);
    EXPECT_EQ(ParticleGetZ(made[0]), 4 * c.frames);
    for (i32 f = 0; f < c.frames; ++f) ParticleUpdate(made[0]);
    EXPECT_EQ(ParticleGetX(made[0]), 0);
    EXPECT_EQ(ParticleGetY(made[0]), 0);
    EXPECT_EQ(ParticleGetZ(made[0]), 0);
  }
  // The missiles of the last case go first, so the empty list at the end speaks for the two
  // refused calls.
  Clear();
  EXPECT_EQ(SkillCltStart47(m_player, m_skill, 1), 0) << "a player has no fall direction";
  m_row->nCltmissilea = -1;
  EXPECT_EQ(SkillCltStart47(m, m_skill, 1), 0) << "no missile";
  EXPECT_TRUE(MissileList().empty());
  RemoveClientUnit(m->dwUnitId, UNIT_MONSTER);
}

TEST_F(ClientSkillExpMonsterFxRow, TheBarrageFiresWhileItsTimeLastsThenLetsTheHoldGo) {
  m_row->nCalc1 = Formula(10);
  m_row->nCltcalc1 = Formula(4);
  m_row->nCltmissileb = -1;
  PathSetTargetCoords(m_path, m_x + 6, m_y);
  const i32 now = static_cast<i32>(ClientGetGameFrame());
  UnitSetState(m_player, 12, 1);
  // Variable 1 is the end frame that start 52 stores along with state 12. The current frame still
  // fires when it equals that end, and one frame past it the slot returns 0 and drops the state.
  SkillsSetSkillVar1(m_used, now);
  m_player->dwFlags |= 0x40;
  ASSERT_EQ(SkillCltDo77(m_player, m_skill, 1), 1);
  EXPECT_EQ(m_player->dwFlags & 0x40u, 0u) << "the next action frame fires again";
  ASSERT_EQ(Count(m_spark), 1);
  EXPECT_EQ(ParticleGetZ(MissilesOf(m_spark)[0]), 4);
  SkillsSetSkillVar1(m_used, now - 1);
  EXPECT_EQ(SkillCltDo77(m_player, m_skill, 1), 0);
  EXPECT_EQ(Count(m_spark), 1);
  EXPECT_FALSE(UnitHasState(m_player, 12));
}

TEST_F(ClientSkillExpMonsterFxRow, TheOctagonRoundsStartSevenOutAndAimAtTheUnit) {
  // All three formulas are looked up before the loop starts to overwrite cltcalc1.
  const i32 two = Formula(2), four = Formula(4), ten = Formula(10);
  m_row->nPrgsound = 0;
  m_row->nCltcalc2 = ten;
  m_row->nCltmissileb = m_row->nCltmissilec = -1;
  // Each round makes three missiles, so 2 give 6 and 4 give 12. Without a formula there are none,
  // yet the slot still returns 1.
  const struct {
    i32 rounds;
    i32 formula;
    size_t made;
  } cases[] = {{2, two, 6}, {4, four, 12}, {0, -1, 0}};
  for (const auto& c : cases) {
    Clear();
    m_row->nCltcalc1 = c.formula;
    ASSERT_EQ(SkillCltDo90(m_player, m_skill, 1), 1);
    const std::vector<Unit*> made = MissilesOf(m_spark);
    EXPECT_EQ(made.size(), c.made) << c.rounds;
    for (Unit* u : made) {
      i32 x, y;
      ClientUnitGetSquare(u, &x, &y);
      const i32 dx = std::abs(x - m_x), dy = std::abs(y - m_y);
      // The eight corners are 7 squares out on an axis or 5 by 5 on a diagonal, as 7 / sqrt(2) is
      // about 4.95. Which corners were taken is not checked, and the height may be anything from 0
      // to 9.
      EXPECT_TRUE((dx == 7 && dy == 0) || (dx == 0 && dy == 7) || (dx == 5 && dy == 5)) << dx << "," << dy;
      EXPECT_GE(ParticleGetZ(u), 0);
      EXPECT_LT(ParticleGetZ(u), 10);
    }
  }
}

TEST_F(ClientSkillExpMonsterFxRow, TheFootprintTrailComesEveryFewCallsOrSquaresWhicheverFirst) {
  constexpr i32 kTrailSkill = 294;
  const i32 three = Formula(3);
  // The table grows to the trail's row, a copy of the reshaped one; the
  // kit's table comes back however the test ends.
  struct Kept {
    // The table's pointer and count are taken when this is constructed, so it has to stand before
    // the swap below.
    SkillsRecord* rows = sgtDataTables.ptSkills;
    i32 count = sgtDataTables.nNumSkills;
    ~Kept() {
      sgtDataTables.ptSkills = rows;
      sgtDataTables.nNumSkills = count;
    }
  } kept;
  std::vector<SkillsRecord> grown(kept.rows, kept.rows + kept.count);
  grown.resize(kTrailSkill + 1, *m_row);
  // The resize fills only rows it adds, so this assignment covers a table that already reaches row
  // 294.
  grown[kTrailSkill] = *m_row;
  grown[kTrailSkill].nCltmissiled = static_cast<i16>(m_spark);
  grown[kTrailSkill].nCltcalc2 = three;
  sgtDataTables.ptSkills = grown.data();
  sgtDataTables.nNumSkills = kTrailSkill + 1;
  Unit* m = Monster(70, 4);
  ASSERT_NE(m, nullptr);
  m->dwMode = 1;
  Skill* used = SkillsGetSkillByIdAndOwner(m, 0, -1);
  if (!used) used = SkillsAddSkill(m, 0);
  ASSERT_NE(used, nullptr);
  UnitSetUsedSkill(m, used);
  // The first call has no mark and fires at once. The next three pass without a missile and the
  // fourth after it fires again. Moving three squares fires on the very next call and starts the
  // count afresh, so the call after that adds none.
  const struct {
    const char* what;
    i32 moveBy;
    i32 made;
  } calls[] = {{"far from the last mark (none yet)", 0, 1}, {"one call", 0, 1},     {"two calls", 0, 1},
               {"three calls", 0, 1},                      {"the fourth call", 0, 2}, {"moved three squares", 3, 3},
               {"one call after", 0, 3}};
  for (const auto& c : calls) {
    if (c.moveBy) {
      i32 x, y;
      ClientUnitGetSquare(m, &x, &y);
      ClientUnitSetPosition(m, x + c.moveBy, y, 0);
    }
    // The skill passed is 0, yet the missile comes from the trail's own row, filled above.
    EXPECT_EQ(SkillCltDo89(m, 0, 1), 1) << c.what;
    EXPECT_EQ(Count(m_spark), c.made) << c.what;
  }
  for (Unit* u : MissilesOf(m_spark)) EXPECT_NE(u->dwFlags & 0x10000u, 0u) << "marked dead: it only shows";
  m->dwMode = 5;
  EXPECT_EQ(SkillCltDo89(m, 0, 1), 1);
  EXPECT_EQ(Count(m_spark), 3) << "no trail in other modes";
  EXPECT_EQ(SkillCltDo89(m_player, 0, 1), 0) << "monsters only";
  UnitSetUsedSkill(m, nullptr);
  RemoveClientUnit(m->dwUnitId, UNIT_MONSTER);
}

}  // namespace
}  // namespace vqtest
