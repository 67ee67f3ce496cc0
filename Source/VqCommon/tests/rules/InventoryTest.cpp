// The inventory record, its grids and lists, and placing items in pages,
// body slots and the belt, over the sample data.
#include <cstring>

#include "Corbel/Src/MemPool.h"
#include "ItemKit.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/UNITS/UnitRoom.h"

namespace {

class InventoryRecord : public itemtest::ItemKit {};
class InventoryPlacement : public itemtest::ItemKit {};

constexpr u8 kPage0 = 0;

TEST_F(InventoryRecord, ListsCursorAndSideLists) {
  Unit* p = NewPlayer();
  Inventory* inv = p->pInventory;
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(INVENTORYGetOwnerId(inv), static_cast<i32>(p->dwUnitId));
  Unit* a = NewItem("hp1");
  Unit* b = NewItem("swd");
  ASSERT_EQ(INVENTORYPlaceItemInPage(inv, a, 0, 0, 0, kPage0), 1);
  ASSERT_EQ(INVENTORYPlaceItemInPage(inv, b, 2, 0, 0, kPage0), 1);
  EXPECT_EQ(INVENTORYGetItemCount(inv), 2);
  EXPECT_EQ(INVENTORYGetFirstItem(inv), a);
  EXPECT_EQ(INVENTORYGetNextItem(a), b);
  EXPECT_EQ(ITEMSDataGetOwnerId(a), static_cast<i32>(p->dwUnitId));

  // The cursor item is in no list: removing it leaves the list as it was.
  Unit* c = NewItem("hp2");
  INVENTORYSetCursorItem(inv, c);
  EXPECT_EQ(INVENTORYIsItemInInventory(inv, c), 1);
  EXPECT_EQ(INVENTORYRemoveItem(c), 1);
  EXPECT_EQ(INVENTORYGetCursorItem(inv), nullptr);
  EXPECT_EQ(INVENTORYGetItemCount(inv), 2);
  EXPECT_EQ(INVENTORYGetFirstItem(inv), a);

  // Storing into a player's inventory changes nothing.
  EXPECT_EQ(INVENTORYStoreItem(inv, c), 1);
  EXPECT_EQ(INVENTORYIsItemInInventory(inv, c), 0);
  // Storing into a socketed item appends without a grid.
  Unit* shield = NewItem("shd");
  Inventory* sockets = INVENTORYAlloc(nullptr, shield);
  EXPECT_EQ(INVENTORYStoreItem(sockets, c), 1);
  EXPECT_EQ(INVENTORYGetItemCount(sockets), 1);
  EXPECT_EQ(INVENTORYGetItemPlacement(c), INV_PLACE_PAGE);
  EXPECT_EQ(ITEMSCountSocketedItems(shield), 0);  // no hasinv in its row
  Unit* helm = NewItem("hlm");
  Inventory* helmSockets = INVENTORYAlloc(nullptr, helm);
  EXPECT_EQ(INVENTORYStoreItem(helmSockets, NewItem("gmr")), 1);
  EXPECT_EQ(ITEMSCountSocketedItems(helm), 1);

  INVENTORYAddItemIdToList(inv, a);
  INVENTORYAddItemIdToList(inv, a);
  INVENTORYAddItemIdToList(inv, b);
  i32 nodes = 0;
  for (InvDeltaNode* n = INVENTORYGetFirstDeltaNode(inv); n; n = INVENTORYGetDeltaNodeNext(n)) ++nodes;
  EXPECT_EQ(nodes, 2);
  INVENTORYAddLink(inv, 7, 0, 1);
  INVENTORYAddLink(inv, 8, 0, 0);
  EXPECT_EQ(INVENTORYGetLinkCount(inv), 1);
  EXPECT_EQ(INVENTORYRemoveLink(inv, 7, 1), 1);
  EXPECT_EQ(INVENTORYRemoveLink(inv, 7, 1), 0);
  EXPECT_EQ(INVENTORYGetLinkCount(inv), 0);

  // Emptying forgets the cursor item without leaving it pointing at the record.
  INVENTORYRemoveItem(c);
  INVENTORYSetCursorItem(inv, c);
  EXPECT_EQ(INVENTORYEmpty(inv), 1);
  EXPECT_EQ(INVENTORYGetItemNode(c)->inventory, nullptr);
  EXPECT_EQ(INVENTORYGetItemCount(inv), 0);
  EXPECT_EQ(ITEMSDataGetOwnerId(a), -1);

  INVENTORYFree(inv);
  EXPECT_EQ(p->pInventory, nullptr);
}

TEST_F(InventoryRecord, GridsRefuseWhatLiesOutside) {
  Unit* p = NewPlayer();
  Inventory* inv = p->pInventory;
  const InventoryGridDesc six{6, 4}, ten{10, 4};
  ASSERT_NE(INVENTORYGetGrid(inv, 5, &six), nullptr);
  EXPECT_EQ(INVENTORYGetGrid(inv, 5, &ten), nullptr);  // page 3 built 6 x 4
  EXPECT_NE(INVENTORYGetGrid(inv, 5, nullptr), nullptr);
  EXPECT_EQ(INVENTORYGetGrid(inv, 9, nullptr), nullptr);
  EXPECT_NE(INVENTORYGetGrid(inv, 257, &ten), nullptr);
  for (i32 bad : {-1, 258, 1000}) EXPECT_EQ(INVENTORYGetGrid(inv, bad, &ten), nullptr) << bad;
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(inv, 13), nullptr);
  EXPECT_EQ(INVENTORYGetBeltItem(inv, 16), nullptr);
  EXPECT_EQ(INVENTORYGetBeltItem(inv, -1), nullptr);
}

