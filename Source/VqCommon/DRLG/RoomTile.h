// Turning a room's tile grids into its drawn tiles: the tile cell word, the
// weighted choice among tile variants, tile flags, special walls that stand
// for objects and monsters, warp tiles (lit and unlit) and the tiles shared
// by two rooms on their common border. Positions x, y are level tiles unless
// said otherwise; "fatal" is ErrorHalt.
#pragma once

#include "Platform/PlatTypes.h"

struct DrlgGrid;
struct DrlgRoom;
struct DrlgTile;
struct DrlgTiles;
struct DrlgWarpLink;
struct PoolSystem;
struct TileHandle;

// ---- the tile cell word -------------------------------------------------------------
enum : u32 {
  TILECELL_WALL = 0x1,
  TILECELL_FLOOR = 0x2,
  TILECELL_SHARED = 0x4,        // merged with a neighbouring room's tile
  TILECELL_FLAG_4 = 0x8,
  TILECELL_FLAG_1 = 0x80,
  TILECELL_SUB_SHIFT = 8,       // bits 8..15
  TILECELL_FLAG_80 = 0x10000,
  TILECELL_FLAG_40 = 0x20000,
  TILECELL_LAYER_SHIFT = 18,    // bits 18..19
  TILECELL_MAIN_SHIFT = 20,     // bits 20..25; a warp cell's exit slot
  TILECELL_FLAG_20C = 0x4000000,
  TILECELL_ROOF = 0x8000000,
  TILECELL_FLAG_102 = 0x10000000,
  TILECELL_FLAG_800 = 0x20000000,
  TILECELL_HIDDEN = 0x80000000,
};

inline u32 TileCellMain(u32 cell) { return (cell >> TILECELL_MAIN_SHIFT) & 0x3F; }
inline u32 TileCellSub(u32 cell) { return (cell >> TILECELL_SUB_SHIFT) & 0xFF; }
inline u32 TileCellLayer(u32 cell) { return (cell >> TILECELL_LAYER_SHIFT) & 3; }
inline u32 TileCellKey(u32 main, u32 sub) { return (main << TILECELL_MAIN_SHIFT) | (sub << TILECELL_SUB_SHIFT); }

// ---- orientations -------------------------------------------------------------------
enum : i32 {
  TILE_ORIENT_FLOOR = 0,
  TILE_ORIENT_DOUBLE = 3,       // drawn as 3 and its companion 4
  TILE_ORIENT_COMPANION = 4,
  TILE_ORIENT_SPECIAL_A = 8,    // 8, 9: may stand for an object or monster
  TILE_ORIENT_SPECIAL_B = 9,
  TILE_ORIENT_WARP_LEFT = 10,
  TILE_ORIENT_WARP_RIGHT = 11,
  TILE_ORIENT_ROOF = 13,
  TILE_ORIENT_WALL_14 = 14,
};

// ---- tile flags ---------------------------------------------------------------------
enum : u32 {
  DRLGTILE_FLAG_1 = 0x1,
  DRLGTILE_SPECIAL = 0x2,       // orientations 8..11
  DRLGTILE_FLAG_4 = 0x4,
  DRLGTILE_HIDDEN = 0x8,
  DRLGTILE_UNIT_PLACED = 0x20,  // a special wall already gave its unit
  DRLGTILE_FLAG_40 = 0x40,
  DRLGTILE_FLAG_80 = 0x80,
  DRLGTILE_FLAG_102 = 0x102,
  DRLGTILE_FLAG_20C = 0x20C,
  DRLGTILE_FLAG_800 = 0x800,
  DRLGTILE_SHARED = 0x2000,
  DRLGTILE_LAYER_UNIT = 0x4000, // x (layer + 1), bits 14..16
  DRLGTILE_LAYER_MASK = 0x1C000,
  DRLGTILE_MERGED_DOUBLE = 0xC008,
  DRLGTILE_NO_FADE = 0x100,     // part of 0x102: pop areas leave it drawn
  DRLGTILE_POP_REVEAL = 0x200,  // part of 0x20C: hidden until its pop area fades
  // The client's drawing marks, not the level's: faded out to nothing, drawn,
  // shown on the automap.
  DRLGTILE_DRAW_OFF = 0x400,
  DRLGTILE_DRAWN = 0x20000,
  DRLGTILE_ON_AUTOMAP = 0x40000,
};

// ---- pop-area fades -----------------------------------------------------------------
// Draw flags: an alpha fade from bFadeFrom to bFadeTo over DRLGTILE_FADE_MS from
// dwFadeStart; a shown pop tile fading away. Ticks are the pop clock's.
enum : u32 {
  DRLGTILE_DRAW_FADE = 0x4,
  DRLGTILE_DRAW_POP_FADE = 0x10,
};
inline constexpr u32 DRLGTILE_FADE_MS = 500;
// The tile's alpha at the tick: 255 without a fade.
u32 RoomTileGetAlpha(const DrlgTile* tile, u32 tick);

