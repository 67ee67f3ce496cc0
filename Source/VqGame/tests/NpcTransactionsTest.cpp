// What a player buys, sells, repairs and identifies at a town NPC, each sent
// as the client's message and answered with 0x2A: prices taken from the
// carried gold first, refusals that change nothing, permanent potions filled
// into the belt, goods the vendor keeps for resale (and the lower price of a
// restored copy), partial repairs, and healing when the talk starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "NpcKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/ITEMS/ItemEquip.h"

namespace {

using srvtest::NpcAnswer;
using srvtest::NpcKit;

class NpcTransactions : public NpcKit {
 protected:
  // A vendor of the class talking to the player, its store open.
  Unit* OpenVendor(i32 cls) {
    Unit* npc = Npc(cls);
    Talk(npc);
    EXPECT_EQ(Open(npc), 0);
    Answers();
    return npc;
  }
  i32 Price(Unit* npc, Unit* item, i32 mode) {
    return ITEMSGetTransactionCost(m_player, item, m_game->bDifficulty, nullptr, static_cast<i32>(npc->dwClassId), mode);
  }
  Unit* Held(u32 id) {
    Unit* item = SUnitFindUnit(m_game, UNIT_ITEM, id);
    return item && INVENTORYIsItemInInventory(m_player->pInventory, item) ? item : nullptr;
  }
};

TEST_F(NpcTransactions, BuyingTakesThePriceFromTheCarriedGoldThenTheStash) {
  // Amounts as m × price + k.
  struct Amount {
    i32 m, k;
  };
  struct Case {
    Amount carried, stash, carriedAfter, stashAfter;
  } cases[] = {{{2, 1}, {0, 0}, {1, 1}, {0, 0}}, {{0, 1}, {3, 0}, {0, 0}, {2, 1}}};
  Unit* npc = OpenVendor(148);
  for (const Case& c : cases) {
    Unit* sword = FindCode(npc->pInventory, "swd");
    ASSERT_NE(sword, nullptr);
    const i32 p = Price(npc, sword, ITEM_PRICE_BUY);
    ASSERT_GT(p, 1);
    auto v = [p](Amount a) { return a.m * p + a.k; };
    SCOPED_TRACE(testing::Message() << "carried " << v(c.carried) << " stash " << v(c.stash) << " price " << p);
    Gold(v(c.carried), v(c.stash));
    const u32 storeId = sword->dwUnitId;
    ASSERT_EQ(Buy(npc, sword), 0);
    NpcAnswer a = Only();
    EXPECT_EQ(a.kind, 4);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.gold, static_cast<u32>(Carried()));
    EXPECT_EQ(Carried(), v(c.carriedAfter));
    EXPECT_EQ(Stashed(), v(c.stashAfter));
    Unit* bought = Held(a.id);
    ASSERT_NE(bought, nullptr) << "in the buyer's possession";
    EXPECT_NE(a.id, storeId);
    // The store's own item is withdrawn, to be freed once that was sent.
    EXPECT_FALSE(INVENTORYIsItemInInventory(npc->pInventory, sword));
    EXPECT_EQ(NpcGetLastBoughtItem(m_game, m_player), a.id);
    ItemModeRemoveItem(m_game, m_player, bought, 0);
  }
}

TEST_F(NpcTransactions, RefusedPurchasesAnswerTheirResultAndChangeNothing) {
  Unit* npc = OpenVendor(148);
  Unit* smith = Npc(154);
  Unit* sword = FindCode(npc->pInventory, "swd");
  ASSERT_NE(sword, nullptr);
  const i32 p = Price(npc, sword, ITEM_PRICE_BUY);
  Unit* mine = Carry("hlm");
  ASSERT_NE(mine, nullptr);
  struct Case {
    const char* what;
    Unit* at;
    u32 item;
    u32 buffer;
    i32 gold;
    u8 result;
    u32 id;
  } cases[] = {
      {"not enough gold", npc, sword->dwUnitId, 0, p - 1, 12, 0xFFFFFFFF},
      {"another store's item", npc, mine->dwUnitId, 0, p, 7, mine->dwUnitId},
      {"no such item", npc, 0xFFFF00, 0, p, 7, 0xFFFF00},
      {"no gamble stock", npc, sword->dwUnitId, 2, p, 7, sword->dwUnitId},
      {"not the NPC talked to", smith, sword->dwUnitId, 0, p, 9, 0xFFFFFFFF},
  };
  const i32 items = ItemCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gold(c.gold, 0);
    ASSERT_EQ(Send(0x32, {c.at->dwUnitId, c.item, c.buffer, 0}), 0);
    NpcAnswer a = Only();
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(a.id, c.id);
    EXPECT_EQ(Carried(), c.gold);
    EXPECT_EQ(ItemCount(), items);
    EXPECT_TRUE(INVENTORYIsItemInInventory(npc->pInventory, sword));
  }
  // Malformed messages of every transaction are refused by the dispatcher.
  for (u8 id : {0x32, 0x33, 0x35}) EXPECT_EQ(Send(id, {npc->dwUnitId, sword->dwUnitId, 0, 0}, 16), 3) << int(id);
  for (u8 id : {0x34, 0x37}) EXPECT_EQ(Send(id, {npc->dwUnitId}, 4), 3) << int(id);
  EXPECT_TRUE(Answers().empty());
}

