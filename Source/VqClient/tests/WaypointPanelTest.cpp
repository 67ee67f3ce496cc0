// The waypoint panel over the town room: opened by the server's 0x63, it
// lists the act's waypoints; clicks and keys through the main window's queue
// travel with 0x49 or leave, and every leaving but travel tells the server
// exactly once.
#include <cstring>

#include "ItemPanelKit.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/UI/UIOverlays.h"
#include "VqClient/UI/waypoints.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

// The opening message carries this id, and each travel message must bring it back.
constexpr u32 kObject = 4321;

struct Drawn {
  std::u16string text;
  i32 x, y;
  u32 colour;
};
std::vector<Drawn> gTexts;
void KeepText(const char16_t* text, i32 x, i32 y, u32 colour) { gTexts.push_back({text, x, y, colour}); }
std::vector<u32> gWatched;
void Watch(u32 level) { gWatched.push_back(level); }

class WaypointPanel : public ItemPanelKit {
 protected:
  void SetUp() override {
    ItemPanelKit::SetUp();
    // A failed ASSERT in the kit's SetUp returns from that function only, so without this check
    // the lines below would run on a half-built kit.
    if (HasFatalFailure()) return;
    ASSERT_EQ(DungeonGetLevelId(m_room), kTown) << "the kit's town holds the first waypoint";
    ASSERT_TRUE(WaypointGetLevelFromIndex(1, &m_second) && m_second > 0) << "the kit's second act-1 waypoint";
    VqWinSetTextRecorder(KeepText);
    WaypointSetTravelWatcher(Watch);
  }
  void TearDown() override {
    // Both hooks are plain function pointers held outside the fixture; they are taken off before
    // the kit goes down, so that later tests do not feed these lists.
    WaypointSetTravelWatcher(nullptr);
    VqWinSetTextRecorder(nullptr);
    ItemPanelKit::TearDown();
  }
  static constexpr i32 kTown = 1;
  // 0x63 with the waypoint numbers activated.
  static std::vector<u8> OpenMessage(std::initializer_list<i32> fields) {
    // The 21 bytes are the id, the object's id in bytes 1 to 4, the marker 0x02 0x01, and 14 bytes
    // of activation bits from byte 7.
    std::vector<u8> m(21, 0);
    m[0] = 0x63;
    std::memcpy(&m[1], &kObject, 4);
    m[5] = 0x02;
    m[6] = 0x01;
    // The bits lie in 16-bit words, low byte first. Waypoint 1 sets bit 1 of byte 7; waypoint 17
    // gives 7 + 2 + 0, bit 1 of byte 9.
    for (i32 f : fields) m[7 + 2 * (f / 16) + (f % 16) / 8] |= static_cast<u8>(1u << (f % 8));
    return m;
  }
  // A failed ASSERT here leaves only this helper and the test goes on. Clear comes last, so that
  // the tests count only what they cause themselves.
  void Open(std::initializer_list<i32> fields) {
    Dispatch(OpenMessage(fields));
    ASSERT_TRUE(GetUIState(UIStateWaypoints)) << "0x63 opens the panel";
    Frame();
    Clear();
  }
  static i32 Px() { return UIGetPanelOffsetX(); }
  static i32 Py() { return Bottom() - 480; }
  static std::pair<i32, i32> EntryPoint(i32 k) {
    // These are the tops of the nine rows, and 15 pixels further down falls inside a row. k must
    // be 0 to 8; the header's -1 is handled by the caller.
    const i32 hits[] = {60, 96, 132, 168, 205, 241, 277, 313, 349};
    return {Px() + 157, Py() + hits[k] + 15};
  }
  // A travel message is 9 bytes: the id, the object and the level. Level 0 is the cancel, so a
  // list holding a single 0 means one cancel.
  static std::vector<u32> Travels() {
    std::vector<u32> levels;
    for (const auto& m : SentWith(WAYPOINT_MSG_TRAVEL)) {
      EXPECT_EQ(m.size(), 9u);
      u32 object = 0, level = 0;
      std::memcpy(&object, &m[1], 4);
      std::memcpy(&level, &m[5], 4);
      EXPECT_EQ(object, kObject);
      levels.push_back(level);
    }
    return levels;
  }
  void Char(PlatWParam c) {
    PlatPostMessage(m_window, PLAT_WM_CHAR, c, 0);
    Pump();
  }
  // The colour the level's name was drawn in (-1: not drawn).
  i64 NameColour(i32 level) {
    gTexts.clear();
    Frame();
    const std::u16string name = UIGetLevelName(static_cast<u32>(level));
    for (const Drawn& d : gTexts)
      if (d.text == name && d.x == Px() + 80) return d.colour;
    return -1;
  }
  // Draws nothing itself: it searches the texts of the latest frame kept, so a NameColour call
  // must come first.
  bool Drew(u16 id) {
    const char16_t* s = StringTableGetString(id);
    for (const Drawn& d : gTexts)
      if (s && d.text == s) return true;
    return false;
  }
  i32 m_second = 0;
};

