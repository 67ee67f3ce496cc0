// Outdoor rooms: the 8 x 8-tile rooms of the outdoor cells no preset
// covers, their tiles made from four small grids (roads and substitutions
// drawn into them) rather than read from a map.
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoomLocal.h"
#include "VqCommon/DRLG/DrlgRoomTiles.h"
#include "VqCommon/DRLG/Outdoor.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DRLG/TileSub.h"
#include "VqCommon/DUNGEON/Dungeon.h"

namespace {

// Takes an outdoor room through its life: OutdoorCreateRoom adds it to its level and rolls its
// substitution rows, OutdoorRoomBuildGrids fills the grids, OutdoorRoomBuildTiles turns them into
// tiles, and the free functions undo this. What the steps share hangs from the room's pKindData.
// The grids have to stand before the tiles are built. Freeing the grids keeps the cell flags and
// the rolled rows, so the grids can be built again from them.
constexpr u32 kPlainFloor = 0x40002;      // floor, layer 1
// Bits 7 to 15 and 20 to 25. The plain floor, with bits 1 and 18, has none of them and takes the
// level's style; the road floor has bit 7 set and is left alone.
constexpr u32 kStyleBits = 0x3F0FF80;     // a floor that has a style already
constexpr u32 kRoadFloor = 0x82;
constexpr u32 kBorderMark = TILECELL_SHARED;

// Road shapes by the 8-neighbour mask of road cells.
constexpr u8 kRoadShapes[256] = {
    0,  0,  16, 16, 0,  0,  16, 16, 14, 14, 6,  19, 14, 14, 6,  19,  // 0
    15, 15, 5,  5,  15, 15, 21, 21, 8,  8,  10, 38, 8,  8,  40, 20,  // 1
    0,  0,  16, 16, 0,  0,  16, 16, 14, 14, 6,  19, 14, 14, 6,  19,  // 2
    15, 15, 5,  5,  15, 15, 21, 21, 8,  8,  10, 38, 8,  8,  40, 20,  // 3
    13, 13, 7,  7,  13, 13, 13, 7,  4,  4,  11, 37, 4,  4,  11, 43,  // 4
    3,  3,  12, 12, 3,  3,  39, 39, 9,  9,  2,  43, 9,  9,  44, 26,  // 5
    13, 13, 7,  7,  13, 13, 13, 7,  23, 23, 41, 17, 23, 23, 41, 17,  // 6
    3,  3,  12, 12, 3,  3,  39, 39, 42, 42, 46, 42, 42, 42, 33, 31,  // 7
    0,  0,  16, 16, 0,  0,  16, 16, 14, 14, 6,  19, 14, 14, 6,  19,  // 8
    15, 15, 5,  5,  15, 15, 21, 21, 8,  8,  10, 38, 8,  8,  35, 20,  // 9
    0,  0,  16, 16, 0,  0,  16, 16, 14, 14, 6,  19, 14, 14, 6,  19,  // 10
    15, 15, 5,  5,  15, 15, 21, 21, 8,  8,  10, 38, 8,  8,  40, 20,  // 11
    13, 13, 7,  7,  13, 13, 13, 7,  4,  4,  11, 37, 4,  4,  11, 37,  // 12
    18, 18, 35, 35, 18, 18, 22, 22, 36, 36, 45, 34, 36, 36, 28, 29,  // 13
    13, 13, 7,  7,  13, 13, 13, 7,  23, 23, 41, 17, 23, 23, 41, 17,  // 14
    18, 18, 35, 35, 18, 18, 22, 22, 24, 24, 25, 32, 24, 24, 30, 1,   // 15
};

DrlgOutdoorRoom* DataOf(const DrlgRoom* room) {
  DrlgOutdoorRoom* data = OutdoorRoomGetData(room);
  if (!data) ERROR_HALT(__LINE__);
  return data;
}

// A row table marks a grid as allocated. Resetting the record makes a second free do nothing and
// leaves pCells null for the check in OutdoorRoomBuildTiles.
void FreeGrid(PoolSystem* pool, DrlgGrid* grid) {
  if (grid->pRowStart) DrlgGridFree(pool, grid);
  *grid = DrlgGrid{};
}

void ApplySub(DrlgRoom* room, DrlgOutdoorRoom* data, i32 type, i32 theme, u32 rows) {
  TileSubRoomContext c{};
  c.ptRoom = room;
  c.ptOrientations[0] = &data->tOrientationGrid;
  c.ptWalls[0] = &data->tWallGrid;
  c.ptFloor = &data->tFloorGrid;
  c.nWallLayers = 1;
  c.nType = type;
  c.nTheme = theme;
  c.dwRows = rows;
  TileSubApplyRoom(&c);
}

}  // namespace

