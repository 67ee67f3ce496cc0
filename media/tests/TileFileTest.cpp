// Tile files from the builder to the blitters: block coding, the whole-file
// parse and what it refuses, the find table, release of cached areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
constexpr u32 kKey = 0xFF00FF;
const u8 kNoFlags[25] = {};

// Weights 7, 3 and 1 make a swap of channels show: a 1 in the first gives 8, in the second 4, in
// the third 2. The result stays within 1 to 255, because 0 is kept for transparent pixels.
u8 Color(u8 a, u8 b, u8 c) { return static_cast<u8>(1 + (a * 7 + b * 3 + c) % 255); }

// Low byte first, so 0x030201 is stored as 1, 2, 3, and Quantised hands Color the low byte first.
void Put(Bytes& px, size_t at, u32 rgb) {
  px[at] = static_cast<u8>(rgb);
  px[at + 1] = static_cast<u8>(rgb >> 8);
  px[at + 2] = static_cast<u8>(rgb >> 16);
}

// The model that blitted pixels are checked against, worked out from the source without the
// builder: the key colour gives 0, anything else its Color index.
u8 Quantised(const Bytes& px, size_t at) {
  const u32 v = px[at] | px[at + 1] << 8 | static_cast<u32>(px[at + 2]) << 16;
  return v == kKey ? 0 : Color(px[at], px[at + 1], px[at + 2]);
}

// Takes over the builder, frees it once the image is out, and parses that image. The image is kept
// as a member so that the parsed bytes last as long as the file; the destructor body frees the
// file before the members go.
struct Built {
  Bytes image;
  TileFile* file = nullptr;
  explicit Built(TileSetBuilder* b) {
    u8* out = nullptr;
    u32 size = 0;
    EXPECT_EQ(VqCMPTileSetBuildImage(b, Color, &out, &size), 0u);
    VqCMPTileSetBuilderFree(b);
    image.assign(out, out + size);
    MEM_FREE(out);
    char why[200] = "";
    EXPECT_EQ(VqCMPTileFileParseWhole(image.data(), size, &file, "test.zi1", why, sizeof(why)), 1u) << why;
  }
  ~Built() {
    if (file) VqCMPTileFileFree(file, 0);
  }
};

// With holes, about one pixel in nine takes the key colour. Setting bit 0 keeps the low byte odd,
// so no pixel is plain black.
Bytes Floor(std::mt19937& rng, bool holes) {
  Bytes px(160 * 80 * 3);
  for (size_t i = 0; i < 160 * 80; ++i) Put(px, i * 3, (holes && rng() % 9 == 0) ? kKey : (rng() & 0xFFFFFF) | 1);
  return px;
}

// Density counts quarters: at 1 about a quarter of the pixels are opaque, at 4 all are drawn from
// random colours and none is made a hole.
Bytes Wall(std::mt19937& rng, u32 density) {
  Bytes px(32 * 32 * 3);
  for (size_t i = 0; i < 1024; ++i) Put(px, i * 3, rng() % 4 < density ? (rng() & 0xFFFFFF) | 1 : kKey);
  return px;
}

// Light table 31 is the identity, so full light draws the stored indices.
void InstallIdentity() {
  // Static storage keeps the table pointers valid after this returns. All 72 tables hold the
  // identity, so the drawn index doesn't depend on which of them is picked.
  static Bytes store(72 * 256);
  static const u8* tables[COLOR_TABLE_COUNT];
  for (u32 t = 0; t < 72; ++t) {
    for (u32 i = 0; i < 256; ++i) store[t * 256 + i] = static_cast<u8>(i);
    tables[t] = store.data() + t * 256;
  }
  VqGfxInitBlitCallbacks();
  VqGfxStoreBlitColorTables(tables);
}

