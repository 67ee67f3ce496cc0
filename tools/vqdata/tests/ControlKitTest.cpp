// The controls' test pictures: each source's frames by size and look, the
// parts of the panel, the numbered cells, the files "make" packs, and sources
// that do not hold what they need.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/ControlTestWriter.h"
#include "media/VqCMPCel.h"
#include "tools/yaq/YaqArchive.h"

namespace {

std::string Source(const std::string& name) {
  std::ifstream in(vqtest::SourceDir() + "/data/gfx/ui/" + name + ".txt", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<vqdata::CelFrameImage> Frames(const std::string& text) {
  std::vector<vqdata::CelFrameImage> frames;
  std::string why;
  EXPECT_TRUE(vqdata::ControlCelFrames(text, &frames, &why)) << why;
  return frames;
}

u8 At(const vqdata::CelFrameImage& f, u32 x, u32 y) { return f.pixels[y * f.width + x]; }

TEST(ControlKit, EachPictureHasItsFramesInTheControlsLayout) {
  struct Case {
    const char* name;
    std::vector<std::pair<u32, u32>> sizes;
  } cases[] = {
      // Normal, pressed and disabled, each cut into 256-wide cells.
      {"Button272", {{256, 35}, {16, 35}, {256, 35}, {16, 35}, {256, 35}, {16, 35}}},
      {"Button96", {{96, 32}, {96, 32}, {96, 32}}},
      {"ScrollBar", {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}}},
      {"Panel", {{256, 256}}},
      // Three to a row, top row first; the last row and column are what is left.
      {"Picture", {{256, 256}, {256, 256}, {128, 256}, {256, 224}, {256, 224}, {128, 224}}},
      {"Anim", std::vector<std::pair<u32, u32>>(8, {48, 48})},
      {"EditBack", {{200, 24}}},
      {"TextBack", {{256, 256}}},
      {"pentspin", std::vector<std::pair<u32, u32>>(8, {24, 24})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<u32, u32>> sizes;
    for (const vqdata::CelFrameImage& f : Frames(Source(c.name))) sizes.push_back({f.width, f.height});
    EXPECT_EQ(sizes, c.sizes);
  }
  // A button's three looks differ, and its two cells join into one picture:
  // the rim runs along the top of both and down the right of the second only.
  const std::vector<vqdata::CelFrameImage> b = Frames(Source("Button272"));
  EXPECT_NE(At(b[0], 100, 17), At(b[2], 100, 17));
  EXPECT_NE(At(b[2], 100, 17), At(b[4], 100, 17));
  EXPECT_EQ(At(b[0], 100, 0), At(b[1], 5, 0));
  EXPECT_NE(At(b[0], 255, 17), At(b[1], 15, 17));
}

TEST(ControlKit, ThePanelsNinePartsAndTheNumberedCellsAreEachTheirOwn) {
  const vqdata::CelFrameImage p = Frames(Source("Panel")).at(0);
  // Corners, edges (top, bottom, left, right) and centre with 24-pixel borders.
  const std::vector<std::pair<u32, u32>> parts = {{0, 0},   {255, 0},  {0, 255},  {255, 255}, {100, 0},
                                                  {100, 255}, {0, 100}, {255, 100}, {100, 100}};
  std::set<u8> colours;
  for (auto [x, y] : parts) colours.insert(At(p, x, y));
  EXPECT_EQ(colours.size(), 9u);
  EXPECT_EQ(At(p, 23, 23), At(p, 0, 0));
  EXPECT_EQ(At(p, 24, 23), At(p, 100, 0));
  EXPECT_EQ(At(p, 24, 24), At(p, 100, 100));
  // The star turns: no two frames alike, and its middle is filled.
  const std::vector<vqdata::CelFrameImage> star = Frames(Source("pentspin"));
  for (std::size_t i = 1; i < star.size(); ++i) EXPECT_NE(star[i].pixels, star[i - 1].pixels) << i;
  EXPECT_EQ(At(star[0], 12, 12), 250);
  EXPECT_EQ(At(star[0], 0, 0), 0);
  // Every cell of the picture and frame of the animation on a ground of its own.
  for (const char* name : {"Picture", "Anim"}) {
    std::set<u8> grounds;
    for (const vqdata::CelFrameImage& f : Frames(Source(name))) grounds.insert(At(f, 0, 0));
    EXPECT_EQ(grounds.size(), Frames(Source(name)).size()) << name;
  }
}

TEST(ControlKit, MakePacksEveryPictureAsAValidCel) {
  vqtest::TempDir out;
  vqtest::RunResult r = vqtest::RunToolInScratchRoot("vqdata", {"make", out.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  yaq::Reader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(out / "vqdata.yaq", &error)) << error;
  for (const char* name : {"Button272", "Button96", "ScrollBar", "Panel", "Picture", "Anim", "EditBack", "TextBack",
                           "pentspin"}) {
    std::vector<u8> packed;
    const std::string file = std::string(name) == "pentspin" ? "DATA\\GLOBAL\\UI\\CURSOR\\Pentspin.vc6"
                                                             : std::string(vqdata::kControlTestFolder) + name + ".vc6";
    ASSERT_TRUE(reader.Extract(file, &packed, &error)) << error;
    std::vector<u8> built;
    ASSERT_TRUE(vqdata::BuildControlCel(Source(name), &built, &error)) << error;
    EXPECT_EQ(packed, built) << name;
    EXPECT_EQ(VqCMPCelFileValidate(packed.data(), static_cast<u32>(packed.size()), name), 1u) << name;
  }
}

TEST(ControlKit, TheFrontEndsPicturesAndTheCursorsHotSpot) {
  // A background of 800 x 600 in the cells the window library draws.
  std::vector<std::pair<u32, u32>> sizes;
  for (const vqdata::CelFrameImage& f : Frames(Source("frontend/TitleScreen"))) sizes.push_back({f.width, f.height});
  EXPECT_EQ(sizes, (std::vector<std::pair<u32, u32>>{{256, 256}, {256, 256}, {256, 256}, {32, 256},
                                                     {256, 256}, {256, 256}, {256, 256}, {32, 256},
                                                     {256, 88}, {256, 88}, {256, 88}, {32, 88}}));
  // Sky above, ground below, and another landscape on another screen.
  const std::vector<vqdata::CelFrameImage> title = Frames(Source("frontend/TitleScreen"));
  EXPECT_GE(At(title[1], 100, 100), 128);
  EXPECT_LT(At(title[1], 100, 100), 160);
  EXPECT_GE(At(title[9], 100, 80), 32);
  EXPECT_LT(At(title[9], 100, 80), 64);
  EXPECT_NE(Frames(Source("frontend/creditsbckg"))[1].pixels, title[1].pixels);
  // The fire flickers frame by frame over a transparent ground, red at its roots.
  const std::vector<vqdata::CelFrameImage> fire = Frames(Source("frontend/VqlogoFireLeft"));
  ASSERT_EQ(fire.size(), 4u);
  for (std::size_t i = 1; i < fire.size(); ++i) EXPECT_NE(fire[i].pixels, fire[i - 1].pixels) << i;
  EXPECT_EQ(At(fire[0], 128, 0), 0);
  EXPECT_GE(At(fire[0], 128, 149), 96);
  EXPECT_LT(At(fire[0], 128, 149), 128);
  // The cursor's frames hang below their point; the controls' pictures do not.
  for (const vqdata::CelFrameImage& f : Frames(Source("cursor_ohand"))) EXPECT_EQ(f.offsetY, 23);
  EXPECT_EQ(Frames(Source("Button96"))[0].offsetY, 0);
}

TEST(ControlKit, TheExpansionsFrontEndPicturesComeOnlyWithIt) {
  const char* classic = "DATA\\GLOBAL\\UI\\FrontEnd\\TitleScreen.vc6";
  const char* expansion = "DATA\\GLOBAL\\UI\\FrontEnd\\gameselectscreenEXP.vc6";
  for (bool withExpansion : {false, true}) {
    SCOPED_TRACE(withExpansion);
    vqtest::TempDir out;
    std::vector<std::string> args = {"make", out.Path()};
    if (withExpansion) args.push_back("--expansion");
    vqtest::RunResult r = vqtest::RunToolInScratchRoot("vqdata", args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    yaq::Reader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(out / "vqdata.yaq", &error)) << error;
    EXPECT_GE(reader.Find(classic), 0);
    EXPECT_EQ(reader.Find(expansion) >= 0, withExpansion);
    std::vector<u8> packed;
    ASSERT_TRUE(reader.Extract(classic, &packed, &error)) << error;
    EXPECT_EQ(VqCMPCelFileValidate(packed.data(), static_cast<u32>(packed.size()), classic), 1u);
  }
}

TEST(ControlKit, TheDeathPicturesWriteTheirWordsCentredOnAClearGround) {
  std::vector<std::vector<u8>> pictures;
  for (const char* name : {"youdiedhardcore", "youdiedinst"}) {
    SCOPED_TRACE(name);
    const std::vector<vqdata::CelFrameImage> frames = Frames(Source(name));
    ASSERT_EQ(frames.size(), 1u);
    const vqdata::CelFrameImage& f = frames[0];
    ASSERT_EQ(f.width, 200u);
    ASSERT_EQ(f.height, 40u);
    u32 ink = 0, left = f.width, right = 0, top = f.height, bottom = 0;
    std::set<u8> colours;
    for (u32 y = 0; y < f.height; ++y)
      for (u32 x = 0; x < f.width; ++x) {
        const u8 v = At(f, x, y);
        if (!v) continue;
        colours.insert(v);
        ink += v == 31;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    EXPECT_EQ(colours, (std::set<u8>{12, 31})) << "the letters and their rim";
    EXPECT_GE(ink, 300u);
    EXPECT_LE(std::abs(static_cast<int>(left + right) - 199), 1) << left << ".." << right;
    EXPECT_LE(std::abs(static_cast<int>(top + bottom) - 39), 1) << top << ".." << bottom;
    EXPECT_GE(bottom - top, 20u) << "as tall as the picture lets the words be";
    pictures.push_back(f.pixels);
  }
  EXPECT_NE(pictures[0], pictures[1]);
}

TEST(ControlKit, SourcesMissingWhatTheyNeedAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"shape digits\n", "no cut or size line"},
      {"size 10 10\n", "no shape line"},
      {"size 10 10\nframes 2\nlooks raised\nshape bevel\n", "bevel frames need one look each"},
      {"cut 10 10\nshape bevel\n", "bevel needs a looks line"},
      {"size 40 40\nshape panel 20\n", "the panel's edges overlap"},
      {"size 10 10\nlooks shiny\n", "line 2: a look is raised, sunk or flat"},
      {"size 0 10\n", "line 1: unknown or malformed line \"size 0 10\""},
      {"size 10 10\nshape stars\n", "line 2: unknown or malformed line \"shape stars\""},
      {"size 10 10\nshape words\n", "line 2: unknown or malformed line \"shape words\""},
      {"size 30 10\nshape words MUCH TOO LONG\n", "the words do not fit the picture"},
  };
  for (const Case& c : cases) {
    std::vector<u8> image;
    std::string why;
    EXPECT_FALSE(vqdata::BuildControlCel(c.text, &image, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
    EXPECT_TRUE(image.empty());
  }
}

}  // namespace
