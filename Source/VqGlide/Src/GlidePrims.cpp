// The Glide renderer's untextured primitives, its debug text in a small
// fixed-pitch font of 8 x 16 glyph textures, the light-grid overlay and the
// perspective projection over a table of divisors.
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatDib.h"
#include "VqGlide/Src/GlideLocal.h"
#include "media/VqGfxGpu.h"

// Draws flat-coloured rectangles, lines and dots, debug text and a light-grid overlay through the
// gGr entry points, and projects map positions with one shared perspective record. Rectangles,
// frames and dots end in Fill or GlideDrawLine, which switch chroma keying off for the draw and on
// again afterwards. The text path has an order: GlideDebugFontCreate rasterises the glyphs,
// GlideDebugFontDownload gives them texture addresses, and GlideDebugPrintf then draws from those.
// The perspective table likewise has to be allocated before it is built.
GfxPerspective gGlidePerspective;

namespace {


u8* sgpbCharMapBase = nullptr;  // 96 glyphs of 8 x 16 bytes
i32 gAdvance[96];
u32 gGlyphAddress[96];
GlideVertex gGlyph[4];
GlideVertex gFan[4];

u8 gLightGrid[48 * 48 * 8];
const u8* gLightBlock = nullptr;
i32 gLightValues[2] = {};

constexpr auto Add = GfxAdd;
constexpr auto Sub = GfxSub;
constexpr auto Mul = GfxMul;

void Vertex(GlideVertex* v, i32 x, i32 y) {
  *v = GlideVertex{};
  v->x = static_cast<float>(x);
  v->y = static_cast<float>(y);
  v->q = 1.0f;
  v->color = 0xFF000000u;
}

// A rectangle of the constant colour at the alpha.
void Fill(i32 left, i32 top, i32 right, i32 bottom, u8 color, u8 alpha) {
  // Cutting to the screen comes first, so a rectangle wholly past one edge collapses to no width
  // or height and returns before the order check below. At width 640, left 650 and right 700 both
  // become 640.
  auto clamp = [](i32 v, i32 high) { return v < 0 ? 0 : v > high ? high : v; };
  left = clamp(left, gGlide.width);
  right = clamp(right, gGlide.width);
  top = clamp(top, gGlide.height);
  bottom = clamp(bottom, gGlide.height);
  if (left == right || top == bottom) return;
  if (bottom < top) ERROR_HALT(__LINE__);
  GlideSetColorMode(2);
  GlideSetAlphaMode(4);
  GlideChromakey(0);
  // The colour occupies the upper three bytes of the constant and the alpha the low byte, hence
  // the OR.
  gGr.grConstantColorValue(GlidePaletteColor(color) | alpha);
  Vertex(&gFan[0], left, top);
  Vertex(&gFan[1], left, bottom);
  Vertex(&gFan[2], right, bottom);
  Vertex(&gFan[3], right, top);
  gGr.grDrawVertexArrayContiguous(GR_TRIANGLE_FAN, 4, gFan, sizeof(GlideVertex));
  GlideChromakey(1);
}

// Takes the caller's line so that the halt reports the primitive that was misused. Equal edges
// pass, which leaves empty rectangles to the callers.
void CheckRect(const GfxRect* r, int line) {
  if (!r || r->left > r->right || r->top > r->bottom) ERROR_HALT(line);
}

// Returns the pen advance even when nothing is drawn, so unprintable characters and those left of
// the screen still take up their space. Past 640 it returns 0 and the pen stays put. It sets only
// the texture source; the colour, alpha and filter modes must already be set by GlideDebugPrintf.
i32 GlideDebugFontDrawChar(u32 c, i32 x, i32 y) {
  if (x > 640) return 0;
  const u32 g = c >= 32 && c <= 127 ? c - 32 : 0;
  if (x < 0 || c < 32 || c > 127 || !sgpbCharMapBase) return gAdvance[g];
  GlideVertex quad[4];
  std::memcpy(quad, gGlyph, sizeof(quad));
  quad[0].x = quad[1].x = static_cast<float>(x);
  quad[2].x = quad[3].x = static_cast<float>(x) + 8;
  quad[0].y = quad[3].y = static_cast<float>(y);
  quad[1].y = quad[2].y = static_cast<float>(y) + 16;
  // The larger side is given as a power of two, 16 = 2^4, and the aspect as -1 for a width half
  // the height, which makes the 8 x 16 glyph.
  GrTexInfo desc{4, 4, -1, GR_TEXFMT_P_8, nullptr};
  gGr.grTexSource(GR_TMU0, gGlyphAddress[g], GR_MIPMAPLEVELMASK_BOTH, &desc);
  gGr.grDrawVertexArrayContiguous(GR_TRIANGLE_FAN, 4, quad, sizeof(GlideVertex));
  return gAdvance[g];
}

}  // namespace

