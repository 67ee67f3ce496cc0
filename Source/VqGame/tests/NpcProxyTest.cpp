// The per-class NPC records: which classes get one and what they copy, the
// vendor slot two classes share, a monster table with too many NPC classes,
// stores that outlive their NPC unit, per-player stores and visitors, and the
// restock decisions when players leave a town or the game.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

using srvtest::ItemKit;

// MONSTATS_FLAG_NPC is a bit number, so it is shifted into a mask before it is tested against or
// merged into dwFlags.
constexpr u32 kNpcBit = 1u << MONSTATS_FLAG_NPC;

class NpcProxyKit : public ItemKit {
 protected:
  // Replaces the world so that a new game is built from the tables as they stand now. The old
  // world goes first, so two never exist together, and m_game is fetched again because it came
  // from the old one. Units, entries and stores obtained before the call must not be used after
  // it.
  void Rebuild() {
    m_world.reset();
    m_world = std::make_unique<vqsrv::UnitWorld>();
    m_game = m_world->Game();
    m_square = 0;
  }
  // The bit is merged in with OR so that the class keeps its other flags. Tests call Rebuild
  // afterwards, because a game that already exists has its entries made.
  void FlagNpc(i32 cls) { Change(&DataTablesGetMonStatsRecord(cls)->dwFlags, DataTablesGetMonStatsRecord(cls)->dwFlags | kNpcBit); }
  Unit* Npc(i32 cls, bool inTown) { return New(UNIT_MONSTER, cls, SUNIT_CREATE_PLACE, 1, 0, inTown); }
  Unit* TownPlayer() { return New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1, 0, true); }
  Unit* AwayPlayer() { return New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1, 0, false); }
  NpcProxy* Entry(i32 cls) { return NpcProxyFind(m_game, cls, nullptr); }
  // A vendor whose store holds generated goods: one item in it.
  Inventory* Stock(NpcProxy* e, Unit* npc) {
    // The flag is set by hand because a restock passes over a store that is not marked as built;
    // without it the restock tests would see the item stay.
    e->bStockBuilt = 1;
    Unit* item = Make("swd", 2, 1, 5, 6);
    EXPECT_NE(item, nullptr);
    // The item is placed through the NPC, so it reaches the entry's store only if both pointers
    // name the same inventory.
    EXPECT_EQ(npc->pInventory, e->pStore);
    EXPECT_EQ(ItemModeAutoPlaceInPage(m_game, npc, item, 0, 0, __FILE__, __LINE__), 1);
    // Exactly one item means the store must be empty on entry; a second call needs a restock in
    // between.
    EXPECT_EQ(INVENTORYGetItemCount(e->pStore), 1);
    return e->pStore;
  }
};

TEST_F(NpcProxyKit, EveryNpcClassOfTheMonsterTableGetsAnEntryWithItsSettings) {
  struct Case {
    i32 cls;
    u8 vendor, act, extra, flagB;
    u32 perPlayer;
  } cases[] = {{148, 1, 0, 1, 0, 0}, {147, 1, 0, 0, 1, 1}, {154, 1, 0, 0, 1, 0},
               {178, 1, 1, 0, 1, 0}, {68, 0, 0, 0, 0, 0},   {150, 0, 0, 0, 0, 0}};
  // Each row reads class, vendor, act, extra, flagB, perPlayer: {147, 1, 0, 0, 1, 1} is a vendor
  // of act 0 with per-player stores. The flagB column is checked against both bFlagB and bFlagC.
  // Classes 68 and 150 are zero throughout and still get an entry with an empty store.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    NpcProxy* e = Entry(c.cls);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->bVendor, c.vendor);
    EXPECT_EQ(e->nNpcAct, c.act);
    EXPECT_EQ(e->bExtra, c.extra);
    EXPECT_EQ(e->bFlagB, c.flagB);
    EXPECT_EQ(e->bFlagC, c.flagB);
    EXPECT_EQ(e->bPerPlayerStores, c.perPlayer);
    EXPECT_NE(e->pStore, nullptr);
    EXPECT_EQ(INVENTORYGetItemCount(e->pStore), 0);
  }
  // In the settings but not flagged in the monster table: no entry.
  ASSERT_FALSE(DataTablesGetMonStatsRecord(198)->dwFlags & kNpcBit);
  EXPECT_EQ(Entry(198), nullptr);
  EXPECT_EQ(NpcProxyGetTable(m_game)->nEntries, NpcProxyGetTable(m_game)->nClasses);
}

