// The shop panel and its transactions over a town room and kit NPCs: the
// shop opens from the menu by clicks, its buttons, tabs and grids take the
// clicks the player makes through the main window's queue, and the server's
// verdicts and item messages arrive as the server sends them.
#include "NpcTownKit.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npcshop.h"
#include "VqClient/UI/shop.h"
#include "Tessel/KBytes.h"
#include "VqCommon/ITEMS/ItemPrice.h"

namespace {

// Drives the shop with the test in the server's place: item messages and verdicts are dispatched
// to the client, and its own requests are read back from what it sent. ShopKit holds the helpers
// for both directions; the two classes derived from it only part the panel's tests from the
// transactions' tests. A transaction goes from a click, through a confirm dialog unless it was a
// right click or repair all, to a wait that the verdict and sometimes an item message end. Several
// steps are timed, so the order and size of the Advance calls matter.
constexpr u32 kSmith = 154;
constexpr u32 kGone = 0x20;

class ShopKit : public NpcKit {
 protected:
  // Opens the shop of an NPC of the class by its menu's Trade line.
  Unit* OpenShop(u32 cls, u32 id = 40) {
    Unit* npc = Npc(cls, id);
    EXPECT_NE(npc, nullptr);
    if (!npc) return nullptr;
    Interact(UNIT_MONSTER, npc->dwUnitId);
    Frames(6);
    // The class must have a menu row whose second entry is the Trade line, because the line is
    // chosen by its text.
    const NpcMenuRow* row = NpcMenuFindRow(static_cast<i32>(cls));
    Choose(S(row->entryString[1]));
    EXPECT_TRUE(GetUIState(UIStateShop));
    EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_SHOP);
    return npc;
  }
  // An item of the NPC's store (action 11) on its page at the cell.
  static void Stock(u32 id, const char* code, u8 page, i32 x, i32 y) {
    Dispatch(vqtest::ItemActionMessage(11, id, 0xFF, 0,
                                       vqtest::ItemRecord(code, ITEM_CLIENT_STORED, page, 0, x, y, ITEMFLAG_IDENTIFIED)));
  }
  // An item of the player's grid (action 4) at the cell.
  static void Carry(u32 id, const char* code, i32 x, i32 y, u32 flags = ITEMFLAG_IDENTIFIED) {
    Dispatch(vqtest::ItemActionMessage(4, id, 0xFF, 0, vqtest::ItemRecord(code, ITEM_CLIENT_STORED, 0, 0, x, y, flags)));
  }
  // The player's item taken away (a sale's item message).
  void TakeAway(u32 id, const char* code) {
    // Unlike Stock and Carry, this message names the player's unit, and its record has kGone set.
    // The record's cell is fixed at 0, 0.
    Dispatch(vqtest::ItemActionMessage(5, id, UNIT_PLAYER, m_player->dwUnitId,
                                       vqtest::ItemRecord(code, ITEM_CLIENT_STORED, 0, 0, 0, 0,
                                                          ITEMFLAG_IDENTIFIED | kGone)));
  }
  // The server's verdict.
  static void Verdict(u8 result, u32 id) {
    // The result sits at byte 2 and the item id, low byte first, at bytes 7 to 10; the rest stays
    // zero. Id 500 (0x1F4) is written as F4 01 00 00. Tests pass 0xFFFFFFFF for a verdict that
    // names no item.
    std::vector<u8> m(15, 0);
    m[0] = 0x2A;
    m[2] = result;
    for (int i = 0; i < 4; ++i) m[7 + i] = static_cast<u8>(id >> (8 * i));
    Dispatch(m);
  }
  // The press carries its own button's flag and the release does not, as in real window messages.
  // Extra keys such as shift go with both, but not with the move.
  void Click(i32 x, i32 y, PlatWParam keys = 0) {
    Post(PLAT_WM_MOUSEMOVE, x, y);
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON | keys);
    Post(PLAT_WM_LBUTTONUP, x, y, keys);
  }
  void RightClick(i32 x, i32 y, PlatWParam keys = 0) {
    Post(PLAT_WM_MOUSEMOVE, x, y);
    Post(PLAT_WM_RBUTTONDOWN, x, y, PLAT_MK_RBUTTON | keys);
    Post(PLAT_WM_RBUTTONUP, x, y, keys);
  }
  static i32 ScreenH() {
    i32 w = 640, h = 480;
    ClientGetScreenSize(&w, &h);
    return h;
  }
  // The shop button i's middle.
  void ClickButton(u32 i) { Click(UIGetPanelOffsetX() + ShopGetButtonX(i) + 22, UIGetPanelOffsetY() + ScreenH() - 87); }
  // Tabs are 80 wide and the click goes to the middle of one: tab 2 is hit at 80 * 2 + 40 = 200
  // right of the panel offset. On a screen 480 high the row is 480 - 464 = 16 below the offset.
  void ClickTab(u32 i) { Click(UIGetPanelOffsetX() + 80 * static_cast<i32>(i) + 40, UIGetPanelOffsetY() + ScreenH() - 464); }
  // The layout is refreshed first so that the point fits the screen and panels as they are now.
  // The point is the middle of the box: with boxes 30 wide, column 2 gives left + 60 + 15.
  static void CellPoint(InvLayoutKind kind, i32 cx, i32 cy, i32* x, i32* y) {
    InvLayoutRefresh();
    const InvGridInfo& g = InvGetLayout(kind).grid;
    *x = g.left + cx * g.boxWidth + g.boxWidth / 2;
    *y = g.top + cy * g.boxHeight + g.boxHeight / 2;
  }
  void ClickCell(InvLayoutKind kind, i32 cx, i32 cy) {
    i32 x = 0, y = 0;
    CellPoint(kind, cx, cy, &x, &y);
    Click(x, y);
  }
  void RightClickCell(InvLayoutKind kind, i32 cx, i32 cy, PlatWParam keys = 0) {
    i32 x = 0, y = 0;
    CellPoint(kind, cx, cy, &x, &y);
    RightClick(x, y, keys);
  }
  // Asks the shared price rule with the client's own difficulty and quest record. The item must be
  // known to the client at the time of the call, so a sale's price is taken before the item goes.
  // The tests use mode 0 for buying from the NPC and 1 for selling to it.
  i32 SalePrice(u32 itemId, u32 cls, i32 mode) {
    return ITEMSGetTransactionCost(m_player, FindClientUnit(itemId, UNIT_ITEM), ClientGetDifficulty(),
                                   ClientGetQuestRecord(), static_cast<i32>(cls), mode);
  }
  // Refers to the live record, so each call shows the state of that moment.
  static const NpcInteraction& Rec() { return *NpcMenuGetInteraction(); }
};