TEST_F(NpcTransactions, FillBuyingAPermanentPotionFillsTheBeltOneAnswerEach) {
  Unit* npc = OpenVendor(148);
  Unit* potion = FindCode(npc->pInventory, "hp1");
  ASSERT_NE(potion, nullptr);
  const i32 p = Price(npc, potion, ITEM_PRICE_BUY);
  ASSERT_GT(p, 0);
  Gold(p * 100, 0);
  ASSERT_EQ(Buy(npc, potion, 0, true), 0);
  std::vector<NpcAnswer> a = Answers();
  const i32 boxes = ItemModeBeltBoxes(nullptr);
  ASSERT_GT(boxes, 0);
  ASSERT_EQ(a.size(), static_cast<size_t>(boxes));
  for (const NpcAnswer& x : a) {
    EXPECT_EQ(x.result, 0);
    Unit* bought = SUnitFindUnit(m_game, UNIT_ITEM, x.id);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->dwMode, 2u) << "in the belt";
  }
  EXPECT_EQ(Carried(), p * (100 - boxes));
  // The vendor keeps its permanent potion.
  EXPECT_TRUE(INVENTORYIsItemInInventory(npc->pInventory, potion));
  // The gold runs out first: three potions for three prices.
  for (const NpcAnswer& x : a) ItemModeRemoveBeltItem(m_game, m_player, SUnitFindUnit(m_game, UNIT_ITEM, x.id));
  Gold(p * 3 + p / 2, 0);
  ASSERT_EQ(Buy(npc, potion, 0, true), 0);
  EXPECT_EQ(Answers().size(), 3u);
  EXPECT_EQ(Carried(), p / 2);
}

// A bought item is worn at once where it may go: ammunition only beside a
// weapon, and a bow that names its quiver type is a weapon, not ammunition.
TEST_F(NpcTransactions, ABoughtItemIsWornAtOnceWhereItMayGo) {
  Unit* npc = OpenVendor(148);
  for (i32 stat : {0, 2}) StatsSetUnitStat(m_player, stat, 200, 0);
  StatsSetUnitStat(m_player, 12, 30, 0);
  struct Case {
    const char* code;
    const char* held;  // worn in the right hand first, nullptr: nothing
    i32 location;      // where it is worn, 0: into the grid
  } cases[] = {{"lbw", nullptr, 4}, {"aqv", nullptr, 0}, {"aqv", "bow", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " beside " << (c.held ? c.held : "nothing"));
    Unit* held = nullptr;
    BOOL out = 0;
    if (c.held) {
      held = Make(c.held, 2, 1, 3, 4);
      ASSERT_NE(held, nullptr);
      ASSERT_EQ(ItemModePutOnCursor(m_game, m_player, held), 1);
      ASSERT_EQ(ItemModeEquipItem(m_game, m_player, held->dwUnitId, 4, 0, &out), 1);
    }
    Unit* good = Make(c.code, 2, 1, 5, 6);
    ASSERT_NE(good, nullptr);
    ASSERT_EQ(ItemModeAutoPlaceInPage(m_game, npc, good, 0, 0, __FILE__, __LINE__), 1);
    Gold(Price(npc, good, ITEM_PRICE_BUY), 0);
    ASSERT_EQ(Buy(npc, good), 0);
    const NpcAnswer a = Only();
    ASSERT_EQ(a.result, 0);
    Unit* bought = Held(a.id);
    ASSERT_NE(bought, nullptr);
    if (c.location) {
      EXPECT_EQ(bought->dwMode, static_cast<u32>(ITEM_MODE_BODY));
      EXPECT_EQ(ITEMSDataGetBodyLocation(bought), c.location);
    } else {
      EXPECT_EQ(bought->dwMode, static_cast<u32>(ITEM_MODE_STORED));
    }
    ItemModeRemoveItem(m_game, m_player, bought, 0);
    if (held) ItemModeRemoveItem(m_game, m_player, held, 0);
  }
}

