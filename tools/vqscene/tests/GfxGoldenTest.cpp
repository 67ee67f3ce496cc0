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
#include "SceneKitSupport.h"
#include "VqTest.h"

namespace {

const vqtest::TempDir& Data() { return scenetest::SampleData(); }

struct Png {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
};

bool Read(const std::string& path, Png* out, std::string* why) {
  return PlatReadPng(path.c_str(), &out->rgb, &out->width, &out->height, why);
}

// The differing pixels red over a dimmed copy of the actual image; the count
// and the box of them.
std::string Compare(const Png& want, const Png& got, Png* diff) {
  if (want.width != got.width || want.height != got.height)
    return "size " + std::to_string(got.width) + " x " + std::to_string(got.height) + ", golden " +
           std::to_string(want.width) + " x " + std::to_string(want.height);
  *diff = got;
  u64 count = 0;
  u32 left = got.width, top = got.height, right = 0, bottom = 0;
  for (u32 y = 0; y < got.height; ++y)
    for (u32 x = 0; x < got.width; ++x) {
      const size_t at = (static_cast<size_t>(y) * got.width + x) * 3;
      u8* d = &diff->rgb[at];
      if (std::equal(&want.rgb[at], &want.rgb[at] + 3, &got.rgb[at])) {
        for (int c = 0; c < 3; ++c) d[c] = static_cast<u8>(d[c] / 4);
        continue;
      }
      d[0] = 255, d[1] = d[2] = 0;
      ++count;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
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
  const bool update = std::getenv("VQ_UPDATE_GOLDENS") && std::string(std::getenv("VQ_UPDATE_GOLDENS")) == "1";
  const std::string goldens = vqtest::SourceDir() + "/tests/golden/gfx";
  const char* state = std::getenv("VHARUNE2_ROOT");
  ASSERT_TRUE(state && *state);
  const std::string mismatches = std::string(state) + "/golden-mismatch";
  vqtest::TempDir out;
  vqtest::TempRoot root;
  for (const Case& c : cases) {
    std::vector<std::string> argv = {vqtest::BinDir() + "/vqscene", Data().Path(), "--renderer", "gdi", "--out",
                                     out / "a.png"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    vqtest::RunResult r = vqtest::RunProgram(argv, {"VQ_HEADLESS=1", "VHARUNE2_ROOT=" + root.Path()});
    ASSERT_EQ(r.exitCode, 0) << c.golden << "\n" << r.err;
    const std::string golden = goldens + "/" + c.golden + ".png";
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
    std::filesystem::create_directories(mismatches);
    const std::string actual = mismatches + "/" + c.golden + ".actual.png";
    vqtest::CopyFile(out / "a.png", actual);
    std::string picture;
    if (!diff.rgb.empty()) {
      picture = mismatches + "/" + c.golden + ".diff.png";
      PlatWritePng(picture.c_str(), diff.rgb.data(), diff.width, diff.height, diff.width * 3);
    }
    ADD_FAILURE() << c.golden << ": " << differs << "; the actual image is " << actual
                  << (picture.empty() ? "" : ", the differences " + picture);
  }
}

}  // namespace
