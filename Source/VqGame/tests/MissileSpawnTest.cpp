// The shared spawn patterns of the missile functions: the rings with their
// steps and velocities, the scatter, the disc, random spots by age, the
// trail laid one per square, and the bound on missiles made in one frame.
#include "MissileKit.h"

#include <set>
#include <utility>

#include "VqGame/MISSILES/MissSpawn.h"

namespace {

using namespace missiletest;

// Each missile made, as it was when made (it may be gone by the check).
struct Made {
  // Plain values copied at the moment of the spawn, so they can still be read after the missile is
  // gone.
  struct One {
    u32 id, row, source;
    i32 x, y;
  };
  // Valid just while the missiles live. Tests that run frames read `seen` instead.
  std::vector<Unit*> units;
  std::vector<One> seen;
  static void Call(void* context, Unit* source, Unit* made) {
    auto* self = static_cast<Made*>(context);
    self->units.push_back(made);
    self->seen.push_back({made->dwUnitId, static_cast<u32>(made->dwClassId), source ? source->dwUnitId : 0,
                          UnitGetX(made), UnitGetY(made)});
  }
};

class MissileSpawn : public MissileKit {
 protected:
  void SetUp() override {
    MissileKit::SetUp();
    m_watcher = {&Made::Call, &m_made};
    MissSrvSetSpawnWatcher(&m_watcher);
  }
  void TearDown() override {
    MissSrvSetSpawnWatcher(nullptr);
    MissileKit::TearDown();
  }
  // A standing missile on P's square, its skill level given.
  Unit* Standing(i32 level = 1) {
    MissileCreateParams m{};
    // The velocity flag with nVelocity left at 0 keeps the missile in place, so it can serve as a
    // fixed centre or source.
    m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_VELOCITY;
    m.hOwner = U("P");
    m.nMissile = Row("kitpoison");
    m.nX = UnitGetX(U("P"));
    m.nY = UnitGetY(U("P"));
    m.nSkillLevel = level;
    return MissilesCreateMissile(Game(), &m);
  }
  static std::pair<i32, i32> Aim(Unit* m) {
    auto* path = static_cast<UnitPath*>(m->hPath);
    // The target point relative to the missile's own square, which makes it comparable with the
    // offset tables.
    return {PathGetTargetX(path) - UnitGetX(m), PathGetTargetY(path) - UnitGetY(m)};
  }
  static i32 Velocity(Unit* m) { return PathGetVelocity(static_cast<UnitPath*>(m->hPath)); }
  MissSpawnWatcher m_watcher{};
  Made m_made;
};

TEST_F(MissileSpawn, RingsTakeEveryStepthEntryAtTheRowsVelocities) {
  Lines({"new P player 0"});
  MissilesRecord* row = DataTablesGetMissileRecord(Row("kitcollide"));
  // Restores the shared row, whose two parameters set the speeds of the first and second ring.
  srvtest::Keep<i32> p1(&row->nParam1), p2(&row->nParam2);
  row->nParam1 = 8;  // 8 x 128 raw, three quarters of it on the path
  row->nParam2 = 4;
  // step1 walks from entry 0 at the first speed, then step2 from entry 1 at the second: 5/8 gives
  // 0 and 8 at 768, then 1, 6 and 11 at 4 x 128 x 3/4 = 384. A step1 of 0 counts as 1, while a
  // step2 of 0 leaves the second ring out.
  const struct {
    bool ring8;
    i32 step2, step1;
    std::vector<i32> entries;  // of the table, in the order made
    std::vector<i32> velocities;
  } cases[] = {
      {false, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, std::vector<i32>(16, 768)},
      {false, 2, 2, {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15},
       {768, 768, 768, 768, 768, 768, 768, 768, 384, 384, 384, 384, 384, 384, 384, 384}},
      {false, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, std::vector<i32>(16, 768)},
      {false, 5, 8, {0, 8, 1, 6, 11}, {768, 768, 384, 384, 384}},
      {true, 0, 1, {0, 1, 2, 3, 4, 5, 6, 7}, std::vector<i32>(8, 768)},
      {true, 0, 3, {0, 3, 6}, {768, 768, 768}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ring8 ? "ring8" : "nova") + " steps " + std::to_string(c.step2) + "/" +
                 std::to_string(c.step1));
    m_made.units.clear();
    Unit* centre = Standing();
    ASSERT_NE(centre, nullptr);
    const i32 r = c.ring8 ? MissSrvSpawnRing8(Game(), U("P"), centre, Row("kitcollide"), 7, 3, c.step1)
                          : MissSrvSpawnNova(Game(), U("P"), centre, Row("kitcollide"), 7, 3, c.step2, c.step1, 0);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(m_made.units.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      Unit* m = m_made.units[i];
      const MissSrvOffset o = c.ring8 ? MissSrvRing8Offsets[c.entries[i]] : MissSrvNovaOffsets[c.entries[i]];
      EXPECT_EQ(Aim(m), std::make_pair(i32{o.nX}, i32{o.nY})) << i;
      EXPECT_EQ(Velocity(m), c.velocities[i]) << i;
      EXPECT_EQ(MissileGetSkill(m), 7);
      EXPECT_EQ(MissileGetLevel(m), 3);
    }
    MissilesRemoveAll(Game());
  }
  // Nothing without an owner, a centre or a row.
  Unit* centre = Standing();
  m_made.units.clear();
  EXPECT_EQ(MissSrvSpawnNova(Game(), nullptr, centre, Row("kitcollide"), 7, 3, 1, 1, 0), 0);
  EXPECT_EQ(MissSrvSpawnNova(Game(), U("P"), nullptr, Row("kitcollide"), 7, 3, 1, 1, 0), 0);
  EXPECT_EQ(MissSrvSpawnNova(Game(), U("P"), centre, -1, 7, 3, 1, 1, 0), 0);
  // nNumMissiles is one past the last row, the first index that must be refused at the upper end.
  EXPECT_EQ(MissSrvSpawnRing8(Game(), U("P"), centre, sgptDataTables->nNumMissiles, 7, 3, 1), 0);
  EXPECT_TRUE(m_made.units.empty());
}

