// The program as a new user starts it: Game -w shows the launch screen, Enter
// starts a single-player game in the town, the close button ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatPng.h"
#include "VqTest.h"

namespace fs = std::filesystem;

namespace {

struct Frame {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
  const u8* At(u32 x, u32 y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

std::vector<Frame> ReadFrames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<Frame> frames;
  for (const std::string& name : names) {
    Frame f;
    std::string why;
    EXPECT_TRUE(PlatReadPng((folder + "/" + name).c_str(), &f.rgb, &f.width, &f.height, &why)) << name << ": " << why;
    frames.push_back(std::move(f));
  }
  return frames;
}

// The launch screen's line of text: light pixels in a band across the middle.
u32 TextPixels(const Frame& f) {
  u32 light = 0;
  for (u32 y = f.height / 2 - 14; y < f.height / 2 + 4; ++y)
    for (u32 x = f.width / 4; x < f.width * 3 / 4; ++x)
      if (f.At(x, y)[0] > 200 && f.At(x, y)[1] > 200 && f.At(x, y)[2] > 200) ++light;
  return light;
}

// A screen that ends or refuses a game is black but for its text.
double BlackShare(const Frame& f) {
  std::size_t black = 0;
  for (std::size_t i = 0; i + 2 < f.rgb.size(); i += 3)
    if (f.rgb[i] < 16 && f.rgb[i + 1] < 16 && f.rgb[i + 2] < 16) ++black;
  return static_cast<double>(black) / static_cast<double>(f.width * f.height);
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(SinglePlayerStart, EnterOnTheLaunchScreenPlaysTheTownUntilTheWindowCloses) {
  vqtest::TempRoot root;
  const std::string script = root.Path() + "/k", frames = root.Path() + "/f";
  vqtest::WriteText(script, "at 500 key 13\nat 4000 close\n");
  fs::create_directories(root.Path() + "/work");
  const vqtest::RunResult r = vqtest::RunProgram(
      {vqtest::BinDir() + "/Game", "-w"},
      {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" VQ_HARNESS_KIT, "VQ_HEADLESS=1", "VQ_TEST_CLOCK=1",
       "VQ_INPUT_SCRIPT=" + script, "VQ_FRAME_DUMP=" + frames, "VQ_FRAME_DUMP_LIMIT=200"},
      root.Path() + "/work", 60);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;

  const std::vector<Frame> f = ReadFrames(frames);
  // A frame each 40 ms until the close.
  ASSERT_GE(f.size(), 90u);
  ASSERT_LE(f.size(), 105u);
  // Until Enter at 500 ms: the launch screen with its line, unchanged.
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_GT(TextPixels(f[i]), 100u) << "frame " << i + 1;
    EXPECT_EQ(f[i].rgb, f[0].rgb) << "frame " << i + 1;
  }
  // Then the game: from the first second on, town frames to the end, no
  // launch screen and no black screen of a refused or ended game.
  for (std::size_t i = 40; i < f.size(); ++i) {
    EXPECT_NE(f[i].rgb, f[0].rgb) << "frame " << i + 1;
    EXPECT_LT(BlackShare(f[i]), 0.3) << "frame " << i + 1;
  }

  const std::string log = vqtest::GameLogText(root.Path());
  EXPECT_EQ(Count(log, "Launcher: starting a single-player game."), 1u) << log;
  // The window's close ends the program, not only the game.
  EXPECT_EQ(Count(log, "showing the launch screen"), 1u) << log;
  // The character the launcher made, as the creation menus would.
  bool made = false;
  for (const auto& e : fs::directory_iterator(root.Path() + "/data/save"))
    made = made || e.path().extension() == ".vqs";
  EXPECT_TRUE(made);
}

}  // namespace
