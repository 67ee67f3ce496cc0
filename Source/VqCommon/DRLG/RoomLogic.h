// Logic areas of a generator room: the floor split by its walls into
// enclosed areas, each cell of the room (and its extra column and row) in
// exactly one, kept as rectangles with an area id. Areas that run on into a
// neighbouring room of the same level take one id. Rooms without logicals
// get a single area over the whole room. Positions are level tiles unless
// said otherwise; "fatal" is ErrorHalt.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DRLG/DrlgGrid.h"

struct DrlgRoom;
struct DrlgTile;

enum : u32 {
  LOGIC_SINGLE = 0x1,  // one area, no grids
  LOGIC_GRIDS = 0x2,
};

// The id grid's cell: assigned, filler floor, and the area id.
enum : u32 {
  LOGIC_CELL_ASSIGNED = 0x10000000,
  LOGIC_CELL_FILLER = 0x20000000,
  LOGIC_CELL_ID = 0x0FFFFFFF,
};

struct RoomLogicArea {
  i32 nX0, nY0, nX1, nY1;              // x1, y1 exclusive
  i32 nClipX0, nClipY0, nClipX1, nClipY1;  // clipped to the room; zero when it starts outside
  i32 nFiller;                         // 1: filler floor
  i32 nId;
  RoomLogicArea* ptNext;
};

struct RoomLogic {
  u32 dwFlags;
  i32 nCount;               // areas made + 1
  DrlgGrid tIds;            // (width + 1) x (height + 1) id cells
  DrlgGrid tAreas;          // per cell: 1 + the index of its record in ptBlock, 0 none
  RoomLogicArea* ptAreas;   // the list; its last record is a zeroed one of id 0
  RoomLogicArea* ptBlock;   // the records of the list, in one allocation
  i32 nRecords;
};

// Builds the areas of a room from its built tiles: the orientation grid (null
// counts as orientation 0), the tile grid of its floors and the blocking grid
// of its walls, each a (width + 1) x (height + 1) window; then merges the ids
// with the nearby rooms that have logic.
void LogicBuildRoom(DrlgRoom* room, DrlgGrid* orientations, const DrlgGrid* tiles, DrlgGrid* blocking);
// One area of id 1 over the room; the level's area counter becomes 1.
void LogicBuildSingleArea(DrlgRoom* room);
void DrlgRoomFreeLogic(DrlgRoom* room);

// The area of the tile cell: the one area of a single-area room, else the
// record covering the cell (null outside the room's cells). Fatal without logic.
RoomLogicArea* LogicGetAreaAt(const DrlgRoom* room, i32 x, i32 y);
// Its id, -1 without an area.
i32 LogicGetAreaIdAt(const DrlgRoom* room, i32 x, i32 y);
RoomLogicArea* LogicGetAreaAtGame(const DrlgRoom* room, i32 gameX, i32 gameY);
i32 LogicGetAreaIdAtGame(const DrlgRoom* room, i32 gameX, i32 gameY);
RoomLogicArea* LogicGetFirstArea(const DrlgRoom* room);
// The area at the point into the tile (null for single-area rooms).
void LogicSetTileAreaAt(const DrlgRoom* room, DrlgTile* tile, i32 x, i32 y);
// 1 for a wall of exactly layer 1 that is no orientation-15 wall and lacks
// tile flag 0x800: the walls that split areas.
u32 LogicIsBoundaryWall(const DrlgTile* tile);
// Every area of the room of id old becomes new; then the same for the nearby
// rooms of its level when one changed.
void LogicRenameArea(DrlgRoom* room, i32 oldId, i32 newId);
// The bit set of the fill table for a wall of the orientation reached moving
// in direction t (-1 at a row's start or after a diagonal step, 0 +x, 1 +y,
// 2 -x, 3 -y); 0 for orientations without a wall class.
u32 LogicWallFillBits(i32 orientation, i32 t);
