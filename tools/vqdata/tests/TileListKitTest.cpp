// The kit's level tile lists: line order kept, bytes in place, bad lines
// refused with their number; the shapes that give the tiles their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "kit/TileListWriter.h"
#include "kit/TileShapes.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"

namespace {

constexpr u32 kKey = 0xFF00FF;

// The 24-bit value of a pixel of a picture, three bytes a pixel.
u32 Pixel(const std::vector<u8>& px, size_t index) {
  return px[index * 3] | px[index * 3 + 1] << 8 | px[index * 3 + 2] << 16;
}

class TileListKit : public testing::Test {
 protected:
  // The grey ramp: enough for the shapes' colours to reach the coder.
  void SetUp() override { ASSERT_EQ(VqCMPQuantizerInit("", 1, 255), 1u); }

  // The parsed file of a list of one tile: orientation, no subtile bytes, the shape.
  static std::vector<u8> OneTile(u32 orientation, const std::string& shape) {
    std::string line = std::to_string(orientation) + " 1 0 0 0";
    for (int i = 0; i < 25; ++i) line += " 0";
    std::vector<u8> image;
    std::string why;
    EXPECT_TRUE(vqdata::BuildTileListFile(line + " " + shape + "\n", &image, &why)) << shape << ": " << why;
    return image;
  }
};

TEST_F(TileListKit, LinesBecomeRecordsInOrder) {
  std::string text = "# walls\n1 1 0 0 0 7 0 0 0 0 7 0 0 0 0 7 0 0 0 0 7 0 0 0 0 7 0 0 0 0 none\n\n"
                     "0 29 12 3 0x10 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0xff none # a floor\n";
  std::vector<u8> image;
  std::string why;
  ASSERT_TRUE(vqdata::BuildTileListFile(text, &image, &why)) << why;
  ASSERT_EQ(image.size(), TILE_FILE_HEADER_SIZE + 2 * TILE_RECORD_SIZE);
  EXPECT_EQ(KLoad32(image.data()), 7u);
  EXPECT_EQ(KLoad32(image.data() + 4), 6u);
  EXPECT_EQ(KLoad32(image.data() + 0x10C), 2u);
  const u8* first = image.data() + TILE_FILE_HEADER_SIZE;
  const u8* second = first + TILE_RECORD_SIZE;
  EXPECT_EQ(KLoad32(first + TILE_ORIENTATION), 1u);
  EXPECT_EQ(first[TILE_SUBTILE_FLAGS + 5], 7);
  EXPECT_EQ(first[TILE_SUBTILE_FLAGS + 6], 0);
  EXPECT_EQ(KLoad32(second + TILE_MAIN_INDEX), 29u);
  EXPECT_EQ(KLoad32(second + TILE_SUB_INDEX), 12u);
  EXPECT_EQ(KLoad32(second + TILE_RARITY), 3u);
  EXPECT_EQ(KLoad16(second + TILE_FLAGS), 0x10u);
  EXPECT_EQ(second[TILE_SUBTILE_FLAGS + 24], 0xFF);
  EXPECT_EQ(KLoad32(second + TILE_BLOCK_COUNT), 0u);
}

TEST_F(TileListKit, BadListsAreRefusedWithTheLine) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const std::string zeros = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";  // 24 subtile bytes
  const std::string floor = "0 0 0 0 0 0" + zeros, wall = "1 1 0 0 0 0" + zeros;
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"", "no tiles"},
      {"# nothing\n", "no tiles"},
      {"0 0 0 0 0\n", "line 1: a tile is"},
      {floor + "\n", "line 1: a tile is"},
      {"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 256 none\n", "line 1: \"256\""},
      {"\n0 0 0 0 0x10000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 none\n", "line 2: \"0x10000\""},
      {"0 0 x 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 none\n", "\"x\" is not a number"},
      {floor + " grass\n", "none or FORM:MATERIAL"},
      {floor + " floor:lava\n", "no material \"lava\""},
      {wall + " tower:stone\n", "no form \"tower\""},
      {wall + " wall-:stone\n", "no form \"wall-\""},
      {wall + " wall-wx:stone\n", "at most once"},
      {wall + " wall-ww:stone\n", "at most once"},
      {wall + " wall-n:grass\n", "a material of floors"},
      {floor + " floor:stone\n", "a material of walls"},
      {floor + " wall-n:stone\n", "does not go with orientation 0"},
      {"\n" + wall + " floor:grass\n", "line 2: the shape \"floor:grass\" does not go with orientation 1"},
      {wall + " roof:house\n", "does not go with orientation 1"},
      {"15 1 0 0 0 0" + zeros + " wall-n:stone\n", "does not go with orientation 15"},
      {"15 1 0 0 0 0" + zeros + " roof:timber\n", "\"timber\" has no top"},
      {"15 1 0 0 0 0" + zeros + " roof:grass\n", "a material of floors"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    std::vector<u8> image;
    std::string why;
    EXPECT_FALSE(vqdata::BuildTileListFile(text, &image, &why));
    EXPECT_NE(why.find(reason), std::string::npos) << why;
  }
}

