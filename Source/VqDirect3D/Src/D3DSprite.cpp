// The renderer's images: a cel frame decoded into a 16-bit texture of 32,
// 128 or 256 texels square held in the sprite pools, drawn as one textured
// quad from an 11-quad vertex ring; shadows sheared flat, outlines grown one
// pixel, images in perspective projected corner by corner.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqDirect3D/Src/D3DLocal.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfxGpu.h"

namespace {

// Draws cel frames as textured quads. A draw loads the frame, picks a texture size, and has
// SetTexture find or fill a pool texture through the frame's slot; then four vertices are written
// at the ring position and submitted. The slot remembers pool and item, the item remembers its
// owner, and the release callback clears that owner. A frame's pixels sit in the lower left corner
// of its texture, so every crop changes texture coordinates and quad size together. Startup must
// run before anything is drawn.
constexpr u32 kDecompressionBufferSize = 65536;
constexpr u32 kRingVertices = 48;

// One draw's working values. width and height are the frame's pixels; textureWidth and
// textureHeight begin as the texture's side and are later cut down to the size of the quad.
// nTexSize is 0 when no pool can hold the frame.
struct SpriteDrawInfo {
  CelContext* ptCelContext;
  i32 width, height;
  i32 offsetX, offsetY;
  i32 textureWidth, textureHeight;
  i32 nTexSize;
  float uL, uR, vT, vB;
};

struct Sprites {
  u8* decompression = nullptr;
  u8* highlight = nullptr;
  // Indexed by cache type - 1, in the same order as kSides and the sprite pools.
  PlatD3DSurface* memory[3] = {};  // staging: 256, 128 and 32 texels square
  D3DScreenVertex ring[kRingVertices] = {};
  u32 ringPosition = 0;
  bool started = false;
};
Sprites sS;

constexpr u32 kSides[3] = {256, 128, 32};

// The quad's rows end on the anchor's line: the frame's bottom row lies at
// y + offset y, where the software renderers draw it.
constexpr i32 kBottomRowOnAnchor = 1;

u32 LoadInfo(CelContext* cel, SpriteDrawInfo* info) {
  if (!cel || !VqCMPLoadCelContext(cel, 0, 1)) return 0;
  // A load can succeed and still leave no frame. That is logged with the unit's details and
  // reported as not loaded, so later steps can rely on pFrame.
  if (!cel->pFrame) {
    const CelUnitInfo& u = cel->tUnitInfo;
    LogPrintf("error loading sprite unit:%d  class:%d  mode:%d  %s", static_cast<int>(u.eUnitType),
              static_cast<int>(u.nClassId), static_cast<int>(u.nMode), u.pszFileName ? u.pszFileName : "");
    return 0;
  }
  *info = SpriteDrawInfo{};
  info->ptCelContext = cel;
  info->width = static_cast<i32>(VqCMPCelGetWidth(cel->pFrame));
  info->height = static_cast<i32>(VqCMPCelGetHeight(cel->pFrame));
  info->offsetX = VqCMPCelGetOffsetX(cel->pFrame);
  info->offsetY = VqCMPCelGetOffsetY(cel->pFrame);
  return 1;
}

// 1 for the 256 pool, 2 for 128, 3 for 32; 0 when larger than 256.
u32 CacheTypeFor(i32 width, i32 height) {
  // Smallest pool first, and both sides must fit: 32 x 32 gets type 3, while 20 x 100 needs type
  // 2.
  if (width <= 32 && height <= 32) return 3;
  if (width <= 128 && height <= 128) return 2;
  if (width <= 256 && height <= 256) return 1;
  return 0;
}

void ChooseTextureSize(SpriteDrawInfo* info) {
  const u32 type = CacheTypeFor(info->width, info->height);
  // A frame over 256 gets side 0, hence nTexSize 0, which makes SetTexture refuse it.
  const i32 side = type ? static_cast<i32>(kSides[type - 1]) : 0;
  info->textureWidth = info->textureHeight = side;
  info->nTexSize = side * side;
  info->uL = 0.0f;
  info->uR = 1.0f;
  info->vT = 0.0f;
  info->vB = 1.0f;
}

void SetStageTexture(PlatD3DSurface* texture) {
  const PlatDDResult r = PlatD3DSetTexture(gD3DDrawDevice, 0, texture);
  if (r != D3D_OK) Direct3DLogError("Failed to set texture", r);
}

// Kinds: 1 through the map, 2 brightened, 3 the outline, 4 any map's texels.
u32 SetTexture(SpriteDrawInfo* info, u32 kind, const u8* map, u8 outline) {
  CelContext* cel = info->ptCelContext;
  if (!cel || !cel->pFrame) ERROR_HALT(__LINE__);
  CelFrameSlot* slot = VqCMPCelGetFrameSlot(cel->pFrame);
  if (!slot) ERROR_HALT(__LINE__);
  // A shadow needs only the shape, so kind 4 shares entry 1 with the mapped image and takes its
  // texels whatever map they were made with.
  const u32 entryNumber = kind == 4 ? 1 : kind;
  u32* entry = reinterpret_cast<u32*>(slot->entries) + entryNumber * 2;  // cache type, item index
  if (entry[0] == 0) {
    entry[0] = CacheTypeFor(info->width, info->height);
    if (entry[0] == 0) return 0;
  }
  // A frame larger than the pool its entry names (file bytes) has no texture.
  if (entry[0] > 3 || info->nTexSize == 0 || info->textureWidth > static_cast<i32>(kSides[entry[0] - 1])) return 0;
  D3DTextureCache& cache = gtD3DSpriteCaches[entry[0] - 1];
  const i32 side = static_cast<i32>(kSides[entry[0] - 1]);
  // The pool named by the entry has the last word on size, as it can be larger than the one chosen
  // from the frame. Coordinates must be worked out from the real side, so cropping has to come
  // after this call.
  info->textureWidth = info->textureHeight = side;
  info->nTexSize = side * side;
  i32 index = static_cast<i32>(entry[1]);
  // Item indices start at 1, so 0 means the entry has no texture yet.
  if (index != 0) {
    if (index < 1 || index > cache.nMaxNumItems) ERROR_HALT(__LINE__);
    D3DCacheItem& item = cache.tItems[index - 1];
    // Maps are compared by address, not by content. A different map falls through and decodes
    // again into the same item, so an entry holds one colouring at a time.
    if (item.colorMap == map || kind == 4) {
      TextureCacheTouch(&cache, index);
      SetStageTexture(item.surface);
      return 1;
    }
  } else {
    index = TextureCacheAllocOrEvict(&cache);
    if (index == 0) return 0;  // an emptied pool has nothing to give
    if (index < 1 || index > cache.nMaxNumItems) ERROR_HALT(__LINE__);
    entry[1] = static_cast<u32>(index);
  }
  D3DCacheItem& item = cache.tItems[index - 1];
  // The item points back to the slot and entry that use it. The release function compares this
  // owner before it lets go of the item.
  item.owner = slot->entries;
  item.ownerSlot = static_cast<i32>(entryNumber);
  item.colorMap = map;
  // One byte per texel is decoded, so the largest side, 256 x 256 = 65536, fills the buffer
  // exactly.
  if (!item.surface || !sS.decompression || info->nTexSize > static_cast<i32>(kDecompressionBufferSize))
    ERROR_HALT(__LINE__);
  const GfxSpriteTexture t{info->offsetX, info->offsetY, side, side};
  const u8* image = GfxDecodeSpriteTexture(cel, t, kind, map, outline, Direct3DColorTable(COLOR_TABLE_BRIGHTEN),
                                           sS.decompression, sS.highlight);
  PlatD3DSurface* staging = sS.memory[entry[0] - 1];
  if (!staging) ERROR_HALT(__LINE__);
  // The texels go from the decode buffer through the staging surface of the same side into the
  // pool's texture.
  Direct3DUploadStaging(staging, item.surface, image, static_cast<u32>(side), static_cast<u32>(side));
  SetStageTexture(item.surface);
  return 1;
}

// Sets the device's blending and returns the alpha for the vertices. 0 to 2 are translucent, 3
// adds to the screen, 4 multiplies the screen by the image, and 5 and 7 are opaque. 7 differs only
// in its brightened texels, which Direct3DDrawImage asks for. Other values blend by the texture's
// alpha at full strength.
u8 SetBlend(u32 blend) {
  switch (blend) {
    case 0: Direct3DSetBlendMode(4); return 64;
    case 1: Direct3DSetBlendMode(4); return 128;
    case 2: Direct3DSetBlendMode(4); return 192;
    case 3: Direct3DSetBlendMode(2); return 255;
    case 4: Direct3DSetBlendMode(3); return 255;
    case 5:
    case 7: Direct3DSetBlendMode(1); return 255;
    default: Direct3DSetBlendMode(4); return 255;
  }
}

// Value x scale / 256, truncated toward zero; wide enough for any file's offsets.
i64 Scaled(i64 v) { return v * gD3DPerspective.spriteScale / 256; }

// w is the vertical texture coordinate. The diffuse colour is not touched, so callers must fill it
// before drawing or the ring's earlier colour would be used.
void Vertex(D3DScreenVertex* v, i64 x, i64 y, float u, float w) {
  v->x = static_cast<float>(x);
  v->y = static_cast<float>(y);
  v->z = 0.5f;
  v->rhw = 1.0f;
  v->u = u;
  v->v = w;
}

// The four vertices written at the ring position drawn as one fan.
void DrawRing() {
  const PlatDDResult r = PlatD3DDrawPrimitive(gD3DDrawDevice, D3DPT_TRIANGLEFAN, &sS.ring[sS.ringPosition], 4, 0);
  if (r != D3D_OK) Direct3DLogError("DrawPrimitive failed!", r);
  sS.ringPosition += 4;
  // Quads start at 0, 4 and so on up to 40. After the one at 40 the position would be 44, so it
  // returns to 0, and four vertices always fit in the ring.
  if (sS.ringPosition > 43) sS.ringPosition = 0;
}

void ColorRing(u32 light, u32 text, u8 alpha, u32 useText) {
  D3DScreenVertex* q = &sS.ring[sS.ringPosition];
  // Text colour 0 normally means lit by the light value. useText makes 0 a real colour, which the
  // outline relies on.
  if (text == 0 && !useText) {
    Direct3DPackedLightColor(&q[0], light, alpha);
  } else {
    const u8* colors = Direct3DColorTable(COLOR_TABLE_TEXT_COLORS);
    // Each colour is three bytes, red first: text 5 reads bytes 15 to 17. Numbers above 12 take
    // colour 0, and a missing table gives white.
    const u32 n = text <= 12 ? text : 0;
    q[0].diffuse = colors ? static_cast<u32>(alpha) << 24 | colors[n * 3] << 16 | colors[n * 3 + 1] << 8 |
                                colors[n * 3 + 2]
                          : static_cast<u32>(alpha) << 24 | 0xFFFFFFu;
  }
  for (int k = 1; k < 4; ++k) q[k].diffuse = q[0].diffuse;
}

void DrawQuad(const SpriteDrawInfo& info, i32 x, i32 y, u32 light, u32 text, u8 alpha, u32 useText) {
  if (!sS.started) return;
  Direct3DSetTextureMode(1);
  Direct3DSetFilterMode(1);
  // The anchor is the image's bottom, so the quad's height is taken off the vertical offset. With
  // y 100, offset 0 and height 20 the top is 81 and the bottom edge 101, which puts the last row
  // on 100. The sums are 64-bit so that extreme offsets can't overflow.
  i64 ox = info.offsetX, oy = static_cast<i64>(info.offsetY) - info.textureHeight;
  i64 w = info.textureWidth, h = info.textureHeight;
  if (Direct3DIsPerspectiveOn() && gD3DPerspective.spriteScale != 256) {
    ox = Scaled(ox);
    oy = Scaled(oy);
    w = Scaled(w);
    h = Scaled(h);
  }
  const i64 left = x + ox, right = left + w, top = y + oy + kBottomRowOnAnchor, bottom = top + h;
  D3DScreenVertex* q = &sS.ring[sS.ringPosition];
  // The corners run top left, bottom left, bottom right, top right; the fan needs them in order
  // around the quad.
  Vertex(&q[0], left, top, info.uL, info.vT);
  Vertex(&q[1], left, bottom, info.uL, info.vB);
  Vertex(&q[2], right, bottom, info.uR, info.vB);
  Vertex(&q[3], right, top, info.uR, info.vT);
  ColorRing(light, text, alpha, useText);
  DrawRing();
}

// The quad over the frame's own pixels rather than its whole texture: the
// texels around it are clear, and a rasteriser without hardware pays for
// every pixel a quad covers.
void FitToFrame(SpriteDrawInfo* info) {
  if (info->width <= 0 || info->height <= 0 || info->width > info->textureWidth ||
      info->height > info->textureHeight)
    return;
  // A 20 x 24 frame in a 32 texture gets uR 0.625 and vT 0.25, and its quad shrinks to 20 x 24.
  // The divisions must come before the sizes are overwritten. The bottom edge stays put, since
  // DrawQuad measures up from it.
  info->uR = static_cast<float>(info->width) / static_cast<float>(info->textureWidth);
  info->vT = 1.0f - static_cast<float>(info->height) / static_cast<float>(info->textureHeight);
  info->textureWidth = info->width;
  info->textureHeight = info->height;
}

bool OffScreen(const SpriteDrawInfo& s, i32 x, i32 y) {
  // X is the frame's first column and Y its bottom row, so the rows reach upward from Y.
  const i64 X = static_cast<i64>(x) + s.offsetX, Y = static_cast<i64>(y) + s.offsetY;
  return X > gD3DScreenWidth || X + s.width < 0 || Y < 0 || Y - s.height >= gD3DScreenHeight;
}

// Columns and rows of a frame left inside a clip rectangle; false when none.
struct Visible {
  i64 leftCut, width, bottomCut, height;
};

bool ClipToRect(const SpriteDrawInfo& s, i32 x, i32 y, const GfxClipRect& r, Visible* out) {
  const i64 X = static_cast<i64>(x) + s.offsetX, Y = static_cast<i64>(y) + s.offsetY;
  const i64 L = r.left > 0 ? r.left : 0, R = r.right < gD3DScreenWidth ? r.right : gD3DScreenWidth;
  // The clip's top is moved down two rows before it is held to the screen: 10 becomes 12, and -5
  // becomes 0.
  const i64 top = static_cast<i64>(r.top) + 2;
  const i64 T = top > 0 ? top : 0, B = r.bottom < gD3DScreenHeight ? r.bottom : gD3DScreenHeight;
  if (L > R || X >= R || X + s.width < L || T > B || Y < T || Y - s.height > B) return false;
  Visible v;
  v.leftCut = X < L ? L - X : 0;
  // With X 10, width 50 and a clip from 20 to 40, leftCut is 10 and 40 - 10 - 10 = 20 columns
  // remain.
  v.width = X + s.width < R ? s.width - v.leftCut : R - v.leftCut - X;
  v.bottomCut = Y > B ? Y - B - 1 : 0;
  // When the frame reaches above T, both end rows count: Y 100, T 80 and no bottom cut keep 21
  // rows.
  v.height = Y - s.height >= T ? s.height - v.bottomCut : Y - v.bottomCut - T + 1;
  // A frame of no rows (file bytes) has nothing to draw.
  if (v.height <= 0 || v.width <= 0) {
    // The flag is shared by all images, so only the first such case reaches the log.
    static bool logged = false;
    if (!logged)
      LogPrintf("Direct3D: a clipped image kept %lld rows and %lld columns, not drawn",
                static_cast<long long>(v.height), static_cast<long long>(v.width));
    logged = true;
    return false;
  }
  *out = v;
  return true;
}

}  // namespace

