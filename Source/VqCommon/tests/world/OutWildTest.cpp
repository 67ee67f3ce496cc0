// The first act's outdoor builder (rivers, bridges, the feature preset) and
// its roads (road ends, the hub, the bounded cell search and the tile chain),
// on outdoor records of a size chosen for each case.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "OutdoorWorld.h"
#include "VqCommon/DRLG/OutBuild.h"

namespace {

class WildKit : public vqtest::OutdoorKit {
 protected:
  // A first-act level of w x h cells at tile (400, 40).
  DrlgLevel* Field(i32 id, i32 w, i32 h, u32 flags = 0) {
    Act(0);
    DrlgLevel* level = Outdoor(id, w, h);
    level->nTileX = 400;
    level->nTileY = 40;
    level->nTileWidth = 8 * w;
    level->nTileHeight = 8 * h;
    OutdoorGetInfo(level)->dwFlags = flags;
    for (i32 def : {26, 27, 28, 49, 51, 52}) Size(def, 8, 8, 4);
    return level;
  }
  // A def and its file written straight into the grids, as a border piece leaves them.
  static void Put(DrlgLevel* level, i32 x, i32 y, i32 def, u32 file, u32 extra = 0) {
    DrlgOutdoorInfo* info = OutdoorGetInfo(level);
    DrlgGridCellOp(&info->tPresetGrid, x, y, static_cast<u32>(def), GRID_OP_SET);
    DrlgGridCellOp(&info->tCellFlagGrid, x, y,
                   (file << OUTDOOR_CELL_FILE_SHIFT) | OUTDOOR_CELL_PRESET | OUTDOOR_CELL_EDGE | extra, GRID_OP_SET);
  }
  static u32 File(const DrlgLevel* level, i32 x, i32 y) {
    return (Flags(level, x, y) & OUTDOOR_CELL_FILE) >> OUTDOOR_CELL_FILE_SHIFT;
  }
};

using OutWild = WildKit;
using OutRoads = WildKit;

TEST(OutWildFiles, RiverFilesByTheDefUnderTheRiver) {
  struct Case {
    i32 def;
    u32 flags;
    i32 left, right;
  };
  const Case cases[] = {
      {4, 0, 2, 2},   {5, 0, 0, 3},   {7, 0, 3, 0},   {15, 0, 3, 2},  {11, 0, 2, 0},
      {0, 0, 3, 3},   {0, OUTDOOR_CELL_BLOCKED, 0, 0},                   // an empty cell: open or blocked
      {7, 3u << OUTDOOR_CELL_FILE_SHIFT, 3, 3},                          // a gate piece
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildRiverFile(c.def, c.flags, 0), c.left) << c.def;
    EXPECT_EQ(WildRiverFile(c.def, c.flags, 1), c.right) << c.def;
  }
}

TEST_F(OutWild, RiversAndTheirBridgeByTheLayoutFlags) {
  struct Case {
    const char* name;
    u32 flags;
    i32 column;      // of the river's left half
    i32 bridgeRight;  // the bridge's right file, 0 for no bridge
  };
  const Case cases[] = {
      {"edge river, no bridge", OUTDOOR_RIVER_EDGE, 6, 0},
      {"edge river with a bridge", OUTDOOR_RIVER_RIGHT, 6, 3},
      {"middle river", OUTDOOR_RIVER_MIDDLE, 3, 2},
  };
  for (const Case& c : cases) {
    DrlgLevel* level = Field(4, 8, 8, c.flags);
    if (c.flags & OUTDOOR_RIVER_MIDDLE)
      WildPlaceCornerPresets(level);
    else
      WildPlaceFeatures(level);
    i32 bridges = 0;
    for (i32 y = 0; y < 8; ++y) {
      const i32 l = OutdoorPresetAt(level, c.column, y), r = OutdoorPresetAt(level, c.column + 1, y);
      if (l == 28) {
        ++bridges;
        EXPECT_EQ(r, 28) << c.name;
        EXPECT_EQ(File(level, c.column, y), 1u) << c.name;
        EXPECT_EQ(File(level, c.column + 1, y), static_cast<u32>(c.bridgeRight)) << c.name;
        EXPECT_GT(y, 0);
        EXPECT_LT(y, 7);
        i32 bx = 0, by = 0;
        WildFindBridgeCell(level, c.column, &bx, &by);
        EXPECT_EQ(by, y) << c.name;
      } else {
        EXPECT_EQ(l, 26) << c.name << " row " << y;
        EXPECT_EQ(r, 27) << c.name << " row " << y;
      }
    }
    EXPECT_EQ(bridges, c.bridgeRight ? 1 : 0) << c.name;
    // The feature preset comes with the river, once.
    i32 features = 0;
    for (i32 y = 0; y < 8; ++y)
      for (i32 x = 0; x < 8; ++x) features += OutdoorPresetAt(level, x, y) == 51;
    EXPECT_EQ(features, 1) << c.name;
    EXPECT_TRUE(OutdoorGetFlags(level) & OUTDOOR_FEATURE);
  }
}

