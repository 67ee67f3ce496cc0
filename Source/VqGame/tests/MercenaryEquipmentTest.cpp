// A player's items moved to and from the hired mercenary by message 0x61:
// which classes wear which types, the swap that gives the old item back,
// the potion used at once, and the requests that move nothing. After every
// step each item is in exactly one place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrMsgMerc.h"

namespace srvtest {
namespace {

class MercenaryEquipment : public ItemKit {
 protected:
  void SetUp() override {
    ItemKit::SetUp();
    UseGame({});
    ASSERT_TRUE(m_game->bExpansion);
    m_player = SeededPlayer();
    ASSERT_NE(m_player, nullptr);
    if (!m_player->pInventory) INVENTORYAlloc(m_game->pMemPool, m_player);
  }
  // A placed mercenary of the class, hired by the player.
  Unit* Hire(i32 cls) {
    if (!DataTablesGetMonStatsRecord(cls)) return nullptr;
    Unit* merc = New(UNIT_MONSTER, cls, SUNIT_CREATE_PLACE, 1, 0, true);
    if (!merc) return nullptr;
    if (!merc->pInventory) INVENTORYAlloc(m_game->pMemPool, merc);
    // Strength, dexterity and level as the hiring code gives them.
    StatsSetUnitStat(merc, 0, 100, 0);
    StatsSetUnitStat(merc, 2, 100, 0);
    StatsSetUnitStat(merc, 12, 30, 0);
    PlayerPetsRemoveMercenary(m_game, m_player);
    PlayerPetsAddHireling(m_game, m_player, merc, PET_KIND_MERCENARY, 1, 2, 3);
    return merc;
  }
  // The first item row of the type (one- or two-handed when asked) that a
  // plain normal item of level 1 can be made of and needs nothing to wear.
  Unit* ItemOfType(i32 type, i32 hands = 0) {
    const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
    const i32 rows = items ? items->nSize : 0;
    for (i32 row = 0; row < rows; ++row) {
      if (!ITEMSIsAByIndex(row, type)) continue;
      if (hands && (ITEMSIsTwoHandedByIndex(row) != 0) != (hands == 2)) continue;
      ItemCreateParams p{};
      p.hGame = m_game;
      p.nClassId = row;
      p.nMode = ITEM_MODE_CURSOR;
      p.wCreateFlags = SUNIT_CREATE_PLACE;
      p.wItemFormat = ItemsGetGameFormat(m_game);
      p.nQuality = ITEM_QUALITY_NORMAL;
      p.nItemLevel = 1;
      Unit* item = ItemsCreateItem(m_game, &p, 0);
      if (!item) continue;
      ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
      return item;
    }
    return nullptr;
  }
  Unit* OnCursor(Unit* item) {
    EXPECT_EQ(ItemModePutOnCursor(m_game, m_player, item), 1);
    return item;
  }
  i32 Send(u16 location) {
    const u8 m[3] = {0x61, static_cast<u8>(location), static_cast<u8>(location >> 8)};
    return PlrMsgOnMercenaryItem(m_game, m_player, m, 3);
  }
  Unit* Cursor() { return INVENTORYGetCursorItem(m_player->pInventory); }
  static Unit* Worn(Unit* merc, i32 location) { return INVENTORYGetItemFromBodyLoc(merc->pInventory, location); }
  static i32 Location(Unit* item) {
    u8 first = 0, second = 0;
    ITEMSGetBodyLocs(item, &first, &second);
    return first;
  }
  // Each of the item's units, by class, held once: n of them in the store.
  i32 Held(i32 cls) {
    i32 n = 0;
    Unit** table = SUnitGetTable(m_game, UNIT_ITEM);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = u->pHashNext)
        if (u->dwClassId == cls) ++n;
    return n;
  }
  Unit* m_player = nullptr;
};

TEST_F(MercenaryEquipment, EachClassWearsItsOwnTypesAndAnyMercenaryAHelm) {
  struct Case {
    i32 cls, type, hands;
    bool worn;
  };
  const Case cases[] = {
      {271, 27, 0, true},  {271, 30, 0, false}, {271, 37, 0, true}, {359, 30, 1, true},
      {359, 30, 2, false}, {338, 33, 0, true},  {338, 27, 0, false}, {561, 30, 0, true},
  };
  i32 ran = 0;
  for (const Case& c : cases) {
    Unit* merc = Hire(c.cls);
    if (!merc) continue;
    Unit* item = ItemOfType(c.type, c.hands);
    if (!item) continue;
    if (c.worn != (PlrMsgMercenaryMayWear(c.cls, item) != 0)) {
      // A row of several types (a helm that is also of the wanted type) decides by them all.
      ADD_FAILURE() << "class " << c.cls << " type " << c.type;
      continue;
    }
    ++ran;
    const i32 cls = item->dwClassId;
    const i32 at = Location(item);
    OnCursor(item);
    const u32 source = item->dwUnitId;
    EXPECT_EQ(Send(0), 0);
    if (c.worn) {
      EXPECT_EQ(Cursor(), nullptr) << c.cls << " " << c.type;
      Unit* worn = Worn(merc, at);
      ASSERT_NE(worn, nullptr) << c.cls << " " << c.type;
      EXPECT_EQ(worn->dwClassId, cls);
      EXPECT_NE(worn->dwUnitId, source) << "a new unit of the mercenary's";
      EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, source), nullptr);
      EXPECT_EQ(merc->wPendingEvent, MERC_EVENT_WORN);
    } else {
      EXPECT_EQ(Cursor(), item) << "a refused item stays on the cursor";
      EXPECT_EQ(merc->wPendingEvent, MERC_EVENT_REFUSED);
    }
    EXPECT_EQ(Held(cls), 1) << "one unit of the item, class " << c.cls << " type " << c.type;
    if (!c.worn) {
      SUnitRemove(m_game, item);
      INVENTORYSetCursorItem(m_player->pInventory, nullptr);
    }
    if (Unit* worn = Worn(merc, at)) SUnitRemove(m_game, worn);
  }
  EXPECT_GE(ran, 3) << "the kit should hold mercenary classes and item types for most cases";
}

