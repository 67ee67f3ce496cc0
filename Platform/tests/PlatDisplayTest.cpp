/*
 * Presents 8-bit frames with a 256-entry palette to windows and checks what comes out: the RGB
 * copy of the last frame, the dumped PNG files, and the pixels of the window surface. The
 * fixture's tests run once headless and once through SDL, while the surface test needs SDL and the
 * conversion test needs no window at all. Display, message and headless state outlive a single
 * test, so the fixture resets them on both sides of it. The dump is steered by environment
 * variables, which the tests set before they call PlatDisplayReset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatDisplay.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPng.h"
#include "Platform/PlatWindow.h"
#include "Platform/PlatWindowLocal.h"
#include "VqTest.h"

namespace {

// Answers 0 to every message, so the windows add no behaviour of their own.
PlatLResult Quiet(PlatHwnd, u32, PlatWParam, PlatLParam) { return 0; }

// Red is the index, green its complement and blue a constant, so a pixel read back tells which
// index made it and swapped channels show up. Index 10 becomes 10, 245, 7.
struct Palette {
  PlatPaletteEntry e[256];
  Palette() {
    for (int i = 0; i < 256; ++i) e[i] = PlatPaletteEntry{static_cast<u8>(i), static_cast<u8>(255 - i), 7, 0};
  }
};

class PlatDisplayTest : public ::testing::TestWithParam<bool> {
 protected:
  // The dump variables are cleared before the display reset, so that settings from the surrounding
  // shell do not make these tests write files.
  void SetUp() override {
    PlatLayerSetHeadless(GetParam());
    PlatMsgReset();
    unsetenv("VQ_FRAME_DUMP");
    unsetenv("VQ_FRAME_DUMP_EVERY");
    unsetenv("VQ_FRAME_DUMP_LIMIT");
    PlatDisplayReset();
  }
  // The reset follows the clearing of the dump variable, so the next test does not inherit this
  // one's dump or frame count.
  void TearDown() override {
    unsetenv("VQ_FRAME_DUMP");
    PlatDisplayReset();
    PlatMsgReset();
    PlatLayerSetHeadless(false);
  }
  static PlatHwnd Window(i32 w, i32 h) { return PlatWindowCreateEx(nullptr, "t", PLAT_WS_POPUP, 0, 0, 0, w, h, Quiet); }
  vqtest::TempRoot m_root;
};

TEST_P(PlatDisplayTest, TheLastFrameReadsBackAsRgbBeforeStretching) {
  PlatHwnd w = Window(8, 6);  // twice the frame
  Palette pal;
  // The two 9s that end each row are padding. No expected pixel is 9, so a reader that ignored the
  // pitch would be caught.
  const u8 frame[3 * 5] = {0, 1, 2, 9, 9, 10, 11, 12, 9, 9, 255, 254, 253, 9, 9};  // pitch 5, width 3
  std::vector<u8> rgb;
  // Nothing has been presented since the reset, so there is no frame to hand back.
  EXPECT_FALSE(PlatDisplayLastPresented(&rgb, nullptr, nullptr));
  ASSERT_TRUE(PlatDisplayPresent(w, frame, 3, 3, 5, pal.e));
  u32 fw = 0, fh = 0;
  ASSERT_TRUE(PlatDisplayLastPresented(&rgb, &fw, &fh));
  // The size is that of the frame, 3x3, and not of the 8x6 window: the copy is taken before
  // stretching. At three bytes a pixel that makes 27 bytes.
  EXPECT_EQ(fw, 3u);
  EXPECT_EQ(fh, 3u);
  ASSERT_EQ(rgb.size(), 27u);
  const u8 idx[9] = {0, 1, 2, 10, 11, 12, 255, 254, 253};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(rgb[i * 3], idx[i]);
    EXPECT_EQ(rgb[i * 3 + 1], 255 - idx[i]);
    EXPECT_EQ(rgb[i * 3 + 2], 7);
  }
  EXPECT_EQ(PlatDisplayFrameCount(), 1u);

  // Bad frames and windows without a picture are refused.
  PlatHwnd bare = PlatWindowCreate(Quiet);
  EXPECT_FALSE(PlatDisplayPresent(bare, frame, 3, 3, 5, pal.e));
  // A pitch of 2 cannot hold a row of 3 pixels.
  EXPECT_FALSE(PlatDisplayPresent(w, frame, 3, 3, 2, pal.e));
  EXPECT_FALSE(PlatDisplayPresent(w, nullptr, 3, 3, 5, pal.e));
  EXPECT_FALSE(PlatDisplayPresent(w, frame, 0, 3, 5, pal.e));
  // Refused presents do not count as frames.
  EXPECT_EQ(PlatDisplayFrameCount(), 1u);
}

TEST_P(PlatDisplayTest, TheFrameDumpNumbersFromOneAndKeepsItsStepAndLimit) {
  vqtest::TempDir dir;
  std::string folder = dir / "frames";  // made when the first frame is written
  setenv("VQ_FRAME_DUMP", folder.c_str(), 1);
  setenv("VQ_FRAME_DUMP_EVERY", "2", 1);
  setenv("VQ_FRAME_DUMP_LIMIT", "3", 1);
  PlatDisplayReset();
  PlatHwnd w = Window(4, 4);
  Palette pal;
  // With a step of 2, presents 1, 3, 5, 7 and 9 would qualify, and the limit of 3 stops the dump
  // after 5. Each frame is filled with its own number, so a file's red value tells which present
  // it came from.
  for (u8 n = 1; n <= 9; ++n) {
    u8 frame[4] = {n, n, n, n};
    ASSERT_TRUE(PlatDisplayPresent(w, frame, 2, 2, 2, pal.e));
  }
  std::vector<PlatDirEntry> files;
  ASSERT_TRUE(PlatListDirectory(folder.c_str(), &files));
  std::vector<std::string> names;
  for (const PlatDirEntry& f : files) names.push_back(f.name);
  // The order of a directory listing is not relied on, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000003.png", "frame-000005.png"}));
  std::vector<u8> rgb;
  u32 fw, fh;
  ASSERT_TRUE(PlatReadPng((folder + "/frame-000005.png").c_str(), &rgb, &fw, &fh));
  EXPECT_EQ(fw, 2u);
  EXPECT_EQ(fh, 2u);
  EXPECT_EQ(rgb[0], 5);
  EXPECT_EQ(rgb[1], 250);
}

// Dumped by the program's frames: a frame presented twice (a palette sent
// after the flip) is one file, the picture last presented when it ended.
TEST_P(PlatDisplayTest, TheFrameDumpByFramesWritesTheLastPresentOfEachEndedFrame) {
  vqtest::TempDir dir;
  std::string folder = dir / "frames";
  setenv("VQ_FRAME_DUMP", folder.c_str(), 1);
  setenv("VQ_FRAME_DUMP_FRAMES", "1", 1);
  unsetenv("VQ_FRAME_DUMP_EVERY");
  unsetenv("VQ_FRAME_DUMP_LIMIT");
  PlatDisplayReset();
  PlatHwnd w = Window(4, 4);
  Palette pal;
  PlatDisplayFrameEnded();  // nothing presented yet: no file
  // Three program frames made of two, one and three presents. They give six presents but three
  // files, whose red values are 2, 3 and 6, the last of each group.
  const std::vector<std::vector<u8>> frames = {{1, 2}, {3}, {4, 5, 6}};
  for (const std::vector<u8>& presents : frames) {
    for (u8 n : presents) {
      u8 frame[4] = {n, n, n, n};
      ASSERT_TRUE(PlatDisplayPresent(w, frame, 2, 2, 2, pal.e));
    }
    PlatDisplayFrameEnded();
  }
  // The fixture does not clear this variable, so the test does it itself, or later tests would run
  // with it still set.
  unsetenv("VQ_FRAME_DUMP_FRAMES");
  std::vector<PlatDirEntry> files;
  ASSERT_TRUE(PlatListDirectory(folder.c_str(), &files));
  std::vector<std::string> names;
  for (const PlatDirEntry& f : files) names.push_back(f.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame-000001.png", "frame-000002.png", "frame-000003.png"}));
  for (u32 i = 0; i < frames.size(); ++i) {
    std::vector<u8> rgb;
    u32 fw, fh;
    ASSERT_TRUE(PlatReadPng((folder + "/" + names[i]).c_str(), &rgb, &fw, &fh));
    EXPECT_EQ(rgb[0], frames[i].back()) << names[i];
  }
  EXPECT_EQ(PlatDisplayFrameCount(), 6u) << "every present still counts as shown";
}

INSTANTIATE_TEST_SUITE_P(PlatDisplayTest, PlatDisplayTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Headless" : "Sdl");
                         });

// Each pixel of the 3x2 frame covers a 2x2 block of the 6x4 window, so window pixel 5, 3 comes
// from column 2 of row 1, which is index 250.
TEST(PlatDisplaySdl, TheFrameIsStretchedNearestOntoTheWholeClientArea) {
  PlatLayerSetHeadless(false);
  PlatMsgReset();
  vqtest::TempRoot root;
  PlatHwnd w = PlatWindowCreateEx(nullptr, "t", PLAT_WS_POPUP, 0, 0, 0, 6, 4, Quiet);
  ASSERT_NE(w, 0u);
  PlatShowWindow(w, PLAT_SW_SHOW);
  Palette pal;
  const u8 frame[3 * 2] = {0, 100, 200, 50, 150, 250};
  ASSERT_TRUE(PlatDisplayPresent(w, frame, 3, 2, 3, pal.e));
  SDL_Surface* s = SDL_GetWindowSurface(platwin::SdlWindowOf(w));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, 6);
  ASSERT_EQ(s->h, 4);
  // SDL requires some surfaces to be locked before their pixels are touched.
  SDL_LockSurface(s);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      u32 px = 0;
      // The surface's pixel size and row pitch are SDL's choice, so both are taken from the
      // surface, and SDL_GetRGB undoes the channel layout. Clearing px first keeps unused bytes at
      // zero when a pixel has fewer than four.
      std::memcpy(&px, static_cast<u8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                  s->format->BytesPerPixel);
      u8 r, g, b;
      SDL_GetRGB(px, s->format, &r, &g, &b);
      u8 i = frame[(y / 2) * 3 + x / 2];
      EXPECT_EQ(r, i) << x << "," << y;
      EXPECT_EQ(g, 255 - i) << x << "," << y;
      EXPECT_EQ(b, 7) << x << "," << y;
    }
  SDL_UnlockSurface(s);
  PlatMsgReset();
}

TEST(PlatDisplayConvert, EveryIndexGoesThroughTheTableAndTheRowsKeepTheirPitch) {
  u32 table[256];
  for (u32 i = 0; i < 256; ++i) table[i] = 0x010203u * i;
  std::vector<u8> src(7 * 3);
  // 37 is odd, so the 21 source bytes all differ, and a pixel taken from the wrong place gives a
  // wrong colour.
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<u8>(i * 37);
  // The output rows are 9 pixels apart but only 5 are converted. The filler in the other 4 must
  // survive, which shows that nothing is written past the width.
  std::vector<u32> out(9 * 3, 0xDEADBEEF);
  PlatDisplayConvert(src.data(), 5, 3, 7, table, out.data(), 9);
  for (u32 y = 0; y < 3; ++y)
    for (u32 x = 0; x < 9; ++x)
      EXPECT_EQ(out[y * 9 + x], x < 5 ? table[src[y * 7 + x]] : 0xDEADBEEF) << x << "," << y;

  // A large frame, an odd width, and the palette changed between two frames.
  const u32 w = 403, h = 200, pitch = 410;
  std::vector<u8> big(pitch * h);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<u8>(i * 131 + i / 7);
  std::vector<u32> bigOut(w * h);
  for (u32 round = 0; round < 2; ++round) {
    // In the second round the table is shifted by 7 entries and the source stays the same. The
    // multiplier is odd, so no index keeps its colour, and a table remembered from the first round
    // would get every pixel wrong.
    for (u32 i = 0; i < 256; ++i) table[i] = 0x01000193u * (i + round * 7);
    PlatDisplayConvert(big.data(), w, h, pitch, table, bigOut.data(), w);
    // Mismatches are counted so that a broken conversion gives one failure a round instead of up
    // to 80600.
    u32 wrong = 0;
    for (u32 y = 0; y < h; ++y)
      for (u32 x = 0; x < w; ++x) wrong += bigOut[y * w + x] != table[big[y * pitch + x]];
    EXPECT_EQ(wrong, 0u) << "round " << round;
  }
}

}  // namespace
