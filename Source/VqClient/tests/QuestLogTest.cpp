// The quest log over the town room: the key opens it on the act's page, the
// server's state bytes (0x52), quest flags (0x28) and events (0x5D) decide
// each entry, clicks and keys go through the main window's queue, and a
// completion animates once and is acknowledged to the server once.
#include <cstring>

#include "ItemPanelKit.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UI/uiactions.h"
#include "VqCommon/QuestRecord/QuestRecord.h"

namespace {

using Bits = std::vector<std::pair<i32, i32>>;

// Feeds the log raw server messages through Dispatch and works it with keys and clicks, then reads
// back its entries, its state and what it sent. The log state is 0 when closed, 1 while the notice
// shows and 2 when open.
class QuestLog : public ItemPanelKit {
 protected:
  void SetUp() override {
    ItemPanelKit::SetUp();
    if (HasFatalFailure()) return;
    // The command has two binding slots; the second is tried when the first gives no positive key.
    m_key = KeyBindingGetKey(CmdQuestLog, 0);
    if (m_key <= 0) m_key = KeyBindingGetKey(CmdQuestLog, 1);
    ASSERT_GT(m_key, 0) << "the quest log has a key";
  }
  // 0x52 with the given quests' state bytes.
  static void States(std::initializer_list<std::pair<u32, u8>> states) {
    // Byte 1 + quest holds a quest's state, so quest 2 is byte 3. Quests left out go as 0, and a
    // quest above 40 would write past the 42 bytes.
    std::vector<u8> m(42, 0);
    m[0] = 0x52;
    for (auto [quest, state] : states) m[1 + quest] = state;
    Dispatch(m);
  }
  // The player's quest flags (0x28 of unit type 6 copies only them).
  static void Flags(const Bits& bits) { Interact(6, 0, bits); }
  static void Event(u8 event, u8 flags, u8 state, i16 value = 0) {
    // The value goes low byte first: -7 becomes 0xF9, 0xFF.
    std::vector<u8> m = {0x5D, event, flags, state, static_cast<u8>(value), static_cast<u8>(value >> 8)};
    Dispatch(m);
  }
  static void Values(u16 count) {
    std::vector<u8> m(15, 0);
    m[0] = 0x50;
    m[1] = 1;
    // The count sits in bytes 3 and 4, and the entry text for state 3 depends on it.
    std::memcpy(&m[3], &count, 2);
    Dispatch(m);
  }
  void Toggle() { Key(static_cast<u32>(m_key)); }
  // A failed assertion here leaves just this helper, and the calling test goes on.
  void OpenLog() {
    Toggle();
    ASSERT_TRUE(GetUIState(UIStateQuestLog)) << "the key opens the log";
    Frame();
  }
  static i32 Px() { return UIGetPanelOffsetX(); }
  // The page is taken as 480 high and resting on the bottom edge, so the y offsets below count
  // from its top on taller screens too.
  static i32 Py() { return Bottom() - 480; }
  static std::pair<i32, i32> SlotPoint(i32 slot) {
    // Two rows of three slots; the slot must be 0 to 5. The added 28 and 26 move the point from
    // the corner into the slot: slot 4 is clicked at 156, 189 from the page's corner.
    const i32 x[] = {32, 128, 224, 32, 128, 224}, y[] = {65, 65, 65, 163, 163, 163};
    return {Px() + x[slot] + 28, Py() + y[slot] + 26};
  }
  void ClickSlot(i32 slot) {
    auto [x, y] = SlotPoint(slot);
    Click(x, y);
  }
  // Acts count from 0 and tabs are 80 wide, so act 1, the second tab, is clicked at x 120.
  void ClickTab(u32 act) { Click(Px() + 80 * static_cast<i32>(act) + 40, Py() + 14); }
  // Gives null when the page shown has no entry for the quest, so check the result before reading
  // through it.
  const QuestLogEntry* Entry(u32 quest) {
    const QuestLogEntry* entries = nullptr;
    const i32 n = QuestLogGetEntries(&entries);
    for (i32 k = 0; k < n; ++k)
      if (entries[k].quest == quest) return &entries[k];
    return nullptr;
  }
  static std::u16string Text(u16 id) {
    const char16_t* s = StringTableGetString(id);
    // A missing string becomes an empty one, because a std::u16string cannot be built from null.
    return s ? s : u"";
  }
  static std::vector<u16> Seen() {
    std::vector<u16> quests;
    // Reading must leave the recorded messages in place: the completion test calls this twice and
    // expects the same quest both times.
    for (const auto& m : SentWith(QUEST_LOG_MSG_SEEN)) {
      EXPECT_EQ(m.size(), 3u);
      quests.push_back(static_cast<u16>(m[1] | m[2] << 8));
    }
    return quests;
  }
  i32 m_key = 0;
};

TEST_F(QuestLog, TheKeyOpensTheActsPageOnceAndReopeningWithin250msDoesNothing) {
  Clear();
  OpenLog();
  EXPECT_EQ(QuestLogGetState(), 2u);
  EXPECT_EQ(QuestLogGetActTab(), 0u) << "the town's act";
  EXPECT_EQ(SentWith(QUEST_LOG_MSG_OPENED).size(), 1u);
  const QuestLogEntry* entries = nullptr;
  EXPECT_EQ(QuestLogGetEntries(&entries), 6) << "act 1's six quests";
  // Each wait passes before the key is pressed. The last 300 ms exceed the limit whether it runs
  // from the close or from the refused key.
  const struct Step {
    const char* what;
    u32 wait;
    bool open;
  } steps[] = {
      {"the key again closes it", 0, false},
      {"at once again: within 250 ms nothing", 100, false},
      {"later it opens", 300, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Advance(s.wait);
    Toggle();
    EXPECT_EQ(GetUIState(UIStateQuestLog) != 0, s.open);
  }
  // The first opening and the last step sent one request each; the close and the refused key sent
  // none.
  EXPECT_EQ(SentWith(QUEST_LOG_MSG_OPENED).size(), 2u);
}

TEST_F(QuestLog, EachEntryFollowsItsStateByteAndTheQuestFlags) {
  // Flag 0 marks a quest done, 13 picks the finished text (3726 in place of 3728), and 12 turns a
  // new completion into an old one. A count of 1 has a text of its own, while 4 is appended to the
  // general text.
  const struct Case {
    const char* what;
    u32 quest;
    u8 state;
    Bits bits;
    u16 count;
    u32 status;
    std::u16string text;
  } cases[] = {
      {"no state and no flags: hidden", 1, 0, {}, 0, QUEST_STATUS_HIDDEN, u""},
      {"state 1", 1, 1, {}, 0, QUEST_STATUS_OPEN, Text(3735)},
      {"state 3 with a count of 4 ends in the count", 1, 3, {}, 4, QUEST_STATUS_OPEN, Text(3737) + u"4"},
      {"state 3 with a count of 1", 1, 3, {}, 1, QUEST_STATUS_OPEN, Text(3739)},
      {"a state without text hides it", 1, 6, {}, 0, QUEST_STATUS_HIDDEN, u""},
      {"flag 1 shows its own state", 1, 0, {{1, 1}}, 0, QUEST_STATUS_OPEN, Text(3740)},
      {"done, not yet rewarded", 1, 2, {{1, 0}}, 0, QUEST_STATUS_NEW_DONE, Text(3728)},
      {"done and finished", 1, 2, {{1, 0}, {1, 13}}, 0, QUEST_STATUS_NEW_DONE, Text(3726)},
      {"done and already seen", 1, 2, {{1, 0}, {1, 13}, {1, 12}}, 0, QUEST_STATUS_DONE, Text(3726)},
      {"another quest's state 2", 2, 2, {}, 0, QUEST_STATUS_OPEN, Text(8701)},
      {"a state byte past the record's states", 2, 20, {}, 0, QUEST_STATUS_HIDDEN, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Flags, states and count are sent for every row, even when empty, so that a row does not
    // depend on what the previous one left.
    Flags(c.bits);
    States({{c.quest, c.state}});
    Values(c.count);
    OpenLog();
    const QuestLogEntry* e = Entry(c.quest);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->status, c.status);
    if (c.status != QUEST_STATUS_HIDDEN) EXPECT_EQ(std::u16string(e->text), c.text);
    Key(PLAT_VK_ESCAPE);
    ASSERT_FALSE(GetUIState(UIStateQuestLog));
    // Passes the 250 ms reopening limit; without it the next row's key would be refused.
    Advance(300);
  }
}

TEST_F(QuestLog, ACompletionAnimatesOnceAndIsAcknowledgedOnce) {
  const struct Case {
    const char* what;
    bool switchTab;
    u32 frames;
  } cases[] = {
      {"left to animate: 25 frames of 100 ms, then once", false, 100},
      {"a tab change acknowledges it at once", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Quest 7 is marked done so that the second act's tab can be chosen in the tab case.
    Flags({{1, 0}, {1, 13}, {7, 0}});
    States({{1, 13}});
    Clear();
    OpenLog();
    ASSERT_NE(Entry(1), nullptr);
    ASSERT_EQ(Entry(1)->status, QUEST_STATUS_NEW_DONE);
    const u8 slot = Entry(1)->slot;
    if (c.switchTab) {
      // Few enough frames to stay short of the last one, so the acknowledgement must come from the
      // tab click and not from the animation's end.
      Frames(c.frames);
      EXPECT_LT(QuestLogGetAnimationFrame(slot), 24u) << "still animating";
      ClickTab(1);
      EXPECT_EQ(QuestLogGetActTab(), 1u);
    } else {
      Frames(20);
      EXPECT_GT(QuestLogGetAnimationFrame(slot), 0u);
      EXPECT_TRUE(Seen().empty()) << "not before the last frame";
      // Runs well past the end: the 25 frames count from 0, so the number must stop at 24 and not
      // start over.
      Frames(c.frames);
      EXPECT_EQ(QuestLogGetAnimationFrame(slot), 24u) << "it stays on the last frame";
    }
    EXPECT_EQ(Seen(), std::vector<u16>{1});
    // The client sets flag 12 itself, the same flag that makes an entry count as already seen.
    EXPECT_NE(QUESTRECORDGetQuestState(ClientGetQuestRecord(), 1, 12), 0);
    Frames(5);
    Key(PLAT_VK_ESCAPE);
    EXPECT_EQ(Seen(), std::vector<u16>{1}) << "closing sends no second one";
    Advance(300);
  }
}

TEST_F(QuestLog, TheTabIsLoweredByQuestBitsAndUnreachableTabsCannotBeChosen) {
  const struct Case {
    const char* what;
    Bits bits;
    // Both count from 0, and act is the tab expected after the click. A refused click stays on the
    // town's act: with only quest 7 done, choosing the third tab leaves 0, not 1.
    u32 clicked, act;
  } cases[] = {
      {"act 2 before act 1 is done", {}, 1, 0},
      {"act 2 once quest 7 is done", {{7, 0}}, 1, 1},
      {"act 3 with only act 1 done", {{7, 0}}, 2, 0},
      {"act 3 once quest 15 is done", {{7, 0}, {15, 0}}, 2, 2},
      {"act 4 once quest 23 is done", {{7, 0}, {15, 0}, {23, 0}}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flags(c.bits);
    OpenLog();
    ClickTab(c.clicked);
    EXPECT_EQ(QuestLogGetActTab(), c.act);
    EXPECT_TRUE(GetUIState(UIStateQuestLog)) << "a tab click keeps it open";
    Key(PLAT_VK_ESCAPE);
    Advance(300);
  }
}

TEST_F(QuestLog, AnEventWhileClosedRaisesTheNoticeWhoseClickOpensTheQuestSelected) {
  States({{1, 1}, {2, 1}});
  Event(2, 0, 2);
  ASSERT_TRUE(GetUIState(UIStateQuestNotice)) << "the notice shows";
  EXPECT_EQ(QuestLogGetState(), 1u);
  Frame();
  i32 w = 0, h = 0;
  // The notice is placed from the bottom of the screen, so the click needs the actual height.
  ClientGetScreenSize(&w, &h);
  // 640 x 480 outside the shifted view: the high left place.
  Click(57, UIGetPanelOffsetY() + h - 178);
  EXPECT_FALSE(GetUIState(UIStateQuestNotice));
  ASSERT_TRUE(GetUIState(UIStateQuestLog));
  Frame();
  const QuestLogEntry* e = Entry(2);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(QuestLogGetSelected(), e->slot) << "the quest of the event";
  // With the log open an event changes the state byte and the selection.
  Event(1, 0, 2);
  EXPECT_EQ(QuestLogGetStateByte(1), 2);
  EXPECT_EQ(QuestLogGetSelected(), Entry(1)->slot);
  EXPECT_FALSE(GetUIState(UIStateQuestNotice));
}

TEST_F(QuestLog, AClickSelectsAndTheReplayStartsOnlyASpokenState) {
  const struct Case {
    const char* what;
    u32 quest;
    bool speaks;
  } cases[] = {
      {"the first quest's state has a speech", 1, true},
      {"the second's has none", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both quests get the same state, so the difference in speech comes from the quest and not
    // from the state number.
    States({{1, 1}, {2, 1}});
    OpenLog();
    ASSERT_NE(Entry(c.quest), nullptr);
    ClickSlot(Entry(c.quest)->slot);
    EXPECT_EQ(QuestLogGetSelected(), Entry(c.quest)->slot);
    Click(Px() + 244, Py() + 405);
    EXPECT_EQ(TextIsSpeechActive() != 0, c.speaks);
    if (c.speaks) EXPECT_EQ(TextGetSpeechStringId(), 64u);
    // Ends the first quest's speech, which could otherwise still be active when the silent quest
    // is checked.
    TextSkipSpeech();
    Frame();
    Key(PLAT_VK_ESCAPE);
    Advance(300);
  }
}

TEST_F(QuestLog, TheCloseButtonAndEscapeCloseIt) {
  const struct Case {
    const char* what;
    bool button;
  } cases[] = {{"close button", true}, {"Escape", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenLog();
    if (c.button)
      Click(Px() + 295, Py() + 408);
    else
      Key(PLAT_VK_ESCAPE);
    EXPECT_FALSE(GetUIState(UIStateQuestLog));
    EXPECT_EQ(QuestLogGetState(), 0u);
    Advance(300);
  }
}

TEST_F(QuestLog, ServerMessagesOfAWrongLengthAreDroppedAndNothingHalts) {
  States({{1, 1}});
  std::vector<u8> shortStates(20, 0);
  shortStates[0] = 0x52;
  // Byte 2 is quest 1's state, so reading the short message would turn the 1 into a 9.
  shortStates[2] = 9;
  Dispatch(shortStates);
  EXPECT_EQ(QuestLogGetStateByte(1), 1) << "a short 0x52 is dropped";
  // Three bytes where a full event has six.
  Dispatch({0x5D, 2, 0});
  EXPECT_FALSE(GetUIState(UIStateQuestNotice)) << "a short 0x5D is dropped";
  // Every event id and flags byte with odd values: no halt.
  for (u32 event = 0; event < 40; ++event)
    for (u8 flags : {0, 1, 2, 16, 32, 255}) Event(static_cast<u8>(event), flags, 200, -7);
  // Runs the log with whatever the odd events left behind; getting through the frames is the whole
  // check.
  Toggle();
  Frames(3);
  Toggle();
  Frames(3);
}

TEST_F(QuestLog, AQuestIsSpokenOfOnlyWhileInProgress) {
  const struct Case {
    const char* what;
    u8 available;
    Bits bits;
    u32 open;
  } cases[] = {
      {"available and untouched", 1, {}, 1},
      {"not available in this game", 0, {}, 0},
      {"done", 1, {{2, 0}}, 0},
      {"flag 1", 1, {{2, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<u8> m(38, 0);
    m[0] = 0x5E;
    // Quest 2's availability is byte 3, laid out like the state bytes of 0x52.
    m[1 + 2] = c.available;
    Dispatch(m);
    Flags(c.bits);
    // Open needs the quest to be available with neither flag 0 nor flag 1 set.
    EXPECT_EQ(QuestLogIsQuestOpen(2), c.open);
  }
  EXPECT_EQ(QuestLogIsQuestOpen(99), 0u) << "no quest has that event id";
}

}  // namespace
