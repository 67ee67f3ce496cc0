// The outdoor level frame: the kit's fields built into a room a cell, the
// outline in cells, the preset file cycle, the fit test with margins,
// placements at random, far away, by a road, the waypoint and shrines, cells
// made into rooms, and the mended edges: presets reaching past the grids,
// grids under three cells, defs without a row, shrines beyond the free cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "OutdoorWorld.h"
#include "WorldDeath.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/Preset.h"

namespace {

constexpr i32 kCell = 53;    // a chamber row of 8 x 8 tiles: one cell
constexpr i32 kBlock = 105;  // the gatehouse: 24 x 24 tiles, three files
constexpr i32 kNoFiles = 30; // a row of no file

using OutdoorFrameLevel = vqtest::OutdoorKit;

TEST_F(OutdoorFrameLevel, TheFieldsAreARoomACellOverTheWholeLevel) {
  Drlg* drlg = Act(0);
  DrlgLevel* level = DrlgGetLevel(drlg, 2);
  ASSERT_NE(OutdoorGetInfo(level), nullptr);
  EXPECT_EQ(std::make_tuple(level->nTileX, level->nTileY, level->nTileWidth, level->nTileHeight),
            std::make_tuple(400, 40, 64, 64));
  DrlgBuildLevel(level);
  const DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  EXPECT_EQ(std::make_tuple(info->tRect.nWidth, info->tRect.nHeight), std::make_tuple(8, 8));
  EXPECT_EQ(level->nRooms, 64);
  std::set<std::pair<i32, i32>> corners;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    EXPECT_EQ(r->nKind, OUTDOOR_ROOM_KIND);
    EXPECT_EQ(std::make_tuple(r->nTileWidth, r->nTileHeight), std::make_tuple(8, 8));
    EXPECT_TRUE(r->dwFlags & DRLGROOM_OUTDOOR_PRESET);
    EXPECT_EQ(r->dwTileFileMask & 0x44103u, 0x44103u);
    corners.insert({(r->nTileX - 400) / 8, (r->nTileY - 40) / 8});
  }
  EXPECT_EQ(corners.size(), 64u);
  // The outline in cells: the four corners of the grid.
  std::vector<std::pair<i32, i32>> ring;
  const DrlgVertex* v = info->ptOutline;
  do {
    ring.emplace_back(v->nX, v->nY);
    v = v->ptNext;
  } while (v != info->ptOutline);
  EXPECT_EQ(ring, (std::vector<std::pair<i32, i32>>{{0, 7}, {0, 0}, {7, 0}, {7, 7}}));
  // Released with its contents, the record keeps only what survives a rebuild.
  DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
  EXPECT_EQ(info->ptOutline, nullptr);
  EXPECT_EQ(info->tCellFlagGrid.pCells, nullptr);
  EXPECT_EQ(OutdoorGetInfo(level), info);
}

TEST_F(OutdoorFrameLevel, TheActsBuilderPlacesWhatBecomesPresetRooms) {
  Act(0);
  Size(kCell, 8, 8);
  OutdoorSetActBuilder(0, [](DrlgLevel* level) {
    OutdoorPlacePreset(level, 2, 3, kCell, -1, 0);
    OutdoorBlockCell(level, 5, 5);
  });
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_act), 2);
  DrlgBuildLevel(level);
  i32 outdoor = 0, preset = 0;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    outdoor += r->nKind == OUTDOOR_ROOM_KIND;
    if (r->nKind == PRESET_ROOM_KIND) {
      ++preset;
      EXPECT_EQ(std::make_tuple(r->nTileX, r->nTileY), std::make_tuple(400 + 16, 40 + 24));
      EXPECT_EQ(PresetGetRoomDefId(r), kCell);
    }
  }
  EXPECT_EQ(preset, 1);
  EXPECT_EQ(outdoor, 62);  // the blocked cell makes none
}

struct V {
  i32 x, y;
  u32 flags = 0;
  u8 tag = 0;
  bool operator==(const V& o) const { return x == o.x && y == o.y && flags == o.flags && tag == o.tag; }
};
std::ostream& operator<<(std::ostream& out, const V& v) {
  return out << "(" << v.x << "," << v.y << " f" << v.flags << " t" << int(v.tag) << ")";
}

