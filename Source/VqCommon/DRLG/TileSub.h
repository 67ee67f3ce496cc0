// Tile substitution: small hand-made patterns ("clusters", the group
// rectangles of the substitution maps that lvlsub rows name) stamped over a
// level's coarse cell grid before its rooms exist, and over the tile grids of
// single outdoor rooms while their tiles are built. Level passes draw from the
// level seed, room passes from the room seed. "Fatal" is ErrorHalt.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/DrlgRoom.h"

struct DrlgLevel;
struct DrlgRoom;
struct LvlSubRecord;
struct PresetMapFile;
struct PoolSystem;

inline constexpr i32 TILESUB_MAX_LAYERS = 4;
inline constexpr i32 TILESUB_WILDCARD = 62;

// What a row's map becomes once loaded: its grids of (width + 1) x (height +
// 1) cells, shared read-only by every game.
struct TileSubFile {
  PresetMapFile* ptFile;
  i32 nWidth;                 // the map's size in tiles
  i32 nHeight;
  i32 nWallLayers;
  u32 bFloors;
  u32 bRoofs;
  u32 bOrientations;
  i32 nTagType;
  i32 nClusters;
  const i32* pClusters;       // PRESETMAP_CLUSTER_VALUES a cluster: x, y, width, height, 0, variants
  const PresetUnit* ptUnits;
  DrlgGrid tOrientations[TILESUB_MAX_LAYERS];
  DrlgGrid tWalls[TILESUB_MAX_LAYERS];  // layers k >= 1 carry k << 18
  DrlgGrid tFloor;
  DrlgGrid tRoof;
};

// The level pass: the builder's grids and the tests and changes of its cells.
struct TileSubLevelContext {
  DrlgLevel* ptLevel;
  DrlgRect tRect;             // the grids' rectangle (cells)
  DrlgGrid* ptCells;          // ids (lvlprest defs) per cell
  DrlgGrid* ptFlags;
  i32 nBase;                  // the def of sub index 1
  i32 nWildcard;              // -1 reads as TILESUB_WILDCARD
  i32 nType;
  u32 (*pfnCellFree)(DrlgLevel* level, i32 x, i32 y);
  u32 (*pfnRectFree)(DrlgLevel* level, i32 x, i32 y, i32 def, i32 margin, i32 sides);
  u32 (*pfnFit)(const TileSubLevelContext* context, i32 cluster, i32 x, i32 y);  // may be null
  i32 (*pfnMapId)(DrlgLevel* level, i32 main, i32 sub);                           // may be null
  // May be null. Set: a wall cell fits by this test of its current def and
  // the pattern's main and sub alone, a floor cell anywhere in the grid.
  u32 (*pfnCellFit)(DrlgLevel* level, i32 x, i32 y, i32 current, i32 main, i32 sub);
  void (*pfnClear)(DrlgLevel* level, i32 x, i32 y);
  void (*pfnMark)(DrlgLevel* level, i32 x, i32 y);
  void (*pfnPlace)(DrlgLevel* level, i32 x, i32 y, i32 def, i32 file, i32 edge);
};

// The room pass: the room's own grids (any may be null).
struct TileSubRoomContext {
  DrlgRoom* ptRoom;
  DrlgGrid* ptOrientations[TILESUB_MAX_LAYERS];
  DrlgGrid* ptWalls[TILESUB_MAX_LAYERS];
  DrlgGrid* ptFloor;
  i32 nWallLayers;
  i32 nType;
  i32 nTheme;
  u32 dwRows;                 // bit k: row k of the type
};

// The rows of the type: the first and how many; 0 for a type with none.
i32 TileSubRowsOfType(i32 type, LvlSubRecord** first);
// For the rows of the type in order: one step of the room seed; a roll below
// the row's Prob of the theme chooses it (its Zi1Mask joins the room's tile
// files). The chosen rows as a mask; 0 for a type or theme of -1.
u32 TileSubRollRows(DrlgRoom* room, i32 type, i32 theme);
// The row's loaded map and grids, made on first use; a map without clusters,
// or one that cannot be read, is fatal with its name.
const TileSubFile* TileSubLoadFile(PoolSystem* pool, LvlSubRecord* row);
// Frees what a row loaded (the tables call it before they go).
void TileSubFreeFile(LvlSubRecord* row);
void TileSubApplyLevel(const TileSubLevelContext* context);
void TileSubApplyRoom(const TileSubRoomContext* context);

// Steps, each of one row (its map loaded first), or of one row with a map
// loaded by the caller.
void TileSubPlaceClusters(const TileSubLevelContext* context, LvlSubRecord* row);
u32 TileSubTryCluster(const TileSubLevelContext* context, LvlSubRecord* row, i32 cluster);
void TileSubScanRoom(const TileSubRoomContext* context, LvlSubRecord* row);
void TileSubTryRoom(const TileSubRoomContext* context, LvlSubRecord* row);
void TileSubPlaceClustersOf(const TileSubLevelContext* context, const LvlSubRecord* row, const TileSubFile* file);
u32 TileSubTryClusterOf(const TileSubLevelContext* context, const LvlSubRecord* row, const TileSubFile* file,
                        i32 cluster);
void TileSubScanRoomOf(const TileSubRoomContext* context, const LvlSubRecord* row, const TileSubFile* file);
void TileSubTryRoomOf(const TileSubRoomContext* context, const LvlSubRecord* row, const TileSubFile* file);
// A map's grids as a row's loaded state (the map stays the caller's), and
// their release.
void TileSubFileFromMap(PresetMapFile* map, TileSubFile* out);
void TileSubFileFreeGrids(TileSubFile* file);
// Stamps the cluster (file cells moved right by offset) at room cell (a, b).
void TileSubStampRoom(const TileSubRoomContext* context, const TileSubFile* file, i32 cluster, i32 a, i32 b,
                      i32 offset);
