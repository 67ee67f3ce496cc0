// A player's death on the server: the death and dead modes, the corpse that
// keeps the worn items and part of the experience lost, the fallback past 16
// corpses, and taking a corpse back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DamageKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModesDeath.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

class PlayerDeath : public srvtest::DamageKit {
 protected:
  // A lethal monster hit on the named player, then the frames its death
  // animation takes.
  void Kill(const std::string& name) {
    Lines({"prepare M " + name + " hitflags=2 result=1 dam=1000000", "resolve M " + name, "frames 60"});
  }
  // Back on its feet with full life and a new set of start items.
  void Revive(Unit* p) {
    SUnitSetMode(Game(), p, PLRMODE_NEUTRAL);
    Set(p, STATS_HITPOINTS, StatsGetUnitMaxHitPoints(p));
    PlayerGiveStartItems(p, Game(), 0);
  }
  static i32 Worn(Unit* u) {
    i32 n = 0;
    for (Unit* it = INVENTORYGetFirstItem(u->pInventory); it; it = INVENTORYGetNextItem(it))
      n += INVENTORYGetItemPlacement(it) == INV_PLACE_BODY;
    return n;
  }
  static i32 Carried(Unit* u) {
    i32 n = 0;
    for (Unit* it = INVENTORYGetFirstItem(u->pInventory); it; it = INVENTORYGetNextItem(it)) ++n;
    return n;
  }
  i32 GroundItems() {
    i32 n = 0;
    Unit** table = SUnitGetTable(Game(), UNIT_ITEM);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* it = table[b]; it; it = it->pHashNext) n += it->dwMode == ITEM_MODE_ON_GROUND;
    return n;
  }
};

TEST_F(PlayerDeath, TheDeathRoadLeavesACorpseAndTakesItBack) {
  Open({1234, 1, false});  // the second difficulty's death costs experience
  Lines({"new P player 3", "new M monster 0", "stat P 12 10", "stat P 13 90000"});
  Unit* p = U("P");
  const i32 worn = Worn(p);
  const i32 carried = Carried(p);
  ASSERT_GT(worn, 0);
  EXPECT_EQ(Field(Run("prepare M P hitflags=2 result=1 dam=512000"), "result"), 0x3);
  EXPECT_EQ(Run("resolve M P"), "resolved 0x0003");
  EXPECT_EQ(p->dwMode, static_cast<u32>(PLRMODE_DEATH));
  const u32 after = static_cast<u32>(Stat(p, STATS_EXPERIENCE));
  const u32 lost = 90000 - after;
  EXPECT_EQ(lost, (104000u - 76500u) * 5 / 100);
  Lines({"frames 200"});
  EXPECT_EQ(p->dwMode, static_cast<u32>(PLRMODE_DEAD));
  EXPECT_EQ(Field(Run("show P"), "corpses"), 1);
  const std::string corpse = Run("corpse P");
  EXPECT_EQ(Field(corpse, "exp"), lost * 75 / 100);
  EXPECT_EQ(Field(corpse, "items"), worn);
  EXPECT_EQ(Worn(p), 0);
  EXPECT_EQ(Run("take P P"), "taken");
  EXPECT_EQ(static_cast<u32>(Stat(p, STATS_EXPERIENCE)), after + lost * 75 / 100);
  // Every item comes back; a start weapon whose requirements he does not
  // meet goes into the grid rather than the arm.
  EXPECT_EQ(Carried(p), carried);
  EXPECT_GT(Worn(p), 0);
  EXPECT_EQ(Field(Run("show P"), "corpses"), 0);
  EXPECT_EQ(Run("take P P"), "none");
}

TEST_F(PlayerDeath, ACorpseHoldsTheWornAndCursorItemsOnly) {
  Lines({"new P player 3", "new M monster 0"});
  Unit* p = U("P");
  i32 row = -1;
  ASSERT_TRUE(DataTablesGetItemsRecordFromCode(ItemCode("hlm "), &row));
  Unit* stored = ItemsCreateBasic(p, row, Game(), ITEM_MODE_CURSOR, 2, 0, 0, 1, 0, 0, 0);
  ItemModePutOnCursor(Game(), p, stored);
  ASSERT_TRUE(ItemModeAutoPlaceInPage(Game(), p, stored, 0, 0, __FILE__, __LINE__));
  INVENTORYSetCursorItem(p->pInventory, nullptr);
  Unit* cursor = ItemsCreateBasic(p, row, Game(), ITEM_MODE_CURSOR, 2, 0, 0, 1, 0, 0, 0);
  ItemModePutOnCursor(Game(), p, cursor);
  const i32 worn = Worn(p);
  Kill("P");
  EXPECT_EQ(Field(Run("corpse P"), "items"), worn + 1);
  EXPECT_EQ(INVENTORYGetCursorItem(p->pInventory), nullptr);
  EXPECT_EQ(Worn(p), 0);
  // The stored item stays with the player.
  EXPECT_TRUE(INVENTORYIsItemInInventory(p->pInventory, stored));
}