TEST_F(OutdoorFrameLevel, RunsOfEqualVerticesMergeToOne) {
  struct Case {
    std::vector<V> before;  // tiles
    std::vector<V> after;   // cells
  };
  const Case cases[] = {
      {{{0, 63}, {0, 0}, {63, 0}, {63, 63}}, {{0, 7}, {0, 0}, {7, 0}, {7, 7}}},
      // Two vertices in one cell: the first keeps its place, ORs the flags
      // and takes the second's tag.
      {{{0, 63, 0, 0}, {0, 60, 1, 1}, {0, 0}, {63, 0}}, {{0, 7, 1, 1}, {0, 0}, {7, 0}}},
      // Three equal vertices leave two.
      {{{0, 0}, {1, 1}, {2, 2}, {63, 0}}, {{0, 0}, {0, 0}, {7, 0}}},
      // The last equal to the head: the last keeps its place, takes the head's
      // flags and tag, and becomes the head.
      {{{63, 63, 2, 0}, {0, 0}, {63, 0}, {62, 62, 0, 1}}, {{7, 7, 2, 0}, {0, 0}, {7, 0}}},
  };
  for (const Case& c : cases) {
    DrlgVertex* head = nullptr;
    DrlgVertex* last = nullptr;
    for (const V& b : c.before) {
      DrlgVertex* v = DrlgVertexAlloc(nullptr, b.tag);
      v->nX = b.x;
      v->nY = b.y;
      v->dwFlags = b.flags;
      (last ? last->ptNext : head) = v;
      last = v;
    }
    last->ptNext = head;
    OutdoorNormaliseOutline(nullptr, &head);
    std::vector<V> after;
    const DrlgVertex* v = head;
    do {
      after.push_back(V{v->nX, v->nY, v->dwFlags, v->bTag});
      v = v->ptNext;
    } while (v != head);
    EXPECT_EQ(after, c.after);
    DrlgVerFreeRing(nullptr, &head);
  }
}

using OutdoorFramePlace = vqtest::OutdoorKit;

TEST_F(OutdoorFramePlace, TheFileCycleRunsFromOnePastTheRolledFile) {
  DrlgLevel* level = Outdoor(2, 8, 8);
  SeedRecord copy = level->tSeed;
  const i32 r = static_cast<i32>(SeedRoll(&copy, 3));
  for (i32 k = 1; k <= 6; ++k) {
    EXPECT_EQ(OutdoorNextFileIndex(level, kBlock), (r + k) % 3) << k;
  }
  // A def without files has only file 0.
  for (i32 k = 0; k < 3; ++k) {
    EXPECT_EQ(OutdoorNextFileIndex(level, kNoFiles), 0);
  }
}