// The table gives 0 for some masks, such as 0x01, and the caller then leaves the floor as it is.
// Mask 0x18, road above and below, gives 8.
u32 OutdoorRoadShape(u32 mask) { return kRoadShapes[mask & 0xFF]; }

u32 OutdoorFloorStyle(const DrlgLevel* level) {
  if (!level) return 0;
  switch (level->nLevelType) {
    case 16: return 0x100;
    case 21: return 0x120000;
    case 22: return 0x100000;
    case 27: return 0xA00000;
    case 28: return 0x1600000;
    case 31: return level->eLevelId == 117 ? 0x600000u : 0u;
    default: return 0;
  }
}

DrlgRoom* OutdoorCreateRoom(DrlgLevel* level, i32 x, i32 y, i32 width, i32 height, u32 roomFlags, u32 cellFlags,
                            u32 extra, u32 tileFileMask) {
  if (!level) ERROR_HALT(__LINE__);
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(level->eLevelId);
  if (!defs) {
    LogPrintf("Outdoor level %d: no LevelDefs row", level->eLevelId);
    ERROR_HALT(__LINE__);
  }
  DrlgRoom* room = DrlgRoomCreate(level, OUTDOOR_ROOM_KIND);
  DrlgOutdoorRoom* data = DataOf(room);
  room->nTileX = x;
  room->nTileY = y;
  room->nTileWidth = width;
  room->nTileHeight = height;
  DrlgLevelAddRoom(level, room);
  room->dwFlags |= roomFlags | DRLGROOM_OUTDOOR_PRESET;
  room->dwTileFileMask = tileFileMask;
  data->dwCellFlags = cellFlags;
  data->dwExtra = extra;
  data->nSubType = defs->nSubType;
  data->nSubTheme = defs->nSubTheme;
  // Rolled once and kept, so that building the grids again after a release repeats the same
  // substitutions instead of drawing new ones.
  data->dwSubPicks = TileSubRollRows(room, data->nSubType, data->nSubTheme);
  return room;
}

// The memory has to be zeroed: the first OutdoorRoomBuildGrids frees before it allocates, and
// FreeGrid must find null row tables.
void OutdoorRoomAllocData(DrlgRoom* room) {
  room->pKindData = MEM_POOL_ALLOC_ZERO(DrlgRoomPool(room), sizeof(DrlgOutdoorRoom));
}

// The kind is tested before the cast, as pKindData of another kind of room is not a
// DrlgOutdoorRoom. After OutdoorRoomFreeData the answer is null as well.
DrlgOutdoorRoom* OutdoorRoomGetData(const DrlgRoom* room) {
  if (!room || room->nKind != OUTDOOR_ROOM_KIND) return nullptr;
  return static_cast<DrlgOutdoorRoom*>(room->pKindData);
}

