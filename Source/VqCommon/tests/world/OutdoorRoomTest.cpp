// Outdoor rooms over the kit's fields (level 2) and the fourth act's mesa
// (level 108): their kind data and flags, the plain floor and its styles,
// roads drawn from the level's road chains (a lone road cell draws nothing),
// the substitutions of a waypoint's room beside the level's own, and what
// the game room answers of its outdoor room.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "OutdoorWorld.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

namespace {

using OutdoorRoomKit = vqtest::OutdoorFrameKit;

DrlgRoom* RoomAt(const DrlgLevel* level, i32 cellX, i32 cellY) {
  return DrlgLevelFindRoomAtTile(level, level->nTileX + 8 * cellX, level->nTileY + 8 * cellY);
}

// The mains of the room's floor grid over its 8 x 8 tiles.
std::map<u32, i32> FloorMains(const DrlgRoom* room) {
  std::map<u32, i32> out;
  const DrlgOutdoorRoom* data = OutdoorRoomGetData(room);
  for (i32 y = 0; y < 8; ++y)
    for (i32 x = 0; x < 8; ++x) ++out[TileCellMain(DrlgGridGet(&data->tFloorGrid, x, y))];
  return out;
}

TEST_F(OutdoorRoomKit, FieldsRoomsArePlainFloorWithTheirSubstitutions) {
  Act(0);
  OutdoorSetActBuilder(0, nullptr);  // every cell a plain room
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_act), 2);
  DrlgBuildLevel(level);
  i32 rocks = 0, patches = 0;
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    GameRoom* game = DrlgActivateRoom(r);
    ASSERT_NE(game, nullptr);
    const DrlgOutdoorRoom* data = OutdoorRoomGetData(r);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->nSubType, 4);
    EXPECT_EQ(data->nSubTheme, 0);
    EXPECT_EQ(data->dwCellFlags, 0u);
    EXPECT_EQ(data->tRoadGrid.pCells != nullptr, true);  // the first act draws roads, if none
    for (i32 y = 0; y <= 8; ++y)
      for (i32 x = 0; x <= 8; ++x) {
        const u32 floor = DrlgGridGet(&data->tFloorGrid, x, y);
        // The border ring is shared with the neighbours; the extra row and column hold no floor.
        EXPECT_EQ((floor & TILECELL_SHARED) != 0, x == 0 || y == 0 || x == 8 || y == 8) << x << "," << y;
        EXPECT_EQ((floor & TILECELL_FLOOR) != 0, x < 8 && y < 8) << x << "," << y;
      }
    const std::map<u32, i32> mains = FloorMains(r);
    patches += mains.count(2) ? mains.at(2) : 0;
    for (i32 y = 0; y <= 8; ++y)
      for (i32 x = 0; x <= 8; ++x) rocks += (DrlgGridGet(&data->tWallGrid, x, y) & TILECELL_WALL) != 0;
    // The room's chosen rows name their files: the rock row the walls' file.
    if (data->dwSubPicks & 1) {
      EXPECT_TRUE(r->dwTileFileMask & 2);
    }
    EXPECT_EQ(DungeonIsRoomOutdoors(game), 1u);
    EXPECT_EQ(DungeonGetRoomOutdoorFlag(game), 0u);
    EXPECT_EQ(LogicGetAreaIdAt(r, r->nTileX + 3, r->nTileY + 3), 1);
  }
  EXPECT_GT(rocks, 0);
  EXPECT_GT(patches, 0);
}

TEST_F(OutdoorRoomKit, RoadsFromTheLevelsChainsAndALoneRoadCell) {
  Act(0);
  OutdoorSetActBuilder(0, nullptr);  // every cell a plain room
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_act), 2);
  DrlgBuildLevel(level);
  DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  const i32 x0 = level->nTileX, y0 = level->nTileY;  // where the act's layout put it
  // A road across cell (1, 1) two tiles wide at tile rows 4 and 5, and one
  // of a single point in cell (3, 3).
  auto chain = [](std::vector<std::pair<i32, i32>> points) {
    DrlgVertex* head = nullptr;
    DrlgVertex** at = &head;
    for (const auto& [x, y] : points) {
      *at = DrlgVertexAlloc(nullptr, 0);
      (*at)->nX = x;
      (*at)->nY = y;
      at = &(*at)->ptNext;
    }
    return head;
  };
  info->ptRoadChain[0] = chain({{x0, y0 + 12}, {x0 + 40, y0 + 12}});
  info->ptRoadChain[1] = chain({{x0 + 28, y0 + 28}});
  info->nRoadCount = 2;
  DrlgRoom* crossed = RoomAt(level, 1, 1);
  DrlgRoom* lone = RoomAt(level, 3, 3);
  DrlgActivateRoom(crossed);
  DrlgActivateRoom(lone);
  const DrlgOutdoorRoom* data = OutdoorRoomGetData(crossed);
  // Inside the road its upper row takes shape 17 and its lower row 22.
  for (i32 x = 1; x < 7; ++x) {
    EXPECT_EQ(DrlgGridGet(&data->tFloorGrid, x, 4), (17u << TILECELL_SUB_SHIFT) | 0x82u) << x;
    EXPECT_EQ(DrlgGridGet(&data->tFloorGrid, x, 5), (22u << TILECELL_SUB_SHIFT) | 0x82u) << x;
  }
  for (i32 x = 0; x < 8; ++x) EXPECT_EQ(TileCellSub(DrlgGridGet(&data->tFloorGrid, x, 3)), 0u) << x;
  // A chain of one point draws nothing; no shape comes of no neighbours.
  for (i32 y = 0; y < 8; ++y)
    for (i32 x = 0; x < 8; ++x) {
      // A patch of the room's substitutions may lie there, but no road shape.
      EXPECT_EQ(TileCellSub(DrlgGridGet(&OutdoorRoomGetData(lone)->tFloorGrid, x, y)), 0u) << x << "," << y;
    }
  EXPECT_EQ(OutdoorRoadShape(0), 0u);
}

