// The graphics front over the recording renderer: what each wrapper adds, the
// choice by video mode, the start order with its retry, the window and gamma
// settings, frame pacing on a test clock, the settings, and the fatal misuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Platform/PlatMsgBox.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KReg.h"
#include "VqTest.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

using Lines = std::vector<std::string>;
using ::testing::HasSubstr;

// The log goes to standard error as well, where the tests read it.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

const Lines& Log() { return vqgfxtest::RecordingLog(); }

// The front started with the recording renderer in a mode; the recording
// starts empty after the start.
class GfxFront : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kLogToStderr); }
  void TearDown() override {
    if (VqGfxGetWindow()) VqGfxDestroyWindow();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    vqgfxtest::RecordingReset();
    VqGfxSetTimeSource(nullptr, nullptr);
  }
  void Start(VideoMode mode, u32 windowed = 1) {
    vqgfxtest::InstallRenderer(mode, vqgfxtest::RecordingRenderer());
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, PlatDefWindowProc, mode, windowed), 1u);
    vqgfxtest::RecordingClear();
  }
  vqtest::TempRoot m_root;  // the registry the gamma settings are read from
};

TEST_F(GfxFront, EachWrapperAddsOnlyItsOwnStep) {
  Start(6);
  VqGfxSetPerspective(1);
  static PaletteEntry palette[256];
  palette[7] = {1, 2, 3, 0};
  static const u8* tables[72];
  static u8 table5[256];
  tables[5] = table5;
  i32 x = 0, y = 0;
  struct Case {
    const char* what;
    std::function<void()> call;
    Lines expected;
  } cases[] = {
      {"shadow moves right by 2", [] { DrawShadow(nullptr, 10, 20); }, {"DrawShadow null 12 20"}},
      {"rect with right < left", [] { DrawFilledRect(5, 0, 4, 9, 1, 5); }, {}},
      {"rect with bottom < top", [] { DrawFilledRect(0, 9, 4, 8, 1, 5); }, {}},
      {"rect with right = left", [] { DrawFilledRect(5, 0, 5, 9, 1, 5); }, {"DrawFilledRect 5 0 5 9 1 5"}},
      {"alpha rect with right < left", [] { DrawFilledRectAlpha(5, 0, 4, 9, 1, 64); }, {}},
      {"alpha rect with bottom = top", [] { DrawFilledRectAlpha(0, 3, 4, 3, 1, 64); }, {"DrawFilledRectAlpha 0 3 4 3 1 64"}},
      {"no rows", [] { DrawImageRows(nullptr, 1, 2, 3, 0, 5); }, {}},
      {"some rows", [] { DrawImageRows(nullptr, 1, 2, 3, 4, 5); }, {"DrawImageRows null 1 2 3 4 5"}},
      {"palette kept", [] { SetPalette(palette); }, {"SetPalette ptr"}},
      {"null palette: the kept one", [] { SetPalette(nullptr); }, {"SetPalette ptr"}},
      {"gamma kept", [] { SetGamma(120); }, {"SetGamma 120"}},
      {"gamma 0: the kept one", [] { SetGamma(0); }, {"SetGamma 120"}},
      {"tables to the slot", [] { SetColorTables(tables); }, {"SetColorTables ptr"}},
      {"full screen off", [] { SetFullScreen(0); }, {"SetFullScreen 0 -> 0"}},
      {"third argument dropped", [&] { PerspectiveProjectScaled(1, 2, 99, &x, &y, 1); },
       {"PerspectiveProjectScaled 1 2 0 ptr ptr 1 -> 0"}},
      {"centre", [] { PerspectiveSetCenter(100, 200); }, {"PerspectiveSetCenter 100 200"}},
      {"projection", [&] { PerspectiveProject(1, 2, 3, &x, &y); }, {"PerspectiveProject 1 2 3 ptr ptr"}},
      {"format and arguments", [] { DebugPrintf(1, 2, "%d", 5); }, {"DebugPrintf 1 2 ptr ptr"}},
      {"view scale applied", [] { VqGfxViewScaleUp(), VqGfxViewScaleUp(), VqGfxApplyViewScale(); }, {"SetViewScale 320"}},
      {"view scale reset", [] { VqGfxResetViewScale(); }, {"SetViewScale 256"}},
      {"plain image", [] { DrawImage(nullptr, -1, 2, 255, 7, nullptr); }, {"DrawImage null -1 2 255 7 null -> 0"}},
      {"plain tile", [] { DrawTileBlended(nullptr, 3, 4, 200, 2); }, {"DrawTileBlended null 3 4 200 2 -> 0"}},
      {"plain line", [] { DrawLine(0, 1, 2, 3, 4, 255); }, {"DrawLine 0 1 2 3 4 255"}},
      {"plain option", [] { SetOption(10, 0); }, {"SetOption 10 0 -> 0"}},
  };
  for (const Case& c : cases) {
    vqgfxtest::RecordingClear();
    c.call();
    EXPECT_EQ(Log(), c.expected) << c.what;
  }
  EXPECT_EQ(vqgfxtest::MemoryPalette()[7].blue, 3) << "the kept palette went out again";
  EXPECT_EQ(VqGfxGetKeptPalette()[7].green, 2);
  EXPECT_EQ(VqGfxGetDisplaySettings()->gamma, 120u);
  EXPECT_EQ(VqGfxGetBlitColorTables()[5], table5) << "the blitters' store has the tables";
  EXPECT_EQ(VqGfxIsWindowed(), 1u);
  EXPECT_EQ(VqGfxGetViewScale(), 256);
  // The centre is kept for the range check: 50.0 either way in 16.16.
  EXPECT_EQ(VqGfxProjectPointInRange(100 + 50 * 65536, 200 - 50 * 65536), 1u);
  EXPECT_EQ(VqGfxProjectPointInRange(100 + 50 * 65536 + 1, 200), 0u);
  EXPECT_EQ(VqGfxProjectPointInRange(100, 200 - 50 * 65536 - 1), 0u);
}