TEST_F(OutWild, ARiverColumnCrossedByAnAlternateEdgeIsNotLaid) {
  DrlgLevel* level = Field(4, 8, 8, OUTDOOR_RIVER_EDGE);
  DrlgGridCellOp(&OutdoorGetInfo(level)->tCellFlagGrid, 7, 5, OUTDOOR_CELL_ALTEDGE, GRID_OP_OR);
  EXPECT_EQ(WildRiverColumnsFree(level, 6), 0u);
  EXPECT_EQ(WildRiverColumnsFree(level, 2), 1u);
  WildPlaceFeatures(level);
  for (i32 y = 0; y < 8; ++y) EXPECT_NE(OutdoorPresetAt(level, 6, y), 26);
}

TEST_F(OutWild, TheFeaturePresetIsPlacedOnce) {
  // Placed by the features step: the corner step leaves it.
  DrlgLevel* level = Field(5, 8, 8, OUTDOOR_FEATURE);
  WildPlaceCornerPresets(level);
  for (i32 y = 0; y < 8; ++y)
    for (i32 x = 0; x < 8; ++x) EXPECT_NE(OutdoorPresetAt(level, x, y), 51);
  // Without it the corner step places it, clear of the border by one cell.
  level = Field(5, 8, 8);
  WildPlaceCornerPresets(level);
  i32 found = 0;
  for (i32 y = 0; y < 8; ++y)
    for (i32 x = 0; x < 8; ++x)
      if (OutdoorPresetAt(level, x, y) == 51) {
        ++found;
        EXPECT_GE(x, 1);
        EXPECT_GE(y, 1);
      }
  EXPECT_EQ(found, 1);
}

// A level whose cells leave no room clear of the border (here none inside
// it) is built without its feature; building it used to end the program.
TEST_F(OutWild, ALevelWithoutRoomForItsFeatureIsBuiltWithoutIt) {
  for (const auto [id, w, h] : {std::tuple{5, 2, 2}, std::tuple{2, 2, 6}}) {
    DrlgLevel* level = Field(id, w, h);
    WildPlaceCornerPresets(level);
    for (i32 y = 0; y < h; ++y)
      for (i32 x = 0; x < w; ++x) EXPECT_NE(OutdoorPresetAt(level, x, y), id == 2 ? 52 : 51) << id;
    EXPECT_FALSE(OutdoorGetFlags(level) & OUTDOOR_FEATURE) << id;
  }
}

// A narrow level's fixed feature cell may lie in the middle river's columns:
// the feature then stands on the bank beside, once.
TEST_F(OutWild, TheMiddleRiverNeverCoversTheFeature) {
  for (const i32 w : {7, 8, 10}) {
    for (i32 run = 0; run < 8; ++run) {
      DrlgLevel* level = Field(5, w, 8, OUTDOOR_RIVER_MIDDLE);
      for (i32 k = 0; k < run; ++k) SeedStep(&level->tSeed);
      WildPlaceFeatures(level);
      WildPlaceCornerPresets(level);
      i32 found = 0;
      for (i32 y = 0; y < 8; ++y)
        for (i32 x = 0; x < w; ++x)
          if (OutdoorPresetAt(level, x, y) == 51) {
            ++found;
            EXPECT_TRUE(x == w / 2 - 2 || x == w / 2 + 1 || x == w - 4 || x == 3) << w << " wide: at " << x;
            EXPECT_TRUE(x != w / 2 - 1 && x != w / 2) << w << " wide: at " << x;
          }
      EXPECT_EQ(found, 1) << w << " wide, run " << run;
      EXPECT_TRUE(OutdoorPresetAt(level, w / 2 - 1, 1) == 26 || OutdoorPresetAt(level, w / 2 - 1, 1) == 28) << w;
    }
  }
}

