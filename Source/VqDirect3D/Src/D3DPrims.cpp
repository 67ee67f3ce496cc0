// The screen primitives: boxes, bars, lines and dots as one untextured
// fan, line or point each, in screen pixels.
#include "Corbel/Src/ErrorManager.h"
#include "VqDirect3D/Src/D3DLocal.h"

// Draws filled boxes, dots, lines and frames from pixel coordinates and a palette index. Boxes and
// dots end in Fan, which clamps them to the screen and submits four corners; frames are built from
// calls to Direct3DDrawLine, which drops lines lying wholly beyond one side. Each path sets the
// cached render modes before it submits, and opacity travels in the top byte of the vertex colour.
i32 gD3DScreenWidth = 640, gD3DScreenHeight = 480;

namespace {

// Keeps a coordinate within 0 to size - 1: on a 640 wide screen 700 becomes 639 and -5 becomes 0.
i32 Clamp(i32 v, i32 size) {
  if (v < 0) v = 0;
  return v > size - 1 ? size - 1 : v;
}

D3DScreenVertex At(i32 x, i32 y, u32 colour) {
  // A reciprocal w of 1 marks the position as already in screen pixels, with no perspective left
  // to apply. The texture coordinates can stay zero because Flat selects the untextured mode.
  return {static_cast<float>(x), static_cast<float>(y), 0.5f, 1.0f, colour, 0, 0.0f, 0.0f};
}

// The palette colour's own top byte is masked off first, or it would mix with the new alpha.
u32 WithAlpha(u8 color, u32 alpha) { return (Direct3DPaletteColor(color) & 0xFFFFFFu) | alpha << 24; }

void Flat(u32 blend) {
  Direct3DSetTextureMode(2);
  Direct3DSetFilterMode(1);
  Direct3DSetBlendMode(blend);
}

void Fan(i32 left, i32 top, i32 right, i32 bottom, u32 colour) {
  left = Clamp(left, gD3DScreenWidth);
  right = Clamp(right, gD3DScreenWidth);
  // A box wholly off one side collapses here: edges 700 and 800 both clamp to 639, and nothing is
  // drawn.
  if (left == right) return;
  top = Clamp(top, gD3DScreenHeight);
  bottom = Clamp(bottom, gD3DScreenHeight);
  if (top == bottom) return;
  if (bottom < top) ERROR_HALT(__LINE__);
  Flat(4);
  const D3DScreenVertex fan[4] = {At(left, top, colour), At(left, bottom, colour), At(right, bottom, colour),
                                  At(right, top, colour)};
  PlatD3DDrawPrimitive(gD3DDrawDevice, D3DPT_TRIANGLEFAN, fan, 4, 0);
}

void CheckOrdered(const GfxRect* rect) {
  if (!rect || rect->left > rect->right || rect->top > rect->bottom) ERROR_HALT(__LINE__);
}

}  // namespace

void Direct3DDrawFilledRect(i32 left, i32 top, i32 right, i32 bottom, u8 color, u32 blend) {
  // Blends 0, 1 and 2 are a quarter, a half and three quarters opaque; other values, such as the 5
  // passed for solid fills, give 255.
  const u32 alpha = blend == 0 ? 64 : blend == 1 ? 128 : blend == 2 ? 192 : 255;
  Fan(left, top, right, bottom, WithAlpha(color, alpha));
}

void Direct3DDrawFilledRectAlpha(i32 left, i32 top, i32 right, i32 bottom, u8 color, u8 alpha) {
  Fan(left, top, right, bottom, WithAlpha(color, alpha));
}

void Direct3DFillRectSolid(GfxRect* rect, u8 color) {
  CheckOrdered(rect);
  Direct3DDrawFilledRect(rect->left, rect->top, rect->right, rect->bottom, color, 5);
}

void Direct3DDrawDot(const GfxPoint* point, u8 size, u8 color) {
  if (!size) return;
  // The box reaches s pixels to each side of the point: size 1 covers one pixel, size 3 covers
  // five, from x - 2 up to the edge x + 3.
  const i32 s = size - 1;
  Direct3DDrawFilledRect(point->x - s, point->y - s, point->x + s + 1, point->y + s + 1, color, 5);
}

void Direct3DDrawLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 color, u8 alpha) {
  const i32 w = gD3DScreenWidth, h = gD3DScreenHeight;
  // Only a line with both ends beyond the same side is dropped; one that crosses a corner outside
  // the screen is still submitted.
  if ((x1 < 0 && x2 < 0) || (x1 >= w && x2 >= w) || (y1 < 0 && y2 < 0) || (y1 >= h && y2 >= h)) return;
  const u32 colour = alpha == 255 ? Direct3DPaletteColor(color) : WithAlpha(color, alpha);
  Flat(alpha == 255 ? 1 : 4);
  const D3DScreenVertex line[2] = {At(x1, y1, colour), At(x2, y2, colour)};
  // A line whose ends coincide has no length to rasterise, so it is sent as a single point.
  if (x1 == x2 && y1 == y2)
    PlatD3DDrawPrimitive(gD3DDrawDevice, D3DPT_POINTLIST, line, 1, 0);
  else
    PlatD3DDrawPrimitive(gD3DDrawDevice, D3DPT_LINELIST, line, 2, 0);
}

void Direct3DDrawDiamondFrame(const GfxRect* rect, u8 color) {
  CheckOrdered(rect);
  const i32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (!width || !height) return;
  // The four lines join the midpoints of the sides. Division drops the half: edges 10 and 15 give
  // a centre of 12.
  const i32 cx = rect->left + width / 2, cy = rect->top + height / 2;
  if (rect->right < 0 || rect->left > gD3DScreenWidth || rect->bottom < 0 || rect->top > gD3DScreenHeight) return;
  Direct3DDrawLine(cx, rect->top, rect->right, cy, color, 255);
  Direct3DDrawLine(rect->right, cy, cx, rect->bottom, color, 255);
  Direct3DDrawLine(cx, rect->bottom, rect->left, cy, color, 255);
  Direct3DDrawLine(rect->left, cy, cx, rect->top, color, 255);
}

void Direct3DDrawRectFrame(const GfxRect* rect, u8 color) {
  CheckOrdered(rect);
  // Clamping first puts a side that lies outside the screen onto the screen's edge, so a frame
  // partly outside still shows as closed.
  const i32 left = Clamp(rect->left, gD3DScreenWidth), right = Clamp(rect->right, gD3DScreenWidth);
  const i32 top = Clamp(rect->top, gD3DScreenHeight), bottom = Clamp(rect->bottom, gD3DScreenHeight);
  if (left == right || top == bottom) return;
  Direct3DDrawLine(left, top, right, top, color, 255);
  Direct3DDrawLine(right, top, right, bottom, color, 255);
  Direct3DDrawLine(right, bottom, left, bottom, color, 255);
  Direct3DDrawLine(left, bottom, left, top, color, 255);
}
