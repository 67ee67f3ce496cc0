/*
 * Draws into the 8-bit frame that RasterBeginFrame hands over, until RasterEndFrame takes it away.
 * Lines, rectangles and dots are clipped here and written as palette indices; images go to the
 * VqCMPCel functions and tiles to the software blit callbacks, after a test that drops what lies
 * well outside. Blending and light are lookups in the caller's colour tables. The functions share
 * gpFrameBuffer, the buffer size and gRaster, and one that needs the buffer outside a frame halts.
 * Rows are gnBufferWidth bytes apart, so the width must equal the pitch.
 */
#include "VqDDraw/Src/Raster.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatDib.h"
#include "Tessel/KBytes.h"
#include "media/Lens.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqCMPTile.h"
#include "media/VqCMPTileCache.h"

u8* gpFrameBuffer = nullptr;
i32 gnBufferWidth = 640;
i32 gnBufferHeight = 480;

namespace {

// The rows of the control panel that a partial clear keeps.
constexpr i32 kPanelRows = 47;

// What a frame brings besides the buffer. RasterEndFrame clears only gpFrameBuffer, so these
// borrowed pointers stay as they were until the next RasterBeginFrame.
struct Raster {
  i32 clipLeft = 0, clipRight = 640;
  const u8* const* tables = nullptr;
  const FrontDisplaySettings* settings = nullptr;
  const SoftwareBlitCallbacks* callbacks = nullptr;
};
Raster gRaster;

const u8* Table(u32 n) { return gRaster.tables && n < COLOR_TABLE_COUNT ? gRaster.tables[n] : nullptr; }

u8* Frame(int line) {
  if (!gpFrameBuffer) ERROR_HALT(line);
  return gpFrameBuffer;
}

const SoftwareBlitCallbacks* Callbacks(int line) {
  if (!gRaster.callbacks) ERROR_HALT(line);
  return gRaster.callbacks;
}

// Checks nothing: callers call Frame first and pass only points that InsideRange let through.
void Plot(i64 x, i64 y, u8 color) { gpFrameBuffer[y * gnBufferWidth + x] = color; }

// The frame of a context, loaded; null when there is none.
const CelFrame* Loaded(CelContext* cel) {
  if (!VqCMPLoadCelContext(cel, 0, 1) || !cel->pFrame) return nullptr;
  return cel->pFrame;
}

// An image's place in the buffer. y leads to its bottom edge, so the top is bottom - height. The
// 64-bit fields keep far-off coordinates from overflowing when offsets are added.
struct FrameBox {
  i64 left, bottom, width, height;
};
FrameBox BoxOf(const CelFrame* f, i32 x, i32 y) {
  return FrameBox{static_cast<i64>(x) + VqCMPCelGetOffsetX(f), static_cast<i64>(y) + VqCMPCelGetOffsetY(f),
                  VqCMPCelGetWidth(f), VqCMPCelGetHeight(f)};
}

// The four comparisons that reject an image off the buffer.
bool Visible(const FrameBox& b) {
  // Loose by a pixel: width 10 at left -10 gives 0 and passes, though the image ends just outside.
  // Exact clipping is left to the drawing call, which is given the bounds.
  return b.left < gnBufferWidth && b.left + b.width >= 0 && b.bottom >= 0 && b.bottom - b.height < gnBufferHeight;
}

// [first, last] of the k in [0, n] with lo <= f(k) <= hi, f monotone; first > last when none.
template <class F>
void MonotoneRange(F f, i64 n, i64 lo, i64 hi, i64* first, i64* last) {
  // Two binary searches find where f enters and leaves [lo, hi], so a line with billions of points
  // off the buffer costs a few dozen steps. For f(k) = 10 - 3k, n = 5 and the range 0 to 6, f
  // falls: the first k with f <= 6 is 2, the first with f < 0 is 4, and the result is [2, 3].
  const bool rising = f(n) >= f(0);
  auto lowest = [&](auto holds) {  // the smallest k with holds(f(k)), n + 1 for none; holds turns true once
    // n + 1 stands for none and is never passed to f, as m stays below b.
    i64 a = 0, b = n + 1;
    while (a < b) {
      const i64 m = a + (b - a) / 2;
      if (holds(f(m)))
        b = m;
      else
        a = m + 1;
    }
    return a;
  };
  if (rising) {
    *first = lowest([&](i64 v) { return v >= lo; });
    *last = lowest([&](i64 v) { return v > hi; }) - 1;
  } else {
    *first = lowest([&](i64 v) { return v <= hi; });
    *last = lowest([&](i64 v) { return v < lo; }) - 1;
  }
}

// The walk's points k in [first, last] that lie in the buffer.
template <class X, class Y>
void InsideRange(X px, Y py, i64 n, i64* first, i64* last) {
  i64 fx, lx, fy, ly;
  MonotoneRange(px, n, 0, gnBufferWidth - 1, &fx, &lx);
  MonotoneRange(py, n, 0, gnBufferHeight - 1, &fy, &ly);
  *first = fx > fy ? fx : fy;
  *last = lx < ly ? lx : ly;
}

// Fills rows [top, bottom), columns [left, right) of the clamped rectangle.
void FillClamped(i64 left, i64 top, i64 right, i64 bottom, u8 color) {
  if (right <= left || bottom <= top) return;
  u8* frame = Frame(__LINE__);
  for (i64 y = top; y < bottom; ++y)
    std::memset(frame + y * gnBufferWidth + left, color, static_cast<std::size_t>(right - left));
}

// The solid fill of a rectangle in any coordinates; the clamped one goes to out.
void FillSolid(i64 left, i64 top, i64 right, i64 bottom, u8 color, GfxRect* out) {
  // An inverted rectangle is fatal even off the buffer; one wholly outside draws nothing and
  // leaves out unchanged. Right and bottom are exclusive for the fill: 600 to 700 on 640 columns
  // is clamped to 639 and fills columns 600 to 638.
  if (left > right || top > bottom) ERROR_HALT(__LINE__);
  if (right < 0 || left >= gnBufferWidth || bottom < 0 || top >= gnBufferHeight) return;
  if (left < 0) left = 0;
  if (right >= gnBufferWidth) right = gnBufferWidth - 1;
  if (top < 0) top = 0;
  if (bottom >= gnBufferHeight) bottom = gnBufferHeight - 1;
  if (out)
    *out = GfxRect{static_cast<i32>(left), static_cast<i32>(top), static_cast<i32>(right), static_cast<i32>(bottom)};
  FillClamped(left, top, right, bottom, color);
}

void CheckOutline(const GfxRect* r, int line) {
  if (!r || r->left > r->right || r->top > r->bottom) ERROR_HALT(line);
}

// The two column lights of a block; blocks outside the tile's five columns
// read the nearest edge rather than past the caller's six entries.
void CornerLights(const u32* columnLights, i32 blockX, u32 out[4]) {
  // Columns are 32 pixels wide: blockX 64 gives k = 2 and lights 2 and 3. They go out in the order
  // left, right, right, left.
  i32 k = blockX >> 5;
  if (k < 0) k = 0;
  if (k > 4) k = 4;
  const u32 a = columnLights[k] & 0xFF, b = columnLights[k + 1] & 0xFF;
  out[0] = a;
  out[1] = b;
  out[2] = b;
  out[3] = a;
}

enum class TileDraw { Lit, Alpha, Blended };

// Hands the tile's wall blocks near the buffer to the callback that how selects. Returns 1 if any
// block was handed over, else 0. Only Blended allows null columnLights, as it takes no lights.
u32 DrawTileBlocks(TileHandle* tile, i32 x, i32 y, const u32* columnLights, u32 viewShift, u8 alpha, TileDraw how) {
  if (!tile) ERROR_HALT(__LINE__);
  if (how != TileDraw::Blended && !columnLights) ERROR_HALT(__LINE__);
  if (!VqCMPGetTileData(tile)) return 0;
  const SoftwareBlitCallbacks* cb = Callbacks(__LINE__);
  Frame(__LINE__);
  // The range allowed for a block's left edge. A block starting at -31 still shows one column. On
  // 640 columns, viewShift 1 keeps edges from -32 to 319 and viewShift 2 those from 288 to 639.
  i64 lo = -32, hi = gnBufferWidth;
  if (viewShift == 1) hi = gnBufferWidth - gnBufferWidth / 2;
  if (viewShift == 2) lo = gnBufferWidth / 2 - 32;
  const bool blended = gRaster.settings && gRaster.settings->blendedShadows;
  u32 drawn = 0;
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* block = VqCMPTileGetBlock(tile, i);
    // Only wall blocks are 32 rows of runs; any other format read as runs
    // would run past its data.
    const u16 format = KLoad16(block + BLOCK_FORMAT);
    if (!(format & BLOCK_FORMAT_8BIT) || !(format & BLOCK_FORMAT_WALL)) continue;
    // Block places are signed 16-bit values: without the cast, -32 would be read as 65504.
    const i32 blockX = static_cast<i16>(KLoad16(block + BLOCK_X)), blockY = static_cast<i16>(KLoad16(block + BLOCK_Y));
    const i64 bx = static_cast<i64>(x) + blockX, by = static_cast<i64>(y) + blockY;
    if (bx < lo || bx >= hi || by < -32 || by >= gnBufferHeight + 32) continue;
    const u8* data = VqCMPTileGetBlockData(tile, block);
    u32 lights[4];
    switch (how) {
      case TileDraw::Lit:
        CornerLights(columnLights, blockX, lights);
        cb->BlitTileBlock(data, static_cast<i32>(bx), static_cast<i32>(by), lights);
        break;
      case TileDraw::Alpha:
        CornerLights(columnLights, blockX, lights);
        cb->BlitTileBlockBlended(data, static_cast<i32>(bx), static_cast<i32>(by), lights, alpha);
        break;
      case TileDraw::Blended:
        if (blended)
          cb->BlitRleBlockBlended(data, static_cast<i32>(bx), static_cast<i32>(by), 0xC0);
        else
          cb->BlitRleBlock(data, static_cast<i32>(bx), static_cast<i32>(by));
        break;
    }
    drawn = 1;
  }
  return drawn;
}

}  // namespace