// ---- life --------------------------------------------------------------------------------

void Direct3DSpriteReleaseLocations(CelFrameSlot* slot) {
  if (!slot) return;
  const u32* words = reinterpret_cast<const u32*>(slot->entries);
  for (u32 e = 0; e < 5; ++e) {
    const u32 type = words[e * 2], index = words[e * 2 + 1];
    // Entries that never got a texture hold no valid type or index and are passed over.
    if (type < 1 || type > 3 || index < 1) continue;
    D3DTextureCache& cache = gtD3DSpriteCaches[type - 1];
    if (static_cast<i32>(index) > cache.nMaxNumItems || !cache.tItems) continue;
    D3DCacheItem& item = cache.tItems[index - 1];
    // The item may have gone to another slot since, so it is let go only if this slot still owns
    // it.
    if (item.owner == slot->entries) item.owner = nullptr;
  }
}

void Direct3DSpritesStartup() {
  // A second start without a shutdown halts here, before the buffers could be replaced and lost.
  if (sS.decompression || sS.highlight) ERROR_HALT(__LINE__);
  sS.decompression = static_cast<u8*>(MEM_ALLOC(kDecompressionBufferSize));
  sS.highlight = static_cast<u8*>(MEM_ALLOC(kDecompressionBufferSize));
  for (u32 i = 0; i < 3; ++i)
    if (!Direct3DCreateMemorySurface(&sS.memory[i], kSides[i], kSides[i])) ERROR_HALT(__LINE__);
  // From here on, slots being released give up their pool items through this callback.
  VqCMPSetFrameSlotCallback(Direct3DSpriteReleaseLocations);
  sS.ringPosition = 0;
  sS.started = true;
}

