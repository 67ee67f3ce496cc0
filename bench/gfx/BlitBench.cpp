// Tile blocks and cel frames drawn into an 800 x 600 screen against copying a
// row of the same rectangles with memcpy; the generic cel path for information.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "kit/CelWriter.h"
#include "media/FastCmp.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"
#include "media/VqGfxBlit.h"

namespace {

// Unsigned, so coordinates that may be negative are compared with them after a cast to i32.
constexpr u32 W = 800, H = 600;

// Maps three colour samples to an index from 1 to 255, with 0 never produced: 10, 20, 30 add up to
// 220 and give 221.
u8 Color(u8 a, u8 b, u8 c) { return static_cast<u8>(1 + (a + b * 3 + c * 5) % 255); }

// Colour tables with repeatable random contents: three of 65536 bytes, then small ones of 256. The
// pointers lead into store, which must therefore not be resized or copied away from them. Table
// 15, for example, starts at 3 * 65536 + 12 * 256 = 199680.
struct Tables {
  std::vector<u8> store = std::vector<u8>(3 * 65536 + 69 * 256);
  const u8* table[COLOR_TABLE_COUNT] = {};
  Tables() {
    std::mt19937 rng(1);
    for (u8& v : store) v = static_cast<u8>(rng());
    for (u32 t = 0; t < 3; ++t) table[t] = store.data() + t * 65536;
    for (u32 t = 3; t < COLOR_TABLE_COUNT; ++t) table[t] = store.data() + 3 * 65536 + (t - 3) * 256;
  }
};

// Hands the tables to the blitter on the first call and does nothing more on later ones. Both
// objects are static, and t is declared first because setting up the second one passes its
// pointers on.
const Tables& Installed() {
  static Tables t;
  static bool once = [] {
    VqGfxInitBlitCallbacks();
    VqGfxStoreBlitColorTables(t.table);
    return true;
  }();
  (void)once;
  return t;
}

struct TileScene {
  std::vector<u8> image;
  TileFile* file = nullptr;
  std::vector<std::pair<i32, i32>> floors;  // tile origins covering the screen
  std::vector<std::pair<i32, i32>> walls;   // 300 wall block positions
  std::vector<u8> grid = std::vector<u8>(8 * 8 * 12);
  TileScene() {
    std::mt19937 rng(2);
    const u8 none[25] = {};
    TileSetBuilder* b = VqCMPTileSetBuilderCreate(1, 0xFF00FF);
    // Three bytes per pixel: a floor image of 160 x 80 and a wall block of 32 x 32, whose rows are
    // therefore 96 bytes long.
    std::vector<u8> floor(160 * 80 * 3), wall(32 * 32 * 3);
    // Setting the lowest bit keeps each sample from being zero.
    for (u8& v : floor) v = static_cast<u8>(rng() | 1);
    for (u8& v : wall) v = static_cast<u8>(rng() | 1);
    TileBuilder* w = VqCMPTileSetBuilderAddTile(b, 0, 0, 1, 0, 0, 0, 0, none);
    VqCMPTileAddWallBlock(w, wall.data(), 96, 0, -32);
    VqCMPTileSetFloorImage(VqCMPTileSetBuilderAddTile(b, 0, 0, 0, 0, 0, 0, 0, none), floor.data());
    u8* out;
    u32 size;
    VqCMPTileSetBuildImage(b, Color, &out, &size);
    VqCMPTileSetBuilderFree(b);
    // The image is copied into the scene, so the builder's buffer can be freed at once and the
    // parsed file lives beside bytes that last as long as it does.
    image.assign(out, out + size);
    MEM_FREE(out);
    char why[128];
    VqCMPTileFileParseWhole(image.data(), size, &file, "bench", why, sizeof(why));
    // Odd rows are shifted by half a tile, and rows lie 40 apart, half the tile height. Starting
    // at -1 covers the left and upper edges; with 16 rows of 6 this gives 96 origins, many of them
    // partly off the screen.
    for (i32 j = -1; j * 40 < static_cast<i32>(H); ++j)
      for (i32 i = -1; i * 160 < static_cast<i32>(W); ++i) floors.push_back({i * 160 + (j & 1) * 80, j * 40});
    // x stays below 768 and y below 521, so a block of 32 rows from y ends above the lowest 47
    // rows and needs no clipping.
    for (u32 k = 0; k < 300; ++k) walls.push_back({static_cast<i32>(rng() % (W - 32)), static_cast<i32>(rng() % (H - 47 - 32))});
    // Sets the first byte of each 12-byte grid entry to a value from 40 to 239; the rest of the
    // entry stays zero.
    for (u32 v = 0; v < 64; ++v) grid[v * 12] = static_cast<u8>(40 + rng() % 200);  // uneven: four lights
  }
};

TileScene& Scene() {
  static TileScene s;
  return s;
}

void TileBlocks(benchmark::State& state) {
  Installed();
  TileScene& s = Scene();
  std::vector<u8> screen(W * H);
  TileHandle* floor = &s.file->tiles[0];
  TileHandle* wall = &s.file->tiles[1];
  // Looked up once before the loop, so finding the block is not part of the timing.
  const u8* wallData = VqCMPTileGetBlockData(wall, VqCMPTileGetBlock(wall, 0));
  const u32 lights[4] = {30, 200, 120, 60};
  for (auto _ : state) {
    // The block calls take no screen, so the target has to be set before them. It is reset to null
    // after the last block, so the blitter is not left with a pointer to this function's buffer.
    SetBlitTarget(screen.data(), W, H, 0);
    for (auto [x, y] : s.floors) BlitFloorBlock(floor, x, y, s.grid.data());
    for (auto [x, y] : s.walls) BlitTileBlock(wallData, x, y, lights);
    SetBlitTarget(nullptr, W, H, 0);
    benchmark::ClobberMemory();
  }
}

// The same rectangles copied a row at a time (32 x 15 per floor block and
// 32 x 32 per wall block, cut to the screen above the panel).
void TileBlocksMemcpy(benchmark::State& state) {
  TileScene& s = Scene();
  std::vector<u8> screen(W * H), source(32 * 32, 7);
  TileHandle* floor = &s.file->tiles[0];
  std::vector<std::pair<i32, i32>> offsets;
  // Reads where the 25 blocks of the floor tile lie. The positions are cast to i16 because they
  // may be negative: a stored 0xFFF0 means -16.
  for (u32 k = 0; k < 25; ++k) {
    const u8* b = floor->area + k * TILE_BLOCK_SIZE;
    offsets.push_back({static_cast<i16>(KLoad16(b + BLOCK_X)), static_cast<i16>(KLoad16(b + BLOCK_Y))});
  }
  // Copies one rectangle of 32 columns, cut to the screen. At x = -10 the span is 0 to 22, at x =
  // 790 it is 790 to 800, and a rectangle wholly outside is dropped before any row is touched.
  auto copy = [&](i32 x, i32 y, i32 rows) {
    i32 x0 = x < 0 ? 0 : x, x1 = x + 32 > static_cast<i32>(W) ? static_cast<i32>(W) : x + 32;
    if (x1 <= x0) return;
    for (i32 r = 0; r < rows; ++r) {
      const i32 py = y + r;
      // Rows from 553 (600 - 47) down are left out, the same strip that the wall positions avoid.
      if (py < 0 || py >= static_cast<i32>(H) - 47) continue;
      std::memcpy(screen.data() + py * W + x0, source.data() + r * 32, static_cast<size_t>(x1 - x0));
    }
  };
  for (auto _ : state) {
    for (auto [x, y] : s.floors)
      for (auto [ox, oy] : offsets) copy(x + ox, y + oy, 15);
    for (auto [x, y] : s.walls) copy(x, y, 32);
    benchmark::ClobberMemory();
  }
}

struct CelScene {
  std::vector<u8> arrow, wide;
  CelFile *arrowCel = nullptr, *wideCel = nullptr;
  struct Draw {
    CelContext ctx;
    i32 x, y;
    u32 kind;  // 0 plain, 1 lit, 2 blended
  };
  // Prepared once and shared by the three cel benchmarks, so they all work on the same 500 frames
  // at the same places.
  std::vector<Draw> draws;
  CelScene() {
    vqdata::CelSource a;
    a.directions = 16;
    a.frames = 2;
    a.width = a.height = 48;
    // Half the width to the left, so the frame is centred on the draw position; the wide cel does
    // the same with -150.
    a.offsetX = -24;
    a.shape = "arrow";
    vqdata::CelSource w;
    w.frames = 2;
    w.width = 300;
    w.height = 40;
    w.offsetX = -150;
    w.shape = "stripes";
    arrow = vqdata::BuildCel(a);
    wide = vqdata::BuildCel(w);
    VqCMPCelFileCreate(arrow.data(), static_cast<u32>(arrow.size()), &arrowCel, __FILE__, __LINE__, -1);
    VqCMPCelFileCreate(wide.data(), static_cast<u32>(wide.size()), &wideCel, __FILE__, __LINE__, -1);
    std::mt19937 rng(3);
    for (u32 k = 0; k < 500; ++k) {
      Draw d{};
      // Every fifth draw is the wide cel: 100 of them against 400 arrows.
      d.ctx.hCel = k % 5 == 4 ? wideCel : arrowCel;
      d.ctx.nDirection = rng() % 64;
      d.ctx.nFrame = rng() % 2;
      // Fetched here and kept in the context, since CelFramesMemcpy reads each frame's size and
      // offsets through this pointer.
      d.ctx.pFrame = VqCMPCelGetFrame(&d.ctx);
      d.x = static_cast<i32>(rng() % W);
      // The position counts as the bottom row of the frame, so values up to 639 give frames that
      // are cut by the lower edge.
      d.y = static_cast<i32>(rng() % (H + 40));
      const u32 r = rng() % 10;
      // Of the ten values 0 to 6 draw plain, 7 and 8 lit, 9 blended.
      d.kind = r < 7 ? 0 : (r < 9 ? 1 : 2);
      draws.push_back(d);
    }
  }
};

CelScene& Cels() {
  static CelScene s;
  return s;
}

void DrawCels(std::vector<u8>& screen, const Tables& t) {
  for (CelScene::Draw& d : Cels().draws) {
    // At most one of the two tables is set: a lit draw gets a small 256-byte one, a blended draw
    // one of the three large ones, and a plain draw gets neither.
    const u8* a = d.kind == 1 ? t.table[3 + 12] : nullptr;
    const u8* b = d.kind == 2 ? t.table[1] : nullptr;
    VqCMPCelDrawFrame(&d.ctx, d.x, d.y, 0, static_cast<i32>(W), screen.data(), static_cast<i32>(H),
                      static_cast<i32>(W), a, b, nullptr);
  }
}

void CelFrames(benchmark::State& state) {
  const Tables& t = Installed();
  std::vector<u8> screen(W * H);
  // The path is a global switch that can merely be flipped, so its state is tested first; this
  // keeps the result independent of which benchmark ran before.
  if (FastCmpIsGenericPath()) FastCmpToggleGenericPath();
  for (auto _ : state) {
    DrawCels(screen, t);
    benchmark::ClobberMemory();
  }
}

void CelFramesGeneric(benchmark::State& state) {
  const Tables& t = Installed();
  std::vector<u8> screen(W * H);
  if (!FastCmpIsGenericPath()) FastCmpToggleGenericPath();
  for (auto _ : state) {
    DrawCels(screen, t);
    benchmark::ClobberMemory();
  }
  // Flips back, so that whatever runs next finds the generic path off.
  FastCmpToggleGenericPath();
}

// Each frame's visible rows copied from a decoded frame with memcpy.
void CelFramesMemcpy(benchmark::State& state) {
  // Room for the widest frame (300) and the tallest (48) at once, with rows 300 bytes apart for
  // both cels.
  std::vector<u8> screen(W * H), decoded(300 * 48, 9);
  struct Rect {
    i32 x0, x1, y0, y1;
  };
  std::vector<Rect> rects;
  for (const CelScene::Draw& d : Cels().draws) {
    const i32 w = static_cast<i32>(VqCMPCelGetWidth(d.ctx.pFrame)), h = static_cast<i32>(VqCMPCelGetHeight(d.ctx.pFrame));
    const i32 x = d.x + VqCMPCelGetOffsetX(d.ctx.pFrame), bottom = d.y + VqCMPCelGetOffsetY(d.ctx.pFrame);
    // x1 is exclusive, while y0 and y1 are both inclusive. A 48-row frame with its bottom at 20
    // would start at -27, so it is cut to rows 0 to 20.
    Rect r{x < 0 ? 0 : x, x + w > static_cast<i32>(W) ? static_cast<i32>(W) : x + w, bottom - h + 1 < 0 ? 0 : bottom - h + 1,
           bottom >= static_cast<i32>(H) ? static_cast<i32>(H) - 1 : bottom};
    // Drops frames with nothing on the screen. All clipping happens before the loop, so the
    // copying alone is timed.
    if (r.x1 > r.x0 && r.y1 >= r.y0) rects.push_back(r);
  }
  for (auto _ : state) {
    // The source row starts again after 40 rows, so a 48-row arrow reads its first 8 rows twice;
    // the same number of bytes is copied either way.
    for (const Rect& r : rects)
      for (i32 y = r.y0; y <= r.y1; ++y)
        std::memcpy(screen.data() + y * W + r.x0, decoded.data() + (y - r.y0) % 40 * 300, static_cast<size_t>(r.x1 - r.x0));
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(TileBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(TileBlocksMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(CelFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(CelFramesMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(CelFramesGeneric)->Unit(benchmark::kMicrosecond);
