// The software rasteriser over a plain byte array: which tables images,
// fills and tiles use, visibility and clipping of images, the tile windows and
// lights handed to the blitters, the primitives' pixels by their walks (also
// for coordinates far off the buffer), the lens block's bounds and the debug
// text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Platform/PlatDib.h"
#include "RasterSupport.h"
#include "Tessel/KBytes.h"
#include "media/FastCmp.h"
#include "media/Lens.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPTile.h"

namespace {

using rastertest::Canvas;
using rastertest::PairEntry;
using rastertest::TableEntry;
using Points = std::set<std::pair<i64, i64>>;

// Every pixel that differs from the fill.
Points Changed(const Canvas& c, u8 fill) {
  // A pixel painted in the fill's own colour goes unnoticed, so a test must draw in other colours
  // than its fill.
  Points p;
  for (i32 y = 0; y < c.height; ++y)
    for (i32 x = 0; x < c.width; ++x)
      if (c.At(x, y) != fill) p.insert({x, y});
  return p;
}

// A one-frame cel of width x height pixels (top row first) with its offsets.
struct TestCel {
  // The context only points at the cel, which this object frees, so nothing may draw through it
  // once the TestCel is gone.
  TestCel(u32 w, u32 h, const std::vector<u8>& pixels, i32 ox = 0, i32 oy = 0) {
    cel = VqCMPCelBuiltCreate(1, 1, 0);
    u32 length = 0;
    u8* runs = FastCmpEncodeFrame(pixels.data(), w, h, 0, &length);
    cel->frames[0] = VqCMPCelFrameAlloc(0, w, h, ox, oy, runs, length, nullptr, 0);
    MEM_FREE(runs);
    context.hCel = cel;
  }
  ~TestCel() { VqCMPCelFileFree(cel); }
  CelFile* cel;
  CelContext context{};
};

std::vector<u8> Solid(u32 n, u8 value) { return std::vector<u8>(n, value); }

TEST(RasterBlend, ModesChooseTheirTableAndKind) {
  Canvas c(8, 8);
  const u8* const* t = rastertest::Tables();
  // Modes 0 to 2 pick their pair tables in reverse, table 2 - mode, as kind 2. Modes 3, 4 and 6
  // give kind 1, a table of one pixel alone.
  struct Case {
    u32 mode;
    int table;  // -1: none
    u32 kind;
  } cases[] = {{0, 2, 2}, {1, 1, 2}, {2, 0, 2}, {3, 65, 1}, {4, 66, 1}, {5, -1, 0}, {6, 67, 1}, {7, -1, 0}, {8, -1, 0}};
  for (const Case& k : cases) {
    RasterBlend b = GetBlendTable(k.mode);
    EXPECT_EQ(b.table, k.table < 0 ? nullptr : t[k.table]) << k.mode;
    EXPECT_EQ(b.kind, k.kind) << k.mode;
  }
}

TEST(RasterImage, LightBlendAndRecolourTables) {
  const std::vector<u8> px = {1, 2, 3, 4, 5, 6};  // 3 x 2
  // A light below 255 picks table 3 + light / 8: 7 gives 3, 8 gives 4 and 254 gives 3 + 31 = 34.
  // Recolours 3 and 12 pick table 52 + n, so 55 and 64.
  struct Case {
    const char* what;
    u32 light, blend, recolor;
    int table;  // the table the source goes through; -1 unchanged
    bool pair;  // through a pair table over the background
  } cases[] = {
      {"unlit and opaque: the indices as they are", 255, 5, 0, -1, false},
      {"light 0: table 3", 0, 5, 0, 3, false},
      {"light 7: table 3", 7, 5, 0, 3, false},
      {"light 8: table 4", 8, 5, 0, 4, false},
      {"light 254: table 34", 254, 5, 0, 34, false},
      {"blend 7: table 70 whatever the light", 255, 7, 0, 70, false},
      {"blend 7 replaces a light", 100, 7, 0, 70, false},
      {"blend 1: pair table 1 over the background", 255, 1, 0, 1, true},
      {"blend 2: pair table 0", 255, 2, 0, 0, true},
      {"blend 0: pair table 2", 255, 0, 0, 2, true},
      {"recolour 3: table 55", 255, 5, 3, 55, false},
      {"recolour 12: table 64", 255, 5, 12, 64, false},
      {"recolour 13 is none", 255, 5, 13, -1, false},
  };
  for (const Case& k : cases) {
    TestCel cel(3, 2, px);
    Canvas c(16, 16, 9);
    const u32 drawn = k.recolor ? RasterDrawImageRecolored(&cel.context, 4, 6, k.light, k.blend, k.recolor)
                                : RasterDrawImage(&cel.context, 4, 6, k.light, k.blend, nullptr);
    EXPECT_EQ(drawn, 1u) << k.what;
    // The y passed is the frame's bottom row: at 6, two rows cover 5 and 6, so frame row r lands
    // on 5 + r.
    for (i32 r = 0; r < 2; ++r)
      for (i32 col = 0; col < 3; ++col) {
        const u8 s = px[r * 3 + col];
        // For source 1 over background 9, table 3 gives 1 * 5 + 3 * 3 + 1 = 15 and pair table 1
        // gives 9 * 3 + 1 * 7 + 1 * 11 + 2 = 47.
        const u8 expected = k.table < 0 ? s : k.pair ? PairEntry(k.table, 9, s) : TableEntry(k.table, s);
        EXPECT_EQ(c.At(4 + col, 5 + r), expected) << k.what << " at " << col << ", " << r;
      }
    // None of the expected values equals the fill 9, so six changed pixels also mean that nothing
    // was written outside the frame.
    EXPECT_EQ(Changed(c, 9).size(), 6u) << k.what;
  }
}

TEST(RasterImage, VisibilityAndTheFourComparisons) {
  // The result tells whether the image passed the bounds test, not whether a pixel was written.
  // The 3 x 2 frame is skipped when x >= 16, x + 3 < 0, y < 0 or y - 2 >= 16, so x = -3 and y = 17
  // return 1 though all their pixels lie outside.
  struct Case {
    const char* what;
    i32 x, y;
    u32 result;
    size_t changed;
  } cases[] = {
      {"inside", 5, 5, 1, 6},
      {"left edge at the width: skipped", 16, 5, 0, 0},
      {"last column inside", 15, 5, 1, 2},
      {"left + w = 0: drawn, nothing written", -3, 5, 1, 0},
      {"left + w = -1: skipped", -4, 5, 0, 0},
      {"bottom above the buffer: skipped", 5, -1, 0, 0},
      {"bottom row 0: drawn", 5, 0, 1, 3},
      {"top row h rows below the last: drawn", 5, 17, 1, 0},
      {"bottom - h at the height: skipped", 5, 18, 0, 0},
      {"coordinates at the ends of their range", INT32_MAX, INT32_MIN, 0, 0},
  };
  for (const Case& k : cases) {
    TestCel cel(3, 2, Solid(6, 40));
    Canvas c(16, 16, 9);
    EXPECT_EQ(RasterDrawImage(&cel.context, k.x, k.y, 255, 5, nullptr), k.result) << k.what;
    EXPECT_EQ(Changed(c, 9).size(), k.changed) << k.what;
  }
  // A unit graphic (no cel file) is not loaded yet: nothing is drawn.
  Canvas c(16, 16, 9);
  CelContext unit{};
  EXPECT_EQ(RasterDrawImage(&unit, 5, 5, 255, 5, nullptr), 0u);
  RasterDrawImageRows(&unit, 5, 5, 0, 1, 5);
  RasterDrawShadow(&unit, 5, 5);
  EXPECT_TRUE(Changed(c, 9).empty());
}

TEST(RasterImage, ClippedImagesAndBands) {
  // A 4 x 40 frame whose rows are numbered from its top.
  std::vector<u8> px;
  // Each frame row holds its own value, 100 to 139, so a shifted or flipped image fails even when
  // it covers the right area.
  for (u8 r = 0; r < 40; ++r)
    for (int col = 0; col < 4; ++col) px.push_back(static_cast<u8>(100 + r));
  // The clip is given as left, right, top, bottom. Its right is exclusive, while rows run one past
  // its bottom: at y 105 the frame spans rows 66 to 105, and a clip bottom of 100 leaves 66 to
  // 101. A range of 0 to -1 makes the loops below run no times.
  struct Case {
    const char* what;
    i32 x, y;  // the frame's bottom row is y
    GfxClipRect clip;
    i32 firstRow, lastRow;  // the buffer rows drawn (frame row = row - (y - 39))
    i32 firstColumn, lastColumn;
  } cases[] = {
      {"bottom 5 rows below the clip: 4 rows skipped, down to bottom + 1", 10, 105, {0, 200, 10, 100}, 66, 101, 10, 13},
      {"inside the clip: all 40 rows", 10, 60, {0, 200, 10, 100}, 21, 60, 10, 13},
      {"top cut at the clip top", 10, 60, {0, 200, 30, 100}, 30, 60, 10, 13},
      {"columns from the clip left up to its right", 10, 60, {11, 13, 0, 200}, 21, 60, 11, 12},
      {"clip bottom past the buffer: the buffer's last row", 10, 130, {0, 200, 0, 500}, 91, 127, 10, 13},
      {"left past the clip right: nothing", 10, 60, {0, 10, 0, 200}, 0, -1, 0, -1},
      {"clip left above its right: nothing", 10, 60, {12, 11, 0, 200}, 0, -1, 0, -1},
      {"bottom above the clip top: nothing", 10, 60, {0, 200, 61, 200}, 0, -1, 0, -1},
  };
  for (const Case& k : cases) {
    TestCel cel(4, 40, px);
    Canvas c(200, 128, 9);
    RasterDrawImageClipped(&cel.context, k.x, k.y, &k.clip, 5);
    Points expected;
    for (i32 r = k.firstRow; r <= k.lastRow; ++r)
      for (i32 col = k.firstColumn; col <= k.lastColumn; ++col) {
        expected.insert({col, r});
        EXPECT_EQ(c.At(col, r), 100 + r - (k.y - 39)) << k.what << " row " << r;
      }
    EXPECT_EQ(Changed(c, 9), expected) << k.what;
  }
  // A band: skip rows up from the bottom, then draw rows above them.
  TestCel cel(4, 40, px);
  Canvas c(200, 128, 9);
  // Counting up from bottom row 60, the skip of 2 passes over 60 and 59, and the next 3 rows are
  // 58, 57 and 56.
  RasterDrawImageRows(&cel.context, 10, 60, 2, 3, 5);
  Points expected;
  for (i32 r = 56; r <= 58; ++r)
    for (i32 col = 10; col <= 13; ++col) expected.insert({col, r});
  EXPECT_EQ(Changed(c, 9), expected);
}

TEST(RasterImage, ShadowsThroughTableZeroOrColourZero) {
  for (u32 blended : {1u, 0u}) {
    TestCel cel(6, 8, Solid(48, 50));
    Canvas c(64, 64, 30);
    // The frame holds a pointer to these settings, so a change made after the Canvas was built
    // still reaches the next draw.
    c.settings.blendedShadows = blended;
    RasterDrawShadow(&cel.context, 20, 30);
    const Points p = Changed(c, 30);
    EXPECT_FALSE(p.empty()) << blended;
    // This pins the colour, not the shadow's shape. Over background 30, table 0 with colour 0
    // gives 30 * 3 + 2 = 92; both 92 and plain 0 differ from the fill, so Changed sees them.
    for (auto [x, y] : p) EXPECT_EQ(c.At(x, y), blended ? PairEntry(0, 30, 0) : 0) << x << ", " << y;
    // Draw calls name no canvas and write to the frame begun last, so from here they go to this
    // one.
    Canvas off(64, 64, 30);
    off.settings.blendedShadows = blended;
    RasterDrawShadow(&cel.context, 20, -1);
    EXPECT_TRUE(Changed(off, 30).empty()) << "a shadow whose bottom lies above the buffer";
  }
}

// ---- tiles ----------------------------------------------------------------------------

struct BlitCall {
  std::string kind;
  i32 x, y;
  std::vector<u32> lights;
  u32 alpha;
  bool operator==(const BlitCall&) const = default;
};
// The callbacks take no argument for a recorder, so they share this list. It outlives each canvas
// and must be cleared before a new expectation.
std::vector<BlitCall> gCalls;

void RecLit(const u8*, i32 x, i32 y, const u32* l) { gCalls.push_back({"lit", x, y, {l[0], l[1], l[2], l[3]}, 0}); }
void RecLitBlended(const u8*, i32 x, i32 y, const u32* l, u8 a) {
  gCalls.push_back({"lit-alpha", x, y, {l[0], l[1], l[2], l[3]}, a});
}
void RecRle(const u8*, i32 x, i32 y) { gCalls.push_back({"rle", x, y, {}, 0}); }
void RecRleBlended(const u8*, i32 x, i32 y, u8 a) { gCalls.push_back({"rle-alpha", x, y, {}, a}); }
void RecFloor(TileHandle*, i32 x, i32 y, const void*) { gCalls.push_back({"floor", x, y, {}, 0}); }

// Call this after the canvas is built and before drawing. The frame points at c.callbacks, so
// filling them in now is enough.
void Record(Canvas& c) {
  c.callbacks.BlitTileBlock = RecLit;
  c.callbacks.BlitTileBlockBlended = RecLitBlended;
  c.callbacks.BlitRleBlock = RecRle;
  c.callbacks.BlitRleBlockBlended = RecRleBlended;
  c.callbacks.BlitFloorBlock = RecFloor;
  gCalls.clear();
}

// A tile whose block area holds blocks at the given offsets and formats.
struct TestTile {
  struct Block {
    i16 x, y;
    u16 format = BLOCK_FORMAT_8BIT | BLOCK_FORMAT_WALL;
  };
  // Lays the blocks back to back and stores their count in the record. They all share one data
  // offset, just past the last block, where the four spare zero bytes begin, so it stays inside
  // the area; the recorders never read that data.
  explicit TestTile(const std::vector<Block>& blocks) {
    KStore32(record + TILE_BLOCK_COUNT, static_cast<u32>(blocks.size()));
    area.assign(blocks.size() * TILE_BLOCK_SIZE + 4, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
      u8* b = area.data() + i * TILE_BLOCK_SIZE;
      KStore16(b + BLOCK_X, static_cast<u16>(blocks[i].x));
      KStore16(b + BLOCK_Y, static_cast<u16>(blocks[i].y));
      KStore16(b + BLOCK_FORMAT, blocks[i].format);
      KStore32(b + BLOCK_DATA, static_cast<u32>(blocks.size() * TILE_BLOCK_SIZE));
    }
    // These are bare pointers into this object, so a TestTile must not be copied or moved, and
    // area must not grow from here on.
    tile.record = record;
    tile.area = area.data();
    tile.areaLength = static_cast<u32>(area.size());
  }
  u8 record[TILE_RECORD_SIZE] = {};
  std::vector<u8> area;
  TileHandle tile{};
};

TEST(RasterTile, ViewShiftWindowsAndTheResult) {
  std::vector<TestTile::Block> row;
  for (i16 x = -48; x <= 660; x += 4) row.push_back({x, 0});
  // Shifts 0 and 3 draw the full width, shift 1 stops before the middle, 320, and shift 2 begins
  // 32 pixels ahead of it, at 288.
  struct Case {
    u32 viewShift;
    i32 first, last;  // block left edges drawn
  } cases[] = {{0, -32, 636}, {1, -32, 316}, {2, 288, 636}, {3, -32, 636}};
  for (const Case& k : cases) {
    TestTile t(row);
    Canvas c(640, 480);
    Record(c);
    const u32 lights[6] = {255, 255, 255, 255, 255, 255};
    EXPECT_EQ(RasterDrawTile(&t.tile, 0, 0, lights, k.viewShift), 1u);
    ASSERT_FALSE(gCalls.empty());
    EXPECT_EQ(gCalls.front().x, k.first) << k.viewShift;
    EXPECT_EQ(gCalls.back().x, k.last) << k.viewShift;
    // The first and last calls mark the window's edges only because blocks are drawn in the tile's
    // order. The count rules out gaps and repeats: -32 to 636 needs 668 / 4 + 1 = 168 calls.
    EXPECT_EQ(gCalls.size(), static_cast<size_t>((k.last - k.first) / 4 + 1)) << k.viewShift;
  }
  // Rows: from -32 up to the height + 32; the tile's own place adds to the blocks'.
  TestTile t({{0, -40}, {0, -33}, {0, -32}, {0, 511}, {0, 512}});
  Canvas c(640, 480);
  Record(c);
  const u32 lights[6] = {};
  EXPECT_EQ(RasterDrawTile(&t.tile, 10, 0, lights, 0), 1u);
  // The lower limit -32 is inclusive and the upper one, 480 + 32 = 512, is not, so two of the five
  // blocks pass.
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].y, -32);
  EXPECT_EQ(gCalls[1].y, 511);
  EXPECT_EQ(gCalls[0].x, 10);
  gCalls.clear();
  EXPECT_EQ(RasterDrawTile(&t.tile, 700, 0, lights, 0), 0u) << "no block in the window";
  EXPECT_TRUE(gCalls.empty());
  // A tile without blocks is not loaded: 0.
  TestTile empty({});
  empty.tile.area = nullptr;
  EXPECT_EQ(RasterDrawTile(&empty.tile, 0, 0, lights, 0), 0u);
}