void Direct3DSpritesShutdown() {
  // Cleared first, so that draw calls stop before they touch the ring.
  sS.started = false;
  if (sS.decompression) MEM_FREE(sS.decompression);
  if (sS.highlight) MEM_FREE(sS.highlight);
  sS.decompression = sS.highlight = nullptr;
  for (PlatD3DSurface*& s : sS.memory) {
    PlatD3DReleaseSurface(s);
    s = nullptr;
  }
}

u32 Direct3DSpriteRingPosition() { return sS.ringPosition; }

// ---- slots -------------------------------------------------------------------------------

u32 Direct3DDrawImage(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, const u8* map) {
  SpriteDrawInfo info;
  if (!LoadInfo(cel, &info)) return 0;
  // Tested before any texture work, so an image out of view neither decodes nor takes a pool item.
  // The result is 0 for a frame not loaded or out of view, and 1 otherwise, even when no texture
  // could be had.
  if (OffScreen(info, x, y)) return 0;
  ChooseTextureSize(&info);
  const u8 alpha = SetBlend(blend);
  // Brightened texels live in entry 2, so switching between plain and brightened draws doesn't
  // overwrite the other's texture.
  if (!SetTexture(&info, blend == 7 ? 2 : 1, map, 0)) return 1;
  FitToFrame(&info);
  DrawQuad(info, x, y, light, 0, alpha, 0);
  return 1;
}

