// Item palette transforms: the eight kit files loaded into their slots, the
// maps handed out by transform and colour index, and missing or short files
// ending the program with the file named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "SpriteFixture.h"
#include "Tessel/KFile.h"
#include "kit/ItemPaletteWriter.h"
#include "kit/PaletteWriter.h"
#include "media/VqCMPItemPal.h"

namespace {

using spritetest::Bytes;
// Dynamic initialisation sets the variable before any test body runs, and the comma operator makes
// the constant true. SetUp asserts on it, which also keeps it in use.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// The text palette is parsed once, on the first call, into a static buffer, so the returned
// pointer stays valid for the whole run. The expectation repeats on each call, so a failed parse
// shows up in every test that uses the palette.
const PaletteEntry* ActOne() {
  static PaletteEntry palette[256];
  static const bool read = [] {
    std::string why;
    return vqdata::ParsePaletteSource(vqtest::ReadText(vqtest::SourceDir() + "/data/gfx/palette/act1.txt"), palette,
                                      &why);
  }();
  EXPECT_TRUE(read);
  return palette;
}

std::string PalettePath(const char* name) { return std::string("Data\\Global\\Items\\Palette\\") + name + ".dat"; }

// The kit's eight files as loose files of a fresh root.
class ItemPalettes : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    FileSystemStart(1, 0);
    // The base path needs its trailing backslash because PalettePath returns names relative to it.
    KFileSetBasePath((PlatHostToGamePath(m_root.Path()) + "\\").c_str());
    for (const char* name : vqdata::kItemPaletteNames) Put(name, vqdata::BuildItemPalette(name, ActOne()));
  }
  void TearDown() override { KFileDestroy(); }
  void Put(const char* name, const Bytes& bytes) { m_root.Put(PalettePath(name), bytes); }

  // Only for its folder and Put: no cache is started on it.
  struct Root : vqtest::TempRoot {
    void Put(const std::string& gamePath, const Bytes& bytes) const {
      std::string host = gamePath;
      for (char& c : host)
        if (c == '\\') c = '/';
      const std::filesystem::path path = std::filesystem::path(Path()) / host;
      std::filesystem::create_directories(path.parent_path());
      // The stream is a temporary, so the file is flushed and closed when this statement ends,
      // before a loader can open it. Opening it also truncates an earlier file of the same name.
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  } m_root;
};

TEST_F(ItemPalettes, MapsByTransformAndColourIndex) {
  VqCMPLoadItemPalettes();
  const Bytes grey = vqdata::BuildItemPalette("grey", ActOne());
  const Bytes inverse = vqdata::BuildItemPalette("invgreybrown", ActOne());
  struct Case {
    u32 transform, color;
    const u8* map;  // null: none
  };
  // A file holds 21 maps of 256 bytes, so colour 20 starts at byte 5120 and is the last one;
  // colour 21 must give null.
  const Case cases[] = {
      {1, 20, grey.data() + 20 * 256}, {1, 0, grey.data()},          {1, 21, nullptr},
      {3, 0, nullptr},                 {4, 7, nullptr},              {0, 0, nullptr},
      {9, 0, nullptr},                 {8, 0, inverse.data()},       {8, 20, inverse.data() + 20 * 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "transform " << c.transform << " colour " << c.color);
    const u8* map = VqCMPGetItemPaletteTransform(c.transform, c.color);
    // Stops the test on a mismatch, so memcmp never gets a null c.map.
    ASSERT_EQ(map == nullptr, c.map == nullptr);
    if (map) {
      EXPECT_EQ(std::memcmp(map, c.map, 256), 0);
    }
    // Compares pointers, not bytes: both calls must hand out the same map, or both null.
    EXPECT_EQ(GfxGetColorMap(c.transform, c.color), map);
  }
  // Loading again reads the same files into the same slots.
  const u8* before = VqCMPGetItemPaletteTransform(2, 5);
  VqCMPLoadItemPalettes();
  // A pointer fetched before a reload must still be the slot's address; the next check reads
  // through it at map 5, byte 1280.
  EXPECT_EQ(VqCMPGetItemPaletteTransform(2, 5), before);
  EXPECT_EQ(std::memcmp(before, vqdata::BuildItemPalette("grey2", ActOne()).data() + 5 * 256, 256), 0);
  VqCMPSetItemPaletteAct(3);
  EXPECT_EQ(VqCMPGetItemPaletteAct(), 3u);
}

TEST_F(ItemPalettes, TheKitsMapsMoveTowardsGreyAndBack) {
  const Bytes grey = vqdata::BuildItemPalette("grey", ActOne());
  const Bytes inverse = vqdata::BuildItemPalette("invgrey", ActOne());
  ASSERT_EQ(grey.size(), ITEM_PALETTE_FILE_SIZE);
  EXPECT_TRUE(vqdata::BuildItemPalette("silver", ActOne()).empty());
  const PaletteEntry* p = ActOne();
  for (u32 i = 0; i < 256; ++i) {
    EXPECT_EQ(grey[20 * 256 + i], inverse[i]) << i;
    const PaletteEntry& c = p[grey[20 * 256 + i]];
    // Index 0 is left out of the grey limit; it must map to itself, as checked after the loop.
    if (i) {
      EXPECT_LE(std::abs(c.red - c.green) + std::abs(c.green - c.blue), 40) << i;  // greyish at the end
    }
  }
  EXPECT_EQ(grey[0], 0);
  EXPECT_EQ(grey[20 * 256], 0);
}

TEST_F(ItemPalettes, AMissingOrShortFileIsFatalAndNamed) {
  struct Case {
    const char* name;
    u32 size;  // 0: the file is missing
  };
  // 5000 bytes end 136 bytes into map 19, while 5375 is one less than 21 * 256.
  const Case cases[] = {{"a missing file", 0}, {"a file of 5000 bytes", 5000}, {"a file one byte short", 5375}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = m_root.Path() + "/Data/Global/Items/Palette/gold.dat";
    // Removes the file SetUp may have written, so that size 0 really means missing.
    std::remove(path.c_str());
    if (c.size) Put("gold", Bytes(c.size, 1));
    // The exit happens in a child process, so the loop goes on. The pattern is matched against
    // stderr, and its dots also match the path's backslashes.
    EXPECT_EXIT(VqCMPLoadItemPalettes(), testing::ExitedWithCode(255), "Data.Global.Items.Palette.gold.dat");
  }
}

}  // namespace
