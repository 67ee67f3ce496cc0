// The shop in a running single-player game, by a player's clicks through
// SDL's event queue: the vendor's menu opens the shop, the player sells an
// item in sell mode with the confirm dialog, buys the cheapest stock item
// with a right click, and at a smith repairs one item and all; after each
// verdict the client's gold, stash gold and items are the server's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CrossSideGame.h"
#include "Corbel/Src/StringTable.h"
#include "PanelInput.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/npcshop.h"
#include "VqClient/UI/shop.h"
#include "VqClient/UI/text.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace vqtest {
namespace {

constexpr i32 kVendor = 148, kSmith = 154;
constexpr i32 kGold = 14, kStash = 15, kDurability = 72, kMaxDurability = 73;

class ShopCrossSide : public CrossSideGame {
 protected:
  // The window on SDL's driver, so that the clicks go through its queue.
  void SetUp() override {
    HarnessOptions options;
    options.sdl = true;
    std::string why;
    ASSERT_TRUE(m_harness.Start(options, &why)) << why;
    Unit* own = GetPlayerUnit();
    ASSERT_NE(own, nullptr);
    m_playerId = own->dwUnitId;
  }
  u32 Spawn(i32 cls, i32 dx) {
    return OnServer([&](KGAMEDATA* game, Unit* player) -> u32 {
      if (!player) return 0;
      const i32 x = UnitGetX(player) + dx, y = UnitGetY(player);
      GameRoom* room = RoomFindContainingPoint(UnitGetRoom(player), x, y);
      Unit* m = room ? SUnitCreate(game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0) : nullptr;
      return m ? m->dwUnitId : 0;
    });
  }
  static const NpcInteraction& Rec() { return *NpcMenuGetInteraction(); }
  void StepUntil(const std::function<bool()>& done, u32 limit) {
    for (u32 i = 0; i < limit && !done(); ++i) m_harness.Step(1);
  }
  // Clicks the line of the open dialog with the text.
  void ChooseLine(const char16_t* text) {
    m_harness.Step(8);
    const UIDialog* d = DialogGetCurrent();
    ASSERT_NE(d, nullptr);
    i32 y = d->top;
    for (i32 i = 0; i < d->lineCount; ++i) {
      y += d->lines[i].rowHeight;
      if (std::u16string(d->lines[i].text) != text) continue;
      PanelInputClick(m_harness, d->left + d->width / 2, y - 4);
      return;
    }
    FAIL() << "no such line";
  }
  void OpenShop(u32 npc, u16 entry) {
    SendResetLastMessage();
    SendCmdDD(0x13, UNIT_MONSTER, npc);
    // The vendor gives the first quest: the player skips its greeting and
    // task as Escape does.
    StepUntil(
        [] {
          if (TextIsSpeechActive()) TextSkipSpeech();
          return Rec().state == NPC_STATE_MENU && DialogGetCurrent();
        },
        60);
    ASSERT_EQ(Rec().state, NPC_STATE_MENU);
    ChooseLine(StringTableGetString(entry));
    ASSERT_EQ(Rec().state, NPC_STATE_SHOP);
    // The store's items come in the server's next update, and the tabs are
    // counted once their timer ran out.
    m_harness.Step(22);
  }
  static i32 Bottom() {
    i32 w = 640, h = 480;
    ClientGetScreenSize(&w, &h);
    return UIGetPanelOffsetY() + h;
  }
  void ClickButton(u32 i) {
    PanelInputClick(m_harness, UIGetPanelOffsetX() + ShopGetButtonX(i) + 22, Bottom() - 87);
  }
  // The screen point of an item in a grid.
  static void ItemPoint(InvLayoutKind kind, Unit* item, i32* x, i32* y) {
    InvLayoutRefresh();
    const InvGridInfo& g = InvGetLayout(kind).grid;
    *x = g.left + INVENTORYItemStaticX(item) * g.boxWidth + g.boxWidth / 2;
    *y = g.top + INVENTORYItemStaticY(item) * g.boxHeight + g.boxHeight / 2;
  }
  // Half wears the client's item and the server's of its id alike; false
  // for one without durability.
  bool WearHalf(Unit* item) {
    const u32 id = item->dwUnitId;
    const i32 max = OnServer([&](KGAMEDATA* game, Unit*) {
      Unit* s = SUnitFindUnit(game, UNIT_ITEM, id);
      if (!s) return 0;
      const i32 m = StatsGetUnitStat(s, kMaxDurability, 0);
      StatsSetUnitStat(s, kDurability, m / 2, 0);
      return m;
    });
    if (max < 2) return false;
    StatsSetUnitStat(item, kMaxDurability, max, 0);
    StatsSetUnitStat(item, kDurability, max / 2, 0);
    return true;
  }
  // Gold, stash gold and the item ids the player holds, on each side.
  struct Holdings {
    i32 gold = 0, stash = 0;
    std::vector<u32> items;
    bool operator==(const Holdings& o) const { return gold == o.gold && stash == o.stash && items == o.items; }
  };
  static Holdings Of(Unit* player) {
    Holdings h;
    if (!player) return h;
    h.gold = StatsGetUnitStat(player, kGold, 0);
    h.stash = StatsGetUnitStat(player, kStash, 0);
    for (Unit* it = player->pInventory ? INVENTORYGetFirstItem(player->pInventory) : nullptr; it;
         it = INVENTORYGetNextItem(it))
      h.items.push_back(it->dwUnitId);
    std::sort(h.items.begin(), h.items.end());
    return h;
  }
  // The ids of an NPC's stock with their pages.
  static std::vector<std::pair<u32, u32>> StockOf(Unit* npc) {
    std::vector<std::pair<u32, u32>> ids;
    for (Unit* it = npc && npc->pInventory ? INVENTORYGetFirstItem(npc->pInventory) : nullptr; it;
         it = INVENTORYGetNextItem(it))
      ids.emplace_back(it->dwUnitId, ITEMSDataGetPage(it));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  Holdings Server() {
    return OnServer([](KGAMEDATA*, Unit* player) { return Of(player); });
  }
  // The gold the verdict took comes in the server's next stat messages.
  void ExpectSidesAgree(const char* after) {
    for (u32 i = 0; i < 60 && !(Of(GetPlayerUnit()) == Server()); ++i) m_harness.Step(1);
    const Holdings client = Of(GetPlayerUnit()), server = Server();
    EXPECT_EQ(client.gold, server.gold) << after;
    EXPECT_EQ(client.stash, server.stash) << after;
    EXPECT_EQ(client.items, server.items) << after;
    EXPECT_EQ(Rec().transactionPending, 0) << after;
  }
};

TEST_F(ShopCrossSide, SellBuyAndRepairByClicksLeaveBothSidesWithTheSameGoldAndItems) {
  const u32 vendor = Spawn(kVendor, 2);
  ASSERT_NE(vendor, 0u);
  m_harness.Step(4);
  ASSERT_NE(FindClientUnit(vendor, UNIT_MONSTER), nullptr);
  OpenShop(vendor, 3396);
  Unit* npc = FindClientUnit(vendor, UNIT_MONSTER);
  ASSERT_TRUE(npc && npc->pInventory);
  ASSERT_GT(INVENTORYGetItemCount(npc->pInventory), 0) << "the vendor's store reached the client";
  EXPECT_EQ(StockOf(npc), OnServer([&](KGAMEDATA* game, Unit*) {
              return StockOf(SUnitFindUnit(game, UNIT_MONSTER, vendor));
            })) << "the client shows the server's stock";
  ExpectSidesAgree("opening");

  // Sell: the sell button, the item in the player's grid, yes.
  Unit* player = GetPlayerUnit();
  Unit* sold = nullptr;
  for (Unit* it = INVENTORYGetFirstItem(player->pInventory); it && !sold; it = INVENTORYGetNextItem(it))
    if (INVENTORYGetItemNodePage(it) == 1 && ITEMSDataGetPage(it) == 0) sold = it;
  ASSERT_NE(sold, nullptr) << "the player carries something in the grid";
  const u32 soldId = sold->dwUnitId;
  const i32 before = StatsGetUnitStat(player, kGold, 0) + StatsGetUnitStat(player, kStash, 0);
  const i32 salePrice = ITEMSGetTransactionCost(player, sold, ClientGetDifficulty(), ClientGetQuestRecord(), kVendor, 1);
  ClickButton(1);
  ASSERT_EQ(InvGetPanelMode(), 3);
  i32 x = 0, y = 0;
  ItemPoint(INV_LAYOUT_PLAYER, sold, &x, &y);
  PanelInputClick(m_harness, x, y);
  ASSERT_EQ(Rec().state, NPC_STATE_SHOP_CONFIRM);
  ChooseLine(StringTableGetString(3344));
  StepUntil([] { return Rec().state == NPC_STATE_SHOP; }, 60);
  ASSERT_EQ(Rec().state, NPC_STATE_SHOP);
  ExpectSidesAgree("the sale");
  const std::vector<u32> held = Of(player).items;
  EXPECT_EQ(std::find(held.begin(), held.end(), soldId), held.end()) << "the sold item left the player";
  const i32 afterSale = StatsGetUnitStat(player, kGold, 0) + StatsGetUnitStat(player, kStash, 0);
  EXPECT_EQ(afterSale - before, salePrice);

  // Buy: the cheapest stock item by a right click, once sell mode is left.
  ClickButton(1);
  ASSERT_EQ(InvGetPanelMode(), 1);
  Unit* cheapest = nullptr;
  i32 cheapestPrice = 0;
  for (Unit* it = INVENTORYGetFirstItem(npc->pInventory); it; it = INVENTORYGetNextItem(it)) {
    if (ITEMSDataGetPage(it) != InvGetGridPage()) continue;
    const i32 p = ITEMSGetTransactionCost(player, it, ClientGetDifficulty(), ClientGetQuestRecord(), kVendor, 0);
    if (!cheapest || p < cheapestPrice) cheapest = it, cheapestPrice = p;
  }
  ASSERT_NE(cheapest, nullptr) << "the shown tab holds stock";
  ASSERT_LE(cheapestPrice, afterSale) << "the sale pays for it";
  ItemPoint(INV_LAYOUT_NPC, cheapest, &x, &y);
  // Purchases are spaced 500 ms from the last request.
  m_harness.Step(20);
  PanelInputMove(x, y);
  m_harness.Step(2);
  PanelInputClick(m_harness, x, y, SDL_BUTTON_RIGHT);
  StepUntil([] { return Rec().state == NPC_STATE_SHOP; }, 60);
  ExpectSidesAgree("the purchase");
  const i32 afterBuy = StatsGetUnitStat(player, kGold, 0) + StatsGetUnitStat(player, kStash, 0);
  EXPECT_EQ(afterSale - afterBuy, cheapestPrice);
  PanelInputTap(m_harness, SDL_SCANCODE_ESCAPE);
  m_harness.Step(4);
  EXPECT_FALSE(GetUIState(UIStateShop));
  EXPECT_EQ(Rec().state, NPC_STATE_NONE);

  // Repair one item and all at the smith: an item bought from the vendor
  // with gold the server gives, then half worn on both sides.
  OnServer([&](KGAMEDATA*, Unit* p) {
    StatsSetUnitStat(p, kGold, 5000, 0);
    return 0;
  });
  StepUntil([&] { return StatsGetUnitStat(player, kGold, 0) == 5000; }, 40);
  ASSERT_EQ(StatsGetUnitStat(player, kGold, 0), 5000) << "the server's gold reached the client";
  OpenShop(vendor, 3396);
  Unit* sword = nullptr;
  for (Unit* it = INVENTORYGetFirstItem(npc->pInventory); it && !sword; it = INVENTORYGetNextItem(it))
    if (ITEMSHasDurability(it) && ITEMSCanBeRepaired(it)) sword = it;
  ASSERT_NE(sword, nullptr) << "the vendor sells something a smith repairs";
  const std::vector<u32> carriedBefore = Of(player).items;
  const u8 swordTab = static_cast<u8>(ITEMSDataGetPage(sword));
  if (InvGetGridPage() != swordTab) PanelInputClick(m_harness, UIGetPanelOffsetX() + 80 * swordTab + 40, Bottom() - 464);
  ASSERT_EQ(InvGetGridPage(), swordTab);
  ItemPoint(INV_LAYOUT_NPC, sword, &x, &y);
  m_harness.Step(20);
  PanelInputMove(x, y);
  m_harness.Step(2);
  PanelInputClick(m_harness, x, y, SDL_BUTTON_RIGHT);
  StepUntil([] { return Rec().state == NPC_STATE_SHOP; }, 60);
  ExpectSidesAgree("the sword's purchase");
  PanelInputTap(m_harness, SDL_SCANCODE_ESCAPE);
  m_harness.Step(4);
  Unit* worn = nullptr;
  for (u32 id : Of(player).items)
    if (std::find(carriedBefore.begin(), carriedBefore.end(), id) == carriedBefore.end()) worn = FindClientUnit(id, UNIT_ITEM);
  ASSERT_NE(worn, nullptr) << "the bought item is carried";
  const u32 wornId = worn->dwUnitId;
  ASSERT_TRUE(WearHalf(worn));
  const u32 smith = Spawn(kSmith, -2);
  ASSERT_NE(smith, 0u);
  m_harness.Step(4);
  OpenShop(smith, 3334);
  ClickButton(2);
  ASSERT_EQ(InvGetPanelMode(), 4);
  ItemPoint(INV_LAYOUT_PLAYER, worn, &x, &y);
  PanelInputClick(m_harness, x, y);
  ASSERT_EQ(Rec().state, NPC_STATE_SHOP_CONFIRM);
  ChooseLine(StringTableGetString(3344));
  StepUntil([] { return Rec().state == NPC_STATE_SHOP; }, 60);
  ExpectSidesAgree("the repair");
  const i32 serverDurability = OnServer([&](KGAMEDATA* game, Unit*) {
    Unit* s = SUnitFindUnit(game, UNIT_ITEM, wornId);
    return s ? StatsGetUnitStat(s, kDurability, 0) - StatsGetUnitStat(s, kMaxDurability, 0) : -1;
  });
  EXPECT_EQ(serverDurability, 0) << "the server repaired it";
  m_harness.Step(60);
  ClickButton(3);
  StepUntil([] { return Rec().state == NPC_STATE_SHOP; }, 60);
  ExpectSidesAgree("the repair of all");
}


// Random operations at the seller, the smith and the gambler, by clicks:
// after each, the gold the player and the stash hold moved only by the
// prices the panel showed for the verdicts the server gave, every item has
// one holder, the client's items and gold are the server's, and nothing
// waits.
class ShopSoak : public ShopCrossSide, public ::testing::WithParamInterface<u32> {
 protected:
  enum Op { kBuyOp, kSellOp, kMultibuyOp, kRepairOp, kGambleOp, kCancelOp, kEscOp, kOps };
  static constexpr u16 kEntries[3] = {3396, 3334, 3398};  // Trade, Trade at the smith, Gamble
  static constexpr i32 kClasses[3] = {kVendor, kSmith, 147};