TEST(RasterTile, CornerLightsAlphaAndTheBlendedBlocks) {
  // The low byte of each entry is the light; the other bytes are colour.
  const u32 lights[6] = {0xAB0011, 0xAB0022, 0xAB0033, 0xAB0044, 0xAB0055, 0xAB0066};
  // Six lights are the edges of five columns, and a block takes its column's two edges in the
  // order left, right, right, left. The block at 40 lies in the second column and gets 0x22 and
  // 0x33. The last two blocks carry one format flag each instead of both, so four of the six are
  // drawn.
  TestTile t({{0, 0}, {40, 0}, {-8, 0}, {200, 0}, {64, 0, BLOCK_FORMAT_8BIT}, {96, 0, BLOCK_FORMAT_WALL}});
  Canvas c(640, 480);
  Record(c);
  RasterDrawTile(&t.tile, 0, 0, lights, 0);
  const std::vector<BlitCall> lit = {
      {"lit", 0, 0, {0x11, 0x22, 0x22, 0x11}, 0},
      {"lit", 40, 0, {0x22, 0x33, 0x33, 0x22}, 0},
      {"lit", -8, 0, {0x11, 0x22, 0x22, 0x11}, 0},  // before the first column: its edge
      {"lit", 200, 0, {0x55, 0x66, 0x66, 0x55}, 0},  // past the fifth: the last edge
  };
  EXPECT_EQ(gCalls, lit) << "blocks that are not coded walls are not run-length blocks";
  gCalls.clear();
  RasterDrawTileAlpha(&t.tile, 0, 0, lights, 0, 77);
  ASSERT_EQ(gCalls.size(), 4u);
  EXPECT_EQ(gCalls[1], (BlitCall{"lit-alpha", 40, 0, {0x22, 0x33, 0x33, 0x22}, 77}));
  for (u32 blended : {1u, 0u}) {
    gCalls.clear();
    c.settings.blendedShadows = blended;
    EXPECT_EQ(RasterDrawTileBlended(&t.tile, 5, 6, 99, 0), 1u);
    ASSERT_EQ(gCalls.size(), 4u);
    // The blended setting brings a fixed alpha of 0xC0; without it the opaque callback is used.
    EXPECT_EQ(gCalls[0], blended ? (BlitCall{"rle-alpha", 5, 6, {}, 0xC0}) : (BlitCall{"rle", 5, 6, {}, 0}));
  }
}