u32 Direct3DDrawImageRecolored(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 text) {
  SpriteDrawInfo info;
  if (!LoadInfo(cel, &info)) return 0;
  if (OffScreen(info, x, y)) return 0;
  ChooseTextureSize(&info);
  if (!SetTexture(&info, 1, nullptr, 0)) return 1;
  const u8 alpha = SetBlend(blend);
  FitToFrame(&info);
  // A text colour other than 0 replaces the light; with 0 the image is lit as usual.
  DrawQuad(info, x, y, light, text, alpha, 0);
  return 1;
}

void Direct3DDrawImageRows(CelContext* cel, i32 x, i32 y, i32 a, i32 b, u32 blend) {
  const u8 alpha = SetBlend(blend);
  SpriteDrawInfo info;
  if (!LoadInfo(cel, &info)) return;
  ChooseTextureSize(&info);
  if (!SetTexture(&info, 1, nullptr, 0)) return;
  const float H = static_cast<float>(info.textureHeight);
  // Skips a rows from the bottom and shows the b rows above them. In a 128 texture, a 10 and b 20
  // select v from 98/128 to 108/128, and y rises by 10 to keep those rows where the whole image
  // would show them.
  if (a != 0) {
    info.vT = static_cast<float>(static_cast<i64>(info.textureHeight) - a - b) / H;
    info.vB = static_cast<float>(static_cast<i64>(info.textureHeight) - a) / H;
    y = GfxSub(y, a);
  } else {
    info.vT = static_cast<float>(static_cast<i64>(info.textureHeight) - b) / H;
  }
  // Only now may the height shrink to b, because the coordinates above are fractions of the full
  // texture.
  info.textureHeight = b;
  DrawQuad(info, x, y, 0xFFFFFFFFu, 0, alpha, 0);
}