  i64 ServerMoney() {
    return OnServer([](KGAMEDATA*, Unit* p) -> i64 {
      return p ? i64{StatsGetUnitStat(p, kGold, 0)} + StatsGetUnitStat(p, kStash, 0) : -1;
    });
  }
  u32 Pick(u32 n) { return n ? static_cast<u32>(m_rng() % n) : 0; }
  // The shop of NPC i open, browsing.
  bool Open(u32 i) {
    if (m_open == i && GetUIState(UIStateShop) && Rec().state == NPC_STATE_SHOP) return true;
    Close();
    OpenShop(m_npc[i], kEntries[i]);
    if (::testing::Test::HasFatalFailure()) return false;
    m_open = i;
    return true;
  }
  // Escape until the interaction is over (a dialog or a mode may take one).
  void Close() {
    for (u32 i = 0; i < 4 && (Rec().state != NPC_STATE_NONE || GetUIState(UIStateShop)); ++i) {
      PanelInputTap(m_harness, SDL_SCANCODE_ESCAPE);
      m_harness.Step(4);
    }
    m_open = 3;
  }
  // The pressed button's mode left for browsing.
  void Browse() {
    if (GetUIState(UIStateShop) && Rec().state == NPC_STATE_SHOP && InvGetPanelMode() != 1) {
      const i32 mode = InvGetPanelMode();
      ClickButton(mode == 3 ? 1 : mode == 4 ? 2 : 0);
    }
  }
  // A random item of the NPC's shown tab, of multibuy rows only when asked.
  Unit* StockItem(bool multibuy) {
    Unit* npc = FindClientUnit(m_npc[m_open], UNIT_MONSTER);
    std::vector<Unit*> found;
    for (Unit* it = npc && npc->pInventory ? INVENTORYGetFirstItem(npc->pInventory) : nullptr; it;
         it = INVENTORYGetNextItem(it)) {
      const ItemsRecord* row = ITEMSGetItemsRecord(it);
      if (ITEMSDataGetPage(it) == InvGetGridPage() && (!multibuy || (row && row->nMultibuy))) found.push_back(it);
    }
    return found.empty() ? nullptr : found[Pick(static_cast<u32>(found.size()))];
  }
  Unit* GridItem(bool worn) {
    std::vector<Unit*> found;
    for (Unit* it = INVENTORYGetFirstItem(GetPlayerUnit()->pInventory); it; it = INVENTORYGetNextItem(it))
      if (INVENTORYGetItemNodePage(it) == 1 && ITEMSDataGetPage(it) == 0 && (!worn || ITEMSHasDurability(it)))
        found.push_back(it);
    return found.empty() ? nullptr : found[Pick(static_cast<u32>(found.size()))];
  }
  // A random tab that holds stock, by a click on it.
  void MaybeSwitchTab() {
    if (Pick(3) != 0) return;
    const u8 tab = static_cast<u8>(Pick(SHOP_TABS));
    if (tab != InvGetGridPage()) PanelInputClick(m_harness, UIGetPanelOffsetX() + 80 * tab + 40, Bottom() - 464);
  }
  // The shown price of a transaction sent since the send time, as the
  // player's gain (sale) or cost; 0 when nothing was sent.
  static i64 Sent(u32 since, i64 sign) { return Rec().lastSendTime != since ? sign * Rec().price : 0; }
  void Purchase(bool multibuy) {
    MaybeSwitchTab();
    Unit* item = StockItem(multibuy);
    if (!item) return;
    i32 x = 0, y = 0;
    ItemPoint(INV_LAYOUT_NPC, item, &x, &y);
    m_harness.Step(14);  // purchases are spaced 500 ms
    PanelInputMove(x, y);
    m_harness.Step(2);
    if (multibuy) PanelInputKey(SDL_SCANCODE_LSHIFT, true);
    const u32 since = Rec().lastSendTime;
    PanelInputClick(m_harness, x, y, SDL_BUTTON_RIGHT);
    m_price = Sent(since, -1);
    m_multibuy = multibuy;
    if (multibuy) PanelInputKey(SDL_SCANCODE_LSHIFT, false);
  }
  // Sell or repair one item through the confirm dialog; yes or no.
  void Confirmed(u32 button, Unit* item, bool yes, i64 sign) {
    if (!item) return;
    ClickButton(button);
    i32 x = 0, y = 0;
    ItemPoint(INV_LAYOUT_PLAYER, item, &x, &y);
    PanelInputClick(m_harness, x, y);
    if (Rec().state != NPC_STATE_SHOP_CONFIRM) return;
    const u32 since = Rec().lastSendTime;
    ChooseLine(StringTableGetString(yes ? 3344 : 3345));
    m_price = Sent(since, sign);
  }
  // A grid item half worn for the smith.
  Unit* Worn() {
    Unit* item = GridItem(true);
    return item && WearHalf(item) ? item : nullptr;
  }
  void Run(Op op) {
    m_price = 0;
    m_multibuy = false;
    m_repair = op == kRepairOp;
    m_carried = OnServer([](KGAMEDATA*, Unit* p) { return p ? i64{StatsGetUnitStat(p, kGold, 0)} : 0; });
    switch (op) {
      case kBuyOp:
      case kMultibuyOp:
        if (Open(Pick(2))) Purchase(op == kMultibuyOp);
        break;
      case kSellOp:
      case kCancelOp:
        if (Open(Pick(2))) Confirmed(1, GridItem(false), op == kSellOp, 1);
        break;
      case kRepairOp:
        if (Open(1)) Confirmed(2, Worn(), true, -1);
        break;
      case kGambleOp:
        if (Open(2)) Purchase(false);
        break;
      default:
        Close();
        break;
    }
  }
  // Waits out the verdict; an error's dialog is dismissed with the shop.
  void Settle() {
    StepUntil([] { return Rec().state != NPC_STATE_SHOP_WAIT && !Rec().transactionPending; }, 80);
    if (Rec().state == NPC_STATE_SHOP_ERROR || Rec().state == NPC_STATE_ERROR) Close();
    Browse();
  }
  // What is wrong after an operation, "" when nothing.
  std::string Fault(i64 before) {
    const i64 moved = ServerMoney() - before;
    const bool accepted = moved != 0;
    // A repair the carried gold does not pay for takes all of it for a part.
    const bool partRepair = m_repair && m_carried < -m_price && moved == -m_carried;
    if (accepted && !m_multibuy && moved != m_price && !partRepair)
      return "gold moved " + std::to_string(moved) + ", the shown price " + std::to_string(m_price);
    if (accepted && m_multibuy && (m_price == 0 || moved % m_price != 0 || moved / m_price < 1))
      return "a multibuy moved " + std::to_string(moved) + " at " + std::to_string(m_price) + " each";
    m_ledger += moved;
    if (ServerMoney() != m_start + m_ledger) return "the gold is not the start's and the prices'";
    for (u32 i = 0; i < 60 && !(Of(GetPlayerUnit()) == Server()); ++i) m_harness.Step(1);
    if (!(Of(GetPlayerUnit()) == Server())) return "the client's items or gold are not the server's";
    if (Rec().transactionPending) return "a transaction is left pending";
    // One holder each on the server, and the client's holders agree.
    const std::string bad = OnServer([&](KGAMEDATA* game, Unit* player) -> std::string {
      std::set<u32> seen;
      std::vector<Unit*> holders{player};
      for (u32 n : m_npc) holders.push_back(SUnitFindUnit(game, UNIT_MONSTER, n));
      for (Unit* h : holders)
        for (Unit* it = h && h->pInventory ? INVENTORYGetFirstItem(h->pInventory) : nullptr; it;
             it = INVENTORYGetNextItem(it)) {
          if (!seen.insert(it->dwUnitId).second) return "item " + std::to_string(it->dwUnitId) + " has two holders";
          if (it->dwMode == ITEM_MODE_ON_GROUND) return "item " + std::to_string(it->dwUnitId) + " is held and on the ground";
          if (Unit* c = FindClientUnit(it->dwUnitId, UNIT_ITEM)) {
            InventoryNode* node = INVENTORYGetItemNode(c);
            Unit* owner = node && INVENTORYIsValid(node->inventory) ? node->inventory->owner : nullptr;
            if (!owner || owner->dwUnitId != h->dwUnitId)
              return "item " + std::to_string(it->dwUnitId) + " has another holder on the client";
            if (ItemIsPending(c)) return "item " + std::to_string(it->dwUnitId) + " is pending";
          }
        }
      return "";
    });
    return bad;
  }

