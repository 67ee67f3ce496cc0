// Animated tiles: a tile whose variant is marked animated (variant flag
// 0x100) is expanded into every variant of its key, one tile a frame ordered
// by rarity, all in the room's tile arrays with all but one hidden. A step
// moves the hidden flag; the phase carries over to the rooms around a player
// who changes room. "Fatal" is ErrorHalt.
#pragma once

#include "Platform/PlatTypes.h"

struct DrlgGrid;
struct DrlgRoom;
struct DrlgTile;
struct DrlgTiles;

inline constexpr u32 TILEVARIANT_ANIMATED = 0x100;
inline constexpr i32 ANIM_MAX_FRAMES = 40;
inline constexpr i32 ANIM_DEFAULT_SPEED = 80;  // 8.8 fixed point a step

struct DrlgTileAnimation {
  DrlgTile** ppFrames;   // nFrames tiles; frame 0 is the tile the builder made
  i32 nFrames;
  i32 nPosition;         // 8.8: the visible frame is nPosition >> 8
  i32 nSpeed;
  DrlgTileAnimation* ptNext;
};

// Before the arrays are allocated: every cell of the grid with a wall, floor
// or roof bit whose key's first variant is animated adds the frames beyond
// the first to the capacity of its kind (a wall drawn as a pair needs two a
// frame) and marks the room animated. Without an orientation grid the fixed
// orientation is used.
void AnimCountTiles(DrlgRoom* room, const DrlgGrid* tiles, const DrlgGrid* orientations, i32 fixedOrientation,
                    DrlgTiles* counts, u32 skipRight, u32 skipBottom);
// The animations of the room's wall, floor and roof arrays; each array reads
// its tiles' cells from the grid of their layer (wallGrids[4], floorGrids[2],
// roofGrid). Speed 0 is the default.
void AnimBuildRoom(DrlgRoom* room, i32 speed, const DrlgGrid* wallGrids, i32 wallLayers, const DrlgGrid* floorGrids,
                   i32 floorLayers, const DrlgGrid* roofGrid);
// The animations of the first count tiles of an array.
void AnimBuildList(const DrlgGrid* grids, i32 layers, DrlgRoom* room, i32 speed, DrlgTile* tiles, i32 count);
// One step of every animation of an animated room.
void AnimStepRoom(DrlgRoom* room);
// AnimStepRoom for every room of the nearby array (the room itself among them).
void AnimStepNearby(DrlgRoom* room);
// The phase of the first animated room around old (0 without one) for every
// animation around the new room; the visible frame follows.
void AnimSyncRooms(DrlgRoom* oldRoom, DrlgRoom* newRoom);
// Frees the room's animation records (the tiles stay).
void AnimFreeRoom(DrlgRoom* room);
