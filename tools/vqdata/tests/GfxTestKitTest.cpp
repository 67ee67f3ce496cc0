// The renderers' test graphics that "make" packs: every cel source as its
// file, and the test tiles coloured for act 1, the same on every make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/CelWriter.h"
#include "kit/ItemPictureWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPTile.h"
#include "tools/yaq/YaqArchive.h"

namespace {

vqtest::RunResult Vqdata(const std::vector<std::string>& args) { return vqtest::RunToolInScratchRoot("vqdata", args); }

std::vector<u8> Extract(const std::string& archive, const std::string& name) {
  yaq::Reader reader;
  std::string error;
  std::vector<u8> bytes;
  EXPECT_TRUE(reader.Open(archive, &error)) << error;
  EXPECT_TRUE(reader.Extract(name, &bytes, &error)) << name << ": " << error;
  return bytes;
}

TEST(GfxTestKit, MakePacksTheTestCelsAndTiles) {
  vqtest::TempDir a, b;
  for (const vqtest::TempDir* out : {&a, &b}) {
    vqtest::RunResult r = Vqdata({"make", out->Path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  size_t cels = 0;
  for (const auto& e : std::filesystem::directory_iterator(vqtest::SourceDir() + "/data/gfx/cel")) {
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vqdata::CelSource source;
    std::string why;
    ASSERT_TRUE(vqdata::ParseCelSource(text, &source, &why)) << why;
    std::vector<u8> packed = Extract(a / "vqdata.yaq", "DATA\\GLOBAL\\GFXTEST\\" + e.path().stem().string() + ".vc6");
    EXPECT_EQ(packed, vqdata::BuildCel(source)) << e.path();
    EXPECT_EQ(VqCMPCelFileValidate(packed.data(), static_cast<u32>(packed.size()), "packed"), 1u) << e.path();
    ++cels;
  }
  EXPECT_GE(cels, 6u);

  std::vector<u8> tiles = Extract(a / "vqdata.yaq", "DATA\\GLOBAL\\GFXTEST\\test.zi1");
  EXPECT_EQ(tiles, Extract(b / "vqdata.yaq", "DATA\\GLOBAL\\GFXTEST\\test.zi1")) << "the kit stays deterministic";
  TileFile* file = nullptr;
  char reason[200] = "";
  ASSERT_EQ(VqCMPTileFileParseWhole(tiles.data(), static_cast<u32>(tiles.size()), &file, "test.zi1", reason,
                                    sizeof(reason)),
            1u)
      << reason;
  EXPECT_EQ(file->count, 8u);
  for (u32 i = 0; i < file->count; ++i) EXPECT_GT(VqCMPTileGetBlockCount(&file->tiles[i]), 0u) << i;
  VqCMPTileFileFree(file, 0);
  // Coloured for act 1's palette, not the grey ramp a plain build gives.
  vqtest::RunResult grey =
      Vqdata({"tile", "make", vqtest::SourceDir() + "/data/gfx/tile/test.txt", "--out", a / "grey.zi1"});
  ASSERT_EQ(grey.exitCode, 0) << grey.err;
  const std::string plain = vqtest::ReadText(a / "grey.zi1");
  EXPECT_NE(tiles, std::vector<u8>(plain.begin(), plain.end()));
}

// The items' pictures follow their rows: a grid picture of the row's cells, a
// ground picture of the drop's frames, gold a direction for each heap size,
// a file two rows share made once; a row of no cells is refused by name.
TEST(GfxTestKit, ItemPicturesFollowTheirRows) {
  vqtest::TempDir data;
  std::filesystem::create_directories(data / "excel");
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(data / ("excel/" + name)) << text;
  };
  write("weapons.txt",
        "code\ttype\tinvfile\tflippyfile\tinvwidth\tinvheight\n"
        "spr\tspea\tinvspr\tflpspr\t2\t4\n"
        "sp2\tspea\tinvspr\tflpspr\t2\t4\n");
  write("misc.txt",
        "code\ttype\tinvfile\tflippyfile\tinvwidth\tinvheight\n"
        "gld\tgld\tinvgld\tflpgld\t1\t1\n");
  std::vector<vqdata::ItemPicture> pictures;
  std::string why;
  ASSERT_TRUE(vqdata::ItemPictures(data.Path(), &pictures, &why)) << why;
  const struct {
    const char* name;
    u32 width, height, directions, frames;
  } want[] = {{"invspr", 56, 112, 1, 1}, {"flpspr", 28, 20, 1, 17}, {"invgld", 28, 28, 4, 1}, {"flpgld", 28, 20, 4, 17}};
  ASSERT_EQ(pictures.size(), std::size(want));
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(pictures[i].name, want[i].name);
    std::vector<u8> bytes = vqdata::BuildItemPicture(pictures[i]);
    ASSERT_EQ(VqCMPCelFileValidate(bytes.data(), static_cast<u32>(bytes.size()), want[i].name), 1u);
    CelFile* cel = nullptr;
    VqCMPCelFileCreate(bytes.data(), static_cast<u32>(bytes.size()), &cel, __FILE__, __LINE__, -1);
    ASSERT_NE(cel, nullptr);
    EXPECT_EQ(cel->directions, want[i].directions);
    EXPECT_EQ(cel->framesPerDir, want[i].frames);
    EXPECT_EQ(VqCMPCelGetWidth(cel->frames[0]), want[i].width);
    EXPECT_EQ(VqCMPCelGetHeight(cel->frames[0]), want[i].height);
    VqCMPCelFileFree(cel);
  }
  write("armor.txt",
        "code\ttype\tinvfile\tflippyfile\tinvwidth\tinvheight\n"
        "cap\thelm\tinvcap\tflpcap\t0\t2\n");
  EXPECT_FALSE(vqdata::ItemPictures(data.Path(), &pictures, &why));
  EXPECT_NE(why.find("invcap"), std::string::npos) << why;
}

}  // namespace
