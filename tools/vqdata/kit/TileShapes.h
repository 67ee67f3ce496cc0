// The looks of the level tiles: a shape word names the form a tile's pixels
// take (a floor diamond, walls on some of its edges, a post, a block, an arch)
// and the material they are painted in; the kit draws them as 24-bit blocks
// (see data/README.md for the words).
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct TileBuilder;

namespace vqdata {

struct TileShape {
  enum class Form : u8 { None, Floor, Wall, Post, Block, Arch, Roof };
  Form form = Form::None;
  u8 edges = 0;     // walls: kEdgeW | kEdgeN | kEdgeE | kEdgeS
  u8 across = 0;    // arches: 0 parallel to the w edge, 1 parallel to the n edge
  u8 lit = 0;       // arches: the picture a hovered warp shows, bathed in light
  u8 material = 0;  // row of the material table
};

// The edges of a tile's diamond by the subtiles along them.
enum : u8 {
  kEdgeW = 1,  // column dx 0, the upper left edge on screen
  kEdgeN = 2,  // row dy 0, the upper right edge
  kEdgeE = 4,  // column dx 4, the lower right edge
  kEdgeS = 8,  // row dy 4, the lower left edge
};

// "none", "floor:M", "wall-EDGES:M" (EDGES some of w, n, e, s), "post:M",
// "block:M", "arch-w:M", "arch-n:M", "arch-w-lit:M", "arch-n-lit:M" or
// "roof:M" (M a wall material with a top); false with the reason.
bool ParseTileShape(const std::string& word, TileShape* shape, std::string* why);
// Whether the shape goes with the orientation: floors with 0 and only there,
// roofs with 15 and only there.
inline constexpr u32 kRoofOrientation = 15;
bool TileShapeFitsOrientation(const TileShape& shape, u32 orientation);
// How far above the ground a shape's picture is drawn: a roof at the top of
// its material's walls, everything else on the ground.
u16 TileShapeHeightOffset(const TileShape& shape);

// Wall pictures stand on the left corner of the floor box's bottom edge and
// rise above it: a canvas of this many pixels, cut into 32 x 32 blocks.
inline constexpr u32 kWallCanvasWidth = 160;
inline constexpr u32 kWallCanvasHeight = 256;

// The 24-bit pixels (blue, green, red) of a shape, the transparent colour
// where it has none: a floor's or roof's 160 x 80 image, a wall's canvas (its bottom
// row lying just above the tile's origin). variant shifts what moves (a
// frame of an animated tile).
std::vector<u8> TileShapePixels(const TileShape& shape, u32 transparent, u32 variant);
// The pixels as blocks of the tile: the floor or roof image, or every 32 x 32 block
// of the wall canvas holding some colour. Nothing for "none".
void AddTileShapeBlocks(TileBuilder* tile, const TileShape& shape, u32 transparent, u32 variant);

}  // namespace vqdata
