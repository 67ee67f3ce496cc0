// The hardware renderers' shared projection and frame decoding.
#include "media/VqGfxGpu.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"

namespace {

// Projects world points to the screen in wrapping 32-bit integers, decodes sprite frames and tile
// blocks into 8-bit images, and supplies wall and floor grid geometry. Both projections fetch
// their scale from the table that GfxPerspectiveBuildTable fills, so that call must come first;
// the index is masked to the table's 8192 entries and wraps for far depths. The image decoders
// clear their output before anything else, so byte 0 remains wherever nothing is drawn. Runs in
// tile blocks are checked against row and data length before they are copied.
i32 Depth(const GfxPerspective& p, i32 d, i32 offset) {
  return p.table[static_cast<u32>(GfxSub(d, offset)) & (GFX_DEPTH_ENTRIES - 1)];
}

}  // namespace

void GfxPerspectiveBuildTable(GfxPerspective* p) {
  if (!p || !p->table) ERROR_HALT(__LINE__);
  for (i32 k = 0; k < static_cast<i32>(GFX_DEPTH_ENTRIES); ++k) {
    i32 c = k - 4096;
    // The clamp keeps the divisor below between -5999 and -1, so it is never zero. Entry 4096,
    // where c is 0, becomes 3072000 / -3000 = -1024.
    c = c < -2999 ? -2999 : c > 2999 ? 2999 : c;
    p->table[k] = 3072000 / (c - 3000);
  }
  p->spriteScale = 256;
}

void GfxPerspectiveProject(const GfxPerspective& p, i32 x, i32 y, i32 z, i32* sx, i32* sy) {
  if (!p.table) ERROR_HALT(__LINE__);
  // With z 0, a point one unit along x from the centre gives a = 24, b = 0, depth 14 and m =
  // -1028, and lands 17 pixels right of and 8 below (width / 2, height / 2 - 32).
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
  // The entry 128 further on, with y0 raised by 226304, gives the screen height h behind the
  // sprite scale. At the centre the two entries are -1024 and -1069, h is 231, and the scale is
  // 254, or 277 with `large`.
  const i32 m2 = Depth(*p, d, 3968);
  const i32 h = GfxSub(GfxMul(m, y0) >> 20, GfxMul(GfxAdd(y0, 226304), m2) >> 20);
  // Overwritten by each call, so it fits only the point projected last and must be read before the
  // next one.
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
  // Two columns beyond the frame leave room for the kind 3 outline. In a texture 128 wide, a frame
  // of 126 is decoded in place, while one of 127 needs pitch 129 and goes through `wide`.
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
    // The first and last rows are passed over so that p - tw and p + tw stay inside the image.
    // `buffer` is just a mask here: its set pixels mark their four neighbours, so the inside of
    // the shape is filled as well as its rim.
    for (i32 p = tw; p < size - tw; ++p) {
      if (!buffer[p]) continue;
      highlight[p - tw] = outline;
      highlight[p - 1] = outline;
      highlight[p + 1] = outline;
      highlight[p + tw] = outline;
    }
    return highlight;
  }
  // The draw above has already applied `map`, so `brighten` is indexed by mapped colours. Index 0
  // is left alone to keep clear pixels clear.
  if (kind == 2 && brighten)
    for (i32 p = 0; p < size; ++p)
      if (buffer[p]) buffer[p] = brighten[buffer[p]];
  return buffer;
}

// ---- tiles -------------------------------------------------------------------------------

void GfxLogTileOnce(const char* renderer, const TileHandle* tile, const char* what, i64 value) {
  static const TileHandle* last = nullptr;
  static const char* lastWhat = nullptr;
  // Just the latest tile and reason are kept, so a repeat straight after is silent even with
  // another value. `what` is compared by address, which suits string literals.
  if (tile == last && what == lastWhat) return;
  last = tile;
  lastWhat = what;
  LogPrintf("%s: tile %u %u %u of %s: %s %lld, not drawn", renderer, VqCMPTileGetOrientation(tile),
            VqCMPTileGetMainIndex(tile), VqCMPTileGetSubIndex(tile),
            VqCMPTileGetFileName(tile) ? VqCMPTileGetFileName(tile) : "(no file)", what, static_cast<long long>(value));
}

// A run is a skip, a count and then that many bytes; the pair 0, 0 ends a row. From column 0 the
// run 4, 3 fills columns 4 to 6, and the next skip counts from 7. On false, `out` keeps what was
// decoded before the bad run.
bool GfxDecodeSubtile(const u8* data, u32 length, u8* out) {
  std::memset(out, 0, 1024);
  if (!data) return false;
  u32 at = 0;
  for (u32 row = 0; row < 32; ++row) {
    u32 col = 0;
    for (;;) {
      if (at + 2 > length) return false;
      const u32 skip = data[at], count = data[at + 1];
      at += 2;
      if (skip == 0 && count == 0) break;
      if (col + skip + count > 32 || at + count > length) return false;
      col += skip;
      std::memcpy(out + row * 32 + col, data + at, count);
      col += count;
      at += count;
    }
  }
  return true;
}

namespace {

struct DiamondRow {
  u32 x, width;
};
// Rows 0 to 7 widen from 4 bytes at x 14 to 32 at x 0; rows 8 to 14 narrow from 28 at x 2 back to
// 4 at x 14. Together they take 256 bytes.
DiamondRow Diamond(u32 i) { return i <= 7 ? DiamondRow{14 - 2 * i, 4 + 4 * i} : DiamondRow{2 * i - 14, 60 - 4 * i}; }

}  // namespace