TEST_F(GfxFront, ModesWithoutARendererAreRefused) {
  vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
  for (VideoMode mode : {0u, 2u, 5u, 7u}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(VqGfxInitialize(nullptr, PlatDefWindowProc, mode, 1), 0u) << mode;
    EXPECT_EQ(VqGfxSelectRenderer(mode), 0u) << mode;
    std::string err = testing::internal::GetCapturedStderr();
    std::string line = "Unsupported video mode - " + std::to_string(mode);
    EXPECT_THAT(err, HasSubstr(line)) << mode;
    EXPECT_EQ(VqGfxIsFullScreen(), 0u);
  }
  EXPECT_EQ(VqGfxSelectRenderer(8), 0u);
  EXPECT_EQ(VqGfxSelectRenderer(1), 1u);
  EXPECT_TRUE(Log().empty()) << "selecting starts nothing";
  EXPECT_EXIT((VqGfxSelectRenderer(7), VqGfxSetCutsceneMode()), testing::ExitedWithCode(255), "")
      << "a refused mode leaves no renderer selected";
  EXPECT_EQ(VqGfxSetCutsceneMode(), 0u);
  EXPECT_EQ(VqGfxClearRenderer(), 1u);
}

TEST_F(GfxFront, StartOrderAndTheRetry) {
  const char* kError1 = "Error 1: Vharune II is unable to proceed.  Unsupported graphics mode.";
  struct Case {
    const char* what;
    u32 windowed, openFailures;
    std::vector<bool> initializeFails;
    u32 result;
    Lines expected;
    bool error1;
  } cases[] = {
      {"windowed", 1, 0, {}, 1, {"SetOption 8 1 -> 0", "Initialize null -> 1", "OpenDisplay ptr ptr -> 1"}, false},
      {"full screen", 0, 0, {}, 1, {"SetOption 8 0 -> 0", "Initialize null -> 1", "OpenDisplay ptr ptr -> 1"}, false},
      {"windowed 2 is not 1", 2, 0, {}, 1, {"SetOption 8 0 -> 0", "Initialize null -> 1", "OpenDisplay ptr ptr -> 1"}, false},
      {"open fails once",
       1, 1, {}, 1,
       {"SetOption 8 1 -> 0", "Initialize null -> 1", "OpenDisplay ptr ptr -> 0", "Initialize null -> 1",
        "OpenDisplay ptr ptr -> 1"},
       false},
      {"open fails twice",
       1, 2, {}, 0,
       {"SetOption 8 1 -> 0", "Initialize null -> 1", "OpenDisplay ptr ptr -> 0", "Initialize null -> 1",
        "OpenDisplay ptr ptr -> 0"},
       false},
      {"initialize fails", 1, 0, {true}, 0, {"SetOption 8 1 -> 0", "Initialize null -> 0"}, true},
      {"initialize fails on the retry",
       1, 1, {false, true}, 0,
       {"SetOption 8 1 -> 0", "Initialize null -> 1", "OpenDisplay ptr ptr -> 0", "Initialize null -> 0"},
       true},
  };
  for (const Case& c : cases) {
    vqgfxtest::InstallRenderer(3, vqgfxtest::RecordingRenderer());
    vqgfxtest::RecordingReset(c.openFailures);
    vqgfxtest::RecordingScriptCalls(0, c.initializeFails);
    testing::internal::CaptureStderr();
    EXPECT_EQ(VqGfxInitialize(nullptr, PlatDefWindowProc, 3, c.windowed), c.result) << c.what;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Log(), c.expected) << c.what;
    EXPECT_EQ(err.find(kError1) != std::string::npos, c.error1) << c.what << "\n" << err;
    EXPECT_EQ(VqGfxIsPerspectiveCapable(), 0u) << "forced off below mode 4";
    VqGfxShutdown();
  }
}