TEST(RasterTile, FloorBlocksMoveWithTheViewShift) {
  // The blitter gets x - 80, moved by a quarter of the width: left for shift 1, right for shift 2,
  // not at all for 0 and 3. On 800 pixels, shift 2 turns 300 into 300 - 80 + 200 = 420.
  struct Case {
    i32 width;
    u32 viewShift;
    i32 x;  // handed to the blitter for x = 300
  } cases[] = {{640, 0, 220}, {640, 1, 60}, {640, 2, 380}, {800, 2, 420}, {800, 1, 20}, {800, 3, 220}};
  for (const Case& k : cases) {
    TestTile t({{0, 0, BLOCK_FORMAT_8BIT}});
    Canvas c(k.width, 100);
    Record(c);
    u8 grid[768] = {};
    EXPECT_EQ(RasterDrawFloorBlock(&t.tile, grid, 300, 7, 1, 2, 3, k.viewShift, 1), 1u);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], (BlitCall{"floor", k.x, 7, {}, 0})) << k.width << " " << k.viewShift;
  }
  // Places at the ends of the range lie wholly off the buffer: the blitter,
  // which adds its blocks' offsets, is not called.
  TestTile t({{0, -96, BLOCK_FORMAT_8BIT}});
  Canvas c(640, 480);
  Record(c);
  u8 grid[768] = {};
  for (auto [x, y] : {std::pair{0, INT32_MIN}, {0, INT32_MAX}, {INT32_MIN, 0}, {INT32_MAX, 0}})
    EXPECT_EQ(RasterDrawFloorBlock(&t.tile, grid, x, y, 0, 0, 255, 2, 0), 0u) << x << ", " << y;
  EXPECT_TRUE(gCalls.empty());
}

