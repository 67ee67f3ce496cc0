#include "media/VqGfxBlit.h"

#include <cstdlib>
#include <cstring>

#include "Source/Corbel/Src/ErrorManager.h"
#include "Tessel/KBytes.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"

namespace {

struct Target {
  u8* frame;
  u32 pitch;
  u32 height;
};

Target gTarget = {};
i64 gRowTable[BLIT_ROW_TABLE_SIZE];
u32 gRowPitch = 0xFFFFFFFF;
BlitClip gClip = {};
u8 gRamps[32][32][32];
u8 gLightTables[BLIT_LIGHT_TABLES][256];
const u8* gAlpha[3] = {};

struct DiamondRow {
  u8 x, width;
  u8 at;
};
// Rows of the 256-byte floor diamond: x offset, width, data offset.
constexpr DiamondRow kDiamond[15] = {{14, 4, 0},   {12, 8, 4},    {10, 12, 12},  {8, 16, 24},  {6, 20, 40},
                                     {4, 24, 60},  {2, 28, 84},   {0, 32, 112},  {2, 28, 144}, {4, 24, 172},
                                     {6, 20, 196}, {8, 16, 216},  {10, 12, 232}, {12, 8, 244}, {14, 4, 252}};

bool BlockVisible(i32 x, i32 y, i32 rows) {
  return x >= gClip.left - 32 && x < gClip.right && y >= -rows && y < gClip.bottom;
}
bool BlockInside(i32 x, i32 y, i32 rows) {
  return x >= gClip.left && x < gClip.right - 32 && y >= 0 && y < gClip.bottom - rows;
}

u8* RowStart(i32 x, i32 y) { return gTarget.frame + gRowTable[y + 32] + x; }

const u8* AlphaTable(u8 alpha) {
  if (alpha >= 192) return gAlpha[0];
  if (alpha >= 128) return gAlpha[1];
  if (alpha >= 64) return gAlpha[2];
  return nullptr;
}

struct OpCopy {
  void Row(i32) {}
  void Pixel(u8& d, u8 s, u32) const { d = s; }
};
struct OpLit {
  const u8* table;
  void Row(i32) {}
  void Pixel(u8& d, u8 s, u32) const { d = table[s]; }
};
struct OpBlend {
  const u8* blend;
  void Row(i32) {}
  void Pixel(u8& d, u8 s, u32) const { d = blend[d * 256u + s]; }
};
// Light interpolated down both edges and across each row through a ramp.
struct OpRamp {
  i32 left, leftStep, right, rightStep, shift;
  const u8* ramp = nullptr;
  void Row(i32 r) { ramp = gRamps[(left + r * leftStep) >> shift][(right + r * rightStep) >> shift]; }
  void Pixel(u8& d, u8 s, u32 c) const { d = gLightTables[ramp[c]][s]; }
};
struct OpRampBlend {
  OpRamp ramp;
  const u8* blend;
  void Row(i32 r) { ramp.Row(r); }
  void Pixel(u8& d, u8 s, u32 c) const { d = blend[gLightTables[ramp.ramp[c]][s] * 256u + d]; }
};

// Rows of (skip, count) runs ended by (0, 0); every run is consumed whatever is drawn.
template <class Op>
void DrawRuns(const u8* p, i32 x, i32 y, i32 rows, bool inside, Op op) {
  for (i32 r = 0; r < rows; ++r) {
    const i32 py = y + r;
    if (!inside && py >= gClip.bottom) return;
    const bool draw = inside || py >= 0;
    u8* row = draw ? RowStart(x, py) : nullptr;
    op.Row(r);
    u32 col = 0;
    for (;;) {
      const u32 skip = p[0], count = p[1];
      p += 2;
      if (skip == 0 && count == 0) break;
      col += skip;
      if (draw) {
        if (inside) {
          for (u32 i = 0; i < count; ++i) op.Pixel(row[col + i], p[i], col + i);
        } else {
          for (u32 i = 0; i < count; ++i) {
            const i32 px = x + static_cast<i32>(col + i);
            if (px >= gClip.left && px < gClip.right) op.Pixel(row[col + i], p[i], col + i);
          }
        }
      }
      p += count;
      col += count;
    }
  }
}

template <class Op>
void DrawDiamond(const u8* p, i32 x, i32 y, bool inside, Op op) {
  i32 first = 0, last = 15;
  if (!inside) {
    if (-y > first) first = -y;
    if (gClip.bottom - y < last) last = gClip.bottom - y;
  }
  for (i32 r = first; r < last; ++r) {
    const DiamondRow& d = kDiamond[r];
    u8* row = RowStart(x, y + r);
    op.Row(r);
    u32 from = d.x, to = d.x + d.width;
    if (!inside) {
      if (x + static_cast<i32>(from) < gClip.left) from = static_cast<u32>(gClip.left - x < static_cast<i32>(to) ? gClip.left - x : static_cast<i32>(to));
      if (x + static_cast<i32>(to) > gClip.right) to = static_cast<u32>(gClip.right - x > static_cast<i32>(from) ? gClip.right - x : static_cast<i32>(from));
    }
    for (u32 c = from; c < to; ++c) op.Pixel(row[c], p[d.at + c - d.x], c);
  }
}

void NeedFrame(int line) {
  if (!gTarget.frame) ERROR_HALT(line);
}

i32 Abs(i32 v) { return v < 0 ? -v : v; }

u32 LightQuality() { return VqGfxGetDisplaySettings()->lightQuality; }

}  // namespace