// ---- the panel ----

class ShopGrid : public ShopKit {};

TEST_F(ShopGrid, TradeOpensTheShopWithTheButtonsAndTabOfTheNpcsClass) {
  const struct Case {
    u32 cls;
    u16 buttons[4];
    u8 tab;
  } cases[] = {
      {kVendor, {3335, 3336, 0, 4144}, 3},
      {kSmith, {3335, 3336, 3338, 10095}, 1},
      {147, {3335, 3336, 0, 4144}, 0},
  };
  // Each case makes its own NPC, so each gets an id of its own.
  u32 id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    OpenShop(c.cls, id++);
    EXPECT_EQ(InvGetPanelMode(), 1);
    ASSERT_EQ(ShopGetButtonCount(), 4u);
    for (u32 i = 0; i < 4; ++i) {
      EXPECT_EQ(ShopGetButtons()[i].string, c.buttons[i]) << i;
      // A slot with string 0 still counts among the four buttons but is inactive.
      EXPECT_EQ(ShopGetButtons()[i].active, c.buttons[i] != 0 ? 1u : 0u) << i;
    }
    EXPECT_EQ(InvGetGridPage(), c.tab);
    // id has already moved on: the first case opens NPC 40 and leaves id at 41, so id - 1 names
    // the NPC just opened. The last 0x38 is taken because the sent messages are not emptied
    // between cases.
    EXPECT_EQ(SentWith(0x38).back(), Dwords(0x38, {1, id - 1, 0}));
    Key(PLAT_VK_ESCAPE);
    EXPECT_FALSE(GetUIState(UIStateShop));
    EXPECT_EQ(Rec().state, NPC_STATE_NONE);
    Frames(2);
  }
}