TEST_F(InventoryRecord, BodyAndBeltItemsClearOnlyTheirCell) {
  Unit* p = NewPlayer();
  Inventory* inv = p->pInventory;
  // A 2 x 3 item held in the belt and in the body counts as one cell; its
  // removal must not clear cells beside it nor write outside the grid.
  Unit* big = NewItem("bow");
  Unit* belt = NewItem("hp1");
  Unit* big2 = NewItem("bdy");
  Unit* ring = NewItem("rin");
  ASSERT_EQ(INVENTORYPlaceItem(inv, big, 15, 0, INV_GRID_BELT, 0), 1);
  ASSERT_EQ(INVENTORYPlaceInBelt(inv, belt, 14), 1);
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(inv, big2, 3), 1);
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(inv, ring, 4), 1);
  EXPECT_EQ(INVENTORYGetItemPlacement(big), INV_PLACE_BELT);
  EXPECT_EQ(INVENTORYRemoveItem(big), 1);
  EXPECT_EQ(INVENTORYRemoveItem(big2), 1);
  EXPECT_EQ(INVENTORYGetBeltItem(inv, 15), nullptr);
  EXPECT_EQ(INVENTORYGetBeltItem(inv, 14), belt);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(inv, 3), nullptr);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(inv, 4), ring);
  EXPECT_EQ(INVENTORYGetItemCount(inv), 2);
  // Swap slots give placement 4.
  Unit* spare = NewItem("swd");
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(inv, spare, 11), 1);
  EXPECT_EQ(INVENTORYGetItemPlacement(spare), INV_PLACE_SWAP);
  EXPECT_EQ(INVENTORYGetItemBodyLoc(inv, spare), 0);
}

