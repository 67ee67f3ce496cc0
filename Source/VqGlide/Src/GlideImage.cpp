// The Glide renderer's images, shadows, outlines, tiles, walls and floor
// blocks: frames decoded into 8-bit textures held in the sprite caches, tile
// blocks in the subtile cache and floor tiles in the floor cache, each drawn
// as a quad, fan or strip whose vertex colours carry the light.
#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqGlide/Src/GlideLocal.h"
#include "media/VqCMPSprite.h"
#include "media/VqCMPTileCache.h"

namespace {

// Draws an image by filling a SpriteInfo, sizing a texture for it, binding that texture from a
// sprite cache (decoded and downloaded on a miss) and sending a quad. Functions that show part of
// a frame trim the SpriteInfo after binding, because its size decides the texture. Tiles go block
// by block: bind the block's texture, place and light its vertices, draw. Vertex arrays and
// decoding buffers are shared scratch, so GlideSpriteInit and GlideTileInit must run before
// drawing. The constant is the 256 by 256 bytes of the largest sprite texture.
constexpr u32 kDecompressionBufferSize = 65536;

// Carried through one draw: GlideSpritePrepare fills the frame's size and offsets,
// GlideSpriteSizeTexture the rest. The s and t members are fractions of the texture, which Scales
// turns into Glide's coordinates.
struct SpriteInfo {
  CelContext* ptCelContext;
  i32 width, height;
  i32 offsetX, offsetY;
  i32 textureWidth, textureHeight;
  i32 nTexSize;
  float s0, s1, t0, t1;
  // The power of two of the texture's longer side, 3 for 8 up to 8 for 256.
  i32 lod;
  // The power of two between the sides: positive when wide, negative when tall, within -3 to 3.
  i32 aspect;
};

u8* sgpbDecompressionBuffer = nullptr;
u8* sgpbHighlightBuffer = nullptr;
u8* gSubtileBuffer = nullptr;
u8* gFloorBuffer = nullptr;

// Scratch corners that image and flat tile draws overwrite, so nothing here outlives the draw that
// set it.
GlideVertex gQuad[4];
GlideVertex gSubtileTemplate[4];
// Five rows of three vertices for one projected 32 by 32 block.
GlideVertex gGrid[15];
// Six rows of six vertices, one for each entry of the light grid that GlideDrawFloorBlock
// receives.
GlideVertex gFloorGrid[36];
// The floor grid's texture coordinates: [0] each vertex on its texel corner,
// [1] the border vertices one texel inside the diamond.
float gFloorSt[2][36][2];
void* gStripA[10];
void* gStripB[10];
void* gFloorStrips[5][12];
void* gFloorCorners[4];


constexpr auto Add = GfxAdd;
constexpr auto Sub = GfxSub;
constexpr auto Mul = GfxMul;

// The same level is given as smallest and largest, so the texture has a single mipmap level.
GrTexInfo Description(i32 lod, i32 aspect, void* data) { return GrTexInfo{lod, lod, aspect, GR_TEXFMT_P_8, data}; }

const u8* Table(u32 n) { return n < COLOR_TABLE_COUNT ? gGlide.colorTables[n] : nullptr; }

void LogTileOnce(const TileHandle* tile, const char* what, i64 value) { GfxLogTileOnce("Glide", tile, what, value); }

// ---- sprites -----------------------------------------------------------------------------

u32 GlideSpritePrepare(CelContext* cel, SpriteInfo* info) {
  // The frame pointer is read after this call, which loads the cel; a failed load makes the caller
  // draw nothing.
  if (!VqCMPLoadCelContext(cel, 0, 1)) return 0;
  if (!cel->pFrame) ERROR_HALT(__LINE__);
  const CelFrame* f = cel->pFrame;
  *info = SpriteInfo{};
  info->ptCelContext = cel;
  info->width = static_cast<i32>(VqCMPCelGetWidth(f));
  info->offsetX = VqCMPCelGetOffsetX(f);
  info->height = static_cast<i32>(VqCMPCelGetHeight(f));
  info->offsetY = VqCMPCelGetOffsetY(f);
  return 1;
}

// Rounds up to a power of two from 8 to 256, so 65 gives 128. A frame longer than 256 still gets
// 256.
i32 Side(i32 n) { return n > 128 ? 256 : n > 64 ? 128 : n > 32 ? 64 : n > 16 ? 32 : n > 8 ? 16 : 8; }
i32 Lod(i32 side) { return side == 256 ? 8 : side == 128 ? 7 : side == 64 ? 6 : side == 32 ? 5 : side == 16 ? 4 : 3; }

// Picks the power-of-two sides, then limits their ratio to 8:1 by enlarging the short one. A 200
// by 6 frame starts as 256 by 8; k stops at 3, so the texture becomes 256 by 32 with lod 8 and
// aspect 3.
void GlideSpriteSizeTexture(SpriteInfo* info) {
  i32 w = Side(info->width), h = Side(info->height);
  info->lod = Lod(w > h ? w : h);
  if (w == h) {
    info->aspect = 0;
  } else if (w < h) {
    i32 k = 0;
    while (k < 3 && (w << (k + 1)) <= h) ++k;
    w = h >> k;
    info->aspect = -k;
  } else {
    i32 k = 0;
    while (k < 3 && (h << (k + 1)) <= w) ++k;
    h = w >> k;
    info->aspect = k;
  }
  info->textureWidth = w;
  info->textureHeight = h;
  info->nTexSize = w * h;
  // Flat drawing maps just the frame, which sits at the left and bottom of the texture: 20 rows in
  // a 32-row texture give t0 = 0.375 and t1 = 1. Perspective drawing maps the whole texture, and
  // the quad then takes the texture's size too.
  if (!GlideIsPerspectiveOn()) {
    info->s0 = 0.0f;
    info->s1 = static_cast<float>(info->width) / static_cast<float>(w);
    info->t0 = 1.0f - static_cast<float>(info->height) / static_cast<float>(h);
    info->t1 = 1.0f;
  } else {
    info->s0 = 0.0f;
    info->s1 = 1.0f;
    info->t0 = 0.0f;
    info->t1 = 1.0f;
  }
}

// Glide's coordinates reach 256 along the longer side and proportionally less along the other,
// whatever the texture's real size. Aspect 3 gives 256 by 32. The aspect must lie within -3 to 3,
// as it indexes the tables.
void Scales(i32 aspect, float* s, float* t) {
  static const float kS[7] = {32, 64, 128, 256, 256, 256, 256};
  static const float kT[7] = {256, 256, 256, 256, 128, 64, 32};
  *s = kS[aspect + 3];
  *t = kT[aspect + 3];
}

// The frame decoded into the buffer by texture mode: the frame's left column
// at column 0 and its bottom row at the texture's last row, within the
// texture whatever the frame's size.
const u8* Decode(const SpriteInfo* info, u8* buffer, u32 mode, const u8* remap, u8 outline) {
  // Mode 3 works through the second buffer, so that one must exist and hold the texture as well.
  if (mode == 3 && (!sgpbHighlightBuffer || info->nTexSize > static_cast<i32>(kDecompressionBufferSize)))
    ERROR_HALT(__LINE__);
  const GfxSpriteTexture t{info->offsetX, info->offsetY, info->textureWidth, info->textureHeight};
  return GfxDecodeSpriteTexture(info->ptCelContext, t, mode, mode == 1 || mode == 2 ? remap : nullptr, outline,
                                Table(COLOR_TABLE_BRIGHTEN), buffer, sgpbHighlightBuffer);
}

// Makes the frame's texture current, building it when the slot has none or has one made with
// another remap table. The slot entry holds the cache number in its low half and the block in its
// high half, counted from 1, so 0 means no block. Returns 0 without binding if the texture fits no
// cache.
u32 GlideSpriteBindTexture(SpriteInfo* info, std::uintptr_t key, u8 outline, u32 mode) {
  const CelFrame* f = info->ptCelContext->pFrame;
  if (!f) ERROR_HALT(__LINE__);
  CelFrameSlot* slot = VqCMPCelGetFrameSlot(f);
  if (!slot) ERROR_HALT(__LINE__);
  // Shadows (mode 4) share the entry of mode 1, so an image and its shadow take one cache block.
  const u32 row = mode == 4 ? 1 : mode;
  u64& entry = slot->entries[row];
  u32 number = static_cast<u32>(entry & 0xFFFFFFFFu);
  i32 block = static_cast<i32>(entry >> 32);
  if (number == 0) {
    if (info->nTexSize <= 4096)
      number = SPRITE_CACHE_SMALL;
    else if (info->nTexSize <= 16384)
      number = SPRITE_CACHE_MEDIUM;
    else if (info->nTexSize <= 65536)
      number = SPRITE_CACHE_LARGE;
    else
      return 0;
  }
  if (number > 3) ERROR_HALT(__LINE__);
  TextureCache& cache = gtSpriteCaches[number];
  const i32 unit = gGlide.spriteUnit[number];
  GrTexInfo desc = Description(info->lod, info->aspect, nullptr);
  // A block already assigned is checked against its cache before it indexes the items.
  if (block != 0) {
    if (block < 1 || block > cache.nMaxNumItems) ERROR_HALT(__LINE__);
    TextureCacheItem& item = cache.tItems[block - 1];
    // The key is the remap table's address, not its contents. A shadow accepts the texture
    // whatever its key. On a mismatch the code falls through and decodes again into the same
    // block.
    if (item.key == key || mode == 4) {
      CacheTouch(&cache, block);
      gGr.grTexSource(unit, item.address, GR_MIPMAPLEVELMASK_BOTH, &desc);
      GlideSetTextureUnit(unit);
      return 1;
    }
  } else {
    block = CacheAllocate(&cache);
    if (block < 1 || block > cache.nMaxNumItems) ERROR_HALT(__LINE__);
    // The shift binds tighter than the OR: cache 3 and block 5 store 0x0000000500000003.
    entry = number | static_cast<u64>(static_cast<u32>(block)) << 32;
  }
  TextureCacheItem& item = cache.tItems[block - 1];
  // The owner and row tie the block back to the slot entry that names it, and the key is what the
  // next bind compares.
  item.owner = slot;
  item.row = row;
  item.key = key;
  if (!sgpbDecompressionBuffer || info->nTexSize > static_cast<i32>(kDecompressionBufferSize)) ERROR_HALT(__LINE__);
  // The key doubles as the remap pointer here; Decode passes it on in modes 1 and 2 and gives null
  // in the others.
  desc.data = const_cast<u8*>(Decode(info, sgpbDecompressionBuffer, mode, reinterpret_cast<const u8*>(key), outline));
  gGr.grTexDownloadMipMap(unit, item.address, GR_MIPMAPLEVELMASK_BOTH, &desc);
  desc.data = nullptr;
  gGr.grTexSource(unit, item.address, GR_MIPMAPLEVELMASK_BOTH, &desc);
  GlideSetTextureUnit(unit);
  return 1;
}

u8 gConstantAlpha = 0;

void ConstantAlpha(u8 alpha) {
  gConstantAlpha = alpha;
  gGr.grConstantColorValue(alpha);
}

// 0xFF is opaque; any other byte blends at that alpha.
void SetAlphaByte(u8 alpha) {
  if (alpha == 0xFF) {
    GlideSetAlphaMode(1);
  } else {
    GlideSetAlphaMode(4);
    ConstantAlpha(alpha);
  }
}

// Shadows and blended tiles sit at 3/4 with the blended-shadows setting.
void SetShadowAlpha() {
  // Without settings the shadow is drawn opaque.
  if (gGlide.settings && gGlide.settings->blendedShadows) {
    GlideSetAlphaMode(4);
    ConstantAlpha(0xC0);
  } else {
    GlideSetAlphaMode(1);
  }
}

// Cases 0 to 2 blend at about a quarter, a half and three quarters. The blended cases turn
// dithering off, and GlideDrawSpriteQuad turns it on again after its draw.
void GlideSetBlendMode(u32 blend) {
  switch (blend) {
    case 0: GlideSetAlphaMode(4); ConstantAlpha(0x40); gGr.grDitherMode(GR_DITHER_DISABLE); break;
    case 1: GlideSetAlphaMode(4); ConstantAlpha(0x80); gGr.grDitherMode(GR_DITHER_DISABLE); break;
    case 2: GlideSetAlphaMode(4); ConstantAlpha(0xC0); gGr.grDitherMode(GR_DITHER_DISABLE); break;
    case 3: GlideSetAlphaMode(2); ConstantAlpha(0xFF); gGr.grDitherMode(GR_DITHER_DISABLE); break;
    case 4: GlideSetAlphaMode(3); ConstantAlpha(0xFF); gGr.grDitherMode(GR_DITHER_DISABLE); break;
    // Sets no alpha of its own, so the constant value from the last ConstantAlpha call applies.
    case 6: GlideSetAlphaMode(4); gGr.grDitherMode(GR_DITHER_DISABLE); break;
    default: GlideSetAlphaMode(1); break;  // 5, 7 and any other: opaque
  }
}

// Index 0 without an outline means the light's colour. Otherwise the index picks three bytes, red,
// green and blue, from the text colour table: index 3 reads bytes 9 to 11. An index above 12 or a
// missing table gives white.
u32 QuadColor(u32 index, u32 light, u32 outline) {
  if (index == 0 && !outline) {
    GlideVertex v{};
    GlideVertexColorFromLight(&v, light);
    return v.color;
  }
  const u8* colors = Table(COLOR_TABLE_TEXT_COLORS);
  if (!colors || index > 12) return 0xFFFFFFFFu;
  return 0xFF000000u + colors[index * 3] * 65536u + colors[index * 3 + 1] * 256u + colors[index * 3 + 2];
}

// Wide enough for any offsets a file holds.
i64 Scaled(i64 v) { return v * gGlidePerspective.spriteScale / 256; }

void SetVertex(GlideVertex* v, float x, float y, float s, float t, u32 color) {
  v->x = x;
  v->y = y;
  v->q = 1.0f;
  v->s = s;
  v->t = t;
  v->color = color;
}

// The quad's rows end on the anchor's line: the frame's bottom row lies at
// y + offset y, as the frame's anchor has it and the software renderers draw it.
constexpr i32 kBottomRowOnAnchor = 1;

// Draws the part of the texture that s0 to t1 select, at the size the SpriteInfo holds. Callers
// that show part of a frame change both together, so that a texel still covers a pixel.
void GlideDrawSpriteQuad(const SpriteInfo* info, u32 index, i32 x, i32 y, u32 light, u32 outline) {
  GlideSetColorMode(1);
  GlideSetFilterMode(1);
  const u32 color = QuadColor(index, light, outline);
  float ss, ts;
  Scales(info->aspect, &ss, &ts);
  const float sA = info->s0 * ss, sB = info->s1 * ss, tA = info->t0 * ts, tB = info->t1 * ts;
  const bool perspective = GlideIsPerspectiveOn() != 0;
  // This must match the choice in GlideSpriteSizeTexture: the whole texture in perspective, the
  // frame alone otherwise.
  i64 w = perspective ? info->textureWidth : info->width, h = perspective ? info->textureHeight : info->height;
  i64 dx = info->offsetX, dy = static_cast<i64>(info->offsetY) - h;
  // Offsets and size are scaled together, so the image shrinks or grows around its anchor.
  if (perspective && gGlidePerspective.spriteScale != 256) {
    dx = Scaled(dx);
    dy = Scaled(dy);
    w = Scaled(w);
    h = Scaled(h);
  }
  const float X0 = static_cast<float>(x + dx), X1 = X0 + static_cast<float>(w);
  // With y = 100, offset 0 and 10 rows, Y0 is 91 and Y1 is 101, which covers rows 91 to 100.
  const float Y0 = static_cast<float>(y + dy + kBottomRowOnAnchor), Y1 = Y0 + static_cast<float>(h);
  SetVertex(&gQuad[0], X0, Y0, sA, tA, color);
  SetVertex(&gQuad[1], X0, Y1, sA, tB, color);
  SetVertex(&gQuad[2], X1, Y1, sB, tB, color);
  SetVertex(&gQuad[3], X1, Y0, sB, tA, color);
  gGr.grDrawVertexArrayContiguous(GR_TRIANGLE_FAN, 4, gQuad, sizeof(GlideVertex));
  gGr.grDitherMode(GR_DITHER_4x4);
}

// Sums are 64-bit because offsets come from the file. The left, right and lower limits are a pixel
// loose, so a frame that just touches an edge is still drawn: at width 640, a left of 640 passes.
bool OffScreen(const SpriteInfo& s, i32 x, i32 y) {
  const i64 left = static_cast<i64>(x) + s.offsetX, bottom = static_cast<i64>(y) + s.offsetY;
  return left > gGlide.width || left + s.width < 0 || bottom < 0 || bottom - s.height >= gGlide.height;
}

// Columns and rows of a frame left inside a clip rectangle; false when none.
struct Clip {
  i32 skipLeft, columns, skipBottom, rows;
};

// Works on the frame's own size, with L its left column and B its bottom row on screen. The
// rectangle is first cut to the screen. The result is measured in frame pixels, which the caller
// turns into texture coordinates.
bool GlideClipSprite(const SpriteInfo& s, i32 x, i32 y, const GfxClipRect& r, Clip* out) {
  const i64 L = static_cast<i64>(x) + s.offsetX, B = static_cast<i64>(y) + s.offsetY;
  const i64 cl = r.left > 0 ? r.left : 0, cr = r.right < gGlide.width ? r.right : gGlide.width;
  if (cl > cr || L >= cr || L + s.width < cl) return false;
  // The first visible row lies two below the rectangle's top.
  const i64 top = static_cast<i64>(r.top) + 2;
  const i64 ct = top > 0 ? top : 0, cb = r.bottom < gGlide.height ? r.bottom : gGlide.height;
  if (ct > cb || B < ct || B - s.height > cb) return false;
  // A frame 20 wide at L = -5 skips 5 columns and keeps 15; at L = 630 with cr = 640 it skips none
  // and keeps 10.
  const i64 skipLeft = L < cl ? cl - L : 0;
  const i64 columns = L + s.width < cr ? s.width - skipLeft : cr - skipLeft - L;
  const i64 skipBottom = B > cb ? B - cb - 1 : 0;
  // For a rectangle from 10 to 100, a frame of 100 rows with B = 105 skips 4 rows and keeps 105 -
  // 4 - 12 + 1 = 90, screen rows 12 to 101.
  const i64 rows = B - s.height >= ct ? s.height - skipBottom : B - skipBottom - ct + 1;
  // A frame of no rows, or one clipped to none, has nothing to draw.
  if (rows <= 0 || columns <= 0) {
    static bool logged = false;
    if (!logged) LogPrintf("Glide: a clipped image kept %lld rows and %lld columns, not drawn",
                           static_cast<long long>(rows), static_cast<long long>(columns));
    logged = true;
    return false;
  }
  *out = Clip{static_cast<i32>(skipLeft), static_cast<i32>(columns), static_cast<i32>(skipBottom), static_cast<i32>(rows)};
  return true;
}

// ---- tiles -------------------------------------------------------------------------------

struct ViewRect {
  // The shift is added to projected x positions after they have been tested against the rectangle.
  i32 left, top, right, bottom, shift;
};

// The area tile blocks must touch, leaving out the bottom 47 rows. Shift 1 confines drawing to the
// left half of the screen and shift 2 to the right half.
ViewRect GlideTileViewRect(u32 shift, bool projected) {
  ViewRect r{0, 0, gGlide.width, gGlide.height - 47, 0};
  if (!projected) {
    // Flat blocks are tested by their bottom left corner, so the limits reach one 32-pixel block
    // further down and left to keep partly visible blocks.
    r.bottom += 32;
    r.left = -32;
    if (shift == 1) r.right = gGlide.width - gGlide.width / 2;
    if (shift == 2) r.left = gGlide.width / 2 - 32;
    return r;
  }
  // At width 640 and shift 1, points from 160 to 479 pass and then move 160 left, to fill 0 to
  // 319. Shift 2 moves the same strip right, to 320 to 639.
  const i32 q = gGlide.width / 4;
  if (shift == 1) r.shift = -q;
  if (shift == 2) r.shift = q;
  if (shift == 1 || shift == 2) {
    r.left += q;
    r.right -= q;
  }
  return r;
}

bool Inside(const ViewRect& r, i64 x, i64 y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void GlideDecodeFloorTile(TileHandle* tile, u8* out) { GfxDecodeFloorTile("Glide", tile, out, 256, 128); }

constexpr auto WallBlock = GfxIsWallBlock;

// The texture of a cache's block that a record's 16-bit index names, on TMU
// 0: built by decode into buffer and downloaded when the index names none.
template <class Decode>
void BindCached(TextureCache* cache, u8* indexWord, void* owner, GrTexInfo desc, u8* buffer, Decode decode) {
  // The index counts blocks from 1, and 0 means no texture yet. It is read back as signed 16-bit,
  // so a cache's block numbers have to stay below 32768.
  const i16 index = static_cast<i16>(KLoad16(indexWord));
  if (index < 0) ERROR_HALT(__LINE__);
  i32 got = index;
  if (index == 0) {
    decode();
    got = CacheAllocate(cache);
    if (got - 1 < 0 || got - 1 >= cache->nMaxNumItems) ERROR_HALT(__LINE__);
    // Written into the tile's own record, so the next bind finds the block without decoding.
    KStore16(indexWord, static_cast<u16>(got));
    cache->tItems[got - 1].owner = owner;
    desc.data = buffer;
    gGr.grTexDownloadMipMap(GR_TMU0, cache->tItems[got - 1].address, GR_MIPMAPLEVELMASK_BOTH, &desc);
    desc.data = nullptr;
  } else {
    CacheTouch(cache, index);
  }
  gGr.grTexSource(GR_TMU0, cache->tItems[got - 1].address, GR_MIPMAPLEVELMASK_BOTH, &desc);
  GlideSetTextureUnit(0);
}

void GlideBindSubtile(TileHandle* tile, const u8* blockRecord) {
  // The constness is dropped because the cache index is stored inside the block record.
  u8* block = const_cast<u8*>(blockRecord);
  BindCached(&gtSubtileCache, block + BLOCK_CACHE_INDEX, block, Description(5, 0, nullptr), gSubtileBuffer, [&] {
    // A block whose runs are bad is logged, and whatever was decoded is still cached and drawn.
    if (!GfxDecodeSubtile(VqCMPTileGetBlockData(tile, block), KLoad16(block + BLOCK_LENGTH), gSubtileBuffer))
      LogTileOnce(tile, "a block's runs end past the block at x", static_cast<i16>(KLoad16(block + BLOCK_X)));
  });
}

u32 GlideBindFloorTile(TileHandle* tile) {
  // The tile's data must be loaded before its record is read for the cache index.
  if (!VqCMPGetTileData(tile)) return 0;
  BindCached(&gtFloorCache, tile->record + TILE_CACHE_INDEX, tile, Description(8, 1, nullptr), gFloorBuffer,
             [&] { GlideDecodeFloorTile(tile, gFloorBuffer); });
  return 1;
}

// Draws the wall blocks as unscaled 32 by 32 quads. With lights the colour runs across each block;
// without them the single level applies. Returns 1 if at least one block was drawn.
u32 GlideDrawTileFlat(TileHandle* tile, i32 x, i32 y, u32 level, u32 shift, const u32* lights) {
  const ViewRect r = GlideTileViewRect(shift, false);
  u32 drawn = 0;
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* b = VqCMPTileGetBlock(tile, i);
    if (!WallBlock(b)) continue;
    const i32 bx = static_cast<i16>(KLoad16(b + BLOCK_X)), by = static_cast<i16>(KLoad16(b + BLOCK_Y));
    // Y is the block's bottom edge: with y = 100 and a block y of -96 it is 36, so the block
    // covers rows 4 to 35.
    const i64 X = static_cast<i64>(x) + bx, Y = static_cast<i64>(y) + 32 + by;
    if (!(X >= r.left && X < r.right && Y >= 0 && Y < r.bottom)) continue;
    GlideBindSubtile(tile, b);
    const float fx = static_cast<float>(X), fy = static_cast<float>(Y);
    // Copying the template restores texture coordinates and q, since image draws leave their own
    // in gQuad.
    for (int v = 0; v < 4; ++v) gQuad[v] = gSubtileTemplate[v];
    gQuad[0].x = fx, gQuad[0].y = fy - 32;
    gQuad[1].x = fx, gQuad[1].y = fy;
    gQuad[2].x = fx + 32, gQuad[2].y = fy;
    gQuad[3].x = fx + 32, gQuad[3].y = fy - 32;
    if (lights) {
      // Blocks outside the five columns read the nearest edge's lights.
      i32 c = bx >> 5;
      // The clamp keeps c + 1 at 5 or less, so lights must hold six entries. Adjoining blocks
      // share the light on their common edge, which hides the seam.
      c = c < 0 ? 0 : c > 4 ? 4 : c;
      GlideVertexColorFromLight(&gQuad[0], lights[c]);
      GlideVertexColorFromLight(&gQuad[1], lights[c]);
      GlideVertexColorFromLight(&gQuad[2], lights[c + 1]);
      GlideVertexColorFromLight(&gQuad[3], lights[c + 1]);
    } else {
      for (int v = 0; v < 4; ++v) GlideVertexColorFromLevel(&gQuad[v], level);
    }
    gGr.grDrawVertexArrayContiguous(GR_TRIANGLE_FAN, 4, gQuad, sizeof(GlideVertex));
    drawn = 1;
  }
  return drawn;
}

void Project(i32 x, i32 y, i32 z, i32 shift, GlideVertex* v) {
  // The view shift is added after projection, in 64 bits, so it moves the picture sideways without
  // changing its perspective.
  i32 sx = 0, sy = 0;
  GlidePerspectiveProject(x, y, z, &sx, &sy);
  v->x = static_cast<float>(static_cast<i64>(sx) + shift);
  v->y = static_cast<float>(sy);
}

void DrawGridStrips() {
  gGr.grDrawVertexArray(GR_TRIANGLE_STRIP, 10, gStripA);
  gGr.grDrawVertexArray(GR_TRIANGLE_STRIP, 10, gStripB);
}

// Lays a tile's blocks flat on the ground and projects them. Positions are in units of 65536: a
// block to the right is (1, -1) away and a block further down is (2, 2).
u32 GlideDrawTilePerspective(TileHandle* tile, i32 x, i32 y, u32 level, u32 shift) {
  const ViewRect r = GlideTileViewRect(shift, true);
  const i32 X = Mul(x, 8192), Y = Mul(y, 8192);
  u32 drawn = 0;
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* b = VqCMPTileGetBlock(tile, i);
    if (!WallBlock(b)) continue;
    // The block's column and row in the tile: x = 64 gives column 2, y = -64 gives row 1.
    const i32 c = static_cast<i16>(KLoad16(b + BLOCK_X)) >> 5, rr = (static_cast<i16>(KLoad16(b + BLOCK_Y)) + 96) >> 5;
    // For column 2 and row 1, bx is X + 4 * 65536 - 229376 = X + 32768, and by is Y + 98304.
    const i32 bx = Add(Add(X, Mul(c + 2 * rr, 65536)), -229376), by = Add(Add(Y, Mul(2 * rr - c, 65536)), 98304);
    const i32 corners[4][2] = {{0, 0}, {2, 2}, {3, 1}, {1, -1}};
    bool visible = false;
    // The corners are projected without the view shift, as the rectangle expects, and a block with
    // none inside is skipped before it takes a cache block.
    for (const auto& k : corners) {
      i32 sx, sy;
      GlidePerspectiveProject(Add(bx, Mul(k[0], 65536)), Add(by, Mul(k[1], 65536)), 0, &sx, &sy);
      if (Inside(r, sx, sy)) visible = true;
    }
    if (!visible) continue;
    GlideBindSubtile(tile, b);
    // Sixteen small triangles in place of two: q is 1 at each vertex, so the texture is not
    // corrected for depth inside a triangle, and small ones keep it close to the true projection.
    // Four row steps span (2, 2) and two column steps (1, -1).
    for (i32 gr = 0; gr < 5; ++gr)
      for (i32 gc = 0; gc < 3; ++gc) {
        GlideVertex& v = gGrid[3 * gr + gc];
        Project(Add(bx, Mul(gr + gc, 32768)), Add(by, Mul(gr - gc, 32768)), 0, r.shift, &v);
        GlideVertexColorFromLevel(&v, level);
      }
    DrawGridStrips();
    drawn = 1;
  }
  return drawn;
}