TEST_F(GfxFront, WindowResolutionAndGamma) {
  Start(1);
  ASSERT_EQ(VqGfxCreateWindow(1, 0), 1u);
  PlatHwnd w = VqGfxGetWindow();
  ASSERT_NE(w, 0u);
  std::string win = std::to_string(w);
  EXPECT_EQ(Log(), (Lines{"CreateDisplay " + win + " 0 -> 1", "SetOption 11 100 -> 0", "SetGamma 155"}));

  // The same id without force calls nothing; with force, or another id, it does.
  vqgfxtest::RecordingClear();
  EXPECT_EQ(VqGfxSetResolution(0, 0), 1u);
  EXPECT_TRUE(Log().empty());
  KRegSaveValue("Vharune II", "Contrast", 0, 80);
  KRegSaveValue("Vharune II", "Gamma", 0, 130);
  EXPECT_EQ(VqGfxSetResolution(0, 1), 1u);
  EXPECT_EQ(VqGfxSetResolution(2, 0), 1u);
  EXPECT_EQ(Log(), (Lines{"SetResolution " + win + " 0 -> 1", "SetOption 11 80 -> 0", "SetGamma 130",
                          "SetResolution " + win + " 2 -> 1", "SetOption 11 80 -> 0", "SetGamma 130"}));
  EXPECT_EQ(VqGfxGetResolution(), 2u);
  EXPECT_EQ(VqGfxGetDisplaySettings()->gamma, 130u);
  EXPECT_EQ(VqGfxSetResolutionCentered(1), 1u);
  EXPECT_EQ(VqGfxGetResolution(), 1u);

  vqgfxtest::RecordingClear();
  EXPECT_EQ(VqGfxDestroyWindow(), 1u);
  EXPECT_EQ(VqGfxGetWindow(), 0u);
  EXPECT_EQ(VqGfxShutdown(), 1u);
  EXPECT_EQ(Log(), (Lines{"ReleaseDisplay -> 1", "Shutdown -> 1"}));
  // With no renderer the shut-down is done already, and gamma is only kept.
  EXPECT_EQ(VqGfxShutdown(), 1u);
  SetGamma(77);
  EXPECT_EQ(VqGfxGetDisplaySettings()->gamma, 77u);
  EXPECT_EQ(Log().size(), 2u);

  // Glide's contrast defaults to 0.
  KRegSaveValue("Vharune II", "Contrast", 0, 0xFFFFFFFFu);
  Start(4, 0);
  ASSERT_EQ(VqGfxCreateWindow(0, 0), 1u);
  EXPECT_EQ(Log()[1], "SetOption 11 4294967295 -> 0");
}

