// The window library's side of the main window on the headless layer: the
// window procedure, the handler table, activation, placement, the mouse, and
// screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatJpeg.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KEvt.h"
#include "Tessel/KMsg.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinHandlers.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinState.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace fs = std::filesystem;

namespace {

// Sends messages straight to the window procedure of a headless window and checks what they leave
// behind: a trace of handler calls, the window's size, the cursor and quit state, or picture files
// on disk. The fixture resets the globals shared between tests, opens graphics, then the library,
// then registers the handler table, and closes them in the opposite order. A second fixture builds
// on it with a hand-moved clock, a temporary current folder and a drawn frame. The trace, the
// clock and the frame count stand at file level because the callbacks are plain functions.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// Milliseconds, moved by hand. Time stands still between changes, so two calls in a row see the
// same moment.
u64 gNow = 0;
u64 Now() { return gNow; }

// Each note adds a letter, a number and a space, so one string comparison checks the order, the
// count and the values of the calls together.
std::string gTrace;
u32 KeyNote(ControlRecord*, MSGPARAMS* m) {
  gTrace += "k" + std::to_string(m->wparam) + " ";
  return 1;
}
u32 CharNote(ControlRecord*, MSGPARAMS* m) {
  gTrace += "c" + std::to_string(m->wparam) + " ";
  return 1;
}
// Notes the message where the key notes take wparam, because the message tells which button went
// down.
u32 DownNote(ControlRecord*, MSGPARAMS* m) {
  gTrace += "d" + std::to_string(m->message) + " ";
  return 1;
}

// Returns 77 so that its answer can't be mistaken for the 0 that the window procedure gives for a
// close elsewhere in these tests.
PlatLResult Override(PlatHwnd, u32 message, PlatWParam, PlatLParam) {
  gTrace += "o" + std::to_string(message) + " ";
  return 77;
}

class WinProc : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    SysFillSystemInfo();  // the codec sizes its caches by it
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    sgtWindowData = WindowData{};
    // These globals outlive a test, and a close or a deactivation in an earlier one may have
    // changed them.
    gWinLoopRunning = 1;
    gWinAppActive = 1;
    gWinOwnCursor = 0;
    gTrace.clear();
    gRenderer = *vqgfxtest::RecordingRenderer();
    // The two slots are the modes passed to Start: 1 for windowed, 3 for full screen. The renderer
    // is a member of the fixture, so TearDown clears the slots before it goes away.
    vqgfxtest::InstallRenderer(1, &gRenderer);
    vqgfxtest::InstallRenderer(3, &gRenderer);
    vqgfxtest::RecordingReset();
    VqSoundLoadOptions();
  }
  // Some tests call Stop themselves, so it runs here only while the library is still started.
  void TearDown() override {
    if (VqWinIsStarted()) Stop();
    vqgfxtest::ClearRenderers();
    PlatSetClockSource(nullptr);
    KMsgUnregisterAllWindows();
    KEvtDestroy();
  }
  // Graphics and the library in a mode; the handler table registered.
  void Start(u32 mode, u32 windowed, u32 id) {
    // A failed ASSERT returns from Start alone and the test body goes on, so m_window may still be
    // 0 afterwards.
    ASSERT_EQ(VqWinStartGraphics(nullptr, mode, windowed, 1), 1u);
    ASSERT_EQ(VqWinInit(windowed, id), 1u);
    m_window = VqGfxGetWindow();
    ASSERT_NE(m_window, 0u);
    u32 n = 0;
    const WindowMessageHandler* table = VqWinGetHandlerTable(&n);
    VqWinRegisterHandlerTable(m_window, table, n);
  }
  // Takes down in the reverse order of Start: the handlers come off while the window handle still
  // holds, then the library closes, then graphics. Start can be called again afterwards, as the
  // tests that loop over cases do.
  void Stop() {
    u32 n = 0;
    const WindowMessageHandler* table = VqWinGetHandlerTable(&n);
    if (m_window) VqWinUnregisterHandlerTable(m_window, table, n);
    VqWinShutdown();
    VqGfxShutdown();
    m_window = 0;
  }
  // Calls the procedure directly instead of posting, so the effects can be checked as soon as it
  // returns.
  PlatLResult Send(u32 message, PlatWParam wparam, PlatLParam lparam = 0) {
    return VqWinWindowProc(m_window, message, wparam, lparam);
  }
  RendererInterface gRenderer;
  vqtest::TempRoot m_root;
  PlatHwnd m_window = 0;
};