TEST_F(InventoryRecord, GroundItemLeavesItsRoomFirst) {
  // A room made by hand: its adjacency holds itself.
  WorldAct act;
  std::memset(static_cast<void*>(&act), 0, sizeof(act));
  GameRoom room;
  std::memset(static_cast<void*>(&room), 0, sizeof(room));
  GameRoom* adjacent[1] = {&room};
  room.ppAdjacentRooms = adjacent;
  room.nAdjacentRooms = 1;
  room.ptOwnerAct = &act;
  room.tRoomCoords = {100, 100, 40, 40, 20, 20, 8, 8};
  CollisionRoomAlloc(nullptr, &room);
  Unit* p = NewPlayer();
  struct Case {
    u32 flagsEx;
    bool pending;
  };
  for (const Case& c : {Case{UNIT_FLAGEX_SERVER_UNIT, true}, Case{0, false}}) {
    Unit* item = NewItem("hp1");
    item->dwMode = 3;
    item->dwFlagsEx = c.flagsEx;
    auto* path = static_cast<StaticPath*>(item->hPath);
    path->pRoom = &room;
    path->nX = 110;
    path->nY = 112;
    ASSERT_EQ(UnitAddToRoom(item, &room), 1);
    CollisionSetRect(&room, 110, 112, 1, 1, 0x200);
    ASSERT_EQ(INVENTORYAutoPlaceItemInPage(p->pInventory, item, 0, kPage0), 1);
    EXPECT_EQ(CollisionGetFlagsAt(&room, 110, 112, 0xFFFF), 0);
    EXPECT_EQ(path->pRoom, nullptr);
    EXPECT_EQ(room.ptUnitFirst, nullptr);
    EXPECT_EQ(room.ptPendingEntries != nullptr, c.pending);
    if (RoomPendingEntry* e = room.ptPendingEntries) {
      EXPECT_EQ(e->dwUnitType, UNIT_ITEM);
      EXPECT_EQ(e->dwUnitId, item->dwUnitId);
      EXPECT_EQ(act.bPendingEntries, 1u);
      room.ptPendingEntries = e->ptNext;
      MemPoolFree(nullptr, e, __FILE__, __LINE__);
    }
  }
  // An item already held somewhere is not in the world: nothing to leave.
  EXPECT_EQ(room.ptPendingEntries, nullptr);
  CollisionRoomFree(nullptr, &room);
}

// ---- placement ----

TEST_F(InventoryPlacement, FindPageSpaceScanOrderAndScore) {
  struct Case {
    u32 owner;
    const char* code;
    i32 x, y;
  };
  for (const Case& c : {Case{UNIT_PLAYER, "hp1", 9, 3}, Case{UNIT_PLAYER, "bow", 0, 0},
                        Case{UNIT_MONSTER, "hp1", 9, 0}, Case{UNIT_MONSTER, "bow", 0, 0},
                        Case{UNIT_PLAYER, "blt", 8, 3}, Case{UNIT_MONSTER, "blt", 8, 0}}) {
    Unit* owner = c.owner == UNIT_PLAYER ? NewPlayer() : NewOwner(UNIT_MONSTER, 0);
    const i32 layout = c.owner == UNIT_PLAYER ? 0 : 5;
    i32 x = -1, y = -1;
    ASSERT_EQ(INVENTORYFindPageSpace(owner->pInventory, NewItem(c.code), layout, &x, &y, kPage0), 1) << c.code;
    EXPECT_EQ(x * 10 + y, c.x * 10 + c.y) << c.code << " owner " << c.owner;
  }
  // A 2 x 3 item at (9, 1) of a 10 x 4 page does not fit.
  Unit* p = NewPlayer();
  EXPECT_EQ(INVENTORYPlaceItemInPage(p->pInventory, NewItem("bow"), 9, 1, 0, kPage0), 0);
  EXPECT_EQ(INVENTORYGetItemCount(p->pInventory), 0);
  // An enclosed candidate is taken at once, before a later one that also
  // scores 255: a page full but for two single cells.
  for (i32 y = 0; y < 4; ++y) {
    for (i32 x = 0; x < 10; ++x) {
      if (!(y == 1 && (x == 2 || x == 7))) {
        ASSERT_EQ(INVENTORYPlaceItemInPage(p->pInventory, NewItem("hp1"), x, y, 0, 0), 1);
      }
    }
  }
  i32 x = -1, y = -1;
  ASSERT_EQ(INVENTORYFindPageSpace(p->pInventory, NewItem("hp1"), 0, &x, &y, kPage0), 1);
  EXPECT_EQ(x * 10 + y, 71);  // searched from the right
  // No room at all.
  EXPECT_EQ(INVENTORYFindPageSpace(p->pInventory, NewItem("bow"), 0, &x, &y, kPage0), 0);
  // A layout row outside the table finds nothing.
  EXPECT_EQ(INVENTORYFindPageSpace(p->pInventory, NewItem("hp1"), 16, &x, &y, kPage0), 0);
  EXPECT_EQ(INVENTORYFindPageSpace(p->pInventory, NewItem("hp1"), -1, &x, &y, kPage0), 0);
}