TEST_F(OutWild, LevelTwoPlacesItsFeatureFarthestFromTheTown) {
  DrlgLevel* level = Field(2, 10, 6);
  DrlgLevel* town = DrlgGetLevel(ActGetDrlg(m_act), 1);
  town->nTileX = 400 - 24;  // on the level's left
  town->nTileY = 40;
  WildPlaceCornerPresets(level);
  i32 fx = -1;
  for (i32 y = 0; y < 6; ++y)
    for (i32 x = 0; x < 10; ++x)
      if (OutdoorPresetAt(level, x, y) == 52) fx = x;
  EXPECT_EQ(fx, 8);  // the rightmost cell clear of the margin
}

TEST_F(OutWild, AnAlternateBorderCornerBecomesTheFeature) {
  DrlgLevel* level = Field(4, 6, 6, OUTDOOR_ALT_BORDER);
  Size(24, 8, 8, 1);
  Size(25, 8, 8, 1);
  Put(level, 5, 2, 16, 0);
  WildPlaceFeatures(level);
  EXPECT_EQ(OutdoorPresetAt(level, 5, 2), 25);
  EXPECT_TRUE(OutdoorGetFlags(level) & OUTDOOR_FEATURE);
}

// The kit's rows of the corner pieces and border features (no size patched):
// each covers the cells it is placed on, inside the grid, with its file.
TEST_F(OutWild, TheKitsCornerPiecesCoverTheCellsTheyArePlacedOn) {
  struct Case {
    u32 flag;
    i32 def, file, x, y, w, h;
  };
  constexpr i32 kW = 12, kH = 12;
  const Case cases[] = {
      {WILD_CORNER_TOP_LEFT, 3, 1, 0, 0, 7, 1},
      {WILD_CORNER_TOP_RIGHT, 3, 2, kW - 7, 0, 7, 1},
      {WILD_CORNER_LEFT, 2, 1, 0, 1, 1, 6},
      {WILD_CORNER_LOW_LEFT, 2, 1, 0, kH - 6, 1, 6},
  };
  for (const Case& c : cases) {
    DrlgLevel* level = Field(3, kW, kH, c.flag | OUTDOOR_FEATURE);
    testing::internal::CaptureStderr();
    WildPlaceCornerPresets(level);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("reaches past"), std::string::npos) << c.def;
    EXPECT_EQ(OutdoorPresetAt(level, c.x, c.y), c.def);
    EXPECT_EQ(File(level, c.x, c.y), static_cast<u32>(c.file));
    for (i32 y = 0; y < kH; ++y)
      for (i32 x = 0; x < kW; ++x) {
        const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        EXPECT_EQ((Flags(level, x, y) & OUTDOOR_CELL_PRESET) != 0, inside) << c.def << " at " << x << "," << y;
      }
  }
  // A border corner's feature takes the one cell of the piece it replaces.
  for (const auto& [piece, feature] : {std::pair{16, 25}, std::pair{17, 24}}) {
    DrlgLevel* level = Field(4, 6, 6);
    Put(level, 5, 0, piece, 0);
    ASSERT_EQ(WildReplaceBorderCorner(level, 5, 0), 1u);
    EXPECT_EQ(OutdoorPresetAt(level, 5, 0), feature);
    i32 cells = 0;
    for (i32 y = 0; y < 6; ++y)
      for (i32 x = 0; x < 6; ++x) cells += (Flags(level, x, y) & OUTDOOR_CELL_PRESET) != 0;
    EXPECT_EQ(cells, 1) << feature;
  }
}