void Direct3DDrawShadow(CelContext* cel, i32 x, i32 y) {
  SpriteDrawInfo info;
  if (!LoadInfo(cel, &info)) return;
  ChooseTextureSize(&info);
  if (!SetTexture(&info, 4, nullptr, 0)) return;
  Direct3DSetTextureMode(1);
  const FrontDisplaySettings* s = Direct3DSettings();
  u8 alpha = 255;
  if (s && s->blendedShadows) {
    Direct3DSetBlendMode(4);
    alpha = 192;
  } else {
    Direct3DSetBlendMode(1);
  }
  Direct3DSetFilterMode(1);
  if (!sS.started) return;
  info.offsetY >>= 1;
  // The height is halved and the top edge pushed left by that same amount, a 45 degree lean. A 128
  // texture gives a quad 64 high with its top edge 64 pixels left of its base.
  i64 hh = info.textureHeight >> 1, a = static_cast<i64>(info.offsetX) + info.offsetY, b = info.offsetY - hh;
  i64 w = info.textureWidth;
  if (Direct3DIsPerspectiveOn() && gD3DPerspective.spriteScale != 256) {
    a = Scaled(a);
    b = Scaled(b);
    w = Scaled(w);
    hh = Scaled(hh);
  }
  const i64 left = x + a, top = y + b + kBottomRowOnAnchor, bottom = top + hh;
  D3DScreenVertex* q = &sS.ring[sS.ringPosition];
  Vertex(&q[0], left - hh, top, info.uL, info.vT);
  Vertex(&q[1], left, bottom, info.uL, info.vB);
  Vertex(&q[2], left + w, bottom, info.uR, info.vB);
  Vertex(&q[3], left + w - hh, top, info.uR, info.vT);
  // Black multiplied with the texture leaves black, while the texture's alpha still cuts out the
  // shape.
  for (int k = 0; k < 4; ++k) q[k].diffuse = static_cast<u32>(alpha) << 24;
  DrawRing();
}