// Orientation words of map files to the generator's and back; -1 outside the
// tables (0..25 and 0..15).
i32 DrlgOrientationFromFile(i32 fileOrientation);
i32 DrlgOrientationToFile(i32 orientation);

// The generator's pool of the room (null: the global pool).
PoolSystem* RoomTilePool(const DrlgRoom* room);

// ---- counting and arrays ------------------------------------------------------------
// Capacities add up in the room's DrlgTiles (which DrlgRoomAllocTiles made)
// before the arrays are allocated. Grid cells of rows 0..height - 1 and
// columns 0..width - 1, plus the extra row and column when skip is 0.
// Cells count with the orientation their build takes (0 without a grid).
void RoomTileCountCells(DrlgRoom* room, const DrlgGrid* tiles, u32 fillFloor, u32 skipRight, u32 skipBottom,
                        const DrlgGrid* orientations = nullptr);
void RoomTileCountExtras(DrlgRoom* room, const DrlgGrid* tiles, const DrlgGrid* orientations, u32 skipRight,
                         u32 skipBottom);
// Zeroed arrays of the counted capacities; arrays already there are kept.
void DrlgRoomAllocTileArrays(DrlgRoom* room);
// n more roof slots; the roofs in use are chained slot to slot.
void RoomTileGrowRoofs(PoolSystem* pool, DrlgTiles* tiles, i32 n);

// ---- building -----------------------------------------------------------------------
void RoomTileBuildFromGrids(DrlgRoom* room, const DrlgGrid* tiles, const DrlgGrid* orientations, u32 fillFloor,
                            u32 skipRight, u32 skipBottom);
void RoomTileBuildCell(u32 cell, DrlgRoom* room, i32 orientation, PoolSystem* pool, i32 x, i32 y, u32 fillFloor);
// The weighted random variant of the cell's key in the room's tile files.
TileHandle* RoomTilePick(DrlgRoom* room, i32 orientation, u32 cell);
void RoomTileSetFlags(DrlgRoom* room, DrlgTile* tile, u32 cell, i32 orientation, i32 x, i32 y);
// The object or monster a special wall stands for; tile may be null.
void RoomTilePlaceSpecialUnit(DrlgRoom* room, DrlgTile* tile, u32 cell, i32 x, i32 y, i32 orientation);
// The next free slot of the array, pushed onto *list when list is given. An
// orientation-3 wall adds its orientation-4 companion after it.
DrlgTile* RoomTileAddWall(DrlgRoom* room, DrlgTile** list, i32 x, i32 y, u32 cell, TileHandle* variant,
                          i32 orientation);
DrlgTile* RoomTileAddFloor(DrlgRoom* room, DrlgTile** list, i32 x, i32 y, u32 cell, TileHandle* variant);
DrlgTile* RoomTileAddRoof(DrlgRoom* room, DrlgTile** list, i32 x, i32 y, u32 cell, TileHandle* variant);
DrlgTile* RoomTileAddRoofPicked(DrlgRoom* room, i32 x, i32 y, u32 cell);

// ---- warps --------------------------------------------------------------------------
// The room-tile preset unit of a warp cell; 1 when added.
i32 RoomTileAddWarpUnit(DrlgRoom* room, u32 cell, i32 x, i32 y, i32 orientation);
void RoomTileFixWarpDirection(DrlgWarpLink* link, i32 orientation);
void RoomTileLinkWarpWall(DrlgTile* wall, u32 cell, i32 orientation, DrlgRoom* room);
void RoomTileAddFloorWarp(u32 cell, DrlgRoom* room, i32 x, i32 y, i32 orientation);

// ---- shared-border tiles ------------------------------------------------------------
// The neighbouring room's tile at the point that this cell merges with.
DrlgTile* RoomTileFindNearby(DrlgRoom* room, i32 orientation, u32 cell, i32 x, i32 y, DrlgRoom** other);
void RoomTileMergeOrAdd(PoolSystem* pool, DrlgRoom* room, i32 orientation, u32 cell, i32 x, i32 y);
void RoomTileAddToGroup(PoolSystem* pool, DrlgRoom* room, i32 orientation, u32 cell, i32 x, i32 y);
void RoomTileMergeShared(PoolSystem* pool, DrlgRoom* room, DrlgRoom* other, DrlgTile* tile, i32 orientation,
                         u32 cell, i32 x, i32 y);
