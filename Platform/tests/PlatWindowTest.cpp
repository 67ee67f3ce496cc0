/*
 * Runs the window layer's message queue, window geometry, class registration and signal handling
 * through the same cases on each backend. The fixture picks the backend and clears the layer's
 * state around every case, and most windows use a procedure that logs its calls to a shared
 * string, so a case can check what was delivered and in which order. Cases about other processes
 * fork a child, which resets its copy of the state, tries one thing and reports through its exit
 * code.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <string>
#include <thread>

#include "Platform/PlatError.h"
#include "Platform/PlatStopRequest.h"
#include "Platform/PlatWindow.h"
#include "VqTest.h"

namespace {

// Log of the calls RecordingProc received, shared by the cases and emptied in SetUp.
std::string gSeen;

// Adds "window:message/wparam " to the log and returns twice wparam, so a caller can tell that the
// result came from this procedure: wparam 4 gives 8.
PlatLResult RecordingProc(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam) {
  gSeen += std::to_string(window) + ":" + std::to_string(message) + "/" + std::to_string(wparam) + " ";
  return static_cast<PlatLResult>(wparam) * 2;
}

// Every case runs on both backends: the headless one and SDL2 on its dummy driver.
class PlatWindowTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    PlatLayerSetHeadless(GetParam());
    PlatMsgReset();
    gSeen.clear();
  }
  void TearDown() override {
    // Windows and messages are dropped while the case's backend is still selected; only then does
    // the setting go back.
    PlatMsgReset();
    PlatLayerSetHeadless(false);
  }
  // A shown window of client size w x h at (100, 50).
  static PlatHwnd Shown(PlatWndProc proc, i32 w = 64, i32 h = 48, const char* cls = "PlatWindowTestClass") {
    // Creation takes the outer size, so the frame is added around the wanted client area first.
    // The adjusted left and top may be negative, which is why the size is taken as a difference.
    PlatRect r{0, 0, w, h};
    PlatAdjustWindowRectEx(&r, kStyle, false, 0);
    return PlatWindowCreateEx(cls, "test", kStyle, 0, 100, 50, r.right - r.left, r.bottom - r.top, proc);
  }
  static constexpr u32 kStyle = PLAT_WS_OVERLAPPEDWINDOW & ~PLAT_WS_THICKFRAME;
  vqtest::TempRoot m_root;  // the state folder holds the class lock files
};

TEST_P(PlatWindowTest, MessagesComeInOrderAndTheQuitAfterThem) {
  PlatHwnd w = PlatWindowCreate(RecordingProc);
  ASSERT_NE(w, 0u);
  // Posted first, yet it must be reported only after both user messages are gone.
  PlatPostQuitMessage(3);
  ASSERT_TRUE(PlatPostMessage(w, PLAT_WM_USER, 1, 0));
  ASSERT_TRUE(PlatPostMessage(w, PLAT_WM_USER + 1, 2, 0));

  PlatMsg m{};
  ASSERT_TRUE(PlatPeekMessage(&m, false));  // a look leaves it waiting
  EXPECT_EQ(m.wparam, 1u);
  ASSERT_TRUE(PlatGetMessage(&m));
  EXPECT_EQ(m.message, PLAT_WM_USER);
  // The 2 is RecordingProc's result for wparam 1, handed back through the dispatch.
  EXPECT_EQ(PlatDispatchMessage(&m), 2);
  // This message is taken off the queue but never dispatched, so the log at the end holds only the
  // first one.
  ASSERT_TRUE(PlatPeekMessage(&m, true));
  EXPECT_EQ(m.message, PLAT_WM_USER + 1);
  // False means quit, but the message is still filled in, with the exit code 3 in wparam. Reading
  // it uses it up, so the queue is empty afterwards.
  EXPECT_FALSE(PlatGetMessage(&m));
  EXPECT_EQ(m.message, PLAT_WM_QUIT);
  EXPECT_EQ(m.wparam, 3u);
  EXPECT_FALSE(PlatPeekMessage(&m, false));
  EXPECT_EQ(gSeen, std::to_string(w) + ":1024/1 ");
}

TEST_P(PlatWindowTest, DestroySendsItsTwoMessagesAndDropsWhatIsQueued) {
  PlatHwnd w = PlatWindowCreate(RecordingProc);
  PlatHwnd other = PlatWindowCreate(RecordingProc);
  PlatPostMessage(w, PLAT_WM_USER, 1, 0);
  PlatPostMessage(other, PLAT_WM_USER, 2, 0);
  ASSERT_TRUE(PlatWindowDestroy(w));
  // Messages 2 and 130 are the destroy and the non-client destroy. Both are in the log before any
  // message is fetched, so they are sent directly and not queued.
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
  // A live window with this procedure would return 8; 0 shows that nothing was called.
  EXPECT_EQ(PlatSendMessage(w, PLAT_WM_USER, 4, 0), 0);
  EXPECT_EQ(PlatWindowCreate(nullptr), 0u);
}

TEST_P(PlatWindowTest, DefaultProcedureClosesAndSendCallsAtOnce) {
  PlatHwnd w = PlatWindowCreate(PlatDefWindowProc);
  EXPECT_EQ(PlatSendMessage(w, PLAT_WM_USER, 4, 0), 0);
  EXPECT_TRUE(PlatIsWindow(w));
  // The default procedure answers a close by destroying the window before the send returns.
  PlatSendMessage(w, PLAT_WM_CLOSE, 0, 0);
  EXPECT_FALSE(PlatIsWindow(w));

  PlatHwnd r = PlatWindowCreate(PlatDefWindowProc);
  // The swap returns the procedure that was in place, and the next send already reaches the new
  // one.
  EXPECT_EQ(PlatWindowSetProc(r, RecordingProc), &PlatDefWindowProc);
  EXPECT_EQ(PlatSendMessage(r, PLAT_WM_USER, 4, 0), 8);
}

TEST_P(PlatWindowTest, APostFromAnotherThreadWakesTheWaitingLoop) {
  // A shown window puts the SDL backend's wait on SDL's event queue.
  ASSERT_NE(Shown(RecordingProc), 0u);
  PlatMsg m{};
  std::thread poster([] {
    // The delay lets the main thread get into its wait first, so that the post has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // No window is named, and the message still reaches the main thread's loop: the queue is not
    // private to the posting thread.
    PlatPostMessage(0, PLAT_WM_USER, 9, 0);
    PlatPostQuitMessage(0);
  });
  ASSERT_TRUE(PlatGetMessage(&m));
  EXPECT_EQ(m.wparam, 9u);
  EXPECT_FALSE(PlatGetMessage(&m));
  poster.join();
}

TEST_P(PlatWindowTest, AShownWindowKeepsItsClientSizeAndPlace) {
  PlatHwnd w = Shown(RecordingProc, 64, 48);
  ASSERT_NE(w, 0u);
  PlatRect c{}, r{};
  ASSERT_TRUE(PlatGetClientRect(w, &c));
  EXPECT_EQ(c.right, 64);
  EXPECT_EQ(c.bottom, 48);
  ASSERT_TRUE(PlatGetWindowRect(w, &r));
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);

  // Resized by its window size: the client is what the frame leaves.
  PlatRect want{0, 0, 80, 60};
  PlatAdjustWindowRectEx(&want, kStyle, false, 0);
  ASSERT_TRUE(PlatSetWindowPos(w, 10, 20, want.right - want.left, want.bottom - want.top, PLAT_SWP_NOZORDER));
  ASSERT_TRUE(PlatGetClientRect(w, &c));
  EXPECT_EQ(c.right, 80);
  EXPECT_EQ(c.bottom, 60);
  // With the no-size flag the two zeros are ignored, so the window moves and keeps its width.
  ASSERT_TRUE(PlatSetWindowPos(w, 30, 40, 0, 0, PLAT_SWP_NOSIZE));
  ASSERT_TRUE(PlatGetWindowRect(w, &r));
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right - r.left, want.right - want.left);

  // A popup has no frame.
  PlatRect p{0, 0, 640, 480};
  PlatAdjustWindowRectEx(&p, PLAT_WS_POPUP | PLAT_WS_SYSMENU, false, 0);
  EXPECT_EQ(p.left, 0);
  EXPECT_EQ(p.right, 640);
  EXPECT_EQ(p.bottom, 480);

  PlatRect work{}, screen{}, mon{}, monWork{};
  ASSERT_TRUE(PlatGetWorkArea(&work));
  ASSERT_TRUE(PlatGetDesktopRect(&screen));
  ASSERT_TRUE(PlatGetMonitorRects(w, &mon, &monWork));
  EXPECT_GT(work.right - work.left, 0);
  // The work area may equal the whole screen, so only a larger one is wrong.
  EXPECT_LE(work.bottom - work.top, screen.bottom - screen.top);
  EXPECT_EQ(mon.right, screen.right);
  EXPECT_EQ(monWork.bottom, work.bottom);
  // Zero is the success value of this call.
  EXPECT_EQ(PlatChangeDisplaySettings(800, 600, 8), 0);

  // Calls on a window without a picture or no window fail.
  PlatHwnd bare = PlatWindowCreate(RecordingProc);
  PlatSetLastError(0);
  EXPECT_FALSE(PlatGetClientRect(bare, &c));
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PlatSetWindowPos(0, 0, 0, 10, 10, 0));
  // A width of zero is refused, and the result is the null handle.
  EXPECT_EQ(PlatWindowCreateEx("x", "x", kStyle, 0, 0, 0, 0, 10, RecordingProc), 0u);
}

TEST_P(PlatWindowTest, ShowMinimiseAndTheDefaultMaximise) {
  PlatHwnd w = Shown(PlatDefWindowProc);
  // The result tells whether the window was visible before, not whether the call worked: false on
  // the first show, true on the next call.
  EXPECT_FALSE(PlatShowWindow(w, PLAT_SW_SHOWNORMAL));
  EXPECT_TRUE(PlatShowWindow(w, PLAT_SW_MINIMIZE));
  EXPECT_TRUE(PlatIsIconic(w));
  PlatShowWindow(w, PLAT_SW_RESTORE);
  EXPECT_FALSE(PlatIsIconic(w));
  EXPECT_FALSE(PlatIsZoomed(w));
  PlatSendMessage(w, PLAT_WM_SYSCOMMAND, PLAT_SC_MAXIMIZE, 0);
  EXPECT_TRUE(PlatIsZoomed(w));
  // The command has to be compared without its low four bits, or this value would not be taken for
  // a restore.
  PlatSendMessage(w, PLAT_WM_SYSCOMMAND, PLAT_SC_RESTORE | 0x2, 0);  // low bits are the system's own
  EXPECT_FALSE(PlatIsZoomed(w));
  PlatSendMessage(w, PLAT_WM_SYSCOMMAND, PLAT_SC_MINIMIZE, 0);
  EXPECT_TRUE(PlatIsIconic(w));
  // Unlike the other commands this one only queues a close; the window lives until that message is
  // dispatched below.
  PlatSendMessage(w, PLAT_WM_SYSCOMMAND, PLAT_SC_CLOSE, 0);
  PlatMsg m{};
  ASSERT_TRUE(PlatPeekMessage(&m, true));
  EXPECT_EQ(m.message, PLAT_WM_CLOSE);
  PlatDispatchMessage(&m);
  EXPECT_FALSE(PlatIsWindow(w));
}

TEST_P(PlatWindowTest, TheCursorShowsWhileItsCountIsNotNegative) {
  // The count starts at 0 and each call returns it after the change.
  EXPECT_EQ(PlatShowCursor(false), -1);
  EXPECT_EQ(PlatShowCursor(false), -2);
  EXPECT_EQ(PlatShowCursor(true), -1);
  EXPECT_EQ(PlatShowCursor(true), 0);
  EXPECT_EQ(PlatShowCursor(true), 1);
  PlatMsgReset();
  // The count stood at 1, so -1 rather than 0 shows that the reset put it back to its start.
  EXPECT_EQ(PlatShowCursor(false), -1);
}

TEST_P(PlatWindowTest, AClassIsRegisteredOnceUntilUnregistered) {
  PlatWndClass wc{PLAT_CS_OWNDC, RecordingProc, nullptr, 102, "PlatWindowTestRegistered"};
  ASSERT_TRUE(PlatRegisterClass(&wc));
  PlatWndClass again = wc;
  // Only the icon differs, so that the lookup below can tell which of the two registrations was
  // kept.
  again.iconId = 103;
  EXPECT_FALSE(PlatRegisterClass(&again));
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_CLASS_ALREADY_EXISTS);
  PlatWndClass seen{};
  ASSERT_TRUE(PlatGetClassInfo("PlatWindowTestRegistered", &seen));
  EXPECT_EQ(seen.style, PLAT_CS_OWNDC);
  EXPECT_EQ(seen.iconId, 102u) << "the first registration stands";
  EXPECT_EQ(seen.proc, &RecordingProc);
  ASSERT_TRUE(PlatUnregisterClass("PlatWindowTestRegistered"));
  EXPECT_FALSE(PlatUnregisterClass("PlatWindowTestRegistered"));
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_CLASS_DOES_NOT_EXIST);
  EXPECT_FALSE(PlatGetClassInfo("PlatWindowTestRegistered", &seen));
  PlatWndClass unnamed{0, RecordingProc, nullptr, 0, ""}, noProc{0, nullptr, nullptr, 0, "x"};
  EXPECT_FALSE(PlatRegisterClass(&unnamed));
  EXPECT_FALSE(PlatRegisterClass(&noProc));
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  // The class stays registered when the case ends. The run on the other backend registers the same
  // name, so it counts on the fixture to clear it.
  EXPECT_TRUE(PlatRegisterClass(&again)) << "free again after unregistering";
}

TEST_P(PlatWindowTest, AWindowClassIsFoundHereAndFromAnotherProcess) {
  EXPECT_EQ(PlatFindWindow("PlatWindowTestSingle"), 0u);
  PlatHwnd w = Shown(RecordingProc, 32, 32, "PlatWindowTestSingle");
  ASSERT_NE(w, 0u);
  EXPECT_EQ(PlatFindWindow("PlatWindowTestSingle"), w);
  EXPECT_EQ(PlatFindWindow("PlatWindowTestOther"), 0u);

  // Another process sees the class held while the window lives, and not after.
  auto seenElsewhere = [] {
    // The child starts as a copy of this process, with the parent's window records in it. It
    // leaves through _exit so that the test program's own exit handlers and buffered output do not
    // run twice.
    pid_t pid = fork();
    if (pid == 0) {
      PlatMsgReset();  // the copy forgets the parent's windows; the parent keeps its lock
      // A class held elsewhere is reported as a special handle value, since another process's
      // window cannot be used from here.
      _exit(PlatFindWindow("PlatWindowTestSingle") == PLAT_HWND_OTHER_PROCESS ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_TRUE(seenElsewhere());
  PlatWindowDestroy(w);
  EXPECT_EQ(PlatFindWindow("PlatWindowTestSingle"), 0u);
  EXPECT_FALSE(seenElsewhere());
}

TEST_P(PlatWindowTest, WhileOneProcessHoldsAClassNoOtherMakesAWindowOfIt) {
  PlatHwnd first = Shown(RecordingProc, 32, 32, "PlatWindowTestSingle");
  ASSERT_NE(first, 0u);
  // The same process may make more; the class stays held while any lives.
  PlatHwnd second = Shown(RecordingProc, 32, 32, "PlatWindowTestSingle");
  ASSERT_NE(second, 0u);
  auto otherMakes = [] {
    pid_t pid = fork();
    if (pid == 0) {
      PlatMsgReset();
      PlatSetLastError(0);
      PlatHwnd w = Shown(RecordingProc, 32, 32, "PlatWindowTestSingle");
      // Exit code 0 means the window was made, 1 that it was refused because the class is held,
      // and 2 that it failed for another reason.
      _exit(w != 0 ? 0 : PlatGetLastError() == PLAT_ERROR_ALREADY_EXISTS ? 1 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(otherMakes(), 1);
  PlatWindowDestroy(first);
  EXPECT_EQ(otherMakes(), 1) << "the second window keeps the class";
  PlatWindowDestroy(second);
  // With the last window gone the class is free, so the child can take it.
  EXPECT_EQ(otherMakes(), 0);
}

// Signals reach a forked copy, so the test program keeps its own handlers.
int RunSignalled(int signals) {
  pid_t pid = fork();
  if (pid == 0) {
    PlatMsgReset();
    // The callback leaves a mark in the queue, a user message without a window, which the loop
    // below looks for.
    PlatStopRequestPostsClose([](int) { PlatPostMessage(0, PLAT_WM_USER, 1, 0); });
    // The default procedure is needed here, because it is what turns the close into the window's
    // destruction.
    PlatHwnd w = PlatWindowCreateEx("PlatWindowTestSignal", "test", PLAT_WS_POPUP, 0, 0, 0, 32, 32, PlatDefWindowProc);
    if (!w) _exit(10);
    // The process signals itself: SIGTERM first and, when two are asked for, SIGINT before the
    // loop has handled anything.
    for (int i = 0; i < signals; ++i) kill(getpid(), i == 0 ? SIGTERM : SIGINT);
    // The note's message, then the close, which the default procedure turns
    // into the window's end; a second signal never gets this far.
    bool noted = false;
    PlatMsg m{};
    // At 10 ms a round the loop gives up after about 5 seconds, so a close that never comes ends
    // in code 12 instead of a hang.
    for (int i = 0; i < 500 && PlatIsWindow(w); ++i) {
      if (!PlatWaitMessage(10) || !PlatPeekMessage(&m, true)) continue;
      noted |= m.window == 0 && m.message == PLAT_WM_USER;
      PlatDispatchMessage(&m);
    }
    // Code 11 means the mark was never seen, 12 that the window is still there, and 0 that both
    // parts worked; 10 above means there was no window.
    _exit(!noted ? 11 : PlatIsWindow(w) ? 12 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Adding 100 keeps a death by signal apart from the child's own codes: SIGINT, number 2, becomes
  // 102.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_P(PlatWindowTest, ASignalClosesTheMainWindowAndASecondEndsAtOnce) {
  EXPECT_EQ(RunSignalled(1), 0);
  EXPECT_EQ(RunSignalled(2), 100 + SIGINT);
}

// The parameter goes straight to PlatLayerSetHeadless, so true is the headless backend; the names
// below become the suffixes of the cases.
INSTANTIATE_TEST_SUITE_P(PlatWindowTest, PlatWindowTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Headless" : "Sdl");
                         });

}  // namespace