// The window's class, style, size and place, the resizes that follow the
// resolution, the system cursor's count and the one-copy check.
TEST_F(GfxFront, TheMainWindowAndItsSizes) {
  // The class is registered before the renderer is chosen, with the style of the mode.
  vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
  struct ClassCase {
    VideoMode mode;
    u32 style;
  } classes[] = {{5, PLAT_CS_OWNDC}, {1, 0}};
  for (const ClassCase& c : classes) {
    VqGfxInitialize(nullptr, PlatDefWindowProc, c.mode, 1);
    PlatWndClass wc{};
    ASSERT_TRUE(PlatGetClassInfo("Vharune II", &wc)) << c.mode;
    EXPECT_EQ(wc.style, c.style) << c.mode;
    EXPECT_EQ(wc.iconId, 102u) << "no expansion here";
    EXPECT_EQ(wc.proc, &PlatDefWindowProc);
  }
  vqgfxtest::RecordingClear();

  int cursorBefore = PlatShowCursor(true) - 1;
  PlatShowCursor(false);
  ASSERT_EQ(VqGfxCreateWindow(1, 0), 1u);
  PlatHwnd w = VqGfxGetWindow();
  EXPECT_EQ(PlatShowCursor(true), cursorBefore) << "hidden once: the count went below 0";
  PlatShowCursor(false);
  PlatRect client{}, rect{}, desk{}, frame{0, 0, 640, 480};
  ASSERT_TRUE(PlatGetClientRect(w, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  PlatAdjustWindowRectEx(&frame, PLAT_WS_OVERLAPPEDWINDOW & ~PLAT_WS_THICKFRAME, false, PLAT_WS_EX_APPWINDOW);
  PlatGetWindowRect(w, &rect);
  PlatGetDesktopRect(&desk);
  i32 fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  EXPECT_EQ(rect.right - rect.left, fw);
  EXPECT_EQ(rect.left, desk.left + (desk.right - desk.left - fw) / 2) << "centred on the screen";
  EXPECT_EQ(rect.top, desk.top + (desk.bottom - desk.top - fh) / 2);
  EXPECT_FALSE(PlatIsIconic(w));

  // A second window of the class is the other copy's: a box, no window.
  std::vector<std::string> boxes;
  PlatSetMessageBoxScript([&](const std::string& text, const std::string& title, u32 style) {
    boxes.push_back(title + ": " + text + " " + std::to_string(style));
    return 0;
  });
  EXPECT_EQ(VqGfxCreateWindow(1, 0), 0u);
  PlatSetMessageBoxScript(nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Vharune II Critical Error: Only one copy of Vharune II may run at a "
                                             "time. " + std::to_string(PLAT_MB_ICONWARNING)}));
  EXPECT_EQ(VqGfxGetWindow(), w);

  // The window follows the resolution; the centred resize also moves it to
  // the middle of the work area.
  ASSERT_EQ(VqGfxSetResolution(1, 0), 1u);
  PlatGetClientRect(w, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  ASSERT_EQ(VqGfxSetResolutionCentered(0), 1u);
  PlatRect work{};
  PlatGetWorkArea(&work);
  PlatGetClientRect(w, &client);
  PlatGetWindowRect(w, &rect);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(rect.left, work.left + (work.right - work.left - fw) / 2);
  EXPECT_EQ(rect.top, work.top + (work.bottom - work.top - fh) / 2);

  // A window made larger than 800 x 600 keeps its size and place.
  ASSERT_TRUE(PlatSetWindowPos(w, 10, 20, 1200, 900, PLAT_SWP_NOZORDER));
  PlatRect big{};
  PlatGetWindowRect(w, &big);
  ASSERT_EQ(VqGfxSetResolution(1, 1), 1u);
  ASSERT_EQ(VqGfxSetResolutionCentered(0), 1u);
  PlatGetWindowRect(w, &rect);
  EXPECT_EQ(rect.left, big.left);
  EXPECT_EQ(rect.top, big.top);
  EXPECT_EQ(rect.right, big.right);
  EXPECT_EQ(rect.bottom, big.bottom);

  // Minimising minimises the window and shows the cursor again.
  VqGfxRequestMinimized(1);
  VqGfxUpdateMinimized();
  EXPECT_TRUE(PlatIsIconic(w));
  EXPECT_EQ(PlatShowCursor(false), cursorBefore - 1);
  PlatShowCursor(true);

  EXPECT_EQ(VqGfxDestroyWindow(), 1u);
  EXPECT_FALSE(PlatIsWindow(w));
  EXPECT_EQ(VqGfxShutdown(), 1u);
  EXPECT_FALSE(PlatGetClassInfo("Vharune II", nullptr)) << "unregistered at shut-down";
}

// Full-screen windows are popups at the screen's corner: Glide's covers at
// least 800 x 600 of the screen, the others take the resolution's size.
TEST_F(GfxFront, FullScreenWindowsSitAtTheCorner) {
  PlatRect desk{};
  PlatGetDesktopRect(&desk);
  i32 sw = desk.right - desk.left, sh = desk.bottom - desk.top;
  struct Case {
    VideoMode mode;
    u32 id;
    i32 width, height;
  } cases[] = {{3, 0, 640, 480}, {3, 1, 800, 600}, {4, 0, std::max(sw, 800), std::max(sh, 600)}};
  for (const Case& c : cases) {
    Start(c.mode, 0);
    ASSERT_EQ(VqGfxCreateWindow(0, c.id), 1u) << c.mode;
    PlatRect rect{}, client{};
    PlatGetWindowRect(VqGfxGetWindow(), &rect);
    PlatGetClientRect(VqGfxGetWindow(), &client);
    EXPECT_EQ(rect.left, 0) << c.mode;
    EXPECT_EQ(rect.top, 0) << c.mode;
    EXPECT_EQ(client.right, c.width) << c.mode << " " << c.id << ": a popup has no frame";
    EXPECT_EQ(client.bottom, c.height) << c.mode << " " << c.id;
    // A full-screen window is not resized with the resolution.
    ASSERT_EQ(VqGfxSetResolution(c.id == 0 ? 1 : 0, 0), 1u);
    PlatGetClientRect(VqGfxGetWindow(), &client);
    EXPECT_EQ(client.right, c.width) << c.mode;
    VqGfxDestroyWindow();
    VqGfxShutdown();
  }
}

TEST_F(GfxFront, ARendererThatCannotAttachIsACriticalError) {
  std::vector<std::string> boxes;
  PlatSetMessageBoxScript([&](const std::string& text, const std::string& title, u32) {
    boxes.push_back(title + ": " + text);
    return 0;
  });
  Start(1);
  EXPECT_EQ(VqGfxCreateWindow(1, 3), 0u);  // the memory renderer knows ids 0-2 only
  EXPECT_EQ(VqGfxGetWindow(), 0u);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(VqGfxShutdown(), 1u);
  PlatSetMessageBoxScript(nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Vharune II Critical Error: Error 21: A critical error has occurred while initializing "
                       "windowed mode."}));
}

