// The drawn tiles of a generator room: walls, floors and roofs, each a list of
// tile records that the game room, the collision map and the drawing read.
#pragma once

#include "Platform/PlatTypes.h"

struct TileHandle;
struct RoomLogicArea;
struct DrlgTileAnimation;

struct DrlgTile {
  i32 nScreenX;           // isometric pixel x of level point (x, y + 1)
  i32 nScreenY;           // its pixel y plus 40
  i32 nX;                 // tile position relative to the room
  i32 nY;
  RoomLogicArea* ptLogic;
  u32 dwFlags;
  TileHandle* ptTile;     // the chosen variant
  i32 nOrientation;       // 0 floor, 13 roof, else a wall kind
  DrlgTile* ptNext;
  u8 bLight[3];           // 255 each
  // Alpha fades of pop areas, read by the drawing (RoomTile.h, DRLGTILE_DRAW_*).
  u8 bFadeFrom;           // alpha when the fade starts
  u8 bFadeTo;             // alpha 500 ms later
  u32 dwDrawFlags;
  u32 dwFadeStart;        // pop-clock tick the fade starts at
  // The client's wall fading (the view's draw list starts it, the room
  // drawing advances it): alpha 255 opaque.
  u8 bAlpha;
  u8 bWallFade;           // 0x01 faded, 0x02 fading, 0x04 hide at the end time
  u8 bWallFadeFrom;
  u8 bWallFadeTo;
  u32 dwWallFadeEnd;      // GetTickCount milliseconds
};

struct DrlgTileGroup {
  i32 nKind;              // 1 floors, 0 walls and roofs
  DrlgTile* ptFirst;
  DrlgTileGroup* ptNext;
};

// One list as the game room sees it: an array and its count.
struct RoomTileList {
  DrlgTile* ptTiles;
  i32 nCount;
};

// The three lists of a room in the game room's order: walls, floors, roofs.
struct RoomTileLists {
  RoomTileList tWalls;
  RoomTileList tFloors;
  RoomTileList tRoofs;
};

struct DrlgTiles {
  DrlgTileGroup* ptGroups;    // shared-border tiles
  DrlgTileAnimation* ptAnimations;  // RoomAnim.h, newest first
  i32 nWalls;
  i32 nFloors;
  i32 nRoofs;
  DrlgTile* ptWalls;
  i32 nWallCapacity;
  DrlgTile* ptFloorTiles;
  i32 nFloorCapacity;
  DrlgTile* ptRoofTiles;
  i32 nRoofCapacity;
  i32 nRoofSlots;              // roof slots allocated; may trail the capacity counted since
  RoomTileLists tLists;       // what the game room's ptTiles points at
};
