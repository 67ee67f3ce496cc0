// The stash and cube panels over a town room: the server's trade actions
// open them, the player's clicks go through the main window's queue and
// become requests, and the cube's animation runs on the test clock.
#include "ItemPanelKit.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UI/stashcube.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqCommon/QuestRecord/QuestRecord.h"

namespace {

// Plays both sides of the stash and cube panels: Action and Dispatch stand for the server, while
// clicks and keys go in as window messages. The kit turns grid cells into screen points and puts
// items in a page or on the cursor. What the client sends is then checked, by request code or by
// raw message, so a test calls Clear just before the step it measures. Animation tests move the
// clock with Advance and draw with DrawUI, which takes the steps.
constexpr u32 kChestId = 90;

class StashCubeKit : public ItemPanelKit {
 protected:
  void SetUp() override {
    ItemPanelKit::SetUp();
    // A failed ASSERT in the base SetUp leaves that function but not this one.
    if (HasFatalFailure()) return;
    // Both calls select the classic game, whose stash grid the drop test clicks.
    ClientSetExpansionGame(0);
    SysSetExpansionInstalled(0);
  }
  Unit* Chest() { return ClientCreateObject(kChestId, STASH_CHEST_CLASS, m_x + 3, m_y + 3, UNIT_OBJECT, 0, 0, 0); }
  static void Carry(u32 id, const char* code, u8 page, i32 x, i32 y) {
    Dispatch(vqtest::ItemActionMessage(4, id, 0xFF, 0,
                                       vqtest::ItemRecord(code, ITEM_CLIENT_STORED, page, 0, x, y, ITEMFLAG_IDENTIFIED)));
  }
  static void Hold(u32 id, const char* code) {
    // An item on the cursor lies in no grid, so page and cell carry no position.
    Dispatch(vqtest::ItemActionMessage(18, id, 0xFF, 0,
                                       vqtest::ItemRecord(code, ITEM_CLIENT_CURSOR, 0xFF, 0, 0, 0, ITEMFLAG_IDENTIFIED)));
  }
  void RightClick(i32 x, i32 y) {
    // The move comes first, so the pointer is already over the spot when the button goes down.
    Post(PLAT_WM_MOUSEMOVE, x, y);
    Post(PLAT_WM_RBUTTONDOWN, x, y, PLAT_MK_RBUTTON);
    Post(PLAT_WM_RBUTTONUP, x, y);
  }
  static i32 Ox() { return UIGetPanelOffsetX(); }
  static void Cell(InvLayoutKind kind, i32 cx, i32 cy, i32* x, i32* y) {
    // The layout is refreshed first, so the grid's origin fits the present screen. The point is
    // the middle of the cell: with left 100 and boxes 29 wide, column 2 gives 100 + 58 + 14 = 172.
    InvLayoutRefresh();
    const InvGridInfo& g = InvGetLayout(kind).grid;
    *x = g.left + cx * g.boxWidth + g.boxWidth / 2;
    *y = g.top + cy * g.boxHeight + g.boxHeight / 2;
  }
  void ClickCell(InvLayoutKind kind, i32 cx, i32 cy) {
    i32 x = 0, y = 0;
    Cell(kind, cx, cy, &x, &y);
    Click(x, y);
  }
  // The 0x4F codes sent since the last call.
  static std::vector<std::vector<u8>> SentWithId(u8 id) {
    std::vector<std::vector<u8>> out;
    // Matches the first byte and leaves gSent as it is, so a second call finds the same messages
    // again.
    for (const auto& m : gSent)
      if (!m.empty() && m[0] == id) out.push_back(m);
    return out;
  }
};

class StashPanel : public StashCubeKit {};
class CubePanel : public StashCubeKit {};

TEST_F(StashPanel, TheServersActionOpensItAndFindsTheChestOfTheAct) {
  const struct Case {
    const char* what;
    bool chest;
    u32 wantId;
  } cases[] = {{"a chest in the act", true, kChestId}, {"no chest anywhere", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The chest has to exist before the stash opens, which is when its id is looked up.
    if (c.chest) {
      ASSERT_NE(Chest(), nullptr);
    }
    Clear();
    Action(16);
    ASSERT_TRUE(GetUIState(UIStateStash));
    EXPECT_EQ(InvGetPanelMode(), 12);
    EXPECT_EQ(StashGetChestId(), c.wantId);
    Frame();
    EXPECT_TRUE(Codes().empty()) << "opening asks nothing";
    Action(17);
    EXPECT_FALSE(GetUIState(UIStateStash)) << "the server closes it";
    // The client sends its close request even when the server ordered the closing.
    EXPECT_EQ(Codes(), std::vector<u16>{STASH_REQ_CLOSE});
    // Removed so that the second case really has no chest and gets id 0.
    if (c.chest) RemoveClientUnit(kChestId, UNIT_OBJECT);
  }
}

TEST_F(StashPanel, ItsCloseButtonTheInventorysAndTheCancelKeysCloseIt) {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  const struct Case {
    const char* what;
    i32 x, y;  // a click there, or a key when x < 0
    u32 key;
  } cases[] = {
      {"the stash's close button", InvGetGoldButtonX() + 20, InvGetGoldButtonY() - 15, 0},
      {"the inventory's close button", w - Ox() - 286, Bottom() - 80, 0},
      {"Escape", -1, 0, PLAT_VK_ESCAPE},
      {"Space", -1, 0, PLAT_VK_SPACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Action(16);
    ASSERT_TRUE(GetUIState(UIStateStash));
    // Cleared after the opening, so exactly one close request can be left over.
    Clear();
    if (c.x >= 0)
      Click(c.x, c.y);
    else
      Key(c.key);
    EXPECT_FALSE(GetUIState(UIStateStash));
    EXPECT_EQ(Codes(), std::vector<u16>{STASH_REQ_CLOSE});
    Frames(2);
  }
}

TEST_F(StashPanel, ADropOnTheStashGridAsksForThatCellOfPageFour) {
  Action(16);
  Hold(300, "rin");
  ASSERT_NE(GetCursorItem(), nullptr);
  Clear();
  ClickCell(INV_LAYOUT_STASH_CLASSIC, 2, 3);
  const auto drops = SentWithId(0x18);
  ASSERT_EQ(drops.size(), 1u);
  // The message carries the item's id, the column, the row and the page: ring 300 to cell 2, 3 of
  // the stash.
  const std::vector<u8> want = Dwords(0x18, {300, 2, 3, INV_PAGE_STASH});
  EXPECT_EQ(drops[0], want);
  // The ring is still on the cursor; the move waits for the server's message below.
  EXPECT_TRUE(ItemIsPending(GetCursorItem())) << "marked until the answer";
  // The server's answer: the ring lies in the stash and is drawn there.
  Carry(300, "rin", INV_PAGE_STASH, 2, 3);
  Unit* ring = FindClientUnit(300, UNIT_ITEM);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ITEMSDataGetPage(ring), INV_PAGE_STASH);
  Frame();
  EXPECT_TRUE(GetUIState(UIStateStash)) << "the drop leaves it open";
}

TEST_F(StashPanel, ThePanelsPressesOutsideItsButtonsAreKeptFromTheWorld) {
  Action(16);
  Clear();
  // Inside the panel but on no grid or button.
  Click(Ox() + 10, Bottom() - 470);
  EXPECT_TRUE(GetUIState(UIStateStash));
  EXPECT_TRUE(SentWithId(0x03).empty() && SentWithId(0x01).empty()) << "no walk";
  EXPECT_TRUE(Codes().empty());
}

TEST_F(CubePanel, TransmuteAndCloseSendTheirCodesAndTheCloseGoesOnce) {
  Action(21);
  ASSERT_TRUE(GetUIState(UIStateCube));
  EXPECT_EQ(InvGetPanelMode(), 14);
  Clear();
  Click(Ox() + 164, Bottom() - 203);
  EXPECT_EQ(Codes(), std::vector<u16>{CUBE_REQ_TRANSMUTE});
  EXPECT_TRUE(GetUIState(UIStateCube)) << "transmuting keeps it open";
  Clear();
  // A press that leaves the button before its release does nothing.
  Post(PLAT_WM_LBUTTONDOWN, Ox() + 164, Bottom() - 203, PLAT_MK_LBUTTON);
  Post(PLAT_WM_LBUTTONUP, Ox() + 10, Bottom() - 470);
  EXPECT_TRUE(Codes().empty());
  Click(Ox() + 295, Bottom() - 80);
  EXPECT_FALSE(GetUIState(UIStateCube));
  EXPECT_EQ(Codes(), std::vector<u16>{CUBE_REQ_CLOSE});
  Clear();
  // The panel is already closed, so a second close must send nothing.
  CubeClose();
  EXPECT_TRUE(Codes().empty()) << "the close went out once";
}

TEST_F(CubePanel, ACubeOpenedFromTheStashTakesThePlayerBackToTheChest) {
  ASSERT_NE(Chest(), nullptr);
  Action(16);
  ASSERT_EQ(StashGetChestId(), kChestId);
  // The box lies at cell 0, 0 of page 0, the cell that the right click below aims at.
  Carry(310, "box", 0, 0, 0);
  i32 x = 0, y = 0;
  Cell(INV_LAYOUT_PLAYER, 0, 0, &x, &y);
  Clear();
  RightClick(x, y);
  ASSERT_EQ(SentWithId(0x20).size(), 1u) << "the cube is used";
  // The right click notes that the cube was used from the stash. The note has to survive the stash
  // closing and the cube opening, as it decides where Escape leads.
  EXPECT_EQ(InvGetCubeFromStash(), 1u);
  // The server closes the stash screen and opens the cube's.
  Action(17);
  Action(21);
  ASSERT_TRUE(GetUIState(UIStateCube));
  Clear();
  Key(PLAT_VK_ESCAPE);
  EXPECT_FALSE(GetUIState(UIStateCube));
  EXPECT_EQ(Codes(), std::vector<u16>{CUBE_REQ_CLOSE});
  const auto interact = SentWithId(0x13);
  ASSERT_EQ(interact.size(), 1u) << "back to the chest";
  EXPECT_EQ(interact[0], Dwords(0x13, {UNIT_OBJECT, kChestId}));
  // Cleared on the way back, or closing the cube some other time would lead to the chest too.
  EXPECT_EQ(InvGetCubeFromStash(), 0u);
  // Without the chest the return does nothing.
  RemoveClientUnit(kChestId, UNIT_OBJECT);
  // Set by hand, so that the missing chest is the one reason for sending nothing.
  InvSetCubeFromStash(1);
  Action(21);
  Clear();
  Key(PLAT_VK_ESCAPE);
  EXPECT_TRUE(SentWithId(0x13).empty());
}

TEST_F(CubePanel, AQuestItemsAnimationPlaysOncePerCharacterAndOthersEachTime) {
  Action(21);
  const u32 hst = ItemCode("hst "), potion = ItemCode("hp1 ");
  const struct Case {
    // The first hst run leaves a mark in the quest record, which the last line reads, and the
    // second run is refused because of it. The potion leaves none and plays twice.
    u32 code;
    bool plays;
  } cases[] = {{hst, true}, {hst, false}, {potion, true}, {potion, true}};
  for (const Case& c : cases) {
    CubePlayAnimation(c.code);
    EXPECT_EQ(CubeAnimIsPlaying(), c.plays ? 1u : 0u) << c.code;
    // Played out: 30 frames of 71 ms.
    for (int i = 0; i < 40 && CubeAnimIsPlaying(); ++i) {
      DrawUI(nullptr);
      Advance(71);
    }
    EXPECT_EQ(CubeAnimIsPlaying(), 0u);
  }
  EXPECT_TRUE(QUESTRECORDGetQuestState(ClientGetQuestRecord(), 10, 11));
}

TEST_F(CubePanel, TheAnimationStepsEvery71MsAndStopsAtFrameThirty) {
  Action(21);
  CubePlayAnimation(ItemCode("hp1 "));
  DrawUI(nullptr);
  EXPECT_EQ(CubeAnimGetFrame(), 0u);
  Advance(70);
  DrawUI(nullptr);
  EXPECT_EQ(CubeAnimGetFrame(), 0u) << "70 ms is not a step";
  // The 70 ms already passed still count: one more makes 71 and the frame moves on.
  Advance(1);
  DrawUI(nullptr);
  EXPECT_EQ(CubeAnimGetFrame(), 1u);
  u32 draws = 0;
  // Each turn advances one full step before drawing. From frame 1 that takes 29 draws to reach 30,
  // where the counter stays after the stop.
  while (CubeAnimIsPlaying() && draws < 100) {
    Advance(71);
    DrawUI(nullptr);
    ++draws;
  }
  EXPECT_EQ(draws, 29u) << "frames 2 to 30, the last ending it";
  EXPECT_EQ(CubeAnimGetFrame(), 30u);
}

}  // namespace