void VqGfxBlitInit(SoftwareBlitCallbacks* callbacks) {
  for (i32 a = 0; a < 32; ++a)
    for (i32 b = 0; b < 32; ++b) {
      const i64 start = static_cast<i64>(a) << 24, step = static_cast<i64>(b - a) << 19;
      for (i32 k = 0; k < 32; ++k) {
        i64 v = (start + k * step) >> 24;
        gRamps[a][b][k] = static_cast<u8>(v < 0 ? 0 : (v > 31 ? 31 : v));
      }
      if (((start + 32 * step) >> 24) != b) ERROR_HALT(__LINE__);
    }
  gTarget = {};
  gRowPitch = 0xFFFFFFFF;
  if (callbacks) {
    callbacks->SetBlitTarget = SetBlitTarget;
    callbacks->BlitRleBlock = BlitRleBlock;
    callbacks->BlitRleBlockLit = BlitRleBlockLit;
    callbacks->BlitFloorBlock = BlitFloorBlock;
    callbacks->BlitTileBlock = BlitTileBlock;
    callbacks->BlitRleBlockBlended = BlitRleBlockBlended;
    callbacks->BlitTileBlockBlended = BlitTileBlockBlended;
  }
}

void VqGfxBlitStoreLightTables(const u8* const* tables) {
  for (u32 t = 0; t < BLIT_LIGHT_TABLES; ++t) {
    const u8* src = tables ? tables[COLOR_TABLE_LIGHT_FIRST + t] : nullptr;
    if (src)
      std::memcpy(gLightTables[t], src, 256);
    else
      std::memset(gLightTables[t], 0, 256);
  }
  for (u32 t = 0; t < 3; ++t) gAlpha[t] = tables ? tables[COLOR_TABLE_ALPHA_A + t] : nullptr;
}

const u8* VqGfxBlitLightRamp(u32 a, u32 b) {
  if (a > 31 || b > 31) ERROR_HALT(__LINE__);
  return gRamps[a][b];
}

void VqGfxSetBlitClip(u32 width, u32 height, u32 mode) {
  const i32 w = static_cast<i32>(width), h = static_cast<i32>(height);
  gClip.left = mode == 2 ? w / 2 : 0;
  gClip.right = mode == 1 ? w - w / 2 : w;
  gClip.bottom = h - 47;
}

BlitClip VqGfxGetBlitClip() { return gClip; }

void SetBlitTarget(u8* frame, u32 pitch, u32 height, u32) {
  // Rows past the table would be drawn through entries that are not there.
  if (frame && (height > BLIT_MAX_HEIGHT || pitch > 0x7FFFFF)) ERROR_HALT(__LINE__);
  gTarget = {frame, pitch, height};
  if (pitch != gRowPitch) {
    for (u32 k = 0; k < BLIT_ROW_TABLE_SIZE; ++k) gRowTable[k] = (static_cast<i64>(k) - 32) * pitch;
    gRowPitch = pitch;
  }
  VqGfxSetBlitClip(pitch, height, VqGfxGetViewShiftMode());
}

void BlitRleBlock(const u8* block, i32 x, i32 y) {
  if (!BlockVisible(x, y, 32)) return;
  NeedFrame(__LINE__);
  DrawRuns(block, x, y, 32, BlockInside(x, y, 32), OpCopy{});
}

void BlitRleBlockLit(const u8* block, i32 x, i32 y, u8 light) {
  if (!BlockVisible(x, y, 32)) return;
  NeedFrame(__LINE__);
  DrawRuns(block, x, y, 32, BlockInside(x, y, 32), OpLit{gLightTables[light >> 3]});
}