TEST_F(NpcTransactions, SellingPaysAndTheVendorKeepsOnlyWhatItMayResell) {
  Unit* npc = OpenVendor(148);
  auto uniqueRow = [](const char* name) {
    for (i32 i = 0; i < sgptDataTables->nNumUniqueItems; ++i)
      if (std::strcmp(sgptDataTables->ptUniqueItems[i].szIndex, name) == 0) return i;
    return -1;
  };
  struct Case {
    const char* code;
    bool ethereal;
    const char* unique;  // the unique row it is made, unidentified
    bool kept;
    bool cheaperCopy;  // the vendor's restored copy is worth less, and that is paid
  } cases[] = {{"shd", false, nullptr, true, false},
               {"shd", true, nullptr, false, false},
               {"rin", false, "GlacierBand", false, false},  // one may be carried
               {"amu", false, "EmberHeart", true, false},
               {"swd", false, "Dullblade", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << (c.ethereal ? " ethereal" : "") << (c.unique ? c.unique : ""));
    Unit* item = Carry(c.code);
    ASSERT_NE(item, nullptr);
    if (c.ethereal) ITEMSDataSetFlags(item, ITEMFLAG_ETHEREAL, 1);
    if (c.unique) {
      const i32 row = uniqueRow(c.unique);
      ASSERT_GE(row, 0);
      ITEMSSetQuality(item, ITEM_QUALITY_UNIQUE);
      ITEMSSetFileIndex(item, row);
      ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 0);
      EXPECT_EQ(NpcItemIsCarryOneUnique(item), c.kept ? 0 : 1);
    }
    const i32 price = Price(npc, item, ITEM_PRICE_SELL);
    const u32 id = item->dwUnitId;
    const std::vector<Unit*> before = Items(npc->pInventory);
    Gold(10, 0);
    ASSERT_EQ(Sell(npc, item), 0);
    NpcAnswer a = Only();
    EXPECT_EQ(a.kind, 3);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.id, id);
    EXPECT_EQ(Held(id), nullptr);
    const std::vector<Unit*> after = Items(npc->pInventory);
    ASSERT_EQ(after.size(), before.size() + (c.kept ? 1 : 0));
    i32 pay = price;
    for (Unit* copy : after)
      if (std::find(before.begin(), before.end(), copy) == before.end()) {
        const i32 restored = Price(npc, copy, ITEM_PRICE_SELL);
        EXPECT_EQ(restored < price, c.cheaperCopy) << restored << " against " << price;
        pay = std::min(pay, restored);
      }
    EXPECT_EQ(Carried(), 10 + pay);
  }
  // An item the player does not hold, and a mode other than its own.
  Unit* sword = FindCode(npc->pInventory, "swd");
  ASSERT_EQ(Sell(npc, sword), 0);
  EXPECT_EQ(Only().result, 11);
  Unit* worn = Carry("hlm");
  ASSERT_EQ(Send(0x33, {npc->dwUnitId, worn->dwUnitId, 4, 0}), 0);
  EXPECT_EQ(Only().result, 9);
  EXPECT_NE(Held(worn->dwUnitId), nullptr);
}