void Direct3DDrawImageOutline(CelContext* cel, i32 x, i32 y, u8 color) {
  Direct3DSetBlendMode(4);
  SpriteDrawInfo info;
  if (!LoadInfo(cel, &info)) return;
  // The outline reaches one pixel past the frame on each side. Growing the size before the pool is
  // chosen matters: a 32 x 32 frame becomes 34 x 34 and needs the 128 pool.
  info.width += 2;
  info.height += 2;
  ChooseTextureSize(&info);
  if (!SetTexture(&info, 3, nullptr, color)) return;
  FitToFrame(&info);
  // One left and one down centres the grown frame on the image, as the anchor is at the bottom
  // left. The last argument makes text colour 0 count as a colour.
  DrawQuad(info, GfxSub(x, 1), GfxAdd(y, 1), 0xFFFFFFFFu, 0, 64, 1);
}

void Direct3DDrawImageClipped(CelContext* cel, i32 x, i32 y, const GfxClipRect* clip, u32 blend) {
  const u8 alpha = SetBlend(blend);
  SpriteDrawInfo info;
  if (!clip || !LoadInfo(cel, &info)) return;
  ChooseTextureSize(&info);
  if (!SetTexture(&info, 1, nullptr, 0)) return;
  Visible v;
  if (!ClipToRect(info, x, y, *clip, &v)) return;
  const float W = static_cast<float>(info.textureWidth), H = static_cast<float>(info.textureHeight);
  i64 X = x, Y = y;
  // Takes the place of FitToFrame here. In a 128 texture, 31 rows kept above a bottom cut of 9
  // give v from 88/128 to 119/128, and Y moves up 9 to match.
  if (v.bottomCut != 0) {
    info.vT = static_cast<float>(info.textureHeight - v.height - v.bottomCut) / H;
    info.vB = static_cast<float>(info.textureHeight - v.bottomCut) / H;
    Y -= v.bottomCut;
  } else {
    info.vT = static_cast<float>(info.textureHeight - v.height) / H;
  }
  if (v.leftCut != 0) {
    info.uL = static_cast<float>(v.leftCut) / W;
    info.uR = static_cast<float>(v.leftCut + v.width) / W;
    X += v.leftCut;
  } else {
    info.uR = static_cast<float>(v.width) / W;
  }
  // The quad takes the size of the visible part, so one texel still covers one pixel.
  info.textureWidth = static_cast<i32>(v.width);
  info.textureHeight = static_cast<i32>(v.height);
  DrawQuad(info, static_cast<i32>(X), static_cast<i32>(Y), 0xFFFFFFFFu, 0, alpha, 0);
}

