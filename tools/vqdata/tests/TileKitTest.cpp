// The kit's tiles: "vqdata tile make|info|render" on data/gfx/tile/test.txt,
// the full floor drawn as a 160 x 80 diamond, and the broken files refused.
#include <gtest/gtest.h>

#include <vector>

#include "VqTest.h"

namespace {

// Drives the tile commands from end to end through the built tool, with Vqdata running it as a
// child program under one temporary root. A good tile file is made first, and info and render read
// it back. The same source is then made again with one kind of damage at a time, and both readers
// must refuse the result.
vqtest::RunResult Vqdata(const std::vector<std::string>& args) {
  static vqtest::TempDir root;
  std::vector<std::string> argv = {vqtest::BinDir() + "/vqdata"};
  argv.insert(argv.end(), args.begin(), args.end());
  return vqtest::RunProgram(argv, {"VHARUNE2_ROOT=" + root.Path()});
}

std::string Source() { return vqtest::SourceDir() + "/data/gfx/tile/test.txt"; }

TEST(TileFileKit, MakeInfoRenderAndBrokenFiles) {
  vqtest::TempDir dir;
  vqtest::RunResult m = Vqdata({"tile", "make", Source(), "--out", dir / "t.zi1"});
  ASSERT_EQ(m.exitCode, 0) << m.err;
  vqtest::RunResult info = Vqdata({"tile", "info", dir / "t.zi1"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  const std::string& o = info.out;
  EXPECT_EQ(o.substr(0, o.find('\n')), "tilefile version 7 flags 0x6 tiles 8");
  struct Line {
    const char* text;
  };
  // The last tile of the source comes first; the full floor is the last tile.
  const Line lines[] = {
      {"tile 0 key 4 257 0 rarity 0 flags 0x0 size 32 -64 blocks 1 area "},
      {"tile 1 key 4 1 0 "},
      {"tile 2 key 3 5 0 rarity 2 "},
      {"tile 3 key 3 5 0 rarity 1 "},
      {"tile 4 key 1 3 0 rarity 0 flags 0x2 size 32 -128 blocks 3 "},
      {"tile 5 key 1 2 0 rarity 0 flags 0x0 size 64 -64 blocks 2 "},
      {"tile 6 key 0 1 1 rarity 0 flags 0x0 size 160 -128 blocks 25 "},
      {"tile 7 key 0 1 0 rarity 1 flags 0x0 size 160 -128 blocks 25 area "},
      {"block 0 at 0 -32 cell 0 0 format 0x1001 length "},
      {"format 0x2005"},
      {"cell 4 4 format 0x0001 length 256\n"},
  };
  // Each text is searched for anywhere in the listing; the tile number inside it is what pins the
  // order.
  for (const Line& l : lines) EXPECT_NE(o.find(l.text), std::string::npos) << l.text;
  for (const char* tile : {"7", "6", "4", "5"}) {
    vqtest::RunResult r = Vqdata({"tile", "render", dir / "t.zi1", "--tile", tile, "--light", "200", "--out", dir / "t.png"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A PNG file starts with a byte that is not text, so the letters are at 1 to 3.
    EXPECT_EQ(vqtest::ReadText(dir / "t.png").substr(1, 3), "PNG");
  }
  struct Case {
    const char* spoil;
    const char* reason;
  };
  const Case cases[] = {{"count", "past the end"}, {"area", "past the end"}, {"runs", "do not fit"},
                        {"v6", "version 6"},        {"short", "3 tile records at 276 past the end"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoil);
    const std::string f = dir / (std::string("tile-") + c.spoil + ".zi1");
    // Making a damaged file succeeds, so the refusals below come from the readers alone.
    ASSERT_EQ(Vqdata({"tile", "make", Source(), "--out", f, "--break", c.spoil}).exitCode, 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"tile", "info", f}, {"tile", "render", f, "--tile", "0", "--out", dir / "x.png"}}) {
      vqtest::RunResult r = Vqdata(args);
      EXPECT_EQ(r.exitCode, 1);
      // No signal means that the tool ended by itself with an error and did not crash on the
      // damaged data.
      EXPECT_EQ(r.signal, 0);
      // The message has to name the file as well as the reason.
      EXPECT_NE(r.err.find(f), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
  }
  // The file's eight tiles are numbered 0 to 7, so 8 is the first number past the end.
  vqtest::RunResult none = Vqdata({"tile", "render", dir / "t.zi1", "--tile", "8", "--out", dir / "x.png"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("no tile 8"), std::string::npos);
}

}  // namespace