// A start that its caller will follow with another mode fails without a
// word: no "Error 1" report, no critical-error box at its shut-down.
TEST_F(GfxFront, AQuietStartThatFailsReportsNothing) {
  std::vector<std::string> boxes;
  PlatSetMessageBoxScript([&](const std::string& text, const std::string& title, u32) {
    boxes.push_back(title + ": " + text);
    return 0;
  });
  VqGfxSetQuietFailures(1);
  vqgfxtest::InstallRenderer(3, vqgfxtest::RecordingRenderer());
  vqgfxtest::RecordingReset(0);
  vqgfxtest::RecordingScriptCalls(0, {true});
  testing::internal::CaptureStderr();
  EXPECT_EQ(VqGfxInitialize(nullptr, PlatDefWindowProc, 3, 0), 0u);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), Not(HasSubstr("Unsupported graphics mode")));
  VqGfxShutdown();
  Start(1);
  EXPECT_EQ(VqGfxCreateWindow(1, 3), 0u);
  EXPECT_EQ(VqGfxShutdown(), 1u);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  // Loud again: the same failures speak.
  VqGfxSetQuietFailures(0);
  Start(1);
  EXPECT_EQ(VqGfxCreateWindow(1, 3), 0u);
  EXPECT_EQ(VqGfxShutdown(), 1u);
  PlatSetMessageBoxScript(nullptr);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(GfxFront, MinimiseIsAppliedBetweenFrames) {
  Start(1);
  ASSERT_EQ(VqGfxCreateWindow(1, 0), 1u);
  std::string win = std::to_string(VqGfxGetWindow());
  EXPECT_EQ(VqGfxIsCursorShown(), 0u) << "hidden over the new window";
  vqgfxtest::RecordingClear();
  VqGfxRequestMinimized(1);
  EXPECT_TRUE(Log().empty()) << "only recorded";
  EXPECT_EQ(VqGfxUpdateMinimized(), 1u);
  EXPECT_EQ(VqGfxUpdateMinimized(), 1u);
  EXPECT_EQ(Log(), (Lines{"SetMinimized " + win + " 0 1"}));
  EXPECT_EQ(VqGfxIsCursorShown(), 1u);
  EXPECT_EQ(BeginScene(0, 0, 0, 0), 0u);

  EXPECT_TRUE(PlatIsIconic(VqGfxGetWindow()));

  // A restore waits while the window is still iconic.
  vqgfxtest::RecordingClear();
  VqGfxRequestMinimized(0);
  EXPECT_EQ(VqGfxUpdateMinimized(), 1u);
  EXPECT_TRUE(Log().empty());
  PlatShowWindow(VqGfxGetWindow(), PLAT_SW_RESTORE);
  EXPECT_EQ(VqGfxUpdateMinimized(), 0u);
  EXPECT_EQ(Log(), (Lines{"SetMinimized " + win + " 0 0", "SetPalette ptr", "SetOption 11 100 -> 0", "SetGamma 155"}));
  EXPECT_EQ(VqGfxIsCursorShown(), 0u);

  // Back from a cutscene: resized by force, or only noted while minimised.
  vqgfxtest::RecordingClear();
  VqGfxRestoreAfterCutscene(0);
  VqGfxRequestMinimized(1);
  VqGfxRestoreAfterCutscene(2);
  EXPECT_EQ(Log(), (Lines{"SetResolution " + win + " 0 -> 1", "SetOption 11 100 -> 0", "SetGamma 155", "SetPalette ptr",
                          "SetMinimized " + win + " 0 1", "SetPalette ptr"}));
  EXPECT_EQ(VqGfxGetResolution(), 2u);

  // The cursor follows the setter only in windowed software modes.
  VqGfxSetCursorHidden(0);
  EXPECT_EQ(VqGfxIsCursorShown(), 1u);
  VqGfxHideWindowsCursor(1);
  EXPECT_EQ(VqGfxIsCursorShown(), 0u);

  // Without a window a request waits.
  VqGfxRequestMinimized(0);
  VqGfxDestroyWindow();
  vqgfxtest::RecordingClear();
  EXPECT_EQ(VqGfxUpdateMinimized(), 1u);
  EXPECT_TRUE(Log().empty());
}