void RasterBeginFrame(const RasterFrame& f) {
  gpFrameBuffer = f.buffer;
  gnBufferWidth = f.width;
  gnBufferHeight = f.height;
  gRaster.clipLeft = f.clipLeft;
  gRaster.clipRight = f.clipRight;
  gRaster.tables = f.colorTables;
  gRaster.settings = f.settings;
  gRaster.callbacks = f.callbacks;
}

// With the pointer null, a late draw halts in Frame instead of writing into a surface no longer
// locked.
void RasterEndFrame() { gpFrameBuffer = nullptr; }

// kind tells how the table is indexed: 2 by the pixel below times 256 plus the new colour, 1 by
// the pixel below alone, 0 for no table.
RasterBlend GetBlendTable(u32 blend) {
  switch (blend) {
    case 0: return {Table(COLOR_TABLE_ALPHA_C), 2};
    case 1: return {Table(COLOR_TABLE_ALPHA_B), 2};
    case 2: return {Table(COLOR_TABLE_ALPHA_A), 2};
    case 3: return {Table(COLOR_TABLE_ADDITIVE), 1};
    case 4: return {Table(COLOR_TABLE_MULTIPLY), 1};
    case 6: return {Table(COLOR_TABLE_BRIGHTNESS), 1};
    default: return {nullptr, 0};  // 5 opaque, 7 and above likewise
  }
}