// Stands a tile's blocks upright along the wall line that its type gives. Each column of blocks
// spans two neighbouring points of the geometry row, and blockY sets the height. The lights must
// hold six entries, one for each column edge.
u32 GlideDrawWallPerspective(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 shift) {
  const ViewRect r = GlideTileViewRect(shift, true);
  const i32 X = Mul(x, 8192), Y = Mul(y, 8192);
  const u32 type = VqCMPTileGetDirection(tile);
  // A wall type the geometry does not know (file bytes) draws nothing.
  if (type > 9) {
    LogTileOnce(tile, "wall type", type);
    return 0;
  }
  u32 drawn = 0;
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* b = VqCMPTileGetBlock(tile, i);
    if (!WallBlock(b)) continue;
    const i32 blockX = static_cast<i16>(KLoad16(b + BLOCK_X)), blockY = static_cast<i16>(KLoad16(b + BLOCK_Y));
    const i32 column = blockX >> 5;
    // Both the geometry and the lights are read at column and column + 1, so a column outside 0 to
    // 4 cannot be placed. The flat path clamps it instead.
    if (column < 0 || column > 4) {
      LogTileOnce(tile, "a wall block in column", column);
      continue;
    }
    const GfxWallPoint e0 = kGfxWallGeometry[type][column], e1 = kGfxWallGeometry[type][column + 1];
    const i32 ax = Add(X, e0.dx * 65536), ay = Add(Y, e0.dy * 65536), za = e0.h - blockY;
    const i32 bx = Add(X, e1.dx * 65536), by = Add(Y, e1.dy * 65536), zb = e1.h - blockY;
    GlideVertex corner[4];
    // Shift 0, because the rectangle is compared with unshifted points; the grid below is
    // projected again with the shift.
    Project(ax, ay, za, 0, &corner[0]);
    Project(ax, ay, za - 32, 0, &corner[1]);
    Project(bx, by, zb - 32, 0, &corner[2]);
    Project(bx, by, zb, 0, &corner[3]);
    bool visible = false;
    for (const GlideVertex& v : corner)
      if (Inside(r, static_cast<i64>(v.x), static_cast<i64>(v.y))) visible = true;
    if (!visible) continue;
    // The sum is taken in 64 bits, as two 32-bit positions could overflow before the halving.
    const i32 mx = static_cast<i32>((static_cast<i64>(ax) + bx) >> 1), my = static_cast<i32>((static_cast<i64>(ay) + by) >> 1);
    const i32 zm = (za + zb) >> 1;
    const u32 l0 = lights[column], l1 = lights[column + 1];
    u32 lm = 0;
    // The four bytes are averaged apart so that no carry crosses channels: 0xFF and 0x80 give 191.
    for (int k = 0; k < 4; ++k) lm |= ((((l0 >> (8 * k)) & 0xFF) + ((l1 >> (8 * k)) & 0xFF)) / 2) << (8 * k);
    GlideBindSubtile(tile, b);
    // Five rows 8 units of height apart span the block's 32.
    for (i32 row = 0; row < 5; ++row) {
      Project(ax, ay, za - 8 * row, r.shift, &gGrid[3 * row]);
      Project(mx, my, zm - 8 * row, r.shift, &gGrid[3 * row + 1]);
      Project(bx, by, zb - 8 * row, r.shift, &gGrid[3 * row + 2]);
      GlideVertexColorFromLight(&gGrid[3 * row], l0);
      GlideVertexColorFromLight(&gGrid[3 * row + 1], lm);
      GlideVertexColorFromLight(&gGrid[3 * row + 2], l1);
    }
    DrawGridStrips();
    drawn = 1;
  }
  return drawn;
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------