void OutdoorRoomBuildGrids(DrlgRoom* room) {
  DrlgOutdoorRoom* data = DataOf(room);
  DrlgLevel* level = room->ptDrlgLevel;
  PoolSystem* pool = DrlgRoomPool(room);
  OutdoorRoomFreeGrids(room);  // a build after a build without release starts clean
  // One column and row more than the room, shared with the neighbours to the right and below: a
  // room of 8 x 8 tiles gets grids of 9 x 9.
  const i32 w = room->nTileWidth + 1, h = room->nTileHeight + 1;
  DrlgGridAlloc(pool, &data->tOrientationGrid, w, h);
  DrlgGridAlloc(pool, &data->tWallGrid, w, h);
  DrlgGridAlloc(pool, &data->tFloorGrid, w, h);
  for (i32 y = 0; y < room->nTileHeight; ++y)
    for (i32 x = 0; x < room->nTileWidth; ++x) DrlgGridCellOp(&data->tFloorGrid, x, y, kPlainFloor, GRID_OP_SET);
  // Roads replace floor cells outright, so they come after the plain floor, which would wipe them,
  // and before the style pass, which has to see their bits.
  if (DungeonGetActFromLevelId(level->eLevelId) == 0) OutdoorRoomDrawRoads(level, room);
  DrlgRoomAllocTiles(room);
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(level->eLevelId);
  // Two bits for the waypoint and four for the shrine, handed on as the rows to apply; 0 means the
  // room has none and the substitution is skipped.
  const u32 waypoint = (room->dwFlags >> OUTDOOR_ROOM_WAYPOINT_SHIFT) & 3;
  const u32 shrine = (room->dwFlags >> OUTDOOR_ROOM_SHRINE_SHIFT) & 0xF;
  if (defs && waypoint) ApplySub(room, data, defs->nSubWaypoint, 0, waypoint);
  if (defs && shrine) ApplySub(room, data, defs->nSubShrine, 0, shrine);
  ApplySub(room, data, data->nSubType, data->nSubTheme, data->dwSubPicks);
  // Comes after the roads and substitutions, so cells they gave a style keep it. The pass takes in
  // the extra column and row too.
  const u32 style = OutdoorFloorStyle(level);
  for (i32 y = 0; y < h; ++y)
    for (i32 x = 0; x < w; ++x)
      if (!(DrlgGridGet(&data->tFloorGrid, x, y) & kStyleBits))
        DrlgGridCellOp(&data->tFloorGrid, x, y, style, GRID_OP_OR);
  DrlgGridBorderOp(&data->tWallGrid, kBorderMark, GRID_OP_OR);
  DrlgGridBorderOp(&data->tFloorGrid, kBorderMark, GRID_OP_OR);
}

void OutdoorRoomBuildTiles(DrlgRoom* room) {
  DrlgOutdoorRoom* data = DataOf(room);
  if (!data->tFloorGrid.pCells) ERROR_HALT(__LINE__);  // the grids come first
  DrlgRoomAllocTiles(room);
  // Counting comes first because the tile arrays are allocated from the counts; a grid built below
  // but not counted here would have no place in them.
  RoomTileCountExtras(room, &data->tWallGrid, &data->tOrientationGrid, 0, 0);
  RoomTileCountCells(room, &data->tWallGrid, 0, 0, 0, &data->tOrientationGrid);
  RoomTileCountCells(room, &data->tFloorGrid, 0, 0, 0);
  DrlgRoomAllocTileArrays(room);
  RoomTileBuildFromGrids(room, &data->tWallGrid, &data->tOrientationGrid, 0, 0, 0);
  RoomTileBuildFromGrids(room, &data->tFloorGrid, nullptr, 0, 0, 0);
  DrlgTiles* t = room->ptTiles;
  t->tLists.tWalls = {t->ptWalls, t->nWalls};
  t->tLists.tFloors = {t->ptFloorTiles, t->nFloors};
  t->tLists.tRoofs = {t->ptRoofTiles, t->nRoofs};
  LogicBuildSingleArea(room);
}

void OutdoorRoomFreeGrids(DrlgRoom* room) {
  DrlgOutdoorRoom* data = OutdoorRoomGetData(room);
  if (!data) return;
  PoolSystem* pool = DrlgRoomPool(room);
  FreeGrid(pool, &data->tOrientationGrid);
  FreeGrid(pool, &data->tWallGrid);
  FreeGrid(pool, &data->tFloorGrid);
  FreeGrid(pool, &data->tRoadGrid);
  DrlgVerFreeRing(pool, &data->ptOutline);
}

void OutdoorRoomFreeData(DrlgRoom* room) {
  if (!OutdoorRoomGetData(room)) return;
  // The grid records live inside the data block, so their memory goes first; afterwards they could
  // not be reached.
  OutdoorRoomFreeGrids(room);
  MEM_POOL_FREE(DrlgRoomPool(room), room->pKindData);
  room->pKindData = nullptr;
}

