// The world view's draw list: every frame the walls, under-floor walls,
// roofs, flat tiles and units of the controlled unit's room and its
// neighbours are placed into a grid of screen cells, whose storage order is
// the isometric back-to-front order the drawing passes walk. Placing a wall
// also decides whether it hides the controlled player, and starts its fade
// to half transparency or back over 500 ms. Fatal is ErrorHalt.
#pragma once

#include "Platform/PlatTypes.h"

struct ClientView;
struct DrlgTile;
struct GameRoom;
struct Unit;

inline constexpr u32 DRAWLIST_NODES = 3000;
inline constexpr i32 DRAWLIST_CELL_PIXELS = 160;
inline constexpr u32 WALL_FADE_MS = 500;

// List flags: which optional passes have something to draw.
enum : u32 {
  DRAWLIST_HAS_LOWER = 0x01,
  DRAWLIST_HAS_ROOFS = 0x02,
  DRAWLIST_HAS_EARLY = 0x08,
};

enum DrawListNodeKind : u32 { DRAWNODE_UNIT = 0, DRAWNODE_TILE = 1, DRAWNODE_SHADOW = 2 };

// The tile fade flags (DrlgTile::bWallFade).
enum : u8 {
  WALLFADE_FADED = 0x01,
  WALLFADE_FADING = 0x02,
  WALLFADE_HIDE_AT_END = 0x04,
};

// Tile flags the drawing reads and keeps on a room tile.
inline constexpr u32 ROOMTILE_NEVER_FADES = 0x04;
inline constexpr u32 ROOMTILE_NOT_DRAWN = 0x400;  // DRLGTILE_DRAW_OFF
inline constexpr u32 ROOMTILE_DRAWN = 0x20000;    // DRLGTILE_DRAWN

// Orientations of the wall list's tiles that are not plain walls.
inline constexpr i32 WALL_ORIENT_ROOF = 15;
inline constexpr i32 WALL_ORIENT_LOWER_FIRST = 16;
inline constexpr i32 WALL_ORIENT_LOWER_LAST = 19;

struct DrawListNode {
  u32 kind;
  i32 x, y;  // eighths of a game square
  void* what;  // the Unit or DrlgTile
  DrawListNode* next;
};

struct DrawListCell {
  i32 column, row;
  DrawListNode* early;
  DrawListNode* walls;
  DrawListNode* units;
  DrawListNode* roofs;
  DrawListNode* lower;
};

struct ViewDrawList {
  u32 flags;
  DrawListNode nodes[DRAWLIST_NODES];
  u32 nodeCount;  // grows past the storage; those requests are dropped
  i32 originColumn, originRow;
  DrawListCell* cells;
  u32 cellsAllocated;
  u32 n;
  u32 columns, rows;
  u32 builds;  // frames built, for the view's tests
};

void DrawListInit(ClientView* view);
void DrawListFree(ClientView* view);
// Rebuilds the list for this frame. A frame without a controlled unit (a
// level change) leaves the list empty.
void DrawListBuild(ClientView* view);
void DrawListSizeGrid(ClientView* view);
u32 DrawListCellInGrid(const ViewDrawList* list, i32 column, i32 row);
// The grid cell of (column, row), null outside.
DrawListCell* DrawListGetCell(ViewDrawList* list, i32 column, i32 row);
// The cell column and row of a world pixel.
void DrawListPixelToCell(i32 x, i32 y, i32* column, i32* row);

// The placements; a tile node's point is its square's, in eighths.
void DrawListAddWall(ViewDrawList* list, DrlgTile* tile, DrawListCell* cell, i32 x, i32 y);
void DrawListAddLowerWall(ViewDrawList* list, DrlgTile* tile, DrawListCell* cell, i32 x, i32 y);
void DrawListAddRoof(ViewDrawList* list, DrlgTile* tile, DrawListCell* cell, i32 x, i32 y);
void DrawListAddFlatTile(ViewDrawList* list, DrlgTile* tile, DrawListCell* cell, i32 x, i32 y);
void DrawListAddUnit(ViewDrawList* list, Unit* unit, DrawListCell* cell);
void DrawListAddFlatUnit(ViewDrawList* list, Unit* unit, DrawListCell* cell);
void DrawListAddUnitShadow(ViewDrawList* list, Unit* unit, DrawListCell* cell);

// The controlled player's tile and region, as the build took them.
void WallSetPlayer(i32 tileX, i32 tileY, i32 region);
u32 WallHidesPlayer(const DrlgTile* tile);
// Starts the wall's fade in or out at now (GetTickCount) for whether it hides the player.
void WallStartFade(DrlgTile* tile, u32 hides, u32 now);
// A tile's layer, bits 14-16 of its flags.
u32 RoomTileLayer(const DrlgTile* tile);