void GlideSpriteInit() {
  // Runs at each window open, so a buffer that already exists is kept.
  if (!sgpbDecompressionBuffer) sgpbDecompressionBuffer = static_cast<u8*>(MEM_ALLOC(kDecompressionBufferSize));
  if (!sgpbHighlightBuffer) sgpbHighlightBuffer = static_cast<u8*>(MEM_ALLOC(kDecompressionBufferSize));
  VqCMPSetFrameSlotCallback(GlideReleaseFrameSlot);
  const bool two = gGlide.tmuCount >= 2;
  // With one texture unit the sprites use unit 0. With two, unit 1 holds the large cache, and the
  // other two as well when floor caches are in use; tiles stay on unit 0.
  for (u32 s = 1; s <= 3; ++s) gGlide.spriteUnit[s] = two && (gGlide.floorCaches || s == SPRITE_CACHE_LARGE) ? 1 : 0;
}

void GlideSpriteShutdown() {
  if (sgpbDecompressionBuffer) MEM_FREE(sgpbDecompressionBuffer);
  if (sgpbHighlightBuffer) MEM_FREE(sgpbHighlightBuffer);
  // Cleared so that the next GlideSpriteInit allocates again.
  sgpbDecompressionBuffer = sgpbHighlightBuffer = nullptr;
}