// ---- fills ----------------------------------------------------------------------------

u8 Pattern(i32 x, i32 y) { return static_cast<u8>(x + 3 * y); }

void FillPattern(Canvas& c) {
  for (i32 y = 0; y < c.height; ++y)
    for (i32 x = 0; x < c.width; ++x) c.At(x, y) = Pattern(x, y);
}

TEST(RasterFill, FilledRectanglesByBlendAndAlpha) {
  // Pair tables are read at [pixel x 256 + colour]; the tables of the pixel
  // alone (65-67, pair-sized) by their first 256 entries.
  enum Kind { Opaque, Pair, OfPixel, Nothing };
  // Alpha falls into steps of 64: 1 to 63 use table 2, 64 to 127 table 1, 128 to 191 table 0, and
  // from 192 the fill is opaque.
  struct Case {
    const char* what;
    bool alpha;
    u32 value;  // blend mode or alpha
    u32 table;
    Kind kind;
  } cases[] = {
      {"blend 5: the colour", false, 5, 0, Opaque},  {"blend 7: the colour", false, 7, 0, Opaque},
      {"blend 9: the colour", false, 9, 0, Opaque},  {"blend 0: pair table 2", false, 0, 2, Pair},
      {"blend 1: pair table 1", false, 1, 1, Pair},  {"blend 2: pair table 0", false, 2, 0, Pair},
      {"blend 3: table 65 of the pixel, whatever the colour", false, 3, 65, OfPixel},
      {"blend 4: table 66", false, 4, 66, OfPixel},  {"blend 6: table 67", false, 6, 67, OfPixel},
      {"alpha 255: opaque", true, 255, 0, Opaque},   {"alpha 192: opaque", true, 192, 0, Opaque},
      {"alpha 191: pair table 0", true, 191, 0, Pair}, {"alpha 128: pair table 0", true, 128, 0, Pair},
      {"alpha 127: pair table 1", true, 127, 1, Pair}, {"alpha 64: pair table 1", true, 64, 1, Pair},
      {"alpha 63: pair table 2", true, 63, 2, Pair},   {"alpha 1: pair table 2", true, 1, 2, Pair},
      {"alpha 0: nothing", true, 0, 0, Nothing},
  };
  for (const Case& k : cases) {
    Canvas c(640, 480);
    FillPattern(c);
    if (k.alpha)
      RasterDrawFilledRectAlpha(0, 0, 640, 480, 77, static_cast<u8>(k.value));
    else
      RasterDrawFilledRect(0, 0, 640, 480, 77, k.value);
    // Four corners and an inner point of the filled area, then a point in the last column and one
    // in the last row, which must keep their pattern.
    for (auto [x, y] : {std::pair{0, 0}, {638, 0}, {0, 478}, {638, 478}, {321, 123}, {639, 10}, {10, 479}}) {
      // At (0, 0) the pattern is 0. Blend 0 then expects 77 * 7 + 2 * 11 + 2 = 563, stored as 51,
      // while blend 3 ignores the 77 and expects 65 * 11 + 2 = 717, stored as 205.
      const u8 p = Pattern(x, y);
      u8 expected = p;
      // Right and bottom are exclusive after the clamp: column 639, row 479 stay.
      if (x < 639 && y < 479 && k.kind != Nothing)
        expected = k.kind == Opaque ? 77 : k.kind == Pair ? PairEntry(k.table, p, 77) : PairEntry(k.table, 0, p);
      EXPECT_EQ(c.At(x, y), expected) << k.what << " at " << x << ", " << y;
    }
  }
  Canvas c(640, 480, 9);
  // Left 700 and right 800 both clamp to 639; in the next call top -30 and bottom -1 both clamp to
  // 0.
  RasterDrawFilledRect(700, 0, 800, 10, 77, 5);
  RasterDrawFilledRect(10, -30, 20, -1, 77, 5);
  EXPECT_TRUE(Changed(c, 9).empty()) << "clamped edges that meet draw nothing";
  RasterDrawFilledRect(-5, 5, 3, 8, 77, 5);
  EXPECT_EQ(Changed(c, 9).size(), 9u) << "columns 0-2 of rows 5-7";
}

