// The class skills' client effects: the counted volley's shot count and its
// retargeting shots, the repeated strike, and the missile patterns (the
// seeded spread, the disc and the ring on random walks) with their caps,
// over a kit skill row whose formulas are borrowed from the kit's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "ClientFxKit.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsClassFx.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"

namespace vqtest {
namespace {

// Drives the class skills' client start and do functions and the missile pattern helpers on the
// kit's player, then checks the missiles left in the client list. The fixture makes one plain
// missile row the first client missile of a shared skill row, and tests rewrite that row's
// formulas, parameters and missile columns before they call. A start function hands values to its
// do function through the used skill's three variables, so the order of calls matters. Missiles
// are cleared between cases because the counts run over the whole list.
i32 MissileRow(const char* name) { return ExcelIndexGetIndexFromStr(sgtDataTables.pMissilesIndex, name, 0); }

class ClientSkillClassFx : public ClientSkillRowKit {
 protected:
  void SetUp() override {
    ClientSkillRowKit::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // derived setup would go on with a unit or tables that were never made.
    if (HasFatalFailure()) return;
    m_spark = MissileRow("kit_spark");
    // Index 0 is refused along with a negative one, so a name that resolves to the first row fails
    // the setup too.
    ASSERT_GT(m_spark, 0);
    Still(Plain(m_spark));
    m_row->nCltmissilea = static_cast<i16>(m_spark);
    // With the second and third columns emptied, a skill has just the spark to make until a test
    // fills them.
    m_row->nCltmissileb = m_row->nCltmissilec = -1;
  }
  // A formula of the kit's skill rows worth `value` at level 1.
  i32 Formula(i32 value) {
    // Returns the first formula index, in row order, that evaluates to the wanted value for this
    // player and skill. The row's formula columns hold such an index and not the value itself,
    // which is why tests write Formula(5) and not 5.
    for (i32 s = 0; s < sgtDataTables.nNumSkills; ++s) {
      const SkillsRecord& r = sgtDataTables.ptSkills[s];
      for (const i32 calc : {r.nCalc1, r.nCalc2, r.nCalc3, r.nCalc4, r.nCltcalc1, r.nCltcalc2, r.nCltcalc3,
                             r.nAurarangecalc})
        if (calc >= 0 && SkillsEvalCalc(m_player, calc, m_skill, 1) == value) return calc;
    }
    // A miss marks the test as failed but lets it run on with -1, which the loop above skips as no
    // formula.
    ADD_FAILURE() << "the kit has no formula worth " << value;
    return -1;
  }
  void Clear() {
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
  }