void GlideTileInit() {
  // 1024 bytes are one 32 by 32 block, and the 32768 below one 256 by 128 floor tile.
  if (!gSubtileBuffer) gSubtileBuffer = static_cast<u8*>(MEM_ALLOC(1024));
  if (!gFloorBuffer) gFloorBuffer = static_cast<u8*>(MEM_ALLOC(32768));
  const float st[4][2] = {{0, 0}, {0, 256}, {256, 256}, {256, 0}};
  for (int v = 0; v < 4; ++v) SetVertex(&gSubtileTemplate[v], 0, 0, st[v][0], st[v][1], 0xFFFFFFFFu);
  // Steps of 128 across and 64 down spread the texture's full 0 to 256 range over the grid;
  // drawing later changes just position and colour.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) SetVertex(&gGrid[3 * r + c], 0, 0, 128.0f * c, 64.0f * r, 0xFFFFFFFFu);
  // Strip a zigzags down the left and middle columns, strip b down the middle and right ones,
  // sharing the middle vertices.
  const int a[10] = {0, 1, 3, 4, 6, 7, 9, 10, 12, 13}, b[10] = {1, 2, 4, 5, 7, 8, 10, 11, 13, 14};
  for (int i = 0; i < 10; ++i) {
    gStripA[i] = &gGrid[a[i]];
    gStripB[i] = &gGrid[b[i]];
  }
  GfxFloorGridTexels(gFloorSt);
  for (int e = 0; e < 36; ++e) SetVertex(&gFloorGrid[e], 0, 0, gFloorSt[1][e][0], gFloorSt[1][e][1], 0xFFFFFFFFu);
  // Strip r joins vertex rows r and r + 1, six vertices from each.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) {
      gFloorStrips[r][2 * c] = &gFloorGrid[6 * r + c];
      gFloorStrips[r][2 * c + 1] = &gFloorGrid[6 * (r + 1) + c];
    }
  // Goes round the grid's edge, the order a triangle fan needs.
  gFloorCorners[0] = &gFloorGrid[0];
  gFloorCorners[1] = &gFloorGrid[5];
  gFloorCorners[2] = &gFloorGrid[35];
  gFloorCorners[3] = &gFloorGrid[30];
}