TEST_F(InventoryPlacement, TestGridLocationCountsItemsUnder) {
  Unit* p = NewPlayer();
  Inventory* inv = p->pInventory;
  Unit* a = NewItem("hp1");
  Unit* b = NewItem("hp2");
  ASSERT_EQ(INVENTORYPlaceItemInPage(inv, a, 0, 0, 0, kPage0), 1);
  ASSERT_EQ(INVENTORYPlaceItemInPage(inv, b, 1, 0, 0, kPage0), 1);
  struct Case {
    i32 x, y;
    i32 answer, count;
  };
  Unit* box = NewItem("box");  // 2 x 2
  for (const Case& c : {Case{0, 0, 0, 2}, Case{1, 0, 0, 1}, Case{4, 1, 1, 0}, Case{9, 0, 0, 0}, Case{0, 3, 0, 0},
                        Case{-1, 0, 0, 0}}) {
    Unit* under = nullptr;
    i32 count = -1;
    EXPECT_EQ(INVENTORYTestGridLocation(inv, box, c.x, c.y, 0, &under, &count, kPage0), c.answer) << c.x << c.y;
    EXPECT_EQ(count, c.count) << c.x << c.y;
  }
  Unit* swap = nullptr;
  EXPECT_EQ(INVENTORYFindSwapItem(inv, box, 1, 0, 0, &swap, kPage0, 0), 1);
  EXPECT_EQ(swap, b);
  EXPECT_EQ(INVENTORYFindSwapItem(inv, box, 0, 0, 0, &swap, kPage0, 0), 0);
  EXPECT_EQ(swap, nullptr);
}

TEST_F(InventoryPlacement, EquipCodesAndArmPairs) {
  struct Case {
    const char* loc5;
    const char* loc4;
    const char* item;
    i32 location;
    i32 code;
  };
  const Case cases[] = {
      {"shd", nullptr, "swd", 4, 1},   // empty arm beside a shield
      {"tsw", nullptr, nullptr, 4, 4},  // blocked by the two-handed sword
      {"tsw", nullptr, "swd", 4, 2},   // empty, but the other arm cannot share
      {nullptr, "swd", nullptr, 4, 3},
      {nullptr, nullptr, nullptr, 4, 0},
      {"shd", "swd", "dag", 4, 5},     // swap
      {"tsw", "swd", "dag", 4, 7},     // swap, the two-handed one goes to the page
      {nullptr, nullptr, "swd", 3, 0},  // not a place for a sword
      {nullptr, nullptr, "swd", 11, 1},  // the swap slot of an arm
      {nullptr, nullptr, "bdy", 3, 1},
      {nullptr, nullptr, "swd", 0, 0},
  };
  for (const Case& c : cases) {
    Unit* p = NewPlayer(1);
    if (c.loc5) {
      ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, NewItem(c.loc5), c.location >= 11 ? 12 : 5), 1);
    }
    if (c.loc4) {
      ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, NewItem(c.loc4), c.location >= 11 ? 11 : 4), 1);
    }
    Unit* item = c.item ? NewItem(c.item) : nullptr;
    EXPECT_EQ(INVENTORYCanEquipAt(p, item, c.location, 0), c.code)
        << (c.loc5 ? c.loc5 : "-") << " " << (c.loc4 ? c.loc4 : "-") << " " << (c.item ? c.item : "-") << " "
        << c.location;
  }
  // Two weapons in the arms: claws pair for the class of any weapons and the
  // class of claws (type 67), not for the others.
  struct Pair {
    i32 classId, code;
  };
  for (const Pair& c : {Pair{4, 1}, Pair{6, 1}, Pair{1, 2}, Pair{0, 2}}) {
    Unit* p = NewPlayer(c.classId);
    ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, NewItem("clw"), 5), 1);
    EXPECT_EQ(INVENTORYCanEquipAt(p, NewItem("cl2"), 4, 0), c.code) << c.classId;
    EXPECT_EQ(INVENTORYCanEquipAt(p, NewItem("swd"), 4, 0), c.classId == 4 ? 1 : 2) << c.classId;
  }
  // Monsters by their class: 417 and 418 pair claws, 540 to 542 any weapons.
  struct Monster {
    i32 classId;
    i32 claws, swords;
  };
  for (const Monster& m : {Monster{417, 1, 0}, Monster{418, 1, 0}, Monster{416, 0, 0}, Monster{540, 1, 1},
                           Monster{542, 1, 1}, Monster{543, 0, 0}, Monster{0, 0, 0}}) {
    Unit* mon = NewUnit(UNIT_MONSTER, m.classId);
    EXPECT_EQ(INVENTORYArmItemsCompatible(NewItem("clw"), NewItem("cl2"), mon), m.claws) << m.classId;
    EXPECT_EQ(INVENTORYArmItemsCompatible(NewItem("swd"), NewItem("swd"), mon), m.swords) << m.classId;
    EXPECT_EQ(INVENTORYArmItemsCompatible(NewItem("swd"), NewItem("shd"), mon), 1) << m.classId;
  }
  // An unidentified item fails its requirements unless they are skipped.
  Unit* p = NewPlayer(1);
  Unit* sword = NewItem("swd");
  ITEMSDataSetFlags(sword, ITEMFLAG_IDENTIFIED, 0);
  EXPECT_EQ(INVENTORYCanEquipAt(p, sword, 4, 0), 0);
  EXPECT_EQ(INVENTORYCanEquipAt(p, sword, 4, 1), 1);
  EXPECT_EQ(INVENTORYCanEquipAt(nullptr, sword, 4, 1), 0);
}

