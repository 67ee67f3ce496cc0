// The kit's animation files: "vqdata vcc make" of the walker sources decodes
// to the very images "cel render" draws of "cel make", in both codings, "vcc
// info" lists them, and broken files and sources end in exit 1 naming them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KitFrames.h"
#include "VqTest.h"
#include "kit/CelWriter.h"
#include "kit/ItemPaletteWriter.h"
#include "kit/VccWriter.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "media/GfxHash.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPVcc.h"

namespace {

// Compares animation files with the cels made from the same sources, then checks what the tool
// lists and refuses. Vqdata runs the built tool under one temporary root, while the kit's own
// functions supply the expected frames in process. The first test goes from source to cel frames,
// to an animation file in each coding, to decoded PNGs, and back to the pictures cel render draws.
// The others check that no colours are lost, that bad input ends in a plain error, and that item
// palettes have the right length.
vqtest::RunResult Vqdata(const std::vector<std::string>& args) {
  static vqtest::TempDir root;
  std::vector<std::string> argv = {vqtest::BinDir() + "/vqdata"};
  argv.insert(argv.end(), args.begin(), args.end());
  return vqtest::RunProgram(argv, {"VHARUNE2_ROOT=" + root.Path()});
}

std::string Source(const std::string& name) { return vqtest::SourceDir() + "/data/gfx/cel/" + name + ".txt"; }

using kitframes::CelFrames;

TEST(VccKit, WalkerDecodesToTheCelsImagesInBothCodings) {
  vqtest::TempDir dir;
  const std::string src = Source("walker16");
  vqdata::CelSource s;
  std::string why;
  ASSERT_TRUE(vqdata::ParseCelSource(vqtest::ReadText(src), &s, &why)) << why;
  const std::vector<std::string> cel = CelFrames(vqdata::BuildCel(s));
  // 16 directions of 8 frames.
  ASSERT_EQ(cel.size(), 128u);
  // Kept for the end of the test, where cel render draws from it.
  ASSERT_EQ(Vqdata({"cel", "make", src, "--out", dir / "w.vc6"}).exitCode, 0);
  for (const char* coding : {"codes", "raw"}) {
    SCOPED_TRACE(coding);
    // Each coding has its own file and its own output folder, named after the coding; the last
    // loop finds the pictures again by those names.
    const std::string file = dir / (std::string(coding) + ".vcc"), out = dir / coding;
    vqtest::RunResult m = Vqdata({"vcc", "make", src, "--out", file, "--coding", coding});
    ASSERT_EQ(m.exitCode, 0) << m.err;
    EXPECT_EQ(m.err, "");  // no cell held more than four colours
    const std::string bytes = vqtest::ReadText(file);
    EXPECT_EQ(kitframes::AnimationFrames(std::vector<u8>(bytes.begin(), bytes.end()), "walker"), cel);  // every frame, header and runs
    vqtest::RunResult decode = Vqdata({"vcc", "decode", file, "--out", out});
    ASSERT_EQ(decode.exitCode, 0) << decode.err;
    for (u32 d = 0; d < 16; ++d) {
      // Every direction walks: its frames are not one picture.
      std::set<std::string> pictures;
      for (u32 f = 0; f < 8; ++f) {
        const std::string png = out + "/d" + std::to_string(d) + "-f" + std::to_string(f) + ".png";
        EXPECT_TRUE(vqtest::Exists(png)) << d << " " << f;
        pictures.insert(vqtest::ReadText(png));
      }
      // A walk may repeat poses, so four different pictures among the eight frames are enough.
      EXPECT_GE(pictures.size(), 4u) << "file direction " << d;
    }
  }
  // The images themselves, through "cel render" of the sector each file direction shows.
  const u32 picks[][2] = {{0, 0}, {5, 3}, {10, 6}, {15, 7}};
  for (const auto& p : picks) {
    // Four times the pick gives sector 0, 20, 40 or 60. cel render takes the sector itself as
    // --dir, while the decoded PNG is named after the file direction, so the same sector goes
    // through VqCMPMapDirection to find the matching picture.
    const u32 d = VqCMPMapDirection(4 * p[0], 16), f = p[1];
    SCOPED_TRACE(testing::Message() << "file direction " << d << " frame " << f);
    vqtest::RunResult r = Vqdata({"cel", "render", dir / "w.vc6", "--dir", std::to_string(4 * p[0]), "--frame",
                                  std::to_string(f), "--out", dir / "cel.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string png = "/d" + std::to_string(d) + "-f" + std::to_string(f) + ".png";
    const std::string image = vqtest::ReadText(dir / "cel.png");
    // Whole PNG files are compared, so cel render and vcc decode must write the same bytes and not
    // merely the same pixels.
    EXPECT_EQ(vqtest::ReadText(dir / "codes" + png), image);
    EXPECT_EQ(vqtest::ReadText(dir / "raw" + png), image);
  }
}

TEST(VccKit, WalkerSourcesKeepEveryColour) {
  for (const char* name : {"walker16", "mon8", "mon16"}) {
    SCOPED_TRACE(name);
    vqdata::CelSource s;
    std::string why;
    ASSERT_TRUE(vqdata::ParseCelSource(vqtest::ReadText(Source(name)), &s, &why)) << why;
    EXPECT_EQ(s.shape, "walker");
    for (const char* coding : {"codes", "raw"}) {
      vqdata::VccOptions o;
      ASSERT_TRUE(vqdata::VccOptionsForCoding(coding, &o));
      std::vector<u8> file;
      // Starts at 1, so the 0 expected below has to be written by the build.
      u32 reduced = 1;
      ASSERT_TRUE(vqdata::BuildVccFromCel(s, o, "", &file, &reduced, &why)) << why;
      EXPECT_EQ(reduced, 0u) << coding;
    }
  }
}

TEST(VccKit, ToolListsAndRefuses) {
  vqtest::TempDir dir;
  // No coding is named here; the listing below shows that codes is what the tool then uses.
  ASSERT_EQ(Vqdata({"vcc", "make", Source("mon8"), "--out", dir / "m.vcc"}).exitCode, 0);
  vqtest::RunResult info = Vqdata({"vcc", "info", dir / "m.vcc"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  // Compared only up to the word size, which leaves the file's length out of the test.
  EXPECT_EQ(info.out.substr(0, info.out.find(" size ")), "vcc version 0 directions 8 frames 4 flags 0x0");
  EXPECT_NE(info.out.find("\ndirection 7 at "), std::string::npos);
  EXPECT_NE(info.out.find(" flags 2 codes "), std::string::npos);
  EXPECT_NE(info.out.find(" box -20 -56 40 56\n"), std::string::npos);
  // Frame 3 of direction 7 is the last of the 8 by 4 frames, so the listing reaches the end. Its
  // 40 by 56 size and -20 offset match the box looked for above.
  EXPECT_NE(info.out.find("\nframe 7 3 size 40 56 offset -20 0 coded "), std::string::npos);

  for (const char* how : {"box", "cut"})
    ASSERT_EQ(Vqdata({"vcc", "make", Source("mon8"), "--out", dir / (std::string("vcc-") + how + ".vcc"), "--break", how})
                  .exitCode,
              0);
  // The first three lines are accepted and the fourth is the bad one, which the error must name by
  // number.
  vqtest::WriteText(dir / "bad.txt", "directions 8\nsize 4 4\nshape walker\nflip 2\n");
  // The file can be read but is no animation, unlike missing.vcc, which is never written.
  vqtest::WriteText(dir / "foreign.vcc", std::string(100, 'x'));
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // Damage shows at different depths. The box is refused by info and decode alike, at direction 0,
  // while the cut is met by decode only in direction 7, the last one.
  const Case cases[] = {
      // The decoder's own reason, not a pointer to the log.
      {{"vcc", "decode", dir / "vcc-box.vcc", "--out", dir / "o"},
       "do not decode: direction 0: the frames' box passes 120000 pixels"},
      {{"vcc", "decode", dir / "vcc-cut.vcc", "--out", dir / "o"},
       "do not decode: direction 7: runs do not come to the coded byte count"},
      {{"vcc", "info", dir / "vcc-box.vcc"}, "box passes 120000"},
      {{"vcc", "info", dir / "foreign.vcc"}, "not an animation file"},
      {{"vcc", "info", dir / "missing.vcc"}, "cannot read"},
      {{"vcc", "make", dir / "bad.txt", "--out", dir / "b.vcc"}, "line 4"},
      {{"vcc", "make", Source("mon8"), "--out", dir / "b.vcc", "--coding", "packed"}, "raw or codes"},
      {{"vcc", "make", Source("mon8"), "--out", dir / "b.vcc", "--break", "half"}, "box or cut"},
      {{"pal", "item", "silver", "--out", dir / "s.dat"}, "no item palette"},
  };
  for (const Case& c : cases) {
    vqtest::RunResult res = Vqdata(c.args);
    // Reads the third argument, so a case needs at least three.
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    EXPECT_EQ(res.exitCode, 1);
    EXPECT_EQ(res.signal, 0);
    EXPECT_NE(res.err.find(c.reason), std::string::npos) << res.err;
  }
  // The cut file lists its directions: only their pixel codes are short.
  EXPECT_EQ(Vqdata({"vcc", "info", dir / "vcc-cut.vcc"}).exitCode, 0);
}

TEST(VccKit, ItemPalettesAreMadeWholeOrShort) {
  vqtest::TempDir dir;
  ASSERT_EQ(Vqdata({"pal", "item", "grey", "--out", dir / "grey.dat"}).exitCode, 0);
  ASSERT_EQ(Vqdata({"pal", "item", "grey", "--out", dir / "short.dat", "--break", "short"}).exitCode, 0);
  EXPECT_EQ(vqtest::ReadText(dir / "grey.dat").size(), 5376u);
  // The short file is a plain prefix: the first 5000 of the 5376 bytes, unchanged.
  EXPECT_EQ(vqtest::ReadText(dir / "short.dat"), vqtest::ReadText(dir / "grey.dat").substr(0, 5000));
}

}  // namespace
