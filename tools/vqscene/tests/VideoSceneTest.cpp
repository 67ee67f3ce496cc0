// The video and debug text scenes: a panel video's scene frame k shows
// picture k on every renderer and the GPU frames agree with the windowed
// one; the GPU renderers ink the debug text's glyphs where the full-screen
// software renderer inks them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PlatPng.h"
#include "SceneKitSupport.h"
#include "VqTest.h"

namespace {

constexpr const char* kPanel0 = "DATA\\LOCAL\\video\\panel0.smk";  // 25 pictures
constexpr const char* kPanel1 = "DATA\\LOCAL\\video\\panel1.smk";  // 40 pictures
// The 468 x 60 panel in the middle of the 800 x 600 menu screen.
constexpr i32 kLeft = 166, kTop = 270, kWidth = 468, kRows = 60, kCells = 12;

struct Frame {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
  const u8* At(i32 x, i32 y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  bool Ink(i32 x, i32 y) const { return At(x, y)[0] + At(x, y)[1] + At(x, y)[2] > 48; }
};

Frame Read(const std::string& path) {
  Frame f;
  std::string why;
  EXPECT_TRUE(PlatReadPng(path.c_str(), &f.rgb, &f.width, &f.height, &why)) << path << ": " << why;
  return f;
}

// The number in the band of the panel's top quarter: cell i white for bit i;
// -1 when no panel is there (its bars are black).
int Band(const Frame& f) {
  if (f.width != 800 || f.height != 600) return -2;
  const i32 barRow = kTop + kRows - 5;
  bool bars = false;
  for (i32 x = kLeft; x < kLeft + kWidth; x += 10) bars = bars || f.Ink(x, barRow);
  if (!bars) return -1;
  int n = 0;
  for (i32 cell = 0; cell < kCells; ++cell) {
    const u8* p = f.At(kLeft + (cell * kWidth + kWidth / 2) / kCells, kTop + kRows / 8);
    if (p[0] > 200 && p[1] > 200 && p[2] > 200) n |= 1 << cell;
  }
  return n;
}

struct Runs {
  vqtest::TempDir out;
  vqtest::TempRoot root;
  const std::string bin = vqtest::BinDir() + "/vqscene";
  vqtest::RunResult Scene(const std::string& renderer, const std::string& name, std::vector<std::string> args) {
    std::vector<std::string> argv = {bin, scenetest::SampleData().Path(), "--renderer", renderer, "--out", out / (name + ".png")};
    if (renderer == "gdi" || renderer == "ddraw") argv.insert(argv.end(), {"--dump-index", out / (name + ".idx")});
    argv.insert(argv.end(), args.begin(), args.end());
    const bool gpu = renderer == "glide" || renderer == "d3d" || renderer == "ddraw";
    return vqtest::RunProgram(argv, {gpu ? "SDL_VIDEODRIVER=offscreen" : "VQ_HEADLESS=1", "VHARUNE2_ROOT=" + root.Path()});
  }
};

std::vector<std::string> VideoArgs(const char* file, int frames) {
  return {"--scene", "video", "--file", file, "--frames", std::to_string(frames), "--res", "1"};
}

TEST(VideoScene, SceneFrameKShowsPictureKOnEveryRenderer) {
  struct Case {
    const char* file;
    int frames, band;
  } cases[] = {{kPanel1, 1, 0}, {kPanel1, 30, 29}, {kPanel0, 24, 23}};
  Runs run;
  for (const char* renderer : {"gdi", "ddraw", "glide", "d3d"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(renderer) + " " + c.file + " frames " + std::to_string(c.frames));
      const vqtest::RunResult r = run.Scene(renderer, "f", VideoArgs(c.file, c.frames));
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(Band(Read(run.out / "f.png")), c.band);
    }
}

TEST(VideoScene, EachGpuFrameAgreesWithTheWindowedOne) {
  Runs run;
  vqtest::RunResult r = run.Scene("gdi", "gdi", VideoArgs(kPanel1, 30));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  struct Case {
    const char* renderer;
    std::vector<std::string> masks;
  } cases[] = {
      {"glide", {}},
      // Direct3D maps the panel texture's 64 rows onto the 60 screen rows:
      // its last rows show the texture's unused ones.
      {"d3d", {"--mask", std::to_string(kLeft) + "," + std::to_string(kTop + kRows - 4) + "," + std::to_string(kWidth) + ",4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renderer);
    r = run.Scene(c.renderer, c.renderer, VideoArgs(kPanel1, 30));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> compare = {run.bin, "compare", run.out / (std::string(c.renderer) + ".png"), run.out / "gdi.png",
                                        "--palette", run.out / "gdi.idx"};
    compare.insert(compare.end(), c.masks.begin(), c.masks.end());
    r = vqtest::RunProgram(compare);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }
}

TEST(VideoScene, TheSceneNeedsItsFileAndTheFileItsScene) {
  Runs run;
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--scene", "video"}, "needs --file"},
      {{"--scene", "prims", "--file", kPanel1}, "goes with the video scene"},
  };
  for (const Case& c : cases) {
    const vqtest::RunResult r = run.Scene("gdi", "u", c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // A name the archives lack draws no panel and still writes the frame.
  const vqtest::RunResult r = run.Scene("gdi", "m", VideoArgs("DATA\\LOCAL\\video\\none.smk", 2));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Band(Read(run.out / "m.png")), -1);
}

TEST(DebugTextScene, GpuGlyphsAreInkedWhereTheSoftwareRendererInksThem) {
  Runs run;
  vqtest::RunResult r = run.Scene("ddraw", "ddraw", {"--scene", "debugtext"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Frame soft = Read(run.out / "ddraw.png");
  // The rows of the texts all renderers place alike: the first line, the
  // text off the left, the byte outside the font, the number, the printable
  // characters and the long text.
  const std::pair<i32, i32> rows[] = {{18, 30}, {98, 116}, {118, 136}, {138, 156}, {158, 176}, {198, 216}};
  u32 inked = 0;
  for (const auto& [top, bottom] : rows)
    for (i32 y = top; y < bottom; ++y)
      for (i32 x = 0; x < 640; ++x) inked += soft.Ink(x, y);
  EXPECT_GT(inked, 1000u);
  for (const char* renderer : {"glide", "d3d"}) {
    SCOPED_TRACE(renderer);
    r = run.Scene(renderer, renderer, {"--scene", "debugtext"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Frame gpu = Read(run.out / (std::string(renderer) + ".png"));
    ASSERT_EQ(gpu.width, soft.width);
    u32 differ = 0;
    for (const auto& [top, bottom] : rows)
      for (i32 y = top; y < bottom; ++y)
        for (i32 x = 0; x < 640; ++x) differ += gpu.Ink(x, y) != soft.Ink(x, y);
    EXPECT_EQ(differ, 0u);
  }
}

}  // namespace
