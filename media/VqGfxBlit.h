// The front's software blitters of tile blocks into the 8-bit frame buffer.
#pragma once

#include "Platform/PlatTypes.h"

struct SoftwareBlitCallbacks;

inline constexpr u32 BLIT_ROW_TABLE_SIZE = 732;  // rows -32..699
inline constexpr u32 BLIT_MAX_HEIGHT = 700;
inline constexpr u32 BLIT_LIGHT_TABLES = 49;

// Builds the light ramps, clears the frame target and fills the seven entries.
void VqGfxBlitInit(SoftwareBlitCallbacks* callbacks);
// Copies colour tables 3..51 into the light tables.
void VqGfxBlitStoreLightTables(const u8* const* tables);
// Step k of 32 from light level a to b.
const u8* VqGfxBlitLightRamp(u32 a, u32 b);
void VqGfxSetBlitClip(u32 width, u32 height, u32 viewShiftMode);

struct BlitClip {
  i32 left, right, bottom;
};
BlitClip VqGfxGetBlitClip();

// The entries, for callers that hold no table.
void SetBlitTarget(u8* frame, u32 pitch, u32 height, u32 zero);
void BlitRleBlock(const u8* block, i32 x, i32 y);
void BlitRleBlockLit(const u8* block, i32 x, i32 y, u8 light);
void BlitFloorBlock(struct TileHandle* tile, i32 x, i32 y, const void* lightGrid);
void BlitTileBlock(const u8* block, i32 x, i32 y, const u32* cornerLights);
void BlitRleBlockBlended(const u8* block, i32 x, i32 y, u8 alpha);
void BlitTileBlockBlended(const u8* block, i32 x, i32 y, const u32* cornerLights, u8 alpha);