TEST_F(NpcProxyKit, AVendorCopiesItsSlotsStockFromTheItemTable) {
  NpcProxy* e = Entry(148);
  ASSERT_NE(e, nullptr);
  u32 n = 0, nCodes = 0;
  const u32* codes = nullptr;
  const VendorStockRecord* stock = VendorStockGet(0, &n, &codes, &nCodes);
  ASSERT_NE(stock, nullptr);
  // The counts must match before anything else is read: the comparison and the loops below index
  // the entry's arrays with n and nCodes, which come from the slot's own lists.
  ASSERT_EQ(e->nStock, n);
  ASSERT_EQ(e->nStockCodes, nCodes);
  // Different address, same bytes: the entry holds a copy and does not point into the slot's list.
  EXPECT_NE(e->pStock, stock);
  EXPECT_EQ(std::memcmp(e->pStock, stock, n * sizeof(VendorStockRecord)), 0);
  // The kit's permanent goods of the slot; the rest are stock records.
  bool potion = false, quiver = false;
  // Item codes are four characters padded with a space, hence "hp1 ". These goods are listed as
  // bare codes in pStockCodes, apart from the records in pStock.
  for (u32 i = 0; i < nCodes; ++i) {
    potion |= e->pStockCodes[i] == ItemCode("hp1 ");
    quiver |= e->pStockCodes[i] == ItemCode("aqv ");
  }
  EXPECT_TRUE(potion);
  EXPECT_TRUE(quiver);
  bool sword = false;
  for (u32 i = 0; i < n; ++i)
    if (e->pStock[i].dwCode == ItemCode("sw3 ")) {
      sword = true;
      EXPECT_EQ(e->pStock[i].nMagicMax, 2);
      EXPECT_EQ(e->pStock[i].nMagicLvl, 40);
    }
  EXPECT_TRUE(sword);
  // A class without a vendor slot copies nothing.
  EXPECT_EQ(Entry(68)->pStock, nullptr);
}

TEST_F(NpcProxyKit, TwoClassesOfOneSlotShareItsListsBuiltOnce) {
  FlagNpc(512);
  FlagNpc(514);
  ItemsRecord* row = DataTablesGetItemsRecord(srvtest::ItemRowOf("shd"));
  // The second index is the vendor slot, 16 here; the first picks the setting. Row 1 comes back as
  // nMax 3 and row 4 as nMagicLvl 7. Both must be written before Rebuild for the new lists to show
  // them.
  Change(&row->abStore[1][16], static_cast<u8>(3));
  Change(&row->abStore[4][16], static_cast<u8>(7));
  Rebuild();
  NpcProxy* a = Entry(512);
  NpcProxy* b = Entry(514);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  u32 n = 0;
  const VendorStockRecord* stock = VendorStockGet(16, &n, nullptr, nullptr);
  // The shield is the slot's only stock record. Were the list built once for each of the two
  // classes, it could hold the shield twice.
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(stock[0].nMax, 3);
  for (NpcProxy* e : {a, b}) {
    ASSERT_EQ(e->nStock, 1u);
    EXPECT_EQ(e->pStock[0].dwCode, ItemCode("shd "));
    EXPECT_EQ(e->pStock[0].nMagicLvl, 7);
    EXPECT_NE(e->pStock, stock);
  }
  // Each entry has its own copy, apart from the slot's list and from the other class's.
  EXPECT_NE(a->pStock, b->pStock);
  EXPECT_EQ(a->bPerPlayerStores, 1u);
  EXPECT_EQ(b->bPerPlayerStores, 1u);
}

