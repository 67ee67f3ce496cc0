// The windowed mode's test card, run as a user runs the program, on both
// backends of the layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Platform/PlatPng.h"
#include "VqTest.h"

namespace {

vqtest::RunResult RunWindowed(const vqtest::TempRoot& root, const std::string& script, const std::string& frames,
                              bool headless) {
  vqtest::RunResult made = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root.Install()});
  if (made.exitCode != 0) return made;
  std::vector<std::string> env = {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install(),
                                  "VQ_TEST_CLOCK=1", "VQ_INPUT_SCRIPT=" + script, "VQ_FRAME_DUMP=" + frames,
                                  "VQ_HEADLESS=" + std::string(headless ? "1" : "0")};
  return vqtest::RunProgram({vqtest::BinDir() + "/Game", "-w"}, env);
}

struct Frame {
  std::vector<u8> rgb;
  u32 width = 0, height = 0;
};

std::vector<Frame> ReadFrames(const std::string& folder) {
  std::vector<PlatDirEntry> entries;
  PlatListDirectory(folder.c_str(), &entries);
  std::vector<std::string> names;
  for (const PlatDirEntry& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  std::vector<Frame> frames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    char want[32];
    std::snprintf(want, sizeof(want), "frame-%06zu.png", i + 1);
    EXPECT_EQ(names[i], want);
    Frame f;
    EXPECT_TRUE(PlatReadPng((folder + "/" + names[i]).c_str(), &f.rgb, &f.width, &f.height)) << names[i];
    frames.push_back(std::move(f));
  }
  return frames;
}

// The white pixels of a frame, as x | y << 16.
std::vector<u32> WhitePixels(const Frame& f) {
  std::vector<u32> out;
  for (u32 i = 0; i < f.width * f.height; ++i)
    if (f.rgb[i * 3] == 255 && f.rgb[i * 3 + 1] == 255 && f.rgb[i * 3 + 2] == 255)
      out.push_back((i % f.width) | (i / f.width) << 16);
  return out;
}

TEST(GameWindow, TheCardFollowsTheScriptAlikeOnBothBackends) {
  vqtest::TempRoot root;
  std::string script = root.Path() + "/script";
  vqtest::WriteText(script, "at 300 move 100 120\nat 1500 key 27\n");
  std::vector<Frame> runs[2];
  for (int headless = 0; headless < 2; ++headless) {
    std::string folder = root.Path() + (headless ? "/headless" : "/sdl");
    vqtest::RunResult r = RunWindowed(root, script, folder, headless != 0);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("front-end menus"), std::string::npos) << r.out;
    runs[headless] = ReadFrames(folder);
  }
  // A frame every 40 ms from the window's start until Escape at 1500 ms.
  ASSERT_EQ(runs[0].size(), 38u);
  ASSERT_EQ(runs[1].size(), runs[0].size());
  for (std::size_t i = 0; i < runs[0].size(); ++i) {
    ASSERT_EQ(runs[0][i].width, 640u);
    ASSERT_EQ(runs[0][i].height, 480u);
    EXPECT_EQ(runs[0][i].rgb, runs[1][i].rgb) << "frame " << i + 1;
  }
  const Frame& first = runs[0][0];
  // Pixel (x, y) is entry (x + y) mod 255: red x + y, blue the rest.
  for (u32 p : {0u, 1u, 300u + 7u * 640u, 639u + 479u * 640u}) {
    u32 v = (p % 640 + p / 640) % 255;
    EXPECT_EQ(first.rgb[p * 3], v);
    EXPECT_EQ(first.rgb[p * 3 + 1], 0);
    EXPECT_EQ(first.rgb[p * 3 + 2], 255 - v);
  }
  // The move at 300 ms shows from the frame at 320 ms on, the ninth.
  EXPECT_TRUE(WhitePixels(runs[0][7]).empty());
  std::vector<u32> square;
  for (u32 y = 118; y <= 122; ++y)
    for (u32 x = 98; x <= 102; ++x) square.push_back(x | y << 16);
  EXPECT_EQ(WhitePixels(runs[0][8]), square);
  EXPECT_EQ(WhitePixels(runs[0].back()), square);
}

TEST(GameWindow, TheCloseButtonEndsTheCardAndABadScriptTheStart) {
  vqtest::TempRoot root;
  std::string script = root.Path() + "/script";
  vqtest::WriteText(script, "at 100 close\n");
  vqtest::RunResult r = RunWindowed(root, script, root.Path() + "/frames", false);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFrames(root.Path() + "/frames").size(), 3u);  // 0, 40 and 80 ms

  vqtest::WriteText(script, "at 100 move 1 2\nat 200 fly\n");
  r = RunWindowed(root, script, root.Path() + "/frames2", true);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("input script: line 2: unknown event"), std::string::npos) << r.err;
  EXPECT_FALSE(PlatIsDirectory((root.Path() + "/frames2").c_str()));
}

TEST(GameWindow, AFrameDumpSettingThatIsNoNumberEndsTheStartNamingIt) {
  vqtest::TempRoot root;
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root.Install()}).exitCode, 0);
  const std::string script = root.Path() + "/script";
  vqtest::WriteText(script, "at 100 close\n");
  struct Case {
    const char* variable;
    const char* value;
  } cases[] = {{"VQ_FRAME_DUMP_LIMIT", "12x"}, {"VQ_FRAME_DUMP_EVERY", "-1"}, {"VQ_FRAME_DUMP_LIMIT", "99999999999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    vqtest::RunResult r = vqtest::RunProgram(
        {vqtest::BinDir() + "/Game", "-w"},
        {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install(), "VQ_HEADLESS=1", "VQ_TEST_CLOCK=1",
         "VQ_INPUT_SCRIPT=" + script, "VQ_FRAME_DUMP=" + root.Path() + "/frames",
         std::string(c.variable) + "=" + c.value});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(std::string(c.variable) + ": \"" + c.value + "\" is not a whole number"), std::string::npos)
        << r.err;
    EXPECT_FALSE(PlatIsDirectory((root.Path() + "/frames").c_str()));
  }
}

}  // namespace