void GfxDecodeFloorTile(const char* renderer, TileHandle* tile, u8* out, u32 width, u32 height) {
  std::memset(out, 0, static_cast<std::size_t>(width) * height);
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* b = VqCMPTileGetBlock(tile, i);
    const u16 format = KLoad16(b + BLOCK_FORMAT);
    if (!(format & BLOCK_FORMAT_8BIT)) continue;
    const i32 bx = static_cast<i16>(KLoad16(b + BLOCK_X)), by = static_cast<i16>(KLoad16(b + BLOCK_Y));
    // A block outside the texture is left out.
    if (bx < 0 || by < 0 || bx + 32 > static_cast<i32>(width) || by + 15 > static_cast<i32>(height)) {
      GfxLogTileOnce(renderer, tile, "a floor block outside the texture at x", bx);
      continue;
    }
    const u8* data = VqCMPTileGetBlockData(tile, b);
    const u32 length = KLoad16(b + BLOCK_LENGTH);
    u8* at = out + static_cast<std::size_t>(by) * width + bx;
    if (!data) ERROR_HALT(__LINE__);
    if (format & BLOCK_FORMAT_FLOOR_RUNS) {
      u32 p = 0;
      // A bad run ends this block but keeps what it has decoded so far, and the outer loop goes on
      // with the next block.
      bool sound = true;
      for (u32 row = 0; row < 15 && sound; ++row) {
        u32 col = 0;
        for (;;) {
          if (p + 2 > length) {
            sound = false;
            break;
          }
          const u32 skip = data[p], n = data[p + 1];
          p += 2;
          if (skip == 0 && n == 0) break;
          if (col + skip + n > 32 || p + n > length) {
            sound = false;
            break;
          }
          col += skip;
          std::memcpy(at + row * width + col, data + p, n);
          col += n;
          p += n;
        }
      }
      if (!sound) GfxLogTileOnce(renderer, tile, "a floor block's runs end past the block, block", i);
      continue;
    }
    if (length < TILE_DIAMOND_SIZE) {
      GfxLogTileOnce(renderer, tile, "a floor diamond of bytes", length);
      continue;
    }
    u32 p = 0;
    for (u32 row = 0; row < 15; ++row) {
      const DiamondRow d = Diamond(row);
      std::memcpy(at + row * width + d.x, data + p, d.width);
      p += d.width;
    }
  }
}

bool GfxIsWallBlock(const u8* block) { return (KLoad16(block + BLOCK_FORMAT) & 0x1001) == 0x1001; }

// Outside type 0, whose points are all zero, every entry keeps h = 8 * (dx + dy) - 80: (5, 10)
// gives 40 and (0, -5) gives -120. Types 3 and 5 hold the same points, as do 8 and 9.
const GfxWallPoint kGfxWallGeometry[10][6] = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {{0, 5, -40}, {0, 3, -56}, {0, 1, -72}, {0, -1, -88}, {0, -3, -104}, {0, -5, -120}},
    {{-5, 0, -120}, {-3, 0, -104}, {-1, 0, -88}, {1, 0, -72}, {3, 0, -56}, {5, 0, -40}},
    {{0, 5, -40}, {0, 3, -56}, {0, 1, -72}, {1, 0, -72}, {3, 0, -56}, {5, 0, -40}},
    {{-5, 0, -120}, {-3, 0, -104}, {-1, 0, -88}, {0, -1, -88}, {0, -3, -104}, {0, -5, -120}},
    {{0, 5, -40}, {0, 3, -56}, {0, 1, -72}, {1, 0, -72}, {3, 0, -56}, {5, 0, -40}},
    {{5, 10, 40}, {5, 8, 24}, {5, 6, 8}, {5, 4, -8}, {5, 2, -24}, {5, 0, -40}},
    {{0, 5, -40}, {2, 5, -24}, {4, 5, -8}, {6, 5, 8}, {8, 5, 24}, {10, 5, 40}},
    {{0, 5, -40}, {2, 5, -24}, {4, 5, -8}, {5, 4, -8}, {5, 2, -24}, {5, 0, -40}},
    {{0, 5, -40}, {2, 5, -24}, {4, 5, -8}, {5, 4, -8}, {5, 2, -24}, {5, 0, -40}},
};

void GfxFloorGridTexels(float st[2][36][2]) {
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      // The pulls add up where two borders meet. The top vertex (r = c = 0) gets du 0 and dv 2 and
      // moves from (80, -0.5) to (80, 1.5); the left one (r = 5, c = 0) moves from x 0 to x 2.
      int du = 0, dv = 0;
      if (c == 0) du = dv = 1;
      if (c == 5) du = dv = -1;
      if (r == 0) --du, ++dv;
      if (r == 5) ++du, --dv;
      const int e = 6 * r + c;
      st[0][e][0] = static_cast<float>(16 * (c - r) + 80);
      st[0][e][1] = static_cast<float>(8 * (c + r)) - 0.5f;
      st[1][e][0] = static_cast<float>(16 * (c - r) + 80 + du);
      st[1][e][1] = static_cast<float>(8 * (c + r) + dv) - 0.5f;
    }
}