// Light goes in steps of 8: 0 to 7 give the first table, 128 the 17th and 254 the 32nd, while 255
// is full light and takes none. Blend 7 ignores the light and brightens here, since GetBlendTable
// has no table for it.
const u8* RasterLightTable(u32 light, u32 blend) {
  if (blend == 7) return Table(COLOR_TABLE_BRIGHTEN);
  const u32 level = light & 0xFF;  // the light is a byte
  return level == 255 ? nullptr : Table(COLOR_TABLE_LIGHT_FIRST + level / 8);
}

// ---- images ----------------------------------------------------------------------------

u32 RasterDrawImage(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, const u8* remap) {
  const CelFrame* f = Loaded(cel);
  if (!f || !Visible(BoxOf(f, x, y))) return 0;
  VqCMPCelDrawFrame(cel, x, y, gRaster.clipLeft, gRaster.clipRight, Frame(__LINE__), gnBufferHeight, gnBufferWidth,
                    RasterLightTable(light, blend), GetBlendTable(blend).table, remap);
  return 1;
}

u32 RasterDrawImagePerspective(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32, const u8* remap) {
  return RasterDrawImage(cel, x, y, light, blend, remap);
}

u32 RasterDrawImageRecolored(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 color) {
  // Colour indices 1-12 name the recolouring tables 53-64; others recolour nothing.
  const u8* remap = color >= 1 && color <= 12 ? Table(COLOR_TABLE_TEXT_FIRST + color) : nullptr;
  return RasterDrawImage(cel, x, y, light, blend, remap);
}

