// The online client's chat events in the lobby: each event's line and
// colour in the chat pane, the ignore list and filters, joins and leaves
// with the notices, the channel joined, and broken events dropped.
#include <gtest/gtest.h>

#include "LobbyChatFixture.h"

namespace {

using namespace chattest;

// Each test opens the lobby, hands it events and reads back what they left in the chat pane, the
// log, the user list or the requests sent out. Whole events go in through Deliver, while raw bytes
// are pushed onto Sent::status and taken by ChatStatusPoll. Last and Lines look only at the pane,
// which wraps long lines, so a full line is checked against the log instead.
class ChatEvents : public LobbyChat {
 protected:
  // The pane's last line without its colour escapes, and its colour.
  std::string Last() {
    ControlRecord* pane = MultiChatPane();
    const i32 n = VqWinTextBoxGetLineCount(pane);
    // An empty pane has no last row, and n - 1 would ask for row -1.
    if (n == 0) return "";
    std::u16string text = VqWinTextBoxGetCellText(pane, n - 1, 0);
    text.push_back(0);
    // The escapes are removed in place, which leaves the string's own size as it was; the result
    // is therefore read through c_str(), up to the first zero.
    MultiChatStripColour(text.data());
    return Narrow(text.c_str());
  }
  i32 Lines() { return VqWinTextBoxGetLineCount(MultiChatPane()); }
};

TEST_F(ChatEvents, EachEventPrintsItsLineInItsColour) {
  struct Case {
    const char* what;
    u32 id;
    // The character's name stands before the star and the account after it. Talk prints the part
    // before the star, but "*ana" has nothing there and is printed whole.
    const char* name;
    // The literals of the colour case are split after "\xBF" because a hex escape takes every hex
    // digit that follows, and the "c1" would be swallowed.
    std::string text;
    const char* line;  // null: nothing printed
    i32 colour;
  } cases[] = {
      {"talk", 5, "Ana*ana", "hello", "<Ana> hello", 0},
      {"talk of a bare account", 5, "*ana", "hi", "<*ana> hi", 0},
      {"talk with colour escapes", 5, "Ana*ana", "\xC3\xBF" "c1red", "<Ana> red", 0},
      {"talk with bad UTF-8", 5, "Ana*ana", "\xFF" "ok", "<Ana> \xEF\xBF\xBD" "ok", 0},
      {"a whisper from a character", 4, "Bob*acct", "how are you", "Bob (*acct) whispers: how are you", 2},
      {"a whisper from the bare account", 4, "*acct", "hi", "*acct whispers: hi", 2},
      {"a whisper sent", 10, "Bob*acct", "fine", "You whisper to Bob: fine", 2},
      {"an emote", 23, "Ana*ana", "waves", "*Ana waves*", 5},
      {"an emote of a plain name", 23, "guest", "waves", "*guest waves*", 5},
      {"a notice", 6, "", "Server going down", "Server going down", 3},
      {"information", 18, "", "You are in Trade", "You are in Trade", 3},
      {"an error", 19, "", "That user is not logged on", "That user is not logged on", 1},
      {"a full channel", 13, "", "Trade",
       "The channel \"Trade\" is full. If you are having problems using Gatherhall commands, please click the Help "
       "button.", 1},
      {"a restricted channel", 15, "", "Op",
       "The channel \"Op\" is restricted. If you are having problems using Gatherhall commands, please click the "
       "Help button.", 1},
      {"the channel joined", 7, "", "Trade", "You have joined channel: Trade", 5},
      {"no handler", 8, "x", "y", nullptr, 0},
      {"an id past the table", 24, "x", "y", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lobby is opened anew for every case, so no line of an earlier case can pass for this
    // one's.
    Open();
    const i32 before = Lines();
    Deliver({Event(c.id, c.name, c.text)});
    if (!c.line) {
      EXPECT_EQ(Lines(), before);
    } else {
      // A line too wide for the pane is wrapped and Last returns only its final piece, hence the
      // comparison with the end of the line. The log holds the line unwrapped together with its
      // colour number.
      EXPECT_TRUE(std::string(c.line).ends_with(Last())) << Last() << " wraps from " << c.line;
      EXPECT_NE(Log().find("Lobby: chat " + std::to_string(c.colour) + " \"" + c.line + "\""), std::string::npos);
    }
    Close();
  }
}

TEST_F(ChatEvents, AWhisperNamesTheReplyTargetAndTheChannelIsKept) {
  Open();
  // From "Bob*acct" only the account "acct" is kept as the one to reply to.
  Deliver({Event(4, "Bob*acct", "psst"), Event(7, "", "Trade")});
  EXPECT_STREQ(ChatLastWhisperer(), "acct");
  EXPECT_STREQ(ChatCurrentChannel(), "Trade");
  EXPECT_STREQ(launchfields::CurrentChannel(&m_options), "Trade");
  EXPECT_STREQ(launchfields::ReturnChannel(&m_options), "Trade");
  // A second channel moves the current one from Trade to Duels, while the return channel is set by
  // the first join alone.
  Deliver({Event(7, "", "Duels")});
  EXPECT_STREQ(launchfields::CurrentChannel(&m_options), "Duels");
  EXPECT_STREQ(launchfields::ReturnChannel(&m_options), "Trade") << "the first channel stays the one to return to";
  EXPECT_NE(Log().find("Lobby: channel Duels"), std::string::npos);
  // A missing channel is joined with creation allowed.
  Deliver({Event(14, "", "Newplace")});
  EXPECT_EQ(Sent::channels, std::vector<std::string>{"Newplace"});
  EXPECT_EQ(Sent::forced, std::vector<u32>{1});
}

TEST_F(ChatEvents, IgnoredNamesAndFilteredTextsPrintNothing) {
  Open();
  ChatIgnoreList* list = ChatGetIgnoreList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->AddIgnore("Bob*bob"), 1u);
  ASSERT_EQ(list->AddFilter("spam"), 1u);
  const i32 before = Lines();
  // The first three events show that the ignored name silences talk, whisper and emote alike. The
  // fourth comes from a name not ignored and is stopped by "spam" in the middle of its text.
  Deliver({Event(5, "Bob*bob", "hi"), Event(4, "Bob*bob", "hi"), Event(23, "Bob*bob", "waves"),
           Event(5, "Ana*ana", "buy spam now")});
  EXPECT_EQ(Lines(), before);
  EXPECT_STREQ(ChatLastWhisperer(), "") << "an ignored whisper is not a reply target";
  // The same sender gets through with another text, so it was the filter and not the name that
  // stopped the line before.
  Deliver({Event(5, "Ana*ana", "hello")});
  EXPECT_EQ(Last(), "<Ana> hello");
}

TEST_F(ChatEvents, JoinsAndLeavesKeepTheUsersAndTellOnlyWhenAsked) {
  // The command is typed at 300 and entered at 400, so the events delivered before the clock runs
  // on still meet the notices switched off.
  Open(Type(300, "/vqnotify") + Enter(400));
  Deliver({Event(7, "", "Trade"), Event(1, "Ana*ana", ""), Event(1, "Ana*ana", ""),
           Event(2, "Bob*bob", Portrait("VqEX", 4, 0, 1, "Bob"))});
  EXPECT_EQ(ChatUserCount(), 2u) << "a user present twice is one user";
  EXPECT_EQ(Last(), "You have joined channel: Trade") << "notices are off";
  // This carries the clock past the Enter at 400, which turns the notices on.
  RunFor(600);
  ASSERT_EQ(MultiChatNotifications(), 1u);
  // Two users become three with Cid, two without Bob, stay two at the stranger's leave and are
  // three again with *dan.
  Deliver({Event(2, "Cid*cid", Portrait("VqEX", 5, 0, 1, "Cid")), Event(3, "Bob*bob", ""),
           Event(3, "Nobody*nobody", ""), Event(2, "*dan", "CHAT")});
  EXPECT_EQ(ChatUserCount(), 3u) << "a stranger's leave changes nothing";
  const std::vector<std::string> pane = Pane();
  ASSERT_GE(pane.size(), 3u);
  // The last three rows must be exactly these; a line printed for the stranger's leave would stand
  // between the second and the third.
  EXPECT_EQ(pane[pane.size() - 3], "Cid has joined the channel.");
  EXPECT_EQ(pane[pane.size() - 2], "Bob has left the channel.");
  EXPECT_EQ(pane[pane.size() - 1], "*dan has joined the channel.") << "a user without a character by name";
  EXPECT_NE(Log().find("Lobby: users 3"), std::string::npos);
  Deliver({Event(9, "Ana*ana", "", 1u << 5)});
  EXPECT_EQ(ChatUserFind("Ana*ana")->userFlags, 1u << 5) << "a change of the same name is stored";
  Sent::status.push_back({0, Event(9, "Ana*other", "")});
  EXPECT_TRUE(ChatStatusPoll());
  // Joining a channel empties the list of its three users before the new channel's users are
  // reported.
  Deliver({Event(7, "", "Duels")});
  EXPECT_EQ(ChatUserCount(), 0u) << "a new channel starts an empty list";
}

TEST_F(ChatEvents, BrokenEventsAreDroppedAndLongLinesCut) {
  Open();
  const i32 before = Lines();
  struct Case {
    const char* what;
    // An event's bytes are 24 of fixed fields, then the name and the text, each closed by a zero.
    // The cases stop at 10 bytes, inside the name and inside the text.
    std::string bytes;
  } cases[] = {
      {"shorter than its fields", std::string(10, '\0')},
      {"a name without its end", std::string(24, '\0') + std::string(200, 'a')},
      {"a text without its end", std::string(24, '\0') + "Ana*ana" + '\0' + std::string(100, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.bytes;
    // The first byte makes the id 5, a talk event, which would print a line if it were not dropped
    // for its shape.
    bytes[0] = 5;
    Sent::status.push_back({0, bytes});
    // A dropped event still counts as taken from the queue, so polling goes on to the next one.
    EXPECT_TRUE(ChatStatusPoll());
    EXPECT_EQ(Lines(), before);
  }
  EXPECT_NE(Log().find("Lobby: a chat event"), std::string::npos);
  // A talk line over 500 characters is cut at 500, never inside a
  // character: two colour escapes of three characters and "<A> " leave
  // the text 490.
  struct Long {
    // In the second text the emoji needs two UTF-16 units. After 10 units of prefix and 489 of
    // text only one of the 500 is left, so the pair is dropped whole and 489 characters remain.
    std::string text, kept;
  } longs[] = {
      {std::string(600, 'x'), std::string(490, 'x')},
      {std::string(489, 'x') + "\xF0\x9F\x98\x80" + std::string(100, 'y'), std::string(489, 'x')},
  };
  for (const Long& l : longs) {
    // Rows already in the pane are skipped, so only the pieces of this line are joined.
    const std::size_t from = Pane().size();
    ChatEventDispatch(ChatEvent{5, 0, 0, "A*a", l.text.c_str()});
    // The pane wraps the line: its pieces joined, without escapes and blanks.
    const std::vector<std::string> pane = Pane();
    std::u16string joined;
    for (std::size_t i = from; i < pane.size(); ++i) joined += ChatUtf8ToWide(pane[i].c_str(), 600);
    joined.push_back(0);
    MultiChatStripColour(joined.data());
    std::string text = Narrow(joined.c_str());
    // Wrapping can change the blanks, so they are all taken out, and the expected text has none
    // after "<A>" either.
    std::erase(text, ' ');
    EXPECT_EQ(text, "<A>" + l.kept);
  }
}

}  // namespace