TEST_F(InventoryPlacement, BeltColumnsFollowTheirTopPotion) {
  Unit* p = NewPlayer();
  Inventory* inv = p->pInventory;
  ASSERT_EQ(INVENTORYGetBeltBoxes(inv), 4);  // no belt item: one row
  Unit* sash = NewItem("blt");
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(inv, sash, 8), 1);
  ASSERT_EQ(INVENTORYGetBeltBoxes(inv), 8);  // the sash: two rows
  // Rejuvenation potions (no autobelt) in column 1, healing ones (autobelt) in column 2.
  ASSERT_EQ(Row("rvs")->nAutobelt * 10 + Row("hp1")->nAutobelt, 1);
  ASSERT_EQ(INVENTORYPlaceInBelt(inv, NewItem("rvl"), 1), 1);
  i32 slot = -1;
  Unit* rvs = NewItem("rvs");
  ASSERT_EQ(INVENTORYFindBeltSlot(inv, rvs, &slot), 1);
  EXPECT_EQ(slot, 5);
  ASSERT_EQ(INVENTORYAutoPlaceInBelt(inv, rvs), 1);
  ASSERT_EQ(INVENTORYPlaceInBelt(inv, NewItem("hp2"), 2), 1);
  ASSERT_EQ(INVENTORYPlaceInBelt(inv, NewItem("hp3"), 6), 1);
  // Slot 9 or 10 is beyond the belt's 8 boxes; with autobelt a free top slot serves.
  EXPECT_EQ(INVENTORYFindBeltSlot(inv, NewItem("rvs"), &slot), 0);
  ASSERT_EQ(INVENTORYFindBeltSlot(inv, NewItem("hp1"), &slot), 1);
  EXPECT_EQ(slot, 0);
  // Belt rows by the belt item: without one a single row, the war belt four.
  ASSERT_EQ(INVENTORYRemoveItem(sash), 1);
  EXPECT_EQ(INVENTORYGetBeltBoxes(inv), 4);
  EXPECT_EQ(INVENTORYFindBeltSlot(inv, NewItem("rvs"), &slot), 0);
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(inv, NewItem("bl3"), 8), 1);
  EXPECT_EQ(INVENTORYGetBeltBoxes(inv), 16);
  ASSERT_EQ(INVENTORYFindBeltSlot(inv, NewItem("rvs"), &slot), 1);
  EXPECT_EQ(slot, 9);
  // Not beltable or not 1 x 1: refused.
  EXPECT_EQ(INVENTORYPlaceInBelt(inv, NewItem("swd"), 2), 0);
  EXPECT_EQ(INVENTORYBeltHasSameKind(inv, NewItem("isc")), 0);
}

