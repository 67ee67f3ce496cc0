// The lobby's chat commands as the player types them: the table's order and
// prefix matching, the reply and notification toggles, the ignore and filter
// lists, the home channel, and Enter Chat joining the stored channel.
#include <gtest/gtest.h>

#include "LobbyChatFixture.h"
#include "Corbel/Src/FileSystem.h"
#include "Tessel/KReg.h"
#include "VqWin/Src/VqWinComposite.h"

namespace {

using namespace chattest;

// TypeLines opens the lobby and runs it but leaves it open, so a test can read the pane, the log
// and the popup before it calls Close itself.
class MultiCommands : public LobbyChat {
 protected:
  void SetUp() override {
    LobbyChat::SetUp();
    // The stored channel and the last whisperer live outside the fixture object. A value left by
    // an earlier row would change what /home and /r do.
    KRegDeleteValue("Vharune II", "Default Channel", 0);
    ChatSetLastWhisperer("");
  }
  // The lines typed in turn, each with Enter, then the frames they need.
  void TypeLines(const std::vector<std::string>& lines) {
    std::string script;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Line i is typed at 300 + 200i and entered 100 ms later. Two lines are entered at 400 and
      // 600, and the run of 800 ms below leaves 200 ms after the last Enter, whatever the number
      // of lines.
      const u32 at = 300 + static_cast<u32>(i) * 200;
      script += Type(at, lines[i]) + Enter(at + 100);
    }
    Open(script);
    RunFor(400 + static_cast<u32>(lines.size()) * 200);
  }
  // The channel pane's list, read from the open pane's list control.
  static std::vector<std::string> ChannelLines() {
    std::vector<std::string> out;
    ControlRecord* list = MultiChannelList();
    // Without a list control the loop does not start and the result is empty, which the channel
    // pane test reads as a closed pane.
    for (i32 i = 0; list && i < VqWinTextBoxGetLineCount(list); ++i)
      out.push_back(Narrow(VqWinTextBoxGetCellText(list, i, 0)));
    return out;
  }
  // What the lobby printed in colour c, in order.
  std::vector<std::string> Printed(int colour) {
    std::vector<std::string> out;
    const std::string log = Log(), mark = "Lobby: chat " + std::to_string(colour) + " \"";
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
      const std::size_t start = at + mark.size();
      // The text ends at a quote followed by a line break, so a quote inside a printed line does
      // not cut it short.
      out.push_back(log.substr(start, log.find("\"\n", start) - start));
    }
    return out;
  }
};

