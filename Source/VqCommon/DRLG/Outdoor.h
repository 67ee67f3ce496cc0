// Outdoor levels (DrlgType 3): a rectangle of open land in cells of 8 x 8
// tiles. The level's outdoor record holds per-cell grids (the preset def
// anchored at a cell, the flags its room gets, the cell's state); the act's
// builder places presets, exits, the waypoint and shrines with the
// primitives here; at the end every cell becomes a room: the preset room of
// an anchor cell or a plain outdoor room whose tiles come from four small
// grids. Coordinates are cells unless said otherwise; "fatal" is ErrorHalt.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/DrlgRoom.h"

struct DrlgLevel;
struct DrlgRoom;

inline constexpr i32 OUTDOOR_DRLG_TYPE = 3;
inline constexpr i32 OUTDOOR_ROOM_KIND = 1;
inline constexpr i32 OUTDOOR_CELL_TILES = 8;
inline constexpr i32 OUTDOOR_MAX_ROADS = 6;

// Builder flags of the outdoor record.
enum : u32 {
  OUTDOOR_RIVER_RIGHT = 0x4,   // a river along the right edge, with a bridge
  OUTDOOR_RIVER_EDGE = 0x8,
  OUTDOOR_RIVER_MIDDLE = 0x10,
  OUTDOOR_ALT_BORDER = 0x20,   // some border stretch takes the alternate style
  OUTDOOR_FEATURE = 0x40,      // the level's feature preset is placed
  OUTDOOR_BUILD_FLAGS = 0x60,  // cleared with the level's contents
};

// Cell flags.
enum : u32 {
  OUTDOOR_CELL_EDGE = 0x1,
  OUTDOOR_CELL_ALTEDGE = 0x2,
  OUTDOOR_CELL_ROAD = 0x80,
  OUTDOOR_CELL_BLOCKED = 0x100,
  OUTDOOR_CELL_PRESET = 0x200,
  OUTDOOR_CELL_GATE = 0x400,
  OUTDOOR_CELL_WAYPOINT = 0x800,
  OUTDOOR_CELL_SHRINE = 0x1000,
  OUTDOOR_CELL_OCCUPIED = 0x1B81,  // edge, road, blocked, preset, waypoint, shrine
  OUTDOOR_CELL_FILE_SHIFT = 16,    // bits 16..19: the preset's file
  OUTDOOR_CELL_FILE = 0xF0000,
};

// Room flags of a cell beyond the exit slots (0x10 << s).
enum : u32 {
  OUTDOOR_ROOM_SHRINE_SHIFT = 12,     // bits 12..15: the shrine pick
  OUTDOOR_ROOM_WAYPOINT = 0x10000,
  OUTDOOR_ROOM_WAYPOINT_GATE = 0x20000,
  OUTDOOR_ROOM_WAYPOINT_SHIFT = 16,   // bits 16..17: the waypoint pick
};

struct DrlgOutdoorPoint {
  i32 nX;
  i32 nY;
  u8 bSide;  // 0 left, 1 top, 2 right, 3 bottom, 4 none
};

struct DrlgOutdoorInfo {
  u32 dwFlags;
  DrlgGrid tPresetGrid;     // the def anchored at a cell
  DrlgGrid tRoomFlagGrid;
  DrlgGrid tCellFlagGrid;
  DrlgGrid tExtraGrid;      // handed to the rooms; no builder writes it
  DrlgRect tRect;           // 0, 0 and the grids' size
  DrlgVertex* ptOutline;    // in cells once built
  DrlgVertex* ptRoadChain[OUTDOOR_MAX_ROADS];
  DrlgOutdoorPoint tRoadEnd[OUTDOOR_MAX_ROADS];
  DrlgOutdoorPoint tRoadStart[OUTDOOR_MAX_ROADS];
  DrlgOutdoorPoint tRoadHub[OUTDOOR_MAX_ROADS];
  DrlgOutdoorPoint tRoadHubEntry[OUTDOOR_MAX_ROADS];
  i32 nRoadCount;
  DrlgRoomExit* ptExits;    // to the neighbouring levels; the act's layout fills it
};

// The kind data of an outdoor room.
struct DrlgOutdoorRoom {
  DrlgGrid tOrientationGrid;
  DrlgGrid tWallGrid;
  DrlgGrid tFloorGrid;
  DrlgGrid tRoadGrid;       // first act: (width + 3) x (height + 3) from one tile above and left
  DrlgVertex* ptOutline;
  u32 dwCellFlags;
  u32 dwExtra;
  i32 nSubType;
  i32 nSubTheme;
  u32 dwSubPicks;
};