TEST_F(NpcProxyKit, NpcClassesBeyondTheTablesRoomGetNoEntry) {
  i32 flagged = 0, last = -1;
  // Flags up to 70 classes from 200 upwards, stopping early if the monster table ends; last keeps
  // the highest one. That class finds no room, while 148, below the range, keeps its entry.
  for (i32 c = 200; c < sgtDataTables.nNumMonStats && flagged < 70; ++c, ++flagged) {
    FlagNpc(c);
    last = c;
  }
  Rebuild();
  NpcProxyTable* t = NpcProxyGetTable(m_game);
  EXPECT_EQ(t->nEntries, NPC_PROXY_ENTRIES);
  EXPECT_EQ(Entry(last), nullptr);
  EXPECT_NE(Entry(148), nullptr);
}

TEST_F(NpcProxyKit, TheStoreIsTheNpcsInventoryAndOutlivesTheUnit) {
  Unit* npc = Npc(148, true);
  ASSERT_NE(npc, nullptr);
  NpcProxy* e = Entry(148);
  EXPECT_EQ(npc->pInventory, e->pStore);
  EXPECT_EQ(e->nNpcUnitId, npc->dwUnitId);
  EXPECT_EQ(NpcProxyFindForUnit(m_game, npc, nullptr), e);
  Inventory* store = Stock(e, npc);
  SUnitRemove(m_game, npc);
  // Removing the unit must leave the store in place: the next unit of the class is handed the same
  // inventory, and the entry takes over its unit id.
  ASSERT_EQ(e->pStore, store);
  EXPECT_EQ(INVENTORYGetItemCount(store), 1);
  Unit* again = Npc(148, true);
  EXPECT_EQ(again->pInventory, store);
  EXPECT_EQ(e->nNpcUnitId, again->dwUnitId);
  // A monster of another class has no entry.
  EXPECT_EQ(NpcProxyFindForUnit(m_game, Npc(MonsterClass(), false), nullptr), nullptr);
}

TEST_F(NpcProxyKit, PlayerStoresAndVisitorsEndWithTheConversation) {
  Unit* p = TownPlayer();
  Unit* q = TownPlayer();
  NpcProxy* gambler = Entry(147);
  NpcProxy* vendor = Entry(148);
  // Both entries get a node with a store, so the null answer for class 148 below comes from its
  // lack of per-player stores and not from an absent store.
  for (NpcProxy* e : {gambler, vendor}) {
    // With 1 as the last argument a missing node is created; the lookup with 0 further down only
    // searches.
    NpcPlayerStore* node = NpcProxyGetPlayerNode(m_game, e, p, 1);
    node->pStore = INVENTORYAlloc(m_game->pMemPool, nullptr);
    NpcProxyAddVisitor(e, p);
    NpcProxyAddVisitor(e, p);
    NpcProxyAddVisitor(e, q);
  }
  EXPECT_NE(NpcProxyGetPlayerStore(m_game, 147, p), nullptr);
  EXPECT_EQ(NpcProxyGetPlayerStore(m_game, 147, q), nullptr);
  // Only the classes with per-player stores answer.
  EXPECT_EQ(NpcProxyGetPlayerStore(m_game, 148, p), nullptr);
  ASSERT_NE(gambler->pVisitors, nullptr);
  // The newest visitor comes first and a repeated one is not listed again: adding p, p, q gives q,
  // then p, then the end.
  EXPECT_EQ(gambler->pVisitors->dwPlayerId, q->dwUnitId);
  EXPECT_EQ(gambler->pVisitors->pNext->dwPlayerId, p->dwUnitId);
  EXPECT_EQ(gambler->pVisitors->pNext->pNext, nullptr);

  NpcProxyDropPlayerStore(m_game, 147, p);
  EXPECT_EQ(NpcProxyGetPlayerStore(m_game, 147, p), nullptr);
  // Dropping the store leaves the visitors alone, whereas NpcProxyEndPlayer removes the player's
  // node and visitor record and keeps those of q.
  EXPECT_NE(gambler->pVisitors->pNext, nullptr);
  NpcProxyEndPlayer(m_game, 148, p);
  EXPECT_EQ(NpcProxyGetPlayerNode(m_game, vendor, p, 0), nullptr);
  EXPECT_EQ(vendor->pVisitors->dwPlayerId, q->dwUnitId);
  EXPECT_EQ(vendor->pVisitors->pNext, nullptr);
}