TEST(RasterFill, SolidFillsWriteBackAndDots) {
  struct Case {
    const char* what;
    GfxRect rect, after;
    i32 columns, rows;  // filled from after's left, top
  } cases[] = {
      {"past the top left", {-10, -10, 5, 5}, {0, 0, 5, 5}, 5, 5},
      {"past the bottom right: the last column and row stay", {630, 470, 700, 500}, {630, 470, 639, 479}, 9, 9},
      {"wholly off to the right", {640, 0, 650, 5}, {640, 0, 650, 5}, 0, 0},
      {"wholly above", {0, -9, 5, -1}, {0, -9, 5, -1}, 0, 0},
      {"empty", {3, 3, 3, 9}, {3, 3, 3, 9}, 0, 0},
  };
  for (const Case& k : cases) {
    Canvas c(640, 480, 9);
    // A copy, because the call writes the clamped rectangle back. A rectangle with nothing to fill
    // comes back unchanged.
    GfxRect r = k.rect;
    RasterFillRectSolid(&r, 44);
    EXPECT_EQ(r.left, k.after.left) << k.what;
    EXPECT_EQ(r.top, k.after.top) << k.what;
    EXPECT_EQ(r.right, k.after.right) << k.what;
    EXPECT_EQ(r.bottom, k.after.bottom) << k.what;
    Points expected;
    for (i32 y = 0; y < k.rows; ++y)
      for (i32 x = 0; x < k.columns; ++x) expected.insert({k.after.left + x, k.after.top + y});
    EXPECT_EQ(Changed(c, 9), expected) << k.what;
  }
  // A dot of size s is a square of side 2s - 1 around its point: size 3 gives 5 x 5 = 25 pixels,
  // of which 3 x 3 = 9 remain at the corner. The last dot reaches past the range of an i32.
  struct Dot {
    GfxPoint at;
    u8 size;
    size_t pixels;
  } dots[] = {{{20, 20}, 0, 0}, {{20, 20}, 1, 1}, {{20, 20}, 3, 25}, {{0, 0}, 3, 9}, {{INT32_MAX, INT32_MIN}, 255, 0}};
  for (const Dot& d : dots) {
    Canvas c(640, 480, 9);
    RasterDrawDot(&d.at, d.size, 44);
    EXPECT_EQ(Changed(c, 9).size(), d.pixels) << d.size;
  }
  Canvas c(640, 480, 9);
  // A right edge below the left ends the process, unlike the empty rectangle above. EXPECT_EXIT
  // runs the call in a child process, so the test itself goes on.
  GfxRect inverted{5, 0, 4, 1};
  EXPECT_EXIT(RasterFillRectSolid(&inverted, 1), testing::ExitedWithCode(255), "");
}