TEST_F(ShopGrid, AClassWithoutAShopShowsNoButtonsButItsTabsWork) {
  // A vendor whose interaction is of a class no shop configures.
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  Interact(UNIT_MONSTER, npc->dwUnitId);
  Frames(6);
  // Changed only after the menu is up: the vendor's own class is needed to get a menu with a Trade
  // line, and the shop then opens for class 244. OpenShop would leave no room for this step.
  NpcMenuShopRecord()->npcClass = 244;
  Choose(S(3396));
  ASSERT_TRUE(GetUIState(UIStateShop));
  EXPECT_EQ(ShopGetButtonCount(), 0u);
  Stock(300, "hp1", 0, 0, 0);
  Stock(301, "hp1", 2, 0, 0);
  Frame();
  EXPECT_EQ(InvGetGridPage(), 0) << "no timer for this class";
  Advance(600);
  Frame();
  ClickTab(2);
  EXPECT_EQ(InvGetGridPage(), 2);
  EXPECT_EQ(ShopGetTabs()[2].selected, 1u);
}

// Items that arrive within 500 ms of opening wait for the timer; an empty
// tab is passed over for the next one with items and cannot be chosen.
TEST_F(ShopGrid, TabsWaitForTheTimerAndPassOverEmptyPages) {
  OpenShop(kVendor);
  EXPECT_EQ(InvGetGridPage(), 3);
  Stock(300, "hp1", 0, 0, 0);
  Stock(301, "hp1", 2, 1, 0);
  Frame();
  EXPECT_EQ(InvGetGridPage(), 3) << "the timer still runs";
  // The item is already on page 0; only the tab's mark waits for the timer.
  EXPECT_EQ(ShopGetTabs()[0].hasItems, 0u);
  // The change of page needs a frame after the time has passed. The search starts from the
  // vendor's tab 3 and stops at the first page with items, so it ends on 0 although page 2 has
  // stock too.
  Advance(500);
  Frame();
  EXPECT_EQ(InvGetGridPage(), 0) << "tab 3 is empty; after the last tab comes 0";
  EXPECT_EQ(ShopGetTabs()[0].selected, 1u);
  EXPECT_EQ(ShopGetTabs()[2].hasItems, 1u);
  EXPECT_EQ(ShopGetTabs()[1].hasItems, 0u);
  ClickTab(1);
  EXPECT_EQ(InvGetGridPage(), 0) << "an empty tab is not chosen";
  ClickTab(2);
  EXPECT_EQ(InvGetGridPage(), 2);
  EXPECT_EQ(ShopGetTabs()[2].selected, 1u);
  EXPECT_EQ(ShopGetTabs()[0].selected, 0u);
}

TEST_F(ShopGrid, ButtonsArmTheirModeAndCursorAndASecondPressDisarms) {
  OpenShop(kSmith);
  // The steps build on each other: each press meets the mode the one before it left armed, which
  // is how releasing buy by pressing sell is tested.
  const struct Step {
    u32 button;
    i32 mode;
    u32 cursor;
    i32 cursorFrame;
  } steps[] = {
      {0, 2, CURSOR_TRADE, 3},  // buy
      {1, 3, CURSOR_TRADE, 4},  // sell, buy released
      {2, 4, CURSOR_TRADE, 1},  // repair
      {2, 1, CURSOR_NORMAL, 0},  // repair again: back to browsing
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    ClickButton(s.button);
    EXPECT_EQ(InvGetPanelMode(), s.mode);
    EXPECT_EQ(CursorGetState(), s.cursor);
    // The frame is compared for the trade cursor only; the 0 in the last step is not checked.
    if (s.cursor == CURSOR_TRADE) {
      EXPECT_EQ(CursorGetFrame(), s.cursorFrame);
    }
    u32 pressed = 0;
    for (u32 i = 0; i < 4; ++i) pressed += ShopGetButtons()[i].pressed;
    // Mode 1 is browsing, with no button down. In the other modes exactly one is down, so a button
    // left pressed by the previous mode would make the sum 2.
    EXPECT_EQ(pressed, s.mode == 1 ? 0u : 1u);
  }
}

