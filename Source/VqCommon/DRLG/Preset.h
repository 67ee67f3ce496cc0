// Preset regions: one preset map file placed at a tile rectangle of a level,
// cut into generator rooms of kind 2 (at most 8 x 8 tiles) whose tiles are
// built through windows into the file's layers. Preset levels are one region
// covering the level. Also the region's preset units (copied from the file,
// handed to the rooms that hold them) and its pop areas (rectangles whose
// walls fade while the player stands inside). "Fatal" is ErrorHalt.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/DrlgRoom.h"

struct DrlgLevel;
struct DrlgRoom;
struct LvlPrestRecord;
struct PoolSystem;
struct PresetMapFile;
struct PresetUnitPath;

inline constexpr i32 PRESET_ROOM_TILES = 8;
inline constexpr i32 PRESET_ROOM_KIND = 2;
inline constexpr i32 PRESET_DRLG_TYPE = 2;
inline constexpr i32 PRESET_MAX_MARKS = 6;

enum : u32 { PRESETUNIT_ADDED = 0x2 };  // a unit made here, not read from the file

struct PresetRegion {
  i32 nDefId;
  i32 nFileIndex;
  const LvlPrestRecord* ptLvlPrest;
  PresetMapFile* ptFile;      // null until loaded
  DrlgRect tRect;
  DrlgVertex* ptOutline;      // the outdoor builders'; null for plain preset levels
  DrlgGrid* ptCellTable;      // one cell per 8 x 8 tiles, only with an outline
  PresetUnit* ptRegionUnits;  // level game squares, until rooms take them
  u32 bUnitsPending;
  i32 nPops;
  i32* pnPopIds;
  i32* pnPopValues;
  u32* pdwPopStart;           // fade start tick, 0 while shown
  i32* pnPopRects;            // x, y, width, height in tiles per area
  PresetRegion* ptNext;
};

struct PresetLevelData {
  PresetRegion* ptRegion;
  i32 nFileIndex;             // -1 when the definition has no files
};

struct PresetRoomData {
  i32 nDefId;
  i32 nFileIndex;
  PresetRegion* ptRegion;
  u32 dwFixed;                // bit 0: the room covers its whole region
  DrlgGrid tWalls[4];
  DrlgGrid tOrientations[4];
  DrlgGrid tFloors[2];
  DrlgGrid tShadow;
  u32* pCellEntry;            // the region's cell-table entry, null for none
  i32* pnMarks;               // PRESET_MAX_MARKS points of x, y
  i32 nMarks;
};

// ---- start-up -----------------------------------------------------------------------
// Installs the DrlgType-2 builder and the kind-2 room data and tile steps;
// later calls do nothing.
void PresetInstall();

// ---- levels -------------------------------------------------------------------------
void PresetInitLevel(DrlgLevel* level);
void PresetBuildLevel(DrlgLevel* level);
void PresetFreeLevel(DrlgLevel* level, u32 keep);
PresetLevelData* PresetGetLevelData(const DrlgLevel* level);
DrlgVertex* PresetGetLevelOutline(const DrlgLevel* level);

// ---- regions ------------------------------------------------------------------------
// The regions of a level, newest first (freed with the level's contents).
PresetRegion* PresetGetLevelRegions(const DrlgLevel* level);
PresetRegion* PresetCreateRegion(DrlgLevel* level, i32 defId, const DrlgRect& rect, u32 seed);
void PresetSetFileIndex(PresetRegion* region, i32 index);
void PresetScanRegion(PresetRegion* region, DrlgLevel* level, DrlgGrid* grid, u32 flags, u32 single);
DrlgRoom* PresetBuildRegionRooms(DrlgLevel* level, PresetRegion* region, u32 flags, u32 single);
DrlgRoom* PresetCreateRoom(DrlgLevel* level, PresetRegion* region, const DrlgRect& rect, u32 mask, u32 flags,
                           u32 fixed, u32* cellEntry);
void PresetFreeRegions(PoolSystem* pool, PresetRegion* first);
// Loads the region's file (fatal when missing or broken, or when its size is
// not the region's) and copies its units with the seed.
void PresetLoadRegionFile(PresetRegion* region, DrlgLevel* level, u32 seed);

// ---- rooms --------------------------------------------------------------------------
void PresetAllocRoomData(DrlgRoom* room);
PresetRoomData* PresetGetRoomData(const DrlgRoom* room);
void PresetInitRoomViews(DrlgRoom* room);
void PresetBuildRoomTiles(DrlgRoom* room);
void PresetReleaseRoomViews(DrlgRoom* room);
void PresetFreeRoomViews(DrlgRoom* room);
void PresetFreeRoomData(DrlgRoom* room);
i32 PresetGetRoomDefId(const DrlgRoom* room);
void PresetGetRoomDefAndFile(const DrlgRoom* room, i32* defId, i32* fileIndex);
const char* PresetGetRoomFileName(const DrlgRoom* room);
u32* PresetGetRoomCellEntry(const DrlgRoom* room);
void PresetGetRoomMarks(const DrlgRoom* room, i32** marks, i32* count);
i32 PresetGetDefSizeX(i32 defId);
i32 PresetGetDefSizeY(i32 defId);

// ---- units --------------------------------------------------------------------------
PresetUnit* PresetTakeList(PresetUnit** head, PresetUnit** out);
PresetUnitPath* PresetCopyPath(PoolSystem* pool, const PresetUnitPath* path);
void PresetFreePath(PoolSystem* pool, PresetUnitPath* path);
PresetUnit* PresetCopyUnit(PoolSystem* pool, const PresetUnit* unit, i32 dx, i32 dy);
void PresetFreeUnit(PoolSystem* pool, PresetUnit* unit);
// Frees a list of preset units with their data.
void PresetFreeUnitNode(PoolSystem* pool, PresetUnit* list);
void PresetCopyRegionUnits(PoolSystem* pool, PresetRegion* region, u32 seed);
void PresetMoveUnitsToRoom(DrlgRoom* room);
void PresetPlaceRoomUnits(DrlgRoom* room);
void PresetAddCentreMonster(PoolSystem* pool, PresetRegion* region);
void PresetAddMarkerObject(PoolSystem* pool, PresetRegion* region, i32 classId, i32 x, i32 y);
void PresetAddPostRow(PresetRegion* region, PoolSystem* pool, i32 column, i32 row);
void PresetAddRailing(PresetRegion* region, PoolSystem* pool, i32 column, const DrlgGrid* floor);
void PresetAddClientDecorations(PoolSystem* pool, PresetRegion* region);

// ---- pop areas ----------------------------------------------------------------------
// Corners in file cells to tile rectangles of the level, ids 8..29 to 1..6.
void PresetFinishPops(PresetRegion* region, i32 count);
// The player at game square (x, y) of the room: the pop areas of the region
// holding him fade out (with force again from their own start, for tiles
// built since), every other faded area of the nearby preset rooms fades back
// in. Ticks are the pop clock: the system tick count plus DRLGTILE_FADE_MS.
void PresetUpdatePopsAt(DrlgRoom* room, i32 x, i32 y, u32 force);
// Fades the room's walls over the area (one tile beyond it on every side):
// pop tiles show or start fading away, walls of the value's main index fade
// in or out from their alpha at the tick.
void PresetFadePopTiles(DrlgRoom* room, const DrlgRect& area, i32 value, u32 fadeIn, u32 tick);
