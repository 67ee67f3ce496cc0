// Tile substitution over substitution maps written for the test: the level
// pass on hand-made grids with recording callbacks (one cluster, each
// cluster once, every fitting position; the fit test; clusters that cannot
// fit however the counts come out), the room pass on a hand-made room (open
// ground, exact matches, tries, units at the cluster's edges, clusters as
// large as the room), the rows a room rolls over the kit's table, and the
// map loaded once per row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/DrlgPreset.h"
#include "VqCommon/DRLG/DrlgRoomTiles.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DRLG/TileSub.h"
#include "VqTest.h"
#include "WorldDeath.h"
#include "WorldKit.h"
#include "kit/PresetMapWriter.h"

namespace {

const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// Maps of the test, as the kit's text form (loose files over the kit).
const std::map<std::string, std::string> kMaps = {
    // Two clusters of one wall each over the base def (sub 1), each with its
    // stamp right of it: defs base + 2 and base + 3.
    {"two.vpm",
     "size 7 1\ntag 1\nwall 0 0 0 0 14 0 1\nwall 2 0 2 0 14 0 3\nwall 4 0 4 0 14 0 1\nwall 6 0 6 0 14 0 4\n"
     "group 0 0 1 1 0\ngroup 4 0 1 1 0\n"},
    // A wall of any def (sub 63), a floor, a bare cell, and a variant right of it.
    {"kinds.vpm",
     "size 7 1\ntag 1\nwall 0 0 0 0 14 0 63\nfloor 1 0 1 0 2 0\nwall 4 0 4 0 14 0 2\nfloor 5 0 5 0 3 0\n"
     "group 0 0 3 1 1\n"},
    // A rock of 2 x 2 with units on its edges and inside it.
    {"rock.vpm",
     "size 3 3\ntag 1\nwall 0 0 1 1 14 2 0\ngroup 0 0 2 2 0\n"
     "object 2 153 0 3\nobject 2 154 3 0\nobject 2 155 3 3\nobject 2 156 10 10\n"},
    // Tag type 2: a floor of style 2 turned into style 3 (the variant).
    {"match.vpm", "size 3 1\ntag 2\nfloor 0 0 0 0 2 0\nfloor 2 0 2 0 3 0\ngroup 0 0 1 1 1\n"},
    // As large as an 8 x 8 room.
    {"big.vpm", "size 9 9\ntag 1\nfloor 0 0 8 8 2 0\ngroup 0 0 8 8 0\n"},
    {"none.vpm", "size 2 1\ntag 1\nfloor 0 0 0 0 2 0\n"},
};
const char kMapFolder[] = "DATA\\GLOBAL\\TILES\\TileSubTest\\";

LvlSubRecord Row(const char* map, i32 bordType = 1, i32 gridSize = 1, i32 checkAll = 0) {
  LvlSubRecord r{};
  r.nType = 9;
  std::snprintf(r.szFile, sizeof(r.szFile), "%s%s", kMapFolder, map);
  r.nBordType = bordType;
  r.nGridSize = gridSize;
  r.nCheckAll = checkAll;
  for (i32 t = 0; t < NUM_LVLSUB_THEMES; ++t) {
    r.nProb[t] = 50;
    r.nTrials[t] = 3;
    r.nMax[t] = 1;
  }
  return r;
}

class TileSubKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(kLogEcho);
    OpenKit(true);
    const std::string dir = KitDir() + "/DATA/GLOBAL/TILES/TileSubTest";
    std::filesystem::create_directories(dir);
    for (const auto& [name, text] : kMaps) {
      vqdata::PresetMapSource map;
      std::string why;
      ASSERT_TRUE(vqdata::ParsePresetMapSource(text, &map, &why)) << name << ": " << why;
      const std::vector<u8> bytes = vqdata::BuildPresetMapFile(map);
      vqtest::WriteText(dir + "/" + name, std::string(bytes.begin(), bytes.end()));
    }
  }
  static void TearDownTestSuite() { CloseKit(); }
  void TearDown() override {
    for (LvlSubRecord* r : m_rows) TileSubFreeFile(r);
    m_rows.clear();
  }
  // A row of the test, its map freed at the end of the test.
  LvlSubRecord* Own(LvlSubRecord row) {
    m_storage.push_back(std::make_unique<LvlSubRecord>(row));
    m_rows.push_back(m_storage.back().get());
    return m_rows.back();
  }
  std::vector<std::unique_ptr<LvlSubRecord>> m_storage;
  std::vector<LvlSubRecord*> m_rows;
};