TEST_F(ShopGrid, TheCloseButtonAndEscapeCloseTheShopButNotWhileARequestWaits) {
  OpenShop(kVendor);
  // Slot 3 is the close button at this vendor; at the smith the same slot is repair all.
  ClickButton(3);
  EXPECT_FALSE(GetUIState(UIStateShop));
  EXPECT_EQ(Rec().state, NPC_STATE_NONE);
  EXPECT_EQ(InvGetPanelMode(), 0);
  Frames(2);
  Unit* npc = OpenShop(kVendor, 41);
  ASSERT_NE(npc, nullptr);
  Stock(300, "hp1", 0, 0, 0);
  // The vendor opens on page 3 and the stock is on page 0. Without the wait and the frame the
  // panel would still show the empty page, and the right click would find no item.
  Advance(600);
  Frame();
  RightClickCell(INV_LAYOUT_NPC, 0, 0);
  ASSERT_EQ(Rec().state, NPC_STATE_SHOP_WAIT);
  Key(PLAT_VK_ESCAPE);
  EXPECT_TRUE(GetUIState(UIStateShop)) << "the request in flight keeps the shop";
}

TEST_F(ShopGrid, TheShopDrawsItsQuartersButtonsTabsAndStockBesideTheInventory) {
  OpenShop(kVendor);
  Stock(300, "hp1", 0, 0, 0);
  Advance(600);
  Frames(2);
  const auto quarters = vqgfxtest::RecordingDrawn("DATA\\GLOBAL\\UI\\Panel\\buysell");
  EXPECT_EQ(quarters.size(), 4u);
  const auto buttons = vqgfxtest::RecordingDrawn("DATA\\GLOBAL\\ui\\panel\\buysellbtn");
  EXPECT_GE(buttons.size(), 3u) << "buy, sell, close and the inventory's close";
  const auto tabs = vqgfxtest::RecordingDrawn("DATA\\GLOBAL\\UI\\Panel\\buyselltabs");
  ASSERT_EQ(tabs.size(), 1u);
  // The recorded line begins with the frame number; rfind at position 0 matches only there.
  EXPECT_EQ(tabs[0].rfind("0 ", 0), 0u) << "the selected tab 0: frame 0";
}

// ---- the transactions ----

class NpcShop : public ShopKit {};

TEST_F(NpcShop, ASaleByClicksIsConfirmedSentAndCompletedByItsItemMessage) {
  Unit* npc = OpenShop(kVendor);
  ASSERT_NE(npc, nullptr);
  Carry(500, "hp1", 0, 0);
  ASSERT_NE(FindClientUnit(500, UNIT_ITEM), nullptr);
  // Taken now, because the item can no longer be looked up once it is sold.
  const i32 price = SalePrice(500, kVendor, 1);
  ClickButton(1);
  ASSERT_EQ(InvGetPanelMode(), 3);
  gSent.clear();
  ClickCell(INV_LAYOUT_PLAYER, 0, 0);
  ASSERT_EQ(Rec().state, NPC_STATE_SHOP_CONFIRM);
  EXPECT_EQ(Rec().pendingKind, 2);
  const auto lines = MenuLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], S(3347));
  EXPECT_EQ(lines[2], S(3346));
  EXPECT_EQ(lines[3], std::to_string(price));
  EXPECT_EQ(lines[4], S(3344));
  EXPECT_TRUE(SentWith(0x33).empty()) << "nothing before the yes";
  Frames(6);
  Choose(S(3344));
  // Compared with a list of one message, so a second request would fail as well. The dwords are
  // the NPC, the item, 0 and the price.
  EXPECT_EQ(SentWith(0x33), std::vector<std::vector<u8>>{Dwords(0x33, {npc->dwUnitId, 500, 0, static_cast<u32>(price)})});
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP_WAIT);
  EXPECT_EQ(InvGetPanelMode(), 6);
  EXPECT_NE(Rec().waitDialog, nullptr);
  // A sale is finished when the client no longer knows the item. The verdict comes first here, so
  // the wait goes on until TakeAway removes item 500.
  Verdict(1, 500);
  EXPECT_EQ(Rec().awaitingItem, 1u) << "the item is still known";
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP_WAIT);
  TakeAway(500, "hp1");
  EXPECT_EQ(FindClientUnit(500, UNIT_ITEM), nullptr);
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP);
  EXPECT_EQ(Rec().transactionPending, 0);
  EXPECT_EQ(Rec().waitDialog, nullptr);
  EXPECT_EQ(InvGetPanelMode(), 3) << "sell is armed again";
  EXPECT_EQ(CursorGetState(), CURSOR_TRADE);
}