TEST_F(OutdoorFramePlace, TheFitTestWithMarginsAndSides) {
  Size(kCell, 8, 8);
  struct Case {
    const char* what;
    i32 x, y, margin, sides;
    std::vector<std::pair<i32, i32>> occupied;
    u32 fits;
  };
  const Case cases[] = {
      {"a free cell", 1, 1, 0, 0, {}, 1},
      {"a ring of one free cell", 2, 2, 1, 15, {}, 1},
      {"the ring at the grid's border", 0, 1, 1, 15, {}, 0},
      {"a ring cell occupied", 2, 2, 1, 15, {{3, 3}}, 0},
      {"only the sides asked", 2, 2, 1, 2, {{1, 2}, {2, 1}, {2, 3}}, 1},
      {"above", 2, 2, 1, 1, {{2, 1}}, 0},
      {"left", 2, 2, 1, 8, {{1, 2}}, 0},
      {"below", 2, 2, 1, 4, {{2, 3}}, 0},
      {"outside", 5, 1, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrlgLevel* level = Outdoor(2, 5, 5);
    for (const auto& [x, y] : c.occupied)
      DrlgGridCellOp(&OutdoorGetInfo(level)->tCellFlagGrid, x, y, OUTDOOR_CELL_ROAD, GRID_OP_OR);
    EXPECT_EQ(OutdoorCanPlace(level, c.x, c.y, kCell, c.margin, c.sides), c.fits);
  }
  // A gate alone does not occupy a cell.
  DrlgLevel* level = Outdoor(2, 3, 3);
  DrlgGridCellOp(&OutdoorGetInfo(level)->tCellFlagGrid, 1, 1, OUTDOOR_CELL_GATE, GRID_OP_OR);
  EXPECT_EQ(OutdoorCellFree(level, 1, 1), 1u);
  EXPECT_EQ(OutdoorCellNotGate(level, 1, 1), 0u);
  EXPECT_EQ(OutdoorCanPlace(level, 1, 1, 0, 0, 0), 1u);
}

TEST_F(OutdoorFramePlace, AThreeByThreeGridOffersOneInteriorCell) {
  Size(kCell, 8, 8);
  DrlgLevel* level = Outdoor(2, 3, 3);
  EXPECT_EQ(OutdoorPlaceRandom(level, kCell, 0, 0, 0), 1u);
  EXPECT_EQ(OutdoorPresetAt(level, 1, 1), kCell);
  EXPECT_EQ(OutdoorPlaceRandom(level, kCell, 0, 0, 0), 0u);
  EXPECT_EQ(Flags(level, 1, 1) & (OUTDOOR_CELL_PRESET | OUTDOOR_CELL_FILE), u32{OUTDOOR_CELL_PRESET});
}

TEST_F(OutdoorFramePlace, GridsUnderThreeCellsTakeNoPlacement) {
  Size(kCell, 8, 8);
  // (W - 2)(H - 2) is positive for a 1 x 1 grid: two negatives.
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 5}, std::pair{5, 2}, std::pair{2, 2}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    DrlgLevel* level = Outdoor(2, w, h);
    EXPECT_EQ(OutdoorPlaceRandom(level, kCell, 0, 0, 0), 0u);
    EXPECT_EQ(OutdoorPlaceFarthest(level, DrlgRect{400, 40, 8, 8}, kCell, 0, 0, 0), 0u);
    EXPECT_EQ(OutdoorPlaceNearRoad(level, kCell, 0), 0u);
    OutdoorPlaceWaypoint(level);
    OutdoorPlaceShrines(level, 2);
    for (i32 y = 0; y < h; ++y)
      for (i32 x = 0; x < w; ++x) {
        EXPECT_EQ(Flags(level, x, y), 0u);
      }
  }
}

TEST_F(OutdoorFramePlace, APresetReachingPastTheGridsWritesOnlyItsCellsInside) {
  Size(kBlock, 24, 24, 3);
  DrlgLevel* level = Outdoor(2, 4, 4);
  testing::internal::CaptureStderr();
  OutdoorPlacePreset(level, 2, 2, kBlock, 1, 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Picture(level, [&](i32 x, i32 y) { return (Flags(level, x, y) & OUTDOOR_CELL_PRESET) ? 'P' : '.'; }),
            "....\n....\n..PP\n..PP\n");
  EXPECT_EQ(Def(level, 2, 2), static_cast<u32>(kBlock));
  EXPECT_EQ(Flags(level, 3, 3) & OUTDOOR_CELL_FILE, 1u << OUTDOOR_CELL_FILE_SHIFT);
  EXPECT_NE(log.find("def 105 at cell (2, 2) reaches past the 4 x 4 grids; 5 cells skipped"), std::string::npos) << log;
  // Its anchor outside too: two cells inside, the seven others and the anchor said.
  testing::internal::CaptureStderr();
  OutdoorPlacePreset(level, -1, 3, kBlock, 0, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("8 cells skipped"), std::string::npos);
  EXPECT_TRUE(Flags(level, 1, 3) & OUTDOOR_CELL_PRESET);
}

TEST_F(OutdoorFramePlace, ADefWithoutItsRowIsFatalNamingIt) {
  DrlgLevel* level = Outdoor(2, 4, 4);
  vqtest::DyingChild child;
  EXPECT_EXIT(OutdoorPlacePreset(level, 1, 1, 5000, 0, 0), testing::ExitedWithCode(255),
              "Outdoor level 2: no lvlprest row for def 5000");
  EXPECT_EXIT(OutdoorCanPlace(level, 1, 1, -3, 0, 0), testing::ExitedWithCode(255), "no lvlprest row for def -3");
}

