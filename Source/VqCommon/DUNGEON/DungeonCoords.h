// Integer conversions between game squares, tiles (5 squares) and the
// isometric screen. The in-place forms take the addresses of x and y.
#pragma once

#include "Platform/PlatTypes.h"

void DungeonGameToScreenCoords(i32* x, i32* y);
// The same conversion by value, in line for searches that take it per unit;
// it wraps like the machine words, as the in-place form does.
inline void DungeonGameToScreenPoint(i32 x, i32 y, i32* outX, i32* outY) {
  *outX = static_cast<i32>((static_cast<u32>(x) - static_cast<u32>(y)) * 16u);
  *outY = static_cast<i32>((static_cast<u32>(x) + static_cast<u32>(y)) * 8u);
}
void DungeonScreenToGameCoords(i32* x, i32* y);
void DungeonFineToScreenCoords(i32* x, i32* y);
void DungeonTileToGameCoords(i32* x, i32* y);
void DungeonTileToScreenCoords(i32* x, i32* y);
void DungeonScreenToTileCoords(i32* x, i32* y);
void DungeonScreenToIsoAxes(i32* x, i32* y);
void DungeonScreenToTileCoordsOut(i32 x, i32 y, i32* outX, i32* outY);
void DungeonScreenToGameCoordsOut(i32 x, i32 y, i32* outX, i32* outY);
void DungeonGameToTileCoordsOut(i32 x, i32 y, i32* outX, i32* outY);
void DungeonTileToGameCoordsOut(i32 x, i32 y, i32* outX, i32* outY);
void DungeonTileToScreenCorner(i32 x, i32 y, i32* outX, i32* outY);
void DungeonGameToScreenCorner(i32 x, i32 y, i32* outX, i32* outY);