TEST_F(NpcShop, DecliningTheConfirmLeavesNothingPendingAndSendsNothing) {
  OpenShop(kVendor);
  Carry(500, "hp1", 0, 0);
  ClickButton(1);
  gSent.clear();
  ClickCell(INV_LAYOUT_PLAYER, 0, 0);
  ASSERT_EQ(Rec().state, NPC_STATE_SHOP_CONFIRM);
  Frames(6);
  Choose(S(3345));
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP);
  EXPECT_EQ(Rec().transactionPending, 0);
  // Declining also disarms sell and returns to browsing, while a completed sale goes back to mode
  // 3.
  EXPECT_EQ(InvGetPanelMode(), 1);
  EXPECT_TRUE(SentWith(0x33).empty());
  EXPECT_EQ(DialogGetOpenCount(), 0u);
}

// A right click buys at once; another within 500 ms of the send is ignored;
// shift asks for the whole stack only of a row that allows it.
TEST_F(NpcShop, ARightClickBuysAtOnceAndTheNextWithin500MsIsIgnored) {
  Unit* npc = OpenShop(kVendor);
  ASSERT_NE(npc, nullptr);
  Stock(300, "hp1", 0, 0, 0);
  Stock(301, "hp1", 0, 2, 0);
  Advance(600);
  Frame();
  const i32 price = SalePrice(300, kVendor, 0);
  gSent.clear();
  RightClickCell(INV_LAYOUT_NPC, 0, 0);
  ASSERT_EQ(SentWith(0x32).size(), 1u);
  EXPECT_EQ(SentWith(0x32)[0], Dwords(0x32, {npc->dwUnitId, 300, 0, static_cast<u32>(price)}));
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP_WAIT);
  // A purchase is finished when the client knows the new item. It arrives before the verdict here,
  // so the verdict ends the wait at once; in the other order the verdict would have to wait for
  // it.
  Carry(600, "hp1", 0, 0);
  Verdict(0, 600);
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP) << "the new item is known: done";
  Advance(100);
  RightClickCell(INV_LAYOUT_NPC, 2, 0);
  EXPECT_EQ(SentWith(0x32).size(), 1u) << "within 500 ms of the send";
  // Together with the 100 ms above this makes 600 ms since the send, past the limit of 500.
  Advance(500);
  i32 row = 0;
  ItemsRecord* items = DataTablesGetItemsRecordFromCode(ItemCode("hp1 "), &row);
  ASSERT_NE(items, nullptr);
  // The row belongs to the item table that other tests read too. The old value is put back right
  // after the click, before an assertion can leave the test early.
  const u8 multibuy = items->nMultibuy;
  items->nMultibuy = 1;
  RightClickCell(INV_LAYOUT_NPC, 2, 0, PLAT_MK_SHIFT);
  items->nMultibuy = multibuy;
  ASSERT_EQ(SentWith(0x32).size(), 2u);
  // One id byte and two dwords come before this field, so it starts at 1 + 2 * 4 = 9. A plain
  // purchase has 0 here.
  EXPECT_EQ(KLoad32(SentWith(0x32)[1].data() + 9), 0x80000000u) << "shift on a multibuy row";
}