// The block records of the one tile of a parsed file.
struct Blocks {
  std::vector<u8> image;
  const u8* record;
  std::vector<const u8*> blocks;
  explicit Blocks(std::vector<u8> bytes) : image(std::move(bytes)) {
    record = image.data() + TILE_FILE_HEADER_SIZE;
    const u8* area = image.data() + KLoad32(record + TILE_AREA_OFFSET);
    for (u32 i = 0; i < KLoad32(record + TILE_BLOCK_COUNT); ++i) blocks.push_back(area + i * TILE_BLOCK_SIZE);
  }
  i32 X(const u8* b) const { return static_cast<i16>(KLoad16(b + BLOCK_X)); }
  i32 Y(const u8* b) const { return static_cast<i16>(KLoad16(b + BLOCK_Y)); }
};

TEST_F(TileListKit, FloorsAreWholeDiamondsOrRunsWhereTheyHaveGaps) {
  struct Case {
    const char* material;
    bool gaps;
  };
  const Case cases[] = {{"grass", false},  {"meadow", false}, {"gravel", false}, {"dirt", false},
                        {"sand", false},   {"road", true},    {"slabs", true},   {"mossy", true},
                        {"cracked", true}, {"tiles", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    const Blocks t(OneTile(0, std::string("floor:") + c.material));
    ASSERT_EQ(t.blocks.size(), 25u);
    u32 runs = 0;
    for (const u8* b : t.blocks) {
      const u16 format = KLoad16(b + BLOCK_FORMAT);
      EXPECT_TRUE(format == 0x0001 || format == 0x2005) << format;
      runs += format == 0x2005;
      EXPECT_EQ(t.X(b), 64 + 16 * (b[BLOCK_GRID_COLUMN] - b[BLOCK_GRID_ROW]));
      EXPECT_EQ(t.Y(b), 8 * (b[BLOCK_GRID_COLUMN] + b[BLOCK_GRID_ROW]));
    }
    // A material without gaps covers every pixel of every diamond.
    EXPECT_EQ(runs > 0, c.gaps) << runs << " blocks of runs";
    EXPECT_EQ((t.record[TILE_BUILD_FLAGS] & 0x10) != 0, c.gaps);
  }
}

TEST_F(TileListKit, ARoofIsADiamondAtTheTopOfItsMaterialsWalls) {
  // The roof pass draws a roof as a floor block raised by the tile's height
  // offset: whole diamonds, no light samples, and the height of the walls it
  // covers.
  struct Case {
    const char* material;
    u32 height;
  };
  for (const Case& c : {Case{"house", 112}, Case{"stone", 112}}) {
    SCOPED_TRACE(c.material);
    const Blocks t(OneTile(15, std::string("roof:") + c.material));
    ASSERT_EQ(t.blocks.size(), 25u);
    for (const u8* b : t.blocks) {
      EXPECT_EQ(KLoad16(b + BLOCK_FORMAT), 0x0001);
      EXPECT_EQ(t.X(b), 64 + 16 * (b[BLOCK_GRID_COLUMN] - b[BLOCK_GRID_ROW]));
      EXPECT_EQ(t.Y(b), 8 * (b[BLOCK_GRID_COLUMN] + b[BLOCK_GRID_ROW]));
    }
    EXPECT_EQ(KLoad16(t.record + TILE_HEIGHT_OFFSET), c.height);
    EXPECT_EQ(KLoad32(t.record + TILE_DIRECTION), 0u);
  }
  // Every other shape lies on the ground.
  EXPECT_EQ(KLoad16(Blocks(OneTile(0, "floor:grass")).record + TILE_HEIGHT_OFFSET), 0u);
  EXPECT_EQ(KLoad16(Blocks(OneTile(1, "wall-w:house")).record + TILE_HEIGHT_OFFSET), 0u);
}

TEST_F(TileListKit, WallsStandOnTheEdgesTheyName) {
  // The columns of blocks a shape fills and whether it reaches the front
  // block row (y -32): w and s lie over the left, n and e over the right of
  // the diamond; only e and s come down to its front corner.
  struct Case {
    const char* shape;
    i32 left, right;  // the blocks' columns span [left, right)
    bool front;
  };
  const Case cases[] = {
      {"wall-w:stone", 0, 96, false},     {"wall-n:stone", 64, 160, false},  {"wall-e:stone", 64, 160, true},
      {"wall-s:stone", 0, 96, true},      {"wall-wn:timber", 0, 160, false}, {"wall-es:stone", 0, 160, true},
      {"block:house", 0, 160, true},      {"post:stone", 32, 128, false},    {"arch-w:stone", 32, 128, true},
      {"arch-n:stone", 32, 128, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const Blocks t(OneTile(1, c.shape));
    ASSERT_FALSE(t.blocks.empty());
    i32 left = 1000, right = -1000, bottom = -1000, top = 1000;
    for (const u8* b : t.blocks) {
      EXPECT_EQ(KLoad16(b + BLOCK_FORMAT), 0x1001);
      EXPECT_EQ(t.X(b) % 32, 0);
      EXPECT_EQ(t.Y(b) % 32, 0);
      left = std::min(left, t.X(b));
      right = std::max(right, t.X(b) + 32);
      top = std::min(top, t.Y(b));
      bottom = std::max(bottom, t.Y(b) + 32);
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(bottom == 0, c.front) << bottom;
    EXPECT_GE(top, -static_cast<i32>(vqdata::kWallCanvasHeight));
    // The tile's box starts at its origin.
    EXPECT_EQ(KLoad32(t.record + TILE_WIDTH), static_cast<u32>(c.right));
  }
  EXPECT_EQ(KLoad32(Blocks(OneTile(1, "none")).record + TILE_BLOCK_COUNT), 0u);
}

TEST_F(TileListKit, NoShapeIsCutOffAtTheTopOfTheCanvas) {
  for (const char* form : {"wall-wnes", "post", "block", "arch-w", "arch-n", "arch-w-lit"})
    for (const char* material : {"timber", "stone", "house"}) {
      const std::string word = std::string(form) + ":" + material;
      vqdata::TileShape shape;
      std::string why;
      ASSERT_TRUE(vqdata::ParseTileShape(word, &shape, &why)) << why;
      const std::vector<u8> px = vqdata::TileShapePixels(shape, kKey, 0);
      ASSERT_EQ(px.size(), vqdata::kWallCanvasWidth * vqdata::kWallCanvasHeight * 3);
      // The top rows stay clear, and the front corner of a block or of the
      // four walls comes down to the canvas's last row.
      for (u32 row = 0; row < 8; ++row)
        for (u32 x = 0; x < vqdata::kWallCanvasWidth; ++x)
          ASSERT_EQ(Pixel(px, row * vqdata::kWallCanvasWidth + x), kKey) << word << " row " << row;
      if (std::string(form) == "block" || std::string(form) == "wall-wnes") {
        EXPECT_NE(Pixel(px, (vqdata::kWallCanvasHeight - 1) * vqdata::kWallCanvasWidth + 79), kKey) << word;
      }
    }
}

TEST_F(TileListKit, ALitArchCoversTheSamePixelsAsTheArchAndIsBrighter) {
  // The hovered warp swaps one picture for the other: the outline must not
  // move, while every pixel of it reads lighter.
  for (const char* form : {"arch-w", "arch-n"}) {
    SCOPED_TRACE(form);
    vqdata::TileShape plain, lit;
    std::string why;
    ASSERT_TRUE(vqdata::ParseTileShape(std::string(form) + ":stone", &plain, &why)) << why;
    ASSERT_TRUE(vqdata::ParseTileShape(std::string(form) + "-lit:stone", &lit, &why)) << why;
    EXPECT_EQ(lit.across, plain.across);
    const std::vector<u8> a = vqdata::TileShapePixels(plain, kKey, 0), b = vqdata::TileShapePixels(lit, kKey, 0);
    ASSERT_EQ(a.size(), b.size());
    u32 covered = 0;
    for (size_t i = 0; i < a.size() / 3; ++i) {
      ASSERT_EQ(Pixel(a, i) == kKey, Pixel(b, i) == kKey) << "pixel " << i;
      if (Pixel(a, i) == kKey) continue;
      ++covered;
      EXPECT_GT(b[i * 3] + b[i * 3 + 1] + b[i * 3 + 2], a[i * 3] + a[i * 3 + 1] + a[i * 3 + 2]) << "pixel " << i;
    }
    EXPECT_GT(covered, 1000u);
  }
  vqdata::TileShape shape;
  std::string why;
  EXPECT_FALSE(vqdata::ParseTileShape("arch-s-lit:stone", &shape, &why));
  EXPECT_FALSE(vqdata::ParseTileShape("wall-w-lit:stone", &shape, &why));
}

}  // namespace