void RasterDrawImageRows(CelContext* cel, i32 x, i32 y, i32 skip, i32 rows, u32 blend) {
  const CelFrame* f = Loaded(cel);
  if (!f || !Visible(BoxOf(f, x, y))) return;
  VqCMPCelDrawFrameRows(cel, x, y, gRaster.clipLeft, gRaster.clipRight, Frame(__LINE__), gnBufferHeight,
                        gnBufferWidth, skip, rows, nullptr, GetBlendTable(blend).table, nullptr);
}

void RasterDrawImageClipped(CelContext* cel, i32 x, i32 y, const GfxClipRect* clip, u32 blend) {
  if (!clip) ERROR_HALT(__LINE__);
  const CelFrame* f = Loaded(cel);
  if (!f) return;
  const FrameBox b = BoxOf(f, x, y);
  const i64 left = clip->left > 0 ? clip->left : 0;
  const i64 right = clip->right < gnBufferWidth ? clip->right : gnBufferWidth;
  if (left > right || b.left >= right || b.left + b.width < left) return;
  const i64 top = clip->top > 0 ? clip->top : 0;
  const i64 bottom = clip->bottom < gnBufferHeight ? clip->bottom : gnBufferHeight;
  const i64 frameTop = b.bottom - b.height;
  if (top > bottom || b.bottom < top || frameTop > bottom) return;
  // Rows are counted upwards from the image's bottom. With bottom 100, height 50 and a clip from
  // 60 to 90, skip is 100 - 90 - 1 = 9 and rows is 100 - 9 - 60 + 1 = 32.
  const i64 skip = b.bottom <= bottom ? 0 : b.bottom - bottom - 1;
  const i64 rows = frameTop >= top ? b.height - skip : b.bottom - skip - top + 1;
  // Only a frame of no rows gets here without one to draw.
  if (rows <= 0) return;
  // The clip's columns take the place of the frame's clipLeft and clipRight.
  VqCMPCelDrawFrameRows(cel, x, y, static_cast<i32>(left), static_cast<i32>(right), Frame(__LINE__), gnBufferHeight,
                        gnBufferWidth, static_cast<i32>(skip), static_cast<i32>(rows), nullptr,
                        GetBlendTable(blend).table, nullptr);
}