void GlideTileShutdown() {
  if (gSubtileBuffer) MEM_FREE(gSubtileBuffer);
  if (gFloorBuffer) MEM_FREE(gFloorBuffer);
  gSubtileBuffer = gFloorBuffer = nullptr;
}

// ---- slots -------------------------------------------------------------------------------

u32 GlideDrawImage(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, const u8* remap) {
  SpriteInfo info;
  if (!GlideSpritePrepare(cel, &info)) return 0;
  if (OffScreen(info, x, y)) return 0;
  GlideSpriteSizeTexture(&info);
  // Blend 7 uses a mode 2 texture, which has its own slot entry, and is then drawn opaque. A
  // failed bind still returns 1.
  if (!GlideSpriteBindTexture(&info, reinterpret_cast<std::uintptr_t>(remap), 0, blend == 7 ? 2 : 1)) return 1;
  GlideSetBlendMode(blend);
  GlideDrawSpriteQuad(&info, 0, x, y, light, 0);
  return 1;
}

u32 GlideDrawImageRecolored(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 color) {
  SpriteInfo info;
  if (!GlideSpritePrepare(cel, &info)) return 0;
  if (OffScreen(info, x, y)) return 0;
  GlideSpriteSizeTexture(&info);
  // The recolouring is done by the vertex colour, so the plain texture is shared with unremapped
  // images. Colour 0 falls back to the light.
  if (!GlideSpriteBindTexture(&info, 0, 0, 1)) return 1;
  GlideSetBlendMode(blend);
  GlideDrawSpriteQuad(&info, color, x, y, light, 0);
  return 1;
}