TEST_F(WaypointPanel, TheListShowsTheActsWaypointsAndOnlyOthersActivatedAreUsable) {
  const struct Case {
    const char* what;
    std::initializer_list<i32> fields;
    // The town is never counted as usable, since the player stands there: with both activated the
    // count is 1.
    i32 usable;
    i64 townColour, secondColour;
    u16 header;
  } cases[] = {
      {"both activated: the town is where the player stands", {0, 1}, 1, 3, 0, 3990},
      {"only the town: listed, not usable, and the header says none", {0}, 0, 3, 5, 3991},
      {"the second alone", {1}, 1, 3, 0, 3990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.fields);
    const WaypointEntry* entries = nullptr;
    i32 usable = -1;
    ASSERT_EQ(WaypointGetEntries(&entries, &usable), 3);
    EXPECT_EQ(entries[0].level, static_cast<u32>(kTown));
    EXPECT_EQ(entries[0].usable, 0);
    EXPECT_EQ(entries[1].level, static_cast<u32>(m_second));
    // The fields' waypoint, never activated here.
    EXPECT_EQ(entries[2].level, 2u);
    EXPECT_EQ(entries[2].usable, 0);
    EXPECT_EQ(usable, c.usable);
    // The town is in colour 3 even when its own bit is not set, as in the third case. Another
    // waypoint is in colour 0 when usable and 5 when not.
    EXPECT_EQ(NameColour(kTown), c.townColour);
    EXPECT_EQ(NameColour(m_second), c.secondColour);
    EXPECT_TRUE(Drew(c.header));
    // The key closes the panel, so the next case opens it afresh.
    Char('q');
  }
}