TEST_F(OutdoorFramePlace, TheFarthestFittingCellWins) {
  Size(kCell, 8, 8);
  DrlgLevel* level = Outdoor(2, 6, 6);
  // From the level's top-left tile the interior cell (4, 4) lies farthest.
  ASSERT_EQ(OutdoorPlaceFarthest(level, DrlgRect{400, 40, 0, 0}, kCell, 2, 0, 0), 1u);
  EXPECT_EQ(OutdoorPresetAt(level, 4, 4), kCell);
  EXPECT_EQ(Flags(level, 4, 4) & OUTDOOR_CELL_FILE, 2u << OUTDOOR_CELL_FILE_SHIFT);
  ASSERT_EQ(OutdoorPlaceFarthest(level, DrlgRect{400, 40, 0, 0}, kCell, 0, 0, 0), 1u);
  // Next the cells at 3 x 8 + 4 tiles in one direction and 4 x 8 + 4 in the other.
  EXPECT_TRUE(OutdoorPresetAt(level, 3, 4) == kCell || OutdoorPresetAt(level, 4, 3) == kCell);
}

TEST_F(OutdoorFramePlace, BesideARoadFirstElseAtRandom) {
  Size(kCell, 8, 8);
  DrlgLevel* level = Outdoor(2, 5, 5);
  DrlgGridCellOp(&OutdoorGetInfo(level)->tCellFlagGrid, 2, 2, OUTDOOR_CELL_ROAD, GRID_OP_OR);
  ASSERT_EQ(OutdoorPlaceNearRoad(level, kCell, 0), 1u);
  EXPECT_EQ(OutdoorPresetAt(level, 1, 2), kCell);  // the first neighbour tried: (-1, 0)
  // No road: a random interior cell.
  DrlgLevel* plain = Outdoor(2, 3, 3);
  ASSERT_EQ(OutdoorPlaceNearRoad(plain, kCell, 0), 1u);
  EXPECT_EQ(OutdoorPresetAt(plain, 1, 1), kCell);
}

TEST_F(OutdoorFramePlace, TheWaypointAndShrinesTakeFreeInteriorCells) {
  DrlgLevel* level = Outdoor(2, 5, 3);
  // Three interior cells: five shrines mark three, and the walk ends.
  OutdoorPlaceShrines(level, 5);
  i32 shrines = 0;
  std::set<u32> picks;
  for (i32 x = 1; x <= 3; ++x) {
    shrines += (Flags(level, x, 1) & OUTDOOR_CELL_SHRINE) != 0;
    picks.insert(RoomFlags(level, x, 1) & 0xF000);
  }
  EXPECT_EQ(shrines, 3);
  EXPECT_EQ(picks.size(), 3u);  // consecutive picks
  for (u32 p : picks) {
    EXPECT_EQ(p & (p - 1), 0u) << p;
  }
  OutdoorPlaceWaypoint(level);  // no free cell left
  for (i32 x = 0; x < 5; ++x) {
    EXPECT_FALSE(Flags(level, x, 1) & OUTDOOR_CELL_WAYPOINT);
  }

  DrlgLevel* open = Outdoor(2, 3, 3);
  OutdoorPlaceWaypoint(open);
  EXPECT_EQ(RoomFlags(open, 1, 1), u32{OUTDOOR_ROOM_WAYPOINT});
  EXPECT_TRUE(Flags(open, 1, 1) & OUTDOOR_CELL_WAYPOINT);
}

TEST_F(OutdoorFramePlace, CellsBecomeRoomsUnlessCoveredOrBlocked) {
  constexpr i32 kWide = 54;  // a chamber row made 2 x 1 cells; its map is not read
  Size(kWide, 16, 8, 1);
  DrlgLevel* level = Outdoor(2, 4, 1);
  OutdoorPlacePreset(level, 0, 0, kWide, 0, 0);  // cells 0 and 1; 1 is covered
  OutdoorBlockCell(level, 2, 0);
  OutdoorCreateRooms(level);
  std::vector<std::tuple<i32, i32, i32>> rooms;  // kind, x, width
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) rooms.emplace_back(r->nKind, r->nTileX, r->nTileWidth);
  std::sort(rooms.begin(), rooms.end());
  EXPECT_EQ(rooms, (std::vector<std::tuple<i32, i32, i32>>{{OUTDOOR_ROOM_KIND, 400 + 24, 8},
                                                          {PRESET_ROOM_KIND, 400, 8},
                                                          {PRESET_ROOM_KIND, 400 + 8, 8}}));
}

}  // namespace