TEST_F(OutdoorRoomKit, LaterActsDrawNoRoadsAndTheirOwnStyle) {
  Act(3);
  OutdoorSetActBuilder(3, nullptr);  // every cell a plain room
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_act), 108);
  DrlgBuildLevel(level);
  ASSERT_EQ(level->nRooms, (level->nTileWidth / 8) * (level->nTileHeight / 8));
  DrlgRoom* room = level->ptRoomFirst;
  DrlgActivateRoom(room);
  const DrlgOutdoorRoom* data = OutdoorRoomGetData(room);
  EXPECT_EQ(data->tRoadGrid.pCells, nullptr);
  EXPECT_EQ(data->dwSubPicks, 0u);  // a level of no substitution type
  // Level type 27 lays style 0xA00000 (main 10) over every plain floor.
  EXPECT_EQ(FloorMains(room), (std::map<u32, i32>{{10, 64}}));
  EXPECT_EQ(room->dwTileFileMask, 1u);
}

TEST_F(OutdoorRoomKit, FloorStylesByLevelType) {
  struct Case {
    i32 levelType, levelId;
    u32 style;
  };
  const Case cases[] = {{16, 50, 0x100},      {21, 80, 0x120000},  {22, 80, 0x100000}, {27, 104, 0xA00000},
                        {28, 104, 0x1600000}, {31, 117, 0x600000}, {31, 118, 0},       {2, 2, 0}};
  for (const Case& c : cases) {
    DrlgLevel level{};
    level.nLevelType = c.levelType;
    level.eLevelId = c.levelId;
    EXPECT_EQ(OutdoorFloorStyle(&level), c.style) << c.levelType << " " << c.levelId;
  }
  EXPECT_EQ(OutdoorFloorStyle(nullptr), 0u);
}

TEST_F(OutdoorRoomKit, AWaypointsRoomAddsItsSubstitutionOnlyThere) {
  Act(0);
  // The fields' waypoint substitution (type 5) lays its decorations (main
  // 3) over every patch of open ground; the level's own (type 4) lays none.
  OutdoorSetActBuilder(0, [](DrlgLevel* level) { OutdoorPlaceWaypoint(level); });
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(m_act), 2);
  DrlgBuildLevel(level);
  i32 waypoints = 0;
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    DrlgActivateRoom(r);
    const bool waypoint = (r->dwFlags & OUTDOOR_ROOM_WAYPOINT) != 0;
    waypoints += waypoint;
    const std::map<u32, i32> mains = FloorMains(r);
    EXPECT_EQ(mains.count(3) != 0, waypoint) << r->nTileX << "," << r->nTileY;
    EXPECT_EQ(OutdoorRoomGetData(r)->dwCellFlags & OUTDOOR_CELL_WAYPOINT, waypoint ? u32{OUTDOOR_CELL_WAYPOINT} : 0u);
  }
  EXPECT_EQ(waypoints, 1);
}

TEST_F(OutdoorRoomKit, TheRoadFlagComesFromTheCell) {
  Act(0);
  DrlgLevel* level = Outdoor(2, 2, 1);
  level->nTileWidth = 16;
  level->nTileHeight = 8;
  DrlgRoom* road = OutdoorCreateRoom(level, 400, 40, 8, 8, 0, OUTDOOR_CELL_ROAD, 0, 0x44103);
  DrlgRoom* plain = OutdoorCreateRoom(level, 408, 40, 8, 8, 0, 0, 0, 0x44103);
  EXPECT_EQ(OutdoorRoomGetRoadFlag(road), 0x80u);
  EXPECT_EQ(OutdoorRoomGetRoadFlag(plain), 0u);
  EXPECT_EQ(DrlgRoomOutdoorFlag(road), 0x80u);
  EXPECT_TRUE(road->dwFlags & DRLGROOM_OUTDOOR_PRESET);
  EXPECT_EQ(OutdoorRoomGetRoadFlag(nullptr), 0u);
}

}  // namespace