  std::mt19937 m_rng;
  u32 m_npc[3] = {};
  u32 m_open = 3;
  i64 m_start = 0, m_ledger = 0, m_price = 0, m_carried = 0;
  bool m_multibuy = false, m_repair = false;
};

TEST_P(ShopSoak, RandomOperationsKeepGoldAndItemsConservedAndBothSidesAlike) {
  m_rng.seed(GetParam());
  for (u32 i = 0; i < 3; ++i) {
    m_npc[i] = Spawn(kClasses[i], i == 0 ? 2 : i == 1 ? -2 : 3);
    ASSERT_NE(m_npc[i], 0u) << kClasses[i];
  }
  OnServer([](KGAMEDATA*, Unit* p) {
    StatsSetUnitStat(p, kGold, 5000, 0);
    return 0;
  });
  m_harness.Step(4);
  for (u32 n : m_npc) ASSERT_NE(FindClientUnit(n, UNIT_MONSTER), nullptr);
  ExpectSidesAgree("the start");
  m_start = ServerMoney();
  // Seeds 1-5 together make 2,000 operations.
  const u32 rounds = 400;
  u32 accepted[kOps] = {};
  for (u32 round = 0; round < rounds; ++round) {
    const Op op = static_cast<Op>(Pick(kOps));
    const i64 before = ServerMoney();
    Run(op);
    ASSERT_FALSE(HasFatalFailure()) << "round " << round << " op " << op;
    Settle();
    if (ServerMoney() != before) ++accepted[op];
    const std::string fault = Fault(before);
    ASSERT_EQ(fault, "") << "seed " << GetParam() << " round " << round << " op " << op;
  }
  std::printf("accepted: buy %u sell %u multibuy %u repair %u gamble %u of %u\n", accepted[kBuyOp],
              accepted[kSellOp], accepted[kMultibuyOp], accepted[kRepairOp], accepted[kGambleOp], rounds);
  // The operations that move gold were taken, not all refused.
  EXPECT_GT(accepted[kBuyOp] + accepted[kMultibuyOp] + accepted[kGambleOp], 0u);
  EXPECT_GT(accepted[kSellOp], 0u);
  EXPECT_GT(accepted[kMultibuyOp], 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShopSoak, ::testing::Range(1u, 6u));

}  // namespace
}  // namespace vqtest
