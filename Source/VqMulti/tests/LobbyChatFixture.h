// The lobby's chat layout in the test process over the front end's window,
// with an online client that records what the lobby sends, and input that
// goes the player's way (the layer's script).
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include <cstring>

#include "LaunchFixture.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "VqMulti/Chat/ChatEvents.h"
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "VqMulti/Chat/ChatUsers.h"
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
  static inline std::vector<u32> forced;
  static inline std::deque<std::pair<u32, std::string>> status;  // {kind, bytes}
  static inline u32 loggedOn = 1, newsStops = 0;
  static void Reset() {
    lines.clear();
    channels.clear();
    forced.clear();
    status.clear();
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
    t.joinChannel = [](const char* channel, u32 force, u32) -> u32 {
      channels.push_back(channel);
      forced.push_back(force);
      return 1;
    };
    t.endNews = []() -> u32 { return ++newsStops; };
    t.getChannelList = [](u32) -> const char* { return "Trade\0Chat\0Lobby\0"; };
    t.popMessage = [](u32* kind, u8* buffer) -> u32 {
      if (status.empty()) return 0;
      const auto [k, bytes] = status.front();
      status.pop_front();
      *kind = k;
      const std::size_t n = bytes.size() < 288 ? bytes.size() : 288;
      std::memcpy(buffer, bytes.data(), n);
      return static_cast<u32>(n);
    };
    return t;
  }
};

inline std::string Narrow(const char16_t* text) {
  char buffer[1200];
  Unicode::toUtf(buffer, text ? text : u"", sizeof(buffer));
  return buffer;
}

// A chat event's bytes as the online client hands them over.
inline std::string Event(u32 id, const std::string& name, const std::string& text, u32 userFlags = 0) {
  std::string bytes(24, '\0');
  for (u32 i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>(id >> (8 * i));
    bytes[4 + i] = static_cast<char>(userFlags >> (8 * i));
  }
  return bytes + name + '\0' + text + '\0';
}

// A user's portrait text: tag, realm, character name and the portrait's bytes.
inline std::string Portrait(const char* tag, u8 charClass, u16 flags, u8 firstComponent = 1,
                            const char* character = "Ana") {
  u8 p[33];
  std::memset(p, 255, sizeof(p));
  PortraitPutPair(p, 0x8080);
  p[2] = firstComponent;
  p[13] = static_cast<u8>(charClass + 1);
  p[25] = 30;
  PortraitPutPair(p + 26, flags);
  PortraitPutPair(p + 28, 0x8080);
  return std::string(tag) + "Europa," + character + "," + std::string(reinterpret_cast<const char*>(p), sizeof(p));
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
    ChatUserListReset();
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
  // The status messages taken as the lobby's frames take them.
  static void Deliver(const std::vector<std::string>& events) {
    for (const std::string& e : events) Sent::status.push_back({0, e});
    while (ChatStatusPoll()) {
    }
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
  // The colour escape of a colour as the pane's lines hold it.
  static std::string Stripless(int colour) { return StringOf(3994) + static_cast<char>('0' + colour); }
  // The middle of a strip slot's figure button (60 x 100 from x 40, bottom 591).
  static Place Slot(u32 slot) { return {70 + 60 * static_cast<i32>(slot), 541}; }

  GhClientInterface m_client{};
  StartOptions m_options{};
  bool m_open = false;
  static inline u32 s_until = 0;
};

}  // namespace chattest