// The whole builder over a bordered level with a neighbour on its left: the
// same grids from the same seed, one feature, the neighbour's gate joined to
// the hub by a road, the waypoint and shrines on free cells.
TEST_F(OutWild, TheWholeBuilderOnABorderedLevel) {
  std::vector<u32> first;
  for (i32 run = 0; run < 2; ++run) {
    DrlgLevel* level = Field(4, 10, 10);
    for (i32 def = 4; def <= 52; ++def) Size(def, 8, 8, 4);
    for (i32 def : {160, 162}) Size(def, 8, 8, 1);
    DrlgLevel* other = DrlgGetLevel(ActGetDrlg(m_act), 3);
    other->nTileX = 400 - 64;
    other->nTileY = 40;
    other->nTileWidth = 64;
    other->nTileHeight = 80;
    DrlgOutdoorInfo* info = OutdoorGetInfo(level);
    DrlgListAddLevelExit(ActGetDrlg(m_act)->ptMemPool, &info->ptExits, other, 0, 0);
    DrlgVerBuildOutline(ActGetDrlg(m_act)->ptMemPool, &info->ptOutline, DrlgLevelGetRect(level), 0, info->ptExits);
    OutdoorNormaliseOutline(ActGetDrlg(m_act)->ptMemPool, &info->ptOutline);
    SeedInit(&level->tSeed, 99);
    OutdoorBuildWilderness(level);
    std::vector<u32> cells;
    i32 features = 0, waypoints = 0;
    for (i32 y = 0; y < 10; ++y)
      for (i32 x = 0; x < 10; ++x) {
        cells.push_back(Flags(level, x, y));
        cells.push_back(static_cast<u32>(OutdoorPresetAt(level, x, y)));
        features += OutdoorPresetAt(level, x, y) == 51;
        waypoints += (Flags(level, x, y) & OUTDOOR_CELL_WAYPOINT) != 0;
      }
    EXPECT_EQ(features, 1);
    EXPECT_LE(waypoints, 1);
    // The gate towards level 3 and the feature preset are road ends.
    EXPECT_GE(info->nRoadCount, 2);
    for (i32 i = 0; i < info->nRoadCount; ++i) EXPECT_NE(info->ptRoadChain[i], nullptr) << "road " << i;
    if (run == 0)
      first = cells;
    else
      EXPECT_EQ(cells, first);
  }
}

// ---- roads ------------------------------------------------------------------------------

// One road from the start cell to the hub cell (tile points at cell centres).
void OneRoad(DrlgLevel* level, i32 sx, i32 sy, i32 hx, i32 hy) {
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  info->nRoadCount = 1;
  info->tRoadEnd[0] = info->tRoadStart[0] = DrlgOutdoorPoint{level->nTileX + 8 * sx + 3, level->nTileY + 8 * sy + 3, 4};
  info->tRoadHub[0] = info->tRoadHubEntry[0] = DrlgOutdoorPoint{level->nTileX + 8 * hx + 3, level->nTileY + 8 * hy + 3, 4};
}