TEST_F(NpcProxyKit, QueuedItemsLiveUntilTheStoreIsReleased) {
  Unit* npc = Npc(148, true);
  NpcProxy* e = Entry(148);
  Stock(e, npc);
  NpcProxyQueueItem(m_game, npc, Make("hlm", 2, 1, 1, 2), 9);
  ASSERT_NE(e->pQueue, nullptr);
  EXPECT_EQ(e->pQueue->nKind, 1u);
  EXPECT_EQ(e->pQueue->dwValue, 9u);
  // Counted while the stocked sword and the queued helm both exist, which is why the restock below
  // must end at two fewer.
  const i32 before = ItemCount();
  NpcProxyQueueForAllVendors(m_game, npc);
  // The record at the head is now the new one, with kind 0 and value 4, in place of the helm's
  // kind 1 and value 9.
  EXPECT_EQ(e->pQueue->nKind, 0u);
  EXPECT_EQ(e->pQueue->dwValue, 4u);
  // Idle vendors of an empty town start afresh: stock, queue and the item it held.
  NpcProxyRestockAct(m_game, 0, 1);
  EXPECT_EQ(e->pQueue, nullptr);
  EXPECT_EQ(ItemCount(), before - 2);
  // Without an entry the item goes at once.
  Unit* other = Npc(MonsterClass(), false);
  NpcProxyQueueItem(m_game, other, Make("hlm", 2, 1, 1, 2), 1);
  EXPECT_EQ(ItemCount(), before - 2);
}