void BlitRleBlockBlended(const u8* block, i32 x, i32 y, u8 alpha) {
  const u8* blend = AlphaTable(alpha);
  if (!blend || !BlockVisible(x, y, 32)) return;
  NeedFrame(__LINE__);
  DrawRuns(block, x, y, 32, BlockInside(x, y, 32), OpBlend{blend});
}

void BlitTileBlock(const u8* block, i32 x, i32 y, const u32* l) {
  if (!l) ERROR_HALT(__LINE__);
  const i32 l0 = static_cast<i32>(l[0] & 0xFF), l1 = static_cast<i32>(l[1] & 0xFF);
  const i32 l2 = static_cast<i32>(l[2] & 0xFF), l3 = static_cast<i32>(l[3] & 0xFF);
  if (LightQuality() == 0 && Abs(l1 - l0) + Abs(l3 - l0) + Abs(l2 - l1) >= 10) {
    if (!BlockVisible(x, y, 32)) return;
    NeedFrame(__LINE__);
    DrawRuns(block, x, y, 32, BlockInside(x, y, 32), OpRamp{l0 * 32, l3 - l0, l1 * 32, l2 - l1, 8});
  } else if ((l0 >> 3) == 31) {
    BlitRleBlock(block, x, y);
  } else {
    BlitRleBlockLit(block, x, y, static_cast<u8>(l0));
  }
}

void BlitTileBlockBlended(const u8* block, i32 x, i32 y, const u32* l, u8 alpha) {
  if (!l) ERROR_HALT(__LINE__);
  const u8* blend = AlphaTable(alpha);
  if (!blend || !BlockVisible(x, y, 32)) return;
  NeedFrame(__LINE__);
  const i32 l0 = static_cast<i32>(l[0] & 0xFF), l1 = static_cast<i32>(l[1] & 0xFF);
  const i32 l2 = static_cast<i32>(l[2] & 0xFF), l3 = static_cast<i32>(l[3] & 0xFF);
  DrawRuns(block, x, y, 32, BlockInside(x, y, 32),
           OpRampBlend{OpRamp{l0 * 32, l3 - l0, l1 * 32, l2 - l1, 8}, blend});
}

void BlitFloorBlock(TileHandle* tile, i32 x, i32 y, const void* lightGrid) {
  if (!tile || !lightGrid) ERROR_HALT(__LINE__);
  const u8* grid = static_cast<const u8*>(lightGrid);
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* b = VqCMPTileGetBlock(tile, i);
    if (!(KLoad16(b + BLOCK_FORMAT) & BLOCK_FORMAT_8BIT)) continue;
    const i32 bx = x + static_cast<i16>(KLoad16(b + BLOCK_X)), by = y + static_cast<i16>(KLoad16(b + BLOCK_Y));
    if (!BlockVisible(bx, by, 16)) continue;
    NeedFrame(__LINE__);
    const u32 c = b[BLOCK_GRID_COLUMN], r = b[BLOCK_GRID_ROW];
    if (c > 4 || r > 4) continue;  // the area check refuses these
    auto v = [&](u32 i, u32 j) { return static_cast<i32>(grid[((r + i) * 8 + (c + j)) * 12]); };
    const bool inside = BlockInside(bx, by, 16);
    const u8* data = VqCMPTileGetBlockData(tile, b);
    const bool runs = KLoad16(b + BLOCK_FORMAT) & BLOCK_FORMAT_FLOOR_RUNS;
    if (LightQuality() != 0 || Abs(v(1, 2) - v(1, 1)) + Abs(v(2, 1) - v(1, 1)) + Abs(v(2, 2) - v(1, 2)) < 10) {
      const OpLit op{gLightTables[v(1, 1) >> 3]};
      if (runs)
        DrawRuns(data, bx, by, 15, inside, op);
      else
        DrawDiamond(data, bx, by, inside, op);
      continue;
    }
    const i32 l0 = (v(1, 0) + v(1, 1) + v(2, 0) + v(2, 1)) >> 2;
    const i32 l1 = (v(0, 1) + v(0, 2) + v(1, 1) + v(1, 2)) >> 2;
    const i32 l2 = (v(1, 2) + v(1, 3) + v(2, 2) + v(2, 3)) >> 2;
    const i32 l3 = (v(2, 1) + v(2, 2) + v(3, 1) + v(3, 2)) >> 2;
    const OpRamp op{l0 * 16, l3 - l0, l1 * 16, l2 - l1, 7};
    if (runs)
      DrawRuns(data, bx, by, 15, inside, op);
    else
      DrawDiamond(data, bx, by, inside, op);
  }
}
