// The lobby's chat layout in the test process over the front end's window,
// with an online client that records what the lobby sends, and input that
// goes the player's way (the layer's script).
#pragma once

#include <string>
#include <vector>

#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "LaunchFixture.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"

namespace chattest {

// What the lobby asked of the online client.
struct Sent {
  static inline std::vector<std::string> lines, channels;
  static inline u32 loggedOn = 1, newsStops = 0;
  static void Reset() {
    lines.clear();
    channels.clear();
    loggedOn = 1;
    newsStops = 0;
  }
  static GhClientInterface Table() {
    GhClientInterface t{};
    t.isConnected = [] { return loggedOn; };
    t.sendChatCommand = [](const char* line) -> u32 {
      lines.push_back(line);
      return 1;
    };
    t.joinChannel = [](const char* channel, u32, u32) -> u32 {
      channels.push_back(channel);
      return 1;
    };
    t.endNews = []() -> u32 { return ++newsStops; };
    return t;
  }
};

inline std::string Narrow(const char16_t* text) {
  char buffer[1200];
  Unicode::toUtf(buffer, text ? text : u"", sizeof(buffer));
  return buffer;
}

// Places on the 800 x 600 screen: the middle of a row's rectangle (rows
// give their bottom edge).
struct Place {
  i32 x, y;
};
inline constexpr Place kSend{67, 460}, kWhisper{147, 460}, kEmote{231, 480}, kWarningOk{400, 436};

class LobbyChat : public launchtest::FrontEnd {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    Sent::Reset();
    PlatMakeDirs(PlatGetFolder(PLAT_FOLDER_CONFIG).c_str());
    ChatCreateIgnoreList();
    m_client = Sent::Table();
    m_options = StartOptions{};
    m_options.comInt = &m_client;
    std::snprintf(m_options.name, sizeof(m_options.name), "Hero");
    std::snprintf(launchfields::Account(&m_options), launchfields::kTextSize, "ana");
    MultiResetForTest();
  }
  void TearDown() override {
    Close();
    ChatFreeIgnoreList();
    FrontEnd::TearDown();
  }
  // The chat layout up (the lobby entered with a channel), over a window
  // whose script is given.
  void Open(const std::string& script = "", bool chat = true) {
    Start(script);
    VqWinStartControls();
    ASSERT_TRUE(StringTableLoad(nullptr, 0));
    MultiBeginForTest(&m_options);
    MultiLoadArt();
    MultiScreenOpen(chat);
    MultiChatHistoryClear();
    ChatUserListReset();
    m_open = true;
  }
  void Close() {
    if (!m_open) return;
    MultiPopupClose();
    MultiScreensDestroy();
    MultiFreeArt();
    StringTableUnload();
    VqWinStopControls();
    Stop();
    m_open = false;
  }
  // The lobby's frames until the test clock has moved ms on.
  static void RunFor(u32 ms) {
    s_until = PlatGetTickCount() + ms;
    VqWinMessageLoop([](u32) {
      MultiChatQueueDrain();
      if (static_cast<i32>(PlatGetTickCount() - s_until) >= 0) VqWinStopMessageLoop();
    });
  }
  // A script line that clicks a place.
  static std::string Click(u32 at, Place p) {
    return "at " + std::to_string(at) + " move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nat " +
           std::to_string(at + 20) + " ldown\nat " + std::to_string(at + 40) + " lup\n";
  }
  static std::string Type(u32 at, const std::string& text) {
    return "at " + std::to_string(at) + " text \"" + text + "\"\n";
  }
  static std::string Enter(u32 at) { return "at " + std::to_string(at) + " key 13\nat " + std::to_string(at + 10) + " keyup 13\n"; }
  static std::string Input() { return MultiChatInput() ? Narrow(VqWinEditBoxGetText(MultiChatInput())) : "-"; }
  // The chat pane's lines.
  static std::vector<std::string> Pane() {
    std::vector<std::string> lines;
    ControlRecord* pane = MultiChatPane();
    for (i32 i = 0; pane && i < VqWinTextBoxGetLineCount(pane); ++i)
      lines.push_back(Narrow(VqWinTextBoxGetCellText(pane, i, 0)));
    return lines;
  }
  static std::string StringOf(u16 id) { return Narrow(StringTableGetString(id)); }

  GhClientInterface m_client{};
  StartOptions m_options{};
  bool m_open = false;
  static inline u32 s_until = 0;
};

}  // namespace chattest
