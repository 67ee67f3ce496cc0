// What the two hardware renderers share: the perspective projection over a
// depth table, and a cel frame decoded into an 8-bit texture image.
#pragma once

#include "Platform/PlatTypes.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPTile.h"

// Wrapping 32-bit arithmetic, as the projection's integer steps have it.
inline i32 GfxAdd(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
inline i32 GfxSub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
inline i32 GfxMul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }

inline constexpr u32 GFX_DEPTH_ENTRIES = 8192;

// A renderer's projection: its centre (16.16 world), its depth table, its
// screen size and the sprite scale (8.8) the scaled projection leaves.
struct GfxPerspective {
  i32 centerX = 0, centerY = 0;
  i32* table = nullptr;  // GFX_DEPTH_ENTRIES entries
  i32 width = 0, height = 0;
  i32 spriteScale = 256;
};

// Entry i = 3072000 / (clamp(i - 4096, -2999, 2999) - 3000); the scale back to 256.
void GfxPerspectiveBuildTable(GfxPerspective* p);
void GfxPerspectiveProject(const GfxPerspective& p, i32 x, i32 y, i32 height, i32* screenX, i32* screenY);
// A point on the ground; sets the sprite scale (large: the taller factor) and returns screen y.
i32 GfxPerspectiveProjectScaled(GfxPerspective* p, i32 x, i32 y, i32* screenX, i32* screenY, u32 large);

// The texture kinds of a frame: 1 through the colour map, 2 as 1 then
// brightened, 3 the outline grown one pixel in one colour, 4 as 1.
struct GfxSpriteTexture {
  i32 offsetX, offsetY;  // the frame's
  i32 width, height;     // the texture's
};
// Decodes the frame into `buffer` (width x height bytes, zeroed first): its
// bottom-left pixel at column 0 of the last row (kind 3: one right and one
// up, the outline then in `highlight`). A frame wider than the texture is
// cut; offsets beyond 32 bits leave the texture clear. Returns the image.
const u8* GfxDecodeSpriteTexture(CelContext* cel, const GfxSpriteTexture& t, u32 kind, const u8* map, u8 outline,
                                 const u8* brighten, u8* buffer, u8* highlight);

// ---- tiles -------------------------------------------------------------------------------

// One log line for each tile and fault whose file bytes cannot be drawn as they stand.
void GfxLogTileOnce(const char* renderer, const TileHandle* tile, const char* what, i64 value);

// Runs of (skip, count) over 32 rows 32 bytes apart into `out` (1024 bytes,
// zeroed first); false when a run goes past its row, past the 32 rows or
// past the data (the block is cut there).
bool GfxDecodeSubtile(const u8* data, u32 length, u8* out);
// The tile's floor blocks into `out` (width x height bytes, zeroed first):
// run-length blocks of 15 rows and isometric diamonds. Blocks outside the
// texture are left out and a run past its block ends it, each logged once
// for the tile under `renderer`.
void GfxDecodeFloorTile(const char* renderer, TileHandle* tile, u8* out, u32 width, u32 height);
// Wall blocks are 32 rows of runs; others are not drawn as walls.
bool GfxIsWallBlock(const u8* block);

// The wall geometry by wall type (0-9) and column edge (0-5): x, y in whole
// world units, a height in pixels.
struct GfxWallPoint {
  i32 dx, dy, h;
};
extern const GfxWallPoint kGfxWallGeometry[10][6];

// Texel positions (in a 160 x 80 floor image's texels) of the 6 x 6 floor
// grid's vertices, row-major: [0] each on its texel corner, [1] the border
// pulled one texel inside the diamond; both half a texel up, so that rows
// sample their texels' middles as the software floors show them.
void GfxFloorGridTexels(float st[2][36][2]);
