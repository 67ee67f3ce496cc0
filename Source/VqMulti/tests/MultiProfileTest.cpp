// The profile panes as the player reaches them, by a right click on a
// user's figure: another user's profile to view, the player's own to edit
// and write back, the wait the player may cancel, and the Ladder button that
// looks the user's character up on the realm.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LobbyRealmFixture.h"
#include "VqMulti/Src/MultiLadder.h"
#include "VqMulti/Src/MultiProfile.h"
#include "VqWin/Src/VqWinEditBox.h"

namespace {

using namespace chattest;

// What the lobby asked of the online client's profile calls, and what the
// service answers.
struct Service {
  static inline std::vector<std::string> reads;  // "account id"
  static inline std::vector<std::vector<std::string>> writes;
  static inline std::vector<std::string> values;
  static inline u32 answeredId = 0;  // the read id the service has answered (0: none)
  static inline bool answerAtOnce = true, writeOk = true;
  // A read answered only after this many polls, with these values.
  static inline u32 pendingId = 0, pollsLeft = 0;
  static inline std::vector<std::string> laterValues;
  static void Reset() {
    pendingId = pollsLeft = 0;
    reads.clear();
    writes.clear();
    values = {"", "", ""};
    answeredId = 0;
    answerAtOnce = true;
    writeOk = true;
  }
  static void Install(GhClientInterface* t) {
    t->readProfile = [](const char* account, u32 count, u32 id, const char* const* keys) -> u32 {
      EXPECT_EQ(count, 3u);
      EXPECT_STREQ(keys[0], "profile\\sex");
      EXPECT_STREQ(keys[2], "profile\\description");
      reads.push_back(std::string(account) + " " + std::to_string(id));
      if (answerAtOnce) answeredId = id;
      else if (pollsLeft) pendingId = id;
      return 1;
    };
    // As the online client does: the reply of that read only, each value cut to its buffer.
    t->getProfileValues = [](u32 count, u32 id, char* const* out, const u32* sizes) -> u32 {
      if (pendingId && pollsLeft && --pollsLeft == 0) {
        answeredId = pendingId;
        values = laterValues;
      }
      if (answeredId != id) return 0;
      for (u32 i = 0; i < count; ++i) {
        const std::size_t keep = std::min<std::size_t>(values[i].size(), sizes[i] - 1);
        std::memcpy(out[i], values[i].data(), keep);
        out[i][keep] = 0;
      }
      return 1;
    };
    t->writeProfile = [](const char* account, u32 count, const char* const* keys, const char* const* v) -> u32 {
      std::vector<std::string> w = {account};
      for (u32 i = 0; i < count; ++i) w.push_back(std::string(keys[i]) + "=" + v[i]);
      writes.push_back(w);
      return writeOk ? 1 : 0;
    };
  }
};

constexpr Place kOk{719, 417}, kCancel{481, 417}, kProfileLadder{600, 417}, kWaitCancel{399, 321};

std::string RightClick(u32 at, Place p) {
  return "at " + std::to_string(at) + " move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nat " +
         std::to_string(at + 20) + " rdown\nat " + std::to_string(at + 40) + " rup\n";
}

class MultiProfile : public LobbyRealm {
 protected:
  void SetUp() override {
    LobbyRealm::SetUp();
    Service::Reset();
    Service::Install(&m_client);
  }
  // The pane's texts: every line of every text box it holds, in order.
  static std::vector<std::string> PaneLines() {
    std::vector<std::string> out;
    for (ControlRecord* c = VqWinGetLiveControls(); c; c = c->pNext)
      if (MultiPaneHolds(c) && VqWinGetControlType(c) == VqWIN_TEXTBOX)
        for (i32 i = 0; i < VqWinTextBoxGetLineCount(c); ++i) out.push_back(Narrow(VqWinTextBoxGetCellText(c, i, 0)));
    return out;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  static bool LadderButtonShown() {
    for (ControlRecord* c = VqWinGetLiveControls(); c; c = c->pNext)
      if (MultiPaneHolds(c) && VqWinGetControlType(c) == VqWIN_BUTTON && c->nX == 552) return true;
    return false;
  }
  static std::vector<ControlRecord*> Fields() {
    std::vector<ControlRecord*> out;
    for (ControlRecord* c = VqWinGetLiveControls(); c; c = c->pNext)
      if (MultiPaneHolds(c) && VqWinGetControlType(c) == VqWIN_EDITBOX) out.push_back(c);
    return out;
  }
};

// Another user's profile opens for viewing under the account part of its
// channel name (the whole name when it has none): the values read, the
// description a line for each of its lines, and the Ladder button unless the
// player's character is an open one.
TEST_F(MultiProfile, ARightClickOnAnotherUserShowsTheirProfile) {
  struct Case {
    const char* what;
    const char* channelName;
    bool open;
    std::string account;
  } cases[] = {
      {"character and account", "Bob*bobby", false, "bobby"},
      {"a name without an account part", "Bobby", false, "Bobby"},
      {"seen by an open character", "Bob*bobby", true, "bobby"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Service::Reset();
    Service::values = {"male", "The north", "Hunts at dawn.\r\nTrades rarely.\nSleeps late."};
    launchfields::SetLastPlayPath(&m_options, c.open ? 4 : launchfields::kPathRealm);
    const std::size_t logged = Count(Log(), "Lobby: profile view " + c.account);
    Open(RightClick(300, Slot(0)));
    ChatUserAdd(c.channelName, Portrait("VqEX", 0, 0, 1, "Bob").c_str(), 0);
    Run(1000);
    ASSERT_EQ(Service::reads.size(), 1u);
    EXPECT_EQ(Service::reads[0].substr(0, Service::reads[0].find(' ')), c.account);
    EXPECT_EQ(ProfileMode(), 1u);
    const std::vector<std::string> lines = PaneLines();
    for (const char* want : {"male", "The north", "Hunts at dawn.", "Trades rarely.", "Sleeps late."})
      EXPECT_TRUE(Has(lines, want)) << want;
    EXPECT_TRUE(Has(lines, c.account));
    EXPECT_TRUE(Has(lines, StringOf(5266)));
    EXPECT_TRUE(Fields().empty()) << "nothing to edit";
    EXPECT_EQ(LadderButtonShown(), !c.open);
    EXPECT_EQ(VqWinGetFocus(), MultiChatInput());
    EXPECT_EQ(Count(Log(), "Lobby: profile view " + c.account), logged + 1);
    Close();
  }
  // OK closes the view.
  Open(RightClick(300, Slot(0)) + Click(1200, kOk));
  ChatUserAdd("Bob*bobby", Portrait("VqEX", 0, 0, 1, "Bob").c_str(), 0);
  Run(2000);
  EXPECT_EQ(ProfileMode(), 0u);
  EXPECT_TRUE(PaneLines().empty());
  Close();
}

// The player's own profile opens for editing with the values read; the
// keyboard goes to the sex field when all are empty, else to the whole
// description. OK writes the typed values back, in key order; a failed
// write keeps the pane with what was typed; Cancel writes nothing.
TEST_F(MultiProfile, TheOwnProfileIsEditedAndWrittenBackOnOk) {
  struct Case {
    const char* what;
    std::vector<std::string> stored;
    std::string typed;
    u32 focused;  // the field that takes the keyboard
    bool ok, writeOk;
    std::vector<std::string> written;  // empty: nothing written
  } cases[] = {
      {"empty, typed into sex", {"", "", ""}, "female", 0, true, true,
       {"ana", "profile\\sex=female", "profile\\location=", "profile\\description="}},
      {"filled, the description replaced", {"male", "Harbour Row", "Old text"}, "New text", 2, true, true,
       {"ana", "profile\\sex=male", "profile\\location=Harbour Row", "profile\\description=New text"}},
      {"a failed write", {"", "", ""}, "female", 0, true, false,
       {"ana", "profile\\sex=female", "profile\\location=", "profile\\description="}},
      {"cancelled", {"male", "", ""}, "x", 2, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Service::Reset();
    Service::values = c.stored;
    Service::writeOk = c.writeOk;
    Open(RightClick(300, Slot(0)) + Type(1000, c.typed) + Click(1500, c.ok ? kOk : kCancel));
    ChatUserAdd("Hero*ana", Portrait("VqEX", 0, 0, 1, "Hero").c_str(), 0);
    Run(2500);
    ASSERT_EQ(Service::reads.size(), 1u);
    EXPECT_EQ(Service::reads[0].substr(0, 4), "ana ");
    if (c.written.empty()) {
      EXPECT_TRUE(Service::writes.empty());
    } else {
      ASSERT_EQ(Service::writes.size(), 1u);
      EXPECT_EQ(Service::writes[0], c.written);
    }
    const bool stays = c.ok && !c.writeOk;
    EXPECT_EQ(ProfileMode(), stays ? 2u : 0u);
    if (stays) {
      const std::vector<ControlRecord*> fields = Fields();
      ASSERT_EQ(fields.size(), 3u);
      bool kept = false;
      for (ControlRecord* f : fields) kept = kept || Narrow(VqWinEditBoxGetText(f)) == c.typed;
      EXPECT_TRUE(kept) << "the typed value stays";
    }
    Close();
  }
  // Overlong values from the service are cut to the fields' sizes.
  Service::Reset();
  Service::values = {std::string(20, 'a'), std::string(60, 'b'), std::string(300, 'c')};
  Open(RightClick(300, Slot(0)));
  ChatUserAdd("Hero*ana", Portrait("VqEX", 0, 0, 1, "Hero").c_str(), 0);
  Run(1000);
  std::vector<std::size_t> lengths;
  for (ControlRecord* f : Fields()) lengths.push_back(Narrow(VqWinEditBoxGetText(f)).size());
  std::sort(lengths.begin(), lengths.end());
  EXPECT_EQ(lengths, (std::vector<std::size_t>{7, 39, 199}));
  EXPECT_TRUE(LadderButtonShown());
  Close();
  // An open character's own profile has no Ladder button either.
  launchfields::SetLastPlayPath(&m_options, launchfields::kPathOpenOnline);
  Open(RightClick(300, Slot(0)));
  ChatUserAdd("Hero*ana", Portrait("VqEX", 0, 0, 1, "Hero").c_str(), 0);
  Run(1000);
  EXPECT_EQ(ProfileMode(), 2u);
  EXPECT_FALSE(LadderButtonShown());
  Close();
}

// A read the player cancels opens no pane; its reply, coming late, is never
// taken for the next read, which waits for its own.
TEST_F(MultiProfile, ACancelledReadOpensNothingAndItsLateReplyIsDropped) {
  Service::answerAtOnce = false;
  Service::values = {"late", "late", "late"};
  Open(RightClick(300, Slot(0)) + Click(1500, kWaitCancel));
  ChatUserAdd("Bob*bobby", Portrait("VqEX", 0, 0, 1, "Bob").c_str(), 0);
  Run(2500);
  ASSERT_EQ(Service::reads.size(), 1u);
  EXPECT_EQ(ProfileMode(), 0u);
  EXPECT_TRUE(PaneLines().empty());
  EXPECT_TRUE(Narrow(MultiPopupText()).empty());
  Close();

  // The first read's reply arrives now; the next read's own comes later.
  Service::answeredId = static_cast<u32>(std::stoul(Service::reads[0].substr(Service::reads[0].find(' ') + 1)));
  Service::pollsLeft = 50;
  Service::laterValues = {"own", "own", "own"};
  Open(RightClick(300, Slot(0)));
  ChatUserAdd("Bob*bobby", Portrait("VqEX", 0, 0, 1, "Bob").c_str(), 0);
  Run(1000);
  ASSERT_EQ(Service::reads.size(), 2u);
  EXPECT_EQ(Service::pollsLeft, 0u) << "it waited for its own reply";
  EXPECT_EQ(ProfileMode(), 1u);
  EXPECT_TRUE(Has(PaneLines(), "own"));
  EXPECT_FALSE(Has(PaneLines(), "late"));
  Close();
}

// The Ladder button of a profile opens the ladder of the user's kind and
// looks the character up: its page shows with its line in colour 0. A
// character the ladder does not rank gives the message that names it.
TEST_F(MultiProfile, TheLadderButtonLooksTheCharacterUp) {
  std::vector<Ranked> many;
  for (u32 i = 0; i < 30; ++i)
    many.push_back({std::string("Rival") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26), 0,
                    SAVE_CHAR_EXPANSION, 50, 1000u * (30 - i)});
  many.push_back({"Bob", 1, SAVE_CHAR_EXPANSION, 40, 500});
  AddCharacters(many);
  Connect();
  struct Case {
    const char* what;
    const char* character;
    bool ranked;
  } cases[] = {{"ranked", "Bob", true}, {"not ranked", "Ghost", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Service::Reset();
    Open(RightClick(300, Slot(0)) + Click(1200, kProfileLadder));
    ChatUserAdd((std::string(c.character) + "*bobby").c_str(), Portrait("VqEX", 1, 1u << 5, 1, c.character).c_str(), 0);
    Run(3000);
    EXPECT_EQ(ProfileMode(), 0u);
    if (!c.ranked) {
      EXPECT_EQ(Narrow(MultiPaneText()), "Player 'Ghost' is not on the ladder.");
      Close();
      continue;
    }
    ASSERT_NE(LadderList(), nullptr) << Narrow(MultiPaneText());
    EXPECT_EQ(LadderCurrentCategory(), LADDER_EXPANSION_SOFTCORE);
    EXPECT_EQ(VqWinTextBoxGetTopLine(LadderList()), 16) << "the page of rank 31";
    auto* box = reinterpret_cast<TextBoxRecord*>(LadderList());
    TextBoxLine* l = box->pFirst;
    for (u32 i = 0; l && i < 30; ++i) l = l->pNext;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->nColor, 0);
    EXPECT_NE(Narrow(l->szText[1]).find("Bob"), std::string::npos);
    Close();
  }
}

}  // namespace