u32 OutdoorRoomGetRoadFlag(const DrlgRoom* room) {
  const DrlgOutdoorRoom* data = OutdoorRoomGetData(room);
  return data ? data->dwCellFlags & OUTDOOR_CELL_ROAD : 0u;
}

void OutdoorRoomDrawRoads(DrlgLevel* level, DrlgRoom* room) {
  DrlgOutdoorRoom* data = DataOf(room);
  const DrlgOutdoorInfo* info = OutdoorGetInfo(level);
  PoolSystem* pool = DrlgRoomPool(room);
  const i32 w = room->nTileWidth, h = room->nTileHeight;
  FreeGrid(pool, &data->tRoadGrid);
  // Room tile (0, 0) sits at grid cell (1, 1). For a width of 8 the grid has columns 0 to 10 and
  // the loop below visits 1 to 9, so the eight neighbours of a visited cell lie inside the grid
  // and need no bounds check.
  DrlgGridAlloc(pool, &data->tRoadGrid, w + 3, h + 3);
  const DrlgRect clip{room->nTileX - 1, room->nTileY - 1, w + 3, h + 3};
  const i32 roads = info ? (info->nRoadCount < OUTDOOR_MAX_ROADS ? info->nRoadCount : OUTDOOR_MAX_ROADS) : 0;
  for (i32 r = 0; r < roads; ++r)
    for (const DrlgVertex* v = info->ptRoadChain[r]; v && v->ptNext; v = v->ptNext)
      DrlgGridDrawThickLine(&data->tRoadGrid, v, clip, 1, GRID_OP_OR, 2);
  const DrlgGrid* g = &data->tRoadGrid;
  // The room's last column and row are a neighbour's first: beside a preset
  // the tile there is the preset's, else the room built first would win it.
  const i32 cx = (room->nTileX - level->nTileX) / OUTDOOR_CELL_TILES;
  const i32 cy = (room->nTileY - level->nTileY) / OUTDOOR_CELL_TILES;
  auto presetAt = [&](i32 x, i32 y) {
    return info && info->tCellFlagGrid.pCells && DrlgGridInBounds(&info->tCellFlagGrid, x, y) &&
           (DrlgGridGet(&info->tCellFlagGrid, x, y) & OUTDOOR_CELL_PRESET) != 0;
  };
  const bool presetRight = presetAt(cx + 1, cy), presetBelow = presetAt(cx, cy + 1),
             presetCorner = presetRight || presetBelow || presetAt(cx + 1, cy + 1);
  for (i32 x = 1; x <= w + 1; ++x)
    for (i32 y = h + 1; y >= 1; --y) {
      if (!DrlgGridGet(g, x, y)) continue;
      const bool lastX = x - 1 == w, lastY = y - 1 == h;
      // On an edge only the neighbour across it counts; the corner tile is shared with three
      // neighbours and is skipped if one of them is a preset.
      if ((lastX && lastY) ? presetCorner : (lastX && presetRight) || (lastY && presetBelow)) continue;
      auto at = [&](i32 cx, i32 cy) { return DrlgGridGet(g, cx, cy) ? 1u : 0u; };
      // Bits 7 to 5 are the column to the right, 4 and 3 the cells above and below, 2 to 0 the
      // column to the left, top to bottom: a road running sideways has bits 6 and 1, 0x42, and
      // gets shape 7.
      const u32 mask = at(x + 1, y - 1) << 7 | at(x + 1, y) << 6 | at(x + 1, y + 1) << 5 | at(x, y - 1) << 4 |
                       at(x, y + 1) << 3 | at(x - 1, y - 1) << 2 | at(x - 1, y) << 1 | at(x - 1, y + 1);
      const u32 shape = mask ? OutdoorRoadShape(mask) : 0;
      if (shape)
        DrlgGridCellOp(&data->tFloorGrid, x - 1, y - 1, (shape << TILECELL_SUB_SHIFT) | kRoadFloor, GRID_OP_SET);
    }
}
