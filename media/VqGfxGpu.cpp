// The hardware renderers' shared projection and frame decoding.
#include "media/VqGfxGpu.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"

namespace {

i32 Depth(const GfxPerspective& p, i32 d, i32 offset) {
  return p.table[static_cast<u32>(GfxSub(d, offset)) & (GFX_DEPTH_ENTRIES - 1)];
}

}  // namespace

void GfxPerspectiveBuildTable(GfxPerspective* p) {
  if (!p || !p->table) ERROR_HALT(__LINE__);
  for (i32 k = 0; k < static_cast<i32>(GFX_DEPTH_ENTRIES); ++k) {
    i32 c = k - 4096;
    c = c < -2999 ? -2999 : c > 2999 ? 2999 : c;
    p->table[k] = 3072000 / (c - 3000);
  }
  p->spriteScale = 256;
}

void GfxPerspectiveProject(const GfxPerspective& p, i32 x, i32 y, i32 z, i32* sx, i32* sy) {
  if (!p.table) ERROR_HALT(__LINE__);
  const i32 a = GfxMul(24, GfxSub(x, p.centerX)) >> 16, b = GfxMul(24, GfxSub(y, p.centerY)) >> 16;
  const i32 e = GfxMul(GfxAdd(a, b), 724);
  const i32 d = GfxAdd(GfxMul(e, 886), GfxMul(GfxMul(z, 1228), 512)) >> 20;
  const i32 m = Depth(p, d, 4096);
  if (sx) *sx = GfxAdd(GfxMul(GfxMul(GfxSub(b, a), m), 724) >> 20, p.width / 2);
  if (sy)
    *sy = GfxAdd(GfxMul(GfxSub(GfxMul(GfxMul(z, 1228), 886), GfxMul(e, 512)) >> 10, m) >> 20, p.height / 2 - 32);
}

i32 GfxPerspectiveProjectScaled(GfxPerspective* p, i32 x, i32 y, i32* sx, i32* sy, u32 large) {
  if (!p || !p->table) ERROR_HALT(__LINE__);
  const i32 a = GfxMul(24, GfxSub(x, p->centerX)) >> 16, b = GfxMul(24, GfxSub(y, p->centerY)) >> 16;
  const i32 e = GfxMul(GfxAdd(a, b), 724);
  const i32 d = GfxMul(e, 886) >> 20;
  const i32 m = Depth(*p, d, 4096);
  const i32 screenX = GfxAdd(GfxMul(GfxMul(GfxSub(b, a), m), 724) >> 20, p->width / 2);
  const i32 y0 = GfxMul(e, -512) >> 10;
  const i32 screenY = GfxAdd(GfxMul(m, y0) >> 20, p->height / 2 - 16);
  const i32 m2 = Depth(*p, d, 3968);
  const i32 h = GfxSub(GfxMul(m, y0) >> 20, GfxMul(GfxAdd(y0, 226304), m2) >> 20);
  p->spriteScale = GfxMul(h, large ? 1228 : 1126) >> 10;
  if (sx) *sx = screenX;
  if (sy) *sy = screenY;
  return screenY;
}

const u8* GfxDecodeSpriteTexture(CelContext* cel, const GfxSpriteTexture& t, u32 kind, const u8* map, u8 outline,
                                 const u8* brighten, u8* buffer, u8* highlight) {
  const i32 tw = t.width, th = t.height, size = tw * th;
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  // A frame wider than its texture is decoded at its own width and cut, so
  // no row runs into the next or past the buffer.
  const i32 frameWidth = static_cast<i32>(VqCMPCelGetWidth(cel->pFrame));
  const i32 pitch = frameWidth + 2 > tw ? frameWidth + 2 : tw;
  // Wider than any screen: the texture stays clear (file bytes).
  if (pitch > 65536) {
    static bool logged = false;
    if (!logged) LogPrintf("Graphics: a frame %d pixels wide is not drawn", frameWidth);
    logged = true;
    return buffer;
  }
  std::vector<u8> wide;
  u8* target = buffer;
  if (pitch != tw) {
    wide.assign(static_cast<std::size_t>(pitch) * th, 0);
    target = wide.data();
  }
  const i64 at = (kind == 3 ? 1 : 0) - static_cast<i64>(t.offsetX);
  const i64 bottom = static_cast<i64>(th) - t.offsetY - (kind == 3 ? 2 : 1);
  // Offsets beyond 32 bits (file bytes) leave the texture clear.
  if (at >= INT32_MIN && at <= INT32_MAX && bottom >= INT32_MIN && bottom <= INT32_MAX)
    VqCMPCelDrawFrame(cel, static_cast<i32>(at), static_cast<i32>(bottom), 0, pitch, target, th, pitch, nullptr,
                      nullptr, kind == 1 || kind == 2 || kind == 4 ? map : nullptr);
  if (target != buffer)
    for (i32 row = 0; row < th; ++row)
      std::memcpy(buffer + static_cast<std::size_t>(row) * tw, target + static_cast<std::size_t>(row) * pitch,
                  static_cast<std::size_t>(tw));
  if (kind == 3) {
    if (!highlight) ERROR_HALT(__LINE__);
    std::memset(highlight, 0, static_cast<std::size_t>(size));
    for (i32 p = tw; p < size - tw; ++p) {
      if (!buffer[p]) continue;
      highlight[p - tw] = outline;
      highlight[p - 1] = outline;
      highlight[p + 1] = outline;
      highlight[p + tw] = outline;
    }
    return highlight;
  }
  if (kind == 2 && brighten)
    for (i32 p = 0; p < size; ++p)
      if (buffer[p]) buffer[p] = brighten[buffer[p]];
  return buffer;
}
