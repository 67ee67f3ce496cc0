// The ranged and caster thinks: the turrets' bands and the level's shared
// turret mode, the scatter caster's aim with no spread, the skill user that
// without its bit set never casts, the many-skill caster's slices by
// difficulty and count, and its fear against rolls of the test's own model.
#include <gtest/gtest.h>

#include <set>

#include "AiKit.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiThinkRanged.h"
#include "VqGame/MONSTER/MonsterRegion.h"

namespace {

using srvtest::SeedModel;

constexpr u32 kNeutral = 1, kA1 = 4, kA2 = 5, kSC = 7, kS1 = 8, kS2 = 9, kS3 = 10, kS4 = 11;


// Fixture that gives one usable skill id to whichever columns a test fills. Casts are therefore
// told apart by the mode paired with the column, never by the skill itself.
class AiThinkRanged : public srvtest::AiThinkKit {
 protected:
  void SetUp() override {
    AiThinkKit::SetUp();
    // A fatal assertion in the base SetUp ends only that function, so without this check the lines
    // below would run on a half-built kit.
    if (HasFatalFailure()) return;
    skill = KitSkill();
    // A negative id cast to u16 in Skills() could read as 0xFFFF, the mark of an empty column, and
    // casting tests would run without a skill.
    ASSERT_GE(skill, 0);
    Blank();
  }
  // Skill columns 1-based, each in its own mode.
  void Skills(std::initializer_list<std::pair<i32, u32>> columns) {
    // Clearing first makes each call replace the former set, so Skills({}) leaves no skill at all.
    // The modes of emptied columns stay as they were.
    for (u16& s : row->wSkill) s = 0xFFFF;
    for (const auto& [n, mode] : columns) {
      row->wSkill[n - 1] = static_cast<u16>(skill);
      row->nSkillMode[n - 1] = static_cast<u8>(mode);
    }
  }
  void Life(i32 percent) { LifePercent(monster, percent); }
  // Starts from neutral so that the mode read afterwards comes from this think. Distance and reach
  // are handed over as given and need not match where the target stands; the control's values
  // carry over unless the test sets them.
  void ThinkAt(AiThinkFn think, Unit* target, i32 distance, bool inReach) {
    Neutral(monster);
    MonsterAiThinkContext c = Context(target, distance, inReach);
    think(m_game, monster, &c);
  }
  // Finds the record of the level the monster's room belongs to. Writing nTurretMode through it
  // changes the mode that turrets on that level go by.
  MonsterRegion* Region() {
    return MonsterRegionGetByIndex(MonsterRegionsOf(m_game), DungeonGetLevelId(UnitGetRoom(monster)));
  }
  i32 skill = -1;
};

TEST_F(AiThinkRanged, TurretsFireOnlyInsideTheirBand) {
  struct Case {
    const char* what;
    AiThinkFn think;
    i32 dx, dy;
    u32 mode;
    i32 next;
  } cases[] = {
      {"column turret, two squares off its column", &AiThinkColumnTurret, 2, 10, kA1, -1},
      {"column turret, three squares off", &AiThinkColumnTurret, 3, 10, kNeutral, 30},
      {"row turret, two squares off its row", &AiThinkRowTurret, 10, 2, kA1, -1},
      {"row turret, three squares off", &AiThinkRowTurret, 10, 3, kNeutral, 30},
  };
  // The distance band is 5 to 20: the rows stay inside it at 10 and vary only the offset, while
  // the later thinks at 4 and 21 leave it.
  Aip(1, 5);
  Aip(2, 20);
  Skills({{1, kS1}});
  // The first control value is the frame a turret waits for. At frame 100 a value of 0 is already
  // past, so the zeroed values below never hold a shot back.
  m_game->nFrame = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* target = At(c.dx, c.dy);
    ASSERT_NE(target, nullptr);
    Values(0, 0, 0);
    ThinkAt(c.think, target, 10, false);
    EXPECT_EQ(monster->dwMode, c.mode) << "a level below 40 strikes with A1 though the class has a skill";
    // A next of -1 marks a row whose delay is not checked.
    if (c.next >= 0) {
      EXPECT_EQ(NextThink(monster), c.next);
    }
  }
  EXPECT_EQ(Region()->nTurretMode, 0) << "the first turret fixed the level's mode";
  Unit* target = At(2, 10);
  ASSERT_NE(target, nullptr);
  Values(0, 0, 0);
  ThinkAt(&AiThinkColumnTurret, target, 4, false);
  EXPECT_EQ(NextThink(monster), 40) << "nearer than aip1";
  Values(0, 0, 0);
  ThinkAt(&AiThinkColumnTurret, target, 21, false);
  EXPECT_EQ(NextThink(monster), 40) << "farther than aip2";
  // Target and distance are those of the first row, which struck with A1, so the change to S1
  // comes from the shared mode alone.
  Region()->nTurretMode = 1;
  Values(0, 0, 0);
  ThinkAt(&AiThinkColumnTurret, target, 10, false);
  EXPECT_EQ(monster->dwMode, kS1) << "mode 1 casts the first skill";
  Values(m_game->nFrame + 5, 0, 0);
  ThinkAt(&AiThinkColumnTurret, target, 10, false);
  EXPECT_EQ(NextThink(monster), 30) << "waits until its frame";
}