TEST_F(MissileSpawn, AScatterTakesEveryStepthFragmentAndADiscFillsItsCircle) {
  Lines({"new P player 0"});
  // The scatter table has 18 entries: step 3 takes 6, step 20 just the first, and step 0 counts as
  // 1. A disc holds the squares with x * x + y * y <= n * n, so radius 1 gives the centre and four
  // neighbours, and radius 2 gives 13.
  const struct {
    bool disc;
    i32 n;  // step or radius
    std::size_t made;
  } cases[] = {
      {false, 3, 6}, {false, 1, 18}, {false, 0, 18}, {false, 20, 1},
      {true, 0, 1}, {true, 1, 5}, {true, 2, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.disc ? "disc " : "scatter ") + std::to_string(c.n));
    m_made.units.clear();
    // Level 4 differs from the default of 1, so the level check below shows that it came from the
    // source.
    Unit* source = Standing(4);
    ASSERT_NE(source, nullptr);
    // The two calls order their arguments differently: the 9 is the range in both, but the radius
    // comes before the row and the step comes last.
    if (c.disc) MissSrvSpawnDisc(Game(), source, c.n, Row("kitcollide"), 9);
    else MissSrvSpawnScatter(source, Game(), Row("kitcollide"), 9, c.n);
    ASSERT_EQ(m_made.units.size(), c.made);
    std::set<std::pair<i32, i32>> squares;
    for (std::size_t i = 0; i < c.made; ++i) {
      Unit* m = m_made.units[i];
      const std::pair<i32, i32> at{UnitGetX(m) - UnitGetX(source), UnitGetY(m) - UnitGetY(source)};
      squares.insert(at);
      if (!c.disc) {
        // With step 3 the missile at i = 2 must match entry 6. The max mirrors a step of 0 being
        // taken as 1.
        const MissSrvOffset o = MissSrvScatterOffsets[i * std::max(c.n, 1)];
        EXPECT_EQ(at, std::make_pair(i32{o.nX}, i32{o.nY})) << i;
      } else {
        EXPECT_LE(at.first * at.first + at.second * at.second, c.n * c.n);
      }
      EXPECT_EQ(MissileGetTotalFrames(m), 9) << "the range given";
      EXPECT_EQ(MissileGetLevel(m), 4) << "the source's level";
    }
    // Distinct squares, all inside the radius and of the right number, mean together that the disc
    // has no holes.
    EXPECT_EQ(squares.size(), c.made) << "one a square";
    MissilesRemoveAll(Game());
  }
}