TEST_F(InventoryPlacement, TradeCheckNamesTheSideThatDoesNotFit) {
  Unit* a = NewPlayer();
  Unit* b = NewPlayer();
  auto offer = [&](Unit* u, const char* code) {
    ASSERT_EQ(INVENTORYAutoPlaceItemInPage(u->pInventory, NewItem(code), 7, 2), 1);
  };
  offer(a, "bow");
  offer(b, "hp1");
  i32 side = -1;
  EXPECT_EQ(INVENTORYCanCompleteTrade(nullptr, a, b, &side), 1);
  // Fill A's page 0 but for one cell: B's single potion still fits, a
  // second one does not.
  for (i32 y = 0; y < 4; ++y) {
    for (i32 x = 0; x < 10; ++x) {
      if (x + y) {
        ASSERT_EQ(INVENTORYPlaceItemInPage(a->pInventory, NewItem("hp1"), x, y, 0, 0), 1);
      }
    }
  }
  EXPECT_EQ(INVENTORYCanCompleteTrade(nullptr, a, b, &side), 1);
  offer(b, "hp1");
  EXPECT_EQ(INVENTORYCanCompleteTrade(nullptr, a, b, &side), 0);
  EXPECT_EQ(side, 1);
  // The check leaves both inventories as they were.
  EXPECT_EQ(INVENTORYGetItemCount(a->pInventory), 40);
  EXPECT_EQ(INVENTORYGetItemAtCell(a->pInventory, 0, 0, nullptr, nullptr, 0, 0), nullptr);
}

TEST_F(InventoryPlacement, WieldStacksAndUnidentifiedCount) {
  Unit* p = NewPlayer();
  Inventory* inv = p->pInventory;
  Unit* right = NewItem("swd");
  Unit* left = NewItem("dag");
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(inv, right, 4), 1);
  ITEMSDataSetBodyLocation(right, 4);
  INVENTORYUpdateWieldOnEquip(inv, right);
  EXPECT_EQ(INVENTORYGetWieldItem(inv), right);
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(inv, left, 5), 1);
  ITEMSDataSetBodyLocation(left, 5);
  INVENTORYUpdateWieldOnEquip(inv, left);
  EXPECT_EQ(INVENTORYGetWieldItem(inv), right);  // a weapon is already wielded
  EXPECT_EQ(INVENTORYGetNonWieldArmItem(inv), left);
  Unit* first = nullptr;
  i32 location = 0, wield = -1;
  ASSERT_EQ(INVENTORYGetPrimaryWeapon(inv, &first, &location, &wield), 1);
  EXPECT_EQ(first, right);
  EXPECT_EQ(location * 10 + wield, 41);
  // Taking the wielded one off hands the wield to the other arm.
  INVENTORYUpdateWieldOnRemove(inv, right);
  INVENTORYRemoveItem(right);
  EXPECT_EQ(INVENTORYGetWieldItem(inv), left);
  INVENTORYRemoveItem(left);
  EXPECT_EQ(inv->wieldItemId, -1);  // removal forgets the wielded id

  // Stacks on page 0: the first one that takes more.
  Unit* a = NewItem("aqv");
  Unit* b = NewItem("aqv");
  ASSERT_EQ(INVENTORYPlaceItemInPage(inv, a, 0, 0, 0, 0), 1);
  ASSERT_EQ(INVENTORYPlaceItemInPage(inv, b, 1, 0, 0, 0), 1);
  StatsSetUnitStat(a, 70, 500, 0);
  StatsSetUnitStat(b, 70, 10, 0);
  Unit* loose = NewItem("aqv");
  EXPECT_EQ(INVENTORYFindStackTarget(inv, loose, nullptr), b);
  EXPECT_EQ(INVENTORYFindItemOfType(inv, ITEMSGetType(a), nullptr), a);
  EXPECT_EQ(INVENTORYFindItemOfType(inv, ITEMSGetType(a), a), b);

  // Unidentified items count on the body and on pages 0 and 3 only.
  struct Place {
    i32 grid, x;
    i32 counted;
  };
  i32 want = 0;
  for (const Place& c : {Place{INV_GRID_BODY, 3, 1}, Place{INV_GRID_BODY, 11, 0}, Place{INV_GRID_BELT, 2, 0},
                         Place{INV_GRID_FIRST_PAGE + 3, 5, 1}, Place{INV_GRID_FIRST_PAGE + 1, 5, 0}}) {
    Unit* it = NewItem("hp1");
    ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 0);
    ASSERT_EQ(INVENTORYPlaceItem(inv, it, c.x, 0, c.grid, 0), 1) << c.grid;
    want += c.counted;
  }
  EXPECT_EQ(INVENTORYCountUnidentifiedItems(p), want);
  EXPECT_EQ(INVENTORYCountUnidentifiedItems(NewUnit(UNIT_MONSTER)), 0);
}

}  // namespace