TEST_F(AiThinkRanged, TheAlignedTurretFacesAlongTheLargerAxis) {
  // The 64 directions form four arcs of 16, and the rows test both ends of each. One arc wraps: 57
  // to 63 and 0 to 8 share facing 31.
  struct Case {
    i32 direction;
    i32 facing;
  } cases[] = {{0, 31}, {8, 31}, {9, 49}, {24, 49}, {25, 0}, {40, 0}, {41, 17}, {56, 17}, {57, 31}, {63, 31}};
  for (const Case& c : cases) EXPECT_EQ(AiTurretFacing(c.direction), c.facing) << c.direction;
  Aip(1, 30);
  Aip(2, 100);
  Aip(3, 7);
  Aip(4, 9);
  Skills({{1, kS2}});
  Unit* diagonal = At(6, 6);
  ASSERT_NE(diagonal, nullptr);
  Values(0, 0, 0);
  ThinkAt(&AiThinkAlignedTurret, diagonal, 8, false);
  EXPECT_EQ(monster->dwMode, kNeutral) << "in neither row nor column band";
  EXPECT_EQ(NextThink(monster), 9);
  ThinkAt(&AiThinkAlignedTurret, far, 8, false);
  EXPECT_EQ(monster->dwMode, kS2);
  EXPECT_EQ(control->anValues[0], 7) << "the pause after a shot";
  // The values are deliberately not reset here: this think spends the 7 stored by the shot as its
  // delay and clears it.
  ThinkAt(&AiThinkAlignedTurret, far, 8, false);
  EXPECT_EQ(monster->dwMode, kNeutral);
  EXPECT_EQ(NextThink(monster), 7);
  EXPECT_EQ(control->anValues[0], 0);
}

TEST_F(AiThinkRanged, TheScatterCasterWithoutSpreadAimsAtItsOwnSquare) {
  Aip(1, 100);
  Aip(3, 0);
  Skills({{1, kS1}});
  SeedSet(&monster->tSeed, 0x1234567u, 99);
  SeedModel model{0x1234567u, 99};
  ThinkAt(&AiThinkScatterSkill, far, 8, false);
  ASSERT_EQ(monster->dwMode, kS1);
  const auto* path = static_cast<const UnitPath*>(monster->hPath);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(PathGetTargetX(path), UnitGetX(monster));
  EXPECT_EQ(PathGetTargetY(path), UnitGetY(monster));
  // The model takes the single roll for the chance in aip1. Any further roll by the think would
  // leave the two seeds apart.
  model.Below(100);
  EXPECT_EQ(SeedGetLow(&monster->tSeed), model.low) << "a spread of 0 takes no roll";
  Skills({});
  Aip(2, 6);
  ThinkAt(&AiThinkScatterSkill, far, 8, false);
  EXPECT_EQ(NextThink(monster), 6) << "without a skill it idles aip2";
}

// With aip5 0 the skill user has none of its skill bits: whatever the rolls,
// the distance, its life or a hit, it only strikes with A1 and moves.
TEST_F(AiThinkRanged, TheSkillUserWithoutBitsNeverCasts) {
  Skills({{1, kS1}, {2, kS2}, {3, kS3}, {4, kS4}});
  Aip(1, 60);
  Aip(2, 60);
  Aip(3, 30);
  Aip(4, 100);
  // Seeded once, outside the loop, so the 60 thinks draw one running sequence that repeats from
  // run to run.
  SeedSet(&monster->tSeed, 0xBEEF01u, 5);
  std::set<u32> seen;
  const struct {
    bool inReach;
    i32 distance;
    i32 life;
  } spots[] = {{true, 0, 100}, {false, 8, 100}, {false, 25, 100}, {false, 5, 20}, {false, 12, 50}, {true, 0, 30}};
  // Each spot comes up ten times and always with the same first value, since 6 is a multiple of 3:
  // spot 4 always gets 1. Only the rolls differ between its visits.
  for (i32 n = 0; n < 60; ++n) {
    const auto& s = spots[n % 6];
    Life(s.life);
    Values(n % 3, 0, 0);
    ThinkAt(&AiThinkRangedSkillUser, s.inReach ? near : far, s.distance, s.inReach);
    seen.insert(monster->dwMode);
    EXPECT_TRUE(monster->dwMode != kS1 && monster->dwMode != kS2 && monster->dwMode != kS3 && monster->dwMode != kS4)
        << "think " << n << " mode " << monster->dwMode;
  }
  // Guards against an empty pass: a monster that never acted would also satisfy the ban on
  // casting.
  EXPECT_TRUE(seen.count(kA1)) << "it still strikes";
  Life(100);
}

