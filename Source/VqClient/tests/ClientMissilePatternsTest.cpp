// The shapes client missiles make of other missiles: offset tables, the
// timing functions, the rolls the disc scatter spends, the pushed-out burst,
// the novas' directions, the falling strike's checks and the pair's tries.
#include <gtest/gtest.h>

#include "ClientFxKit.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"

namespace vqtest {
namespace {

// Calls the functions that arrange missiles into shapes directly, without a dispatch, and checks
// how many missiles appear, where they aim and how the random seed moves. The shapes are made from
// m_spawner, a missile of kRow, whose own tSeed supplies the rolls of the scatter and the pair.
// Clear removes all missiles but this one, so counts of kRow and of the whole list start at 1,
// while kSpark starts at 0.
constexpr i32 kRow = 0, kSpark = 1;

class ClientMissilePatterns : public ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    Plain(kRow);
    Plain(kSpark);
    m_spawner = Fire(kRow);
    ASSERT_NE(m_spawner, nullptr);
  }
  void Clear() {
    for (Unit* u : MissileList())
      if (u != m_spawner) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
  }
  static std::pair<i32, i32> Aim(Unit* m) {
    UnitPath* path = static_cast<UnitPath*>(m->hPath);
    return {PathGetTargetX(path), PathGetTargetY(path)};
  }
  Unit* m_spawner = nullptr;
};

TEST_F(ClientMissilePatterns, TimingFunctions) {
  struct Case {
    // Most frames come in pairs around a point of change: 124 and 125, 149 and 150, 299 and 300,
    // 374 and 375.
    i32 elapsed, a, b;
  } cases[] = {{0, 25, 20},   {124, 25, 20}, {125, 10, 20}, {149, 10, 20}, {150, 10, 15}, {175, 3, 15},
               {200, 3, 10},  {225, 3, 5},   {299, 3, 5},   {300, 15, 5},  {374, 15, 5},  {375, 15, 25}};
  for (const Case& c : cases) {
    EXPECT_EQ(MissileCltCountdownA(c.elapsed), c.a) << c.elapsed;
    EXPECT_EQ(MissileCltCountdownB(c.elapsed), c.b) << c.elapsed;
  }
  MissilesRecord row{};
  row.nRange = 200;
  struct Quake {
    i32 elapsed, intensity;
  } quakes[] = {{0, 1}, {29, 1}, {30, 3}, {84, 17}, {85, 12}, {149, 12}, {150, 12}, {170, 7}, {199, 0}, {200, 1}};
  // With a range of 200 the values from 150 to 199 fit 12 * (200 - elapsed) / 50, truncated: 170
  // gives 360 / 50 = 7 and 199 gives 0. At 200 the value is 1 again.
  for (const Quake& q : quakes) EXPECT_EQ(MissileCltQuakeIntensity(q.elapsed, &row), q.intensity) << q.elapsed;
  for (i32 i = 0; i < 20; ++i) {
    const i32 v = SeedRollBetween(m_spawner, 3, 5);
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 5);
  }
  EXPECT_EQ(SeedRollBetween(m_spawner, 7, 7), 7);
  // With the upper end below the lower one the roll gives the lower argument, here 9.
  EXPECT_EQ(SeedRollBetween(m_spawner, 9, 2), 9);
}

TEST_F(ClientMissilePatterns, TheCircleOf64TruncatesTowardZero) {
  struct Case {
    i32 index, x, y;
  } cases[] = {{0, 30, 0}, {16, 0, 30}, {32, -30, 0}, {48, 0, -30}, {4, 27, 11}, {36, -27, -11}};
  // Index 4 is 22.5 degrees: 30 times its cosine is 27.7 and 30 times its sine 11.5, cut to 27 and
  // 11. Index 36 lies opposite, where rounding down would give -28 and -12 instead.
  for (const Case& c : cases) {
    const MissileCltOffset o = MissileCltCircle64(c.index);
    EXPECT_EQ(o.x, c.x) << c.index;
    EXPECT_EQ(o.y, c.y) << c.index;
  }
}

TEST_F(ClientMissilePatterns, TheDiscScatterSpendsItsRollsWhateverTheChance) {
  const SeedRecord start = m_spawner->tSeed;
  const i32 list[2] = {kSpark, kRow};
  ClientMissileScatterOnDisc(m_spawner, list, 2, 2, 10, 0);
  EXPECT_EQ(Count(kSpark), 0) << "chance 0 makes nothing";
  EXPECT_EQ(Count(kRow), 1);
  const SeedRecord afterNone = m_spawner->tSeed;
  EXPECT_FALSE(afterNone.dwLow == start.dwLow && afterNone.dwHigh == start.dwHigh) << "but rolls";
  // Back to the same seed: if rolls were spent only on missiles that get made, the two runs would
  // end on different seeds.
  m_spawner->tSeed = start;
  ClientMissileScatterOnDisc(m_spawner, list, 2, 2, 10, 100);
  EXPECT_EQ(m_spawner->tSeed.dwLow, afterNone.dwLow) << "the same rolls in the same order";
  EXPECT_EQ(m_spawner->tSeed.dwHigh, afterNone.dwHigh);
  EXPECT_GT(Count(kSpark) + Count(kRow) - 1, 0);
  EXPECT_LE(Count(kSpark) + Count(kRow) - 1, 13) << "at most the 13 squares of the disc";
}