// ---- the level pass -------------------------------------------------------------------

// A grid of defs with recording callbacks.
struct LevelPass {
  LevelPass(i32 w, i32 h, u32 def) {
    level.eLevelId = 20;
    SeedInit(&level.tSeed, 77);
    DrlgGridAlloc(nullptr, &cells, w, h);
    DrlgGridAlloc(nullptr, &flags, w, h);
    DrlgGridFillOp(&cells, def, GRID_OP_SET);
    c.ptLevel = &level;
    c.tRect = DrlgRect{0, 0, w, h};
    c.ptCells = &cells;
    c.ptFlags = &flags;
    c.nBase = 100;
    c.nWildcard = -1;
    c.nType = 9;
    c.pfnCellFree = [](DrlgLevel*, i32 x, i32 y) -> u32 { return !(s_pass->Gate(x, y)); };
    c.pfnRectFree = [](DrlgLevel*, i32 x, i32 y, i32, i32, i32) -> u32 { return !(s_pass->Gate(x, y)); };
    c.pfnClear = [](DrlgLevel*, i32 x, i32 y) { s_pass->calls.push_back("clear " + Cell(x, y)); };
    c.pfnMark = [](DrlgLevel*, i32 x, i32 y) { s_pass->calls.push_back("mark " + Cell(x, y)); };
    c.pfnPlace = [](DrlgLevel*, i32 x, i32 y, i32 def, i32 file, i32 edge) {
      s_pass->calls.push_back("place " + Cell(x, y) + " def " + std::to_string(def) + " file " +
                              std::to_string(file) + " edge " + std::to_string(edge));
    };
    s_pass = this;
  }
  ~LevelPass() {
    DrlgGridFree(nullptr, &cells);
    DrlgGridFree(nullptr, &flags);
    s_pass = nullptr;
  }
  bool Gate(i32 x, i32 y) const { return gates.count({x, y}) != 0; }
  static std::string Cell(i32 x, i32 y) { return std::to_string(x) + "," + std::to_string(y); }
  i32 Count(const std::string& what) const {
    i32 n = 0;
    for (const std::string& call : calls) n += call.rfind(what, 0) == 0;
    return n;
  }
  DrlgLevel level{};
  DrlgGrid cells{}, flags{};
  TileSubLevelContext c{};
  std::set<std::pair<i32, i32>> gates;
  std::vector<std::string> calls;
  static inline LevelPass* s_pass = nullptr;
};

using TileSubLevel = TileSubKit;

TEST_F(TileSubLevel, BorderTypesStampOneClusterEachClusterOnceOrEveryFit) {
  struct Case {
    i32 bordType;
    i32 places;
  };
  // A 4 x 4 grid of the base def: both one-cell clusters fit at all 16 cells.
  for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 32}}) {
    SCOPED_TRACE(c.bordType);
    LevelPass pass(4, 4, 100);
    TileSubPlaceClusters(&pass.c, Own(Row("two.vpm", c.bordType)));
    EXPECT_EQ(pass.Count("place"), c.places);
    EXPECT_EQ(pass.Count("place"), static_cast<i32>(pass.calls.size()));
  }
}