void RasterDrawShadow(CelContext* cel, i32 x, i32 y) {
  const CelFrame* f = Loaded(cel);
  if (!f) return;
  const FrameBox b = BoxOf(f, x, y);
  // The test allows for a shadow reaching the image's height farther left and half its height up.
  // At left 700 and height 80 on 640 columns the image is outside, but its shadow may start at
  // 620.
  if (b.left - b.height >= gnBufferWidth || b.left + b.width < 0 || b.bottom < 0 ||
      b.bottom - (b.height >> 1) >= gnBufferHeight)
    return;
  const u8* shade = gRaster.settings && gRaster.settings->blendedShadows ? Table(COLOR_TABLE_ALPHA_A) : nullptr;
  VqCMPCelDrawShadow(cel, x, y, gRaster.clipLeft, gRaster.clipRight, Frame(__LINE__), gnBufferHeight, gnBufferWidth,
                     shade, 0);
}

void RasterDrawImageOutline(CelContext*, i32, i32, u8) {}

// ---- tiles -----------------------------------------------------------------------------

u32 RasterDrawTile(TileHandle* tile, i32 x, i32 y, const u32* columnLights, u32 viewShift) {
  return DrawTileBlocks(tile, x, y, columnLights, viewShift, 0, TileDraw::Lit);
}

u32 RasterDrawTileAlpha(TileHandle* tile, i32 x, i32 y, const u32* columnLights, u32 viewShift, u8 alpha) {
  return DrawTileBlocks(tile, x, y, columnLights, viewShift, alpha, TileDraw::Alpha);
}

u32 RasterDrawTileBlended(TileHandle* tile, i32 x, i32 y, u8, u32 viewShift) {
  return DrawTileBlocks(tile, x, y, nullptr, viewShift, 0, TileDraw::Blended);
}

u32 RasterDrawFloorBlock(TileHandle* tile, const void* lightGrid, i32 x, i32 y, i32, i32, u8, u32 viewShift, u32) {
  if (!tile) ERROR_HALT(__LINE__);
  if (!VqCMPGetTileData(tile)) return 0;
  // The shift is a quarter of the width, which moves the middle of the view to the middle of one
  // half: on 640 columns with viewShift 1, x = 320 gives 240 and then 80.
  i64 at = static_cast<i64>(x) - 80;
  if (viewShift == 1) at -= gnBufferWidth / 4;
  if (viewShift == 2) at += gnBufferWidth / 4;
  // A floor this far off lies wholly outside, and the blitter adds its blocks'
  // offsets to 32-bit places.
  constexpr i64 kFar = 1ll << 30;
  if (at < -kFar || at > kFar || y < -kFar || y > kFar) return 0;
  Frame(__LINE__);
  Callbacks(__LINE__)->BlitFloorBlock(tile, static_cast<i32>(at), y, lightGrid);
  return 1;
}

// ---- primitives ------------------------------------------------------------------------

void DrawLineStepped(i32 x0, i32 y0, i32 x1, i32 y1, u8 color) {
  // Walks the line in n steps of at most one pixel, n being its length rounded up. The end point
  // is normally left out: from x 0 to 10 on one row, 0 to 9 are plotted.
  const i64 dx = static_cast<i64>(x1) - x0, dy = static_cast<i64>(y1) - y0;
  if (dx == 0 && dy == 0) return;
  // Each square fits 64 bits; their sum may not.
  const u64 ax = static_cast<u64>(dx < 0 ? -dx : dx), ay = static_cast<u64>(dy < 0 ? -dy : dy);
  const unsigned __int128 length2 = static_cast<unsigned __int128>(ax * ax) + ay * ay;
  // The root is only an estimate; the two loops move n to the smallest whole number whose square
  // reaches length2. For dx 3 and dy 4 that is 5, for dx 1 and dy 1 it is 2.
  i64 n = static_cast<i64>(__builtin_sqrtl(static_cast<long double>(length2)));
  while (n > 1 && static_cast<unsigned __int128>(n - 1) * static_cast<u64>(n - 1) >= length2) --n;
  while (static_cast<unsigned __int128>(n) * static_cast<u64>(n) < length2) ++n;
  // Steps in 1/65536 of a pixel. n is at least 1 here, as a line without length has returned.
  const i64 sx = dx * 65536 / n, sy = dy * 65536 / n;
  // The walk's fractions grow by the same step each time, so point k lies at
  // the whole part of k steps: no need to walk the part off the buffer.
  auto px = [&](i64 k) { return x0 + k * sx / 65536; };
  auto py = [&](i64 k) { return y0 + k * sy / 65536; };
  i64 first, last;
  InsideRange(px, py, n, &first, &last);
  if (first > last || first > n) return;
  Frame(__LINE__);
  Plot(px(first), py(first), color);
  const i64 end = last < n - 1 ? last : n - 1;
  for (i64 k = first + 1; k <= end; ++k) Plot(px(k), py(k), color);
}