TEST_F(ClientMissilePatterns, TheRandomBurstNeverAimsWithinItsSpread) {
  for (const i32 s : {1, 3, 6}) {
    Clear();
    MissileSetCurrentFrame(m_spawner, 0);
    ClientMissileRandomBurst(m_spawner, 1, 30, s, kSpark);
    const std::vector<Unit*> made = MissilesOf(kSpark);
    EXPECT_EQ(made.size(), 30u) << s;
    for (Unit* u : made) {
      const auto [ax, ay] = Aim(u);
      // Each axis on its own keeps at least s away and at most 2 * s: a spread of 3 aims 3 to 6
      // squares off in both x and y.
      EXPECT_GE(std::abs(ax - m_x), s) << s;
      EXPECT_GE(std::abs(ay - m_y), s) << s;
      EXPECT_LT(std::abs(ax - m_x), 2 * s + 1) << s;
    }
  }
  Clear();
  ClientMissileRandomBurst(m_spawner, 1, 3, 2, sgtDataTables.nNumMissiles + 1);
  EXPECT_EQ(MissileList().size(), 1u) << "a row out of range makes nothing";
}

TEST_F(ClientMissilePatterns, TheNovasFollowTheirSteps) {
  sgtDataTables.ptMissiles[kSpark].nParam1 = 4;
  sgtDataTables.ptMissiles[kSpark].nParam2 = 2;
  struct Case {
    // The counts fit two passes over 16 directions, one from 0 in steps of first and one from 1 in
    // steps of second. Steps 4 and 5 give 0, 4, 8, 12 and 1, 6, 11, together 7. A first step of 0
    // acts as 1, and a second of 0 or less adds none.
    i32 second, first, made;
  } cases[] = {{0, 1, 16}, {0, 2, 8}, {2, 2, 16}, {5, 4, 7}, {0, 0, 16}, {-1, 16, 1}};
  for (const Case& c : cases) {
    Clear();
    ClientMissileNova16(m_spawner, kSpark, c.second, c.first, 0);
    EXPECT_EQ(Count(kSpark), c.made) << c.second << "/" << c.first;
  }
  Clear();
  ClientMissileNova16(m_spawner, 0, 1, 1, 0);
  EXPECT_EQ(Count(0), 1) << "missile 0 makes nothing";
  struct Eight {
    // Step 3 takes directions 0, 3 and 6, so it makes 3; a step of 0 counts as 1.
    i32 step, made;
  } eights[] = {{1, 8}, {3, 3}, {8, 1}, {0, 8}};
  for (const Eight& e : eights) {
    Clear();
    ClientMissileNova8(m_player, m_spawner, kSpark, 0, 1, e.step);
    EXPECT_EQ(Count(kSpark), e.made) << e.step;
  }
}

TEST_F(ClientMissilePatterns, TheCircleSpawnFillsTheDisc) {
  struct Case {
    // The counts are those of offsets with x * x + y * y up to the radius squared; radius 2 at
    // step 2 keeps the centre and the four points 2 away.
    i32 radius, step, made;
  } cases[] = {{0, 1, 1}, {1, 1, 5}, {2, 1, 13}, {2, 2, 5}};
  for (const Case& c : cases) {
    Clear();
    ClientMissileCircleSpawn(m_spawner, c.radius, kSpark, 0, 1, 0, c.step);
    EXPECT_EQ(Count(kSpark), c.made) << c.radius << "/" << c.step;
  }
}

TEST_F(ClientMissilePatterns, TheFallingStrikeNeedsAMonsterAndARangeOf25) {
  Unit* monster = Monster(50, 3);
  ASSERT_NE(monster, nullptr);
  MissilesRecord* spark = &sgtDataTables.ptMissiles[kSpark];
  Still(spark);
  struct Case {
    const char* what;
    Unit* owner;
    i16 range;
    bool made;
  } cases[] = {{"a monster, range 25", monster, 25, true},
               {"range 24", monster, 24, false},
               {"a player owner", m_player, 25, false}};
  for (const Case& c : cases) {
    Clear();
    spark->nRange = c.range;
    // The strike lands up to 10 squares off, so a few tries.
    i32 made = 0;
    for (i32 i = 0; i < 10; ++i)
      if (Unit* m = ClientMissileFallingStrike(c.owner, m_spawner, kSpark)) {
        ++made;
        EXPECT_EQ(ParticleGetZ(m), 400) << c.what;
      }
    // With a wrong owner or range all ten tries must fail; the range of 24 is just one short.
    EXPECT_EQ(made > 0, c.made) << c.what;
  }
}

TEST_F(ClientMissilePatterns, ThePairAfterFourBlockedTriesMakesNothing) {
  // Every square the tries may pick is a wall.
  for (i32 dy = -17; dy <= 17; ++dy)
    for (i32 dx = -17; dx <= 17; ++dx)
      if (GameRoom* room = RoomFindContainingPoint(m_room, m_x + dx, m_y + dy))
        CollisionSetFlagsAt(room, m_x + dx, m_y + dy, 0x4);
  const SeedRecord start = m_spawner->tSeed;
  EXPECT_EQ(ClientMissilePairAt(m_player, m_x, m_y, m_spawner), 0);
  EXPECT_EQ(Count(615) + Count(616), 0);
  EXPECT_FALSE(start.dwLow == m_spawner->tSeed.dwLow) << "the tries rolled";
}

TEST_F(ClientMissilePatterns, TheOffsetSpawnStoresItsOffsets) {
  for (i32 i = 0; i < 20; ++i) {
    Unit* made = ClientMissileOffsetSpawn(m_spawner, m_player, kSpark, 2);
    ASSERT_NE(made, nullptr);
    const i32 a = MissileGetScratchA(made), b = MissileGetScratchB(made);
    // The offset lies within 2 on each axis but is not 0, 0, which leaves 24 squares; the 20
    // spawns sample them.
    EXPECT_FALSE(a == 0 && b == 0);
    EXPECT_LE(std::abs(a), 2);
    EXPECT_LE(std::abs(b), 2);
  }
}

}  // namespace
}  // namespace vqtest
