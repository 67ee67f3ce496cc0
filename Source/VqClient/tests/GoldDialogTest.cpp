// The gold amount dialog over a town room: the inventory's and the stash's
// gold buttons open it, the amount is typed or stepped through the main
// window's queue, and OK sends what the kind asks while Cancel sends nothing.
#include "ItemPanelKit.h"
#include "VqClient/UI/golddialog.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/stashcube.h"
#include "VqClient/UI/trade.h"

namespace {

// Works the dialog through messages posted to the main window and pumped one at a time, then
// compares what the client sent. A test opens the dialog, lets it settle, clears the recorded
// messages and only then types, so that what remains was caused by the dialog.
class GoldDialog : public ItemPanelKit {
 protected:
  void SetUp() override {
    ItemPanelKit::SetUp();
    // A fatal failure in the kit's SetUp returns only from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    ClientSetExpansionGame(0);
  }
  void TearDown() override {
    // A test that stops at a failed check can leave the dialog open, so it is closed while the
    // kit's world still exists.
    GoldDialogClose();
    ItemPanelKit::TearDown();
  }
  void Gold(i32 carried, i32 stash) {
    StatsSetUnitStat(m_player, 14, carried, 0);
    StatsSetUnitStat(m_player, 15, stash, 0);
  }
  // The inventory's and the stash's gold buttons at 640 x 480.
  void InventoryGold() {
    i32 w = 640, h = 480;
    ClientGetScreenSize(&w, &h);
    // The inventory is measured from the right edge of the screen and the stash from the left,
    // both up from the bottom.
    Click(w - UIGetPanelOffsetX() - 227, Bottom() - 78);
  }
  void StashGold() { Click(UIGetPanelOffsetX() + 110, Bottom() - 251); }
  // Each character is pumped before the next is posted. An empty text posts nothing and leaves the
  // amount the dialog opened with.
  void Type(const std::string& text) {
    for (char c : text) {
      PlatPostMessage(m_window, PLAT_WM_CHAR, static_cast<u8>(c), 0);
      Pump();
    }
  }
  void Wheel(i32 notches) {
    // One notch is 120, carried in the high word. The shift is done unsigned, so a notch down,
    // -120, becomes 0xFF880000.
    const i32 delta = notches * 120;
    PlatPostMessage(m_window, PLAT_WM_MOUSEWHEEL, static_cast<PlatWParam>(static_cast<u32>(delta) << 16), 0);
    Pump();
    Frame();
  }
  void Enter() { Type("\r"); }
  // The dialog has been drawn long enough to take keys and clicks.
  void Settle() { Frames(6); }
  // The drop dialog by the open inventory's gold button.
  void OpenDrop() {
    // The inventory is opened only when it is closed, so a test can call this again after closing
    // the dialog. Callers wrap the call in ASSERT_NO_FATAL_FAILURE, because a failed check in here
    // would not stop them.
    if (!GetUIState(UIStateInventory)) ASSERT_TRUE(SetUIState(UIStateInventory, 0, 0));
    Frame();
    InventoryGold();
    ASSERT_TRUE(GoldDialogIsOpen());
    Settle();
  }
};

TEST_F(GoldDialog, OkSendsTheKindsRequestAndZeroSendsOnlyTheTradesAnswer) {
  // A stash request carries the amount as two 16-bit halves, the high one first, each with its low
  // byte first. 1234 is 0x04D2 and goes as 0, 0, D2, 04; 70000 is 65536 + 4464, with 4464 being
  // 0x1170, and goes as 1, 0, 70, 11.
  const struct Case {
    const char* what;
    u32 state;  // the panel opened first (0: the inventory)
    bool stashButton;
    i32 carried, stash;
    std::string typed;
    std::vector<std::vector<u8>> sent;
  } cases[] = {
      {"a drop of 250 from the inventory", 0, false, 1000, 0, "250", {Dwords(0x50, {1, 250})}},
      {"a drop of 0 sends nothing", 0, false, 1000, 0, "0", {}},
      {"a deposit opens with the carried gold", UIStateStash, false, 1234, 0, "", {{0x4F, 20, 0, 0, 0, 0xD2, 0x04}}},
      {"a withdrawal of 70000: high half 1, low half 4464", UIStateStash, true, 0, 100000, "70000",
       {{0x4F, 19, 0, 1, 0, 0x70, 0x11}}},
      {"a withdrawal above the stash's gold takes what is there", UIStateStash, true, 0, 500, "900",
       {{0x4F, 19, 0, 0, 0, 0xF4, 0x01}}},
      {"99999 typed with 500 carried drops 500", 0, false, 500, 0, "99999", {Dwords(0x50, {1, 500})}},
      {"letters alone read as no gold", 0, false, 500, 0, "xy", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gold(c.carried, c.stash);
    if (c.state == UIStateStash) {
      Action(16);
      ASSERT_TRUE(GetUIState(UIStateStash));
    } else {
      ASSERT_TRUE(SetUIState(UIStateInventory, 0, 0));
    }
    Frame();
    // The button and the open panel together decide the kind: the inventory's button drops gold
    // when the inventory is open alone, but deposits it when the stash is open.
    if (c.stashButton) StashGold();
    else InventoryGold();
    ASSERT_TRUE(GoldDialogIsOpen());
    Settle();
    // Opening the panels may itself send messages, so they are dropped before the amount is typed.
    Clear();
    Type(c.typed);
    Enter();
    EXPECT_FALSE(GoldDialogIsOpen()) << "OK closes it";
    std::vector<std::vector<u8>> sent;
    // Only the drop and stash requests are kept. Comparing the whole list also shows that nothing
    // was sent twice, and that a zero amount sent neither.
    for (const auto& m : gSent)
      if (m[0] == 0x50 || m[0] == 0x4F) sent.push_back(m);
    EXPECT_EQ(sent, c.sent);
    // The panel is closed again so that the next case starts from the same state.
    if (c.state == UIStateStash) Action(17);
    else SetUIState(UIStateInventory, 1, 0);
    Frames(2);
  }
}

TEST_F(GoldDialog, TheTradesOkReportsEvenZero) {
  Gold(500, 0);
  // With nothing typed the trade reports 0, so this kind does not open with the carried gold as a
  // deposit does.
  for (const auto& [typed, amount] : std::vector<std::pair<std::string, u32>>{{"", 0}, {"40", 40}}) {
    SCOPED_TRACE(typed);
    GoldDialogOpen(GOLD_DIALOG_TRADE);
    ASSERT_TRUE(GoldDialogIsOpen());
    Settle();
    Clear();
    Type(typed);
    Enter();
    const std::vector<u16> want{TRADE_REQ_GOLD};
    // The list must hold this one code and no other, for the zero amount as well.
    EXPECT_EQ(Codes(), want);
    EXPECT_EQ(TradeGetOwnGold(), amount);
  }
}

TEST_F(GoldDialog, TheArrowsStopAtTheGoldAtHandAndAtZero) {
  Gold(1000, 0);
  ASSERT_NO_FATAL_FAILURE(OpenDrop());
  // 999 is one short of the carried 1000, so the first notch reaches the limit and the second has
  // to leave it there.
  Type("999");
  Wheel(1);
  EXPECT_EQ(GoldDialogGetValue(), 1000u);
  Wheel(1);
  EXPECT_EQ(GoldDialogGetValue(), 1000u) << "not 1001";
  GoldDialogClose();
  ASSERT_NO_FATAL_FAILURE(OpenDrop());
  Type("1");
  Wheel(-1);
  EXPECT_EQ(GoldDialogGetValue(), 0u);
  Wheel(-1);
  EXPECT_EQ(GoldDialogGetValue(), 0u) << "never below 0";
}

TEST_F(GoldDialog, EscapeClosesItSendingNothingAndKeysReachNoCommandMeanwhile) {
  Gold(1000, 0);
  ASSERT_NO_FATAL_FAILURE(OpenDrop());
  Key('C');
  EXPECT_FALSE(GetUIState(UIStateCharacter)) << "the character key waits while the amount is typed";
  // Cleared after the character key, so the check below covers only the typing and Escape.
  Clear();
  Type("300");
  Key(PLAT_VK_ESCAPE);
  EXPECT_FALSE(GoldDialogIsOpen());
  EXPECT_TRUE(SentWith(0x50).empty());
  EXPECT_EQ(GoldDialogGetValue(), 300u) << "the amount typed is kept";
  // The same key now works, which shows that the open dialog was what held it back before.
  Key('C');
  EXPECT_TRUE(GetUIState(UIStateCharacter)) << "keys work again";
}

TEST_F(GoldDialog, ItDoesNotOpenOverAnItemOnTheCursorOrTwice) {
  Gold(1000, 0);
  GoldDialogOpen(GOLD_DIALOG_DROP);
  ASSERT_TRUE(GoldDialogIsOpen());
  // A different kind is asked for, and the count below shows that no second dialog was stacked on
  // the first.
  GoldDialogOpen(GOLD_DIALOG_WITHDRAW);
  EXPECT_TRUE(GoldDialogIsOpen()) << "the second open does nothing";
  EXPECT_EQ(DialogGetOpenCount(), 1u);
  GoldDialogClose();
  // A message from the server puts a ring on the cursor. The same drop dialog opened at the start
  // of this test, so the held item is what refuses it now.
  Dispatch(vqtest::ItemActionMessage(18, 300, 0xFF, 0,
                                     vqtest::ItemRecord("rin", ITEM_CLIENT_CURSOR, 0xFF, 0, 0, 0, ITEMFLAG_IDENTIFIED)));
  ASSERT_NE(GetCursorItem(), nullptr);
  GoldDialogOpen(GOLD_DIALOG_DROP);
  EXPECT_FALSE(GoldDialogIsOpen());
  GoldDialogOpen(7);
  EXPECT_FALSE(GoldDialogIsOpen()) << "no such kind";
}

}  // namespace