TEST_F(MercenaryEquipment, SwappingAHelmBringsTheOldOneToTheCursorAndTakingEmptiesTheSlot) {
  Unit* merc = Hire(271);
  ASSERT_NE(merc, nullptr);
  Unit* a = ItemOfType(37);
  ASSERT_NE(a, nullptr);
  const i32 at = Location(a);
  const i32 cls = a->dwClassId;
  OnCursor(a);
  ASSERT_EQ(Send(0), 0);
  Unit* wornA = Worn(merc, at);
  ASSERT_NE(wornA, nullptr);
  const u32 wornId = wornA->dwUnitId;
  Unit* b = ItemOfType(37);
  ASSERT_NE(b, nullptr);
  OnCursor(b);
  ASSERT_EQ(Send(0), 0);
  Unit* wornB = Worn(merc, at);
  ASSERT_NE(wornB, nullptr);
  EXPECT_NE(wornB->dwUnitId, b->dwUnitId);
  Unit* back = Cursor();
  ASSERT_NE(back, nullptr) << "the old helm comes to the cursor";
  EXPECT_NE(back->dwUnitId, wornId) << "as a new unit";
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, wornId), nullptr);
  EXPECT_EQ(Held(cls), 2) << "one worn, one on the cursor";
  // With an empty cursor the worn helm comes off onto it.
  SUnitRemove(m_game, back);
  INVENTORYSetCursorItem(m_player->pInventory, nullptr);
  EXPECT_EQ(Send(static_cast<u16>(at)), 0);
  EXPECT_EQ(Worn(merc, at), nullptr);
  ASSERT_NE(Cursor(), nullptr);
  EXPECT_EQ(Held(cls), 1);
  EXPECT_EQ(Send(static_cast<u16>(at)), 0) << "a cursor item is given, not taken";
  EXPECT_NE(Worn(merc, at), nullptr);
  EXPECT_EQ(Cursor(), nullptr);
  EXPECT_EQ(Held(cls), 1);
}

TEST_F(MercenaryEquipment, RequestsThatMoveNothing) {
  Unit* merc = Hire(271);
  ASSERT_NE(merc, nullptr);
  Unit* helm = ItemOfType(37);
  ASSERT_NE(helm, nullptr);
  OnCursor(helm);
  const u8 shortMessage[2] = {0x61, 0};
  EXPECT_EQ(PlrMsgOnMercenaryItem(m_game, m_player, shortMessage, 2), 3);
  m_game->bExpansion = 0;
  EXPECT_EQ(Send(0), 3) << "a classic game";
  m_game->bExpansion = 1;
  // An unidentified item is not given.
  ITEMSDataSetFlags(helm, ITEMFLAG_IDENTIFIED, 0);
  EXPECT_EQ(Send(0), 0);
  EXPECT_EQ(Cursor(), helm);
  ITEMSDataSetFlags(helm, ITEMFLAG_IDENTIFIED, 1);
  // A dead mercenary takes nothing.
  merc->dwMode = MONMODE_DEAD;
  EXPECT_EQ(Send(0), 0);
  EXPECT_EQ(Cursor(), helm);
  merc->dwMode = MONMODE_NEUTRAL;
  // Nothing to take at an empty slot, and a location out of 1 to 10 is bad.
  INVENTORYSetCursorItem(m_player->pInventory, nullptr);
  EXPECT_EQ(Send(1), 2);
  EXPECT_EQ(PlrMsgTakeFromMercenary(m_game, m_player, merc, 11), 3);
  EXPECT_EQ(Send(0), 0);
  SUnitRemove(m_game, helm);
}

TEST_F(MercenaryEquipment, APotionIsUsedAtOnceAndLeavesTheCursor) {
  Unit* merc = Hire(271);
  ASSERT_NE(merc, nullptr);
  Unit* potion = nullptr;
  for (i32 type : {76, 80, 81})
    if ((potion = ItemOfType(type))) break;
  if (!potion) GTEST_SKIP() << "the kit has no item of the used-at-once types";
  OnCursor(potion);
  const u32 id = potion->dwUnitId;
  EXPECT_EQ(PlrMsgGiveToMercenary(m_game, m_player, merc, potion), 1);
  EXPECT_EQ(Cursor(), nullptr);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, id), nullptr);
}

}  // namespace
}  // namespace srvtest
