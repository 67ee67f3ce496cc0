// The scenes of vqscene, drawn through the graphics front's wrappers between
// BeginScene and EndScene, over the test graphics of the sample data. The
// benchmark and the golden images draw the same scenes.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct CelFile;
struct TileFile;

namespace vqscene {

// The test graphics, read from the open archives (or given as bytes).
struct Assets {
  std::vector<u8> arrowBytes;
  CelFile* arrow = nullptr;  // arrow16: 16 directions of 2 frames
  std::vector<u8> tileBytes;
  TileFile* tiles = nullptr;  // test.zi1
  ~Assets();
};

// The archive paths of the two files.
extern const char* const kArrowPath;
extern const char* const kTilePath;

// From the open archives; false with the reason.
bool LoadAssets(Assets* assets, std::string* why);
// From file images (the arrow is required, the tiles may be empty); false with the reason.
bool TakeAssets(Assets* assets, std::vector<u8> arrow, std::vector<u8> tiles, std::string* why);

// One sprite of the sprites scene.
struct Sprite {
  i32 x, y;
  u32 direction;  // game direction 0-63
  u32 frame;      // 0 or 1
  u32 light;      // 255 unlit, 128 lit
  u32 blend;      // 5 opaque, 1 translucent
  bool shadow;    // a shadow first (every tenth)
};

// count sprites from the seed over x in [-40, width + 40), y in [0, height +
// 80): 70 % plain, 20 % lit at 128, 10 % blended with mode 1.
std::vector<Sprite> SpritePlan(u32 count, u64 seed, i32 width, i32 height);

// Each scene clears the frame first.
// Every pixel (x, y) 1 + (7x + 13y) mod 250 by single dots, the lens at (100,
// 100), then the fills, dots, lines, outlines and the nine translucent fills.
void DrawPrims(i32 width, i32 height);
// The plan's sprites and shadows (blended shadows on).
void DrawSprites(const Assets& assets, const std::vector<Sprite>& plan);
// Every tile in a grid, once in each of three bands drawn with view shift 0, 1 and 2.
void DrawTiles(const Assets& assets, i32 width, i32 height);
// Arrows in every direction over their shadows, blended on the left half, plain on the right.
void DrawShadows(const Assets& assets, i32 width, i32 height);
// Filled rectangles of every blend mode and translucent ones of several alphas
// over stripes, some reaching past the edges.
void DrawAlphaFills(i32 width, i32 height);
// Lenses over a grid pattern, at the corners of their range and overlapping.
void DrawLenses(i32 width, i32 height);

}  // namespace vqscene