// ---- window procedure ------------------------------------------------------------------------

TEST_F(WinProc, ServesNothingOutsideItsLifeAndEverythingToAnOverride) {
  // Nothing has been started yet, so the close is answered with 0 and requests no quit. The same
  // is checked again after Stop.
  EXPECT_EQ(VqWinWindowProc(5, PLAT_WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(VqWinIsQuitRequested(), 0u);
  Start(1, 1, 0);
  VqWinSetWindowProcOverride(Override);
  EXPECT_EQ(Send(PLAT_WM_CLOSE, 0), 77);
  EXPECT_EQ(gTrace, "o16 ");
  EXPECT_EQ(VqWinIsQuitRequested(), 0u);
  VqWinSetWindowProcOverride(nullptr);
  Stop();
  EXPECT_EQ(VqWinWindowProc(5, PLAT_WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(VqWinIsQuitRequested(), 0u);
}

u32 gFrames = 0;
// The close is posted, so the running loop has to fetch it from the queue. The equality holds on
// the third frame alone; later frames would not post another.
void CountFrame(u32) {
  if (++gFrames == 3) PlatPostMessage(VqGfxGetWindow(), PLAT_WM_CLOSE, 0, 0);
}

TEST_F(WinProc, ACloseDuringAMenuEndsItsLoopAndLaterLoopsAtOnce) {
  PlatTestClockEnable(true);
  Start(1, 1, 0);
  gFrames = 0;
  VqWinMessageLoop(CountFrame);
  EXPECT_EQ(gFrames, 3u);
  EXPECT_EQ(VqWinIsQuitRequested(), 1u);
  EXPECT_TRUE(PlatIsWindow(m_window));  // the window stays until the library closes it
  // The quit request is still set, so this loop returns without running a frame and the count
  // stays at 3.
  VqWinMessageLoop(CountFrame);
  EXPECT_EQ(gFrames, 3u);
  PlatTestClockEnable(false);
}

TEST_F(WinProc, MaximiseKeepsTheProportionsAndASecondOneRestores) {
  Start(1, 1, 1);  // 800 x 600 on the headless 1920 x 1040 work area
  PlatRect client{}, rect{};
  PlatGetClientRect(m_window, &client);
  ASSERT_EQ(client.right, 800);
  ASSERT_EQ(client.bottom, 600);
  // The system uses the low four bits of a system command for itself, so the command must be
  // recognised with them set.
  EXPECT_EQ(Send(PLAT_WM_SYSCOMMAND, PLAT_SC_MAXIMIZE | 2), 0);
  PlatGetWindowRect(m_window, &rect);
  // The 4:3 shape of 800 x 600 is kept: 1032 x 4 / 3 = 1376. Centred in the work area, that leaves
  // (1920 - 1376) / 2 = 272 on the left and (1040 - 1032) / 2 = 4 above.
  EXPECT_EQ(rect.left, 272);
  EXPECT_EQ(rect.top, 4);
  EXPECT_EQ(rect.right - rect.left, 1376);
  EXPECT_EQ(rect.bottom - rect.top, 1032);
  // The library has sized the window itself, so the system does not count it as maximised.
  EXPECT_FALSE(PlatIsZoomed(m_window));

  Send(PLAT_WM_SYSCOMMAND, PLAT_SC_MAXIMIZE);
  PlatGetClientRect(m_window, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  PlatGetWindowRect(m_window, &rect);
  // Left plus right is twice the centre, so 1920 means the middle of the work area. The tolerance
  // of 1 covers an odd remainder when the free space is halved.
  EXPECT_NEAR(rect.left + rect.right, 1920, 1);  // centred
  EXPECT_NEAR(rect.top + rect.bottom, 1040, 1);

  // Without the fixed aspect the system maximises.
  VqGfxClearFixedAspect();
  Send(PLAT_WM_SYSCOMMAND, PLAT_SC_MAXIMIZE);
  EXPECT_TRUE(PlatIsZoomed(m_window));
}

TEST_F(WinProc, SystemCommandsThatAreSwallowed) {
  // 0xF105 is 0xF100 with low bits set and must be treated alike. 0xF010 depends on the mode: it
  // passes in a window and is swallowed in full screen.
  struct Case {
    u32 windowed, command;
    bool swallowed;
  } cases[] = {{1, 0xF130, true}, {1, 0xF100, true}, {1, 0xF105, true}, {1, 0xF010, false},
               {0, 0xF010, true}, {0, 0xF130, true}, {0, PLAT_SC_MINIMIZE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Start(c.windowed ? 1 : 3, c.windowed, 0);
    BOOL useResult = 0;
    // Starts at 5 so that a 0 afterwards shows that a handler wrote it.
    PlatLResult result = 5;
    // Dispatched directly because useResult, which tells a swallowed command from one passed on,
    // does not come back through the window procedure.
    KMsgDispatch(m_window, PLAT_WM_SYSCOMMAND, c.command, 0, &useResult, &result);
    EXPECT_EQ(useResult != 0, c.swallowed);
    if (c.swallowed) {
      EXPECT_EQ(result, 0);
    }
    Stop();
  }
}

TEST_F(WinProc, DeactivatingFullScreenRequestsMinimiseAndTheMusicVolumeComesBack) {
  for (u32 windowed : {1u, 0u}) {
    SCOPED_TRACE(windowed);
    Start(windowed ? 1 : 3, windowed, 0);
    VqSoundSetMusicVolumeOption(30);
    Send(PLAT_WM_ACTIVATEAPP, 0);
    EXPECT_EQ(VqWinIsAppActive(), 0u);
    // Full screen reports itself minimised after losing activation, while a window stays as it is.
    EXPECT_EQ(VqGfxUpdateMinimized(), windowed ? 0u : 1u);
    // If the second deactivation saved the volume again, 5 would come back at the end instead of
    // 30.
    VqSoundSetMusicVolumeOption(5);
    Send(PLAT_WM_ACTIVATEAPP, 0);  // saved once
    Send(PLAT_WM_ACTIVATEAPP, 1);
    PlatShowWindow(m_window, PLAT_SW_RESTORE);  // the system brings it back
    EXPECT_EQ(VqWinIsAppActive(), 1u);
    EXPECT_EQ(VqGfxUpdateMinimized(), 0u);
    EXPECT_EQ(VqSoundGetMusicVolume(), 30u);
    Stop();
  }
}

TEST_F(WinProc, TheMouseKeepsItsPositionAndTheOwnCursorFollowsItIn) {
  Start(1, 1, 0);
  // The position is packed with x in the low word and y in the high word.
  Send(PLAT_WM_MOUSEMOVE, 0, 300 | 200 << 16);
  i32 x = 0, y = 0;
  VqWinGetMousePosition(&x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(VqWinIsCursorDrawn(), 1u);
  // Both halves are 0xFFFF. Read as signed words they would come out as -1 instead of 65535.
  Send(PLAT_WM_MOUSEMOVE, 0, static_cast<PlatLParam>(0xFFFFFFFFu));  // unsigned words
  VqWinGetMousePosition(&x, &y);
  EXPECT_EQ(x, 65535);
  EXPECT_EQ(y, 65535);
  Send(PLAT_WM_MOUSELEAVE, 0);
  EXPECT_EQ(VqWinIsCursorDrawn(), 0u);
  // Brings the cursor back first, so that the move outside the client area has something to hide.
  Send(PLAT_WM_MOUSEMOVE, 0, 0);
  Send(PLAT_WM_NCMOUSEMOVE, 2);
  EXPECT_EQ(VqWinIsCursorDrawn(), 0u);
  // Under the hardware mode 4 the library's own cursor stays when the mouse leaves.
  Send(PLAT_WM_MOUSEMOVE, 0, 0);
  sgtWindowData.videoMode = 4;
  Send(PLAT_WM_MOUSELEAVE, 0);
  EXPECT_EQ(VqWinIsCursorDrawn(), 1u);
}

TEST_F(WinProc, AResolutionChangeResizesTheWindowAndAFailedOneEndsTheProgram) {
  Start(1, 1, 0);
  EXPECT_EQ(VqWinSetResolution(1), 1u);
  PlatRect client{};
  PlatGetClientRect(m_window, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(sgtWindowData.resolutionId, 1u);
  // Makes the next change of resolution fail. EXPECT_EXIT runs it in a child process, so the exit
  // does not end this one and TearDown still runs.
  vqgfxtest::RecordingScriptCalls(9, {true});
  EXPECT_EXIT(VqWinSetResolution(0), testing::ExitedWithCode(255), "Failed to resize window\\.\\.\\. this is fatal!");
}

// ---- the handler table ---------------------------------------------------------------------------

TEST(WinHandlerTable, TheLibraryTableHas33RowsNoneOfThemRefused) {
  // No fixture here: the 9 below is just a number to register under, and the events are destroyed
  // by hand because no TearDown does it.
  u32 n = 0;
  const WindowMessageHandler* table = VqWinGetHandlerTable(&n);
  ASSERT_EQ(n, 33u);
  // Registering them all on a window neither halts nor leaves anything behind.
  VqWinRegisterHandlerTable(9, table, n);
  VqWinUnregisterHandlerTable(9, table, n);
  KEvtDestroy();
}

TEST_F(WinProc, TheTableBringsOnlyItsKeysToTheControls) {
  Start(1, 1, 0);
  // Taken from the library's allocator, because the library's own sweep of dead controls disposes
  // of it at the end of the test.
  auto* c = static_cast<ControlRecord*>(MEM_ALLOC(sizeof(ControlRecord)));
  *c = ControlRecord{};
  c->eType = VqWIN_BUTTON;
  c->dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  // A control's y is its bottom edge. With y 100 and height 100 it covers 0 to 100, so the click
  // at (10, 10) below lands inside it.
  c->nX = 0;
  c->nY = 100;
  c->nWidth = c->nHeight = 100;
  c->pfKeyDown = KeyNote;
  c->pfChar = CharNote;
  c->pfMouseDown = DownNote;
  VqWinControlRegister(c);
  const u32 reach[] = {PLAT_VK_BACK,   PLAT_VK_LEFT, PLAT_VK_RIGHT, PLAT_VK_HOME,  PLAT_VK_END,
                       PLAT_VK_DELETE, PLAT_VK_UP,   PLAT_VK_DOWN,  PLAT_VK_PRIOR, PLAT_VK_NEXT,
                       PLAT_VK_RETURN, 'R',          'N',           'H',           PLAT_VK_ESCAPE,
                       PLAT_VK_TAB,    PLAT_VK_SPACE, PLAT_VK_F1};
  for (u32 key : reach) {
    gTrace.clear();
    Send(PLAT_WM_KEYDOWN, key);
    EXPECT_EQ(gTrace, "k" + std::to_string(key) + " ") << key;
  }
  for (u32 key : std::vector<u32>{'A', 'M', PLAT_VK_F2, PLAT_VK_INSERT, PLAT_VK_CONTROL, PLAT_VK_SHIFT}) {
    gTrace.clear();
    Send(PLAT_WM_KEYDOWN, key);
    EXPECT_EQ(gTrace, "") << key;
  }
  // The loop above left Ctrl held down. Without this release, the later check that Ctrl is down
  // could pass on the leftover state.
  Send(PLAT_WM_KEYUP, PLAT_VK_CONTROL);
  gTrace.clear();
  Send(PLAT_WM_CHAR, 'q');
  Send(PLAT_WM_RBUTTONDOWN, 0, 10 | 10 << 16);
  // 113 is the character code of q, and 516 is the right button message.
  EXPECT_EQ(gTrace, "c113 d516 ");
  // Ctrl held and let go.
  Send(PLAT_WM_KEYDOWN, PLAT_VK_CONTROL);
  EXPECT_EQ(VqWinIsCtrlDown(), 1u);
  Send(PLAT_WM_KEYUP, PLAT_VK_CONTROL);
  EXPECT_EQ(VqWinIsCtrlDown(), 0u);
  // Off again, the keys reach nobody.
  u32 n = 0;
  const WindowMessageHandler* table = VqWinGetHandlerTable(&n);
  VqWinUnregisterHandlerTable(m_window, table, n);
  gTrace.clear();
  Send(PLAT_WM_KEYDOWN, PLAT_VK_RETURN);
  Send(PLAT_WM_CHAR, 'q');
  EXPECT_EQ(gTrace, "");
  // Registered again because Stop, called from TearDown, unregisters the same table.
  VqWinRegisterHandlerTable(m_window, table, n);
  // Off the list first, then the flags cleared, then the sweep. The pointer must not be used after
  // that.
  VqWinControlUnregister(c);
  c->dwFlags = 0;
  VqWinFreeDeadControls();
}

// ---- screenshots ---------------------------------------------------------------------------------

// A folder of its own as the current folder.
class Screenshot : public WinProc {
 protected:
  void SetUp() override {
    WinProc::SetUp();
    // The current folder belongs to the whole process, so the old one is kept for TearDown to put
    // back.
    m_previous = fs::current_path();
    fs::create_directories(m_root.Path() + "/shots");
    fs::current_path(m_root.Path() + "/shots");
    // With the last screenshot set to 0 below, the clock is far more than a second past it and the
    // first shot is never held back.
    gNow = 100000;
    PlatSetClockSource(Now);
    Start(1, 1, 0);
    sgtWindowData.lastScreenshot = 0;
    // A frame of two colours: red, and a blue square.
    PaletteEntry palette[256] = {};
    palette[1] = PaletteEntry{250, 10, 10, 0};
    palette[2] = PaletteEntry{10, 10, 240, 0};
    SetPalette(palette);
    ASSERT_EQ(BeginScene(0, 0, 0, 0), 1u);
    // Covers the full 640 x 480 frame with colour 1. The square then overwrites 100 to 200 both
    // ways with colour 2.
    GfxRect all{0, 0, 640, 480};
    FillRectSolid(&all, 1);
    GfxRect square{100, 100, 200, 200};
    FillRectSolid(&square, 2);
    gpGfxRenderer->EndScene();
  }
  void TearDown() override {
    // Leaves the temporary folder before the base class takes down the rest and before m_root is
    // destroyed.
    fs::current_path(m_previous);
    WinProc::TearDown();
  }
  // A directory is listed in no fixed order, so the names are sorted to compare with a list. They
  // sort as text: Screenshot1000.jpg would come before Screenshot999.jpg.
  std::vector<std::string> Shots() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path m_previous;
};

TEST_F(Screenshot, OneASecondWithConsecutiveNumbersHoldingTheFrame) {
  Send(PLAT_WM_KEYUP, PLAT_VK_SNAPSHOT);
  // Half a second after the first shot, so the next key does nothing and uses up no number. The
  // one after it comes 1500 ms after the first and gets 002.
  gNow += 500;
  Send(PLAT_WM_KEYUP, PLAT_VK_SNAPSHOT);
  EXPECT_EQ(Shots(), std::vector<std::string>{"Screenshot001.jpg"});
  gNow += 1000;
  Send(PLAT_WM_KEYUP, PLAT_VK_SNAPSHOT);
  EXPECT_EQ(Shots(), (std::vector<std::string>{"Screenshot001.jpg", "Screenshot002.jpg"}));
  std::vector<u8> rgb;
  u32 w = 0, h = 0;
  ASSERT_TRUE(PlatReadJpeg("Screenshot002.jpg", &rgb, &w, &h));
  ASSERT_EQ(w, 640u);
  ASSERT_EQ(h, 480u);
  // JPEG is lossy, so each channel may be off by 8. A pixel takes three bytes, rows from the top:
  // (150, 150) starts at byte (150 x 640 + 150) x 3.
  auto near = [&](u32 x, u32 y, int r, int g, int b) {
    const u8* p = &rgb[(y * w + x) * 3];
    return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
  };
  EXPECT_TRUE(near(10, 10, 250, 10, 10));
  EXPECT_TRUE(near(150, 150, 10, 10, 240));
  EXPECT_TRUE(near(639, 479, 250, 10, 10));
  // Forced, the second is not held back.
  VqWinTakeScreenshotEx(1);
  EXPECT_EQ(Shots().size(), 3u);
}

TEST_F(Screenshot, AFailedReadWritesNothingButCountsForTheSecond) {
  // The read of the frame fails once. The try 500 ms later is refused for time, and the one at
  // 1100 ms succeeds with number 001, so the failure used no number.
  vqgfxtest::RecordingScriptCalls(10, {true});
  VqWinTakeScreenshot();
  gNow += 500;
  VqWinTakeScreenshot();
  EXPECT_TRUE(Shots().empty());
  gNow += 600;
  VqWinTakeScreenshot();
  EXPECT_EQ(Shots(), std::vector<std::string>{"Screenshot001.jpg"});
}

TEST_F(Screenshot, NamesPassOverFilesThatExistAndGrowPast999) {
  const u32 first = VqWinGetScreenshotNumber();
  auto name = [](u32 n) {
    char s[32];
    std::snprintf(s, sizeof(s), "Screenshot%03u.jpg", n);
    return std::string(s);
  };
  // With first at 1, the names 001 and 002 are taken, the shot goes to 003 and the next number is
  // 4.
  vqtest::WriteText(name(first), "x");
  vqtest::WriteText(name(first + 1), "x");
  VqWinTakeScreenshot();
  // The placeholders hold one byte, so a size over 100 shows that a real picture was written.
  EXPECT_TRUE(fs::file_size(name(first + 2)) > 100);
  EXPECT_EQ(VqWinGetScreenshotNumber(), first + 3);
  for (u32 n = first + 3; n <= 999; ++n) vqtest::WriteText(name(n), "x");
  gNow += 1000;
  VqWinTakeScreenshot();
  // The three digits of the format are a minimum width, so 1000 is written out in full.
  EXPECT_TRUE(fs::exists("Screenshot1000.jpg"));
  // A given name that exists is left alone.
  u8 pixel[3] = {1, 2, 3};
  VqWinSaveScreenshot("Screenshot001.jpg", 1, 1, pixel);
  EXPECT_EQ(fs::file_size("Screenshot001.jpg"), 1u);
}

TEST_F(Screenshot, AFileThatCannotBeWrittenIsLoggedAndTheNameSearchEnds) {
  u8 pixel[3] = {1, 2, 3};
  testing::internal::CaptureStderr();
  VqWinSaveScreenshot("missing/shot.jpg", 1, 1, pixel);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Screenshot: missing/shot.jpg could not be written"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists("missing"));

  // Every one of the next 100000 names taken: the search gives up.
  const u32 first = VqWinGetScreenshotNumber();
  // Starting from 1 this takes the names 1 to 100000, the whole range that one search tries. Each
  // file is closed at once, so the open file limit is not reached.
  for (u32 n = first; n < first + 100000; ++n) {
    char s[32];
    std::snprintf(s, sizeof(s), "Screenshot%03u.jpg", n);
    std::FILE* f = std::fopen(s, "w");
    ASSERT_TRUE(f);
    std::fclose(f);
  }
  testing::internal::CaptureStderr();
  VqWinTakeScreenshot();
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Screenshot: no free file name after 100000 tries"), std::string::npos) << err;
  // The number moves past all the names tried even though nothing was saved.
  EXPECT_EQ(VqWinGetScreenshotNumber(), first + 100000);
  for (u32 n = first; n < first + 100000; ++n) {
    char s[32];
    std::snprintf(s, sizeof(s), "Screenshot%03u.jpg", n);
    // Still empty, so the search overwrote none of them.
    EXPECT_EQ(fs::file_size(s), 0u);
    // Stops at the first failure instead of reporting up to 100000 of them.
    if (HasFailure()) break;
  }
}

}  // namespace
