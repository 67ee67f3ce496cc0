// The GPU renderers agree with the windowed software renderer: a scene drawn
// by Glide or Direct3D matches the GDI frame by vqscene compare once the
// pixels are masked where the renderers' own rules draw differently, each
// rule's pixels taken from the GDI run's own draw list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/PlatPng.h"
#include "SceneKitSupport.h"
#include "VqTest.h"

namespace {

// "rule NAME: N pixels" as compare printed it, -1 when missing.
long long RulePixels(const std::string& out, const std::string& rule) {
  // The trailing colon and space belong to the search text, so the number starts right after it
  // and stoll stops at the blank before "pixels".
  const std::string head = "rule " + rule + ": ";
  const std::size_t at = out.find(head);
  // The cases expect 0 or more pixels, so -1 fails a case whose rule line was never printed, even
  // where 0 is wanted.
  if (at == std::string::npos) return -1;
  return std::stoll(out.substr(at + head.size()));
}

// ---- the rules, on frames made to differ exactly where one applies ----

constexpr u32 kW = 120, kH = 100;

// Writes just the head of an index dump, 8 bytes of size and 1024 of palette, with no pixel bytes
// after it.
void WriteIdx(const std::string& path) {
  std::string bytes(8 + 1024, '\0');
  // Only the lowest byte of each size is set, so kW and kH must stay below 256.
  bytes[0] = static_cast<char>(kW), bytes[4] = static_cast<char>(kH);
  bytes[8 + 4] = static_cast<char>(255);  // colour 1: red
  // The unnamed stream closes at the end of this statement, so the file is complete before a
  // program reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

struct RuleCase {
  const char* what;
  const char* renderer;
  std::string entry;         // one draw-list line
  const char* rule;          // the rule that should cover it, "" for none
  // With an empty rule no name matches, and the test then expects 0 for each of the five rules.
  long long pixels;          // that rule's pixels
  // right and bottom are exclusive: 10 10 90 90 is 80 x 80 pixels.
  i32 left, top, right, bottom;  // where the GPU frame is made to differ
};

// gtest finds this by argument-dependent lookup and prints the case's words instead of its raw
// bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

class RendererAgreeRules : public testing::TestWithParam<RuleCase> {};

// Builds two black frames, reddens one rectangle of the GPU one and compares them twice, with the
// draw list and without. The second run must fail, or a compare that accepts everything would pass
// too.
TEST_P(RendererAgreeRules, ARuleMasksThePixelsItCoversAndNoOthers) {
  const RuleCase& c = GetParam();
  vqtest::TempDir dir;
  std::vector<u8> gdi(kW * kH * 3, 0), gpu = gdi;
  // Only the red byte is set, which gives 255, 0, 0, the colour WriteIdx stores as entry 1.
  for (i32 y = c.top; y < c.bottom; ++y)
    for (i32 x = c.left; x < c.right; ++x) gpu[(static_cast<std::size_t>(y) * kW + x) * 3] = 255;
  ASSERT_TRUE(PlatWritePng((dir / "gdi.png").c_str(), gdi.data(), kW, kH, kW * 3));
  ASSERT_TRUE(PlatWritePng((dir / "gpu.png").c_str(), gpu.data(), kW, kH, kW * 3));
  WriteIdx(dir / "gdi.idx");
  std::ofstream(dir / "list.txt") << c.entry << "\n";
  const std::vector<std::string> compare = {vqtest::BinDir() + "/vqscene", "compare", dir / "gpu.png", dir / "gdi.png",
                                            "--palette", dir / "gdi.idx"};
  std::vector<std::string> ruled = compare;
  ruled.insert(ruled.end(), {"--draw-list", dir / "list.txt", "--renderer", c.renderer});
  const vqtest::RunResult r = vqtest::RunProgram(ruled);
  const bool covered = *c.rule != 0;
  // Exit code 0 means that no difference is left outside the masks, 1 that some pixels still
  // disagree.
  EXPECT_EQ(r.exitCode, covered ? 0 : 1) << r.out << r.err;
  // All five counts are checked, so a rule that masks pixels of another rule's entry fails the
  // case as well.
  for (const char* rule : {"lens", "alpha steps", "table blends", "panel rows", "fill edge"})
    EXPECT_EQ(RulePixels(r.out, rule), std::string(rule) == c.rule ? c.pixels : 0) << rule << "\n" << r.out;
  // Without the list the same frames disagree: the differences are real.
  EXPECT_EQ(vqtest::RunProgram(compare).exitCode, 1);
}

// The counts are the pixels a rule covers, not those that differ. The alpha entry from -10 to 10
// is cut to 10 x 10 = 100, the wall block keeps rows 53 to 71, 19 rows of 32, and the fill's 119
// equals the 100 rows of column 119 plus 19 more pixels, though only that column is made to
// differ.
const RuleCase kRuleCases[] = {
    {"a lens", "d3d", "lens 10 10 90 90 0", "lens", 6400, 10, 10, 90, 90},
    {"an alpha of a software step", "glide", "alpha 0 0 20 20 63", "", 0, 0, 0, 20, 20},
    {"an alpha between the steps", "glide", "alpha 0 0 20 20 64", "alpha steps", 400, 0, 0, 20, 20},
    {"an alpha past the frame", "d3d", "alpha -10 -10 10 10 192", "alpha steps", 100, 0, 0, 10, 10},
    {"a brightness fill", "d3d", "rect 30 30 50 40 6", "table blends", 200, 30, 30, 50, 40},
    {"an alpha blend fill", "d3d", "rect 30 30 50 40 2", "", 0, 30, 30, 50, 40},
    {"a wall block over the panel", "glide", "wall 40 40 72 72 0", "panel rows", 32 * 19, 40, 53, 72, 72},
    {"a wall block above it", "glide", "wall 40 0 72 32 0", "", 0, 40, 0, 72, 32},
    {"a fill past the corner on Glide", "glide", "fill 100 0 200 100 0", "fill edge", 119, 119, 0, 120, 100},
    {"the same fill on Direct3D", "d3d", "fill 100 0 200 100 0", "", 0, 119, 0, 120, 100},
};

// gtest takes only letters, digits and underscores in these names, so the index stands in for the
// words of the case.
INSTANTIATE_TEST_SUITE_P(Rules, RendererAgreeRules, testing::ValuesIn(kRuleCases),
                         [](const testing::TestParamInfo<RuleCase>& i) { return "case" + std::to_string(i.index); });

TEST(RendererAgreeRules, ABadDrawListIsAUsageError) {
  vqtest::TempDir dir;
  std::vector<u8> frame(kW * kH * 3, 0);
  ASSERT_TRUE(PlatWritePng((dir / "f.png").c_str(), frame.data(), kW, kH, kW * 3));
  WriteIdx(dir / "f.idx");
  // Three numbers, where the fill entries of the cases above have five.
  std::ofstream(dir / "list.txt") << "fill 1 2 3\n";
  const std::string bin = vqtest::BinDir() + "/vqscene";
  // The frame is compared with itself, so the exit code cannot come from differing pixels; 2 also
  // stands apart from the 1 of a disagreement.
  vqtest::RunResult r = vqtest::RunProgram({bin, "compare", dir / "f.png", dir / "f.png", "--palette", dir / "f.idx",
                                            "--draw-list", dir / "list.txt", "--renderer", "glide"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
  r = vqtest::RunProgram({bin, "compare", dir / "f.png", dir / "f.png", "--palette", dir / "f.idx", "--draw-list",
                          dir / "list.txt"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("go together"), std::string::npos) << r.err;
}

// ---- the scenes ----

struct SceneCase {
  const char* name;
  const char* renderer;
  // Appended to both the GDI and the GPU command line, so that the two runs draw the same scene.
  std::vector<std::string> args;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name << " on " << c.renderer; }

class RendererAgree : public testing::TestWithParam<SceneCase> {};

// Three runs in a fixed order: GDI writes the picture, the index dump and the draw list, the GPU
// renderer writes its picture, and compare reads all four files. The first two are asserted
// because compare has nothing to work on without them.
TEST_P(RendererAgree, TheGpuFrameAgreesWithTheWindowedOneOutsideTheRules) {
  const SceneCase& c = GetParam();
  vqtest::TempDir out;
  vqtest::TempRoot root;
  const std::string bin = vqtest::BinDir() + "/vqscene", data = scenetest::SampleData().Path();
  std::vector<std::string> gdi = {bin, data, "--renderer", "gdi", "--out", out / "gdi.png", "--dump-index",
                                  out / "gdi.idx", "--draw-list", out / "list.txt"};
  gdi.insert(gdi.end(), c.args.begin(), c.args.end());
  vqtest::RunResult r = vqtest::RunProgram(gdi, {"VQ_HEADLESS=1", "VHARUNE2_ROOT=" + root.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> gpu = {bin, data, "--renderer", c.renderer, "--out", out / "gpu.png"};
  gpu.insert(gpu.end(), c.args.begin(), c.args.end());
  // The GPU run gets SDL's offscreen driver instead of the headless setting of the GDI run.
  r = vqtest::RunProgram(gpu, {"SDL_VIDEODRIVER=offscreen", "VHARUNE2_ROOT=" + root.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = vqtest::RunProgram({bin, "compare", out / "gpu.png", out / "gdi.png", "--palette", out / "gdi.idx",
                          "--draw-list", out / "list.txt", "--renderer", c.renderer, "--diff", out / "diff.png"});
  EXPECT_EQ(r.exitCode, 0) << c.name << " on " << c.renderer << ":\n" << r.out << r.err;
}

// These two lists must stay above kSceneCases, which copies them while the file's globals are
// initialised in order of definition.
const std::vector<std::string> kLevel1 = {"--scene", "level", "--level", "1", "--seed", "1"};
const std::vector<std::string> kLevel21 = {"--scene", "level", "--level", "21", "--seed", "1"};

const SceneCase kSceneCases[] = {
    {"prims", "glide", {"--scene", "prims"}},       {"prims", "d3d", {"--scene", "prims"}},
    {"alpha", "glide", {"--scene", "alpha"}},       {"alpha", "d3d", {"--scene", "alpha"}},
    {"shadows", "glide", {"--scene", "shadows"}},   {"shadows", "d3d", {"--scene", "shadows"}},
    {"level1", "glide", kLevel1},                   {"level1", "d3d", kLevel1},
    {"level21", "glide", kLevel21},                 {"level21", "d3d", kLevel21},
};

INSTANTIATE_TEST_SUITE_P(Scenes, RendererAgree, testing::ValuesIn(kSceneCases),
                         [](const testing::TestParamInfo<SceneCase>& i) {
                           // Gives names such as level1_glide; gtest needs them unique, which the
                           // pair of scene and renderer provides.
                           return std::string(i.param.name) + "_" + i.param.renderer;
                         });

}  // namespace
