// The progress window on its own thread: the run appends its strings through
// the window while the window's thread draws them, reads the text as shown,
// and closes the window again, many times over; every string arrives once and
// in order, the text stops at 4095 bytes, and once the window is closed an
// append is logged as having no window.
#include <chrono>
#include <thread>

#include "DetectKit.h"
#include "VqVidTst/Src/VidTestFlow.h"

namespace {

class VidTestProgress : public detecttest::DetectKit {};

TEST_F(VidTestProgress, AppendsFromTheRunArriveInOrderWhileTheWindowsThreadShowsThem) {
  const i32 ids[] = {22, 23, 5, 24, 25, 12};
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(VidTestOpenProgress(true));
    std::string expected = VidTestLoadString(21);
    EXPECT_EQ(VidTestProgressText(), expected);
    for (int i = 0; i < 60; ++i) {
      const i32 id = ids[(round + i) % 6];
      VidTestSetProgressText(id);
      expected = (expected + VidTestLoadString(id)).substr(0, 4095);
      // Read while the window's thread is writing.
      const std::string now = VidTestProgressText();
      EXPECT_EQ(expected.compare(0, now.size(), now), 0) << "the text shown is no start of what was sent";
    }
    std::string shown;
    for (int i = 0; i < 5000 && (shown = VidTestProgressText()) != expected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.size(), 4095u);
    VidTestCloseProgress();
    VidTestClearLogLines();
    VidTestSetProgressText(22);
    EXPECT_TRUE(Logged("No running dialog, can't display updatetext."));
    EXPECT_EQ(VidTestProgressText(), "");
  }
}

}  // namespace