// Draws an image lying on the ground, projected like the floor. Returns 0 only when the cel cannot
// be loaded; an image outside the view returns 1.
u32 GlideDrawImagePerspective(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 viewShift, const u8* remap) {
  SpriteInfo info;
  if (!GlideSpritePrepare(cel, &info)) return 0;
  GlideSpriteSizeTexture(&info);
  const bool perspective = GlideIsPerspectiveOn() != 0;
  const i32 w = perspective ? info.textureWidth : info.width, h = perspective ? info.textureHeight : info.height;
  // One column moves a point by (2048, -2048) and one row by (4096, 4096), the same scale as the
  // tile blocks: 32 columns make 65536.
  const i32 W = Mul(w, 2048), H = Mul(h, 4096);
  const i32 ax = Add(Add(x, Mul(info.offsetY, 4096)), Mul(info.offsetX, 2048));
  const i32 ay = Sub(Add(y, Mul(info.offsetY, 4096)), Mul(info.offsetX, 2048));
  float ss, ts;
  Scales(info.aspect, &ss, &ts);
  const float sA = info.s0 * ss, sB = info.s1 * ss, tA = info.t0 * ts, tB = info.t1 * ts;
  const i32 points[4][2] = {{Sub(ax, H), Sub(ay, H)}, {ax, ay}, {Add(ax, W), Sub(ay, W)},
                            {Sub(Add(ax, W), H), Sub(Sub(ay, W), H)}};
  const float sts[4][2] = {{sA, tA}, {sA, tB}, {sB, tB}, {sB, tA}};
  const i32 q = gGlide.width / 4;
  const i32 shift = viewShift == 1 ? -q : viewShift == 2 ? q : 0;
  bool visible = false;
  for (int k = 0; k < 4; ++k) {
    i32 sx = 0, sy = 0;
    GlidePerspectiveProject(points[k][0], points[k][1], 0, &sx, &sy);
    const i64 px = static_cast<i64>(sx) + shift;
    SetVertex(&gQuad[k], static_cast<float>(px), static_cast<float>(sy), sts[k][0], sts[k][1], 0);
    // Here the shift is already in px, so the test is against the whole screen width.
    if (px >= 0 && px < gGlide.width && sy >= 0 && sy < gGlide.height - 47) visible = true;
  }
  // Tested before binding, so an image out of view costs no decoding and no cache block.
  if (!visible) return 1;
  GlideVertex quad[4];
  std::memcpy(quad, gQuad, sizeof(quad));
  if (!GlideSpriteBindTexture(&info, reinterpret_cast<std::uintptr_t>(remap), 0, 1)) return 1;
  GlideSetBlendMode(blend);
  GlideSetColorMode(1);
  GlideSetFilterMode(1);
  for (GlideVertex& v : quad) GlideVertexColorFromLight(&v, light);
  gGr.grDrawVertexArrayContiguous(GR_TRIANGLE_FAN, 4, quad, sizeof(GlideVertex));
  gGr.grDitherMode(GR_DITHER_4x4);
  return 1;
}

