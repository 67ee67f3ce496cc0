// The connecting popup and the update's download screen, on the layer's
// clock and over a client the test plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "LaunchFixture.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/Service.h"
#include "VqLaunch/Src/ServiceProgress.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"

namespace {

// The played client's lambdas capture nothing and read their answers from these globals. Begin
// puts them back for each test, since a test leaves its own values behind.
u32 gPhase = 0;
u32 gPercent = 102;
u32 gDownloadCancels = 0;
u32 gConnectFrames = 0;

GhClientInterface Client() {
  GhClientInterface t{};
  t.connect = []() -> u32 { return 1; };
  t.disconnect = []() -> u32 { return 1; };
  t.getConnectPhase = [](u32* phase) -> u32 {
    *phase = gPhase;
    // The phase is handed out before the countdown, so with gPhase 3 and gConnectFrames 4 three
    // polls return 3, the fourth still writes 3 but returns 0, and later ones give 0 in both. A
    // count of 0 never ends the sequence, which leaves the end to a cancel.
    if (gConnectFrames && --gConnectFrames == 0) gPhase = 0;
    return gPhase;
  };
  t.isConnected = []() -> u32 { return 0; };
  t.getDownloadProgress = []() -> u32 { return gPercent; };
  t.cancelDownloads = []() { ++gDownloadCancels; };
  return t;
}

// A null or non-text control gives an empty string instead of being left out, so positions in
// Texts match the control indexes; the popup checks at 2, 3 and 4 rely on that.
std::u16string TextOf(ControlRecord* c) {
  if (!c || c->eType != VqWIN_TEXTBOX) return u"";
  std::u16string all;
  for (i32 i = 0; i < VqWinTextBoxGetLineCount(c); ++i)
    if (const char16_t* t = VqWinTextBoxGetCellText(c, i, 0)) all += t;
  return all;
}

std::vector<std::u16string> Texts(ControlRecord* (*at)(u32), u32 count) {
  std::vector<std::u16string> out;
  for (u32 i = 0; i < count; ++i) out.push_back(TextOf(at(i)));
  return out;
}

class ServiceProgress : public launchtest::Toolkit {
 protected:
  // The window afresh with the input that comes to it, as a player's does,
  // and the launcher's toolkit over the played client.
  void Begin(const std::string& script = "") {
    StartToolkit(script);
    gPhase = 0, gPercent = 102, gDownloadCancels = 0, gConnectFrames = 0;
    m_client = Client();
    // The options are cleared before the client is set, as the other order would drop the pointer.
    // The table it points to is a fixture member and so outlasts TearDown.
    m_options = StartOptions{};
    m_options.comInt = &m_client;
    ServiceResetForTest();
    ServiceClientAcquire(&m_options);
  }
  void TearDown() override {
    ServiceResetForTest();
    Toolkit::TearDown();
  }
  static std::u16string S(u16 id) { return StringTableGetString(id); }
  // The popup's title, stage and dots.
  static std::vector<std::u16string> Popup() { return Texts(MenuPopupControl, MenuPopupControlCount()); }
  GhClientInterface m_client{};
  StartOptions m_options{};
};

TEST_F(ServiceProgress, TheConnectingPopupNamesItsStageAndItsDotsStartAgainAfterFiveSeconds) {
  Begin();
  // Stage texts follow the phase from 5171 on, so phase 4 gives 5175. Past 6 the line is empty: 7
  // would otherwise land on 5178, a text of the download screen.
  const struct {
    u32 phase;
    std::u16string stage;
  } stages[] = {{0, S(5171)}, {1, S(5172)}, {4, S(5175)}, {6, S(5177)}, {7, u""}, {0xFFFFFFFFu, u""}};
  const u64 start = PlatTestClockNow();
  ServiceConnectPopupOpen();
  for (const auto& c : stages) {
    SCOPED_TRACE(c.phase);
    gPhase = c.phase;
    ServiceConnectPopupUpdate();
    const std::vector<std::u16string> texts = Popup();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[2], S(5171)) << "the title";
    EXPECT_EQ(texts[3], c.stage);
  }
  // A dot is added every 250 ms and the row starts again at 5000: 4999 / 250 + 1 = 20 dots, then
  // 1. The times rise because the clock is moved forward through them.
  const struct {
    u32 at;
    u32 dots;
  } times[] = {{0, 1}, {249, 1}, {250, 2}, {4999, 20}, {5000, 1}, {5250, 2}};
  for (const auto& t : times) {
    SCOPED_TRACE(t.at);
    PlatTestClockAdvanceTo(start + t.at);
    ServiceConnectPopupUpdate();
    EXPECT_EQ(Popup()[4], std::u16string(t.dots, u'.'));
    EXPECT_EQ(ServiceConnectDots(t.at), t.dots);
  }
  EXPECT_NE(Log().find("Launcher: screen connecting"), std::string::npos);
}