TEST_F(TileSubLevel, TheFitTestReadsDefsGatesAndFreeCells) {
  struct Case {
    const char* what;
    u32 def;
    std::set<std::pair<i32, i32>> gates;
    bool stamped;
  };
  // kinds.vpm: a wildcard wall, a floor and a bare cell side by side.
  const Case cases[] = {
      {"any def under the wildcard", 555, {}, true},
      {"a gate under the wildcard wall", 555, {{0, 0}}, false},
      {"the floor's cell not free", 555, {{1, 0}}, false},
      {"the bare cell may be anything", 555, {{2, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelPass pass(3, 1, c.def);
    pass.gates = c.gates;
    EXPECT_EQ(TileSubTryCluster(&pass.c, Own(Row("kinds.vpm", 1)), 0), c.stamped ? 1u : 0u);
    EXPECT_EQ(!pass.calls.empty(), c.stamped);
  }
}

TEST_F(TileSubLevel, StampingPlacesWallsClearsFloorsAndMarksTheRest) {
  // The cluster has one variant: the stamp reads it right of the cluster.
  LevelPass pass(3, 1, 555);
  pass.c.pfnMapId = [](DrlgLevel*, i32 main, i32 sub) { return sub == 2 ? -5 : 1000 + main; };
  ASSERT_EQ(TileSubTryCluster(&pass.c, Own(Row("kinds.vpm", 1)), 0), 1u);
  // Variant cells: a wall of sub 2 (mapped to -5: nothing), a floor, a bare cell.
  EXPECT_EQ(pass.calls, (std::vector<std::string>{"clear 1,0", "mark 2,0"}));

  LevelPass plain(3, 1, 100);
  ASSERT_EQ(TileSubTryCluster(&plain.c, Own(Row("two.vpm", 1)), 1), 1u);
  ASSERT_EQ(plain.calls.size(), 1u);
  EXPECT_NE(plain.calls[0].find(" def 103 file 0 edge 1"), std::string::npos) << plain.calls[0];
}

TEST_F(TileSubLevel, ClustersThatCannotFitStampNothingHoweverTheCountsCome) {
  // A 3 x 3 cluster (grid size 1) on grids smaller both ways: with the river
  // flags of a first-act level the columns lose one more, and two negative
  // counts would multiply to positions outside the grid.
  struct Case {
    i32 w, h, gridSize;
    u32 flags;
  };
  for (const Case& c : {Case{2, 1, 1, OUTDOOR_RIVER_RIGHT}, Case{2, 2, 1, 0}, Case{8, 8, 0, 0}, Case{1, 1, 1, OUTDOOR_RIVER_EDGE}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " grid " << c.gridSize);
    LevelPass pass(c.w, c.h, 100);
    DrlgOutdoorInfo info{};
    info.dwFlags = c.flags;
    pass.level.nDrlgType = OUTDOOR_DRLG_TYPE;
    pass.level.pBuilderData = &info;
    pass.c.nType = 1;
    EXPECT_EQ(TileSubTryCluster(&pass.c, Own(Row("big.vpm", 2, c.gridSize)), 0), 0u);
    EXPECT_TRUE(pass.calls.empty());
  }
}

TEST_F(TileSubLevel, GridCellsOfAClusterStepByTheGridSize) {
  LevelPass pass(4, 2, 100);
  ASSERT_EQ(TileSubTryCluster(&pass.c, Own(Row("two.vpm", 2, 2)), 0), 1u);
  // Positions 0..2 x 0..0 snap to the grid size: cells 0 and 2.
  std::set<std::string> cells;
  for (const std::string& call : pass.calls) cells.insert(call.substr(6, 3));
  EXPECT_EQ(cells, (std::set<std::string>{"0,0", "2,0"}));
}

// ---- the room pass --------------------------------------------------------------------

struct RoomPass {
  explicit RoomPass(i32 size = 8) {
    level.ptDrlg = &drlg;
    level.eLevelId = 20;
    room.nTileX = 40;
    room.nTileY = 40;
    room.nTileWidth = room.nTileHeight = size;
    room.ptDrlgLevel = &level;
    SeedInit(&room.tSeed, 1234);
    DrlgGridAlloc(nullptr, &floor, size + 1, size + 1);
    DrlgGridAlloc(nullptr, &walls, size + 1, size + 1);
    DrlgGridAlloc(nullptr, &orientations, size + 1, size + 1);
    DrlgGridFillOp(&floor, 0x40002, GRID_OP_SET);
    DrlgRoomAllocTiles(&room);
    c.ptRoom = &room;
    c.ptOrientations[0] = &orientations;
    c.ptWalls[0] = &walls;
    c.ptFloor = &floor;
    c.nWallLayers = 1;
    c.nType = 9;
    c.nTheme = 0;
  }
  ~RoomPass() {
    while (PresetUnit* u = room.ptPresetUnits) {
      room.ptPresetUnits = u->ptNext;
      MEM_POOL_FREE(nullptr, u);
    }
    DrlgRoomFreeTiles(&room);
    DrlgGridFree(nullptr, &floor);
    DrlgGridFree(nullptr, &walls);
    DrlgGridFree(nullptr, &orientations);
  }
  i32 Walls() const {
    i32 n = 0;
    for (i32 y = 0; y <= room.nTileHeight; ++y)
      for (i32 x = 0; x <= room.nTileWidth; ++x) n += (DrlgGridGet(&walls, x, y) & TILECELL_WALL) != 0;
    return n;
  }
  i32 Floors(u32 main) const {
    i32 n = 0;
    for (i32 y = 0; y <= room.nTileHeight; ++y)
      for (i32 x = 0; x <= room.nTileWidth; ++x) n += TileCellMain(DrlgGridGet(&floor, x, y)) == main;
    return n;
  }
  Drlg drlg{};
  DrlgLevel level{};
  DrlgRoom room{};
  DrlgGrid floor{}, walls{}, orientations{};
  TileSubRoomContext c{};
};

using TileSubRoom = TileSubKit;

TEST_F(TileSubRoom, TriesStampUpToTheRowsMaximumOnOpenGround) {
  struct Case {
    const char* what;
    i32 max, trials;
    i32 walls;  // cells of the 2 x 2 rocks stamped, at least
  };
  const Case cases[] = {
      {"no tries", 0, -1, 0},
      {"every position once", 1, -1, 4},
      {"three random positions", 1, 3, 4},
      {"no random position", 1, 0, 0},
      // The rocks never overlap: the open-ground test refuses walls.
      {"nine tries, every position", 9, -1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoomPass pass;
    LvlSubRecord* row = Own(Row("rock.vpm"));
    for (i32 t = 0; t < NUM_LVLSUB_THEMES; ++t) {
      row->nMax[t] = c.max;
      row->nTrials[t] = c.trials;
    }
    TileSubTryRoom(&pass.c, row);
    EXPECT_EQ(pass.Walls() % 4, 0);
    if (c.max <= 1)
      EXPECT_EQ(pass.Walls(), c.walls);
    else
      EXPECT_GE(pass.Walls(), c.walls);
    // Never on the room's first row or column.
    for (i32 k = 0; k <= 8; ++k) {
      EXPECT_FALSE(DrlgGridGet(&pass.walls, 0, k) & TILECELL_WALL);
      EXPECT_FALSE(DrlgGridGet(&pass.walls, k, 0) & TILECELL_WALL);
    }
  }
}

TEST_F(TileSubRoom, UnitsOnTheClustersEdgesStayBehind) {
  RoomPass pass;
  const TileSubFile* file = TileSubLoadFile(nullptr, Own(Row("rock.vpm")));
  TileSubStampRoom(&pass.c, file, 0, 3, 2, 0);
  std::set<std::pair<i32, i32>> units;
  for (const PresetUnit* u = pass.room.ptPresetUnits; u; u = u->ptNext) units.insert({u->nX, u->nY});
  // (0, 3) and (3, 0) lie on the rectangle's left and top edges, (10, 10) on
  // its far corner; (3, 3) is inside and lands at its offset from (3, 2) x 5.
  EXPECT_EQ(units, (std::set<std::pair<i32, i32>>{{18, 13}}));
  EXPECT_EQ(pass.Walls(), 4);
  EXPECT_EQ(DrlgGridGet(&pass.orientations, 3, 2), 14u);
}

TEST_F(TileSubRoom, ScansStampEveryOpenOrMatchingPosition) {
  {
    SCOPED_TRACE("tag type 1: every open position from (1, 1)");
    RoomPass pass;
    TileSubScanRoom(&pass.c, Own(Row("rock.vpm", 1, 1, 1)));
    // Rocks of 2 x 2 packed from (1, 1): they take what they find open.
    EXPECT_EQ(pass.Walls(), 36);
  }
  {
    SCOPED_TRACE("tag type 2: matches, above the row's chance");
    RoomPass pass;
    for (i32 x = 0; x < 8; ++x) DrlgGridCellOp(&pass.floor, x, 0, 0x2 | 2u << TILECELL_MAIN_SHIFT, GRID_OP_SET);
    LvlSubRecord* row = Own(Row("match.vpm", 1, 1, 1));
    for (i32& p : row->nProb) p = -1;  // every roll is above
    TileSubScanRoom(&pass.c, row);
    EXPECT_EQ(pass.Floors(3), 8);
    EXPECT_TRUE(DrlgGridGet(&pass.floor, 0, 0) & TILECELL_FLAG_1);
    for (i32& p : row->nProb) p = 100;  // never above
    RoomPass none;
    for (i32 x = 0; x < 8; ++x) DrlgGridCellOp(&none.floor, x, 0, 0x2 | 2u << TILECELL_MAIN_SHIFT, GRID_OP_SET);
    TileSubScanRoom(&none.c, row);
    EXPECT_EQ(none.Floors(3), 0);
  }
}

TEST_F(TileSubRoom, AClusterAsLargeAsTheRoomIsNeverStamped) {
  for (i32 checkAll : {0, 1}) {
    RoomPass pass;
    LvlSubRecord* row = Own(Row("big.vpm", 1, 1, checkAll));
    for (i32& t : row->nTrials) t = -1;
    if (checkAll)
      TileSubScanRoom(&pass.c, row);
    else
      TileSubTryRoom(&pass.c, row);
    EXPECT_EQ(pass.Floors(2), 0) << checkAll;
  }
}

TEST_F(TileSubRoom, RowsRolledForARoomJoinItsTileFiles) {
  RoomPass pass;
  // Type 4 of the kit: rocks (60 in 100, Zi1Mask 2) and patches (40 in 100).
  std::map<u32, i32> masks;
  for (u32 seed = 1; seed <= 200; ++seed) {
    SeedInit(&pass.room.tSeed, seed);
    pass.room.dwTileFileMask = 0;
    const u32 rows = TileSubRollRows(&pass.room, 4, 0);
    ASSERT_EQ(rows & ~3u, 0u);
    EXPECT_EQ(pass.room.dwTileFileMask, (rows & 1) ? 2u : 0u);
    ++masks[rows];
  }
  EXPECT_EQ(masks.size(), 4u);
  // A type or theme of -1, or a type without rows, chooses nothing.
  pass.room.dwTileFileMask = 8;
  EXPECT_EQ(TileSubRollRows(&pass.room, 4, -1), 0u);
  EXPECT_EQ(TileSubRollRows(&pass.room, -1, 0), 0u);
  EXPECT_EQ(TileSubRollRows(&pass.room, 6, 0), 0u);
  EXPECT_EQ(TileSubRollRows(&pass.room, 1000, 0), 0u);
  EXPECT_EQ(pass.room.dwTileFileMask, 8u);
}

using TileSubFiles = TileSubKit;

TEST_F(TileSubFiles, AMapIsLoadedOnceAndItsGridsCarryTheLayers) {
  LvlSubRecord* row = Own(Row("two.vpm"));
  const i32 reads = PresetMapReadCount();
  const TileSubFile* first = TileSubLoadFile(nullptr, row);
  EXPECT_EQ(TileSubLoadFile(nullptr, row), first);
  EXPECT_EQ(PresetMapReadCount(), reads + 1);
  EXPECT_EQ(first->nClusters, 2);
  EXPECT_EQ(first->nTagType, 1);
  EXPECT_EQ(DrlgGridGet(&first->tWalls[0], 2, 0), 0x1u | 3u << TILECELL_SUB_SHIFT);
  EXPECT_EQ(DrlgGridGet(&first->tOrientations[0], 2, 0), 14u);
}

TEST_F(TileSubFiles, AMapWithoutClustersIsFatalNamingIt) {
  LvlSubRecord row = Row("none.vpm");
  vqtest::DyingChild child;
  EXPECT_EXIT(TileSubLoadFile(nullptr, &row), testing::ExitedWithCode(255),
              "its map DATA\\\\GLOBAL\\\\TILES\\\\TileSubTest\\\\none.vpm holds no clusters");
}

}  // namespace
