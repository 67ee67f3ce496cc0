// The software renderers' scenes as exact images: each scene of vqscene drawn
// by the windowed renderer must equal its golden PNG in tests/golden/gfx.
// VQ_UPDATE_GOLDENS=1 writes the goldens anew; a mismatch writes the actual
// image and a difference image below the test's state root and names the
// count and the box of the differing pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatPng.h"
#include "Tessel/KReg.h"
#include "SceneKitSupport.h"
#include "VqTest.h"

namespace {

// The data folder that each scene run gets as its first argument; the compare runs work on written
// files and do not need it.
const vqtest::TempDir& Data() { return scenetest::SampleData(); }

struct Png {
  // Three bytes a pixel with no padding between rows, so pixel (x, y) starts at (y * width + x) *
  // 3.
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
};

// Callers assert on the result, because Compare and Near index the pixels by the sizes filled in
// here.
bool Read(const std::string& path, Png* out, std::string* why) {
  return PlatReadPng(path.c_str(), &out->rgb, &out->width, &out->height, why);
}

// The differing pixels red over a dimmed copy of the actual image; the count
// and the box of them.
std::string Compare(const Png& want, const Png& got, Png* diff) {
  // Returns before diff is touched, so it stays empty; the caller takes that as having no
  // difference picture to write.
  if (want.width != got.width || want.height != got.height)
    return "size " + std::to_string(got.width) + " x " + std::to_string(got.height) + ", golden " +
           std::to_string(want.width) + " x " + std::to_string(want.height);
  *diff = got;
  u64 count = 0;
  // The box starts inside out, so the first differing pixel sets all four sides. Both corners are
  // inclusive: differences at (3, 5) and (7, 2) alone are reported as 2 pixels within (3, 2) - (7,
  // 5).
  u32 left = got.width, top = got.height, right = 0, bottom = 0;
  for (u32 y = 0; y < got.height; ++y)
    for (u32 x = 0; x < got.width; ++x) {
      // Widened before the multiplication so the offset is computed in size_t. In an image 640
      // wide, pixel (2, 1) starts at 642 * 3 = 1926.
      const size_t at = (static_cast<size_t>(y) * got.width + x) * 3;
      u8* d = &diff->rgb[at];
      if (std::equal(&want.rgb[at], &want.rgb[at] + 3, &got.rgb[at])) {
        // Equal pixels drop to a quarter of their brightness, 200 to 50, so the red ones stand out
        // while the scene stays recognizable.
        for (int c = 0; c < 3; ++c) d[c] = static_cast<u8>(d[c] / 4);
        continue;
      }
      d[0] = 255, d[1] = d[2] = 0;
      ++count;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
  // An empty string means equal; diff then holds just the dimmed image and the caller ignores it.
  if (!count) return "";
  return std::to_string(count) + " pixels differ within (" + std::to_string(left) + ", " + std::to_string(top) +
         ") - (" + std::to_string(right) + ", " + std::to_string(bottom) + ")";
}

TEST(GfxGolden, ScenesOfTheWindowedRendererAreExact) {
  struct Case {
    const char* golden;
    std::vector<std::string> args;
  } cases[] = {
      {"prims", {"--scene", "prims"}},
      {"sprites50", {"--scene", "sprites:50", "--seed", "1"}},
      {"tiles", {"--scene", "tiles"}},
      {"shadows", {"--scene", "shadows"}},
      {"alpha", {"--scene", "alpha"}},
      {"lens", {"--scene", "lens"}},
  };
  // Only the exact value 1 turns updating on; unset, empty or any other value compares. The null
  // test has to come first, since a std::string cannot be built from a null pointer.
  const bool update = std::getenv("VQ_UPDATE_GOLDENS") && std::string(std::getenv("VQ_UPDATE_GOLDENS")) == "1";
  const std::string goldens = vqtest::SourceDir() + "/tests/golden/gfx";
  // This is the root of the test process itself, not the temporary one given to vqscene, so
  // mismatch images land apart from the runs' own output.
  const char* state = std::getenv("VHARUNE2_ROOT");
  ASSERT_TRUE(state && *state);
  const std::string mismatches = std::string(state) + "/golden-mismatch";
  vqtest::TempDir out;
  vqtest::TempRoot root;
  // A differing image is recorded without ending the loop, so one run reports every scene that
  // changed. A failed run or an unreadable PNG does end it.
  for (const Case& c : cases) {
    std::vector<std::string> argv = {vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "gdi", "--out",
                                     out / "a.png"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    vqtest::RunResult r = vqtest::RunProgram(argv, {"VQ_HEADLESS=1", "VHARUNE2_ROOT=" + root.Path()});
    // Every case writes the same a.png. Stopping on a failed run keeps the picture of the case
    // before from being judged as this one's.
    ASSERT_EQ(r.exitCode, 0) << c.golden << "\n" << r.err;
    const std::string golden = goldens + "/" + c.golden + ".png";
    // An update run takes the new image as it is and compares nothing, so it passes whatever was
    // drawn; the new goldens have to be looked at by eye.
    if (update) {
      std::filesystem::create_directories(goldens);
      vqtest::CopyFile(out / "a.png", golden);
      continue;
    }
    Png want, got, diff;
    std::string why;
    ASSERT_TRUE(Read(golden, &want, &why)) << golden << ": " << why << " (VQ_UPDATE_GOLDENS=1 writes it)";
    ASSERT_TRUE(Read(out / "a.png", &got, &why)) << why;
    const std::string differs = Compare(want, got, &diff);
    if (differs.empty()) continue;
    // Made only once something differs, so a clean run leaves no folder behind.
    std::filesystem::create_directories(mismatches);
    const std::string actual = mismatches + "/" + c.golden + ".actual.png";
    vqtest::CopyFile(out / "a.png", actual);
    std::string picture;
    // Empty when the sizes differ; the message then names the actual image alone.
    if (!diff.rgb.empty()) {
      picture = mismatches + "/" + c.golden + ".diff.png";
      // The last argument is the length of a row in bytes, three for each pixel.
      PlatWritePng(picture.c_str(), diff.rgb.data(), diff.width, diff.height, diff.width * 3);
    }
    ADD_FAILURE() << c.golden << ": " << differs << "; the actual image is " << actual
                  << (picture.empty() ? "" : ", the differences " + picture);
  }
}

// ---- the Glide renderer -----------------------------------------------------------------
// Each scene drawn by the Glide renderer on OpenGL (SDL's offscreen driver)
// agrees with the windowed renderer's frame of it by vqscene compare, outside
// the pixels where the renderers' own rules draw differently (from the
// windowed run's draw list), and stays within 4 a channel of its golden
// glide-NAME.png on all but 0.1 % of pixels.

struct GlideCase {
  // Names the golden file, the test instance and the failure messages, so it must be unique in the
  // list and renaming a case means renaming its golden.
  const char* name;
  // Appended unchanged to both renderers' command lines, so that both draw the same scene.
  std::vector<std::string> args;
};

// The test list names a case by its scene, not its bytes.
void PrintTo(const GlideCase& c, std::ostream* os) { *os << c.name; }

// The sprites run at the tool's default resolution and at two others with the same seed; the
// hyphen in those names stays in the golden's file name but not in the test's.
const GlideCase kGlideCases[] = {
    {"palette", {"--scene", "palette", "--act", "0"}},
    {"prims", {"--scene", "prims"}},
    {"sprites500", {"--scene", "sprites:500", "--seed", "1"}},
    {"sprites500-res1", {"--scene", "sprites:500", "--seed", "1", "--res", "1"}},
    {"sprites500-res2", {"--scene", "sprites:500", "--seed", "1", "--res", "2"}},
    {"tiles", {"--scene", "tiles"}},
    {"shadows", {"--scene", "shadows"}},
    {"alpha", {"--scene", "alpha"}},
    {"lens", {"--scene", "lens"}},
    {"level1", {"--scene", "level", "--level", "1", "--seed", "1"}},
    {"level21", {"--scene", "level", "--level", "21", "--seed", "1"}},
    {"class", {"--scene", "class", "--mode", "NU"}},
    {"text", {"--scene", "text", "--font", "1", "--text", "Hello World 0123", "--res", "0"}},
};

// One test for each case, so a scene that fails does not stop the rest and can be run alone with a
// filter.
class GfxGoldenGlide : public testing::TestWithParam<GlideCase> {};

// Within 4 a channel on all but 0.1 % of the pixels.
// Empty when all but `perMille` / 1000 of the pixels lie within `channel` in every channel.
std::string Near(const Png& want, const Png& got, int channel = 4, u64 perMille = 1) {
  // The loop below walks got and indexes want with the same offsets, so the sizes must agree
  // first.
  if (want.width != got.width || want.height != got.height) return "another size";
  u64 off = 0;
  for (size_t i = 0; i < got.rgb.size(); i += 3)
    for (int c = 0; c < 3; ++c)
      if (std::abs(static_cast<int>(want.rgb[i + c]) - static_cast<int>(got.rgb[i + c])) > channel) {
        ++off;
        // Counts a pixel once, however many of its channels are off.
        break;
      }
  // Cross-multiplied to avoid rounding a fraction. A 640 x 480 frame has 307200 pixels, so with
  // perMille 1 up to 307 may be off and 308 fail; with 10 the limit is 3072.
  if (off * 1000 <= got.rgb.size() / 3 * perMille) return "";
  return std::to_string(off) + " pixels off by more than " + std::to_string(channel);
}

TEST_P(GfxGoldenGlide, AgreesWithTheWindowedRendererAndItsGolden) {
  const GlideCase& c = GetParam();
  const bool update = std::getenv("VQ_UPDATE_GOLDENS") && std::string(std::getenv("VQ_UPDATE_GOLDENS")) == "1";
  vqtest::TempDir out;
  vqtest::TempRoot root;
  // The windowed run leaves three files for the comparison: the picture, the index dump passed on
  // as --palette, and the draw list that tells where the renderers may differ.
  std::vector<std::string> gdi = {vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "gdi", "--out",
                                  out / "gdi.png", "--dump-index", out / "gdi.idx", "--draw-list", out / "gdi.list"};
  gdi.insert(gdi.end(), c.args.begin(), c.args.end());
  vqtest::RunResult r = vqtest::RunProgram(gdi, {"VQ_HEADLESS=1", "VHARUNE2_ROOT=" + root.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> glide = {vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "glide", "--out",
                                    out / "glide.png"};
  glide.insert(glide.end(), c.args.begin(), c.args.end());
  // The windowed run is headless, but this one needs a real OpenGL context, which SDL's offscreen
  // driver can give without a window.
  r = vqtest::RunProgram(glide, {"SDL_VIDEODRIVER=offscreen", "VHARUNE2_ROOT=" + root.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The verdict is the exit code; its output is only quoted in the failure message.
  r = vqtest::RunProgram({vqtest::BinDir() + "/vqscene", "compare", out / "glide.png", out / "gdi.png", "--palette",
                          out / "gdi.idx", "--draw-list", out / "gdi.list", "--renderer", "glide", "--diff",
                          out / "diff.png"});
  // Not fatal, so the golden is still checked, or rewritten in an update run, after a
  // disagreement. An update run can therefore write the golden and still fail here.
  EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.out << r.err;
  const std::string golden = vqtest::SourceDir() + "/tests/golden/gfx/glide-" + c.name + ".png";
  if (update) {
    vqtest::CopyFile(out / "glide.png", golden);
    return;
  }
  Png want, got;
  std::string why;
  ASSERT_TRUE(Read(golden, &want, &why)) << golden << ": " << why << " (VQ_UPDATE_GOLDENS=1 writes it)";
  ASSERT_TRUE(Read(out / "glide.png", &got, &why)) << why;
  // Near instead of Compare, because OpenGL does not promise the same pixels to the bit on
  // different drivers.
  EXPECT_EQ(Near(want, got), "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, GfxGoldenGlide, testing::ValuesIn(kGlideCases),
                         [](const testing::TestParamInfo<GlideCase>& i) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "sprites500-res1" becomes "sprites500_res1".
                           std::string n;
                           for (char ch : std::string(i.param.name)) n += ch == '-' ? '_' : ch;
                           return n;
                         });

// The level projected about its middle: its golden alone (no software frame
// has perspective).
TEST(GfxGolden, GlideProjectsTheLevelAboutItsMiddle) {
  const bool update = std::getenv("VQ_UPDATE_GOLDENS") && std::string(std::getenv("VQ_UPDATE_GOLDENS")) == "1";
  vqtest::TempDir out;
  vqtest::TempRoot root;
  vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "glide",
                                            "--scene", "level", "--level", "1", "--seed", "1", "--perspective",
                                            "--out", out / "glide.png"},
                                           {"SDL_VIDEODRIVER=offscreen", "VHARUNE2_ROOT=" + root.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The Direct3D perspective test reads this golden too, so writing it anew also moves the
  // reference of that test.
  const std::string golden = vqtest::SourceDir() + "/tests/golden/gfx/glide-level1-perspective.png";
  if (update) {
    vqtest::CopyFile(out / "glide.png", golden);
    return;
  }
  Png want, got;
  std::string why;
  ASSERT_TRUE(Read(golden, &want, &why)) << golden << ": " << why;
  ASSERT_TRUE(Read(out / "glide.png", &got, &why)) << why;
  EXPECT_EQ(Near(want, got), "");
}

// Without OpenGL the Glide renderer does not start, and says why.
TEST(GfxGolden, GlideWithoutOpenGlNamesTheMissingContext) {
  vqtest::TempDir out;
  vqtest::TempRoot root;
  // SDL's dummy driver offers no OpenGL, so the renderer must refuse with exit code 1 and the
  // reason on stderr.
  vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "glide",
                                            "--scene", "prims", "--out", out / "g.png"},
                                           {"SDL_VIDEODRIVER=dummy", "VHARUNE2_ROOT=" + root.Path()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no OpenGL 3.3 core context"), std::string::npos) << r.err;
  // The offscreen driver does offer OpenGL, so this failure comes from the option: the Glide
  // renderer must refuse an index dump by name instead of ignoring it.
  r = vqtest::RunProgram({vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "glide", "--scene", "prims",
                          "--dump-index", out / "g.idx"},
                         {"SDL_VIDEODRIVER=offscreen", "VHARUNE2_ROOT=" + root.Path()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--dump-index"), std::string::npos) << r.err;
}

// ---- the Direct3D renderer --------------------------------------------------------------
// The scenes drawn by the Direct3D renderer on OpenGL agree with the
// windowed renderer's frame, outside the pixels where the renderers' own
// rules draw differently (from the windowed run's draw list); at 640 x 480
// each stays near its golden d3d-NAME.png.

struct D3DCase {
  // Passed to --scene as it stands, argument included ("sprites:500"); Named makes it fit for file
  // and test names.
  const char* scene;
  // Only resolution 0 has a golden; the others are checked against the windowed renderer alone.
  u32 res;
  // Zero means no level and is left out of the names.
  u32 level = 0;  // the level scene's
};

void PrintTo(const D3DCase& c, std::ostream* os) {
  *os << c.scene;
  if (c.level) *os << " " << c.level;
  *os << " at " << c.res;
}

// A scene's name without its argument's colon ("sprites:500": "sprites500").
std::string Named(const std::string& scene) {
  // A colon is not allowed in a GoogleTest name, nor in a file name on Windows.
  std::string n;
  for (char ch : scene)
    if (ch != ':') n += ch;
  return n;
}

class GfxGoldenD3D : public testing::TestWithParam<D3DCase> {};

TEST_P(GfxGoldenD3D, AgreesWithTheWindowedRendererAndItsGolden) {
  const D3DCase& c = GetParam();
  const bool update = std::getenv("VQ_UPDATE_GOLDENS") && std::string(std::getenv("VQ_UPDATE_GOLDENS")) == "1";
  vqtest::TempDir out;
  vqtest::TempRoot root;
  // The arguments are built from the scene's name, because one scene appears at several
  // resolutions. The seeds, mode and text repeat those of kGlideCases, so the two suites draw the
  // same pictures.
  std::vector<std::string> args = {"--scene", c.scene, "--res", std::to_string(c.res)};
  // A std::string, so that the comparisons below test the text and not the pointers.
  const std::string scene = c.scene;
  if (scene == "palette") args.insert(args.end(), {"--act", "0"});
  if (scene == "sprites:500") args.insert(args.end(), {"--seed", "1"});
  if (scene == "class") args.insert(args.end(), {"--mode", "NU"});
  if (scene == "text") args.insert(args.end(), {"--font", "1", "--text", "Hello World 0123"});
  if (scene == "level") args.insert(args.end(), {"--level", std::to_string(c.level), "--seed", "1"});
  std::vector<std::string> gdi = {vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "gdi", "--out",
                                  out / "gdi.png", "--dump-index", out / "gdi.idx", "--draw-list", out / "gdi.list"};
  gdi.insert(gdi.end(), args.begin(), args.end());
  vqtest::RunResult r = vqtest::RunProgram(gdi, {"VQ_HEADLESS=1", "VHARUNE2_ROOT=" + root.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> d3d = {vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "d3d", "--out",
                                  out / "d3d.png"};
  d3d.insert(d3d.end(), args.begin(), args.end());
  r = vqtest::RunProgram(d3d, {"SDL_VIDEODRIVER=offscreen", "VHARUNE2_ROOT=" + root.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Png got;
  std::string why;
  // Read ahead of the comparison, so a missing or broken picture stops the test with its own
  // reason.
  ASSERT_TRUE(Read(out / "d3d.png", &got, &why)) << why;
  r = vqtest::RunProgram({vqtest::BinDir() + "/vqscene", "compare", out / "d3d.png", out / "gdi.png", "--palette",
                          out / "gdi.idx", "--draw-list", out / "gdi.list", "--renderer", "d3d", "--diff",
                          out / "diff.png"});
  EXPECT_EQ(r.exitCode, 0) << c.scene << " " << c.res << ": " << r.out << r.err;
  // The resolutions above 0 end here, after the agreement with the windowed frame has been
  // checked.
  if (c.res != 0) return;
  // Level 21 gives d3d-level21.png and sprites:500 gives d3d-sprites500.png.
  const std::string golden = vqtest::SourceDir() + "/tests/golden/gfx/d3d-" + Named(c.scene) + (c.level ? std::to_string(c.level) : "") + ".png";
  if (update) {
    vqtest::CopyFile(out / "d3d.png", golden);
    return;
  }
  Png want;
  ASSERT_TRUE(Read(golden, &want, &why)) << golden << ": " << why << " (VQ_UPDATE_GOLDENS=1 writes it)";
  EXPECT_EQ(Near(want, got), "") << c.scene;
}

INSTANTIATE_TEST_SUITE_P(Scenes, GfxGoldenD3D,
                         testing::Values(D3DCase{"palette", 0}, D3DCase{"palette", 1}, D3DCase{"palette", 2},
                                         D3DCase{"prims", 0}, D3DCase{"prims", 1}, D3DCase{"prims", 2},
                                         D3DCase{"alpha", 0}, D3DCase{"alpha", 1}, D3DCase{"alpha", 2},
                                         D3DCase{"sprites:500", 0}, D3DCase{"sprites:500", 1},
                                         D3DCase{"sprites:500", 2}, D3DCase{"shadows", 0}, D3DCase{"lens", 0},
                                         D3DCase{"class", 0}, D3DCase{"text", 0}, D3DCase{"tiles", 0},
                                         D3DCase{"level", 0, 1}, D3DCase{"level", 0, 21}),
                         [](const testing::TestParamInfo<D3DCase>& i) {
                           // GoogleTest requires unique names. The level tells level1_res0 from
                           // level21_res0, and the resolution tells sprites500_res0 from
                           // sprites500_res2.
                           return Named(i.param.scene) + (i.param.level ? std::to_string(i.param.level) : "") +
                                  "_res" + std::to_string(i.param.res);
                         });

// The level in perspective through the Direct3D renderer stays near its
// golden and agrees with the Glide renderer's projection of it.
TEST(GfxGolden, D3DProjectsTheLevelAsGlideDoes) {
  const bool update = std::getenv("VQ_UPDATE_GOLDENS") && std::string(std::getenv("VQ_UPDATE_GOLDENS")) == "1";
  vqtest::TempDir out;
  vqtest::TempRoot root;
  vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "d3d",
                                            "--scene", "level", "--level", "1", "--seed", "1", "--perspective",
                                            "--out", out / "d3d.png"},
                                           {"SDL_VIDEODRIVER=offscreen", "VHARUNE2_ROOT=" + root.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string golden = vqtest::SourceDir() + "/tests/golden/gfx/d3d-level1-perspective.png";
  // An update run ends before the check against Glide, so a second run without the variable is
  // needed to know that both projections still agree.
  if (update) {
    vqtest::CopyFile(out / "d3d.png", golden);
    return;
  }
  Png want, got, glide;
  std::string why;
  ASSERT_TRUE(Read(golden, &want, &why)) << golden << ": " << why;
  ASSERT_TRUE(Read(out / "d3d.png", &got, &why)) << why;
  EXPECT_EQ(Near(want, got), "");
  // Compared with Glide's stored golden, not with a fresh Glide run, so that file must exist and
  // be current.
  const std::string glideGolden = vqtest::SourceDir() + "/tests/golden/gfx/glide-level1-perspective.png";
  ASSERT_TRUE(Read(glideGolden, &glide, &why)) << glideGolden << ": " << why;
  // Wider limits than for its own golden, as two renderers are compared: at 640 x 480 up to 3072
  // pixels may be off by more than 16.
  EXPECT_EQ(Near(glide, got, 16, 10), "") << "within 16 a channel of Glide's on all but 1 %";
}

// A fresh root detects the device once and records it; a configured device
// that names a GUID the layer does not have keeps the renderer from starting
// without a new detection; without OpenGL no device is found.
TEST(GfxGolden, D3DDetectsOnceRecordsTheDeviceAndStopsWithoutOne) {
  vqtest::TempDir out;
  vqtest::TempRoot root;
  // The log goes to stderr because the checks look for its lines there. The shared root carries
  // the configuration from one run to the next, so the order of the runs matters.
  const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "VQ_LOG_TO_STDERR=1",
                                        "VHARUNE2_ROOT=" + root.Path()};
  // The same command serves all four drawing runs; only the environment and the stored
  // configuration change between them.
  const std::vector<std::string> prims = {vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "d3d",
                                          "--scene", "prims", "--out", out / "d.png"};
  vqtest::RunResult r = vqtest::RunProgram(prims, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Detecting boards which support Direct3D..."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Passed requirements for Vharune II."), std::string::npos) << r.err;
  r = vqtest::RunProgram({vqtest::BinDir() + "/vqscene", Data().Path(), "--video-config"}, env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // rfind from position 0 can match only at the start, so this tests what the output begins with.
  EXPECT_EQ(r.out.rfind("Render 1\nDeviceName \"OpenGL: ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\ndwFlags 0x291\nGUID none\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("slot 4 recommend 0 flags 0x0 name \"\"\n"), std::string::npos) << r.out;
  // LeakSanitizer's own tracer at times faults stopping the GL driver's
  // threads at this run's exit (the scenes' runs keep the leak check).
  std::vector<std::string> again = env;
  again.push_back("ASAN_OPTIONS=detect_leaks=0");
  r = vqtest::RunProgram(prims, again);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Finding no detection line shows that the device recorded by the first run was used.
  EXPECT_EQ(r.err.find("Detecting boards"), std::string::npos) << "a second run reads the configuration";

  // Bit 0 clear: the GUID must be 16 bytes; 12 are not one.
  KRegSaveValue("Vharune II\\VideoConfig", "dwFlags", 0, 0x290);
  // The nine bytes not listed are zero; what counts here is the length.
  const u8 guid[12] = {1, 2, 3};
  KRegSaveData("Vharune II\\VideoConfig", "GUID", 0, guid, sizeof(guid));
  r = vqtest::RunProgram(prims, env);
  EXPECT_EQ(r.exitCode, 1);
  // The run must fail on the stored device and not quietly detect another one.
  EXPECT_EQ(r.err.find("Detecting boards"), std::string::npos) << r.err;

  // A new root, so the broken configuration above plays no part and detection runs from the start,
  // this time under a driver without OpenGL.
  vqtest::TempRoot fresh;
  r = vqtest::RunProgram(prims, {"SDL_VIDEODRIVER=dummy", "VQ_LOG_TO_STDERR=1", "VHARUNE2_ROOT=" + fresh.Path()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Found no valid Direct3D devices to use!"), std::string::npos) << r.err;
}

}  // namespace