// Draws a band of rows, leaving out the bottom cut rows. The band must lie within the frame, since
// neither value is checked.
void GlideDrawImageRows(CelContext* cel, i32 x, i32 y, i32 cut, i32 rows, u32 blend) {
  GlideSetBlendMode(blend);
  SpriteInfo info;
  if (!GlideSpritePrepare(cel, &info)) return;
  GlideSpriteSizeTexture(&info);
  if (!GlideSpriteBindTexture(&info, 0, 0, 1)) return;
  const bool perspective = GlideIsPerspectiveOn() != 0;
  const i32 H = perspective ? info.textureHeight : info.height;
  const float inv = 1.0f / static_cast<float>(info.textureHeight);
  // With 60 frame rows in a 64-row texture, cut 10 and rows 20, t0 goes from 4/64 to 34/64 and t1
  // to 54/64, exactly 20 texels. The anchor rises by 10, so the band stays where the full image
  // would have it.
  info.t0 += static_cast<float>(H - cut - rows) * inv;
  if (cut != 0) {
    info.t1 -= static_cast<float>(cut) * inv;
    y -= cut;
  }
  // The member GlideDrawSpriteQuad reads as the height is shortened, after the bind and after inv
  // was taken from the full texture height.
  if (perspective)
    info.textureHeight = rows;
  else
    info.height = rows;
  GlideDrawSpriteQuad(&info, 0, x, y, 0xFFFFFFFFu, 0);
}

void GlideDrawImageClipped(CelContext* cel, i32 x, i32 y, const GfxClipRect* clip, u32 blend) {
  if (!clip) ERROR_HALT(__LINE__);
  GlideSetBlendMode(blend);
  SpriteInfo info;
  if (!GlideSpritePrepare(cel, &info)) return;
  GlideSpriteSizeTexture(&info);
  if (!GlideSpriteBindTexture(&info, 0, 0, 1)) return;
  Clip c;
  if (!GlideClipSprite(info, x, y, *clip, &c)) return;
  const bool perspective = GlideIsPerspectiveOn() != 0;
  const i32 H = perspective ? info.textureHeight : info.height;
  // Taken before the sizes are overwritten below, because the fractions refer to the full texture.
  const float invT = 1.0f / static_cast<float>(info.textureHeight), invS = 1.0f / static_cast<float>(info.textureWidth);
  info.t0 += static_cast<float>(H - c.rows - c.skipBottom) * invT;
  info.t1 -= static_cast<float>(c.skipBottom) * invT;
  y -= c.skipBottom;
  // Set outright, not adjusted, because the frame starts at the texture's left column, where s is
  // 0.
  info.s0 = static_cast<float>(c.skipLeft) * invS;
  info.s1 = static_cast<float>(c.columns + c.skipLeft) * invS;
  x += c.skipLeft;
  if (perspective) {
    info.textureHeight = c.rows;
    info.textureWidth = c.columns;
  } else {
    info.height = c.rows;
    info.width = c.columns;
  }
  GlideDrawSpriteQuad(&info, 0, x, y, 0xFFFFFFFFu, 0);
}