// ---- perspective ---------------------------------------------------------------------

void GlidePerspectiveInit() {
  // A repeated call keeps the existing table. This only allocates; GlidePerspectiveBuildTable
  // fills in the divisors and has to follow before anything is projected.
  if (!gGlidePerspective.table)
    gGlidePerspective.table = static_cast<i32*>(MEM_ALLOC(GFX_DEPTH_ENTRIES * sizeof(i32)));
}

void GlidePerspectiveBuildTable() { GfxPerspectiveBuildTable(&gGlidePerspective); }

void GlidePerspectiveFree() {
  if (gGlidePerspective.table) MEM_FREE(gGlidePerspective.table);
  // Clearing the pointer lets a later GlidePerspectiveInit allocate again and makes a second free
  // do nothing.
  gGlidePerspective.table = nullptr;
}

u32 GlideIsPerspectiveOn() {
  const FrontDisplaySettings* s = gGlide.settings;
  return s && s->perspectiveCapable ? s->perspectiveOn : 0;
}

void GlidePerspectiveSetCenter(i32 x, i32 y) {
  gGlidePerspective.centerX = x;
  gGlidePerspective.centerY = y;
}

void GlidePerspectiveProject(i32 x, i32 y, i32 z, i32* sx, i32* sy) {
  // The screen size is copied in at each projection, so a window made at another resolution takes
  // effect without a separate update.
  gGlidePerspective.width = gGlide.width;
  gGlidePerspective.height = gGlide.height;
  GfxPerspectiveProject(gGlidePerspective, x, y, z, sx, sy);
}

// The depth is ignored. The record goes in by pointer because the call also updates spriteScale,
// which stays in force until the next scaled projection or GlidePerspectiveResetScale.
i32 GlidePerspectiveProjectScaled(i32 x, i32 y, i32, i32* sx, i32* sy, u32 flag) {
  gGlidePerspective.width = gGlide.width;
  gGlidePerspective.height = gGlide.height;
  return GfxPerspectiveProjectScaled(&gGlidePerspective, x, y, sx, sy, flag);
}

void GlidePerspectiveResetScale() { gGlidePerspective.spriteScale = 256; }

// ---- primitives ----------------------------------------------------------------------

void GlideDrawFilledRect(i32 left, i32 top, i32 right, i32 bottom, u8 color, u32 blend) {
  // Blend values other than 0, 1 and 2 are opaque, which is why the solid fills below can pass 5.
  const u8 alpha = blend == 0 ? 0x40 : blend == 1 ? 0x80 : blend == 2 ? 0xC0 : 0xFF;
  Fill(left, top, right, bottom, color, alpha);
}

void GlideDrawFilledRectAlpha(i32 left, i32 top, i32 right, i32 bottom, u8 color, u8 alpha) {
  Fill(left, top, right, bottom, color, alpha);
}

void GlideDrawLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 color, u8 alpha) {
  const i32 w = gGlide.width, h = gGlide.height;
  // Rejects a line only when both ends lie beyond the same edge. One that passes outside a corner
  // still reaches the board.
  if ((x1 < 0 && x2 < 0) || (x1 > w && x2 > w) || (y1 < 0 && y2 < 0) || (y1 > h && y2 > h)) return;
  u32 constant = GlidePaletteColor(color);
  GlideSetColorMode(2);
  // An opaque line takes another alpha mode and leaves the constant's low byte as the palette gave
  // it; only a blended line puts its alpha there.
  if (alpha == 0xFF) {
    GlideSetAlphaMode(1);
  } else {
    GlideSetAlphaMode(4);
    constant |= alpha;
  }
  GlideChromakey(0);
  gGr.grConstantColorValue(constant);
  GlideVertex a, b;
  Vertex(&a, x1, y1);
  Vertex(&b, x2, y2);
  // A line with equal ends has no length to rasterise, so it is drawn as a point.
  if (x1 == x2 && y1 == y2)
    gGr.grDrawPoint(&a);
  else
    gGr.grDrawLine(&a, &b);
  GlideChromakey(1);
}

