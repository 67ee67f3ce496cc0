// The movement skills on the client (leap, charge, whirl) and the melee
// effects: the landing search, the flight's arc, the footprints each phase
// stamps and lifts, the finishers the server or the watchdog call, and the
// charge's afterimage count, over the kit's skill rows reshaped per test.
#include <gtest/gtest.h>

#include "ClientFxKit.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsMoveFx.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"

namespace vqtest {
namespace {

class ClientSkillMoveFx : public ClientSkillRowKit {
 protected:
  void SetUp() override {
    ClientSkillRowKit::SetUp();
    if (HasFatalFailure()) return;
    // kit_fall's formulas give 10 (cltcalc1) and 4 (cltcalc2).
    m_ten = m_row->nCltcalc1;
    m_four = m_row->nCltcalc2;
  }
  void AimAt(i32 dx, i32 dy) {
    PathSetTargetUnit(m_path, nullptr);
    PathSetTargetCoords(m_path, m_x + dx, m_y + dy);
  }
  // The bits of the square, within the mask.
  u16 Bits(i32 x, i32 y, u16 mask) { return CollisionTestRect(m_room, x, y, 1, 1, mask); }
  void Here(i32* x, i32* y) { ClientUnitGetSquare(m_player, x, y); }

  i32 m_ten = -1, m_four = -1;
};

TEST_F(ClientSkillMoveFx, TheLeapsGravityFallsWithDistanceAndNeverBelow500) {
  struct Case {
    i32 distance, gravity;
  } cases[] = {{0, 8462}, {1, 8192}, {26, 1442}, {27, 500}, {30, 500}, {16, 4142}, {10, 5762}};
  for (const Case& c : cases) EXPECT_EQ(ClientLeapGravity(c.distance), c.gravity) << c.distance;
}

TEST_F(ClientSkillMoveFx, ALeapBeyondItsRangeLandsOnTheLineAtTheRange) {
  m_row->nAurarangecalc = m_four;
  // Open floor: the point is pulled back to the range on the line.
  WorldPoint p{};
  ASSERT_EQ(ClientLeapFindLanding(m_player, m_skill, 1, m_x + 40, m_y, &p), 1);
  EXPECT_EQ(p.nX, m_x + 4);
  EXPECT_EQ(p.nY, m_y);
  // Blocked under the point for walkers: a free square next to the point or
  // to the point one step aside, never past the range.
  CollisionSetRect(m_room, m_x + 4, m_y, 1, 1, 0x1);
  ASSERT_EQ(ClientLeapFindLanding(m_player, m_skill, 1, m_x + 40, m_y, &p), 1);
  EXPECT_FALSE(p.nX == m_x + 4 && p.nY == m_y);
  EXPECT_LE(std::abs(p.nX - m_x), 4);
  EXPECT_LE(std::abs(p.nY - m_y), 4);
  CollisionClearRect(m_room, m_x + 4, m_y, 1, 1, 0x1);
  // A wall across every line to the three points (it stops sight, not feet).
  CollisionSetRect(m_room, m_x + 2, m_y - 3, 1, 7, 0x4);
  EXPECT_EQ(ClientLeapFindLanding(m_player, m_skill, 1, m_x + 40, m_y, &p), 0);
  CollisionClearRect(m_room, m_x + 2, m_y - 3, 1, 7, 0x4);
}

TEST_F(ClientSkillMoveFx, ALeapStampsItsLandingFliesFreeAndEndsOnItWithItsFootprint) {
  m_row->nAurarangecalc = m_four;
  // A press inside the room (a point no room holds is refused), past the range.
  AimAt(6, 0);
  const i32 lx = m_x + 4, ly = m_y;
  ASSERT_EQ(SkillCltStart29(m_player, m_skill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(m_used), 0x1080u);
  EXPECT_EQ(SkillsGetSkillVar1(m_used), lx);
  EXPECT_EQ(SkillsGetSkillVar2(m_used), ly);
  EXPECT_NE(Bits(lx, ly, 0x80), 0) << "the landing is held for the unit";
  // The first action frame: airborne, passing through everything.
  EXPECT_EQ(SkillCltDo43(m_player, m_skill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(m_used), 0x1101u);
  EXPECT_EQ(PathGetFootprintFlag(m_path), 0);
  EXPECT_EQ(PathGetBlockMask(m_path), 0);
  EXPECT_EQ(Bits(m_x, m_y, 0x80), 0) << "the unit left its square's footprint";
  // A second start while it flies is refused for the controlled unit.
  EXPECT_EQ(SkillCltStart29(m_player, m_skill, 1), 0);
  // The server's end puts the unit on its landing with its own footprint back.
  ClientLeapFinish(m_player, m_skill);
  i32 x, y;
  Here(&x, &y);
  EXPECT_EQ(x, lx);
  EXPECT_EQ(y, ly);
  EXPECT_EQ(PathGetFootprintFlag(m_path), 0x80);
  EXPECT_EQ(PathGetBlockMask(m_path), 0x1C09);
  EXPECT_EQ(PathGetType(m_path), 7);
  EXPECT_NE(Bits(lx, ly, 0x80), 0);
  EXPECT_EQ(Bits(m_x, m_y, 0x80), 0);
  // Ending twice changes nothing; the landing's bit is the unit's own.
  ClientLeapFinish(m_player, m_skill);
  ClientLeapRestoreCollision(m_player, lx, ly);
  EXPECT_NE(Bits(lx, ly, 0x80), 0);
  EXPECT_EQ(PathGetFootprintFlag(m_path), 0x80);
}

TEST_F(ClientSkillMoveFx, TheLeapsArcRisesAndComesDown) {
  m_row->nAurarangecalc = m_four;
  AimAt(6, 0);
  ASSERT_EQ(SkillCltStart29(m_player, m_skill, 1), 1);
  ASSERT_EQ(SkillCltDo43(m_player, m_skill, 1), 1);
  if (!ParticleGetRecord(m_player)) GTEST_SKIP() << "the player has no picture to lift";
  i32 top = 0, last = 0;
  bool fell = false;
  for (i32 f = 0; f < 40; ++f) {
    ParticleUpdate(m_player);
    const i32 h = ParticleGetZ(m_player);
    if (h < last) fell = true;
    top = std::max(top, h);
    last = h;
  }
  EXPECT_GT(top, 0);
  EXPECT_TRUE(fell);
  EXPECT_EQ(last, 0);
}

TEST_F(ClientSkillMoveFx, TheMovementStartsAreRefusedWhileRunningOrHeld) {
  m_row->nAurarangecalc = m_four;
  AimAt(40, 0);
  struct Case {
    const char* what;
    SkillCltFunc start;
    u32 flags;
    bool held;  // state 54
    i32 result;
  } cases[] = {
      {"a leap still moving", SkillCltStart29, 0x1, false, 0},
      {"a leap held", SkillCltStart29, 0, true, 0},
      {"a leap attack held", SkillCltStart30, 0, true, 0},
      {"a whirl held", SkillCltStart31, 0, true, 0},
      {"a whirl still moving", SkillCltStart31, 0x1, false, 0},
      {"a charge still moving", SkillCltStart25, 0x1001, false, 0},
  };
  for (const Case& c : cases) {
    SkillsSetFlags(m_used, c.flags);
    UnitSetState(m_player, 54, c.held ? 1 : 0);
    EXPECT_EQ(c.start(m_player, m_skill, 1), c.result) << c.what;
    EXPECT_EQ(SkillsGetFlags(m_used), c.flags) << c.what;
  }
  UnitSetState(m_player, 54, 0);
  EXPECT_EQ(Bits(m_x + 4, m_y, 0x80), 0) << "no refused start held a square";
}

TEST_F(ClientSkillMoveFx, AChargeInReachAttacksAndOneOutOfReachRunsAtItsSpeed) {
  m_row->nParam1 = 150;
  struct Case {
    const char* what;
    i32 dx, dy;
    bool charges;
  } cases[] = {{"a target beside the unit", 1, 0, false}, {"a target 6 away", 6, 3, true}};
  u32 id = 60;
  for (const Case& c : cases) {
    Unit* husk = Monster(id++, c.dx, c.dy);
    ASSERT_NE(husk, nullptr) << c.what;
    ASSERT_EQ(UnitIsInAttackRange(m_player, husk, 0) != 0, !c.charges) << c.what;
    // The plain attack of the first case took the unit's skill in use.
    UnitSetUsedSkill(m_player, m_used);
    SkillsSetFlags(m_used, 0);
    PathSetTargetUnit(m_path, husk);
    EXPECT_EQ(SkillCltStart25(m_player, m_skill, 1), 1) << c.what;
    EXPECT_EQ(SkillsGetFlags(m_used) == 0x1001u, c.charges) << c.what;
    if (!c.charges) continue;
    EXPECT_EQ(SkillsGetSkillVar1(m_used), static_cast<i32>(UNIT_MONSTER)) << c.what;
    EXPECT_EQ(SkillsGetSkillVar2(m_used), static_cast<i32>(husk->dwUnitId)) << c.what;
    EXPECT_EQ(SkillsGetSkillVar3(m_used), 0) << c.what;
    EXPECT_EQ(SkillsGetSkillVar4(m_used), 7) << c.what;
    // The run's speed: "Param1" plus stat 67 percent of the class's run, at least half.
    const CharStatsRecord* cs = DataTablesGetCharStatsRecord(m_player->dwClassId);
    ASSERT_NE(cs, nullptr);
    struct Speed {
      i32 param, stat, percent;
    } speeds[] = {{150, 20, 170}, {150, 0, 150}, {10, 0, 50}, {-100, 30, 50}};
    for (const Speed& v : speeds) {
      m_row->nParam1 = v.param;
      StatsSetUnitStat(m_player, 67, v.stat, 0);
      SkillsSetFlags(m_used, 0);
      EXPECT_EQ(SkillCltStart25(m_player, m_skill, 1), 1);
      EXPECT_EQ(PathGetVelocity(m_path), cs->nRunVelocity * 256 * v.percent / 100) << v.param << " " << v.stat;
    }
  }
}

TEST_F(ClientSkillMoveFx, AChargeThatRunsThreeFramesDrawsTwoAfterimagesAndEndsOnTheServersWord) {
  Unit* husk = Monster(70, 5);
  ASSERT_NE(husk, nullptr);
  PathSetTargetUnit(m_path, husk);
  ASSERT_EQ(SkillCltStart25(m_player, m_skill, 1), 1);
  for (i32 frame = 1; frame <= 3; ++frame) {
    m_player->dwFlags |= 0x40;
    EXPECT_EQ(SkillCltDo37(m_player, m_skill, 1), 1) << frame;
    EXPECT_EQ(m_player->dwFlags & 0x40, 0u) << "the run's do phase comes again";
    EXPECT_EQ(SkillsGetSkillVar3(m_used), std::min(frame, 2)) << frame;
  }
  ClientChargeFinish(m_player, m_skill);
  EXPECT_EQ(SkillsGetFlags(m_used), 0x1003u);
  EXPECT_EQ(SkillCltDo37(m_player, m_skill, 1), 1);
  EXPECT_EQ(SkillsGetFlags(m_used), 0u) << "ended, no target in reach";
  // The finisher leaves a charge that is not running alone.
  ClientChargeFinish(m_player, m_skill);
  EXPECT_EQ(SkillsGetFlags(m_used), 0u);
}

TEST_F(ClientSkillMoveFx, AWhirlHoldsItsDestinationAndGivesItBackWhenItEndsEitherWay) {
  Unit* husk = Monster(80, 6);
  ASSERT_NE(husk, nullptr);
  struct Case {
    const char* what;
    bool byServer;
  } cases[] = {{"ended by its do phase", false}, {"ended by the server", true}};
  for (const Case& c : cases) {
    AimAt(5, 0);
    SkillsSetFlags(m_used, 0);
    ASSERT_EQ(SkillCltStart31(m_player, m_skill, 1), 1) << c.what;
    EXPECT_EQ(SkillsGetFlags(m_used), 0x1u) << c.what;
    const i32 dx = SkillsGetSkillVar1(m_used), dy = SkillsGetSkillVar2(m_used);
    EXPECT_NE(Bits(dx, dy, 0x80), 0) << c.what;
    EXPECT_EQ(PathGetBlockMask(m_path), 0x0401) << c.what;
    // The spin repeats while the path runs.
    EXPECT_EQ(SkillCltDo45(m_player, m_skill, 1), 1);
    EXPECT_EQ(m_player->nSeqFrame >> 8, 3) << c.what;
    EXPECT_EQ(m_player->nFrameCount >> 8, 5) << c.what;
    if (c.byServer)
      ClientWhirlFinish(m_player, m_skill);
    else
      SkillsSetFlags(m_used, 0x3);
    EXPECT_EQ(SkillsGetFlags(m_used), 0x3u) << c.what;
    EXPECT_EQ(SkillCltDo45(m_player, m_skill, 1), 1);
    EXPECT_EQ(SkillsGetFlags(m_used), 0u) << c.what;
    EXPECT_EQ(PathGetBlockMask(m_path), 0x1C09) << c.what;
    i32 x, y;
    Here(&x, &y);
    if (x != dx || y != dy) {
      EXPECT_EQ(Bits(dx, dy, 0x80), 0) << c.what << ": the destination is given back";
    }
  }
}

TEST_F(ClientSkillMoveFx, TheSelfBleedComesOnceInFiveFramesAndAgainInANewGame) {
  Unit* husk = Monster(90, 3);
  ASSERT_NE(husk, nullptr);
  MonStats2Record* second = DataTablesGetMonStats2Record(kHusk);
  ASSERT_NE(second, nullptr);
  const u8 bleed = second->nBleed;
  second->nBleed = 1;
  // Each drop of blood rolls on the unit's seed.
  const auto bled = [&] {
    const SeedRecord before = husk->tSeed;
    EXPECT_EQ(SkillCltDo85(husk, m_skill, 1), 1);
    return husk->tSeed.dwLow != before.dwLow || husk->tSeed.dwHigh != before.dwHigh;
  };
  ClientSkillMoveFxReset();
  EXPECT_TRUE(bled());
  EXPECT_FALSE(bled()) << "the same frame";
  ClientSkillTimersInit();  // what a game start does
  EXPECT_TRUE(bled()) << "a new game bleeds again";
  second->nBleed = bleed;
}

TEST_F(ClientSkillMoveFx, TheFieldAroundTheUnitMakesAtMost64) {
  const i32 spark = m_row->nCltmissilea >= 0 ? m_row->nCltmissilea : 1;
  m_row->nCltmissilea = spark;
  Still(Plain(spark));
  struct Case {
    const char* what;
    i32 range;
    bool made;
  } cases[] = {{"range 10", m_ten, true}, {"no range", -1, false}};
  for (const Case& c : cases) {
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    m_row->nAurarangecalc = c.range;
    EXPECT_EQ(SkillCltDo86(m_player, m_skill, 5) != 0, c.made) << c.what;
    EXPECT_LE(Count(spark), SKILL_FX_MAX_MISSILES) << c.what;
    for (Unit* u : MissilesOf(spark)) {
      i32 x, y;
      ClientUnitGetSquare(u, &x, &y);
      EXPECT_LE(std::abs(x - m_x - 2), 10) << c.what;
      EXPECT_LE(std::abs(y - m_y - 2), 10) << c.what;
    }
  }
  EXPECT_EQ(ClientSkillCapCount(m_skill, 500), SKILL_FX_MAX_MISSILES);
  EXPECT_EQ(ClientSkillCapCount(m_skill, 12), 12);
}

}  // namespace
}  // namespace vqtest
