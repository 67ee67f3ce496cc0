// The software rasteriser: the drawing slots (31-52) of both software
// renderers over one 8-bit frame buffer. Each renderer core hands it the
// buffer, its size, its image clip range and its tables when a frame begins;
// images go through the codec's frame blits and tile blocks through the
// front's blit callbacks, the primitives are drawn here.
#pragma once

#include <cstdarg>

#include "Platform/PlatTypes.h"
#include "media/VqCMPColor.h"
#include "media/VqGfx.h"

struct PlatFont;

// The frame-buffer state the software renderers share (only the open one
// writes it): rows gnBufferWidth bytes apart, null outside a frame.
extern u8* gpFrameBuffer;
extern i32 gnBufferWidth;
extern i32 gnBufferHeight;

// What a renderer core gives the rasteriser for one frame.
struct RasterFrame {
  u8* buffer;
  i32 width;   // bytes per row: the clipping width
  i32 height;  // rows
  i32 clipLeft, clipRight;  // the image clip range
  const u8* const* colorTables;  // the core's copy of the 72 pointers
  const FrontDisplaySettings* settings;
  const SoftwareBlitCallbacks* callbacks;
};

void RasterBeginFrame(const RasterFrame& frame);
// The frame buffer becomes null; the rest stays for the next frame.
void RasterEndFrame();

// Blend mode -> colour table and its kind: 2 a pair table [destination x 256 +
// colour], 1 a table of the destination alone, 0 the colour itself.
struct RasterBlend {
  const u8* table;
  u32 kind;
};
RasterBlend GetBlendTable(u32 blend);
// The light table of a light byte (none for 255), table 70 for blend 7.
const u8* RasterLightTable(u32 light, u32 blend);

// The outline segment from start to end: every point of the 16.16 walk that
// lies in the buffer, from the first one inside until the walk leaves it; the
// end point only when it is the first one inside. Any coordinates.
void DrawLineStepped(i32 x0, i32 y0, i32 x1, i32 y1, u8 color);

// The slots, as both software renderers' tables hold them.
u32 RasterDrawFloorBlock(TileHandle* tile, const void* lightGrid, i32 x, i32 y, i32 ignored1, i32 ignored2, u8 alpha,
                         u32 viewShift, u32 filter);
u32 RasterDrawImagePerspective(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 viewShift, const u8* remap);
u32 RasterDrawImage(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, const u8* remap);
u32 RasterDrawImageRecolored(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 color);
void RasterDrawImageRows(CelContext* cel, i32 x, i32 y, i32 skip, i32 rows, u32 blend);
void RasterDrawShadow(CelContext* cel, i32 x, i32 y);
void RasterDrawImageOutline(CelContext* cel, i32 x, i32 y, u8 color);
void RasterDrawImageClipped(CelContext* cel, i32 x, i32 y, const GfxClipRect* clip, u32 blend);
u32 RasterDrawTile(TileHandle* tile, i32 x, i32 y, const u32* columnLights, u32 viewShift);
u32 RasterDrawTileAlpha(TileHandle* tile, i32 x, i32 y, const u32* columnLights, u32 viewShift, u8 alpha);
u32 RasterDrawTileBlended(TileHandle* tile, i32 x, i32 y, u8 light, u32 viewShift);
void RasterDrawDiamondFrame(const GfxRect* rect, u8 color);
void RasterDrawRectFrame(const GfxRect* rect, u8 color);
void RasterFillRectSolid(GfxRect* rect, u8 color);
void RasterDrawDot(const GfxPoint* point, u8 size, u8 color);
void RasterDrawFilledRect(i32 left, i32 top, i32 right, i32 bottom, u8 color, u32 blend);
void RasterDrawFilledRectAlpha(i32 left, i32 top, i32 right, i32 bottom, u8 color, u8 alpha);
void RasterDrawLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 color, u8 alpha);
void RasterDebugDrawLightGrid(const u8* lights, const u8* grid, i32 a, i32 b);
void RasterDrawRawBlock(i32 x, i32 y);
// Slots 31-52 of a software renderer's table: the rasteriser's, with the
// core's own ClearScreen and DebugPrintf.
#define RASTER_DRAWING_SLOTS(clearScreen, debugPrintf)                                                          \
  RasterDrawFloorBlock, RasterDrawImagePerspective, RasterDrawImage, RasterDrawImageRecolored,                 \
      RasterDrawImageRows, RasterDrawShadow, RasterDrawImageOutline, RasterDrawImageClipped, RasterDrawTile,   \
      RasterDrawTileAlpha, RasterDrawTileBlended, RasterDrawDiamondFrame, RasterDrawRectFrame,                 \
      RasterFillRectSolid, RasterDrawDot, RasterDrawFilledRect, RasterDrawFilledRectAlpha, RasterDrawLine,     \
      clearScreen, debugPrintf, RasterDebugDrawLightGrid, RasterDrawRawBlock

// Clears rows from the top: all but the bottom 47 with keepPanel, else all.
void RasterClearFrame(u32 keepPanel);

// The debug text of both renderers: formatted into 512 bytes (cut at 511
// characters), written with the font from (x, y) in the palette index nearest
// white, transparent, clipped to the rectangle (x, y) - (width - x, height - y).
void RasterDebugText(const PlatFont* font, const PaletteEntry* palette, i32 x, i32 y, const char* format,
                     va_list args);