void GlideDrawDiamondFrame(const GfxRect* r, u8 color) {
  CheckRect(r, __LINE__);
  const i32 width = r->right - r->left, height = r->bottom - r->top;
  if (width == 0 || height == 0) return;
  if (r->right < 0 || r->left > gGlide.width || r->bottom < 0 || r->top > gGlide.height) return;
  // Halves round down: a width of 5 puts the top and bottom corners at left + 2.
  const i32 mx = r->left + width / 2, my = r->top + height / 2;
  GlideDrawLine(mx, r->top, r->right, my, color, 0xFF);
  GlideDrawLine(r->right, my, mx, r->bottom, color, 0xFF);
  GlideDrawLine(mx, r->bottom, r->left, my, color, 0xFF);
  GlideDrawLine(r->left, my, mx, r->top, color, 0xFF);
}

void GlideDrawRectFrame(const GfxRect* r, u8 color) {
  CheckRect(r, __LINE__);
  auto clamp = [](i32 v, i32 high) { return v < 0 ? 0 : v > high ? high : v; };
  // Clamps to the last pixel rather than to the size, so an edge beyond the screen is drawn along
  // its border: right 700 becomes 639 at width 640. A frame wholly outside collapses and is
  // dropped below.
  const i32 left = clamp(r->left, gGlide.width - 1), right = clamp(r->right, gGlide.width - 1);
  const i32 top = clamp(r->top, gGlide.height - 1), bottom = clamp(r->bottom, gGlide.height - 1);
  if (left == right || top == bottom) return;
  GlideDrawLine(left, top, right, top, color, 0xFF);
  GlideDrawLine(right, top, right, bottom, color, 0xFF);
  GlideDrawLine(right, bottom, left, bottom, color, 0xFF);
  GlideDrawLine(left, bottom, left, top, color, 0xFF);
}

void GlideFillRectSolid(GfxRect* r, u8 color) {
  CheckRect(r, __LINE__);
  GlideDrawFilledRect(r->left, r->top, r->right, r->bottom, color, 5);
}

void GlideDrawDot(const GfxPoint* p, u8 size, u8 color) {
  if (!p) ERROR_HALT(__LINE__);
  if (size == 0) return;
  // Size n gives a square of 2n - 1 pixels centred on the point. Size 3 at x = 30 runs from 28 up
  // to, not including, 33.
  const i32 s = size - 1;
  GlideDrawFilledRect(Sub(p->x, s), Sub(p->y, s), Add(Add(p->x, s), 1), Add(Add(p->y, s), 1), color, 5);
}

void GlideClearScreen(u32) { gGr.grBufferClear(0, 0, 0); }

void GlideDrawRawBlock(i32, i32) {}