TEST_F(NpcShop, RepairAllIsSentOnceIn2000MsAndIsNotArmedAgain) {
  Unit* npc = OpenShop(kSmith);
  ASSERT_NE(npc, nullptr);
  gSent.clear();
  ClickButton(3);
  ASSERT_EQ(SentWith(0x35).size(), 1u);
  // Repair all names no item: the item field is 0 and the top bit of the last dword marks the
  // request.
  EXPECT_EQ(SentWith(0x35)[0], Dwords(0x35, {npc->dwUnitId, 0, 0, 0x80000000u}));
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP_WAIT);
  Verdict(2, 0xFFFFFFFFu);
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP);
  EXPECT_EQ(InvGetPanelMode(), 1) << "repair all is not armed again";
  EXPECT_EQ(CursorGetState(), CURSOR_NORMAL);
  Advance(1000);
  ClickButton(3);
  EXPECT_EQ(SentWith(0x35).size(), 1u) << "within 2000 ms";
  EXPECT_EQ(ShopGetButtons()[3].pressed, 0u) << "the dropped request's button is up";
  // 1000 + 1100 = 2100 ms since the first request, so this one is sent. The dropped press in
  // between did not start the time again.
  Advance(1100);
  ClickButton(3);
  EXPECT_EQ(SentWith(0x35).size(), 2u);
}

TEST_F(NpcShop, ARepairOfOneItemSendsItsDurabilityAndAnUndamagedOneIsRefused) {
  Unit* npc = OpenShop(kSmith);
  ASSERT_NE(npc, nullptr);
  Carry(500, "swd", 0, 0);
  Unit* sword = FindClientUnit(500, UNIT_ITEM);
  ASSERT_NE(sword, nullptr);
  const i32 max = 20;
  // Stat 73 is the maximum durability and 72 the current one. Equal values mean an undamaged
  // sword, which the first click must not send to the confirm.
  StatsSetUnitStat(sword, 73, max, 0);
  StatsSetUnitStat(sword, 72, max, 0);
  ASSERT_TRUE(ITEMSHasDurability(sword)) << "the kit's sword wears";
  ClickButton(2);
  ASSERT_EQ(InvGetPanelMode(), 4);
  gSent.clear();
  ClickCell(INV_LAYOUT_PLAYER, 0, 0);
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP) << "nothing to repair";
  StatsSetUnitStat(sword, 72, max - 2, 0);
  // The refusal left repair armed, so the same click works without pressing the button again.
  ClickCell(INV_LAYOUT_PLAYER, 0, 0);
  ASSERT_EQ(Rec().state, NPC_STATE_SHOP_CONFIRM);
  EXPECT_EQ(MenuLines()[0], S(3351));
  Frames(6);
  Choose(S(3344));
  ASSERT_EQ(SentWith(0x35).size(), 1u);
  // The last dword is the sword's current durability, 20 - 2 = 18, where a sale sends the price.
  // The third is the low 16 bits of the item's mode.
  EXPECT_EQ(SentWith(0x35)[0], Dwords(0x35, {npc->dwUnitId, 500, sword->dwMode & 0xFFFF, static_cast<u32>(max - 2)}));
}

// Results 7 and above show the server's error; its OK returns to browsing.
TEST_F(NpcShop, AnErrorVerdictShowsItsTextAndOkReturnsToTheShop) {
  const struct Case {
    u8 result;
    u16 text;
  } cases[] = {{7, 3358}, {10, 3356}, {12, 3362}, {9, 3361}};
  Unit* npc = OpenShop(kVendor);
  ASSERT_NE(npc, nullptr);
  Stock(300, "hp1", 0, 0, 0);
  Advance(600);
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // Each case sends a new purchase, which would be ignored within 500 ms of the previous one.
    Advance(600);
    RightClickCell(INV_LAYOUT_NPC, 0, 0);
    ASSERT_EQ(Rec().state, NPC_STATE_SHOP_WAIT);
    Verdict(c.result, 0xFFFFFFFFu);
    EXPECT_EQ(Rec().state, NPC_STATE_SHOP_ERROR);
    EXPECT_EQ(InvGetPanelMode(), 7);
    // A count of one means the wait dialog is gone and only the error is open.
    ASSERT_EQ(DialogGetOpenCount(), 1u);
    EXPECT_EQ(MenuLines()[0], S(c.text));
    Frames(6);
    Choose(S(3403));
    EXPECT_EQ(Rec().state, NPC_STATE_SHOP);
    EXPECT_EQ(InvGetPanelMode(), 1);
    EXPECT_EQ(DialogGetOpenCount(), 0u);
  }
}

