// The kit's level tile lists: line order kept, bytes in place, bad lines
// refused with their number.
#include <gtest/gtest.h>

#include <vector>

#include "Tessel/KBytes.h"
#include "kit/TileListWriter.h"
#include "media/VqCMPTile.h"

namespace {

TEST(TileListKit, LinesBecomeRecordsInOrder) {
  std::string text = "# walls\n1 1 0 0 0 7 0 0 0 0 7 0 0 0 0 7 0 0 0 0 7 0 0 0 0 7 0 0 0 0\n\n"
                     "0 29 12 3 0x10 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0xff\n";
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

TEST(TileListKit, BadListsAreRefusedWithTheLine) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "no tiles"},
      {"# nothing\n", "no tiles"},
      {"0 0 0 0 0\n", "line 1: a tile is"},
      {"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 256\n", "line 1: \"256\""},
      {"\n0 0 0 0 0x10000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", "line 2: \"0x10000\""},
      {"0 0 x 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", "\"x\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<u8> image;
    std::string why;
    EXPECT_FALSE(vqdata::BuildTileListFile(c.text, &image, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

}  // namespace