// ---- start-up -----------------------------------------------------------------------
// Installs the DrlgType-3 builder, the kind-1 room data and tile steps and
// every act's builder; later calls do nothing.
void OutdoorInstall();
// The builder of an act's levels (step 4 of the build); null for none.
using OutdoorActBuilder = void (*)(DrlgLevel* level);
void OutdoorSetActBuilder(i32 actNo, OutdoorActBuilder builder);

// ---- the level ----------------------------------------------------------------------
void OutdoorAllocInfo(DrlgLevel* level);
void OutdoorFreeInfo(DrlgLevel* level, u32 keep);
void OutdoorBuildLevel(DrlgLevel* level);
// The record of an outdoor level; null for other levels.
DrlgOutdoorInfo* OutdoorGetInfo(const DrlgLevel* level);
// Its builder flags; 0 for other levels.
u32 OutdoorGetFlags(const DrlgLevel* level);
// The outline of a rectangle in tiles as cells: divided by 8, runs of equal
// vertices merged.
void OutdoorNormaliseOutline(PoolSystem* pool, DrlgVertex** head);
void OutdoorCreateRooms(DrlgLevel* level);
// The mask of lvltypes files of the level type's outdoor rooms.
u32 OutdoorTileFileMask(i32 levelType);

// ---- placement ----------------------------------------------------------------------
i32 OutdoorNextFileIndex(DrlgLevel* level, i32 def);
void OutdoorPlacePreset(DrlgLevel* level, i32 x, i32 y, i32 def, i32 file, i32 edge);
u32 OutdoorCanPlace(DrlgLevel* level, i32 x, i32 y, i32 def, i32 margin, i32 sides);
i32 OutdoorPresetAt(DrlgLevel* level, i32 x, i32 y);
void OutdoorClearCell(DrlgLevel* level, i32 x, i32 y);
void OutdoorBlockCell(DrlgLevel* level, i32 x, i32 y);
u32 OutdoorCellNotGate(DrlgLevel* level, i32 x, i32 y);
u32 OutdoorCellFree(DrlgLevel* level, i32 x, i32 y);
u32 OutdoorPlaceRandom(DrlgLevel* level, i32 def, i32 file, i32 margin, i32 sides);
u32 OutdoorPlaceFarthest(DrlgLevel* level, const DrlgRect& tiles, i32 def, i32 file, i32 margin, i32 sides);
u32 OutdoorPlaceNearRoad(DrlgLevel* level, i32 def, i32 file);
void OutdoorPlaceWaypoint(DrlgLevel* level);
void OutdoorPlaceShrines(DrlgLevel* level, i32 count);
void OutdoorApplyLvlSub(DrlgLevel* level, i32 type, i32 baseDef);

// ---- borders ------------------------------------------------------------------------
u32 OutdoorGetExitSlotBit(DrlgLevel* level, const DrlgLevel* exitLevel);
u32 OutdoorExitBitForCell(DrlgLevel* level, const DrlgVertex* vertex);
void OutdoorMarkExits(DrlgLevel* level);
void OutdoorPlaceBorderPresets(DrlgLevel* level);
void OutdoorBlockDeadCorners(DrlgLevel* level);
void OutdoorTagAltBorder(DrlgLevel* level);
// The border class of the level's type and tag; -1 for a type without borders.
i32 OutdoorBorderClass(const DrlgLevel* level, u8 tag);
// Row r of the border table in the class's column (0 when none).
i32 OutdoorBorderDef(i32 row, i32 cls);
// The corner table's entry (border row + 1, -1 none) for the edge codes.
i32 OutdoorCornerEntry(i32 outCode, i32 inCode);

// ---- outdoor rooms ------------------------------------------------------------------
DrlgRoom* OutdoorCreateRoom(DrlgLevel* level, i32 x, i32 y, i32 width, i32 height, u32 roomFlags, u32 cellFlags,
                            u32 extra, u32 tileFileMask);
void OutdoorRoomAllocData(DrlgRoom* room);
DrlgOutdoorRoom* OutdoorRoomGetData(const DrlgRoom* room);
void OutdoorRoomBuildGrids(DrlgRoom* room);
void OutdoorRoomBuildTiles(DrlgRoom* room);
void OutdoorRoomFreeGrids(DrlgRoom* room);
void OutdoorRoomFreeData(DrlgRoom* room);
u32 OutdoorRoomGetRoadFlag(const DrlgRoom* room);
void OutdoorRoomDrawRoads(DrlgLevel* level, DrlgRoom* room);
// The road shape of an 8-neighbour mask of road cells; 0 writes nothing.
u32 OutdoorRoadShape(u32 mask);
// The floor style the level type ORs into plain floors.
u32 OutdoorFloorStyle(const DrlgLevel* level);