TEST_F(GfxFront, AFailedResizeAfterACutsceneEndsTheProgram) {
  EXPECT_EXIT(
      {
        Start(1);
        VqGfxCreateWindow(1, 0);
        VqGfxRestoreAfterCutscene(3);  // the memory renderer knows ids 0-2 only
      },
      testing::ExitedWithCode(255), "Failed to resize window after cutscenes\\.\\.\\. this is fatal!");
}

// A clock that only moves when told to, and a sleep that moves it by the
// time asked plus the oversleep set for the call.
double gMs = 0.0;
double gOversleep = 0.0;
std::vector<u32> gSleeps;
double TestClock() { return gMs; }
void TestSleep(u32 ms) {
  gSleeps.push_back(ms);
  gMs += ms + gOversleep;
}

TEST_F(GfxFront, FramePacingOnATestClock) {
  Start(1);
  VqGfxSetTimeSource(TestClock, TestSleep);
  gMs = 1000.0;
  gOversleep = 0.0;
  gSleeps.clear();
  VqGfxEndFrame();  // the first frame starts the clock: a full 5 ms
  EXPECT_EQ(gSleeps, (std::vector<u32>{5}));
  EXPECT_EQ(Log(), (Lines{"EndScene -> 1", "PresentFrame -> 1"}));

  struct Step {
    const char* what;
    double gap;        // time since the last frame ended
    double oversleep;  // added to the sleep's own time
    std::vector<u32> sleeps;
  } steps[] = {
      {"1 ms apart", 1.0, 0.0, {4}},
      {"1 ms apart, sleeping half a ms long", 1.0, 0.5, {4}},
      {"7 ms apart: no sleep, the debt kept", 7.0, 0.0, {}},
      {"1 ms apart: the debt paid", 1.0, 0.0, {3}},
      {"5 ms apart", 5.0, 0.0, {}},
      {"a quarter ms apart", 0.25, 0.0, {4}},
      {"then the three quarters carried", 0.0, 0.0, {5}},
  };
  for (const Step& s : steps) {
    gSleeps.clear();
    gMs += s.gap;
    gOversleep = s.oversleep;
    VqGfxEndFrame();
    EXPECT_EQ(gSleeps, s.sleeps) << s.what;
  }

  // Frames that take 0..4 ms each and sleeps that run up to 0.9 ms long
  // still come 5 ms apart on average, and no sleep is longer than 5 ms.
  std::mt19937 rng(4);
  gSleeps.clear();
  double first = gMs;
  for (int n = 0; n < 1000; ++n) {
    gMs += (rng() % 41) / 10.0;
    gOversleep = (rng() % 10) / 10.0;
    VqGfxEndFrame();
  }
  double average = (gMs - first) / 1000.0;
  EXPECT_NEAR(average, 5.0, 0.1);
  for (u32 s : gSleeps) ASSERT_LE(s, 5u);
  EXPECT_GT(gSleeps.size(), 500u);
}

