// The third act's builders: jungle blocks laid from the act layout's defs
// (pocket blocks with a permutation of files, the joint rows of levels 76 and
// 78), the city walls with their gates, and the random scatter.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "OutdoorWorld.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/OutBuild.h"

namespace {

// Level records are shared beyond one test, so the rows changed here are saved in m_levels and
// written back in TearDown. A level made by Jungle points into m_defs, so it must be finished with
// TearDownLevel before the next Jungle call refills that vector.
class ThirdActKit : public vqtest::OutdoorKit {
 protected:
  void TearDown() override {
    for (const auto& [id, record] : m_levels) *DataTablesGetLevelDefsRecord(id) = record;
    m_levels.clear();
    OutdoorKit::TearDown();
  }
  // A jungle level of 64 x 192 tiles (2 x 6 blocks) laid from defs.
  DrlgLevel* Jungle(i32 id, std::vector<i32> defs, i32 specials) {
    // The block size is written to row 76 whichever level id is asked for.
    LevelDefsRecord* r = DataTablesGetLevelDefsRecord(76);
    // Only the first call saves the row; a later one would save the changed sizes over the real
    // ones.
    if (!m_levels.count(76)) m_levels[76] = *r;
    for (i32 d = 0; d < 3; ++d) {
      r->nSizeX[d] = 64;
      r->nSizeY[d] = 192;
    }
    Act(2);
    DrlgLevel* level = Outdoor(id, 8, 24);
    // The defs move into a member so that the level's pointer stays good after this method
    // returns.
    m_defs = std::move(defs);
    level->pnJungleDefs = m_defs.data();
    level->nJungleSpecials = specials;
    for (i32 def = 530; def <= 604; ++def) Size(def, 32, 32, 3);
    // These two follow the loop because it has already given them the common size. They are two
    // blocks wide and have two files instead of three.
    Size(573, 64, 32, 2);
    Size(574, 64, 32, 2);
    return level;
  }
  void TearDownLevel(DrlgLevel* level) { level->pnJungleDefs = nullptr; }
  static u32 File(const DrlgLevel* level, i32 x, i32 y) {
    return (Flags(level, x, y) & OUTDOOR_CELL_FILE) >> OUTDOOR_CELL_FILE_SHIFT;
  }
  std::map<i32, LevelDefsRecord> m_levels;
  std::vector<i32> m_defs;
};

using OutJungle = ThirdActKit;
using OutCity = ThirdActKit;

TEST_F(OutJungle, PocketBlocksTakeTheLevelsDefsAndAPermutationOfFiles) {
  for (u32 seed = 0; seed < 12; ++seed) {
    // The three pocket defs 575, 576 and 577 are laid as 585, 586 and 587, ten higher.
    DrlgLevel* level = Jungle(77, {530, 575, 531, 532, 576, 533, 534, 535, 536, 577, 537, 538}, 3);
    SeedInit(&level->tSeed, seed);
    JunglePlaceBlocks(level);
    std::set<u32> files;
    // Row by row, two blocks a row: pockets at indices 1, 4 and 9.
    const std::pair<i32, i32> at[] = {{1, 0}, {0, 2}, {1, 4}};
    const i32 defs[] = {585, 586, 587};
    for (i32 k = 0; k < 3; ++k) {
      // A block is 32 tiles, or four cells, a side: index 9 is block (1, 4), read at cell (4, 16).
      EXPECT_EQ(OutdoorPresetAt(level, 4 * at[k].first, 4 * at[k].second), defs[k]);
      files.insert(File(level, 4 * at[k].first, 4 * at[k].second));
    }
    EXPECT_EQ(files, (std::set<u32>{0, 1, 2})) << seed;
    EXPECT_EQ(OutdoorPresetAt(level, 0, 0), 530);
    TearDownLevel(level);
  }
  // One pocket: its file is the first of permutation 0 or 1.
  std::set<u32> seen;
  // Across 24 seeds both files 0 and 1 must turn up and file 2 never.
  for (u32 seed = 0; seed < 24; ++seed) {
    DrlgLevel* level = Jungle(76, {0, 575, 0, 530, 0, 0, 0, 0, 0, 0, 0, 0}, 1);
    SeedInit(&level->tSeed, seed);
    JunglePlaceBlocks(level);
    seen.insert(File(level, 4, 0));
    TearDownLevel(level);
  }
  EXPECT_EQ(seen, (std::set<u32>{0, 1}));
}

TEST_F(OutJungle, TheJointRowsOfTheLowestAndHighestLevels) {
  struct Case {
    i32 level;
    i32 lastEntry, secondEntry;
    i32 x, y, def;
    u32 file;
  };
  // Level 76 has its joint row at the bottom, block row 5 or y = 20, and level 78 at the top. The
  // file is 0 when level 76 has 531 as its last entry or level 78 has 532 as its second, and 1 in
  // the other cases.
  const Case cases[] = {{76, 0, 530, 0, 20, 573, 1}, {76, 531, 530, 0, 20, 573, 0},
                        {78, 0, 0, 0, 0, 574, 1},   {78, 0, 532, 0, 0, 574, 0}};
  for (const Case& c : cases) {
    std::vector<i32> defs(12, 534);
    defs[1] = c.secondEntry;
    defs[11] = c.lastEntry;
    DrlgLevel* level = Jungle(c.level, defs, 0);
    JunglePlaceBlocks(level);
    EXPECT_EQ(OutdoorPresetAt(level, c.x, c.y), c.def) << c.level;
    EXPECT_EQ(File(level, c.x, c.y), c.file) << c.level << " " << c.lastEntry << " " << c.secondEntry;
    // The joint row's own entries are not laid.
    EXPECT_EQ(OutdoorPresetAt(level, 4, c.y), 0);
    TearDownLevel(level);
  }
}

TEST_F(OutCity, WallsWithTheirGatesByTheCoinFlip) {
  struct Case {
    u32 coin;
    i32 topGate;
  };
  const Case cases[] = {{1, 1}, {0, 6}};
  for (const Case& c : cases) {
    Act(2);
    // The coin is set before the walls are placed, since it decides whether the top gate stands at
    // x = 1 or x = 6.
    ActGetDrlg(m_act)->dwCoinFlip = c.coin;
    DrlgLevel* level = Outdoor(79, 8, 6);
    for (i32 def = 605; def <= 614; ++def) Size(def, 8, 8);
    CityPlaceWalls(level);
    // Cells 0 and 7 are left out because the corners have their own defs, checked below.
    for (i32 x = 1; x <= 6; ++x) EXPECT_EQ(OutdoorPresetAt(level, x, 0), x == c.topGate ? 613 : 605) << x;
    // The bottom gate in the middle, two cells wide.
    EXPECT_EQ(OutdoorPresetAt(level, 3, 5), 614);
    EXPECT_EQ(OutdoorPresetAt(level, 4, 5), 0);
    EXPECT_EQ(OutdoorPresetAt(level, 5, 5), 606);
    EXPECT_EQ(OutdoorPresetAt(level, 7, 2), 607);
    EXPECT_EQ(OutdoorPresetAt(level, 0, 2), 608);
    EXPECT_EQ(OutdoorPresetAt(level, 0, 0), 610);
    EXPECT_EQ(OutdoorPresetAt(level, 7, 0), 609);
    EXPECT_EQ(OutdoorPresetAt(level, 0, 5), 612);
    EXPECT_EQ(OutdoorPresetAt(level, 7, 5), 611);
  }
}

TEST_F(OutCity, TheScatterStopsAtItsMaximum) {
  struct Case {
    i32 max, placed;
  };
  // A maximum of 0 means no limit: all 100 cells of the 10 x 10 level are filled.
  const Case cases[] = {{4, 4}, {0, 100}, {1, 1}};
  for (const Case& c : cases) {
    Act(2);
    DrlgLevel* level = Outdoor(80, 10, 10);
    // One preset fills one cell, so counting cells counts presets.
    Size(618, 8, 8);
    JungleFillRandom(level, 618, 618, c.max);
    i32 placed = 0;
    for (i32 y = 0; y < 10; ++y)
      for (i32 x = 0; x < 10; ++x) placed += OutdoorPresetAt(level, x, y) == 618;
    EXPECT_EQ(placed, c.placed) << c.max;
  }
}

}  // namespace