u32 Direct3DDrawImagePerspective(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 panel, const u8* map) {
  SpriteDrawInfo info;
  if (!LoadInfo(cel, &info)) return 0;
  ChooseTextureSize(&info);
  const i32 W = info.textureWidth, H = info.textureHeight;
  // One image row steps 4096 along both ground axes, and one column steps 2048 forward in x and
  // 2048 back in y. The frame's offsets are turned into ground coordinates by the same steps.
  const i32 X = GfxAdd(GfxAdd(x, GfxMul(info.offsetY, 4096)), GfxMul(info.offsetX, 2048));
  const i32 Y = GfxSub(GfxAdd(y, GfxMul(info.offsetY, 4096)), GfxMul(info.offsetX, 2048));
  const i32 points[4][2] = {
      {GfxSub(X, GfxMul(H, 4096)), GfxSub(Y, GfxMul(H, 4096))},
      {X, Y},
      {GfxAdd(X, GfxMul(W, 2048)), GfxSub(Y, GfxMul(W, 2048))},
      {GfxSub(GfxAdd(X, GfxMul(W, 2048)), GfxMul(H, 4096)), GfxSub(GfxSub(Y, GfxMul(H, 4096)), GfxMul(W, 2048))},
  };
  const float uv[4][2] = {{info.uL, info.vT}, {info.uL, info.vB}, {info.uR, info.vB}, {info.uR, info.vT}};
  // Panels 1 and 2 move the picture a quarter of the screen left or right, 160 pixels at a width
  // of 640.
  const i32 shift = panel == 1 ? -(gD3DScreenWidth / 4) : panel == 2 ? gD3DScreenWidth / 4 : 0;
  D3DScreenVertex quad[4];
  bool inside = false;
  for (int k = 0; k < 4; ++k) {
    i32 sx = 0, sy = 0;
    // The projection is called directly and not through the renderer's wrapper, so the screen size
    // must be copied in here.
    gD3DPerspective.width = gD3DScreenWidth;
    gD3DPerspective.height = gD3DScreenHeight;
    GfxPerspectiveProject(gD3DPerspective, points[k][0], points[k][1], 0, &sx, &sy);
    const i64 px = static_cast<i64>(sx) + shift;
    Vertex(&quad[k], px, sy, uv[k][0], uv[k][1]);
    // One corner in view is enough to draw. The lowest 47 rows don't count: at a height of 480, sy
    // must be below 433.
    if (px >= 0 && px < gD3DScreenWidth && sy >= 0 && sy < gD3DScreenHeight - 47) inside = true;
  }
  if (!inside) return 1;
  const u8 alpha = SetBlend(blend);
  if (!SetTexture(&info, 1, map, 0)) return 1;
  Direct3DSetTextureMode(1);
  Direct3DSetFilterMode(1);
  if (!sS.started) return 1;
  D3DScreenVertex* q = &sS.ring[sS.ringPosition];
  // The corners were built aside, so the ring is written only once the quad is known to be drawn.
  for (int k = 0; k < 4; ++k) q[k] = quad[k];
  Direct3DPackedLightColor(&q[0], light, alpha);
  for (int k = 1; k < 4; ++k) q[k].diffuse = q[0].diffuse;
  DrawRing();
  return 1;
}

// The lens draws nothing on this renderer.
void Direct3DDrawRawBlock(i32, i32) {}