TEST_F(WaypointPanel, AReleaseOverThePressedEntryTravelsAndAnyOtherReleaseGoesNowhere) {
  const struct Case {
    const char* what;
    i32 pressed, released;  // entries; -1 the header line
    bool travels;
  } cases[] = {
      {"the second entry pressed and released", 1, 1, true},
      {"pressed on the second, released on the town", 1, 0, false},
      {"pressed on the second, released off the list", 1, -1, false},
      {"the town entry cannot be pressed", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open({0, 1});
    gWatched.clear();
    const auto [px, py] = EntryPoint(c.pressed);
    // The header point is 45 down, above the first row's top at 60, so it is over no entry.
    const auto [rx, ry] = c.released >= 0 ? EntryPoint(c.released) : std::pair{Px() + 160, Py() + 45};
    Post(PLAT_WM_MOUSEMOVE, px, py);
    Post(PLAT_WM_LBUTTONDOWN, px, py, PLAT_MK_LBUTTON);
    Post(PLAT_WM_MOUSEMOVE, rx, ry);
    Post(PLAT_WM_LBUTTONUP, rx, ry);
    if (c.travels) {
      EXPECT_EQ(Travels(), (std::vector<u32>{static_cast<u32>(m_second)}));
      EXPECT_EQ(gWatched, (std::vector<u32>{static_cast<u32>(m_second)})) << "the tools hear of it";
      EXPECT_FALSE(GetUIState(UIStateWaypoints));
    } else {
      EXPECT_TRUE(Travels().empty());
      EXPECT_TRUE(GetUIState(UIStateWaypoints));
      EXPECT_TRUE(SentWith(0x01).empty() && SentWith(0x03).empty()) << "no walk under the panel";
      EXPECT_TRUE(gWatched.empty());
      Char('q');
    }
    // What the case sent, the travel or the cancel from the key, is dropped first, so that a
    // further message from the call below would show.
    Clear();
    WaypointSendCancel();
    EXPECT_TRUE(Travels().empty()) << "nothing more once closed";
  }
}

TEST_F(WaypointPanel, EveryLeavingButTravelSendsTheCancelOnce) {
  enum Way { kCloseButton, kRightHalf, kCharacter, kFramework, kTab };
  const struct Case {
    const char* what;
    Way way;
    bool closes;
  } cases[] = {
      {"the close button", kCloseButton, true},
      {"a click in the right half", kRightHalf, true},
      {"a character key", kCharacter, true},
      {"the framework closing it", kFramework, true},
      {"Tab keeps it open and says nothing", kTab, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open({0, 1});
    switch (c.way) {
      case kCloseButton: Click(Px() + 290, Py() + 400); break;
      case kRightHalf: Click(Px() + 500, Py() + 200); break;
      case kCharacter: Char('x'); break;
      case kFramework: SetUIState(UIStateWaypoints, 1, 0); break;
      case kTab: Char(9); break;
    }
    EXPECT_EQ(GetUIState(UIStateWaypoints) == 0, c.closes);
    // The cancel is a travel message to level 0. Tab has sent nothing so far.
    EXPECT_EQ(Travels(), c.closes ? std::vector<u32>{0} : std::vector<u32>{});
    // Every further way out stays quiet until the next opening.
    Char('y');
    SetUIState(UIStateWaypoints, 1, 0);
    WaypointSendCancel();
    // For the cases that closed the panel this is still the first cancel. After Tab the panel was
    // open, so the key 'y' closed it and sent the one cancel, and the two calls after it added
    // none.
    EXPECT_EQ(Travels().size(), 1u);
    Clear();
  }
}

TEST_F(WaypointPanel, AnActTabIsLoweredToTheLastActWhosePreviousActIsDone) {
  QuestRecord* quests = ClientGetQuestRecord();
  ASSERT_NE(quests, nullptr);
  // Tabs count from 0, and quests 7, 15, 23 and 28 close the first four acts. The chain must be
  // unbroken from the first act: with 15 and 23 done but not 7, asking for 3 gives 0. A tab past
  // the last, such as 9, gives 0 even with all four done.
  const struct Case {
    u32 asked;
    std::vector<i32> done;
    u32 tab;
  } cases[] = {
      {4, {}, 0},         {1, {7}, 1},           {3, {7}, 1},           {2, {7, 15}, 2},
      {4, {7, 15, 23}, 3}, {4, {7, 15, 23, 28}, 4}, {3, {15, 23}, 0},   {9, {7, 15, 23, 28}, 0},
  };
  for (const Case& c : cases) {
    // All the cases write to the same quest record, so each first clears what the one before it
    // set.
    for (i32 q : {7, 15, 23, 28}) QUESTRECORDClearQuestState(quests, q, 0);
    for (i32 q : c.done) QUESTRECORDSetQuestState(quests, q, 0);
    EXPECT_EQ(WaypointSetActTab(c.asked), c.tab) << "act " << c.asked << " with " << c.done.size() << " done";
  }
  for (i32 q : {7, 15, 23, 28}) QUESTRECORDClearQuestState(quests, q, 0);

  // A click on the third tab with no act done stays on the first act's list.
  Open({0, 1});
  // The tabs are 80 pixels wide, so 2 * 80 + 40 is the middle of the third.
  Click(Px() + 2 * 80 + 40, Py() + 20);
  EXPECT_EQ(WaypointGetActTab(), 0u);
  EXPECT_EQ(WaypointGetEntries(nullptr, nullptr), 3);
  EXPECT_TRUE(GetUIState(UIStateWaypoints));
  // With the first act done the second tab lists the second act's waypoint.
  QUESTRECORDSetQuestState(quests, 7, 0);
  Click(Px() + 80 + 40, Py() + 20);
  EXPECT_EQ(WaypointGetActTab(), 1u);
  const WaypointEntry* entries = nullptr;
  ASSERT_EQ(WaypointGetEntries(&entries, nullptr), 1);
  // Acts count from 0 in the level table too, so 1 is the second act.
  EXPECT_EQ(DataTablesGetLevelsRecord(static_cast<i32>(entries[0].level))->nAct, 1);
  EXPECT_EQ(entries[0].usable, 0) << "not activated";
  QUESTRECORDClearQuestState(quests, 7, 0);
  Char('q');
}

TEST_F(WaypointPanel, AnOpeningOfAWrongLengthOrAnUnknownRecordNeverHalts) {
  std::vector<u8> cut = OpenMessage({0, 1});
  cut.pop_back();
  Dispatch(cut);
  EXPECT_FALSE(GetUIState(UIStateWaypoints)) << "20 bytes are dropped";
  std::vector<u8> odd = OpenMessage({1});
  odd[5] = 0x77;  // a marker no record has: a fresh record, nothing activated beyond the town
  Dispatch(odd);
  ASSERT_TRUE(GetUIState(UIStateWaypoints));
  i32 usable = -1;
  EXPECT_EQ(WaypointGetEntries(nullptr, &usable), 3);
  // The same bits under the known marker make the second waypoint usable; here they are not taken
  // over.
  EXPECT_EQ(usable, 0);
  // Drawing must also cope with the fresh record, so one frame is run with the panel open.
  Frame();
}

}  // namespace