// ---- lines ----------------------------------------------------------------------------

// The error walk of a line, one step at a time.
Points WalkLine(i64 x1, i64 y1, i64 x2, i64 y2, i32 w, i32 h) {
  // A plain reference that clips point by point in 64 bits. It takes one step per unit of the
  // longer axis, so it suits short lines only.
  Points p;
  auto plot = [&](i64 x, i64 y) {
    if (x >= 0 && x < w && y >= 0 && y < h) p.insert({x, y});
  };
  plot(x1, y1);
  const i64 dx = x2 - x1, dy = y2 - y1, sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const i64 a = dx < 0 ? -dx : dx, b = dy < 0 ? -dy : dy;
  i64 e = 0, x = x1, y = y1;
  if (a < b) {
    for (i64 i = 0; i < b; ++i) {
      y += sy;
      e += a;
      if (e > b) x += sx, e -= b;
      plot(x, y);
    }
  } else {
    for (i64 i = 0; i < a; ++i) {
      x += sx;
      e += b;
      // Strictly greater, so a tie waits one more step. From (0, 0) to (4, 2), e goes 2, 4, then
      // 6, which moves y and leaves 2, then 4: the line ends at (4, 1), one short of y2.
      if (e > a) y += sy, e -= a;
      plot(x, y);
    }
  }
  return p;
}

// The 16.16 walk of an outline segment, one step at a time.
Points WalkStepped(i64 x0, i64 y0, i64 x1, i64 y1, i32 w, i32 h) {
  Points p;
  const i64 dx = x1 - x0, dy = y1 - y0;
  if (!dx && !dy) return p;
  // The length rounded up, found by counting, so this walk is for moderate segments whose squares
  // fit in an i64. For dx 32 and dy 16 the squares sum to 1280; 35 * 35 = 1225 is too small, so n
  // is 36.
  i64 n = 1;
  while (n * n < dx * dx + dy * dy) ++n;
  // Movement per step in units of 1/65536: 32 pixels over 36 steps give 58254. The division drops
  // the remainder, so the walk may fall short of the end.
  const i64 sx = dx * 65536 / n, sy = dy * 65536 / n;
  i64 x = x0, y = y0, fx = 0, fy = 0, k = 0;
  auto inside = [&] { return x >= 0 && x < w && y >= 0 && y < h; };
  auto step = [&] {
    fx += sx;
    // Whole pixels pass from the fraction to the position. Division truncates toward zero and the
    // rest keeps its sign, so walking left mirrors walking right.
    if (fx >= 65536 || fx <= -65536) x += fx / 65536, fx -= fx / 65536 * 65536;
    fy += sy;
    if (fy >= 65536 || fy <= -65536) y += fy / 65536, fy -= fy / 65536 * 65536;
    ++k;
  };
  while (!inside()) {
    if (k == n) return p;
    step();
  }
  p.insert({x, y});
  for (;;) {
    // A segment that starts inside stops after n - 1 steps and leaves out its end point. Leaving
    // the buffer ends the walk for good: x and y each move one way only, so it cannot come back
    // in.
    if (k + 1 >= n) break;
    step();
    if (!inside()) break;
    p.insert({x, y});
  }
  return p;
}