TEST(TileBlockCoding, ChosenBlocks) {
  struct Case {
    const char* name;
    Bytes row;  // one 32-pixel row (8-bit)
    Bytes runs;
  };
  Bytes opaque(32, 0);
  for (u32 i = 0; i < 5; ++i) opaque[i] = static_cast<u8>(i + 1);
  Bytes gap(32, 0);
  gap[3] = 7;
  gap[10] = 8;
  gap[31] = 9;
  // Each run is a skip count, a pixel count and that many pixels; 0, 0 ends the row. In the third
  // case 3 columns are skipped and pixel 7 drawn, which leads to column 4; skipping 6 more gives
  // column 10, and 20 from column 11 gives 31.
  const Case cases[] = {
      {"all transparent", Bytes(32, 0), {0, 0}},
      {"opaque first: skip 0", opaque, {0, 5, 1, 2, 3, 4, 5, 0, 0}},
      {"gaps and the last column", gap, {3, 1, 7, 6, 1, 8, 20, 1, 9, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u32 n = 0;
    u8* r = TileEncodeRunRows(c.row.data(), 1, &n);
    EXPECT_EQ(Bytes(r, r + n), c.runs);
    MEM_FREE(r);
  }
  // A whole diamond codes to 256 bytes; one hole makes it floor runs.
  std::mt19937 rng(1);
  Bytes full = Floor(rng, false), holed = full;
  // Row 8, column 80. Diamond 0 starts at (64, 0) and covers columns 66 to 93 there, while its
  // neighbours start at row 8 with columns 62 to 65 and 94 to 97, so just one block gets the hole.
  Put(holed, (8 * 160 + 80) * 3, kKey);  // inside exactly one diamond
  TileSetBuilder* b = VqCMPTileSetBuilderCreate(1, kKey);
  VqCMPTileSetFloorImage(VqCMPTileSetBuilderAddTile(b, 0, 0, 0, 0, 0, 0, 0, kNoFlags), full.data());
  VqCMPTileSetFloorImage(VqCMPTileSetBuilderAddTile(b, 0, 0, 0, 0, 1, 0, 0, kNoFlags), holed.data());
  Built t(b);
  ASSERT_EQ(t.file->count, 2u);
  u32 diamonds[2] = {}, runs[2] = {};
  for (u32 i = 0; i < 2; ++i) {
    const TileHandle* h = &t.file->tiles[i];
    ASSERT_EQ(VqCMPTileGetBlockCount(h), 25u);
    for (u32 k = 0; k < 25; ++k) {
      const u8* rec = VqCMPTileGetBlock(h, k);
      const u16 f = KLoad16(rec + BLOCK_FORMAT);
      // A diamond has 15 rows of 4, 8, ... 32, ... 8, 4 pixels: 144 in the first eight and 112 in
      // the other seven, 256 bytes in all at one byte a pixel.
      if (f == 0x0001 && KLoad16(rec + BLOCK_LENGTH) == 256) ++diamonds[i];
      if (f == 0x2005) ++runs[i];
    }
  }
  // Tiles come out last added first.
  EXPECT_EQ(VqCMPTileGetSubIndex(&t.file->tiles[0]), 1u);
  EXPECT_EQ(diamonds[1], 25u);
  EXPECT_EQ(runs[0], 1u);
  EXPECT_EQ(diamonds[0], 24u);
  EXPECT_EQ(t.file->tiles[0].record[TILE_BUILD_FLAGS], 0x10);
}

TEST(TileBlockCoding, BuilderToCallbacksGivesTheQuantisedSource) {
  InstallIdentity();
  std::mt19937 rng(21);
  for (u32 round = 0; round < 60; ++round) {
    const bool holes = round % 2;
    Bytes floor = Floor(rng, holes);
    std::vector<Bytes> walls;
    TileSetBuilder* b = VqCMPTileSetBuilderCreate(1, kKey);
    // Added first, the wall tile ends up as tiles[1] and the floor as tiles[0].
    TileBuilder* wallTile = VqCMPTileSetBuilderAddTile(b, 0, 0, 1, 2, 3, 0, 0, kNoFlags);
    for (u32 k = 0; k < 3; ++k) {
      walls.push_back(Wall(rng, 1 + rng() % 4));
      VqCMPTileAddWallBlock(wallTile, walls.back().data(), 96, 32 * k, -32);
    }
    VqCMPTileSetFloorImage(VqCMPTileSetBuilderAddTile(b, 0, 0, 0, 1, 0, 0, 0, kNoFlags), floor.data());
    Built t(b);
    ASSERT_EQ(t.file->count, 2u);

    // The floor: all 25 diamonds under full light.
    Bytes screen(160 * (80 + 47), 0), grid(8 * 8 * 12, 255);
    SetBlitTarget(screen.data(), 160, 80 + 47, 0);
    BlitFloorBlock(&t.file->tiles[0], 0, 0, grid.data());
    for (u32 i = 0; i < 25; ++i) {
      // Cells step 16 right and 8 down per column, 16 left and 8 down per row. Cell 0 starts at
      // (64, 0), cell 4 at (128, 32), cell 20 at (0, 32) and cell 24 at (64, 64), which fits the
      // 160 x 80 floor.
      const u32 c = i % 5, r = i / 5, x = 64 + 16 * c - 16 * r, y = 8 * (c + r);
      for (u32 row = 0; row < 15; ++row) {
        // Row 0 starts at 14 and is 4 wide, row 7 at 0 with 32, row 8 at 2 with 28 and row 14 at
        // 14 with 4.
        const u32 x0 = row <= 7 ? 14 - 2 * row : 2 * (row - 7), w = row <= 7 ? 4 + 4 * row : 32 - 4 * (row - 7);
        for (u32 k = 0; k < w; ++k) {
          const size_t at = (y + row) * 160 + x + x0 + k;
          const u8 want = Quantised(floor, at * 3);
          if (want) {
            ASSERT_EQ(screen[at], want) << "round " << round << " cell " << i << " row " << row;
          }
        }
      }
    }
    // The walls: each block through the run-length blitter.
    const TileHandle* wt = &t.file->tiles[1];
    EXPECT_EQ(VqCMPTileGetWidth(wt), 96u);
    EXPECT_EQ(VqCMPTileGetHeight(wt), -64);
    Bytes wallScreen(96 * (32 + 47), 0);
    SetBlitTarget(wallScreen.data(), 96, 32 + 47, 0);
    for (u32 k = 0; k < VqCMPTileGetBlockCount(wt); ++k) {
      const u8* rec = VqCMPTileGetBlock(wt, k);
      // The file holds blocks last added first, so k does not tell the place; the x comes from the
      // record, sign-extended from 16 bits.
      BlitRleBlock(VqCMPTileGetBlockData(wt, rec), static_cast<i16>(KLoad16(rec + BLOCK_X)), 0);
    }
    // The target must let go of wallScreen before the vector dies at the end of the round.
    SetBlitTarget(nullptr, 96, 32 + 47, 0);
    // The screen starts at 0 and holes quantise to 0, so pixels that must stay untouched are
    // compared too. Block 2, row 1, column 3 is screen byte 96 + 64 + 3 = 163 and source pixel 35.
    for (u32 k = 0; k < 3; ++k)
      for (u32 r = 0; r < 32; ++r)
        for (u32 c = 0; c < 32; ++c)
          ASSERT_EQ(wallScreen[r * 96 + 32 * k + c], Quantised(walls[k], (r * 32 + c) * 3))
              << "round " << round << " block " << k << " at " << c << "," << r;
  }
}

// The built form between the builder and the file: 24-bit blocks, their
// colours, the floor converter and the file converter agreeing, and the
// flattened file equal to the one-call build.
TEST(TileBlockCoding, BuiltFormConvertsAndFlattens) {
  std::mt19937 rng(8);
  const Bytes floor = Floor(rng, true), wall0 = Wall(rng, 3), wall1 = Wall(rng, 2);
  // Called twice, for the staged build and for the one-call build; the pixels are the same both
  // times, so the two images can be compared byte for byte.
  auto makeBuilder = [&] {
    TileSetBuilder* b = VqCMPTileSetBuilderCreate(1, kKey);
    TileBuilder* w = VqCMPTileSetBuilderAddTile(b, 0, 0, 1, 2, 3, 0, 0, kNoFlags);
    VqCMPTileAddWallBlock(w, wall0.data(), 96, 0, -32);
    VqCMPTileAddWallBlock(w, wall1.data(), 96, 32, 0);
    VqCMPTileSetFloorImage(VqCMPTileSetBuilderAddTile(b, 0, 0, 0, 1, 0, 0, 0, kNoFlags), floor.data());
    return b;
  };
  TileSetBuilder* builder = makeBuilder();
  TileBuiltFile* built = nullptr;
  ASSERT_EQ(VqCMPTileSetBuild(builder, &built), 0u);
  // The built form has its own data: the builder goes here, and built is read to the end of the
  // test.
  VqCMPTileSetBuilderFree(builder);
  ASSERT_EQ(built->tiles.size(), 2u);
  EXPECT_EQ(built->flags, 1u);
  const TileBuiltTile& ft = built->tiles[0];  // added last, first out
  const TileBuiltTile& wt = built->tiles[1];
  EXPECT_EQ(ft.record[TILE_BUILD_FLAGS], 0x08);  // 24-bit diamonds await conversion
  EXPECT_EQ(wt.record[TILE_BUILD_FLAGS], 0);
  ASSERT_EQ(wt.blocks.size(), 2u);
  EXPECT_EQ(wt.blocks[0].x, 32);  // blocks last added first
  EXPECT_EQ(wt.blocks[0].data, wall1);
  EXPECT_EQ(KLoad32(wt.record + TILE_BLOCK_COUNT), 2u);
  EXPECT_EQ(static_cast<i32>(KLoad32(wt.record + TILE_HEIGHT)), -64);
  for (const TileBuiltBlock& b : ft.blocks) {
    EXPECT_EQ(b.format, 0x2001);
    // 512 pixels of 3 bytes, twice the 256 pixels a coded diamond keeps.
    EXPECT_EQ(b.data.size(), 1536u);
  }

  // Colours: every pixel of every block, the transparent ones too.
  static std::vector<u32> seen;
  seen.clear();
  VqCMPTileFileEnumColors(built, [](u32 c) { seen.push_back(c); });
  size_t pixels = 0;
  for (const TileBuiltTile& t : built->tiles)
    for (const TileBuiltBlock& b : t.blocks) pixels += b.data.size() / 3;
  EXPECT_EQ(seen.size(), pixels);
  EXPECT_NE(std::find(seen.begin(), seen.end(), kKey), seen.end());
  seen.clear();
  VqCMPTileBlockEnumColors(wall0.data(), [](u32 c) { seen.push_back(c); });
  ASSERT_EQ(seen.size(), 1024u);
  for (u32 i = 0; i < 1024; ++i) ASSERT_EQ(seen[i], wall0[3 * i] | wall0[3 * i + 1] << 8 | static_cast<u32>(wall0[3 * i + 2]) << 16);

  // The floor converter codes as the file converter does; an all-transparent
  // block becomes empty with flags 0.
  TileBuiltFile* coded = nullptr;
  VqCMPTileFileConvert(built, &coded, Color);
  EXPECT_EQ(coded->flags, 0u);
  EXPECT_EQ(built->tiles[0].blocks[0].data.size(), 1536u);  // the source is left as it was
  TileBuiltTile floorOut = ft;
  VqCMPTileConvertFloorBlocks(&ft, &floorOut, kKey, Color);
  ASSERT_EQ(floorOut.blocks.size(), coded->tiles[0].blocks.size());
  u32 runs = 0;
  for (u32 i = 0; i < floorOut.blocks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(floorOut.blocks[i].format, coded->tiles[0].blocks[i].format);
    EXPECT_EQ(floorOut.blocks[i].data, coded->tiles[0].blocks[i].data);
    runs += floorOut.blocks[i].format == 0x2005;
  }
  // At least one block must have gone through the run coder, or the comparison above would have
  // covered whole diamonds alone.
  EXPECT_GT(runs, 0u);
  EXPECT_EQ(floorOut.record[TILE_BUILD_FLAGS], 0x10);
  EXPECT_EQ(coded->tiles[0].record[TILE_BUILD_FLAGS], 0x10);
  TileBuiltTile blank = ft;
  for (u32 k = 0; k < 512; ++k) Put(blank.blocks[3].data, k * 3, kKey);
  TileBuiltTile blankOut = blank;
  VqCMPTileConvertFloorBlocks(&blank, &blankOut, kKey, Color);
  EXPECT_EQ(blankOut.blocks[3].format, 0);
  EXPECT_TRUE(blankOut.blocks[3].data.empty());
  // Both coded forms, 0x0001 and 0x2005, have bit 0 set, so the neighbouring block shows that
  // blanking touched one block only.
  EXPECT_EQ(blankOut.blocks[2].format & 1, 1);

  // Flattened, the file is the one-call build's and parses whole.
  u8* flat = nullptr;
  u32 size = 0;
  VqCMPTileFileFlatten(coded, &flat, &size);
  Bytes image(flat, flat + size);
  MEM_FREE(flat);
  TileSetBuilder* again = makeBuilder();
  VqCMPTileSetBuildImage(again, Color, &flat, &size);
  VqCMPTileSetBuilderFree(again);
  EXPECT_EQ(image, Bytes(flat, flat + size));
  MEM_FREE(flat);
  // Bit 1 says that the file holds offsets, and bit 2 is set with it; bit 0 marks 24-bit blocks,
  // hence 0x7 for the unconverted file below.
  EXPECT_EQ(KLoad32(image.data() + 4), 0x6u);
  TileFile* f = nullptr;
  char why[200];
  EXPECT_EQ(VqCMPTileFileParseWhole(image.data(), static_cast<u32>(image.size()), &f, "built", why, sizeof(why)), 1u) << why;
  if (f) VqCMPTileFileFree(f, 0);
  // A 24-bit file flattens too, keeping flag bit 0 (which the parse refuses).
  VqCMPTileFileFlatten(built, &flat, &size);
  EXPECT_EQ(KLoad32(flat + 4), 0x7u);
  MEM_FREE(flat);
  VqCMPTileBuiltFileFree(coded);
  VqCMPTileBuiltFileFree(built);
}

// A file of tiles with the given keys, one small wall block each.
Bytes KeyedFile(const std::vector<std::array<u32, 3>>& keys) {
  // A fixed seed makes equal key lists give equal bytes. Tiles land in the file in reverse: the
  // first key becomes the last tile.
  std::mt19937 rng(3);
  TileSetBuilder* b = VqCMPTileSetBuilderCreate(1, kKey);
  for (u32 i = 0; i < keys.size(); ++i) {
    TileBuilder* t = VqCMPTileSetBuilderAddTile(b, 0, 0, keys[i][0], keys[i][1], keys[i][2], i, 0, kNoFlags);
    Bytes w = Wall(rng, 2);
    VqCMPTileAddWallBlock(t, w.data(), 96, 0, -32);
  }
  u8* out = nullptr;
  u32 size = 0;
  VqCMPTileSetBuildImage(b, Color, &out, &size);
  VqCMPTileSetBuilderFree(b);
  Bytes image(out, out + size);
  MEM_FREE(out);
  return image;
}

TEST(TileFile, FindOrderAcrossTablesAndSets) {
  // Added in this order; the file holds them reversed, so the lookups see the
  // file order reversed again for equal keys.
  Bytes a = KeyedFile({{3, 5, 0}, {3, 5, 0}, {4, 1, 0}, {4, 257, 0}});
  Bytes b = KeyedFile({{3, 5, 0}, {3, 5, 0}, {3, 5, 0}, {3, 5, 0}, {3, 5, 0}});
  TileFile *fa = nullptr, *fb = nullptr;
  char why[200];
  ASSERT_EQ(VqCMPTileFileParseWhole(a.data(), static_cast<u32>(a.size()), &fa, "a", why, sizeof(why)), 1u) << why;
  ASSERT_EQ(VqCMPTileFileParseWhole(b.data(), static_cast<u32>(b.size()), &fb, "b", why, sizeof(why)), 1u) << why;
  TileFindTable* ta = VqCMPTileFileBuildFindTable(fa);
  TileFindTable* tb = VqCMPTileFileBuildFindTable(fb);
  TileHandle* out[40];

  // Two tiles of one key: the later one in the file first.
  ASSERT_EQ(TileFindTableLookup(ta, out, 40, 3, 5, 0), 2u);
  EXPECT_EQ(out[0], &fa->tiles[3]);
  EXPECT_EQ(out[1], &fa->tiles[2]);
  // Keys equal in the low byte share a bucket and stay apart.
  EXPECT_EQ(TileFindHash(4, 1, 0), TileFindHash(4, 257, 0));
  ASSERT_EQ(TileFindTableLookup(ta, out, 40, 4, 257, 0), 1u);
  EXPECT_EQ(VqCMPTileGetMainIndex(out[0]), 257u);
  EXPECT_EQ(TileFindTableLookup(ta, out, 0, 3, 5, 0), 0u);
  EXPECT_EQ(TileFindTableLookup(ta, out, 40, 9, 9, 9), 0u);

  struct Case {
    const char* name;
    std::vector<int> slots;  // 0 empty, 1 file a, 2 file b
    u32 max, found;
    std::vector<const TileFile*> from;
  };
  auto at = [](std::initializer_list<std::pair<u32, int>> fill) {
    std::vector<int> v(TILE_FILE_SET_SLOTS, 0);
    for (const auto& [slot, file] : fill) v[slot] = file;
    return v;
  };
  // File a has two tiles of key (3, 5, 0) and file b five. Slots are read in rising order until
  // max is reached: {1, 2} with max 3 gives both of a and one of b; {2, 1} with max 4 is filled by
  // b, and a adds nothing.
  const Case cases[] = {
      {"3 of 2 + 5 in slot order", {1, 2}, 3, 3, {fa, fa, fb}},
      {"past empty groups of slots, to the last", at({{9, 1}, {31, 2}}), 40, 7, {fa, fa, fb, fb, fb, fb, fb}},
      {"full inside a group of slots", at({{5, 2}, {6, 1}, {7, 2}}), 6, 6, {fb, fb, fb, fb, fb, fa}},
      {"empty slots skipped", {0, 0, 2, 0, 1}, 40, 7, {fb, fb, fb, fb, fb, fa, fa}},
      {"full at the first file", {2, 1}, 4, 4, {fb, fb, fb, fb}},
      {"nothing loaded", {}, 40, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileFileSet set{};
    for (u32 i = 0; i < c.slots.size(); ++i) set.slot[i] = c.slots[i] == 1 ? ta : c.slots[i] == 2 ? tb : nullptr;
    const u32 n = VqCMPTileFind(&set, 3, 5, 0, out, c.max);
    ASSERT_EQ(n, c.found);
    for (u32 i = 0; i < n; ++i) EXPECT_EQ(out[i]->file, c.from[i]) << i;
  }
  EXPECT_STREQ(VqCMPTileGetFileName(&fa->tiles[0]), "a");
  TileFindTableFree(ta);
  TileFindTableFree(tb);
  TileFindTableFree(nullptr);

  // Dropping a file's cached areas tells the renderers once per cached tile.
  static std::vector<TileHandle*> dropped;
  dropped.clear();
  VqCMPSetTileReleaseCallback([](TileHandle* t) { dropped.push_back(t); });
  // Any non-null value marks the tile as cached here; the pointer is made up from the tile's own
  // address and must not be followed as an entry.
  fa->tiles[1].cacheEntry = reinterpret_cast<LRUCacheEntry*>(&fa->tiles[1]);
  VqCMPTileFileFree(fa, 1);  // skipped
  EXPECT_TRUE(dropped.empty());
  // Saved while fa is alive, since the free below ends it; afterwards only the address is
  // compared.
  TileHandle* cached = &fa->tiles[1];
  VqCMPTileFileFree(fa, 0);
  VqCMPTileFileFree(fb, 0);
  // Later tests must not push into this list.
  VqCMPSetTileReleaseCallback(nullptr);
  EXPECT_EQ(dropped, std::vector<TileHandle*>{cached});
}

TEST(TileFile, CopyHeadersKeepsRecordsWithoutBlocks) {
  Bytes a = KeyedFile({{3, 5, 0}, {4, 1, 0}, {4, 257, 7}});
  const Bytes before = a;
  TileFile* f = nullptr;
  char why[200];
  ASSERT_EQ(VqCMPTileFileParseWhole(a.data(), static_cast<u32>(a.size()), &f, "a", why, sizeof(why)), 1u) << why;
  u8* copy = nullptr;
  u32 size = 0;
  VqCMPTileFileCopyHeaders(f, &copy, &size);
  ASSERT_EQ(size, TILE_FILE_HEADER_SIZE + 3 * TILE_RECORD_SIZE);
  EXPECT_EQ(KLoad32(copy), TILE_FILE_VERSION);
  // The built file has 0x6; the copy loses bit 1, the offsets flag, because it carries no areas.
  EXPECT_EQ(KLoad32(copy + 4), 0x4u);
  EXPECT_EQ(KLoad32(copy + 0x10C), 3u);
  EXPECT_EQ(KLoad32(copy + 0x110), TILE_FILE_HEADER_SIZE);
  EXPECT_EQ(std::memcmp(copy + 8, a.data() + 8, 0x10C - 8), 0);
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const u8* r = copy + TILE_FILE_HEADER_SIZE + i * TILE_RECORD_SIZE;
    const u8* src = f->tiles[i].record;
    EXPECT_EQ(KLoad32(src + TILE_BLOCK_COUNT), 1u);
    EXPECT_EQ(KLoad32(r + TILE_BLOCK_COUNT), 0u);
    EXPECT_EQ(KLoad32(r + TILE_BLOCK_POINTER), 0u);
    // The two compares leave out the span from the block count up to the name pointer, where the
    // copy may differ from its source.
    EXPECT_EQ(std::memcmp(r, src, TILE_BLOCK_COUNT), 0);
    EXPECT_EQ(std::memcmp(r + TILE_NAME_POINTER, src + TILE_NAME_POINTER, TILE_RECORD_SIZE - TILE_NAME_POINTER), 0);
  }
  EXPECT_EQ(a, before);  // the source keeps its blocks
  MEM_FREE(copy);
  VqCMPTileFileFree(f, 0);
}

TEST(TileFile, WholeParseRefusesBrokenFiles) {
  const Bytes good = KeyedFile({{1, 1, 0}, {2, 2, 0}});
  const u32 recs = TILE_FILE_HEADER_SIZE;
  struct Case {
    const char* name;
    void (*spoil)(Bytes&);
    const char* reason;
  };
  auto area = [](Bytes& b) { return b.data() + KLoad32(b.data() + TILE_FILE_HEADER_SIZE + TILE_AREA_OFFSET); };
  // The table's lambdas must stay without captures to become plain function pointers; a static can
  // be named in them all the same. Tile 0's area is found through the offset in its record.
  static decltype(area) sArea = area;
  (void)recs;
  // Each case spoils a fresh copy of a good file, and the reason must name the check meant to
  // catch it, not another one that happens to fail. 0xE, for one, is the good 0x6 plus bit 3.
  const Case cases[] = {
      {"short header", [](Bytes& b) { b.resize(200); }, "header"},
      {"version 6", [](Bytes& b) { KStore32(b.data(), 6); }, "version"},
      {"no offsets flag", [](Bytes& b) { KStore32(b.data() + 4, 4); }, "offsets"},
      {"flag bit 3, which freeing refuses", [](Bytes& b) { KStore32(b.data() + 4, 0xE); }, "bit 3"},
      {"count 0x08000000", [](Bytes& b) { KStore32(b.data() + 0x10C, 0x08000000); }, "past the end"},
      {"area past the end", [](Bytes& b) { KStore32(b.data() + TILE_FILE_HEADER_SIZE + TILE_AREA_OFFSET, static_cast<u32>(b.size()) - 4); }, "past the end"},
      {"blocks x 20 over the length", [](Bytes& b) { KStore32(b.data() + TILE_FILE_HEADER_SIZE + TILE_BLOCK_COUNT, 0x10000000); }, "blocks need"},
      {"data past the area", [](Bytes& b) { KStore32(sArea(b) + BLOCK_DATA, 0xFFFFFF00); }, "past the area"},
      {"diamond not of 256", [](Bytes& b) { KStore16(sArea(b) + BLOCK_FORMAT, 0x0001); }, "not 256"},
      {"row past 32 columns", [](Bytes& b) { sArea(b)[KLoad32(sArea(b) + BLOCK_DATA)] = 33; }, "do not fit"},
      {"runs past their length", [](Bytes& b) { KStore16(sArea(b) + BLOCK_LENGTH, 3); }, "do not fit"},
      {"floor cell beyond the grid", [](Bytes& b) {
         // Floor runs are placed on a 5 x 5 grid, so column 5 is the first one outside.
         KStore16(sArea(b) + BLOCK_FORMAT, 0x2005);
         sArea(b)[BLOCK_GRID_COLUMN] = 5;
       }, "grid"},
      {"run-time word set", [](Bytes& b) { KStore32(b.data() + TILE_FILE_HEADER_SIZE + TILE_CACHE_ENTRY, 1); }, "run-time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    c.spoil(b);
    // A non-null start shows that a refusal writes null to the result.
    TileFile* f = reinterpret_cast<TileFile*>(1);
    char why[200] = "";
    EXPECT_EQ(VqCMPTileFileParseWhole(b.data(), static_cast<u32>(b.size()), &f, c.name, why, sizeof(why)), 0u);
    EXPECT_EQ(f, nullptr);
    EXPECT_NE(std::strstr(why, c.reason), nullptr) << why;
  }
  // A later load of a bad area leaves that tile without blocks.
  Bytes b = good;
  TileFile* f = nullptr;
  char why[200];
  ASSERT_EQ(VqCMPTileFileParseWhole(b.data(), static_cast<u32>(b.size()), &f, "ok", why, sizeof(why)), 1u);
  Bytes bad(f->tiles[0].area, f->tiles[0].area + f->tiles[0].areaLength);
  // The first byte of the block's data is a skip count, and 40 passes the 32 columns of a row.
  bad[KLoad32(bad.data() + BLOCK_DATA)] = 40;
  EXPECT_EQ(VqCMPTileRelocateBlocks(&f->tiles[0], bad.data(), static_cast<u32>(bad.size())), 0u);
  EXPECT_EQ(VqCMPTileGetBlockCount(&f->tiles[0]), 0u);
  EXPECT_EQ(VqCMPTileRelocateBlocks(&f->tiles[1], f->tiles[1].area, f->tiles[1].areaLength), 1u);

  // Headers alone: no areas until each is loaded and attached.
  Bytes headers(good.begin(), good.begin() + TILE_FILE_HEADER_SIZE + 2 * TILE_RECORD_SIZE);
  KStore32(headers.data() + TILE_FILE_HEADER_SIZE + TILE_NAME_POINTER, 0xDEAD);  // the file's name word is not kept
  TileFile* h = nullptr;
  ASSERT_EQ(VqCMPTileFileParse(headers.data(), static_cast<u32>(headers.size()), &h, "h", why, sizeof(why)), 1u) << why;
  EXPECT_EQ(KLoad32(h->tiles[0].record + TILE_NAME_POINTER), 0u);
  EXPECT_STREQ(VqCMPTileGetFileName(&h->tiles[0]), "h");
  EXPECT_EQ(VqCMPTileGetBlockCount(&h->tiles[0]), 0u);
  EXPECT_EQ(VqCMPTileRelocateBlocks(&h->tiles[0], f->tiles[1].area, f->tiles[1].areaLength), 1u);
  EXPECT_EQ(VqCMPTileGetBlockCount(&h->tiles[0]), 1u);
  Bytes cut(headers.begin(), headers.end() - 1);
  TileFile* none = nullptr;
  EXPECT_EQ(VqCMPTileFileParse(cut.data(), static_cast<u32>(cut.size()), &none, "cut", why, sizeof(why)), 0u);
  // Freed before f, whose area its tile 0 was given.
  VqCMPTileFileFree(h, 0);
  VqCMPTileFileFree(f, 0);
}

TEST(TileFileDeath, FatalChecks) {
  struct Case {
    const char* name;
    void (*run)();
  };
  const Case cases[] = {
      {"accessor of a null tile", [] { VqCMPTileGetFlags(nullptr); }},
      {"find in a null set", [] {
         TileHandle* out[4];
         VqCMPTileFind(nullptr, 0, 0, 0, out, 4);
       }},
      {"wall block at x 65536", [] {
         // The record keeps x in 16 bits, where 65536 would wrap to 0 and put the block in the
         // wrong place.
         TileSetBuilder* b = VqCMPTileSetBuilderCreate(1, kKey);
         Bytes w(3072, 1);
         VqCMPTileAddWallBlock(VqCMPTileSetBuilderAddTile(b, 0, 0, 0, 0, 0, 0, 0, kNoFlags), w.data(), 96, 65536, 0);
       }},
      {"colour callback answering 0", [] {
         TileSetBuilder* b = VqCMPTileSetBuilderCreate(1, kKey);
         Bytes w(3072, 1);
         VqCMPTileAddWallBlock(VqCMPTileSetBuilderAddTile(b, 0, 0, 0, 0, 0, 0, 0, kNoFlags), w.data(), 96, 0, 0);
         u8* out;
         u32 size;
         VqCMPTileSetBuildImage(b, [](u8, u8, u8) -> u8 { return 0; }, &out, &size);
       }},
      {"copy headers of a null file", [] {
         u8* out;
         u32 size;
         VqCMPTileFileCopyHeaders(nullptr, &out, &size);
       }},
      {"an 8-bit builder", [] { VqCMPTileSetBuilderCreate(0, kKey); }},
      {"floor conversion without build flag 8", [] {
         TileBuiltTile t{};
         VqCMPTileConvertFloorBlocks(&t, &t, kKey, Color);
       }},
      {"converting an 8-bit file", [] {
         TileBuiltFile f{0, {}};
         TileBuiltFile* out;
         VqCMPTileFileConvert(&f, &out, Color);
       }},
      {"colours of an 8-bit file", [] {
         TileBuiltFile f{0, {}};
         VqCMPTileFileEnumColors(&f, [](u32) {});
       }},
      {"flattening no tiles", [] {
         TileBuiltFile f{0, {}};
         u8* out;
         u32 size;
         VqCMPTileFileFlatten(&f, &out, &size);
       }},
      {"free with flag 8", [] {
         TileFile f{};
         f.flags = 8;
         VqCMPTileFileFree(&f, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs in a child process, so the halt does not end the test program, and what a
    // case allocates dies with it. The child must leave with exit code 255.
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(255), "");
  }
  // An empty builder is an answer, not a halt.
  TileSetBuilder* b = VqCMPTileSetBuilderCreate(1, kKey);
  // Starts at 1 so that the null checked below must come from the call. The builder is still the
  // caller's to free after the refusal.
  u8* out = reinterpret_cast<u8*>(1);
  u32 size = 1;
  EXPECT_EQ(VqCMPTileSetBuildImage(b, Color, &out, &size), 0x85200004u);
  EXPECT_EQ(out, nullptr);
  VqCMPTileSetBuilderFree(b);
}

}  // namespace