// Draws the frame as a slanted shadow at half height, using the texture shared with mode 1 under
// black vertex colours.
void GlideDrawShadow(CelContext* cel, i32 x, i32 y) {
  SpriteInfo info;
  if (!GlideSpritePrepare(cel, &info)) return;
  GlideSpriteSizeTexture(&info);
  if (!GlideSpriteBindTexture(&info, 0, 0, 4)) return;
  GlideSetColorMode(1);
  SetShadowAlpha();
  GlideSetFilterMode(1);
  float ss, ts;
  Scales(info.aspect, &ss, &ts);
  const float sA = info.s0 * ss, sB = info.s1 * ss, tA = info.t0 * ts, tB = info.t1 * ts;
  const bool perspective = GlideIsPerspectiveOn() != 0;
  i64 w = perspective ? info.textureWidth : info.width, h = perspective ? info.textureHeight : info.height;
  // Half the vertical offset also moves the shadow sideways, to follow the slant: an offset of -10
  // shifts it 5 up and 5 left.
  const i64 oy = info.offsetY >> 1;
  i64 h2 = h >> 1;
  i64 dx = info.offsetX + oy, dy = oy - h2;
  if (perspective && gGlidePerspective.spriteScale != 256) {
    dx = Scaled(dx);
    dy = Scaled(dy);
    w = Scaled(w);
    h2 = Scaled(h2);
  }
  // As the software shadow: every other frame row from the bottom one, each
  // row one pixel left of the row below (half a pixel and half a texel in).
  const float X0 = static_cast<float>(x + dx) + 0.5f;
  const float Yt = static_cast<float>(y + dy + kBottomRowOnAnchor), Yb = Yt + static_cast<float>(h2);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h2);
  const float texel = ts / static_cast<float>(info.textureHeight);
  // Two texels for each screen row: a 40-row frame at normal scale gives fh = 20 and spans 40
  // texel rows. The top edge lies fh pixels left of the bottom one, which makes the slant.
  const float bottom = tB + 0.5f * texel, top = bottom - 2.0f * fh * texel;
  (void)tA;
  SetVertex(&gQuad[0], X0 - fh, Yt, sA, top, 0);
  SetVertex(&gQuad[1], X0, Yb, sA, bottom, 0);
  SetVertex(&gQuad[2], X0 + fw, Yb, sB, bottom, 0);
  SetVertex(&gQuad[3], X0 - fh + fw, Yt, sB, top, 0);
  gGr.grDrawVertexArrayContiguous(GR_TRIANGLE_FAN, 4, gQuad, sizeof(GlideVertex));
}

void GlideDrawImageOutline(CelContext* cel, i32 x, i32 y, u8 color) {
  GlideSetAlphaMode(4);
  gGr.grDitherMode(GR_DITHER_DISABLE);
  ConstantAlpha(0x40);
  SpriteInfo info;
  if (!GlideSpritePrepare(cel, &info)) return;
  // Leaves a one-pixel border on each side for the outline. It must come before the sizing: a
  // frame 64 wide becomes 66 and needs a 128-wide texture.
  info.width += 2;
  info.height += 2;
  GlideSpriteSizeTexture(&info);
  if (!GlideSpriteBindTexture(&info, 0, color, 3)) return;
  // Moving one left and one down keeps the enlarged frame centred on the original. The final 1
  // makes the quad take entry 0 of the text colours and ignore the light.
  GlideDrawSpriteQuad(&info, 0, x - 1, y + 1, 0xFFFFFFFFu, 1);
}

u32 GlideDrawTile(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 viewShift) {
  return GlideDrawTileAlpha(tile, x, y, lights, viewShift, 0xFF);
}

u32 GlideDrawTileAlpha(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 viewShift, u8 alpha) {
  if (!tile || !lights) ERROR_HALT(__LINE__);
  // The blocks are walked from the loaded data, so this has to come first.
  if (!VqCMPGetTileData(tile)) return 0;
  GlideSetColorMode(1);
  SetAlphaByte(alpha);
  GlideSetFilterMode(1);
  // The flat path gets level 0, which it ignores because lights is not null.
  return GlideIsPerspectiveOn() ? GlideDrawWallPerspective(tile, x, y, lights, viewShift)
                                : GlideDrawTileFlat(tile, x, y, 0, viewShift, lights);
}

u32 GlideDrawTileBlended(TileHandle* tile, i32 x, i32 y, u8 light, u32 viewShift) {
  if (!tile) ERROR_HALT(__LINE__);
  if (!VqCMPGetTileData(tile)) return 0;
  GlideSetColorMode(1);
  SetShadowAlpha();
  GlideSetFilterMode(1);
  // Null lights make the flat path colour its blocks with the one level.
  return GlideIsPerspectiveOn() ? GlideDrawTilePerspective(tile, x, y, light, viewShift)
                                : GlideDrawTileFlat(tile, x, y, light, viewShift, nullptr);
}

// Draws one floor tile over a 6 by 6 grid of vertices. The grid holds 36 records of 12 bytes: a
// light level, three colour bytes, then x and y as 32-bit integers.
u32 GlideDrawFloorBlock(TileHandle* tile, const void* lightGrid, i32, i32, i32, i32, u8 alpha, u32, u32 filter) {
  if (!tile || !lightGrid) ERROR_HALT(__LINE__);
  if (!GlideBindFloorTile(tile)) return 0;
  GlideSetColorMode(1);
  SetAlphaByte(alpha);
  GlideSetFilterMode(filter ? 2 : 1);
  const u8* grid = static_cast<const u8*>(lightGrid);
  // Point-sampled, each pixel takes the texel the software floor shows; only
  // a bilinear filter needs the border pulled inside, off the black around
  // the diamond.
  const float(*st)[2] = gFloorSt[filter ? 1 : 0];
  // Texture coordinates are written again on each draw, because the filter may differ from the
  // last call's.
  auto set = [&](u32 e) {
    gFloorGrid[e].s = st[e][0];
    gFloorGrid[e].t = st[e][1];
    const u8* g = grid + e * 12;
    // The level picks a 256-byte row of the table and the colour bytes index into it. The highest
    // index is 255 * 256 + 255 = 65535, the table's last byte.
    const u8* t = gGlide.lightTable + g[0] * 256;
    gFloorGrid[e].color = 0xFF000000u + t[g[1]] * 65536u + t[g[2]] * 256u + t[g[3]];
    gFloorGrid[e].x = static_cast<float>(static_cast<i32>(KLoad32(g + 4)));
    // The tile's diamond rows fill the vertex diamond half a row higher (15
    // rows a 16-row block), as the software floors draw them.
    gFloorGrid[e].y = static_cast<float>(static_cast<i32>(KLoad32(g + 8))) - 0.5f;
  };
  // A nonzero light quality draws one quad from the four corner records, so light inside the tile
  // is interpolated. Zero, or no settings, uses the full grid.
  if (gGlide.settings && gGlide.settings->lightQuality) {
    for (u32 e : {0u, 5u, 35u, 30u}) set(e);
    gGr.grDrawVertexArray(GR_TRIANGLE_FAN, 4, gFloorCorners);
  } else {
    for (u32 e = 0; e < 36; ++e) set(e);
    for (auto& strip : gFloorStrips) gGr.grDrawVertexArray(GR_TRIANGLE_STRIP, 12, strip);
  }
  return 1;
}