void RasterDrawDiamondFrame(const GfxRect* r, u8 color) {
  CheckOutline(r, __LINE__);
  if (r->right == r->left || r->bottom == r->top) return;
  const i32 mx = static_cast<i32>(r->left + (static_cast<i64>(r->right) - r->left) / 2);
  const i32 my = static_cast<i32>(r->top + (static_cast<i64>(r->bottom) - r->top) / 2);
  DrawLineStepped(mx, r->top, r->right, my, color);
  DrawLineStepped(r->right, my, mx, r->bottom, color);
  DrawLineStepped(mx, r->bottom, r->left, my, color);
  DrawLineStepped(r->left, my, mx, r->top, color);
}

void RasterDrawRectFrame(const GfxRect* r, u8 color) {
  CheckOutline(r, __LINE__);
  if (r->right == r->left || r->bottom == r->top) return;
  // The edges run round in one direction, so the corner one edge leaves out is the first point of
  // the next.
  DrawLineStepped(r->left, r->top, r->right, r->top, color);
  DrawLineStepped(r->right, r->top, r->right, r->bottom, color);
  DrawLineStepped(r->right, r->bottom, r->left, r->bottom, color);
  DrawLineStepped(r->left, r->bottom, r->left, r->top, color);
}

void RasterFillRectSolid(GfxRect* r, u8 color) {
  if (!r) ERROR_HALT(__LINE__);
  // r itself is overwritten with the clamped rectangle, unless it lies wholly outside.
  FillSolid(r->left, r->top, r->right, r->bottom, color, r);
}

void RasterDrawDot(const GfxPoint* p, u8 size, u8 color) {
  if (!p) ERROR_HALT(__LINE__);
  // Size 0 would give r = -1 and an inverted rectangle, which halts in FillSolid. Size 1 fills one
  // pixel, size 3 a square of 5 by 5.
  if (size == 0) return;
  const i64 r = size - 1;
  FillSolid(p->x - r, p->y - r, p->x + r + 1, p->y + r + 1, color, nullptr);
}

void RasterDrawFilledRect(i32 left, i32 top, i32 right, i32 bottom, u8 color, u32 blend) {
  const RasterBlend b = GetBlendTable(blend);
  auto clamp = [](i32 v, i32 size) { return v < 0 ? 0 : (v > size - 1 ? size - 1 : v); };
  left = clamp(left, gnBufferWidth);
  right = clamp(right, gnBufferWidth);
  top = clamp(top, gnBufferHeight);
  bottom = clamp(bottom, gnBufferHeight);
  // A rectangle wholly outside is clamped onto one edge, 700 to 800 on 640 columns becoming 639 to
  // 639, and ends here.
  if (left == right || top == bottom) return;
  if (bottom < top) ERROR_HALT(__LINE__);
  // A blend whose table is missing draws nothing rather than an opaque box.
  if (right < left || (b.kind != 0 && !b.table)) return;
  u8* frame = Frame(__LINE__);
  for (i32 y = top; y < bottom; ++y) {
    u8* p = frame + static_cast<i64>(y) * gnBufferWidth + left;
    const i32 n = right - left;
    if (b.kind == 0) {
      std::memset(p, color, static_cast<std::size_t>(n));
    } else if (b.kind == 1) {
      for (i32 i = 0; i < n; ++i) p[i] = b.table[p[i]];
    } else {
      // Pixel 2 under colour 5 becomes entry 2 * 256 + 5 = 517.
      for (i32 i = 0; i < n; ++i) p[i] = b.table[p[i] * 256u + color];
    }
  }
}