TEST_F(PlayerDeath, PastSixteenCorpsesEverythingGoesToTheGround) {
  Lines({"new P player 3", "new M monster 0"});
  Unit* p = U("P");
  for (i32 n = 1; n <= PLRMODES_MAX_CORPSES; ++n) {
    Kill("P");
    ASSERT_EQ(Field(Run("show P"), "corpses"), n);
    Revive(p);
  }
  const i32 worn = Worn(p), ground = GroundItems();
  Set(p, STATS_GOLD, 500);
  Kill("P");
  EXPECT_EQ(p->dwMode, static_cast<u32>(PLRMODE_DEAD));
  EXPECT_EQ(Field(Run("show P"), "corpses"), PLRMODES_MAX_CORPSES);
  EXPECT_EQ(Worn(p), 0);
  EXPECT_EQ(Stat(p, STATS_GOLD), 0);
  // The worn items and one pile of gold.
  EXPECT_EQ(GroundItems(), ground + worn + 1);
  // A corpse that is gone is forgotten the next time one is made.
  Unit* first = SUnitFindUnit(Game(), UNIT_PLAYER, INVENTORYGetLinkUnitId(INVENTORYGetFirstCorpse(p->pInventory)));
  ASSERT_NE(first, nullptr);
  SUnitRemove(Game(), first);
  Revive(p);
  Kill("P");
  EXPECT_EQ(Field(Run("show P"), "corpses"), PLRMODES_MAX_CORPSES);
}

TEST_F(PlayerDeath, OnlyItsOwnerTakesACorpseWithoutLeave) {
  Open({1234, 1, false});
  Lines({"new A player 3", "new M monster 0", "new B player 3", "stat A 12 10", "stat A 13 90000"});
  Kill("A");
  const i32 expB = Stat(U("B"), STATS_EXPERIENCE);
  // The owner has given no loot permission: the corpse stays, B gains nothing.
  EXPECT_EQ(Run("take B A"), "kept");
  EXPECT_EQ(Stat(U("B"), STATS_EXPERIENCE), expB);
  EXPECT_GT(Field(Run("corpse A"), "exp"), 0);
  EXPECT_EQ(Run("take A A"), "taken");
}

TEST_F(PlayerDeath, AShapeShifterOnlyLosesItsForm) {
  Lines({"new S player 5", "new M monster 0"});
  Unit* s = U("S");
  ASSERT_GT(sgtDataTables.nNumDisguiseStates, 0);
  const i32 form = sgtDataTables.pDisguiseStates[0];
  UnitSetState(s, form, 1);
  s->dwFlagsEx |= UNIT_FLAGEX_DISGUISED;
  Kill("S");
  EXPECT_EQ(s->dwMode, static_cast<u32>(PLRMODE_NEUTRAL));
  EXPECT_FALSE(UnitHasState(s, form));
  EXPECT_EQ(Field(Run("show S"), "corpses"), 0);
}

TEST_F(PlayerDeath, ACorpseThatCannotBeMadeDropsTheItems) {
  Lines({"new P player 3"});
  Unit* p = U("P");
  const i32 worn = Worn(p), ground = GroundItems();
  ASSERT_GT(worn, 0);
  // No corpse of a class outside the table can be made.
  const i32 cls = p->dwClassId;
  p->dwClassId = 7;
  EXPECT_EQ(PlrModesCreateCorpse(Game(), p, UnitGetX(p), UnitGetY(p), UnitGetRoom(p)), nullptr);
  p->dwClassId = cls;
  EXPECT_EQ(Worn(p), 0);
  EXPECT_EQ(GroundItems(), ground + worn);
  EXPECT_EQ(INVENTORYGetCorpseCount(p->pInventory), 0);
}

TEST_F(PlayerDeath, EveryClientLearnsWhoWasSlainByWhom) {
  Lines({"new A player 0", "new B player 0"});
  Unit* a = U("A");
  Unit* b = U("B");
  ClientQueueFreeAll(SUnitGetClient(b));
  PlrModesStartDeath(Game(), a, PLRMODE_DEATH, b);
  std::vector<u8> bytes;
  for (ClientMessageBlock* k = ClientQueueGetHead(SUnitGetClient(b)); k; k = k->pNext)
    bytes.insert(bytes.end(), k->abData, k->abData + k->nUsed);
  bool found = false;
  for (size_t at = 0; at + 40 <= bytes.size() && !found; ++at) {
    if (bytes[at] != 0x5A || bytes[at + 1] != 6 || bytes[at + 2] != 4) continue;
    found = true;
    EXPECT_EQ(bytes[at + 3], b->dwUnitId);
    EXPECT_EQ(bytes[at + 7], UNIT_PLAYER);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[at + 8])), "A");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[at + 24])), "B");
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(a->dwMode, static_cast<u32>(PLRMODE_DEATH));
}

}  // namespace