// Each think must land in the allowed set, and each needed mode must turn up within 40 thinks.
// Column 3 is filled in both six-column rows, yet S3 is allowed in neither.
TEST_F(AiThinkRanged, TheManySkillCasterPicksItsColumnBySlice) {
  struct Case {
    const char* what;
    i32 difficulty;
    std::initializer_list<std::pair<i32, u32>> skills;
    std::set<u32> allowed;
    std::set<u32> needed;
  } cases[] = {
      {"difficulty 0 never takes Skill5 or Skill6", 0,
       {{1, kS1}, {2, kS2}, {3, kS3}, {4, kS4}, {5, kSC}, {6, kA2}},
       {kS1, kS2, kS4},
       {kS1, kS2, kS4}},
      {"one skill: every roll chooses Skill4", 0, {{1, kS1}, {4, kS4}}, {kS4}, {kS4}},
      {"difficulty 1 below 15 squares adds Skill5", 1,
       {{1, kS1}, {2, kS2}, {3, kS3}, {4, kS4}, {5, kSC}, {6, kA2}},
       {kSC, kS1, kS2, kS4},
       {kSC}},
  };
  // The loop has no fatal assertions, so the difficulty is put back even when a row fails.
  const u8 was = m_game->bDifficulty;
  Aip(2, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_game->bDifficulty = static_cast<u8>(c.difficulty);
    Skills(c.skills);
    std::set<u32> seen;
    for (i32 n = 0; n < 40; ++n) {
      // Casting out of reach, past its approach: the think casts at once.
      Values(5, 1, 2);
      // Resetting the values each time keeps the countdown from running out, while the seed runs
      // on and varies the pick.
      ThinkAt(&AiThinkMultiSkillCaster, far, 8, false);
      seen.insert(monster->dwMode);
      EXPECT_TRUE(c.allowed.count(monster->dwMode)) << "think " << n << " mode " << monster->dwMode;
    }
    for (u32 m : c.needed) EXPECT_TRUE(seen.count(m)) << "mode " << m << " never chosen";
  }
  m_game->bDifficulty = was;
  Skills({});
  Values(5, 1, 2);
  ThinkAt(&AiThinkMultiSkillCaster, far, 8, false);
  EXPECT_EQ(monster->dwMode, 2u) << "no skill: it wanders";
}

// Out of reach in its idle state the caster starts casting on a roll below
// 50 + fear, fear being (100 - life %) / 5.
TEST_F(AiThinkRanged, FearWidensTheCastersChanceToCast) {
  struct Case {
    i32 life;
    i32 fear;
  } cases[] = {{100, 0}, {5, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    Life(c.life);
    i32 casting = 0, idle = 0;
    for (u32 v = 1; v <= 60; ++v) {
      SeedSet(&monster->tSeed, v * 7919u, 3);
      // The model must draw in the think's own order: the decision first, then the countdown, and
      // that one only when it casts.
      SeedModel model{v * 7919u, 3};
      const bool casts = static_cast<i32>(model.Below(100)) < 50 + c.fear;
      Values(0, 0, 0);
      ThinkAt(&AiThinkMultiSkillCaster, far, 8, false);
      ASSERT_EQ(control->anValues[2] == 2, casts) << "seed " << v;
      if (casts) {
        // A second roll of 50 gives 50 % 3 + 3 = 5, stored as 4 because this think already uses
        // one up.
        const i32 countdown = static_cast<i32>(model.Below(100) % 3) + 3;
        EXPECT_EQ(control->anValues[0], countdown - 1) << "3-5 thinks, one gone";
        EXPECT_EQ(control->anValues[1], 2) << "the first casting think approaches";
      }
      casting += casts;
      idle += !casts;
    }
    // Both outcomes must occur at each life, or the seeds would have tested only one side of the
    // limit.
    EXPECT_GT(casting, 0);
    EXPECT_GT(idle, 0);
  }
  Life(100);
}

}  // namespace