TEST_F(NpcTransactions, RepairsTakeGoldOrWhatTheCarriedGoldPaysFor) {
  Unit* smith = OpenVendor(154);
  Unit* worn = Carry("swd");
  ASSERT_NE(worn, nullptr);
  const i32 max = StatsGetUnitStat(worn, 73, 0);
  ASSERT_GT(max, 4);
  StatsSetUnitStat(worn, 72, 1, 0);
  const i32 cost = Price(smith, worn, ITEM_PRICE_REPAIR);
  ASSERT_GT(cost, 1);
  struct Case {
    const char* what;
    i32 carried, stash;
    u8 result;
    bool full;
  } cases[] = {
      {"no carried gold, stash enough for nothing partial", 0, cost - 1, 12, false},
      {"enough", cost, 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatsSetUnitStat(worn, 72, 1, 0);
    Gold(c.carried, c.stash);
    ASSERT_EQ(Repair(smith, worn), 0);
    EXPECT_EQ(Only().result, c.result);
    EXPECT_EQ(StatsGetUnitStat(worn, 72, 0), c.full ? max : 1);
  }
  // Half the price mends about half the missing points and takes it all.
  StatsSetUnitStat(worn, 72, 1, 0);
  Gold(cost / 2, 0);
  ASSERT_EQ(Repair(smith, worn), 0);
  EXPECT_EQ(Only().result, 2);
  EXPECT_EQ(Carried(), 0);
  const i32 d = StatsGetUnitStat(worn, 72, 0);
  EXPECT_GT(d, 1);
  EXPECT_LT(d, max);
  // Nothing to repair; a vendor who does not repair.
  StatsSetUnitStat(worn, 72, max, 0);
  ASSERT_EQ(Repair(smith, worn), 0);
  EXPECT_EQ(Only().result, 9);
  Unit* vendor = OpenVendor(148);
  ASSERT_EQ(Repair(vendor, worn), 0);
  EXPECT_EQ(Only().result, 9);
  // Everything worn: nothing to do is repaired at once.
  Talk(smith);
  ASSERT_EQ(Repair(smith, nullptr, true), 0);
  EXPECT_EQ(Only().result, 2);
}

TEST_F(NpcTransactions, IdentifyingTheBoughtItemNeedsItToBeTheLastBought) {
  Unit* npc = OpenVendor(148);
  Unit* sword = FindCode(npc->pInventory, "swd");
  Gold(Price(npc, sword, ITEM_PRICE_BUY), 0);
  ASSERT_EQ(Buy(npc, sword), 0);
  const u32 id = Only().id;
  Unit* bought = SUnitFindUnit(m_game, UNIT_ITEM, id);
  ASSERT_NE(bought, nullptr);
  ITEMSDataSetFlags(bought, ITEMFLAG_IDENTIFIED, 0);
  Unit* other = Carry("hlm");
  EXPECT_EQ(Send(0x37, {other->dwUnitId}), 3);
  EXPECT_EQ(Send(0x37, {0xFFFF00}), 2);
  EXPECT_FALSE(ITEMSDataTestFlags(bought, ITEMFLAG_IDENTIFIED));
  EXPECT_EQ(Send(0x37, {id}), 0);
  EXPECT_TRUE(ITEMSDataTestFlags(bought, ITEMFLAG_IDENTIFIED));
  EXPECT_TRUE(Answers().empty());
}

TEST_F(NpcTransactions, IdentifyingAllChargesPerItemAndRefusesWhenNothingIsUnknown) {
  Unit* npc = OpenVendor(148);
  // The service is a few classes' only; this vendor stands in for one.
  npc->dwClassId = 265;
  Gold(1000, 0);
  ASSERT_EQ(Send(0x34, {npc->dwUnitId}), 0);
  EXPECT_EQ(Only().result, 9);
  EXPECT_EQ(Carried(), 1000);
  Unit* a = Carry("rin", 4);
  Unit* b = Carry("swd", 4);
  ASSERT_TRUE(a && b);
  for (Unit* i : {a, b}) ITEMSDataSetFlags(i, ITEMFLAG_IDENTIFIED, 0);
  Gold(199, 0);
  ASSERT_EQ(Send(0x34, {npc->dwUnitId}), 0);
  EXPECT_EQ(Only().result, 12);
  EXPECT_FALSE(ITEMSDataTestFlags(a, ITEMFLAG_IDENTIFIED));
  Gold(250, 0);
  ASSERT_EQ(Send(0x34, {npc->dwUnitId}), 0);
  NpcAnswer r = Only();
  EXPECT_EQ(r.result, 3);
  EXPECT_EQ(r.gold, 50u);
  for (Unit* i : {a, b}) EXPECT_TRUE(ITEMSDataTestFlags(i, ITEMFLAG_IDENTIFIED));
  // Other NPCs offer no such service and say nothing.
  npc->dwClassId = 148;
  ASSERT_EQ(Send(0x34, {npc->dwUnitId}), 0);
  EXPECT_TRUE(Answers().empty());
}

TEST_F(NpcTransactions, AHealerFillsLifeManaAndStaminaWhenTheTalkStarts) {
  struct Case {
    i32 cls;
    bool heals;
  } cases[] = {{148, true}, {154, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    Unit* npc = Npc(c.cls);
    for (i32 stat : {6, 8, 10}) {
      StatsSetUnitStat(m_player, stat + 1, 100 << 8, 0);
      StatsSetUnitStat(m_player, stat, 10 << 8, 0);
    }
    Talk(npc);
    for (i32 stat : {6, 8, 10})
      EXPECT_EQ(StatsGetUnitStat(m_player, stat, 0), (c.heals ? 100 : 10) << 8) << stat;
  }
}

}  // namespace
