#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Platform/PlatError.h"
#include "Platform/PlatWindow.h"

namespace {

std::string gSeen;

PlatLResult RecordingProc(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam) {
  gSeen += std::to_string(window) + ":" + std::to_string(message) + "/" + std::to_string(wparam) + " ";
  return static_cast<PlatLResult>(wparam) * 2;
}

class PlatWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatMsgReset();
    gSeen.clear();
  }
  void TearDown() override { PlatMsgReset(); }
};

TEST_F(PlatWindowTest, MessagesComeInOrderAndTheQuitAfterThem) {
  PlatHwnd w = PlatWindowCreate(RecordingProc);
  ASSERT_NE(w, 0u);
  PlatPostQuitMessage(3);
  ASSERT_TRUE(PlatPostMessage(w, PLAT_WM_USER, 1, 0));
  ASSERT_TRUE(PlatPostMessage(w, PLAT_WM_USER + 1, 2, 0));

  PlatMsg m{};
  ASSERT_TRUE(PlatPeekMessage(&m, false));  // a look leaves it waiting
  EXPECT_EQ(m.wparam, 1u);
  ASSERT_TRUE(PlatGetMessage(&m));
  EXPECT_EQ(m.message, PLAT_WM_USER);
  EXPECT_EQ(PlatDispatchMessage(&m), 2);
  ASSERT_TRUE(PlatPeekMessage(&m, true));
  EXPECT_EQ(m.message, PLAT_WM_USER + 1);
  EXPECT_FALSE(PlatGetMessage(&m));
  EXPECT_EQ(m.message, PLAT_WM_QUIT);
  EXPECT_EQ(m.wparam, 3u);
  EXPECT_FALSE(PlatPeekMessage(&m, false));
  EXPECT_EQ(gSeen, std::to_string(w) + ":1024/1 ");
}

TEST_F(PlatWindowTest, DestroySendsItsTwoMessagesAndDropsWhatIsQueued) {
  PlatHwnd w = PlatWindowCreate(RecordingProc);
  PlatHwnd other = PlatWindowCreate(RecordingProc);
  PlatPostMessage(w, PLAT_WM_USER, 1, 0);
  PlatPostMessage(other, PLAT_WM_USER, 2, 0);
  ASSERT_TRUE(PlatWindowDestroy(w));
  EXPECT_EQ(gSeen, std::to_string(w) + ":2/0 " + std::to_string(w) + ":130/0 ");
  EXPECT_FALSE(PlatIsWindow(w));
  EXPECT_TRUE(PlatIsWindow(other));

  PlatMsg m{};
  ASSERT_TRUE(PlatPeekMessage(&m, true));
  EXPECT_EQ(m.window, other);
  EXPECT_FALSE(PlatPeekMessage(&m, true));

  PlatSetLastError(0);
  EXPECT_FALSE(PlatPostMessage(w, PLAT_WM_USER, 0, 0));
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PlatWindowDestroy(w));
  EXPECT_EQ(PlatSendMessage(w, PLAT_WM_USER, 4, 0), 0);
  EXPECT_EQ(PlatWindowCreate(nullptr), 0u);
}

TEST_F(PlatWindowTest, DefaultProcedureClosesAndSendCallsAtOnce) {
  PlatHwnd w = PlatWindowCreate(PlatDefWindowProc);
  EXPECT_EQ(PlatSendMessage(w, PLAT_WM_USER, 4, 0), 0);
  EXPECT_TRUE(PlatIsWindow(w));
  PlatSendMessage(w, PLAT_WM_CLOSE, 0, 0);
  EXPECT_FALSE(PlatIsWindow(w));

  PlatHwnd r = PlatWindowCreate(PlatDefWindowProc);
  EXPECT_EQ(PlatWindowSetProc(r, RecordingProc), &PlatDefWindowProc);
  EXPECT_EQ(PlatSendMessage(r, PLAT_WM_USER, 4, 0), 8);
}

TEST_F(PlatWindowTest, APostFromAnotherThreadWakesTheWaitingLoop) {
  PlatMsg m{};
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PlatPostMessage(0, PLAT_WM_USER, 9, 0);
    PlatPostQuitMessage(0);
  });
  ASSERT_TRUE(PlatGetMessage(&m));
  EXPECT_EQ(m.wparam, 9u);
  EXPECT_FALSE(PlatGetMessage(&m));
  poster.join();
}

}  // namespace
