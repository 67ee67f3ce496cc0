// The party panel over the kit's town: its rows from the roster, the names
// and texts it draws, and its buttons pressed through the main window's
// queue, each sending the roster's request.
#include "NpcTownKit.h"
#include "VqClient/GAME/Roster.h"
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/party.h"

namespace {

// Each entry is "x y text", as KeepText writes it; the tests take the text back out by its spaces.
std::vector<std::string> gTexts;
void KeepText(const char16_t* text, i32 x, i32 y, u32) {
  gTexts.push_back(std::to_string(x) + " " + std::to_string(y) + " " + Utf(text));
}

// Adds a roster with the own player to the NPC town. Tests join others, open the panel and click
// it in layout coordinates; requests are read back from the caught messages.
class PartyPanel : public NpcKit {
 protected:
  void SetUp() override {
    NpcKit::SetUp();
    gTexts.clear();
    // The unit's stat and the roster entry below are both given level 20, so the two agree at the
    // start.
    StatsSetUnitStat(m_player, 12, 20, 0);
    RosterAddPlayer(m_player->dwUnitId, 0, "Hero", 20, ROSTER_NO_PARTY, 1, "");
  }
  void TearDown() override {
    VqWinSetTextRecorder(nullptr);
    SetUIState(UIStateParty, 1, 0);
    RosterFreeAll();
    NpcKit::TearDown();
  }
  // Another player of the game, at its level, in no party.
  static void Join(u32 id, const char* name, u16 level = 20, u16 party = ROSTER_NO_PARTY) {
    RosterAddPlayer(id, 1, name, level, party, party == ROSTER_NO_PARTY ? 0 : 1, "");
  }
  void Open() {
    ASSERT_TRUE(SetUIState(UIStateParty, 0, 0));
    Frame();
  }
  // A click at the panel's layout point (x, y).
  void Click(i32 x, i32 y) {
    // The panel's origin depends on the screen, so layout points are moved by its offset before
    // they are posted.
    const i32 sx = UIGetPanelOffsetX() + x, sy = UIPanelTop() + y;
    Post(PLAT_WM_MOUSEMOVE, sx, sy);
    Post(PLAT_WM_LBUTTONDOWN, sx, sy, PLAT_MK_LBUTTON);
    Post(PLAT_WM_LBUTTONUP, sx, sy);
  }
  // Row k's button of the kind, clicked a few pixels inside it.
  void ClickButton(u32 row, u32 kind) {
    // Indexed by the PARTY_BUTTON_ kind. Rows are 38 pixels apart: row 0 is clicked at y 85 and
    // row 1 at y 123.
    static const i32 xs[] = {190, 14, 245, 266, 287};
    Click(xs[kind] + 5, 90 + 38 * static_cast<i32>(row) - 5);
  }
  // Empties the list as it returns it, so each check sees only what was sent since the last call.
  // A bare Sent() throws away what came before.
  static std::vector<std::vector<u8>> Sent() {
    std::vector<std::vector<u8>> out = gSent;
    gSent.clear();
    return out;
  }
  // Seven bytes with the id lowest byte first: Relation(3, 1, 10) is 5D 03 01 0A 00 00 00.
  static std::vector<u8> Relation(u8 kind, u8 on, u32 id) { return {0x5D, kind, on, u8(id), u8(id >> 8), u8(id >> 16), u8(id >> 24)}; }
  static std::vector<u8> Party(u8 action, u32 id) { return {0x5E, action, u8(id), u8(id >> 8), u8(id >> 16), u8(id >> 24)}; }
};

TEST_F(PartyPanel, RowsFollowTheRosterAfterTheOwnPlayerAndAtMostEightAreDrawn) {
  for (u32 i = 0; i < 10; ++i) Join(10 + i, ("P" + std::to_string(i)).c_str());
  Open();
  u32 count = 0;
  const PartyRow* rows = PartyGetRows(&count);
  ASSERT_EQ(count, PARTY_ROWS_BUILT);
  for (u32 i = 0; i < count; ++i) EXPECT_NE(rows[i].playerId, m_player->dwUnitId);
  // Set only after Open has drawn its frame, so the texts come from a single pass and each name is
  // counted once.
  VqWinSetTextRecorder(KeepText);
  Frame();
  u32 named = 0;
  for (u32 i = 0; i < count; ++i)
    for (const std::string& t : gTexts)
      if (t.size() > 2 && t.substr(t.rfind(' ') + 1) == rows[i].name) ++named;
  EXPECT_EQ(named, PARTY_ROWS_SHOWN) << "the ninth row is built but not drawn";
  // A player leaving takes its row.
  RosterRemovePlayer(rows[0].playerId);
  // Ten others had joined, so after one leaves there are still nine to fill the built rows.
  PartyGetRows(&count);
  EXPECT_EQ(count, PARTY_ROWS_BUILT) << "the tenth player moves up";
}

TEST_F(PartyPanel, ANameTooWideIsCutAndEndsWithDots) {
  // In a party a name has 95 pixels.
  Join(10, "Wwwwwwwwwwwwwww", 20, 3);
  Join(11, "Ann", 20, 3);
  Open();
  VqWinSetTextRecorder(KeepText);
  Frame();
  bool cut = false, whole = false;
  for (const std::string& t : gTexts) {
    // Skips the two numbers and keeps the rest whole, even where the text itself has spaces.
    const std::string text = t.substr(t.find(' ', t.find(' ') + 1) + 1);
    // The full name of 15 letters with three dots would be 18 long, so a shorter text proves that
    // letters were dropped.
    if (text.rfind("Www", 0) == 0) cut = text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0 && text.size() < 18;
    if (text == "Ann") whole = true;
  }
  EXPECT_TRUE(cut);
  EXPECT_TRUE(whole);
}

TEST_F(PartyPanel, ThePartyButtonInvitesAndAPressAgainCancels) {
  Join(10, "Mate");
  Open();
  Sent();
  ClickButton(0, PARTY_BUTTON_PARTY);
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{Party(6, 10)}));
  u32 count = 0;
  EXPECT_EQ(PartyGetRows(&count)[0].buttons[0].frame, 4u) << "the button shows the invitation";
  Frame();
  // The same button now sends action 7 in place of 6, because the first press left an invitation
  // open.
  ClickButton(0, PARTY_BUTTON_PARTY);
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{Party(7, 10)}));
  EXPECT_EQ(PartyGetRows(&count)[0].buttons[0].frame, 0u);
}