TEST_F(MultiCommands, TheTableActsInItsOrder) {
  struct Case {
    const char* what;
    const char* whisperer;
    std::vector<std::string> typed;
    std::vector<std::string> sent;
    std::vector<std::string> red;     // colour 1
    std::vector<std::string> notice;  // colour 3
  } cases[] = {
      {"/r with nobody to reply to", "", {"/r hi"}, {}, {"Nobody to reply to!"}, {}},
      {"/r glued to a letter goes to the service", "ana", {"/rx hi"}, {"/rx hi"}, {}, {}},
      {"/r replies to the last whisperer", "ana", {"/r fine"}, {"/w *ana fine"}, {}, {}},
      {"/REPLY in capitals", "ana", {"/REPLY fine thanks"}, {"/w *ana fine thanks"}, {}, {}},
      {"/reply alone shows its usage", "ana", {"/reply"}, {}, {"Correct usage is: /reply (message)"}, {}},
      {"/vqnotify toggles", "", {"/vqnotify", "/vqnotify"}, {},
       {}, {"Player entering/leaving notifications are enabled.", "Player entering/leaving notifications are disabled."}},
      {"/vqnotifyx goes to the service", "", {"/vqnotifyx"}, {"/vqnotifyx"}, {}, {}},
      {"whispers and emotes go unchanged", "", {"/whisper bob hi", "/me waves"}, {"/whisper bob hi", "/me waves"}, {}, {}},
      {"/home without a stored channel", "", {"/home"}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp empties the last whisperer, so it is set anew for each row, before the lines are
    // typed. With "ana" set, "/r fine" goes out as "/w *ana fine".
    ChatSetLastWhisperer(c.whisperer);
    TypeLines(c.typed);
    EXPECT_EQ(Sent::lines, c.sent);
    EXPECT_EQ(Printed(1), c.red);
    EXPECT_EQ(Printed(3), c.notice);
    EXPECT_STREQ(MultiChatHistoryLine(0), c.typed.back().c_str()) << "every command enters the history";
    EXPECT_TRUE(Sent::channels.empty());
    Close();
    // GoogleTest calls SetUp and TearDown once around the whole test body, so the rows renew the
    // fixture by hand. TearDown must come first, and the SetUp after the last row is matched by
    // GoogleTest's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(MultiCommands, TheHomeChannelIsStoredAndJoined) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    std::vector<std::string> joined;
  } cases[] = {
      {"/homechannel stores, /home joins", {"/homechannel Trade", "/home"}, {"Trade"}},
      {"/defaultchannel and /homeward", {"/defaultchannel Duels", "/homeward"}, {"Duels"}},
      {"/home with a name stores it", {"/home Elsewhere", "/home"}, {"Elsewhere"}},
      {"/homechannel alone is /home", {"/home Trade", "/homechannel"}, {"Trade"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TypeLines(c.typed);
    // Storing a name does not join it: "/homechannel Trade" followed by "/home" gives one join,
    // not two. Without a name, /homechannel acts as /home and joins what is stored.
    EXPECT_EQ(Sent::channels, c.joined);
    EXPECT_TRUE(Sent::lines.empty());
    Close();
    TearDown();
    SetUp();
  }
}

TEST_F(MultiCommands, TheIgnoreAndFilterListsAnswerInTheChatPane) {
  ASSERT_TRUE(StringTableLoad(nullptr, 0));
  auto with = [](u16 id, const char* name) {
    char16_t text[520];
    char16_t wide[64];
    Unicode::win2Unicode(wide, name, 64);
    Unicode::sprintf(520, text, StringTableGetString(id), wide);
    return Narrow(text);
  };
  // Each /ignorepersist line (and any line it begins) flips the switch.
  ChatIgnoreList* list = ChatGetIgnoreList();
  ASSERT_NE(list, nullptr);
  // The switch's starting state decides which of the two messages comes first. The two persist
  // lines flip it twice, so the test ends with the setting it found.
  const bool persistent = list->IsPersistent() != 0;
  // Nine lines are typed but eight answers expected, because "/squelch *ana" prints none. The list
  // is built before the string table is unloaded, and it holds copies of the texts.
  const std::vector<std::string> want = {
      with(11171, "bob"), with(11173, "bob"), with(11174, "zed"), StringOf(11175),
      StringOf(11177),    StringOf(11178),    StringOf(persistent ? 11170 : 11169),
      StringOf(persistent ? 11169 : 11170),
  };
  StringTableUnload();
  TypeLines({"/squelch *ana", "/squelch bob", "/unsquelch bob", "/unignore zed", "/filtermsg spam",
             "/unfiltermsg spam", "/unfiltermsg spam", "/ignorepersist", "/ignorepersistent"});
  EXPECT_EQ(Printed(3), want) << "the player's own account is never ignored";
  EXPECT_TRUE(Sent::lines.empty());
  EXPECT_EQ(list->IsPersistent() != 0, persistent);
  EXPECT_EQ(list->IsIgnored("*ana"), 0u);
  EXPECT_EQ(list->IsIgnored("bob"), 0u);
}

TEST_F(MultiCommands, ACommandWithoutTheServiceShowsTheLostPopup) {
  Open(Type(300, "/who") + Enter(400));
  // The log-on is lost after the layout is open but before the Enter at 400, so the command meets
  // it while being sent.
  Sent::loggedOn = 0;
  RunFor(600);
  EXPECT_TRUE(Sent::lines.empty());
  EXPECT_EQ(Narrow(MultiPopupText()), StringOf(5351));
}

TEST_F(MultiCommands, EnterChatJoinsTheStoredChannelOrTheProductsOwn) {
  struct Case {
    const char* stored;
    const char* joined;
  } cases[] = {{nullptr, ""}, {"Trade", "Trade"}};
  // Without a stored channel a join is still expected, with an empty name: the list holds one
  // empty string and is not itself empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    if (c.stored) {
      ASSERT_TRUE(KRegSaveString("Vharune II", "Default Channel", 0, c.stored));
    }
    // The waiting room's Enter Chat (27-147 across, 460-480 down).
    Open("at 300 move 87 470\nat 320 ldown\nat 340 lup\n", false);
    // Open is passed false here and the test sets the waiting room itself, before any frame runs,
    // so that the click from 320 to 340 finds its button.
    MultiSetWaitingRoom(1);
    RunFor(600);
    EXPECT_EQ(Sent::channels, std::vector<std::string>{c.joined});
    EXPECT_EQ(Sent::newsStops, 1u);
    EXPECT_NE(MultiChatInput(), nullptr) << "the chat layout is up";
    Close();
    TearDown();
    SetUp();
  }
}

// The waiting room shows the character's figure at its place, in the
// hardcore stance only for a living hardcore character; Enter Chat takes
// it away.
TEST_F(MultiCommands, TheWaitingRoomShowsTheCharactersFigureUntilChat) {
  constexpr u16 kHardcore = 1u << 2, kDead = 1u << 3;
  struct Case {
    const char* what;
    u8 charClass;
    u16 look;
    bool expansionNeeded;
    u32 set;
  } cases[] = {
      {"a softcore amazon", 0, 0, false, 5},
      {"a living hardcore paladin", 3, kHardcore, false, 1},
      {"a dead hardcore paladin", 3, kHardcore | kDead, false, 5},
      {"a living hardcore druid", 5, kHardcore, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The class, look and components are filled in before MultiSetWaitingRoom, since the figure is
    // read right after that call with no frame between.
    m_options.charClass = c.charClass;
    launchfields::SetLook(&m_options, 10, 0, c.look);
    launchfields::LookComponents(&m_options)[0] = 7;
    Open("at 300 move 87 470\nat 320 ldown\nat 340 lup\n", false);
    MultiSetWaitingRoom(1);
    const VqWinComposite* figure = MultiWaitingRoomFigure();
    ASSERT_NE(figure, nullptr);
    const VqWinCompositeState* s = VqWinCompositeGetState(figure);
    EXPECT_EQ(s->token, c.charClass);
    // Set 1 needs the hardcore bit without the dead bit: look 4 gives 1, look 12 gives 5. The
    // druid row expects 1 only where the expansion is installed, and otherwise 5.
    EXPECT_EQ(s->set, c.expansionNeeded && !SysIsExpansionInstalled() ? 5u : c.set);
    EXPECT_EQ(s->x, 66);
    EXPECT_EQ(s->y, 571);
    EXPECT_EQ(s->components[0], 7);
    // Counted while the figure is up. One composite less after the click shows that the figure
    // itself is gone, not just the pointer to it.
    const u32 before = VqWinCompositeCount();
    RunFor(600);
    EXPECT_EQ(MultiWaitingRoomFigure(), nullptr);
    EXPECT_EQ(VqWinCompositeCount(), before - 1);
    Close();
    TearDown();
    SetUp();
  }
}

// The Channel button's pane: the return channel, the current one and the
// service's list each once; a name typed, or a line pressed twice within
// half a second, joins; an empty name leaves OK off.
TEST_F(MultiCommands, TheChannelPaneListsEachChannelOnceAndJoins) {
  // The rows without a return or current channel show the service's list alone: Trade, Chat,
  // Lobby. With Home and Trade set, these come first and Trade is not repeated, giving Home,
  // Trade, Chat, Lobby. Presses at 400 and 700 are 300 ms apart and join; at 400 and 1000 they are
  // 600 ms apart and do not.
  constexpr Place kChannel{575, 480}, kOk{719, 417}, kFirstLine{480, 206};
  struct Case {
    const char* what;
    const char* back;
    const char* current;
    std::string script;
    std::vector<std::string> listed;
    std::vector<std::string> joined;
  } cases[] = {
      {"a name typed and OK", "Home", "Trade", Click(200, kChannel) + Type(400, "Duels") + Click(500, kOk),
       {"Home", "Trade", "Chat", "Lobby"}, {"Duels"}},
      {"the return channel is the current one", "Trade", "Trade", Click(200, kChannel) + Enter(400),
       {"Trade", "Chat", "Lobby"}, {"Trade"}},
      {"no channel yet; an empty name", "", "",
       Click(200, kChannel) + "at 400 key 8\nat 410 keyup 8\n" + Click(500, kOk) + Enter(600),
       {"Trade", "Chat", "Lobby"}, {}},
      {"a line pressed twice", "", "", Click(200, kChannel) + Click(400, kFirstLine) + Click(700, kFirstLine),
       {"Trade", "Chat", "Lobby"}, {"Trade"}},
      {"a line pressed twice too slowly", "", "",
       Click(200, kChannel) + Click(400, kFirstLine) + Click(1000, kFirstLine), {"Trade", "Chat", "Lobby"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::snprintf(launchfields::ReturnChannel(&m_options), launchfields::kTextSize, "%s", c.back);
    std::snprintf(launchfields::CurrentChannel(&m_options), launchfields::kTextSize, "%s", c.current);
    Open(c.script);
    // The event carrying the current channel's name is delivered before the frames run, so it is
    // known when the click at 200 opens the pane.
    if (c.current[0]) Deliver({Event(7, "", c.current)});
    // Stops between the click at 200 and the first action in the pane at 400, so the list is read
    // before a join can close it. The second run reaches 1300, past the last press at 1000.
    RunFor(300);
    ASSERT_NE(Log().find("Lobby: channel pane"), std::string::npos);
    EXPECT_EQ(ChannelLines(), c.listed);
    RunFor(1000);
    EXPECT_EQ(Sent::channels, c.joined);
    EXPECT_EQ(!ChannelLines().empty(), c.joined.empty()) << "a join closes the pane";
    Close();
    TearDown();
    SetUp();
  }
}

}  // namespace