TEST_F(MissileSpawn, RandomSpotsComeWhenThePeriodDividesTheAgeAndDependOnPositionAndAge) {
  Lines({"new P player 0"});
  // Age 0 is a multiple of any period, 6 of 3 but not 7 of 3, and a period of 0 makes nothing.
  const struct {
    i32 age, period;
    bool made;
  } cases[] = {{0, 1, true}, {0, 7, true}, {6, 3, true}, {7, 3, false}, {5, 0, false}};
  std::vector<std::pair<i32, i32>> spots;
  for (const auto& c : cases) {
    SCOPED_TRACE("age " + std::to_string(c.age) + " period " + std::to_string(c.period));
    m_made.units.clear();
    Unit* source = Standing();
    ASSERT_NE(source, nullptr);
    MissileSetTotalFrames(source, 50);
    // Age is total less current frames, so an age of 6 means a current frame of 44.
    MissileSetCurrentFrame(source, 50 - c.age);
    Unit* made = MissSrvSpawnRandomNear(Game(), source, c.period, 4, Row("kitcollide"), 0);
    EXPECT_EQ(made != nullptr, c.made);
    if (made) {
      const i32 dx = UnitGetX(made) - UnitGetX(source), dy = UnitGetY(made) - UnitGetY(source);
      EXPECT_LE(std::abs(dx), 3);
      EXPECT_LE(std::abs(dy), 3);
      spots.emplace_back(dx, dy);
    }
    MissilesRemoveAll(Game());
  }
  // Ages 0 and 0 again from the same square: the same spot.
  ASSERT_GE(spots.size(), 2u);
  // These two come from the cases with periods 1 and 7. Position and age are the same, so the
  // period must not change the spot.
  EXPECT_EQ(spots[0], spots[1]);
}

TEST_F(MissileSpawn, ATrailIsLaidOncePerSquareEntered) {
  Lines({"new P player 0"});
  MissilesRecord* row = DataTablesGetMissileRecord(Row("kitpoison"));
  srvtest::Keep<i16> doFn(&row->nSrvDoFunc);
  srvtest::Keep<u16> sub(&row->wSubMissile1);
  srvtest::Keep<u8> collide(&row->nCollideType);
  row->nSrvDoFunc = 9;  // a point sub-missile on each new square
  row->wSubMissile1 = static_cast<u16>(Row("kitcollide"));
  // Collision is turned off so that a hit cannot end the flight early.
  row->nCollideType = 0;
  Unit* m = FireFrom(U("P"), "kitpoison", 12, 0, 2);  // several frames a square
  ASSERT_NE(m, nullptr);
  // 60 frames outlast the 41 that are run, so the missile does not expire while it is being
  // followed.
  MissileSetTotalFrames(m, 60);
  MissileSetCurrentFrame(m, 60);
  const u32 id = m->dwUnitId;
  std::set<i32> squares;
  for (i32 f = 0; f < 40; ++f) {
    ASSERT_TRUE(Alive(id));
    const i32 before = UnitGetX(m);
    Run("frames 1");
    // The starting square is not recorded, and the comparison at the end requires that the trail
    // leaves it out too.
    if (UnitGetX(m) != before) squares.insert(UnitGetX(m));
  }
  // The square entered last is marked on the frame after.
  Run("frames 1");
  std::set<i32> trail;
  // The flight is due east, so X alone identifies a square.
  for (const Made::One& t : m_made.seen) {
    EXPECT_EQ(static_cast<i32>(t.row), Row("kitcollide"));
    EXPECT_EQ(t.source, id);
    trail.insert(t.x);
  }
  EXPECT_GE(squares.size(), 4u);
  EXPECT_EQ(m_made.seen.size(), trail.size()) << "never two on one square";
  EXPECT_EQ(trail, squares);
}

TEST_F(MissileSpawn, MissileFunctionsMakeAtMostTheFramesBound) {
  Lines({"new P player 0"});
  Unit* centre = Standing();
  ASSERT_NE(centre, nullptr);
  i32 calls = 0;
  // No frame passes in this loop, so all 200 calls, 3200 missiles asked for, draw on the same
  // frame's budget.
  while (calls < 200) {
    MissSrvSpawnNova(Game(), U("P"), centre, Row("kitcollide"), 0, 1, 0, 1, 0);
    ++calls;
  }
  EXPECT_EQ(static_cast<i32>(m_made.units.size()), MISS_CREATE_LIMIT_PER_FRAME) << calls * 16 << " asked";
  // A new frame has its own budget.
  MissilesRemoveAll(Game());
  // The old centre went with the removal, and a null centre would make nothing.
  centre = Standing();
  // Raising the frame number by hand is enough to renew the budget; no frame has to be run.
  ++Game()->nFrame;
  m_made.units.clear();
  MissSrvSpawnNova(Game(), U("P"), centre, Row("kitcollide"), 0, 1, 0, 1, 0);
  EXPECT_EQ(m_made.units.size(), 16u);
}

}  // namespace
