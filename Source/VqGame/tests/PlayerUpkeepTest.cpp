// A player's upkeep events: regeneration, the ageing of timed lists, the
// end of overhead messages, the periodic update and the weapons an attack
// used up.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DamageKit.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrModesUpkeep.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

// Sets up a player in the damage fixture's world and checks the upkeep functions from two sides.
// Some tests run script lines that set stats by number and let frames pass, so the game itself
// fires the events. Others write stats, modes or items straight into the unit and call one
// PlrModes function, so a single step can be compared with an exact number. Results are read back
// from stats, the message queue, the event list and the inventory.
class PlayerUpkeep : public srvtest::DamageKit {
 protected:
  // Counts the queued messages whose first byte is 0xAB. The queue is walked without being
  // emptied, so counts add up within a test: a second update reads as 2, not 1.
  i32 QueuedUpdates(Unit* u) {
    i32 n = 0;
    for (SUnitQueuedMsg* m = u->pFirstQueuedMsg; m; m = m->pNext) n += m->abData[0] == 0xAB;
    return n;
  }
};

TEST_F(PlayerUpkeep, PoisonNeverTakesTheLastPoint) {
  // Life is kept in 256ths of a point, so 2560 is ten points. The drain of 2560 matches the whole
  // of it, which leaves 256, one point, as the floor the test expects.
  Lines({"new P player 0", "stat P 6 2560", "stat P 74 -2560"});
  Lines({"frames 50"});
  EXPECT_EQ(Stat(U("P"), STATS_HITPOINTS), 256);
  // Healing stops at the maximum.
  Lines({"stat P 74 100000", "frames 2"});
  EXPECT_EQ(Stat(U("P"), STATS_HITPOINTS), StatsGetUnitMaxHitPoints(U("P")));
  // Nor does the last point lift life above a maximum below one point.
  struct Case {
    i32 max, life;
  } cases[] = {{100, 100}, {0, 0}, {-134202880, 0}};
  // The cases run on one player, so each starts from the life the last one left. The floor is the
  // smaller of 256 and the maximum, but not below 0: a maximum of 100 gives 100, and the negative
  // one gives 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    Lines({"stat P 74 -10", "stat P 7 " + std::to_string(c.max), "frames 1"});
    EXPECT_EQ(Stat(U("P"), STATS_HITPOINTS), c.life);
  }
}