TEST_F(OutRoads, TheSearchFindsAPathAroundPresetsOrDropsTheRoad) {
  struct Case {
    const char* name;
    i32 w, h;
    std::vector<std::pair<i32, i32>> walls;
    i32 sx, sy, hx, hy;
    bool found;
    size_t vertices;  // 0: any
  };
  std::vector<std::pair<i32, i32>> longWall, closed, shortWall;
  for (i32 y = 0; y < 29; ++y) longWall.push_back({5, y});   // the gap at the bottom row
  for (i32 y = 0; y < 10; ++y) closed.push_back({5, y});
  for (i32 y = 2; y < 8; ++y) shortWall.push_back({5, y});
  std::vector<std::pair<i32, i32>> ring;  // around cell (30, 30)
  for (i32 y = 29; y <= 31; ++y)
    for (i32 x = 29; x <= 31; ++x)
      if (x != 30 || y != 30) ring.push_back({x, y});
  const Case cases[] = {
      {"straight", 12, 10, {}, 1, 5, 9, 5, true, 9},
      {"neighbour", 12, 10, {}, 4, 4, 5, 4, true, 2},
      {"on the hub", 12, 10, {}, 4, 4, 4, 4, true, 2},
      {"detour", 12, 10, shortWall, 2, 5, 8, 5, true, 0},
      {"closed wall", 12, 10, closed, 2, 5, 8, 5, false, 0},
      {"detour past the limit", 12, 30, longWall, 4, 5, 6, 5, false, 0},
      // Far ends give the depth-first search more paths than any wait: its
      // steps run out and the road is dropped.
      {"a far hub inside a ring", 40, 40, ring, 1, 1, 30, 30, false, 0},
  };
  for (const Case& c : cases) {
    DrlgLevel* level = Field(4, c.w, c.h);
    for (const auto& [x, y] : c.walls)
      DrlgGridCellOp(&OutdoorGetInfo(level)->tCellFlagGrid, x, y, OUTDOOR_CELL_PRESET, GRID_OP_OR);
    OneRoad(level, c.sx, c.sy, c.hx, c.hy);
    ASSERT_EQ(WildFindRoadPath(level, 0) != 0, c.found) << c.name;
    const DrlgVertex* v = OutdoorGetInfo(level)->ptRoadChain[0];
    if (!c.found) {
      EXPECT_EQ(v, nullptr) << c.name;
      continue;
    }
    // Hub first, start last, one cell a step, never through a preset or twice.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->nX, c.hx);
    EXPECT_EQ(v->nY, c.hy);
    std::set<std::pair<i32, i32>> seen;
    size_t n = 0;
    const DrlgVertex* last = v;
    for (; v; last = v, v = v->ptNext) {
      ++n;
      EXPECT_TRUE(seen.insert({v->nX, v->nY}).second || c.sx == c.hx) << c.name;
      if (v->ptNext && !(c.sx == c.hx && c.sy == c.hy)) {
        EXPECT_EQ(std::abs(v->nX - v->ptNext->nX) + std::abs(v->nY - v->ptNext->nY), 1) << c.name;
      }
      EXPECT_FALSE(Flags(level, v->nX, v->nY) & OUTDOOR_CELL_PRESET) << c.name;
    }
    EXPECT_EQ(last->nX, c.sx);
    EXPECT_EQ(last->nY, c.sy);
    if (c.vertices) {
      EXPECT_EQ(n, c.vertices) << c.name;
    }
  }
}

TEST_F(OutRoads, StepInwardBySide) {
  DrlgLevel* level = Field(4, 8, 8);
  struct Case {
    i32 x, y;
    u8 side;
    i32 ex, ey;
  };
  // Tiles from the level's corner (400, 40).
  const Case cases[] = {{3, 20, 0, 11, 20}, {20, 3, 1, 20, 11}, {63, 20, 2, 51, 20},
                        {20, 62, 3, 20, 51}, {21, 22, 4, 21, 22}};
  for (const Case& c : cases) {
    const DrlgOutdoorPoint p = WildStepInward(level, DrlgOutdoorPoint{400 + c.x, 40 + c.y, c.side});
    EXPECT_EQ(p.nX - 400, c.ex) << static_cast<int>(c.side);
    EXPECT_EQ(p.nY - 40, c.ey) << static_cast<int>(c.side);
    EXPECT_EQ(p.bSide, c.side);
  }
}

