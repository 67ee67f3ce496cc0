// The desert and fourth-act outdoor builders: the town gate piece, the lists
// of scenery with every file of a def, the key preset, level 108's grid.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "OutdoorWorld.h"
#include "VqCommon/DRLG/OutBuild.h"

namespace {

// Sizes are given in cells, while the tile rect set here and the preset sizes passed to Size are
// in tiles, eight to a cell. Each call to Desert sets up an act and a new level, so a test can
// call it again for an empty grid.
class OutDesert : public vqtest::OutdoorKit {
 protected:
  DrlgLevel* Desert(i32 id, i32 w, i32 h) {
    // Level 134 is built in the act found for level 41; its own id is not looked up.
    Act(static_cast<u8>(DungeonGetActFromLevelId(id == 134 ? 41 : id)));
    DrlgLevel* level = Outdoor(id, w, h, 16);
    level->nTileX = 1000;
    level->nTileY = 1000;
    // An 8 x 6 level covers 64 x 48 tiles from (1000, 1000).
    level->nTileWidth = 8 * w;
    level->nTileHeight = 8 * h;
    return level;
  }
  void ExitTo(DrlgLevel* level, i32 other, i32 direction) {
    DrlgListAddLevelExit(ActGetDrlg(m_act)->ptMemPool, &OutdoorGetInfo(level)->ptExits,
                         DrlgGetLevel(ActGetDrlg(m_act), other), direction, 1);
  }
  // Cells holding each def.
  static std::map<i32, i32> Count(DrlgLevel* level) {
    // Zero cells are skipped, and the cells a larger preset covers also read zero, so a preset
    // counts once whatever its size.
    std::map<i32, i32> out;
    const DrlgRect& r = OutdoorGetInfo(level)->tRect;
    for (i32 y = 0; y < r.nHeight; ++y)
      for (i32 x = 0; x < r.nWidth; ++x)
        if (const i32 d = OutdoorPresetAt(level, x, y)) ++out[d];
    return out;
  }
};

TEST_F(OutDesert, TheTownGatePieceStandsByTheTownsSide) {
  struct Case {
    i32 direction;  // of the exit to the town, -1 none
    i32 def, x, y;
  };
  // On the 8 x 6 grid direction 3 gives the left column's bottom cell, while 0 and 1 both give the
  // top right cell.
  const Case cases[] = {{3, 363, 0, 5}, {1, 362, 7, 0}, {0, 362, 7, 0}, {-1, 0, 0, 0}};
  for (const Case& c : cases) {
    DrlgLevel* level = Desert(41, 8, 6);
    Size(362, 8, 8);
    Size(363, 8, 8);
    if (c.direction >= 0) ExitTo(level, 40, c.direction);
    ExitTo(level, 42, 2);  // other neighbours play no part
    DesertPlaceTownGate(level);
    const std::map<i32, i32> defs = Count(level);
    if (c.def == 0) {
      EXPECT_TRUE(defs.empty());
      continue;
    }
    // One entry in the map means the other gate def was not placed as well.
    EXPECT_EQ(defs.size(), 1u) << c.direction;
    EXPECT_EQ(OutdoorPresetAt(level, c.x, c.y), c.def) << c.direction;
  }
}

TEST_F(OutDesert, ListsPlaceEachDefOnceOrEveryFileOfIt) {
  DrlgLevel* level = Desert(42, 10, 10);
  const i32 defs[] = {404, 405, 406};
  Size(404, 8, 8, 3);
  Size(405, 8, 8, 1);
  Size(406, 8, 8, 2);
  // With a last argument of 1 each file is laid: 3 + 1 + 2 = 6 presets. With 0 each def is laid
  // once, 3 in all.
  DesertPlaceList(level, defs, 3, 1);
  std::map<i32, i32> count = Count(level);
  EXPECT_EQ(count[404], 3);
  EXPECT_EQ(count[405], 1);
  EXPECT_EQ(count[406], 2);
  // Every file of 404 once.
  std::set<u32> files;
  // The file number sits in a bit field of the cell flags, hence the mask before the shift. Three
  // copies with three different numbers leave no room for a repeat.
  for (i32 y = 0; y < 10; ++y)
    for (i32 x = 0; x < 10; ++x)
      if (OutdoorPresetAt(level, x, y) == 404) files.insert((Flags(level, x, y) & OUTDOOR_CELL_FILE) >> OUTDOOR_CELL_FILE_SHIFT);
  EXPECT_EQ(files, (std::set<u32>{0, 1, 2}));
  level = Desert(42, 10, 10);
  DesertPlaceList(level, defs, 3, 0);
  count = Count(level);
  EXPECT_EQ(count[404] + count[405] + count[406], 3);
}

TEST_F(OutDesert, LevelFortyFiveGetsOnlyItsKeyPreset) {
  DrlgLevel* level = Desert(45, 8, 8);
  Size(389, 8, 8);
  sAddTheExitsAndStuff(level);
  const std::map<i32, i32> defs = Count(level);
  // This must stop the test on an empty map, because the next line reads its first entry.
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_EQ(defs.begin()->first, 389);
  for (i32 y = 0; y < 8; ++y)
    for (i32 x = 0; x < 8; ++x) EXPECT_FALSE(Flags(level, x, y) & (OUTDOOR_CELL_SHRINE | OUTDOOR_CELL_WAYPOINT));
}

TEST_F(OutDesert, LevelOneHundredEightIsOneGridOfPresets) {
  Act(3);
  DrlgLevel* level = Outdoor(108, 15, 15, 27);
  // A preset of 24 tiles covers 3 cells, so the 15 x 15 level holds 5 x 5 of them, with their defs
  // at multiples of 3.
  for (i32 def : {836, 857, 858, 859, 860, 861, 862}) Size(def, 24, 24);
  OutdoorBuildFourthAct(level);
  // The row index comes first: middle[1][2], def 861, is expected at cell (6, 3).
  const i32 middle[5][5] = {{836, 836, 836, 836, 836},
                            {836, 836, 861, 836, 836},
                            {836, 858, 862, 859, 836},
                            {836, 836, 860, 836, 836},
                            {836, 836, 857, 836, 836}};
  for (i32 j = 0; j < 5; ++j)
    for (i32 i = 0; i < 5; ++i) EXPECT_EQ(OutdoorPresetAt(level, 3 * i, 3 * j), middle[j][i]) << i << ", " << j;
  // Covered cells carry the preset flag and no def of their own.
  EXPECT_EQ(OutdoorPresetAt(level, 1, 1), 0);
  EXPECT_TRUE(Flags(level, 1, 1) & OUTDOOR_CELL_PRESET);
}

TEST_F(OutDesert, FourthActLevelsTakeTheTownSidesPiece) {
  struct Case {
    u32 flags;
    i32 y;
  };
  const Case cases[] = {{0x400000, 1}, {0x800000, 4}};
  for (const Case& c : cases) {
    Act(3);
    DrlgLevel* level = Outdoor(104, 8, 8, 27);
    // The flag has to be there before the build, which picks the row of piece 798 from it: row 1
    // or row 4.
    OutdoorGetInfo(level)->dwFlags |= c.flags;
    for (i32 def = 798; def <= 862; ++def) Size(def, 8, 8);
    OutdoorBuildFourthAct(level);
    EXPECT_EQ(OutdoorPresetAt(level, 0, c.y), 798) << std::hex << c.flags;
    // The random set: a + 4 four times, 812 .. 816 and 828 .. 831 for level 104.
    const std::map<i32, i32> defs = Count(level);
    EXPECT_EQ(defs.count(811), 0u);
    // at() throws for a def that was never placed, so a missing piece fails here too.
    EXPECT_EQ(defs.at(816), 4);
    EXPECT_EQ(defs.at(831), 4);
  }
}

}  // namespace