TEST(RasterLine, EndsOneShortOnTheMinorAxis) {
  // The sets spell out the tie rule: the diagonal to (3, 3) ends at (3, 2), and lines that lead in
  // y or run backwards lag on their own minor axis. The last case starts off the buffer and loses
  // just those points.
  struct Case {
    i32 x1, y1, x2, y2;
    Points pixels;
  } cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {0, 0, 3, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 2}}},
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 2, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
      {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 2}, {1, 1}, {0, 1}}},
      {1, 7, 4, 7, {{1, 7}, {2, 7}, {3, 7}, {4, 7}}},
      {2, 4, 2, 1, {{2, 4}, {2, 3}, {2, 2}, {2, 1}}},
      {-2, 0, 1, 0, {{0, 0}, {1, 0}}},
  };
  for (const Case& k : cases) {
    Canvas c(16, 16, 9);
    RasterDrawLine(k.x1, k.y1, k.x2, k.y2, 3, 0);
    EXPECT_EQ(Changed(c, 9), k.pixels) << k.x1 << "," << k.y1 << " - " << k.x2 << "," << k.y2;
  }
}

TEST(RasterLine, EveryPointClippedByItselfAtAnyDistance) {
  std::mt19937 rng(4646);
  // Gives -800 to 1599, so ends fall on either side of the 640 x 480 buffer as well as inside it.
  // The fixed seed repeats the same lines on each run.
  auto coordinate = [&] { return static_cast<i32>(rng() % 2400) - 800; };
  for (int i = 0; i < 300; ++i) {
    const i32 x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
    Canvas c(640, 480, 9);
    RasterDrawLine(x1, y1, x2, y2, 3, 0);
    ASSERT_EQ(Changed(c, 9), WalkLine(x1, y1, x2, y2, 640, 480)) << x1 << "," << y1 << " - " << x2 << "," << y2;
  }
  // Ends at the limits of the coordinates: only the part in the buffer is walked.
  Canvas c(640, 480, 9);
  // The distance, 4294967295, does not fit in an i32, and walking it step by step would take
  // billions of rounds.
  RasterDrawLine(INT32_MIN, 7, INT32_MAX, 7, 3, 0);
  Points row;
  for (i64 x = 0; x < 640; ++x) row.insert({x, 7});
  EXPECT_EQ(Changed(c, 9), row);
  Canvas d(640, 480, 9);
  RasterDrawLine(-2000000000, -2000000000, 2000000000, 2000000000, 3, 0);
  Points diagonal;
  // After s steps x has moved by s and y by s - 1. When x is 0, y is still -1, so the first pixel
  // is (1, 0) and the last (480, 479).
  for (i64 k = 0; k < 480; ++k) diagonal.insert({k + 1, k});
  EXPECT_EQ(Changed(d, 9), diagonal) << "y lags x by one after the first step";
}

TEST(RasterLine, SteppedSegmentsMatchTheirWalk) {
  std::mt19937 rng(46);
  auto coordinate = [&] { return static_cast<i32>(rng() % 1600) - 500; };
  for (int i = 0; i < 300; ++i) {
    const i32 x0 = coordinate(), y0 = coordinate(), x1 = coordinate(), y1 = coordinate();
    Canvas c(640, 480, 9);
    DrawLineStepped(x0, y0, x1, y1, 3);
    ASSERT_EQ(Changed(c, 9), WalkStepped(x0, y0, x1, y1, 640, 480)) << x0 << "," << y0 << " - " << x1 << "," << y1;
  }
  // Far off the buffer: the squares and the steps need 64 bits, and only the
  // visible part is drawn.
  struct Far {
    i32 x0, y0, x1, y1;
    Points pixels;
  } far[] = {
      {-2000000000, 100, 2000000000, 100, {}},
      {-1000000000, -1000000000, 1000000000, 1000000000, {}},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, {}},
  };
  // Written out because WalkStepped cannot serve here: it would count n up to 4000000000, whose
  // square, 1.6e19, is past the range of an i64.
  for (i64 x = 0; x < 640; ++x) far[0].pixels.insert({x, 100});
  // Both axes get equal steps, so x and y stay equal all the way.
  for (i64 k = 0; k < 480; ++k) far[1].pixels.insert({k, k});
  for (const Far& f : far) {
    Canvas c(640, 480, 9);
    DrawLineStepped(f.x0, f.y0, f.x1, f.y1, 3);
    EXPECT_EQ(Changed(c, 9), f.pixels) << f.x0 << "," << f.y0 << " - " << f.x1 << "," << f.y1;
  }
}