TEST_F(PlayerUpkeep, StaminaComesBackByMode) {
  Unit* p = Player("P");
  const i32 max = StatsGetUnitMaxStamina(p);
  // Above 1024 the standing gain (max >> 8) is at least 4 and the walking gain (max >> 9) at least
  // 2, so the rows can't pass by both rounding to zero.
  ASSERT_GT(max, 1024);
  struct Case {
    const char* what;
    u32 mode;
    i32 stamina, recovery;
    // Expected gain of one call. With a maximum of 25600, standing gives 100 and walking 50.
    // Recovery is a percentage on top of the base: 50 makes 150, and 1000 makes 1100 even while
    // running, which otherwise gives nothing.
    i32 gain;
  } cases[] = {
      {"standing", PLRMODE_NEUTRAL, 512, 0, max >> 8},
      {"standing in town", PLRMODE_TOWNNEUTRAL, 512, 0, max >> 8},
      {"walking in town", PLRMODE_TOWNWALK, 512, 0, max >> 9},
      {"walking", PLRMODE_WALK, 512, 0, max >> 9},
      {"walking with less than a point", PLRMODE_WALK, 255, 0, 0},
      {"running", PLRMODE_RUN, 512, 0, 0},
      {"running with recovery 1000", PLRMODE_RUN, 512, 1000, (max >> 8) * 11},
      {"standing with recovery 50", PLRMODE_NEUTRAL, 512, 50, (max >> 8) + (max >> 8) * 50 / 100},
      {"at the maximum", PLRMODE_NEUTRAL, max, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p->dwMode = c.mode;
    Set(p, STATS_STAMINA, c.stamina);
    Set(p, STATS_STAMINA_RECOVERY, c.recovery);
    PlrModesRegenStamina(p);
    EXPECT_EQ(Stat(p, STATS_STAMINA), std::min(c.stamina + c.gain, max));
  }
}

TEST_F(PlayerUpkeep, TheLifePercentIsToldOnlyPastFourOf128) {
  Unit* p = Player("P");
  const i32 max = StatsGetUnitMaxHitPoints(p);
  // Half of the maximum is 64 of 128, the same as the remembered value below, so the test starts
  // with no difference to tell.
  Set(p, STATS_HITPOINTS, max / 2);
  Set(p, STATS_LIFE_PERCENT_SENT, 64);
  // Three 128ths up: quiet; past four: told, and remembered.
  Set(p, STATS_HEAL_RATE, max * 3 / 128);
  PlrModesRegenLife(p);
  EXPECT_EQ(QueuedUpdates(p), 0);
  // The quiet pass left the remembered value at 64, so differences build up: about 67 after the
  // first heal, about 70 after this one, which is past four.
  Set(p, STATS_HEAL_RATE, max * 3 / 128);
  PlrModesRegenLife(p);
  EXPECT_EQ(QueuedUpdates(p), 1);
  EXPECT_EQ(Stat(p, STATS_LIFE_PERCENT_SENT), PlrModesGetLifePercent(p));
  // However far off the remembered percent lies.
  Set(p, STATS_LIFE_PERCENT_SENT, INT_MIN);
  // A plain 32-bit subtraction of INT_MIN from a positive percent would overflow, so the
  // comparison has to cope with the full range.
  PlrModesRegenLife(p);
  EXPECT_EQ(QueuedUpdates(p), 2);
  EXPECT_EQ(Stat(p, STATS_LIFE_PERCENT_SENT), PlrModesGetLifePercent(p));
  // With no unit the percent reads as full, 128.
  EXPECT_EQ(PlrModesGetLifePercent(nullptr), 128);
}

TEST_F(PlayerUpkeep, ManaComesBackUnlessHeld) {
  // The kit's rows 26 and 27 carry ops (so their totals read nothing): the
  // test takes them as the plain stats the regeneration reads.
  vqtest::KeptRow<ItemStatCostRecord> rate, bonus;
  // Both rows are kept before nOp is cleared; the other way round, the kept copies would already
  // hold the zero.
  rate.Keep(DataTablesGetItemStatCostRecord(STATS_MANA_RATE));
  bonus.Keep(DataTablesGetItemStatCostRecord(STATS_MANA_BONUS));
  DataTablesGetItemStatCostRecord(STATS_MANA_RATE)->nOp = 0;
  DataTablesGetItemStatCostRecord(STATS_MANA_BONUS)->nOp = 0;
  Unit* p = Player("P");
  const i32 max = StatsGetUnitMaxMana(p);
  Set(p, STATS_MANA, 0);
  PlrModesRegenMana(p);
  const i32 base = Stat(p, STATS_MANA);
  // Without this check a regeneration of 0 would also satisfy the doubled value expected further
  // down.
  EXPECT_GT(base, 0);
  Set(p, STATS_MANA, 0);
  // The bonus is a percentage of the base gain, so 100 doubles it.
  Set(p, STATS_MANA_BONUS, 100);
  PlrModesRegenMana(p);
  EXPECT_EQ(Stat(p, STATS_MANA), base * 2);
  // State 85 stops the regeneration but not the flat rate of stat 26.
  Set(p, STATS_MANA, 0);
  Set(p, STATS_MANA_RATE, 7);
  // The bonus of 100 is still set here, yet exactly 7 is expected: the flat rate is not scaled by
  // it.
  UnitSetState(p, 85, 1);
  PlrModesRegenMana(p);
  EXPECT_EQ(Stat(p, STATS_MANA), 7);
  // A negative rate drains, never below 0; nothing passes the maximum.
  Set(p, STATS_MANA_RATE, -100);
  // State 85 is still on, so only the flat rate acts: 7 - 100 would be -93 and is held at 0.
  PlrModesRegenMana(p);
  EXPECT_EQ(Stat(p, STATS_MANA), 0);
  UnitSetState(p, 85, 0);
  Set(p, STATS_MANA, max);
  Set(p, STATS_MANA_RATE, 1000);
  PlrModesRegenMana(p);
  EXPECT_EQ(Stat(p, STATS_MANA), max);
}

TEST_F(PlayerUpkeep, OverheadMessagesAndThePeriodicUpdate) {
  Unit* p = Player("P");
  KGAMEDATA* game = Game();
  p->pOverheadMsg = ChatAllocMessage(p->pMemPool, "hello", static_cast<u32>(game->nFrame));
  const u32 end = ChatGetEndFrame(p->pOverheadMsg);
  // Called before the end frame, this keeps the message and schedules the overhead event for that
  // frame.
  PlrModesExpireOverheadMessage(game, p);
  EXPECT_NE(p->pOverheadMsg, nullptr);
  EXPECT_EQ(EventGetNextFrameOfType(p, PLRMODES_EVENT_OVERHEAD), static_cast<i32>(end));
  // Runs just as many frames as remain, so the scheduled event, not a direct call, clears the
  // message.
  Lines({"frames " + std::to_string(end - static_cast<u32>(game->nFrame))});
  EXPECT_EQ(p->pOverheadMsg, nullptr);
  EXPECT_TRUE(p->dwFlags & 0x100);
  PlrModesPeriodicUpdate(game, p);
  // The update schedules its own next run, counted from the current frame.
  EXPECT_EQ(EventGetNextFrameOfType(p, PLRMODES_EVENT_PERIODIC), game->nFrame + PLRMODES_PERIODIC_FRAMES);
}

TEST_F(PlayerUpkeep, UsedUpArrowsAreReloadedFromTheInventory) {
  Unit* p = Player("P");
  i32 row = -1;
  ASSERT_TRUE(DataTablesGetItemsRecordFromCode(ItemCode("aqv "), &row));
  auto make = [&](i32 quantity) {
    Unit* it = ItemsCreateBasic(p, row, Game(), ITEM_MODE_CURSOR, 2, 0, 0, 1, 0, 0, 0);
    Set(it, STATS_QUANTITY, quantity);
    return it;
  };
  constexpr i32 kLoc = 5;
  if (Unit* old = INVENTORYGetItemFromBodyLoc(p->pInventory, kLoc)) {
    // The old item leaves the inventory before its unit is removed, so the slot doesn't go on
    // pointing at a removed unit.
    INVENTORYRemoveItemSafe(p->pInventory, old);
    SUnitRemove(Game(), old);
  }
  Unit* empty = make(0);
  // Being worn is recorded in three places that must agree: the inventory's slot, the location in
  // the item's data and the unit's mode.
  ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(p->pInventory, empty, kLoc));
  ITEMSDataSetBodyLocation(empty, kLoc);
  empty->dwMode = ITEM_MODE_BODY;
  Unit* spare = make(100);
  ItemModePutOnCursor(Game(), p, spare);
  ASSERT_TRUE(ItemModeAutoPlaceInPage(Game(), p, spare, 0, 0, __FILE__, __LINE__));
  // The spare now lies in the page, so the cursor is cleared to keep it from being held in two
  // places.
  INVENTORYSetCursorItem(p->pInventory, nullptr);
  // The empty stack in slot 5 gives way to the spare of 100, which must also change to the body
  // mode.
  PlrModesAfterAttackItems(Game(), p);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(p->pInventory, kLoc), spare);
  EXPECT_EQ(spare->dwMode, static_cast<u32>(ITEM_MODE_BODY));
  // Arrows that are left stay.
  PlrModesAfterAttackItems(Game(), p);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(p->pInventory, kLoc), spare);
}

