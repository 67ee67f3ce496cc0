// The renderers' test graphics that "make" packs: every cel source as its
// file, and the test tiles coloured for act 1, the same on every make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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

// A picture's first frame as its pixels, top row first.
std::vector<u8> FirstFrame(const std::vector<u8>& bytes, u32* w, u32* h) {
  CelFile* cel = nullptr;
  VqCMPCelFileCreate(const_cast<u8*>(bytes.data()), static_cast<u32>(bytes.size()), &cel, __FILE__, __LINE__, -1);
  if (!cel) return {};
  CelContext c{};
  c.hCel = cel;
  c.pFrame = VqCMPCelGetFrame(&c);
  *w = VqCMPCelGetWidth(c.pFrame);
  *h = VqCMPCelGetHeight(c.pFrame);
  std::vector<u8> px(static_cast<size_t>(*w) * *h, 0);
  const i32 iw = static_cast<i32>(*w), ih = static_cast<i32>(*h);
  // Drawn with its hotspot taken back, so the frame fills the buffer.
  VqCMPCelDrawFrame(&c, -VqCMPCelGetOffsetX(c.pFrame), ih - 1 - VqCMPCelGetOffsetY(c.pFrame), 0, iw, px.data(), ih, iw,
                    nullptr, nullptr, nullptr);
  VqCMPCelFileFree(cel);
  return px;
}

// Ground items must be told apart from each other and from the rain's
// splashes (thin grey rings clear in their middle): every kit ground picture,
// those made from the item tables and the kit's own, differs from every
// other, and each is filled to its middle in a colour off the grey ramp.
TEST(GfxTestKit, EachGroundItemPictureIsItsOwnAndNoneLooksLikeARainSplash) {
  const std::filesystem::path data = std::filesystem::path(vqtest::SourceDir()) / "data";
  std::vector<vqdata::ItemPicture> pictures;
  std::string why;
  ASSERT_TRUE(vqdata::ItemPictures(data, &pictures, &why)) << why;
  std::vector<std::pair<std::string, std::vector<u8>>> grounds;
  for (const vqdata::ItemPicture& p : pictures)
    if (p.ground && p.name != "flpglv" && p.name != "flpgld") grounds.emplace_back(p.name, vqdata::BuildItemPicture(p));
  ASSERT_GE(grounds.size(), 2u);
  for (const char* own : {"flpglv", "flpgld", "../uncomp/Rain1"}) {
    std::ifstream in(data / "gfx/item" / (std::string(own) + ".txt"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vqdata::CelSource source;
    ASSERT_TRUE(vqdata::ParseCelSource(text, &source, &why)) << own << ": " << why;
    grounds.emplace_back(own, vqdata::BuildCel(source));
  }
  std::vector<std::pair<std::string, std::vector<u8>>> seen;
  for (const auto& [name, bytes] : grounds) {
    SCOPED_TRACE(name);
    u32 w = 0, h = 0;
    const std::vector<u8> px = FirstFrame(bytes, &w, &h);
    ASSERT_FALSE(px.empty());
    const u8 middle = px[(h / 2) * w + w / 2];
    if (name == "../uncomp/Rain1") {
      // The fixture's own check: the splash is what the others must not be.
      EXPECT_EQ(middle, 0);
      continue;
    }
    EXPECT_GT(middle, 31) << "filled to its middle in a colour off the grey ramp";
    for (const auto& [otherName, other] : seen) EXPECT_FALSE(px == other) << "looks like " << otherName;
    seen.emplace_back(name, px);
  }
}

}  // namespace