// A verdict for another item than the pending sale is logged and changes
// nothing; a second verdict's error dialog replaces the first.
TEST_F(NpcShop, AVerdictNamingAnotherItemIsIgnored) {
  OpenShop(kVendor);
  Carry(500, "hp1", 0, 0);
  ClickButton(1);
  ClickCell(INV_LAYOUT_PLAYER, 0, 0);
  Frames(6);
  Choose(S(3344));
  ASSERT_EQ(Rec().state, NPC_STATE_SHOP_WAIT);
  // The pending sale is of item 500. Had this verdict been taken, awaitingItem would be 1, as item
  // 500 is still known.
  Verdict(1, 777);
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP_WAIT);
  EXPECT_EQ(Rec().awaitingItem, 0u);
  Verdict(12, 0xFFFFFFFFu);
  Verdict(12, 0xFFFFFFFFu);
  EXPECT_EQ(DialogGetOpenCount(), 1u);
}

// After a failure less than a second old the wait stays up 30 + failures
// half-seconds (network games close it then); otherwise 100 ms.
TEST_F(NpcShop, ASuccessSoonAfterAFailureKeepsTheWaitLonger) {
  OpenShop(kVendor);
  Stock(300, "hp1", 0, 0, 0);
  Stock(301, "hp1", 0, 2, 0);
  Advance(600);
  Frame();
  // The item vanishes between the click and the yes: a failure.
  ClickButton(0);
  ClickCell(INV_LAYOUT_NPC, 0, 0);
  ASSERT_EQ(Rec().state, NPC_STATE_SHOP_CONFIRM);
  Dispatch(vqtest::ItemActionMessage(12, 300, 0xFF, 0, vqtest::ItemRecord("hp1", ITEM_CLIENT_STORED, 0, 0, 0, 0, 0)));
  Frames(6);
  Choose(S(3344));
  EXPECT_EQ(Rec().failCount, 1u);
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP);
  // Keeps the success within a second of the failure. The right click is accepted this soon
  // because the failed purchase did not start the 500 ms limit.
  Advance(100);
  RightClickCell(INV_LAYOUT_NPC, 2, 0);
  ASSERT_EQ(Rec().state, NPC_STATE_SHOP_WAIT);
  Verdict(0, 600);
  EXPECT_EQ(Rec().awaitingItem, 1u) << "the bought item is not known yet";
  Carry(600, "hp1", 0, 0);
  // One failure gives 31 * 500 = 15500 ms. The comparison is exact, so the clock must not move
  // between the item's arrival and this line.
  EXPECT_EQ(Rec().waitCloseTime - PlatGetTickCount(), (30u + 1u) * 500u);
  EXPECT_EQ(Rec().state, NPC_STATE_SHOP) << "single-player closes at once";
}

TEST_F(NpcShop, PriceLinesFollowTheSideTheClassAndTheRoom) {
  OpenShop(kVendor);
  Stock(300, "hp1", 0, 0, 0);
  Carry(500, "hp1", 0, 0);
  Unit* npcItem = FindClientUnit(300, UNIT_ITEM);
  Unit* mine = FindClientUnit(500, UNIT_ITEM);
  ASSERT_TRUE(npcItem && mine);
  // The mode column picks the expected price: 0 for the NPC's item, which the player would buy,
  // and 1 for the player's own, which would be sold. Where the answer is 0, the label and mode are
  // unused.
  const struct Case {
    Unit* item;
    u32 playerSide;
    u32 room;
    u32 answer;
    u16 label;
    i32 mode;
  } cases[] = {
      {npcItem, 0, 40, 1, 3329, 0},
      {mine, 1, 40, 1, 3331, 1},
      {mine, 1, 5, 0, 0, 0},  // the label + 10 do not fit
      {nullptr, 0, 40, 0, 0, 0},
  };
  for (const Case& c : cases) {
    char16_t text[64] = {};
    i32 price = -1;
    EXPECT_EQ(NpcShopGetPriceText(c.item, c.playerSide, &price, text, c.room), c.answer);
    if (!c.answer) continue;
    const i32 expected = SalePrice(c.item->dwUnitId, kVendor, c.mode);
    EXPECT_EQ(price, expected);
    EXPECT_EQ(Utf(text), S(c.label) + std::to_string(expected));
  }
}

}  // namespace