// A start after an earlier one paces its first frame as the first start did,
// and a clock that goes back (a test clock started afresh) costs one frame its
// sleep and nothing more.
TEST_F(GfxFront, FramePacingStartsAfreshAndOutlivesAClockThatWentBack) {
  Start(1);
  VqGfxSetTimeSource(TestClock, TestSleep);
  gMs = 1000.0;
  gOversleep = 0.0;
  VqGfxEndFrame();
  VqGfxShutdown();
  vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
  ASSERT_EQ(VqGfxInitialize(nullptr, PlatDefWindowProc, 1, 1), 1u);
  struct Step {
    const char* what;
    double at;
    std::vector<u32> sleeps;
  } steps[] = {
      {"the first frame of the second start", 9000.0, {5}},
      {"the clock back by far", -1.0e15, {}},
      {"1 ms after it", -1.0e15 + 1.0, {4}},
  };
  for (const Step& s : steps) {
    gSleeps.clear();
    gMs = s.at;
    VqGfxEndFrame();
    EXPECT_EQ(gSleeps, s.sleeps) << s.what;
  }
}

// The front's milliseconds follow a test clock started afresh back to before
// the first reading, as a second session of a program starts its clock again.
TEST(GfxMilliseconds, GoBackWithATestClockStartedAfresh) {
  PlatTestClockEnable(true);
  PlatTestClockAdvanceTo(1000000000);  // past any first reading of this program
  const double late = VqGfxGetMilliseconds();
  PlatTestClockEnable(true);
  const double early = VqGfxGetMilliseconds();
  PlatTestClockEnable(false);
  EXPECT_NEAR(early - late, 1000.0 - 1000000000.0, 1.0);
}

// The same pacing on the layer's test clock: the performance counter and the
// sleeps are the platform's own, and a sleep moves the clock by exactly its time.
TEST_F(GfxFront, FramePacingOnTheLayerTestClock) {
  Start(1);
  PlatTestClockEnable(true);
  VqGfxEndFrame();
  struct Step {
    const char* what;
    u64 gap;    // ms of frame work before the frame ends
    u64 slept;  // ms the clock moved in VqGfxEndFrame
  } steps[] = {
      {"1 ms apart", 1, 4}, {"7 ms apart", 7, 0}, {"2 ms apart", 2, 3}, {"5 ms apart", 5, 0}, {"at once", 0, 5},
  };
  for (const Step& s : steps) {
    PlatTestClockAdvanceTo(PlatTestClockNow() + s.gap);
    u64 before = PlatTestClockNow();
    VqGfxEndFrame();
    EXPECT_EQ(PlatTestClockNow() - before, s.slept) << s.what;
  }
  std::mt19937 rng(9);
  u64 first = PlatTestClockNow();
  u64 longest = 0;
  for (int n = 0; n < 1000; ++n) {
    PlatTestClockAdvanceTo(PlatTestClockNow() + rng() % 5);
    u64 before = PlatTestClockNow();
    VqGfxEndFrame();
    longest = std::max(longest, PlatTestClockNow() - before);
  }
  double average = (PlatTestClockNow() - first) / 1000.0;
  PlatTestClockEnable(false);
  EXPECT_NEAR(average, 5.0, 0.1);
  EXPECT_LE(longest, 5u);
}