TEST_F(ServiceProgress, TheConnectWaitShowsThePopupAndItsCancelStopsTheConnect) {
  // Escape presses the popup's cancel: the connect ends as cancelled.
  Begin("at 300 key 27\n");
  // With no frames to count down the phase stays at 2, so the Escape has to end this connect.
  gPhase = 2;
  EXPECT_FALSE(ServiceConnect());
  EXPECT_TRUE(ServiceConnectWasCancelled());
  EXPECT_NE(Log().find("Launcher: screen connecting"), std::string::npos);
  // A connect that runs a few frames leaves its popup as it ends.
  ServiceConnectCancelledClear();
  gPhase = 3;
  gConnectFrames = 4;
  ServiceConnect();
  EXPECT_FALSE(ServiceConnectWasCancelled());
}

TEST_F(ServiceProgress, TheDownloadScreenShowsAtMostAHundredPercentAndTheBallsFrame) {
  // 49 lies in the second quarter and 50 opens the third. 100 stays on the last frame, 3, where a
  // plain 100 * 4 / 100 would give 4, and 140 is shown just as 100 is.
  const struct {
    u32 percent;
    const char16_t* shown;
    i32 frame;  // of the kit's four-frame ball
  } cases[] = {{0, u"0%", 0}, {49, u"49%", 1}, {50, u"50%", 2}, {100, u"100%", 3}, {140, u"100%", 3}};
  Begin();
  gPercent = 0;
  UpdateDownloadOpen();
  ControlRecord* ball = nullptr;
  for (u32 i = 0; i < MenuScreenControlCount(); ++i)
    if (MenuScreenControl(i)->eType == VqWIN_IMAGE && VqWinImageGetFrameCount(MenuScreenControl(i)) == 4)
      ball = MenuScreenControl(i);
  ASSERT_NE(ball, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    gPercent = c.percent;
    UpdateDownloadStep();
    const std::vector<std::u16string> texts = Texts(MenuScreenControl, MenuScreenControlCount());
    // Whole texts are compared, so "50%" cannot pass for "0%".
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::u16string(c.shown)), texts.end());
    EXPECT_EQ(reinterpret_cast<WinImageRecord*>(ball)->nFirstFrame, c.frame);
  }
  const std::vector<std::u16string> texts = Texts(MenuScreenControl, MenuScreenControlCount());
  EXPECT_NE(std::find(texts.begin(), texts.end(), S(5178)), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), S(5179)), texts.end());
  EXPECT_EQ(UpdateDownloadBallFrame(140, 0), 0u) << "a ball without frames";
}

TEST_F(ServiceProgress, CancellingTheUpdatesDownloadAlwaysLandsOnTheMainMenu) {
  Begin("at 400 key 27\n");
  gPercent = 30;
  const std::size_t since = Log().size();
  EXPECT_FALSE(ServiceConnect());
  const std::string log = Log().substr(since);
  const std::size_t download = log.find("Launcher: screen download");
  ASSERT_NE(download, std::string::npos) << log;
  // The search starts at the download line, so a main menu opened before it would not count.
  EXPECT_NE(log.find("Launcher: screen main-menu", download), std::string::npos) << log;
  EXPECT_EQ(gDownloadCancels, 1u);
  EXPECT_TRUE(DownloadAbandoned());
  // The client still reports 30 here, so it is the abandoned mark that ends the wait; once that is
  // cleared, 50 keeps waiting and 101 ends it.
  EXPECT_TRUE(DownloadWaitStep()) << "an abandoned download ends the terms wait";
  DownloadAbandonedClear();
  gPercent = 50;
  EXPECT_FALSE(DownloadWaitStep());
  gPercent = 101;
  EXPECT_TRUE(DownloadWaitStep());
}

}  // namespace