TEST_F(OutRoads, RoadEndsFromGatesAndFeaturesUpToSix) {
  DrlgLevel* level = Field(4, 8, 8);
  Put(level, 0, 3, 5, 3);  // a gate in the left border: a road from the left
  Put(level, 4, 7, 4, 3);  // a gate in the bottom border
  Put(level, 2, 0, 6, 3);  // top
  Put(level, 7, 2, 7, 3);  // right
  Put(level, 7, 5, 7, 0);  // a plain border piece: no road
  Put(level, 3, 3, 51, 0);
  Put(level, 4, 4, 52, 2);
  Put(level, 5, 5, 24, 0);  // a seventh end is dropped
  WildCollectRoadEnds(level);
  const DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  ASSERT_EQ(info->nRoadCount, OUTDOOR_MAX_ROADS);
  // Column by column: (0, 3) left, (2, 0) top, (3, 3) feature left, (4, 4) feature top, (4, 7) bottom, (5, 5).
  const u8 sides[] = {0, 1, 0, 1, 3, 1};
  for (i32 i = 0; i < info->nRoadCount; ++i) EXPECT_EQ(info->tRoadEnd[i].bSide, sides[i]) << i;
  EXPECT_EQ(info->tRoadEnd[0].nX, 400 + 3);
  EXPECT_EQ(info->tRoadStart[0].nX, 400 + 11);
}

TEST_F(OutRoads, TheHubNearTheMeanOrBesideTheBridge) {
  DrlgLevel* level = Field(4, 9, 9);
  // One road: the centre, or the next free candidate.
  OneRoad(level, 1, 1, 0, 0);
  WildFindHub(level);
  EXPECT_EQ(OutdoorGetInfo(level)->tRoadHubEntry[0].nX, 400 + 8 * 4 + 3);
  DrlgGridCellOp(&OutdoorGetInfo(level)->tCellFlagGrid, 4, 4, OUTDOOR_CELL_PRESET, GRID_OP_OR);
  DrlgGridCellOp(&OutdoorGetInfo(level)->tCellFlagGrid, 3, 4, OUTDOOR_CELL_PRESET, GRID_OP_OR);
  WildFindHub(level);
  EXPECT_EQ(OutdoorGetInfo(level)->tRoadHubEntry[0].nX, 400 + 8 * 4 + 3);
  EXPECT_EQ(OutdoorGetInfo(level)->tRoadHubEntry[0].nY, 40 + 8 * 5 + 3);
  // A middle river with its bridge: roads end on the side they come from.
  level = Field(4, 10, 8, OUTDOOR_RIVER_MIDDLE);
  Put(level, 4, 3, 28, 1);
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  info->nRoadCount = 2;
  info->tRoadEnd[0] = DrlgOutdoorPoint{400 + 3, 40 + 20, 0};
  info->tRoadEnd[1] = DrlgOutdoorPoint{400 + 75, 40 + 20, 2};
  WildFindHub(level);
  EXPECT_EQ(info->tRoadHubEntry[0].nX, 400 + 35);
  EXPECT_EQ(info->tRoadHubEntry[0].bSide, 2);
  EXPECT_EQ(info->tRoadHubEntry[1].nX, 400 + 43);
  EXPECT_EQ(info->tRoadHubEntry[1].bSide, 0);
  EXPECT_EQ(info->tRoadHubEntry[1].nY, 40 + 27);
}

TEST_F(OutRoads, RoadsRunFromTheirEndToTheHubAndMarkTheirCells) {
  DrlgLevel* level = Field(4, 10, 10);
  Put(level, 0, 4, 5, 3);
  Put(level, 6, 9, 4, 3);
  Put(level, 9, 2, 7, 3);
  WildBuildRoads(level);
  const DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  ASSERT_EQ(info->nRoadCount, 3);
  for (i32 i = 0; i < info->nRoadCount; ++i) {
    const DrlgVertex* v = info->ptRoadChain[i];
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(v->nX, info->tRoadHub[i].nX);
    EXPECT_EQ(v->nY, info->tRoadHub[i].nY);
    const DrlgVertex* last = v;
    for (; v; v = v->ptNext) {
      last = v;
      // Tile points inside the level or on its edge.
      EXPECT_GE(v->nX, 400);
      EXPECT_LE(v->nX, 480);
    }
    EXPECT_EQ(last->nX, info->tRoadEnd[i].nX) << i;
    EXPECT_EQ(last->nY, info->tRoadEnd[i].nY) << i;
    // The road's start cell is marked.
    EXPECT_TRUE(Flags(level, (info->tRoadStart[i].nX - 400) / 8, (info->tRoadStart[i].nY - 40) / 8) &
                OUTDOOR_CELL_ROAD) << i;
  }
}

}  // namespace