TEST_F(PartyPanel, HostilityNeedsLevelNineInTownAndIsGreyedBelow) {
  Join(10, "Rival");
  const struct Case {
    i32 ownLevel;
    bool sent;
  } cases[] = {{8, false}, {9, true}};
  for (const Case& c : cases) {
    // The level is changed before the panel is opened and drawn, so the drawing and the press both
    // see it.
    StatsSetUnitStat(m_player, 12, c.ownLevel, 0);
    Open();
    Sent();
    vqgfxtest::RecordingReset();
    DrawUI(nullptr);
    // The translucent box over the hostility button.
    const std::string box = std::to_string(UIGetPanelOffsetX() + 14) + " " + std::to_string(UIPanelTop() + 70) + " ";
    bool greyed = false;
    for (const std::string& r : vqtest::FilledRects()) greyed = greyed || r.rfind(box, 0) == 0;
    EXPECT_EQ(greyed, !c.sent) << "level " << c.ownLevel;
    ClickButton(0, PARTY_BUTTON_HOSTILE);
    EXPECT_EQ(Sent().empty(), !c.sent) << "level " << c.ownLevel;
  }
  // The press at level 9 also marks the hostility in the client's own roster, besides sending the
  // request.
  EXPECT_EQ(RosterOwnIsHostileTo(RosterFind(10)), 1u);
}

TEST_F(PartyPanel, SquelchHidesThePlayersChatAndASecondPressShowsItAgain) {
  Join(10, "Loud");
  Open();
  Sent();
  ClickButton(0, PARTY_BUTTON_SQUELCH);
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{Relation(3, 1, 10)}));
  ChatIgnoreList* list = ChatGetIgnoreList();
  ASSERT_NE(list, nullptr);
  // The press also puts the name on the local ignore list at once, with no answer from the server
  // dispatched here.
  EXPECT_EQ(list->IsIgnored("Loud"), 1u);
  u32 count = 0;
  EXPECT_EQ(PartyGetRows(&count)[0].buttons[4].frame, 10u);
  Frame();
  ClickButton(0, PARTY_BUTTON_SQUELCH);
  EXPECT_EQ(Sent(), (std::vector<std::vector<u8>>{Relation(3, 0, 10)}));
  EXPECT_EQ(list->IsIgnored("Loud"), 0u);
}

TEST_F(PartyPanel, TheCloseButtonClosesAndTheRightHalfIsLeftToTheWorld) {
  Join(10, "Mate");
  Open();
  Click(290, 400);
  EXPECT_FALSE(GetUIState(UIStateParty));
  Open();
  Sent();
  // A press beside the panel is not the panel's: it stays open.
  i32 w = 0, h = 0;
  UIGetScreenSize(&w, &h);
  // A point 40 pixels into the right half, at the height where ClickButton would press row 0, so
  // only x puts it outside the panel.
  const i32 sx = w / 2 + 40, sy = UIPanelTop() + 90 - 5;
  Post(PLAT_WM_LBUTTONDOWN, sx, sy, PLAT_MK_LBUTTON);
  Post(PLAT_WM_LBUTTONUP, sx, sy);
  EXPECT_TRUE(GetUIState(UIStateParty));
}

}  // namespace
