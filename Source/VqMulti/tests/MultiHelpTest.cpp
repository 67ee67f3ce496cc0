// The help pane, the banner's link and the gem button as the player clicks
// them: which paragraphs the pane holds in each layout, what closes it, the
// browser the machine's store names, and the gem's lines and lasting state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "LobbyChatFixture.h"
#include "Platform/PlatRegistry.h"
#include "VqMulti/Src/MultiHelp.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinButton.h"

namespace {

using namespace chattest;

constexpr Place kChatHelp{227, 460}, kRoomHelp{206, 470}, kEnterChat{87, 470}, kHelpOk{719, 417},
    kCreate{593, 459}, kGem{404, 468}, kBanner{400, 39};

std::vector<std::string> Lines(ControlRecord* box) {
  std::vector<std::string> out;
  for (i32 i = 0; box && i < VqWinTextBoxGetLineCount(box); ++i) out.push_back(Narrow(VqWinTextBoxGetCellText(box, i, 0)));
  return out;
}
bool Holds(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

struct Clicks {
  static inline std::vector<std::pair<u32, u32>> ads;
  static inline const char* link = nullptr;
};

class MultiHelp : public LobbyChat {
 protected:
  void SetUp() override {
    LobbyChat::SetUp();
    Clicks::ads.clear();
    Clicks::link = nullptr;
    m_client.queryAdText = [](u32) { return Clicks::link; };
    m_client.clickAd = [](u32 id, u32 failed) -> u32 {
      Clicks::ads.push_back({id, failed});
      return 1;
    };
    MultiGemSetForTest(false, nullptr);
  }
  // The lobby's run starts in the waiting room unless it comes back to a channel.
  void Open(const std::string& script = "", bool chat = true) {
    MultiSetWaitingRoom(chat ? 0 : 1);
    LobbyChat::Open(script, chat);
  }
  void TearDown() override {
    MultiGemSetForTest(false, nullptr);
    LobbyChat::TearDown();
  }
};

// The waiting room's pane holds only the paragraphs for everyone under its
// own title; in the chat layout the chat commands come first, under the chat
// title. OK, or another pane opening, closes it and Quit takes Escape again.
TEST_F(MultiHelp, ThePaneShowsTheLayoutsParagraphsUntilOkOrAnotherPane) {
  struct Case {
    const char* what;
    bool chat;
    std::string script;
    u16 title;
    bool commands;
  } cases[] = {
      {"waiting room", false, Click(300, kRoomHelp), 5308, false},
      {"chat layout", true, Click(300, kChatHelp), 686, true},
      {"waiting room, then chat", false, Click(300, kRoomHelp) + Click(500, kEnterChat) + Click(700, kChatHelp), 686,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.script, c.chat);
    RunFor(1000);
    const std::string command = StringOf(687);
    ASSERT_FALSE(command.empty());
    ASSERT_TRUE(MultiHelpIsOpen());
    std::string title;
    for (const std::string& l : Lines(MultiHelpTitle())) title += (title.empty() ? "" : " ") + l;
    EXPECT_EQ(title, StringOf(c.title)) << "wrapped to the title's width";
    const std::vector<std::string> text = Lines(MultiHelpText());
    EXPECT_EQ(Holds(text, command), c.commands);
    EXPECT_EQ(VqWinGetFocus(), MultiChatInput()) << "the chat input keeps the keyboard";
    EXPECT_FALSE(MultiInfoShown());
    Close();
  }
  std::size_t roomLines = 0, chatLines = 0;
  for (bool chat : {false, true}) {
    Open(Click(300, chat ? kChatHelp : kRoomHelp), chat);
    RunFor(500);
    (chat ? chatLines : roomLines) = Lines(MultiHelpText()).size();
    Close();
  }
  EXPECT_GT(chatLines, roomLines);
  EXPECT_GT(roomLines, 0u);

  struct Closing {
    const char* what;
    std::string script;
  } closings[] = {{"OK", Click(500, kHelpOk)}, {"the create pane", Click(500, kCreate)}};
  for (const Closing& c : closings) {
    SCOPED_TRACE(c.what);
    Open(Click(300, kChatHelp) + c.script);
    RunFor(800);
    EXPECT_FALSE(MultiHelpIsOpen());
    EXPECT_EQ(MultiHelpText(), nullptr);
    Close();
  }
}

// On: the usual line, the rare one when the first draw is 0 mod 1000, and
// "Moooooooo!" when the next two both are. Off: its own line.
TEST_F(MultiHelp, TheGemPrintsItsLineAndTogglesItsLook) {
  struct Case {
    const char* what;
    std::vector<u32> draws;
    u16 line;  // 0: the cow's line
  } cases[] = {
      {"usual", {7, 0, 5}, 5334},
      {"rare", {32000}, 5336},
      {"both further draws", {7, 1000, 0}, 0},
      {"only one further draw", {7, 0, 999}, 5334},
  };
  static std::vector<u32> draws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    draws = c.draws;
    MultiGemSetForTest(false, [] {
      const u32 d = draws.empty() ? 1 : draws.front();
      if (!draws.empty()) draws.erase(draws.begin());
      return d;
    });
    Open(Click(300, kGem));
    RunFor(500);
    EXPECT_TRUE(MultiGemOn());
    EXPECT_TRUE(VqWinButtonIsDown(MultiGemButton()));
    ASSERT_FALSE(Pane().empty());
    const std::string line = c.line ? StringOf(c.line) : "Moooooooo!";
    EXPECT_NE(Pane().back().find(line), std::string::npos) << Pane().back();
    EXPECT_TRUE(draws.empty()) << "every draw the line needs, no more";
    Close();
  }
  Open(Click(300, kGem));
  RunFor(500);
  EXPECT_FALSE(MultiGemOn());
  EXPECT_FALSE(VqWinButtonIsDown(MultiGemButton()));
  ASSERT_FALSE(Pane().empty());
  EXPECT_NE(Pane().back().find(StringOf(5335)), std::string::npos);
  Close();
}

// The gem keeps its state from one lobby run to the next: the button is
// drawn pressed again when chat is entered.
TEST_F(MultiHelp, TheGemStaysOnAcrossLobbyRuns) {
  Open(Click(300, kGem));
  RunFor(500);
  ASSERT_TRUE(MultiGemOn());
  Close();
  MultiResetForTest();
  Open("", false);
  EXPECT_EQ(MultiGemButton(), nullptr) << "no gem in the waiting room";
  Close();
  Open(Click(300, kEnterChat), false);
  RunFor(500);
  ASSERT_NE(MultiGemButton(), nullptr);
  EXPECT_TRUE(MultiGemOn());
  EXPECT_TRUE(VqWinButtonIsDown(MultiGemButton()));
  Close();
}

// The banner's link goes to the browser the machine's store names for HTML
// documents (the desktop's opener when it names none), started without a
// shell with the link as its one last word; only a plain web address goes.
// The service hears of each click and whether it failed. A banner without a
// link does nothing.
TEST_F(MultiHelp, ABannerClickOpensItsLinkInTheStoresBrowser) {
  vqtest::TempDir temp;
  // A recorder in place of a browser: it writes how many words it was given
  // and each word on its own line.
  const std::string record = temp.Path() + "/recorded", bin = temp.Path() + "/bin";
  const std::string recorder = temp.Path() + "/record browser";
  std::filesystem::create_directories(bin);
  const std::string script = "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >\"" + record + ".part\"\n" +
                             "mv \"" + record + ".part\" \"" + record + "\"\n";
  for (const std::string& p : {recorder, bin + "/xdg-open"}) {
    vqtest::WriteText(p, script);
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  }
  const char* oldPath = std::getenv("PATH");
  const std::string path = oldPath ? oldPath : "";
  const std::string web = "http://ads.example/see?a=1&b=$HOME;x", secure = "https://ads.example/";
  struct Case {
    const char* what;
    std::string link;  // empty: the service has none
    const char* htmlClass;  // null: no class in the store
    std::string command;
    std::vector<std::pair<u32, u32>> told;
    bool popup;
    const char* recorded;  // what the recorder wrote; null: it never ran
  } cases[] = {
      {"no link", "", "webpage", "\"" + recorder + "\"", {}, false, nullptr},
      {"the store's browser, one word for the whole link", web, "webpage", "\"" + recorder + "\"", {{AdBannerId(), 0}},
       false, "1\nhttp://ads.example/see?a=1&b=$HOME;x\n"},
      {"https", secure, "webpage", "\"" + recorder + "\"", {{AdBannerId(), 0}}, false, "1\nhttps://ads.example/\n"},
      {"no HTML class: the desktop's opener", web, nullptr, "", {{AdBannerId(), 0}}, false,
       "1\nhttp://ads.example/see?a=1&b=$HOME;x\n"},
      {"no open command: the desktop's opener", secure, "webpage", "", {{AdBannerId(), 0}}, false,
       "1\nhttps://ads.example/\n"},
      {"a browser that is not there", web, "webpage", temp.Path() + "/none", {{AdBannerId(), 1}}, true, nullptr},
      {"a script link", "javascript:alert(1)", "webpage", "\"" + recorder + "\"", {{AdBannerId(), 1}}, true, nullptr},
      {"a local file", "file:///etc/passwd", "webpage", "\"" + recorder + "\"", {{AdBannerId(), 1}}, true, nullptr},
      {"a link with a blank", "http://ads.example/a b", "webpage", "\"" + recorder + "\"", {{AdBannerId(), 1}}, true,
       nullptr},
      {"a link with a control byte", "http://ads.example/\x01", "webpage", "\"" + recorder + "\"", {{AdBannerId(), 1}},
       true, nullptr},
      {"the scheme alone", "http://", "webpage", "\"" + recorder + "\"", {{AdBannerId(), 1}}, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlatRegDeleteKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\webpage\\shell\\open\\command");
    PlatRegDeleteKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.html");
    PlatRegKey* key = nullptr;
    if (c.htmlClass) {
      ASSERT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.html", &key), 0u);
      PlatRegSetValue(key, "", PLAT_REG_SZ, c.htmlClass, static_cast<u32>(std::strlen(c.htmlClass) + 1));
      PlatRegCloseKey(key);
    }
    if (!c.command.empty()) {
      ASSERT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\webpage\\shell\\open\\command", &key),
                0u);
      PlatRegSetValue(key, "", PLAT_REG_SZ, c.command.c_str(), static_cast<u32>(c.command.size() + 1));
      PlatRegCloseKey(key);
    }
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    std::filesystem::remove(record);
    Clicks::ads.clear();
    Clicks::link = c.link.empty() ? nullptr : c.link.c_str();
    Open(Click(300, kBanner));
    RunFor(500);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(Clicks::ads, c.told);
    EXPECT_EQ(Narrow(MultiPopupText()), c.popup ? StringOf(5340) : "");
    for (int i = 0; i < 150 && c.recorded && !std::filesystem::exists(record); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!c.recorded) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(std::filesystem::exists(record) ? vqtest::ReadText(record) : std::string("(never ran)"),
              c.recorded ? c.recorded : "(never ran)");
    Close();
  }
}

}  // namespace