TEST(RasterLine, RectangleAndDiamondOutlines) {
  Canvas c(640, 480, 9);
  const GfxRect frame{10, 10, 20, 15};
  RasterDrawRectFrame(&frame, 3);
  Points expected;
  for (i64 x = 10; x <= 20; ++x) expected.insert({x, 10}), expected.insert({x, 15});
  for (i64 y = 10; y <= 15; ++y) expected.insert({10, y}), expected.insert({20, y});
  EXPECT_EQ(Changed(c, 9), expected);

  Canvas d(640, 480, 9);
  const GfxRect diamond{0, 0, 64, 32};
  RasterDrawDiamondFrame(&diamond, 3);
  Points walked;
  // The corners are the middles of the rectangle's sides, 64 / 2 = 32 and 32 / 2 = 16, with the
  // first repeated to close the shape.
  const i64 corners[5][2] = {{32, 0}, {64, 16}, {32, 32}, {0, 16}, {32, 0}};
  for (int s = 0; s < 4; ++s) {
    Points seg = WalkStepped(corners[s][0], corners[s][1], corners[s + 1][0], corners[s + 1][1], 640, 480);
    walked.insert(seg.begin(), seg.end());
  }
  EXPECT_EQ(Changed(d, 9), walked);
  // Each corner starts one of the four segments, so it is painted even though the segment arriving
  // there stops before it.
  for (auto [x, y] : {std::pair{32, 0}, {64, 16}, {32, 32}, {0, 16}}) EXPECT_EQ(d.At(x, y), 3) << x << ", " << y;

  Canvas e(640, 480, 9);
  for (const GfxRect& flat : {GfxRect{5, 5, 5, 20}, GfxRect{5, 5, 20, 5}}) {
    RasterDrawRectFrame(&flat, 3);
    RasterDrawDiamondFrame(&flat, 3);
  }
  EXPECT_TRUE(Changed(e, 9).empty()) << "no width or no height: nothing";
  const GfxRect inverted{5, 5, 4, 9};
  EXPECT_EXIT(RasterDrawRectFrame(&inverted, 3), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(RasterDrawDiamondFrame(&inverted, 3), testing::ExitedWithCode(255), "");
}

// ---- lens block, clears and text --------------------------------------------------------

TEST(RasterBlock, TheLensWithinItsBounds) {
  // The two extremes of the allowed range, x 1 to 559 and y 1 to 399, and a place between; the
  // values just outside are tried below.
  for (auto [x, y] : {std::pair{1, 1}, {559, 399}, {300, 200}}) {
    Canvas c(640, 480);
    FillPattern(c);
    // Copied before the call, because the lens changes pixels in place and both sides must start
    // from the same bytes. Comparing whole buffers also catches writes outside the block.
    std::vector<u8> expected = c.pixels;
    LensApply(expected.data() + y * 640 + x, 640);
    RasterDrawRawBlock(x, y);
    EXPECT_EQ(c.pixels, expected) << x << ", " << y;
  }
  Canvas c(640, 480);
  for (auto [x, y] : {std::pair{0, 1}, {560, 1}, {1, 0}, {1, 400}})
    EXPECT_EXIT(RasterDrawRawBlock(x, y), testing::ExitedWithCode(255), "") << x << ", " << y;
}

TEST(RasterBlock, ClearsKeepTheBottomRowsOnRequest) {
  Canvas c(640, 480, 9);
  // Argument 1 clears rows 0 to 432, which makes 433 rows, and keeps the last 47.
  RasterClearFrame(1);
  EXPECT_EQ(c.At(639, 432), 0);
  EXPECT_EQ(c.At(0, 433), 9);
  EXPECT_EQ(Changed(c, 9).size(), 640u * 433);
  RasterClearFrame(0);
  EXPECT_EQ(Changed(c, 9).size(), 640u * 480);
}

// RasterDebugText takes a va_list, so this wrapper builds one from plain arguments; va_end has to
// wait until the call is done with it.
void Text(const PlatFont* font, const PaletteEntry* palette, i32 x, i32 y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  RasterDebugText(font, palette, x, y, format, args);
  va_end(args);
}

TEST(RasterText, NearestWhiteClippedAndCut) {
  PaletteEntry palette[256] = {};
  // These greys stop at 127, so entry 200, set next, is by far the nearest to white and the index
  // the text must use.
  for (u32 i = 0; i < 256; ++i) palette[i] = {static_cast<u8>(i / 2), static_cast<u8>(i / 2), 0, 0};
  palette[200] = {250, 251, 249, 0};
  PlatFont* font = PlatFontCreate("Courier", 10, 400, 1);
  {
    Canvas c(200, 40, 9);
    Text(font, palette, 5, 3, "%d%s", 4, "x");
    const Points ink = Changed(c, 9);
    ASSERT_FALSE(ink.empty());
    for (auto [x, y] : ink) {
      EXPECT_EQ(c.At(x, y), 200);
      EXPECT_TRUE(x >= 5 && x < 5 + 12 && y >= 3 && y < 13) << x << ", " << y;
    }
  }
  {
    // The rectangle ends at width - x: right of the middle nothing shows.
    Canvas c(200, 40, 9);
    // From 101 to 200 - 101 = 99 there is no room. From 94 the limit is 106, so some of the text
    // shows and the rest is cut.
    Text(font, palette, 101, 3, "ABC");
    EXPECT_TRUE(Changed(c, 9).empty());
    Text(font, palette, 94, 3, "ABC");
    for (auto [x, y] : Changed(c, 9)) EXPECT_LT(x, 106);
    EXPECT_FALSE(Changed(c, 9).empty());
  }
  // After 510 spaces the X is character 511 and is kept; after 511 it is character 512 and is cut.
  // The canvas is wide so that its edge does not hide the X first.
  for (size_t spaces : {510u, 511u}) {
    Canvas c(3200, 12, 9);
    Text(font, palette, 0, 0, "%s", (std::string(spaces, ' ') + "X").c_str());
    EXPECT_EQ(Changed(c, 9).empty(), spaces == 511) << "the text is cut at 511 characters";
  }
  PlatFontDestroy(font);
}

}  // namespace