TEST_F(GfxFront, Settings) {
  struct Mode {
    VideoMode mode;
    u32 hardware, capableAfterSet;
  } modes[] = {{1, 0, 0}, {3, 0, 0}, {4, 1, 1}, {6, 1, 1}};
  for (const Mode& m : modes) {
    Start(m.mode);
    VqGfxShowCursor();
    VqGfxSetCursorHidden(1);
    EXPECT_EQ(VqGfxIsCursorShown(), m.mode >= 4 ? 1u : 0u) << m.mode;
    EXPECT_EQ(VqGfxGetVideoMode(), m.mode);
    EXPECT_EQ(VqGfxIsHardware(), m.hardware);
    EXPECT_EQ(VqGfxIsHardwareMode(), m.hardware);
    VqGfxSetPerspectiveCapable(1);
    EXPECT_EQ(VqGfxIsPerspectiveCapable(), m.capableAfterSet) << m.mode;
    VqGfxSetPerspective(1);
    EXPECT_EQ(VqGfxIsPerspectiveOn(), m.capableAfterSet) << m.mode;
    VqGfxSetPerspectiveAllowed(0);
    EXPECT_EQ(VqGfxIsPerspectiveOn(), 0u);
    VqGfxSetPerspective(0);
    VqGfxShutdown();
  }
  FrontDisplaySettings* s = VqGfxGetDisplaySettings();
  VqGfxSetLightQuality(0);
  VqGfxToggleLightQuality();
  EXPECT_EQ(VqGfxGetLightQuality(), 1u);
  EXPECT_EQ(s->lightQuality, 1u);
  VqGfxSetBlendedShadows(1);
  VqGfxToggleBlendedShadows();
  EXPECT_EQ(s->blendedShadows, 0u);
  VqGfxTogglePerspective();
  EXPECT_EQ(s->perspectiveOn, 1u);
  s->vsync = 0;
  VqGfxEnableVSync();
  EXPECT_EQ(s->vsync, 1u);
  EXPECT_EQ(VqGfxGetFixedAspect(), 1u);
  VqGfxDisableFixedAspect();
  EXPECT_EQ(VqGfxGetFixedAspect(), 0u);
  VqGfxSetViewShiftMode(2);
  EXPECT_EQ(VqGfxGetViewShiftMode(), 2u);

  // The wanted view scale moves in steps of 32 between 256 and 512.
  Start(6);
  for (int i = 0; i < 20; ++i) VqGfxViewScaleDown();
  for (int i = 0; i < 7; ++i) VqGfxViewScaleUp();
  VqGfxApplyViewScale();
  EXPECT_EQ(VqGfxGetViewScale(), 480);
  VqGfxViewScaleUp();
  VqGfxApplyViewScale();
  EXPECT_EQ(VqGfxGetViewScale(), 512);
  VqGfxViewScaleUp();
  VqGfxApplyViewScale();
  EXPECT_EQ(VqGfxGetViewScale(), 512);

  struct Size {
    u32 id;
    i32 w, h;
  } sizes[] = {{0, 640, 480}, {1, 800, 600}, {2, 800, 600}, {3, 1344, 700}};
  for (const Size& z : sizes) {
    i32 w = 0, h = 0;
    VqGfxGetResolutionSize(z.id, &w, &h);
    EXPECT_EQ(w, z.w);
    EXPECT_EQ(h, z.h);
  }

  // The shade table is the 49 tables from entry 3 last handed over.
  static u8 rows[49][256];
  static const u8* tables[72] = {};
  for (u32 t = 0; t < 49; ++t) {
    rows[t][0] = static_cast<u8>(t);
    tables[3 + t] = rows[t];
  }
  SetColorTables(tables);
  std::vector<u8> shade(12544, 0xEE);
  VqGfxCopyShadeTable(shade.data());
  EXPECT_EQ(shade[0], 0);
  EXPECT_EQ(shade[48 * 256], 48);
  EXPECT_EQ(shade[48 * 256 + 1], 0);
}

TEST_F(GfxFront, MisusesStopTheProgram) {
  i32 x = 0, y = 0;
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"resolution id 4", [&] { VqGfxGetResolutionSize(4, &x, &y); }},
      {"set resolution, no renderer", [] { VqGfxSetResolution(1, 1); }},
      {"centred resolution, no renderer", [] { VqGfxSetResolutionCentered(1); }},
      {"window, no renderer", [] { VqGfxCreateWindow(1, 0); }},
      {"window gone, no renderer", [] { VqGfxDestroyWindow(); }},
      {"cutscene mode, no renderer", [] { VqGfxSetCutsceneMode(); }},
      {"full screen, no renderer", [] { SetFullScreen(1); }},
      {"cutscene, no renderer", [] { PlayCutscene("x", 1, nullptr); }},
      {"cutscene playing, no renderer", [] { IsCutscenePlaying(); }},
      {"video open, no renderer", [] { VideoOpen("x", nullptr, 's'); }},
      {"video frame, no renderer", [] { VideoDrawFrame(nullptr); }},
      {"video close, no renderer", [] { VideoClose(nullptr); }},
      {"screen size, no renderer", [&] { GetScreenSize(&x, &y); }},
      {"perspective centre in mode 1", [this] { Start(1), VqGfxSetPerspective(1), PerspectiveSetCenter(0, 0); }},
      {"projection in mode 1", [&] { Start(1), VqGfxSetPerspective(1), PerspectiveProject(0, 0, 0, &x, &y); }},
      {"scaled projection in mode 3", [&] { Start(3), VqGfxSetPerspective(1), PerspectiveProjectScaled(0, 0, 0, &x, &y, 0); }},
      {"scale reset in mode 1", [this] { Start(1), VqGfxSetPerspective(1), PerspectiveResetScale(); }},
      {"range check in mode 1", [this] { Start(1), VqGfxSetPerspective(1), VqGfxProjectPointInRange(0, 0); }},
      {"perspective off in mode 6", [this] { Start(6), VqGfxSetPerspective(0), PerspectiveSetCenter(0, 0); }},
  };
  for (const Case& c : cases) EXPECT_EXIT(c.call(), testing::ExitedWithCode(255), "") << c.what;
}

}  // namespace
