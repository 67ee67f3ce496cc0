// The program as a new user starts it: Game -w shows the main menu over the
// title background with its burning logos; Enter plays a single-player game
// in the town, Escape or the close button ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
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

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Pixels that differ between two frames inside a box {left, top, right, bottom}.
u32 Changed(const Frame& a, const Frame& b, u32 left, u32 top, u32 right, u32 bottom) {
  u32 n = 0;
  for (u32 y = top; y < bottom; ++y)
    for (u32 x = left; x < right; ++x) n += !std::equal(a.At(x, y), a.At(x, y) + 3, b.At(x, y));
  return n;
}

u32 Light(const Frame& f, u32 left, u32 top, u32 right, u32 bottom) {
  u32 n = 0;
  for (u32 y = top; y < bottom; ++y)
    for (u32 x = left; x < right; ++x) n += f.At(x, y)[0] > 200 && f.At(x, y)[1] > 200 && f.At(x, y)[2] > 200;
  return n;
}

bool Bluish(const u8* p) { return p[2] > p[0] + 20 && p[2] > p[1]; }
bool Brownish(const u8* p) { return p[0] > p[2] + 20 && p[1] > p[2]; }
bool Same(const u8* a, const u8* b) { return std::equal(a, a + 3, b); }

struct Played {
  vqtest::RunResult result;
  std::string log;
  std::vector<Frame> frames;
  bool saved = false;
};

Played RunGame(const std::string& script) {
  vqtest::TempRoot root;
  const std::string k = root.Path() + "/k", f = root.Path() + "/f";
  vqtest::WriteText(k, script);
  fs::create_directories(root.Path() + "/work");
  Played r;
  r.result = vqtest::RunProgram(
      {vqtest::BinDir() + "/Game", "-w", "-ns"},
      {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" VQ_HARNESS_KIT, "VQ_HEADLESS=1", "VQ_TEST_CLOCK=1",
       "VQ_INPUT_SCRIPT=" + k, "VQ_FRAME_DUMP=" + f, "VQ_FRAME_DUMP_LIMIT=200"},
      root.Path() + "/work", 60);
  r.log = vqtest::GameLogText(root.Path());
  r.frames = ReadFrames(f);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root.Path() + "/data/save", ec))
    r.saved = r.saved || e.path().extension() == ".vqs";
  return r;
}

TEST(LaunchProgram, EnterOnTheMainMenuPlaysTheTownAtItsOwnSize) {
  const Played r = RunGame("at 1500 key 13\nat 6000 close\n");
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_EQ(Count(r.log, "Launcher: screen main-menu"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: chosen "), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: ends with mode 1"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "is missing"), 0u) << r.log;  // every front-end image is in the kit
  EXPECT_TRUE(r.saved);

  // A frame each 40 ms until the close.
  ASSERT_GE(r.frames.size(), 140u);
  ASSERT_LE(r.frames.size(), 155u);
  // Until Enter: the menu at 800 x 600.
  for (std::size_t i = 0; i < 36; ++i) {
    SCOPED_TRACE(i + 1);
    const Frame& f = r.frames[i];
    ASSERT_EQ(f.width, 800u);
    ASSERT_EQ(f.height, 600u);
    // The title background: a sky above the box and ground below it.
    EXPECT_TRUE(Bluish(f.At(60, 250)));
    EXPECT_TRUE(Brownish(f.At(60, 560)));
    // The box: the dialog's even middle, OK and Cancel, the body's text.
    EXPECT_TRUE(Same(f.At(300, 330), f.At(500, 300)));
    EXPECT_FALSE(Same(f.At(300, 330), f.At(60, 250)));
    EXPECT_TRUE(Brownish(f.At(262, 385)));
    EXPECT_TRUE(Brownish(f.At(422, 385)));
    EXPECT_GT(Light(f, 260, 200, 540, 230), 200u) << "the body's line";
    // The hand cursor at the pointer's place, the window's top left corner.
    EXPECT_FALSE(Same(f.At(12, 12), f.At(60, 12)));
  }
  // Both burning logos flicker from frame to frame (the first two frames are
  // drawn in the same 40 ms); the sky beside them stays.
  for (std::size_t i = 2; i < 36; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_GT(Changed(r.frames[i - 1], r.frames[i], 144, 25, 400, 175), 500u);
    EXPECT_GT(Changed(r.frames[i - 1], r.frames[i], 400, 25, 656, 175), 500u);
    EXPECT_EQ(Changed(r.frames[i - 1], r.frames[i], 0, 30, 140, 170), 0u);
  }
  // Then the town at 640 x 480 to the end.
  for (std::size_t i = 50; i < r.frames.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(r.frames[i].width, 640u);
    EXPECT_EQ(r.frames[i].height, 480u);
    EXPECT_GT(Changed(r.frames[i], r.frames[0], 0, 0, 640, 420), 640u * 420 / 2) << "no menu left";
  }
}

TEST(LaunchProgram, EscapeOnTheMainMenuEndsWithModeZeroAndNoCharacter) {
  const Played r = RunGame("at 1500 key 27\nat 6000 close\n");
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_EQ(Count(r.log, "Launcher: ends with mode 0"), 1u) << r.log;
  EXPECT_EQ(Count(r.log, "Launcher: chosen "), 0u) << r.log;
  EXPECT_FALSE(r.saved);
  // 0 to 1480 ms, and the one the loop draws as it ends.
  EXPECT_EQ(r.frames.size(), 39u);
}

TEST(LaunchProgram, ACloseAtTheMainMenuEndsTheProgram) {
  const Played r = RunGame("at 1500 close\n");
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
  EXPECT_EQ(Count(r.log, "Launcher: ends with mode 0"), 1u) << r.log;
  EXPECT_FALSE(r.saved);
}

}  // namespace