TEST_F(PlayerUpkeep, AnAttackThatWoreAWeaponOutBreaksItAtItsEnd) {
  Unit* p = Player("P");
  i32 row = -1;
  ASSERT_TRUE(DataTablesGetItemsRecordFromCode(ItemCode("swd "), &row));
  constexpr i32 kLoc = 4;
  if (Unit* old = INVENTORYGetItemFromBodyLoc(p->pInventory, kLoc)) {
    INVENTORYRemoveItemSafe(p->pInventory, old);
    SUnitRemove(Game(), old);
  }
  Unit* sword = ItemsCreateBasic(p, row, Game(), ITEM_MODE_CURSOR, 2, 0, 0, 1, 0, 0, 0);
  ASSERT_NE(sword, nullptr);
  Set(sword, STATS_MAXDURABILITY, 250);
  Set(sword, STATS_DURABILITY, 0);
  ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(p->pInventory, sword, kLoc));
  ITEMSDataSetBodyLocation(sword, kLoc);
  sword->dwMode = ITEM_MODE_BODY;
  // Cleared first, so the 9 expected at the end can only have been set by the mode endings below.
  p->wPendingEvent = 0;
  // A walk's end leaves it; an attack's end breaks it.
  UnitSetMode(p, PLRMODE_WALK);
  PlrModesEndMode(Game(), p, 0, 0);
  EXPECT_FALSE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_DISABLED));
  // The sword is unchanged since the walk, still at durability 0 of 250, so the mode alone makes
  // the difference.
  UnitSetMode(p, PLRMODE_ATTACK1);
  PlrModesEndMode(Game(), p, 0, 0);
  EXPECT_TRUE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_DISABLED));
  EXPECT_EQ(p->wPendingEvent, 9);
  // Breaking only disables the sword; it stays in its slot.
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(p->pInventory, kLoc), sword);
}

}  // namespace