void RasterDrawFilledRectAlpha(i32 left, i32 top, i32 right, i32 bottom, u8 color, u8 alpha) {
  if (alpha == 0) return;
  const u32 blend = alpha >= 192 ? 5 : alpha >= 128 ? 2 : alpha >= 64 ? 1 : 0;
  RasterDrawFilledRect(left, top, right, bottom, color, blend);
}

void RasterDrawLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 color, u8) {
  const i64 dx = static_cast<i64>(x2) - x1, dy = static_cast<i64>(y2) - y1;
  const i64 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const i64 a = dx < 0 ? -dx : dx, b = dy < 0 ? -dy : dy;
  Frame(__LINE__);
  // The error walk moves the minor axis at step i by max(0, ceil(i * minor /
  // major) - 1): every point has a closed form, so only the part in the
  // buffer is visited.
  const bool steep = a < b;
  const i64 major = steep ? b : a, minor = steep ? a : b;
  // From (0, 0) to (4, 2), major is 4 and minor 2, and moved gives 0, 0, 0, 1, 1: the points are
  // (0, 0), (1, 0), (2, 0), (3, 1) and (4, 1).
  auto moved = [&](i64 i) -> i64 {
    if (major == 0) return 0;
    const unsigned __int128 up = (static_cast<unsigned __int128>(i) * static_cast<u64>(minor) + major - 1) / major;
    return up == 0 ? 0 : static_cast<i64>(up) - 1;
  };
  auto px = [&](i64 i) { return x1 + sx * (steep ? moved(i) : i); };
  auto py = [&](i64 i) { return y1 + sy * (steep ? i : moved(i)); };
  i64 first, last;
  InsideRange(px, py, major, &first, &last);
  for (i64 i = first; i <= last; ++i) Plot(px(i), py(i), color);
}

void RasterDebugDrawLightGrid(const u8*, const u8*, i32, i32) {}

void RasterDrawRawBlock(i32 x, i32 y) {
  // LensApply is told the row step but no buffer size, so the whole LENS_SIZE square has to lie
  // inside; a place out of range is fatal.
  if (!(x > 0 && x < gnBufferWidth - LENS_SIZE && y > 0 && y < gnBufferHeight - LENS_SIZE)) ERROR_HALT(__LINE__);
  LensApply(Frame(__LINE__) + static_cast<i64>(y) * gnBufferWidth + x, gnBufferWidth);
}

void RasterClearFrame(u32 keepPanel) {
  const i64 rows = keepPanel ? gnBufferHeight - kPanelRows : gnBufferHeight;
  // One memset does for all rows because they lie without gaps. With keepPanel on 480 rows, the
  // top 433 are cleared.
  if (rows > 0) std::memset(Frame(__LINE__), 0, static_cast<std::size_t>(rows * gnBufferWidth));
}

void RasterDebugText(const PlatFont* font, const PaletteEntry* palette, i32 x, i32 y, const char* format,
                     va_list args) {
  if (!format || !palette) return;
  char text[512];
  std::vsnprintf(text, sizeof(text), format, args);
  // A far negative x makes the width left over exceed 32 bits, so it is held to the nearest value
  // that fits.
  auto fit = [](i64 v) { return static_cast<i32>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v)); };
  const PlatRect rect{x, y, fit(static_cast<i64>(gnBufferWidth) - x), fit(static_cast<i64>(gnBufferHeight) - y)};
  // Looked up in the given palette on each call, as no fixed index is sure to be white.
  const u8 white = static_cast<u8>(VqCMPGetNearestColor(palette, 256, 255, 255, 255));
  PlatFontDrawText(font, Frame(__LINE__), static_cast<u32>(gnBufferWidth), static_cast<u32>(gnBufferHeight),
                   static_cast<u32>(gnBufferWidth), rect, text, white);
}