TEST_F(NpcProxyKit, LeavingATownRestocksItsActsVendors) {
  // town: the players staying in the old town; talk: the vendor is busy;
  // elapsed: ms since the last decision.
  struct Case {
    const char* name;
    i32 act;
    bool stays, talk;
    u32 elapsed;
    bool reset, pending, tickMoved;
  } cases[] = {
      {"last out, act 1, idle", 1, false, false, 0, true, false, false},
      {"last out, act 1, talking", 1, false, true, 0, false, true, false},
      {"last out, act 0, idle", 0, false, false, 0, true, false, false},
      {"one stays, 240000 ms", 0, true, false, NPC_RESTOCK_MS, false, false, false},
      {"one stays, 240001 ms", 0, true, false, NPC_RESTOCK_MS + 1, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for every row, so that players and stock from an earlier row cannot affect who
    // stays or what is sold.
    Rebuild();
    const i32 cls = c.act == 0 ? 148 : 178;
    Unit* npc = Npc(cls, c.act == 0);
    // The leaver is created outside the town because the decision is made after the move; inside,
    // he would count as a player who stays.
    Unit* leaver = AwayPlayer();
    if (c.stays) TownPlayer();
    NpcProxy* e = Entry(cls);
    Stock(e, npc);
    e->nRestockTick = SrvGetTickCount();
    const u32 decided = e->nRestockTick;
    // With a player staying, the elapsed time must exceed NPC_RESTOCK_MS: 240000 ms does nothing,
    // while 240001 ms marks the restock as pending and moves the tick to now. The goods remain in
    // both cases.
    SrvTestClockAdvance(c.elapsed);
    if (c.talk) MonsterAIStartNpcInteraction(m_game, TownPlayer(), npc, nullptr);
    const i32 town = NpcTownLevel(c.act);
    NpcProxyTownLeft(m_game, leaver, town, town + 1);
    // A fresh store may reuse the old one's memory: its emptiness tells.
    EXPECT_EQ(INVENTORYGetItemCount(e->pStore), c.reset ? 0 : 1);
    EXPECT_EQ(e->bStockBuilt, c.reset ? 0 : 1);
    EXPECT_EQ(e->bRestockPending, c.pending ? 1 : 0);
    if (c.reset) {
      // The live NPC must be given the fresh store too, or its pInventory would still name the
      // replaced one.
      EXPECT_EQ(npc->pInventory, e->pStore);
      EXPECT_EQ(INVENTORYGetItemCount(e->pStore), 0);
    }
    // The tickMoved column is read only for rows that keep their store.
    if (!c.reset) {
      EXPECT_EQ(e->nRestockTick != decided, c.tickMoved);
      if (c.tickMoved) {
        EXPECT_EQ(e->nRestockTick, SrvGetTickCount());
      }
    }
  }
}

TEST_F(NpcProxyKit, AVendorWhoseUnitIsGoneGetsAFreshStore) {
  Unit* npc = Npc(148, true);
  NpcProxy* e = Entry(148);
  Stock(e, npc);
  // Any value but zero will do, so that the fall to 0 after the restock can be seen.
  e->nRestockTick = 5;
  SUnitRemove(m_game, npc);
  NpcProxyRestockAct(m_game, 0, 1);
  EXPECT_EQ(INVENTORYGetItemCount(e->pStore), 0);
  EXPECT_EQ(e->bStockBuilt, 0);
  EXPECT_EQ(e->nRestockTick, 0u);
  // An unbuilt store is left alone.
  Inventory* fresh = e->pStore;
  // The first restock cleared bStockBuilt, so this one must keep the very same inventory.
  NpcProxyRestockAct(m_game, 0, 1);
  EXPECT_EQ(e->pStore, fresh);
}

TEST_F(NpcProxyKit, LeavingTheGameFromATownRestocksAsWalkingOut) {
  Unit* npc = Npc(148, true);
  NpcProxy* e = Entry(148);
  Unit* p = TownPlayer();
  Stock(e, npc);
  // The player still stands in the town during this call, yet must not count as staying: the store
  // is replaced at once, with no wait for the restock time.
  NpcProxyPlayerLeftGame(m_game, p);
  EXPECT_EQ(INVENTORYGetItemCount(e->pStore), 0);
  EXPECT_EQ(e->bStockBuilt, 0);
  EXPECT_EQ(npc->pInventory, e->pStore);
  // A game of type 3 keeps its stores.
  Inventory* store = Stock(e, npc);
  m_game->bGameType = 3;
  NpcProxyPlayerLeftGame(m_game, p);
  EXPECT_EQ(e->pStore, store);
  // Back to type 0, since type 3 alone would keep the store and hide the effect of where the
  // player stands.
  m_game->bGameType = 0;
  // Leaving from outside a town changes nothing.
  NpcProxyPlayerLeftGame(m_game, AwayPlayer());
  EXPECT_EQ(e->pStore, store);
}

TEST_F(NpcProxyKit, AClassZeroLookupThatFindsNothingIsABrokenInvariant) {
  EXPECT_EQ(NpcProxyFind(m_game, 9999, nullptr), nullptr);
  // A monster of class 0 named by a client is simply no NPC.
  Unit* m = Npc(0, false);
  ASSERT_NE(m, nullptr);
  // The lookup by unit has to answer null for class 0 without running into the halt that the
  // direct lookup below raises.
  EXPECT_EQ(NpcProxyFindForUnit(m_game, m, nullptr), nullptr);
  EXPECT_HALTS(NpcProxyFind(m_game, 0, nullptr));
}

}  // namespace
