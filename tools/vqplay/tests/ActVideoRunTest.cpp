// The act's video through a real run: the server's 0x61 for video 2, sent as
// an act change sends it, makes the client play the act's introduction on
// each full-screen renderer; every frame is shown in order, the client
// answers 0x48 and the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatPng.h"
#include "VqTest.h"
#include "kit/VideoWriter.h"

namespace {

// The movie's picture in the 640 x 480 cutscene display: 640 x 292, centred.
constexpr u32 kWidth = 640, kHeight = 480, kPictureRows = 292, kPictureTop = (kHeight - kPictureRows) / 2;
constexpr int kActVideoFrames = 50;

// The frame number a dumped frame shows, or -1 when it is no movie frame
// (the display's rows above and below the picture are black in one).
int MovieFrame(const std::string& png) {
  std::vector<u8> rgb;
  u32 w = 0, h = 0;
  if (!PlatReadPng(png.c_str(), &rgb, &w, &h) || w != kWidth || h != kHeight) return -1;
  for (u32 y = 0; y < kHeight; ++y) {
    if (y == kPictureTop) y += kPictureRows;
    for (u32 x = 0; x < kWidth; x += 8) {
      const u8* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      if (p[0] | p[1] | p[2]) return -1;
    }
  }
  // The card's bars lie below its band: a black picture is none.
  bool bars = false;
  for (u32 x = 0; x < kWidth && !bars; x += 8) {
    const u8* p = &rgb[(static_cast<std::size_t>(kPictureTop + kPictureRows - 8) * kWidth + x) * 3];
    bars = p[0] + p[1] + p[2] > 96;
  }
  if (!bars) return -1;
  return vqdata::VideoBandNumber(&rgb[static_cast<std::size_t>(kPictureTop) * kWidth * 3], kWidth, kPictureRows,
                                 kWidth * 3);
}

std::string FrameName(const std::string& dir, u32 n) {
  const std::string digits = std::to_string(n);
  return dir + "/frame-" + std::string(6 - digits.size(), '0') + digits + ".png";
}

TEST(ActVideoRun, TheServersVideoMessagePlaysTheActsIntroductionOnEachFullScreenRenderer) {
  vqtest::TempRoot kit;
  const std::string data = kit.Path() + "/data";
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", data}).exitCode, 0);
  const std::string script = kit.Path() + "/server";
  vqtest::WriteText(script, "60 cinematic 2\n");
  for (const std::string renderer : {"ddraw", "d3d", "glide"}) {
    SCOPED_TRACE(renderer);
    const bool gpu = renderer != "ddraw";
    vqtest::TempRoot root;
    const std::string dir = root.Path(), dump = dir + "/frames", after = dir + "/after.png";
    const vqtest::RunResult r = vqtest::RunProgram(
        {vqtest::BinDir() + "/vqplay", data, "run", "--renderer", renderer, "--frames", "120", "--server-script",
         script, "--log", dir + "/log", "--server-trace", dir + "/trace", "--png-at", "110:" + after},
        {"VHARUNE2_ROOT=" + dir, "VQ_FRAME_DUMP=" + dump, "VQ_FRAME_DUMP_LIMIT=100000",
         gpu ? "SDL_VIDEODRIVER=offscreen" : "SDL_VIDEODRIVER=dummy"},
        "", 300);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = vqtest::ReadText(dir + "/log"), trace = vqtest::ReadText(dir + "/trace");
    EXPECT_NE(log.find(" server cinematic 2: sent 0x61 2\n"), std::string::npos) << log;
    const std::size_t sent = trace.find(" s2c 61 6102\n"), answered = trace.find(" c2s 48 48\n");
    ASSERT_NE(sent, std::string::npos) << trace;
    ASSERT_NE(answered, std::string::npos) << trace;
    EXPECT_LT(sent, answered);
    const std::string game = vqtest::GameLogText(dir);
    EXPECT_EQ(game.find("falling back") != std::string::npos, !gpu) << game;
    EXPECT_NE(game.find("Video: cutscene DATA\\LOCAL\\video\\ENG\\ACT02START640x292.BIK ended at frame 50"),
              std::string::npos)
        << game;
    // Every movie frame in order, each shown (a renderer that reads back a
    // present late shows a frame twice, never out of order).
    std::vector<int> shown;
    for (u32 n = 1; std::filesystem::exists(FrameName(dump, n)); ++n)
      if (const int f = MovieFrame(FrameName(dump, n)); f >= 0) shown.push_back(f);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), kActVideoFrames - 1);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i] - shown[i - 1], 1) << "at " << i;
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]) << "at " << i;
    // The game goes on past the video: its frame is drawn, no movie frame.
    EXPECT_TRUE(std::filesystem::exists(after));
    EXPECT_EQ(MovieFrame(after), -1);
  }
}

}  // namespace