void GlideDebugDrawLightGrid(const u8* lights, const u8* grid, i32 a, i32 b) {
  gLightBlock = lights;
  gLightValues[0] = a;
  gLightValues[1] = b;
  // Without a grid the call ends before any board state is touched.
  if (!grid) return;
  // Copies 48 * 48 * 8 = 18432 bytes, so the caller's grid has to be at least that large.
  std::memcpy(gLightGrid, grid, sizeof(gLightGrid));
  GlideSetColorMode(2);
  GlideChromakey(0);
  // The eight dots form a small diamond with rows of 2, 4 and 2. At the cell steps used below the
  // diamonds interlock without gaps or overlaps.
  static const i32 kDots[8][2] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}};
  for (i32 r = 0; r < 48; ++r)
    for (i32 c = 0; c < 48; ++c) {
      const u8* e = gLightGrid + (r * 48 + c) * 8;
      u32 constant = 0;
      // The middle cell keeps the constant 0 and shows as black, marking the centre of the grid.
      if (!(r == 24 && c == 24)) {
        const u32 l = e[4];
        // Byte 4 scales the three colour bytes: 200 at a light of 128 gives 200 * 128 >> 8 = 100.
        constant = ((e[5] * l) >> 8) << 24 | ((e[6] * l) >> 8) << 16 | ((e[7] * l) >> 8) << 8;
      }
      gGr.grConstantColorValue(constant);
      // A column step moves 2 right and 2 down, a row step 2 left and 2 down. Cell 0, 0 lands at
      // 100, 100 and the centre at 100, 196.
      const i32 x = 100 + 2 * c - 2 * r, y = 2 * (r + c + 50);
      for (const auto& d : kDots) {
        GlideVertex v;
        Vertex(&v, x + d[0], y + d[1]);
        gGr.grDrawPoint(&v);
      }
    }
  GlideSetColorMode(1);
  GlideChromakey(1);
}

// ---- debug font --------------------------------------------------------------------------

void GlideDebugFontCreate() {
  // A second create without a destroy between would lose the first glyph buffer, so it halts.
  if (sgpbCharMapBase) ERROR_HALT(__LINE__);
  PlatFont* font = PlatFontCreate("Courier", 10, 400, 1);
  sgpbCharMapBase = static_cast<u8*>(MEM_ALLOC(96 * 128));
  std::memset(sgpbCharMapBase, 0, 96 * 128);
  for (u32 g = 0; g < 96; ++g) {
    const char text[2] = {static_cast<char>(32 + g), 0};
    PlatFontDrawText(font, sgpbCharMapBase + g * 128, 8, 16, 8, PlatRect{0, 0, 8, 16}, text, 0xFF);
    gAdvance[g] = static_cast<i32>(PLAT_FONT_CELL_WIDTH);
  }
  PlatFontDestroy(font);
  // Texture coordinates span 256 along the longer side whatever the texel count, so the 16 rows
  // cover 0 to 256 and the 8 columns 0 to 128.
  const float st[4][2] = {{0, 0}, {0, 256}, {128, 256}, {128, 0}};
  for (int v = 0; v < 4; ++v) {
    gGlyph[v] = GlideVertex{};
    gGlyph[v].color = 0xFFFFFFFFu;
    gGlyph[v].q = 1.0f;
    gGlyph[v].s = st[v][0];
    gGlyph[v].t = st[v][1];
  }
}

u32 GlideDebugFontDownload(u32 start, u32 alignment) {
  const u32 block = GlideAlignBlock(128, alignment);
  const u32 base = GlideAlignBlock(start, alignment);
  u8 staging[128];
  for (u32 g = 0; g < 96; ++g) {
    // Addresses are assigned even when no glyphs exist, so the space reported to the caller is the
    // same with or without the font.
    gGlyphAddress[g] = base + g * block;
    if (!sgpbCharMapBase) continue;
    std::memcpy(staging, sgpbCharMapBase + g * 128, 128);
    GrTexInfo desc{4, 4, -1, GR_TEXFMT_P_8, staging};
    gGr.grTexDownloadMipMap(GR_TMU0, gGlyphAddress[g], GR_MIPMAPLEVELMASK_BOTH, &desc);
  }
  return 96 * block;
}

void GlideDebugFontDestroy() {
  if (sgpbCharMapBase) MEM_FREE(sgpbCharMapBase);
  sgpbCharMapBase = nullptr;
}

void GlideDebugPrintf(i32 x, i32 y, const char* format, va_list args) {
  if (!format) return;
  char text[512];
  // Text beyond 511 characters is cut, and the buffer is still terminated.
  std::vsnprintf(text, sizeof(text), format, args);
  GlideSetColorMode(1);
  GlideSetAlphaMode(1);
  GlideSetFilterMode(1);
  GlideSetTextureUnit(0);
  i32 pen = x;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      // A line feed returns to the starting x and moves down 12, less than the 16 rows of a glyph
      // cell.
      pen = x;
      y = Add(y, 12);
      continue;
    }
    pen = Add(pen, GlideDebugFontDrawChar(static_cast<u8>(*p), pen, y));
  }
}
