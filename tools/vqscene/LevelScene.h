// The level scene of vqscene: the drawn tiles of a built level's rooms, floors
// first, then walls from the back to the front, at the places the world gives
// them.
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"

struct DrlgLevel;
struct TileHandle;

namespace vqscene {

// A tile as drawn: its tile and the left corner of its floor box's bottom
// edge in level pixels (walls stand there, floors hang 80 pixels above it).
struct PlacedTile {
  TileHandle* tile;
  i32 x, y;
  i32 tileX, tileY;  // in level tiles
  i32 orientation;
};

struct LevelView {
  std::vector<PlacedTile> floors;
  std::vector<PlacedTile> walls;  // back to front
  i32 centreX = 0, centreY = 0;   // the tile drawn at the middle of the view
};

// The drawn tiles of the level's rooms with a variant, hidden ones left out;
// centred on tile (x, y), or without them on the level's first warp tile (the
// first in drawing order), or without one on the middle of its first room.
LevelView LevelViewOf(const DrlgLevel* level, const i32* x, const i32* y);

// Clears the frame, then draws every floor through DrawFloorBlock and every
// wall through DrawTile, all at full light, with the middle of the centre
// tile at the middle of the world's part of the frame (above the panel's 47
// rows that the tile blitters leave alone).
void DrawLevel(const LevelView& view, i32 width, i32 height);

}  // namespace vqscene
