// The front end in the test process as the program starts it: the harness's
// sample kit as the install folder, its data archives, the window library
// on a headless window with the recording renderer, the test clock, and
// scripted input that enters through the layer as a player's does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KFile.h"
#include "LauncherLog.h"
#include "VqTest.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinState.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace launchtest {

using vqtest::LauncherScreens;

class FrontEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = new vqtest::TempRoot;
    LogSetPrefix("Vq");  // the logs of the run below the suite's root
    LogManagerStart();
    PlatSetInstallFolder(VQ_HARNESS_KIT);
    PlatSetMessageBoxQuiet(true);
    SysFillSystemInfo();
    FileSystemStart(0, 0);
    AsyncDataStart(0);
    ASSERT_EQ(VqWinOpenDataArchives(), 1u);
    // As start-up does: the figures' COF files and graphics.
    ASSERT_EQ(VqWinArchivesOpen(nullptr, nullptr, nullptr), 1u);
  }
  static void TearDownTestSuite() {
    VqWinArchivesClose();
    VqWinCloseDataArchives();
    AsyncDataStop();
    LogManagerStop();
    KFileDestroy();
    delete s_root;
    s_root = nullptr;
  }

  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatTestClockEnable(true);
    m_renderer = *vqgfxtest::RecordingRenderer();
    vqgfxtest::InstallRenderer(1, &m_renderer);
    LogFlush();
    m_logStart = vqtest::GameLogText(s_root->Path()).size();
  }
  void TearDown() override {
    if (m_started) Stop();
    vqgfxtest::ClearRenderers();
    PlatTestClockEnable(false);
    KMsgUnregisterAllWindows();
  }

  // The window afresh, with the script's lines due from its creation on.
  void Start(const std::string& script = "") {
    PlatMsgReset();
    std::vector<PlatInputEvent> events;
    std::string why;
    ASSERT_TRUE(PlatInputParseScript(script.data(), script.size(), &events, &why)) << why;
    PlatInputSetScript(events);
    sgtWindowData = WindowData{};
    gWinLoopRunning = 1;
    gWinAppActive = 1;
    gWinOwnCursor = 0;
    ASSERT_EQ(VqWinStartGraphics(nullptr, 1, 1, 1), 1u);
    ASSERT_EQ(VqWinInit(1, 0), 1u);
    m_started = true;
  }
  void Stop() {
    VqWinShutdown();
    VqGfxShutdown();
    m_started = false;
  }
  // The log lines written since the test began.
  std::string Log() const {
    LogFlush();
    return vqtest::GameLogText(s_root->Path()).substr(m_logStart);
  }
  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  static std::string SaveFolder() { return PlatGetFolder(PLAT_FOLDER_SAVE); }

  static inline vqtest::TempRoot* s_root = nullptr;
  RendererInterface m_renderer{};
  bool m_started = false;
  std::size_t m_logStart = 0;
};

// The front end with the launcher's toolkit up: controls, strings and the
// front-end images, over the window that StartToolkit opens.
class Toolkit : public FrontEnd {
 protected:
  void StartToolkit(const std::string& script = "") {
    Start(script);
    VqWinStartControls();
    ASSERT_TRUE(StringTableLoad(nullptr, 0));
    MenuResourcesLoad();
    m_toolkit = true;
  }
  void TearDown() override {
    if (m_toolkit) {
      MenuClearScreen();
      MenuResourcesFree();
      StringTableUnload();
      VqWinStopControls();
      LaunchSetOnlineClient(nullptr);
      m_toolkit = false;
    }
    FrontEnd::TearDown();
  }
  // Runs the menu loop until the test clock has moved ms on.
  static void RunFor(u32 ms) {
    s_until = PlatGetTickCount() + ms;
    VqWinMessageLoop([](u32) {
      if (static_cast<i32>(PlatGetTickCount() - s_until) >= 0) VqWinStopMessageLoop();
    });
  }
  static inline u32 s_until = 0;
  bool m_toolkit = false;
};

}  // namespace launchtest