  // Index of the kit_spark row in the missile table, -1 until SetUp has resolved it.
  i32 m_spark = -1;
};

TEST_F(ClientSkillClassFx, TheVolleyCountsItsTargetsBetweenItsTwoFormulas) {
  // The farthest foe stands at offset 6,-1, so a range of 10 takes them all in and never limits
  // the count.
  m_row->nAurarangecalc = Formula(10);
  // Calc1 is the ceiling and calc3 the floor of the shot count: seven foes are cut to 5, one foe
  // is raised to 2.
  m_row->nCalc1 = Formula(5);
  m_row->nCalc3 = Formula(2);
  // Seven foes around the unit, inside the free ground beside it.
  const i32 spots[7][2] = {{1, 1}, {2, -1}, {3, 2}, {4, -2}, {5, 1}, {6, -1}, {2, 3}};
  std::vector<Unit*> foes;
  for (u32 i = 0; i < 7; ++i) foes.push_back(Monster(100 + i, spots[i][0], spots[i][1]));
  // The pointers are used without a check below, so a spot that refused its monster must end the
  // test here.
  for (Unit* f : foes) ASSERT_NE(f, nullptr);
  struct Case {
    const char* what;
    i32 alive;  // foes left standing
    bool aimed;
    i32 shots;
  } cases[] = {
      {"seven foes, calc1 5", 7, true, 5},
      {"seven foes, none aimed at", 7, false, 5},
      {"one foe, calc3 2", 1, true, 2},
  };
  for (const Case& c : cases) {
    // Mode 1 is standing and mode 12 dead. With alive at 1 just foes[0] is left, the same foe that
    // the case aims at.
    for (i32 i = 0; i < 7; ++i) foes[i]->dwMode = i < c.alive ? 1 : 12;
    // Without a target unit the start function has to find the foes by its own search, and the
    // second case still expects 5 shots and the monster type in var2.
    PathSetTargetUnit(m_path, c.aimed ? foes[0] : nullptr);
    ASSERT_EQ(SkillCltStart13(m_player, m_skill, 1), 1) << c.what;
    EXPECT_EQ(SkillsGetSkillVar1(m_used), c.shots) << c.what;
    EXPECT_EQ(SkillsGetSkillVar2(m_used), static_cast<i32>(UNIT_MONSTER)) << c.what;
  }
  // Each shot flies and the next goes to another foe until the count is spent.
  for (Unit* f : foes) f->dwMode = 1;
  PathSetTargetUnit(m_path, foes[0]);
  ASSERT_EQ(SkillCltStart13(m_player, m_skill, 1), 1);
  // Clearing after the start call makes the final count of 5 cover the do calls alone.
  Clear();
  std::set<i32> aimed;
  for (i32 shot = 0; shot < 5; ++shot) {
    // Var3 tells the current target and is read before the do call, because that call fires and
    // then moves on to the next foe. Read afterwards, the first target would be missed.
    aimed.insert(SkillsGetSkillVar3(m_used));
    EXPECT_EQ(SkillCltDo20(m_player, m_skill, 1), 1) << shot;
  }
  EXPECT_EQ(SkillsGetSkillVar1(m_used), 0);
  EXPECT_EQ(SkillCltDo20(m_player, m_skill, 1), 0) << "no shots left";
  EXPECT_EQ(Count(m_spark), 5);
  EXPECT_EQ(aimed.size(), 5u) << "five different foes";
}

// Var1 counts the strikes left. A call that finds more than one takes one off and sends the
// animation back to frame 0, so 3 becomes 2 and 2 becomes 1. The third call finds 1, keeps it and
// lets the animation run out.
TEST_F(ClientSkillClassFx, TheRepeatedStrikeRestartsWhileItHasStrikesLeft) {
  SkillsSetSkillVar1(m_used, 3);
  const i32 left[] = {2, 1, 1};
  const bool restarted[] = {true, true, false};
  for (i32 i = 0; i < 3; ++i) {
    // The frame number sits above the low 8 bits. Putting the animation at frame 5 before each
    // call makes a reset to 0 visible.
    m_player->nAnimFrame = 5 << 8;
    EXPECT_EQ(SkillCltDo4(m_player, m_skill, 1), 1);
    EXPECT_EQ(SkillsGetSkillVar1(m_used), left[i]) << i;
    EXPECT_EQ(m_player->nAnimFrame == 0, restarted[i]) << i;
  }
}

TEST_F(ClientSkillClassFx, TheSeededSpreadNeverAimsAtItsStartAndIsCapped) {
  for (u32 seed = 1; seed <= 40; ++seed) {
    Clear();
    EXPECT_EQ(ClientSkillMissileSeededSpread(40, seed, m_player, m_x, m_y, m_skill, 1, m_spark), 40);
    for (Unit* m : MissilesOf(m_spark)) {
      // Scratch B holds the aim as an offset from the start, with dx in the low half and dy in the
      // high half.
      const i32 packed = MissileGetScratchB(m);
      // The i16 cast restores the sign of dx and the signed shift keeps that of dy: 0xFFFE0003
      // unpacks to 3,-2. Without the cast a dx of -1 would read as 65535.
      const i32 dx = static_cast<i16>(packed & 0xFFFF), dy = packed >> 16;
      EXPECT_FALSE(dx == 0 && dy == 0) << seed;
      EXPECT_LE(std::abs(dx), 20);
      EXPECT_LE(std::abs(dy), 20);
    }
  }
  Clear();
  // The return value is the number made and not the number asked for, so 500 answers with the cap.
  EXPECT_EQ(ClientSkillMissileSeededSpread(500, 7, m_player, m_x, m_y, m_skill, 1, m_spark), SKILL_FX_MAX_MISSILES);
  EXPECT_EQ(ClientSkillMissileSeededSpread(0, 7, m_player, m_x, m_y, m_skill, 1, m_spark), 0);
}

TEST_F(ClientSkillClassFx, TheDiscFillsOnlyItsCircle) {
  struct Case {
    i32 radius;
    // An upper bound, not an exact count. Radius 3 allows 9 and radius 1 allows 1, the radius
    // squared; radius 20 is held by the missile cap, and a radius of 0 or less makes nothing.
    i32 most;
  } cases[] = {{3, 9}, {1, 1}, {0, 0}, {-4, 0}, {20, SKILL_FX_MAX_MISSILES}};
  for (const Case& c : cases) {
    for (u32 seed : {3u, 77u, 1234u}) {
      Clear();
      const i32 made = ClientSkillMissileDiscFill(m_player, seed, m_spark, m_x, m_y, c.radius, m_skill, 1);
      EXPECT_LE(made, c.most) << c.radius;
      EXPECT_EQ(Count(m_spark), made) << c.radius;
      for (Unit* m : MissilesOf(m_spark)) {
        i32 x, y;
        ClientUnitGetSquare(m, &x, &y);
        // Comparing squares keeps the test exact in integers. At radius 3 an offset of 2,2 gives 8
        // and passes, while 3,1 gives 10 and fails.
        EXPECT_LE((x - m_x) * (x - m_x) + (y - m_y) * (y - m_y), c.radius * c.radius) << c.radius;
      }
    }
  }
}

TEST_F(ClientSkillClassFx, TheRingOnRandomWalksTakesEveryStepthOffset) {
  // With Param2 at 4 the expected 5 can't be mistaken for a scratch value that was never set.
  m_row->nParam2 = 4;
  struct Case {
    // The ring has 64 offsets and the walk takes 0, step, twice step and so on below 64, so the
    // count is 64 over step, rounded up: step 3 ends at 63 and makes 22. A step of 0 or less would
    // never advance and has to make nothing.
    i32 step, made;
  } cases[] = {{4, 16}, {1, 64}, {64, 1}, {3, 22}, {0, 0}, {-2, 0}};
  for (const Case& c : cases) {
    Clear();
    EXPECT_EQ(ClientSkillMissileRingRandomWalk(9, m_player, m_spark, m_x, m_y, m_skill, 1, c.step), c.made) << c.step;
    EXPECT_EQ(Count(m_spark), c.made) << c.step;
    for (Unit* m : MissilesOf(m_spark)) EXPECT_EQ(MissileGetScratchA(m), 5) << "told Param2 + 1";
  }
}

}  // namespace
namespace {
// Every step of a path moves two squares along each axis or none, never both none.
void ExpectZigzag(Unit* m, i32 steps, const char* what) {
  auto* path = static_cast<UnitPath*>(m->hPath);
  // PathGetSteps gets a bare pointer and no size, so the buffer must hold the longest path there
  // can be.
  std::vector<PathPoint> points(PATH_MAX_POINTS + 1);
  // A fatal check in a helper ends the helper alone; the calling test carries on with its next
  // missile.
  ASSERT_EQ(PathGetSteps(path, points.data()), steps) << what;
  i32 x, y;
  ClientUnitGetSquare(m, &x, &y);
  for (i32 i = 0; i < steps; ++i) {
    // Path points are absolute squares, so each step is measured from the point before it, and the
    // first from the missile's own square.
    const i32 dx = points[i].wX - x, dy = points[i].wY - y;
    EXPECT_TRUE((dx == 0 || std::abs(dx) == 2) && (dy == 0 || std::abs(dy) == 2) && (dx || dy))
        << what << " step " << i << ": " << dx << "," << dy;
    x = points[i].wX;
    y = points[i].wY;
  }
}
}  // namespace

TEST_F(ClientSkillClassFx, TheZigzagPathTakesTwoSquareStepsCappedAt77) {
  struct Case {
    i32 frames, steps;
  } cases[] = {{40, 40}, {77, 77}, {200, 77}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    for (u32 argument : {1u, 99u, 0xBEEFu}) {
      Clear();
      Unit* m = Fire(m_spark, 12, 3);
      ASSERT_NE(m, nullptr);
      // The frame total is both input and output of the zigzag call: it asks for one step a frame
      // and is written back as the number of steps kept, so 200 reads 77 afterwards.
      MissileSetTotalFrames(m, c.frames);
      ClientSkillZigzagPath(m, argument);
      EXPECT_EQ(MissileGetTotalFrames(m), c.steps) << c.frames;
      ExpectZigzag(m, c.steps, "path");
    }
  }
  // The path is the argument's, so both sides draw the same one.
  auto pathOf = [&](u32 argument) {
    Clear();
    Unit* m = Fire(m_spark, 12, 3);
    // 60 frames stay below the cap of 77, so the whole requested path is compared.
    MissileSetTotalFrames(m, 60);
    ClientSkillZigzagPath(m, argument);
    std::vector<PathPoint> points(PATH_MAX_POINTS + 1);
    std::vector<std::pair<i32, i32>> out;
    const i32 n = PathGetSteps(static_cast<UnitPath*>(m->hPath), points.data());
    for (i32 i = 0; i < n; ++i) out.emplace_back(points[i].wX, points[i].wY);
    return out;
  };
  // The two calls use separate missiles, so equal paths show that the steps hang on the argument
  // and not on the missile or on a random state that moves on between calls.
  EXPECT_EQ(pathOf(5), pathOf(5));
  // A null missile has to be tolerated; getting past this call is the whole check.
  ClientSkillZigzagPath(nullptr, 5);
}

TEST_F(ClientSkillClassFx, TheZigzagRingTakesEveryStepthOffsetEachOnItsZigzag) {
  m_row->nParam2 = 4;
  Unit* foe = Monster(200, 3, 1);
  ASSERT_NE(foe, nullptr);
  struct Case {
    i32 step, made;
  } cases[] = {{4, 16}, {5, 13}, {0, 0}};
  for (const Case& c : cases) {
    Clear();
    // The ring's step comes from the range formula, so step 5 takes offsets 0 to 60 and makes 13.
    // The zero case is given as no formula at all.
    m_row->nAurarangecalc = c.step > 0 ? Formula(c.step) : -1;
    PathSetTargetUnit(m_path, foe);
    EXPECT_EQ(SkillCltDo83(m_player, m_skill, 1), c.made > 0 ? 1 : 0) << c.step;
    const std::vector<Unit*> made = MissilesOf(m_spark);
    EXPECT_EQ(static_cast<i32>(made.size()), c.made) << c.step;
    for (Unit* m : made) {
      EXPECT_EQ(MissileGetScratchA(m), 5) << "told Param2 + 1";
      // The path length isn't fixed by this test, so it is held against the missile's own frame
      // total, which the zigzag sets to the number of steps.
      ExpectZigzag(m, MissileGetTotalFrames(m), "ring");
    }
  }
  PathSetTargetUnit(m_path, nullptr);
  EXPECT_EQ(SkillCltDo83(m_player, m_skill, 1), 0) << "no target";
}

TEST_F(ClientSkillClassFx, TheCorpseBurstScattersByTheCorpsesSize) {
  // Rows of their own past the kit's, so each missile kind is counted apart.
  const i32 burst = 600, sub1 = 601, sub2 = 602, second = 603, third = 604;
  for (i32 r : {burst, sub1, sub2, second, third}) Still(Plain(r));
  // Sub-missiles are named by the burst's missile row and not by the skill row. The columns are
  // unsigned, and 0xFFFF stands for none.
  sgtDataTables.ptMissiles[burst].wSubMissile1 = static_cast<u16>(sub1);
  sgtDataTables.ptMissiles[burst].wSubMissile2 = static_cast<u16>(sub2);
  m_row->nCltmissilea = static_cast<i16>(burst);
  m_row->nCltmissileb = static_cast<i16>(second);
  m_row->nCltmissilec = static_cast<i16>(third);
  Unit* corpse = Monster(300, 2, 2);
  ASSERT_NE(corpse, nullptr);
  MonStats2Record* m2 = DataTablesGetMonStats2Record(corpse->dwClassId);
  ASSERT_NE(m2, nullptr);
  // The size flags belong to the monster class record and not to this one corpse, so the word is
  // kept here and put back at the end of the test.
  const u32 kept = m2->dwFlags;
  // The small flag gives one burst. The large flag gives three with four of the first sub-missile,
  // and neither flag gives two with three of the second. Emptying the sub-missile columns drops
  // those and leaves the bursts as they were.
  struct Case {
    const char* what;
    u32 size;  // the second flag byte
    bool sub;  // the burst row names its sub-missiles
    i32 bursts, subs1, subs2;
  } cases[] = {
      {"small", 0x4, true, 1, 0, 0},
      {"large", 0x8, true, 3, 4, 0},
      {"large, no sub-missile", 0x8, false, 3, 0, 0},
      {"other", 0x0, true, 2, 0, 3},
      {"other, no sub-missile", 0x0, false, 2, 0, 0},
  };
  for (const Case& c : cases) {
    Clear();
    // Replaces just bits 8 to 15 of the flag word: a size of 0x8 sets 0x800 and clears the rest of
    // that byte.
    m2->dwFlags = (kept & ~0xFF00u) | (c.size << 8);
    sgtDataTables.ptMissiles[burst].wSubMissile1 = c.sub ? static_cast<u16>(sub1) : 0xFFFF;
    sgtDataTables.ptMissiles[burst].wSubMissile2 = c.sub ? static_cast<u16>(sub2) : 0xFFFF;
    // Cleared first, so that finding the flag set afterwards proves that this call set it.
    m_player->dwFlags &= ~0x40u;
    // The do function is not handed the corpse itself. Var1 and var2 carry its square, which
    // matches the 2,2 offset of the monster above, and var3 its class.
    SkillsSetSkillVar1(m_used, m_x + 2);
    SkillsSetSkillVar2(m_used, m_y + 2);
    SkillsSetSkillVar3(m_used, static_cast<i32>(corpse->dwClassId));
    ASSERT_EQ(SkillCltDo32(m_player, m_skill, 1), 1) << c.what;
    EXPECT_NE(m_player->dwFlags & 0x40u, 0u) << c.what;
    EXPECT_EQ(Count(burst), c.bursts) << c.what;
    EXPECT_EQ(Count(sub1), c.subs1) << c.what;
    EXPECT_EQ(Count(sub2), c.subs2) << c.what;
    EXPECT_EQ(Count(second), 1) << c.what;
    EXPECT_EQ(Count(third), 1) << c.what;
    // The third missile is made at level 2 although the skill is called at level 1.
    for (Unit* m : MissilesOf(third)) EXPECT_EQ(MissileGetLevel(m), 2) << c.what;
  }
  // The nova: the first missile, the third at level 2 and a ring of 16 of the second.
  Clear();
  // The nova works from the square and class that the last case left in the used skill's
  // variables.
  ASSERT_EQ(SkillCltDo33(m_player, m_skill, 1), 1);
  EXPECT_EQ(Count(burst), 1);
  EXPECT_EQ(Count(second), 16);
  EXPECT_EQ(Count(third), 1);
  // Without a corpse class, a first row, or (for the nova) a spot, nothing is made.
  Clear();
  SkillsSetSkillVar3(m_used, -1);
  EXPECT_EQ(SkillCltDo32(m_player, m_skill, 1), 0);
  EXPECT_EQ(SkillCltDo33(m_player, m_skill, 1), 0);
  // The class is put back first, so that the next refusal can come only from the missing spot, an
  // x of 0.
  SkillsSetSkillVar3(m_used, static_cast<i32>(corpse->dwClassId));
  SkillsSetSkillVar1(m_used, 0);
  EXPECT_EQ(SkillCltDo33(m_player, m_skill, 1), 0);
  m_row->nCltmissilea = -1;
  EXPECT_EQ(SkillCltDo32(m_player, m_skill, 1), 0);
  EXPECT_TRUE(MissileList().empty());
  m2->dwFlags = kept;
}

TEST_F(ClientSkillClassFx, TheRedLitMissileCarriesTheFirstRowWithItsRadius) {
  // The do function uses this missile row of its own accord. The skill row's first missile is not
  // fired but carried as the sub-missile.
  const i32 redLit = 191;
  Still(Plain(redLit));
  MissileLightsSetEnabled(1);
  struct Case {
    // The radius is the range less 3, but at least 2: 10 gives 7, 5 gives 2, and 2 would give -1
    // and is raised to 2.
    i32 range, radius;
  } cases[] = {{10, 7}, {5, 2}, {2, 2}};
  for (const Case& c : cases) {
    Clear();
    m_row->nAurarangecalc = Formula(c.range);
    PathSetTargetCoords(m_path, m_x + 4, m_y + 1);
    ASSERT_EQ(SkillCltDo30(m_player, m_skill, 1), 1) << c.range;
    const std::vector<Unit*> made = MissilesOf(redLit);
    // Fatal, because made[0] is read right after it.
    ASSERT_EQ(made.size(), 1u) << c.range;
    EXPECT_EQ(MissileGetSubMissile(made[0]), m_spark) << c.range;
    EXPECT_EQ(MissileGetRadius(made[0]), c.radius) << c.range;
    const LightRecord* light = MissileCltGetLight(made[0]);
    ASSERT_NE(light, nullptr) << c.range;
    EXPECT_EQ(light->red, 255);
    EXPECT_EQ(light->green, 0);
    EXPECT_EQ(light->blue, 0);
    EXPECT_EQ(LightGetRadius(light), c.radius) << c.range;
  }
  Clear();
  m_row->nCltmissilea = -1;
  EXPECT_EQ(SkillCltDo30(m_player, m_skill, 1), 0) << "no row to carry";
  EXPECT_TRUE(MissileList().empty());
}

// The start function holds the state through a timed stat list: 20 frames for a new channel, 7 for
// each renewal, so a channel that is no longer renewed ends by itself. The do function uses var1
// as its load. At 0 it fills it from the formula and fires nothing; after that each call fires one
// missile and takes one off.
TEST_F(ClientSkillClassFx, TheChannelHoldsItsStateWhileRepeatedAndFiresOneMissileAFrame) {
  constexpr i32 kChannel = 12;
  // The sequence frame checked further down is 5, one less than this value.
  m_row->nSeqinput = 6;
  m_row->nPrgoverlay = -1;
  m_row->nPrgsound = 0;
  m_row->nPrgcalc1 = Formula(2);
  // Expiry frames are absolute game frames, so the expected ones are built from the current frame.
  const i32 now = static_cast<i32>(ClientGetGameFrame());
  SkillsSetSkillVar1(m_used, 9);
  ASSERT_EQ(SkillCltStart8(m_player, m_skill, 1), 1);
  EXPECT_TRUE(UnitHasState(m_player, kChannel));
  EXPECT_EQ(SkillsGetSkillVar1(m_used), 0) << "a new channel starts with nothing loaded";
  StatList* held = StatsGetListWithState(m_player, kChannel);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(StatsListGetExpireFrame(held), now + 20);

  // The do phase loads the count, then fires one missile a call, every frame.
  const i32 count = 2;
  PathSetTargetCoords(m_path, m_x + 6, m_y);
  const struct {
    i32 loaded, missiles;
  } calls[] = {{count, 0}, {count - 1, 1}};
  for (const auto& c : calls) {
    // Set before each call, so the check below shows that the do function clears it.
    m_player->dwFlags |= 0x40;
    ASSERT_EQ(SkillCltDo6(m_player, m_skill, 1), 1);
    EXPECT_EQ(m_player->dwFlags & 0x40u, 0u) << "the do phase stays open";
    EXPECT_EQ(SkillsGetSkillVar1(m_used), c.loaded);
    EXPECT_EQ(Count(m_spark), c.missiles);
    EXPECT_EQ(m_player->nSeqFrame >> 8, 5) << "the channel's stretch repeats";
  }

  // Held again: the same list, renewed for a few frames only.
  m_player->nSeqFrame = 0;
  ASSERT_EQ(SkillCltStart8(m_player, m_skill, 1), 1);
  // The same pointer shows that the running list was extended and no second one was added beside
  // it.
  EXPECT_EQ(StatsGetListWithState(m_player, kChannel), held);
  EXPECT_EQ(StatsListGetExpireFrame(held), now + 7);
  EXPECT_EQ(m_player->nSeqFrame >> 8, 5);
  EXPECT_EQ(m_player->nFrameCount >> 8, 8);

  // Let go, it runs out and takes its state with it.
  StatsUpdateTimedLists(m_player, now + 8);
  // The list was due at now + 7, so an update told that the frame is now + 8 drops it. The game
  // frame itself never moves in this test.
  EXPECT_FALSE(UnitHasState(m_player, kChannel));
  EXPECT_EQ(StatsGetListWithState(m_player, kChannel), nullptr);
  ASSERT_EQ(SkillCltStart8(m_player, m_skill, 1), 1) << "a new channel after it ended";
  EXPECT_TRUE(UnitHasState(m_player, kChannel));

  // No count, no missile.
  m_row->nPrgcalc1 = -1;
  // The restart above emptied var1, so this call has to load a count and has no formula to load it
  // from.
  EXPECT_EQ(SkillCltDo6(m_player, m_skill, 1), 0);
}

TEST_F(ClientSkillClassFx, MissilesBeyondTheTargetStartOnItAndAimAsFarAgain) {
  Unit* foe = Monster(400, 3, 2);
  ASSERT_NE(foe, nullptr);
  i32 fx, fy;
  // The square is read back from the foe, so the expected values follow where it really stands.
  ClientUnitGetSquare(foe, &fx, &fy);
  struct Case {
    i32 calc1, made;
  } cases[] = {{5, 5}, {2, 2}};
  for (const Case& c : cases) {
    Clear();
    m_row->nCalc1 = Formula(c.calc1);
    PathSetTargetUnit(m_path, foe);
    EXPECT_EQ(SkillCltDo19(m_player, m_skill, 1), 1) << c.calc1;
    const std::vector<Unit*> made = MissilesOf(m_spark);
    EXPECT_EQ(static_cast<i32>(made.size()), c.made) << c.calc1;
    for (Unit* m : made) {
      i32 x, y;
      ClientUnitGetSquare(m, &x, &y);
      EXPECT_EQ(x, fx);
      EXPECT_EQ(y, fy);
      auto* path = static_cast<UnitPath*>(m->hPath);
      // The aim is the caster's square mirrored through the foe: with the caster at x 10 and the
      // foe at 13, the missile starts at 13 and aims at 16.
      EXPECT_EQ(PathGetTargetX(path), 2 * fx - m_x);
      EXPECT_EQ(PathGetTargetY(path), 2 * fy - m_y);
      // The same limit of 77 that holds for the zigzag path.
      EXPECT_LE(MissileGetTotalFrames(m), 77);
    }
  }
  Clear();
  PathSetTargetUnit(m_path, nullptr);
  EXPECT_EQ(SkillCltDo19(m_player, m_skill, 1), 0) << "no target";
  EXPECT_TRUE(MissileList().empty());
}

}  // namespace vqtest
