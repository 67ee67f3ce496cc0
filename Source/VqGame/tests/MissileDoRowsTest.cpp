// The missile do rows: every row runs its frames and ends, and the rows
// whose turns, emissions and lifetimes are their promise are checked step
// by step.
#include "MissileKit.h"

#include <utility>

#include "VqGame/MISSILES/MissDo.h"
#include "VqGame/MISSILES/MissSpawn.h"

namespace {

using namespace missiletest;

// Runs the missile do functions, partly through whole game frames and partly by direct calls, and
// checks lifetimes, headings and the sub-missiles they make. A spawn watcher notes each missile
// made, here by its aim relative to its own start. The fixture rewrites one table row before it
// fires from it, so the do function and its parameters take effect through that row. The row is
// saved in SetUp and restored in TearDown, which keeps the edits out of other tests.
struct Made {
  std::vector<std::pair<i32, i32>> aims;  // of each missile made, from its start
  static void Call(void* context, Unit*, Unit* made) {
    auto* path = static_cast<UnitPath*>(made->hPath);
    static_cast<Made*>(context)->aims.emplace_back(PathGetTargetX(path) - UnitGetX(made),
                                                   PathGetTargetY(path) - UnitGetY(made));
  }
};

// Owns the watcher, its record and the saved row. The watcher holds a pointer to m_made, so the
// hook is taken down before these members die.
class MissileDoRows : public MissileKit {
 protected:
  void SetUp() override {
    // The base comes first because the row lookup below needs its tables; in TearDown it goes
    // last, so that the row is written back while they are still there.
    MissileKit::SetUp();
    m_watcher = {&Made::Call, &m_made};
    MissSrvSetSpawnWatcher(&m_watcher);
    m_row = DataTablesGetMissileRecord(Row("kitcollide"));
    // Copies the row before any test changes it.
    m_keep.emplace_back(new Saved(m_row));
  }
  void TearDown() override {
    MissSrvSetSpawnWatcher(nullptr);
    m_keep.clear();
    MissileKit::TearDown();
  }
  // The whole row, restored at the end.
  struct Saved {
    MissilesRecord* at;
    MissilesRecord copy;
    explicit Saved(MissilesRecord* r) : at(r), copy(*r) {}
    ~Saved() { *at = copy; }
  };
  // kitcollide made a flying do-row missile whose sub-missiles are a
  // one-frame kitpoison.
  Unit* Flying(i32 doRow, i32 frames, i32 vel = 2) {
    m_row->nSrvDoFunc = static_cast<i16>(doRow);
    // Type 0 has an empty mask and no check in the collision table, so the missile meets nothing
    // and its end comes from its frames or its do function.
    m_row->nCollideType = 0;
    m_row->nMaxVel = 8;
    const u16 sub = static_cast<u16>(Row("kitpoison"));
    // All sub-missile slots are filled, whichever of them a do row reads. A test that wants a slot
    // empty has to change it after this call.
    m_row->wSubMissile1 = m_row->wSubMissile2 = m_row->wSubMissile3 = sub;
    m_row->wHitSubMissile1 = m_row->wHitSubMissile2 = sub;
    Unit* m = FireFrom(U("P"), "kitcollide", 12, 0, vel);
    if (m) {
      // The frames left and the total are set alike, so the elapsed frames, total minus current,
      // start at 0.
      MissileSetTotalFrames(m, frames);
      MissileSetCurrentFrame(m, frames);
    }
    return m;
  }
  MissSpawnWatcher m_watcher{};
  Made m_made;
  MissilesRecord* m_row = nullptr;
  // Pointers are stored because a copied or moved Saved would write the row back when the
  // temporary is destroyed.
  std::vector<std::unique_ptr<Saved>> m_keep;
};

// Every row in turn: the missile lives out its frames (row 20 only while
// its owner does) and is gone after; nothing halts or leaks on the way.
TEST_F(MissileDoRows, EveryRowEndsItsMissile) {
  Lines({"new P player 0"});
  MissilesRecord* sub = DataTablesGetMissileRecord(Row("kitpoison"));
  Saved keepSub(sub);
  // Sub-missiles that live one frame are gone soon after the missile that made them.
  sub->nRange = 1;
  for (i32 row = 1; row <= 37; ++row) {
    SCOPED_TRACE("do row " + std::to_string(row));
    // The parameters are set again for each row, so every do function starts from the same values.
    m_row->nParam1 = 1;
    m_row->nParam2 = 2;
    m_row->nParam3 = 1;
    m_row->nParam4 = -1;
    m_row->nParam5 = 0;
    Unit* m = Flying(row, 8);
    ASSERT_NE(m, nullptr);
    const u32 id = m->dwUnitId;
    // Twelve frames exceed the 8 the missile was given, so one that is still alive has been kept
    // so by its do function.
    Run("frames 12");
    if (row == 20 || row == 21) {
      EXPECT_TRUE(Alive(id)) << "it lives while its owner does";
      MissilesRemoveAll(Game());
    }
    EXPECT_FALSE(Alive(id));
    // Gives leftover sub-missiles time to end by themselves; the removal after it clears the game
    // for the next row.
    Run("frames 2");
    MissilesRemoveAll(Game());
  }
}

TEST_F(MissileDoRows, FollowingTheOwnerKeepsTheMissileOnItsSquareForAsLongAsItLives) {
  Lines({"new P player 0"});
  Unit* m = Flying(20, 3);
  ASSERT_NE(m, nullptr);
  const u32 id = m->dwUnitId;
  for (i32 f = 0; f < 30; ++f) {
    Run("frames 1");
    ASSERT_TRUE(Alive(id)) << f;
    // The missile began with 3 frames, so a value of 9 or 10 can only come from the do function
    // refilling it, also in the last of the 30 steps.
    EXPECT_GE(MissileGetCurrentFrame(m), 9) << "ten again each frame";
    EXPECT_LE(MissileGetCurrentFrame(m), 10);
    EXPECT_EQ(UnitGetX(m), UnitGetX(U("P")));
    EXPECT_EQ(UnitGetY(m), UnitGetY(U("P")));
  }
}

TEST_F(MissileDoRows, TheRotatingEmitterTurnsByParam2OfTheCircle) {
  Lines({"new P player 0"});
  m_row->nParam1 = 1;
  m_row->nParam2 = 8;
  Unit* m = Flying(15, 10, 0);
  ASSERT_NE(m, nullptr);
  Run("frames 4");
  ASSERT_GE(m_made.aims.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // With param2 at 8 the four emissions lie at steps 0, 8, 16 and 24, so the first goes out
    // before any turn.
    const MissSrvOffset o = MissSrvCircleOffset(static_cast<i32>(8 * i));
    EXPECT_EQ(m_made.aims[i], std::make_pair(i32{o.nX}, i32{o.nY})) << i;
  }
}

TEST_F(MissileDoRows, TheSpiralHalvesItsHeadingEveryTwoTurns) {
  Lines({"new P player 0"});
  m_row->nParam1 = 100;
  m_row->nParam2 = 1;
  Unit* m = Flying(16, 20, 0);
  ASSERT_NE(m, nullptr);
  MissileSetUserValue1(m, 8);
  MissileSetUserValue2(m, 0);
  // The pairs fit x' = (x - y) / 2 and y' = (x + y) / 2: (8, 0) gives (4, 4), then (0, 4). That is
  // an eighth of a circle per call, and half the length after two.
  const std::pair<i32, i32> want[] = {{4, 4}, {0, 4}, {-2, 2}, {-2, 0}};
  for (const auto& w : want) {
    MissSrvDoSpiral(Game(), m);
    // The user values are unsigned, so the casts are needed to read a stored -2 as negative.
    EXPECT_EQ(std::make_pair(static_cast<i32>(MissileGetUserValue1(m)), static_cast<i32>(MissileGetUserValue2(m))), w);
  }
}

TEST_F(MissileDoRows, TheRandomBurstWithOneSubMissileAlwaysChoosesIt) {
  Lines({"new P player 0"});
  m_row->nParam1 = 0;
  m_row->nParam2 = 1;
  m_row->nParam3 = 0;  // the second pair stops the count
  Unit* m = Flying(34, 30, 0);
  ASSERT_NE(m, nullptr);
  // This has to follow Flying, which fills all three slots.
  m_row->wSubMissile2 = m_row->wSubMissile3 = 0xFFFF;
  std::vector<u32> rows;
  MissSpawnWatcher w{[](void* c, Unit*, Unit* made) { static_cast<std::vector<u32>*>(c)->push_back(made->dwClassId); },
                     &rows};
  // Replaces the fixture's watcher, since this test needs the row of each missile made and not its
  // aim.
  MissSrvSetSpawnWatcher(&w);
  Run("frames 10");
  EXPECT_EQ(rows.size(), 10u) << "one every frame";
  for (u32 r : rows) EXPECT_EQ(static_cast<i32>(r), Row("kitpoison"));
  // Without any pair the row ends its missile at once.
  m_row->nParam2 = 0;
  EXPECT_EQ(MissSrvDoRandomBurst(Game(), m), MISSILE_ENDED);
}

TEST_F(MissileDoRows, TheQuestTriggerFiresOnceHoweverLongTheMissileLives) {
  Lines({"new P player 0"});
  Unit* m = Flying(36, 200, 0);
  ASSERT_NE(m, nullptr);
  MissileSetCurrentFrame(m, 102);
  MissSrvDoQuestTrigger(Game(), m);
  EXPECT_EQ(MissileGetUserValue1(m), 0u) << "not before 101 frames are left";
  MissileSetCurrentFrame(m, 100);
  MissSrvDoQuestTrigger(Game(), m);
  EXPECT_EQ(MissileGetUserValue1(m), 1u);
  // The 7 serves as a marker: the frame count still stands at 100, so only the memory of the first
  // firing can hold back a second.
  MissileSetUserValue1(m, 7);  // a second firing would set 1 again
  for (i32 f = 0; f < 20; ++f) MissSrvDoQuestTrigger(Game(), m);
  EXPECT_EQ(MissileGetUserValue1(m), 7u);
}

TEST_F(MissileDoRows, TimedSubMissilesComeAtTheirElapsedFrames) {
  Lines({"new P player 0"});
  m_row->nParam1 = 2;
  m_row->nParam2 = 5;
  m_row->nParam3 = 5;
  Unit* m = Flying(37, 12, 0);
  ASSERT_NE(m, nullptr);
  std::vector<i32> frames;
  MissSpawnWatcher w{[](void* c, Unit* source, Unit*) {
                       // The source is read at the moment of the spawn, when total minus current
                       // gives its elapsed frames.
                       static_cast<std::vector<i32>*>(c)->push_back(MissileGetTotalFrames(source) -
                                                                    MissileGetCurrentFrame(source));
                     },
                     &frames};
  MissSrvSetSpawnWatcher(&w);
  Run("frames 10");
  // Two parameters of 5 give two missiles in the same frame; equal times are not merged.
  EXPECT_EQ(frames, (std::vector<i32>{2, 5, 5}));
}

}  // namespace
