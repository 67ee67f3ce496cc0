// The lobby's chat input and chat pane: typed lines screened and sent, the
// whisper wrapping, the emote's pause, the password guard, the input's keys
// and command history, the queue from another thread with the news, and the
// colour escapes of received text.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "LobbyChatFixture.h"
#include "Tessel/KStr.h"

namespace {

using namespace chattest;

// The tests here share one pattern: a script of timed input goes to Open, RunFor moves the frames
// past the scripted times, and the results are read from Sent, the input line, the pane or the
// popup text. A check between two RunFor calls has to fall between the scripted times it
// separates, so changing a time in a script means checking the sums of the runs after it.
class MultiChat : public LobbyChat {};

TEST_F(MultiChat, TypedLinesAreScreenedThenSentOrWhispered) {
  struct Case {
    const char* what;
    const char* typed;
    Place button;  // {0, 0}: Enter
    const char* selected;
    u32 loggedOn;
    std::vector<std::string> sent;
    const char* inputAfter;
  } cases[] = {
      {"a line with Enter", "hello", {0, 0}, nullptr, 1, {"hello"}, ""},
      {"spaces with Enter are dropped", "   ", {0, 0}, nullptr, 1, {}, ""},
      {"spaces with Send go out", "   ", kSend, nullptr, 1, {"   "}, ""},
      {"Whisper is off without a selected user", "hi", kWhisper, nullptr, 1, {}, "hi"},
      {"a whispered command goes unchanged", "/w bob x", kWhisper, "Bob*bob", 1, {"/w bob x"}, ""},
      {"a whisper to a character", "how are you", kWhisper, "Ana*ana", 1, {"/whisper *ana how are you"}, ""},
      {"a whisper to a bare account", "yo", kWhisper, "*ana", 1, {"/whisper *ana yo"}, ""},
      {"a whisper to a plain name", "yo", kWhisper, "guest", 1, {"/whisper *guest yo"}, ""},
      {"no longer logged on", "hello", {0, 0}, nullptr, 0, {}, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order of the times matters: the user in the first slot is clicked at 200, the text typed
    // at 300 and the line sent at 400, so the selection already stands when the line goes out. The
    // user is added after Open but before the first frame runs, so the slot is filled when the
    // click comes.
    const std::string script = (c.selected ? Click(200, Slot(0)) : "") + Type(300, c.typed) +
                               (c.button.x ? Click(400, c.button) : Enter(400));
    Open(script);
    if (c.selected) ChatUserAdd(c.selected, "", 0);
    // Set only after Open, so the layout comes up first and the lost log-on is met when the line
    // is sent. That row expects nothing sent, the typed text kept and string 5351 in the popup.
    Sent::loggedOn = c.loggedOn;
    RunFor(700);
    EXPECT_EQ(Sent::lines, c.sent);
    EXPECT_EQ(Input(), c.inputAfter);
    EXPECT_EQ(Narrow(MultiPopupText()), c.loggedOn ? "" : StringOf(5351));
    Close();
    // The rows compare the whole of Sent::lines, so a line left from this row would fail the next
    // one.
    Sent::Reset();
  }
  // A whisper or a command sent without a selected user goes unchanged.
  Open();
  // Called directly because the Whisper button cannot reach this case: the table shows it off
  // while no user is selected.
  EXPECT_TRUE(MultiChatSend("psst", true));
  EXPECT_EQ(Sent::lines, std::vector<std::string>{"psst"});
  Close();
  // The player's own talk is echoed into the pane under the player's
  // character name, in the talk colours.
  Open(Type(300, "hello") + Enter(400));
  RunFor(600);
  const std::vector<std::string> pane = Pane();
  ASSERT_FALSE(pane.empty());
  EXPECT_EQ(pane.back(), Stripless(4) + "<Hero> " + Stripless(0) + "hello");
}

TEST_F(MultiChat, ASecondEmoteWithinASecondIsIgnored) {
  // The first emote goes out at 400 and the one at 700 is dropped. The click at 1500 is 1100 ms
  // after the first but only 800 ms after the dropped one, so a dropped emote must not restart the
  // pause. It types nothing new and sends the line that the early click left behind.
  Open(Type(300, "waves") + Click(400, kEmote) + Type(600, "waves") + Click(700, kEmote) + Click(1500, kEmote));
  RunFor(1000);
  EXPECT_EQ(Sent::lines, std::vector<std::string>{"/me waves"});
  EXPECT_EQ(Input(), "waves") << "the early emote leaves its line";
  RunFor(800);
  EXPECT_EQ(Sent::lines, (std::vector<std::string>{"/me waves", "/me waves"}));
}

TEST_F(MultiChat, ThePasswordIsCaughtOnlyAsAWholeWord) {
  struct Case {
    const char* line;
    const char* password;
    bool caught;
  } cases[] = {
      {"my secret", "secret", true},       {"secret", "secret", true},
      {"(secret).", "secret", true},       {"MY SECRET IS OUT", "secret", true},
      {"mysecret", "secret", false},       {"secret1", "secret", false},
      {"2secret", "secret", false},        {"secre", "secret", false},
      {"a path a\\b here", "a/b", true},   {"no password", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const u32 length = static_cast<u32>(std::strlen(c.password));
    // The check is given a folded hash and a length, not the password's text. Folding makes MY
    // SECRET match secret and a\b match a/b. A letter or digit right before or after the match
    // rules it out, brackets and a full stop do not, and length 0 matches nothing.
    EXPECT_EQ(MultiChatContainsPassword(c.line, KStrHashFolded(c.password), length), c.caught);
  }
  // On the player's road: the warning comes, nothing goes out, and its OK
  // leaves the input empty.
  launchfields::SetPasswordHash(&m_options, KStrHashFolded("secret"));
  // The length must agree with the hash set above: "secret" has 6 characters.
  launchfields::SetPasswordLength(&m_options, 6);
  // This run ends at 600 with the warning still up, so its text can be read. The second run
  // repeats the line and presses OK at 800.
  Open(Type(300, "my secret is out") + Enter(400));
  RunFor(600);
  EXPECT_EQ(Narrow(MultiPopupText()), StringOf(11064));
  EXPECT_STREQ(MultiChatOutgoing(), "");
  Close();
  Open(Type(300, "my secret is out") + Enter(400) + Click(800, kWarningOk));
  RunFor(1100);
  EXPECT_TRUE(Sent::lines.empty());
  EXPECT_EQ(Narrow(MultiPopupText()), "");
  EXPECT_EQ(Input(), "");
}

TEST_F(MultiChat, CtrlNInsertsTheSelectedNameAndTabRecallsTheCommands) {
  // Ctrl (17) is held from 500 to 530 around the press of N (78), after "hi " has been typed at
  // 300.
  const std::string ctrlN = "at 500 key 17\nat 510 key 78\nat 520 keyup 78\nat 530 keyup 17\n";
  struct Case {
    const char* selected;
    const char* want;
  } cases[] = {{"Ana*ana", "hi Ana"}, {"*ana", "hi *ana"}, {"guest", "hi guest"}, {nullptr, "hi "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected ? c.selected : "none");
    Open((c.selected ? Click(200, Slot(0)) : "") + Type(300, "hi ") + ctrlN);
    if (c.selected) ChatUserAdd(c.selected, "", 0);
    RunFor(700);
    EXPECT_EQ(Input(), c.want);
    Close();
  }
  // Tab on an empty history does nothing; eleven commands keep the newest ten.
  std::string script = "at 200 key 9\nat 210 keyup 9\n";
  // The commands /c0 to /c10 are typed from 300 to 1300, each with its Enter 50 ms later. Ten
  // places hold /c10 down to /c1, so /c0 falls out.
  for (u32 i = 0; i < 11; ++i) script += Type(300 + i * 100, "/c" + std::to_string(i)) + Enter(350 + i * 100);
  script += Type(1500, "talk") + Enter(1550);
  script += "at 1900 key 9\nat 1910 keyup 9\nat 2100 key 9\nat 2110 keyup 9\n";
  Open(script);
  // The runs stop at 250, 1750, 1950 and 2150: after the Tab on the empty history, after all
  // typing, and after each of the two later Tabs, which step from the newest command to the one
  // before it.
  RunFor(250);
  EXPECT_EQ(Input(), "");
  RunFor(1500);
  EXPECT_EQ(MultiChatHistoryCount(), 10u);
  EXPECT_STREQ(MultiChatHistoryLine(0), "/c10");
  EXPECT_STREQ(MultiChatHistoryLine(9), "/c1") << "the oldest is dropped";
  RunFor(200);
  EXPECT_EQ(Input(), "/c10") << "talk does not enter the history";
  RunFor(200);
  EXPECT_EQ(Input(), "/c9");
}

TEST_F(MultiChat, QueuedLinesAndTheNewsReachThePaneInOrder) {
  Open();
  std::thread news([] {
    MultiNewsItem(0, "never shown");
    // 86400 * 365 seconds after the start of 1970 is the first day of 1971, which the date line
    // must show. This item makes all four pane lines: date, "first", "second" and a blank one. The
    // item with time 0 adds none, and the one without text leaves only a log line.
    MultiNewsItem(86400 * 365, "first\nsecond");
    MultiNewsItem(86400, nullptr);
  });
  // The thread is joined before the drain, so all its items are queued by then and the pane's
  // contents do not depend on timing.
  news.join();
  MultiChatQueueDrain();
  std::vector<std::string> pane = Pane();
  ASSERT_EQ(pane.size(), 4u);
  EXPECT_NE(pane[0].find("1971"), std::string::npos) << pane[0];
  EXPECT_EQ(pane[1], "first");
  EXPECT_EQ(pane[2], "second");
  EXPECT_EQ(pane[3], "");
  const std::string log = Log();
  EXPECT_NE(log.find("Lobby: chat 4 \"first\""), std::string::npos);
  EXPECT_NE(log.find("Lobby: a news item without text is dropped"), std::string::npos);
  MultiNewsClear();
  MultiChatQueuePush("after", 1, false);
  MultiChatQueueDrain();
  EXPECT_EQ(Pane(), std::vector<std::string>{"after"});
}

TEST_F(MultiChat, ColourEscapesGoWithTheCharacterAfterThem) {
  ASSERT_TRUE(StringTableLoad(nullptr, 0));
  // The escape's lead is taken from the string table, and the cases are built from it. An escape
  // is this lead plus the one character after it. In the doubled case, that character is the
  // second lead's own first one, so the rest of the second lead stays as text. A lead at the very
  // end goes alone, and 600 characters are cut to 499.
  const std::u16string e = StringTableGetString(3994);
  ASSERT_FALSE(e.empty());
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {e + u"1red", u"red"},
      {u"a" + e + u"2b" + e + u"0c", u"abc"},
      {u"end" + e, u"end"},
      {e + e + u"12", e.substr(1) + u"12"},
      {e.substr(0, 1) + e + u"1" + e.substr(1) + u"2x", u"x"},  // a removal joins a new escape
      {u"plain", u"plain"},
      {std::u16string(600, u'x'), std::u16string(499, u'x')},
  };
  for (const Case& c : cases) {
    std::u16string text = c.in;
    // The text is stripped in place, up to a terminating zero. The string's own size does not
    // change, so the result is read back through c_str.
    text.push_back(0);
    MultiChatStripColour(text.data());
    EXPECT_EQ(std::u16string(text.c_str()), c.out) << Narrow(c.in.c_str());
  }
  StringTableUnload();
}

TEST_F(MultiChat, NamesSplitIntoWhisperTargetsAndShownParts) {
  struct Case {
    const char* name;
    const char* target;
    const char* part;
  } cases[] = {
      {"Ana*ana", "ana", "Ana"}, {"*ana", "ana", "*ana"}, {"guest", "guest", "guest"}, {"odd*", "odd*", "odd"},
  };
  for (const Case& c : cases) {
    // The star splits character from account. When the side asked for is empty, the whole name is
    // used: "odd*" has no account, so its target is "odd*", and "*ana" has no character, so its
    // shown part is "*ana".
    EXPECT_EQ(MultiWhisperTarget(c.name), c.target) << c.name;
    EXPECT_EQ(MultiNamePart(c.name), c.part) << c.name;
  }
}

}  // namespace
