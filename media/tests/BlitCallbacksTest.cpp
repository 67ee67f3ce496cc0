// The front's tile block blitters against a per-pixel model: positions around
// every clip edge, view shifts, lights and blends; the chosen edge cases; the
// floor diamond and floor runs under the light grid; the fatal checks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"
#include "media/VqGfxBlit.h"

namespace {

using Bytes = std::vector<u8>;

// Random light and blend tables, distinct so that the table used shows.
struct Tables {
  // Holds the three blend tables of 65536 bytes first and the light tables of 256 bytes after
  // them. The pointers in table aim into this storage, so a copied Tables would still point at the
  // storage of its source.
  Bytes block;  // 72 tables' worth of storage
  const u8* table[COLOR_TABLE_COUNT] = {};
  Tables() : block(3 * 65536 + 69 * 256) {
    std::mt19937 rng(77);
    for (u8& v : block) v = static_cast<u8>(rng());
    for (u32 t = 0; t < 3; ++t) table[t] = block.data() + t * 65536;
    // Light level n is table 3 + n, which is why the models add 3 to a level. Table 15, level 12,
    // starts at 196608 + 12 * 256.
    for (u32 t = 3; t < COLOR_TABLE_COUNT; ++t) table[t] = block.data() + 3 * 65536 + (t - 3) * 256;
  }
};

// The function statics make the setup run once per process, with t built before done hands its
// pointers over. t lives until the process ends, so the pointers stay good for each test.
const Tables& Installed() {
  static Tables t;
  static bool done = [] {
    VqGfxInitBlitCallbacks();
    VqGfxStoreBlitColorTables(t.table);
    return true;
  }();
  (void)done;
  return t;
}

// Codes rows of 32 pixels, so pixels must hold 32 * rows bytes. The coder's buffer belongs to the
// caller and goes back through MEM_FREE once its bytes are copied.
Bytes Runs(const Bytes& pixels, u32 rows) {
  u32 n = 0;
  u8* r = TileEncodeRunRows(pixels.data(), rows, &n);
  Bytes out(r, r + n);
  MEM_FREE(r);
  return out;
}

// The frame starts as seeded noise instead of zeros, so a stray write shows up just as a missing
// one does.
struct Screen {
  u32 pitch, height;
  Bytes buf;
  Screen(u32 p, u32 h, u32 seed) : pitch(p), height(h), buf(static_cast<size_t>(p) * h) {
    std::mt19937 rng(seed);
    for (u8& v : buf) v = static_cast<u8>(rng());
  }
};

// Steps from a towards b over 32 columns and clamps to 0..31. With a = 0, b = 5 and k = 16 the
// step is 80 >> 5 = 2; at k = 31 it is 4, so the ramp stops short of b. A falling ramp rounds
// downward: a = 5, b = 0, k = 1 gives 4.
u32 Level(i32 a, i32 b, u32 k) {
  i32 v = a + static_cast<i32>((static_cast<i64>(k) * (b - a)) >> 5);
  return static_cast<u32>(v < 0 ? 0 : (v > 31 ? 31 : v));
}

// WallBlocksMatchTheModel casts rng() % 5 to this type, so the values must stay 0 to 4, and a new
// kind needs that modulus raised.
enum class Kind { Copy, Lit, Blended, Tile, TileBlended };

// The model: what a 32 x 32 block at (x, y) must leave on the screen.
void Model(Kind kind, const Bytes& px, i32 x, i32 y, u8 light, const u32* l, u8 alpha, Screen& s, u32 mode,
           u32 quality) {
  const Tables& t = Installed();
  const i32 w = static_cast<i32>(s.pitch);
  // View shift 1 leaves the left half of the screen, 2 the right half, and the lowest 47 rows are
  // cut off. At 640 x 480 that makes [0, 320) or [320, 640) and rows 0 to 432.
  const i32 left = mode == 2 ? w / 2 : 0, right = mode == 1 ? w - w / 2 : w, bottom = static_cast<i32>(s.height) - 47;
  if (!(x >= left - 32 && x < right && y >= -32 && y < bottom)) return;
  // Alpha picks one of three tables: 192 and up table 0, 128 to 191 table 1, 64 to 127 table 2.
  // Below 64 there is no table and the blended kinds leave the screen as it is.
  const u8* blend = alpha >= 192 ? t.table[0] : alpha >= 128 ? t.table[1] : alpha >= 64 ? t.table[2] : nullptr;
  if ((kind == Kind::Blended || kind == Kind::TileBlended) && !blend) return;
  // A blended tile interpolates whatever its spread or the quality; the threshold below applies to
  // the opaque tile.
  bool interp = kind == Kind::TileBlended;
  if (kind == Kind::Tile) {
    // The spread adds the light differences along the top, left and right edges. Under 10, or with
    // quality not 0, the first corner lights the whole block: {100, 104, 104, 100} has spread 4
    // and uses level 12. Level 31, lights 248 to 255, becomes a plain copy that skips the table.
    i32 d = std::abs(static_cast<i32>(l[1]) - static_cast<i32>(l[0])) + std::abs(static_cast<i32>(l[3]) - static_cast<i32>(l[0])) +
            std::abs(static_cast<i32>(l[2]) - static_cast<i32>(l[1]));
    interp = quality == 0 && d >= 10;
    if (!interp) {
      kind = (l[0] >> 3) == 31 ? Kind::Copy : Kind::Lit;
      light = static_cast<u8>(l[0]);
    }
  }
  for (i32 r = 0; r < 32; ++r)
    for (i32 c = 0; c < 32; ++c) {
      const i32 px_ = x + c, py = y + r;
      const u8 p = px[r * 32 + c];
      // Index 0 is transparent: it neither overwrites nor blends. The bounds are tested again per
      // pixel because the gate above lets through blocks that are partly, or at y = -32 wholly,
      // out of view.
      if (!p || px_ < left || px_ >= right || py < 0 || py >= bottom) continue;
      u8& d = s.buf[py * s.pitch + px_];
      u8 v = p;
      if (interp) {
        // a runs down the left edge from corner 0 to corner 3, b down the right edge from corner 1
        // to corner 2. The shift by 8 divides by 32 rows and by 8 light units a level: corners 64
        // and 128 at row 16 give 3072 >> 8 = 12.
        const i32 a = (static_cast<i32>(l[0]) * 32 + r * (static_cast<i32>(l[3]) - static_cast<i32>(l[0]))) >> 8;
        const i32 b = (static_cast<i32>(l[1]) * 32 + r * (static_cast<i32>(l[2]) - static_cast<i32>(l[1]))) >> 8;
        v = t.table[3 + Level(a, b, static_cast<u32>(c))][p];
      }
      if (kind == Kind::Lit) v = t.table[3 + (light >> 3)][p];
      // The two blended kinds index the table in opposite order: here the screen pixel picks the
      // row of 256, in the tile kind the drawn pixel does. The random tables are not symmetric, so
      // a swap would show.
      if (kind == Kind::Blended)
        d = blend[d * 256 + v];
      else if (kind == Kind::TileBlended)
        d = blend[v * 256 + d];
      else
        d = v;
    }
}

void Draw(Kind kind, const Bytes& runs, i32 x, i32 y, u8 light, const u32* l, u8 alpha) {
  switch (kind) {
    case Kind::Copy: BlitRleBlock(runs.data(), x, y); break;
    case Kind::Lit: BlitRleBlockLit(runs.data(), x, y, light); break;
    case Kind::Blended: BlitRleBlockBlended(runs.data(), x, y, alpha); break;
    case Kind::Tile: BlitTileBlock(runs.data(), x, y, l); break;
    case Kind::TileBlended: BlitTileBlockBlended(runs.data(), x, y, l, alpha); break;
  }
}

// Compares whole frames after one random block each. The seeds are fixed, so the round number in a
// failure message reproduces it, as long as no rng call is added, removed or reordered.
TEST(BlitCallbacks, WallBlocksMatchTheModel) {
  Installed();
  std::mt19937 rng(4);
  const u32 pitches[] = {640, 800, 96};
  for (u32 round = 0; round < 3000; ++round) {
    Bytes px(32 * 32);
    const u32 density = rng() % 5;
    // Density 0 gives an empty block and 4 a full one; between them each pixel is set with a
    // chance of density in 4.
    for (u8& v : px) v = (rng() % 4) < density ? static_cast<u8>(1 + rng() % 255) : 0;
    const Bytes runs = Runs(px, 32);
    const u32 pitch = pitches[rng() % 3], height = 100 + rng() % 120;
    const u32 mode = rng() % 3, quality = rng() % 4 == 0;
    // The shift has to be set before SetBlitTarget, which is the call that takes it into the clip
    // window.
    VqGfxSetViewShiftMode(mode);
    VqGfxGetDisplaySettings()->lightQuality = quality;
    Screen s(pitch, height, round), expect = s;
    SetBlitTarget(s.buf.data(), pitch, height, 0);
    // x runs from -40 to pitch + 39 and y from -40 to height - 1, so blocks land inside, across
    // and wholly beyond each clip edge.
    const i32 x = static_cast<i32>(rng() % (pitch + 80)) - 40, y = static_cast<i32>(rng() % (height + 40)) - 40;
    const Kind kind = static_cast<Kind>(rng() % 5);
    u32 l[4];
    for (u32& v : l) v = rng() % 256;
    // Random corners are seldom within 10 of each other, so a third of the rounds make them equal
    // to reach the single-light path.
    if (rng() % 3 == 0) l[1] = l[2] = l[3] = l[0];
    const u8 light = static_cast<u8>(rng()), alpha = static_cast<u8>(rng());
    Model(kind, px, x, y, light, l, alpha, expect, mode, quality);
    Draw(kind, runs, x, y, light, l, alpha);
    // s dies at the end of the round, so the blitters must let go of its buffer first.
    SetBlitTarget(nullptr, pitch, height, 0);
    ASSERT_EQ(s.buf, expect.buf) << "round " << round << " kind " << static_cast<int>(kind) << " at " << x << "," << y
                             << " mode " << mode;
  }
  // These settings are global, and later tests expect them at 0.
  VqGfxSetViewShiftMode(0);
  VqGfxGetDisplaySettings()->lightQuality = 0;
}

TEST(BlitCallbacks, ChosenEdges) {
  const Tables& t = Installed();
  Bytes px(32 * 32, 9);
  const Bytes runs = Runs(px, 32);
  struct Case {
    const char* name;
    u32 mode;
    Kind kind;
    i32 x, y;
    u32 lights;  // all four corners, or 0x00282800 for 0, 40, 40, 0
    u8 alpha;
    // Counted as nonzero bytes in a zeroed frame, so an exact count needs a drawn value other than
    // 0. The table 15 case therefore depends on the entry that the fixed seed puts there.
    i32 changed;         // pixels written, -1 any nonzero
    const u8* expected;  // the value every written pixel takes, null to skip
  };
  const u32 W = 640, H = 480;
  // The visible bottom is 480 - 47 = 433, so y = 432 leaves one row of 32 pixels. At x = 300 a cut
  // at 320 leaves 20 columns to its left and 12 to its right.
  const Case cases[] = {
      {"y -32 passes but writes nothing", 0, Kind::Copy, 10, -32, 0, 0, 0, nullptr},
      {"y at bottom skipped", 0, Kind::Copy, 10, 480 - 47, 0, 0, 0, nullptr},
      {"last visible row", 0, Kind::Copy, 10, 480 - 48, 0, 0, 32, nullptr},
      {"view shift 1 draws nothing at 320", 1, Kind::Copy, 320, 10, 0, 0, 0, nullptr},
      {"view shift 1 cuts at 320", 1, Kind::Copy, 300, 10, 0, 0, 20 * 32, nullptr},
      {"view shift 2 cuts at 320", 2, Kind::Copy, 300, 10, 0, 0, 12 * 32, nullptr},
      {"lights 255 copy", 0, Kind::Tile, 10, 10, 255, 0, 1024, &px[0]},
      {"lights 100 through table 15", 0, Kind::Tile, 10, 10, 100, 0, 1024, &t.table[15][9]},
      {"lights 0 40 40 0 interpolate", 0, Kind::Tile, 10, 10, 0x00282800, 0, -1, nullptr},
      {"alpha 63 draws nothing", 0, Kind::Blended, 10, 10, 0, 63, 0, nullptr},
      {"alpha 64 uses table 2", 0, Kind::Blended, 10, 10, 0, 64, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VqGfxSetViewShiftMode(c.mode);
    Bytes buf(W * H, 0);
    SetBlitTarget(buf.data(), W, H, 0);
    u32 l[4];
    if (c.lights == 0x00282800)
      l[0] = 0, l[1] = 40, l[2] = 40, l[3] = 0;
    else
      l[0] = l[1] = l[2] = l[3] = c.lights;
    Draw(c.kind, runs, c.x, c.y, 0, l, c.alpha);
    SetBlitTarget(nullptr, W, H, 0);
    i32 n = 0;
    std::vector<u8> seen;
    for (u8 v : buf)
      if (v) ++n, seen.push_back(v);
    if (c.changed >= 0)
      EXPECT_EQ(n, c.changed);
    else
      EXPECT_GT(n, 0);
    if (c.expected)
      for (u8 v : seen) ASSERT_EQ(v, *c.expected);
    if (c.lights == 0x00282800) {  // left column dark, middle lit from the ramp
      // The left corners are 0, so column 0 has level 0. The right corners give 40 * 32 >> 8 = 5,
      // and halfway across 5 * 16 >> 5 = 2, hence table 5.
      EXPECT_EQ(buf[20 * W + 10], t.table[3][9]);
      EXPECT_EQ(buf[20 * W + 10 + 16], t.table[3 + 2][9]);
    }
    if (c.alpha == 64 && c.kind == Kind::Blended) EXPECT_EQ(buf[20 * W + 20], t.table[2][0 * 256 + 9]);
  }
  // An unchanged pitch keeps the rows and still takes a new view shift.
  Bytes buf(W * H, 0);
  VqGfxSetViewShiftMode(0);
  SetBlitTarget(buf.data(), W, H, 0);
  VqGfxSetViewShiftMode(1);
  EXPECT_EQ(VqGfxGetBlitClip().right, 640);
  SetBlitTarget(buf.data(), W, H, 0);
  EXPECT_EQ(VqGfxGetBlitClip().right, 320);
  BlitRleBlock(runs.data(), 0, 0);
  EXPECT_EQ(buf[0], 9);
  SetBlitTarget(nullptr, W, H, 0);
  VqGfxSetViewShiftMode(0);
}

// A floor tile of one block per grid cell, diamonds or runs, drawn at the
// tile origin under a light grid.
struct FloorTile {
  Bytes record = Bytes(TILE_RECORD_SIZE, 0);
  Bytes area;
  // Points into record and area, so a copied FloorTile would still refer to the vectors of its
  // source.
  TileHandle handle{};
  FloorTile(const std::vector<Bytes>& areas, bool runs) {
    const u32 count = static_cast<u32>(areas.size());
    // The block headers come first and the pixel data is appended behind them, so the headers of
    // all blocks stay one contiguous array.
    area.resize(count * TILE_BLOCK_SIZE);
    for (u32 i = 0; i < count; ++i) {
      u8* b = area.data() + i * TILE_BLOCK_SIZE;
      const u32 c = i % 5, r = i / 5;
      // Cells step 16 pixels sideways and 8 down. The 64 keeps x from going negative in its 16-bit
      // field: column 0, row 4 lands at x = 0, column 4, row 0 at x = 128.
      KStore16(b + BLOCK_X, static_cast<u16>(64 + 16 * (static_cast<i32>(c) - static_cast<i32>(r))));
      KStore16(b + BLOCK_Y, static_cast<u16>(8 * (c + r)));
      b[BLOCK_GRID_COLUMN] = static_cast<u8>(c);
      b[BLOCK_GRID_ROW] = static_cast<u8>(r);
      Bytes data(256);
      if (runs) {
        data = Runs(areas[i], 15);
      } else {
        TileExtractDiamond(areas[i].data(), data.data());
      }
      KStore16(b + BLOCK_FORMAT, runs ? 0x2005 : 0x0001);
      KStore16(b + BLOCK_LENGTH, static_cast<u16>(data.size()));
      // The offset counts from the start of area and is the size before the data goes in, so it
      // must be stored ahead of the insert.
      KStore32(b + BLOCK_DATA, static_cast<u32>(area.size()));
      area.insert(area.end(), data.begin(), data.end());
      // The insert may move the vector's storage, which leaves b dangling; the next block computes
      // its pointer anew.
      b = nullptr;
    }
    KStore32(record.data() + TILE_BLOCK_COUNT, count);
    char why[128];
    EXPECT_EQ(VqCMPTileCheckBlockArea(area.data(), static_cast<u32>(area.size()), count, why, sizeof(why)), 1u) << why;
    handle.record = record.data();
    handle.area = area.data();
    handle.areaLength = static_cast<u32>(area.size());
  }
};

TEST(BlitCallbacks, FloorBlocksUnderTheLightGrid) {
  const Tables& t = Installed();
  std::mt19937 rng(8);
  for (u32 round = 0; round < 400; ++round) {
    const bool runs = round % 2;
    std::vector<Bytes> areas;
    for (u32 i = 0; i < 25; ++i) {
      Bytes a(32 * 15, 0);
      for (u32 r = 0; r < 15; ++r) {
        // Rows widen from 4 pixels at column 14 to the full 32 in row 7, then narrow back to 4 in
        // row 14, 256 pixels in all. Only run tiles get zero holes inside the shape.
        const u32 x0 = r <= 7 ? 14 - 2 * r : 2 * (r - 7), w = r <= 7 ? 4 + 4 * r : 32 - 4 * (r - 7);
        for (u32 k = 0; k < w; ++k) a[r * 32 + x0 + k] = (runs && rng() % 5 == 0) ? 0 : static_cast<u8>(1 + rng() % 255);
      }
      areas.push_back(a);
    }
    FloorTile tile(areas, runs);
    // Each of the 8 x 8 cells takes 12 bytes, with its light in the first. A block reads up to 3
    // cells past its own row and column, so 5 x 5 blocks reach index 7, the last one.
    Bytes grid(8 * 8 * 12, 0);
    const bool uniform = rng() % 3 == 0;
    const u8 base = static_cast<u8>(rng());
    for (u32 v = 0; v < 64; ++v) grid[v * 12] = uniform ? base : static_cast<u8>(rng());
    const u32 quality = rng() % 4 == 0;
    VqGfxGetDisplaySettings()->lightQuality = quality;
    const u32 W = 320, H = 200;
    const i32 x = static_cast<i32>(rng() % 400) - 120, y = static_cast<i32>(rng() % 260) - 80;
    Screen s(W, H, round), expect = s;
    const i32 bottom = static_cast<i32>(H) - 47;
    for (u32 i = 0; i < 25; ++i) {
      const u32 c = i % 5, r = i / 5;
      const i32 bx = x + 64 + 16 * (static_cast<i32>(c) - static_cast<i32>(r)), by = y + 8 * static_cast<i32>(c + r);
      if (!(bx >= -32 && bx < static_cast<i32>(W) && by >= -16 && by < bottom)) continue;
      auto v = [&](u32 a, u32 b) { return static_cast<i32>(grid[((r + a) * 8 + (c + b)) * 12]); };
      const bool one = quality || std::abs(v(1, 2) - v(1, 1)) + std::abs(v(2, 1) - v(1, 1)) + std::abs(v(2, 2) - v(1, 2)) < 10;
      // Each corner is the mean of the four cells around it, rounded down: 10, 10, 10 and 13 give
      // 43 >> 2 = 10.
      const i32 l0 = (v(1, 0) + v(1, 1) + v(2, 0) + v(2, 1)) >> 2, l1 = (v(0, 1) + v(0, 2) + v(1, 1) + v(1, 2)) >> 2;
      const i32 l2 = (v(1, 2) + v(1, 3) + v(2, 2) + v(2, 3)) >> 2, l3 = (v(2, 1) + v(2, 2) + v(3, 1) + v(3, 2)) >> 2;
      for (i32 rr = 0; rr < 15; ++rr)
        for (i32 cc = 0; cc < 32; ++cc) {
          const u8 p = areas[i][rr * 32 + cc];
          const i32 X = bx + cc, Y = by + rr;
          if (!p || X < 0 || X >= static_cast<i32>(W) || Y < 0 || Y >= bottom) continue;
          // Unlike a wall tile, a floor block at level 31 still goes through its table, number 34.
          u32 level = static_cast<u32>(v(1, 1)) >> 3;
          // The shift by 7 divides by 16 row steps and 8 light units, although a block has 15
          // rows. Corners 0 and 80 give 8 * 80 >> 7 = 5 at row 8.
          if (!one) level = Level((l0 * 16 + rr * (l3 - l0)) >> 7, (l1 * 16 + rr * (l2 - l1)) >> 7, static_cast<u32>(cc));
          expect.buf[Y * W + X] = t.table[3 + level][p];
        }
    }
    SetBlitTarget(s.buf.data(), W, H, 0);
    BlitFloorBlock(&tile.handle, x, y, grid.data());
    SetBlitTarget(nullptr, W, H, 0);
    ASSERT_EQ(s.buf, expect.buf) << "round " << round << (runs ? " runs" : " diamonds") << " at " << x << "," << y;
  }
  VqGfxGetDisplaySettings()->lightQuality = 0;
}

TEST(BlitCallbacksDeath, FatalChecks) {
  struct Case {
    const char* name;
    void (*run)();
  };
  // Static because the cases are plain function pointers, and a lambda that converts to one cannot
  // capture a local.
  static Bytes runs;
  runs = Runs(Bytes(32 * 32, 5), 32);
  const Case cases[] = {
      {"copy without a frame", [] { Installed(); BlitRleBlock(runs.data(), 0, 0); }},
      {"lit without a frame", [] { Installed(); BlitRleBlockLit(runs.data(), 0, 0, 10); }},
      {"blended without a frame", [] { Installed(); BlitRleBlockBlended(runs.data(), 0, 0, 200); }},
      {"tile without a frame", [] {
         Installed();
         const u32 l[4] = {0, 90, 90, 0};
         BlitTileBlock(runs.data(), 0, 0, l);
       }},
      {"tile blended without a frame", [] {
         Installed();
         const u32 l[4] = {9, 9, 9, 9};
         BlitTileBlockBlended(runs.data(), 0, 0, l, 200);
       }},
      {"floor without a frame", [] {
         Installed();
         static FloorTile tile({Bytes(32 * 15, 3)}, false);
         static Bytes grid(8 * 8 * 12, 0);
         BlitFloorBlock(&tile.handle, 0, 0, grid.data());
       }},
      {"target past the row table", [] {
         // The buffer really has 701 rows, so the exit comes from the row limit of SetBlitTarget
         // and not from a bad access.
         static Bytes buf(640 * 701);
         SetBlitTarget(buf.data(), 640, 701, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Between frames: clip windows of a 640 x 480 screen and no frame buffer.
    EXPECT_EXIT((Installed(), SetBlitTarget(nullptr, 640, 480, 0), c.run()), testing::ExitedWithCode(255), "");
  }
  // Out of view: nothing to draw, so no frame is needed.
  Installed();
  SetBlitTarget(nullptr, 640, 480, 0);
  BlitRleBlock(runs.data(), 700, 0);
}

}  // namespace
