#include "VqGame/ITEMS/Items.h"

#include <vector>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/UNIT/SUnit.h"

// stand-in (item creation): the id only.
void ItemsInitItemUnit(Unit* unit, KGAMEDATA*, u32 id, GameRoom*) { unit->dwUnitId = id; }

void ItemsFreeItemUnit(KGAMEDATA* game, Unit* item) {
  if (item->pInventory) {
    SUnitRemoveInventoryItems(game, item);
    INVENTORYFree(item->pInventory);
    item->pInventory = nullptr;
  }
  EventFreeUnitEvents(game, item);
}
// stand-in (items in the world): nothing expires.
u32 ItemsGetGroundExpiry(KGAMEDATA*, Unit*) { return 0; }

void ItemsSetGroundExpiry(Unit* item, u32 frame) {
  if (ItemData* d = ITEMSGetItemData(item)) d->groundExpiry = frame;
}

void ItemsRemoveAllItems(KGAMEDATA* game) {
  Unit** table = SUnitGetTable(game, UNIT_ITEM);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b) {
    for (;;) {
      Unit* u = table[b];
      while (u && u->dwMode == ITEM_MODE_SOCKETED) u = u->pHashNext;
      if (!u) break;
      SUnitRemove(game, u);
    }
  }
}

namespace {
constexpr i32 kMaxGoldPile = 2000000000;
constexpr i32 kGoldDropRings = 2;
constexpr u16 kGoldDropMask = 0x3E01;
}  // namespace

// stand-in (item creation).
Unit* ItemsCreateBasic(Unit*, i32 classId, KGAMEDATA* game, u32 mode, i32 quality, BOOL, BOOL, i32 level, BOOL, u32,
                       u32) {
  const ItemsRecord* row = DataTablesGetItemsRecord(classId);
  if (!row) return nullptr;
  Unit* item = SUnitCreate(game, UNIT_ITEM, classId, 0, 0, nullptr, 0, mode, 0);
  if (!item) return nullptr;
  if (!item->pStatList) StatsAllocUnitList(item, 0, nullptr, nullptr, __FILE__, __LINE__);
  ITEMSSetQuality(item, quality);
  ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
  ITEMSDataSetLevelId(item, level < 1 ? 1 : level);
  if (!row->nNodurability && row->nDurability) StatsSetUnitStat(item, STATS_MAXDURABILITY, row->nDurability, 0);
  return item;
}

i32 ItemsGetSourceLevel(Unit* unit, i32) {
  i32 level = 1;
  if (unit && unit->eType == UNIT_MONSTER) level = StatsGetUnitStat(unit, STATS_LEVEL, 0);
  else if (unit && unit->eType == UNIT_PLAYER) level = StatsGetUnitBaseStat(unit, STATS_LEVEL, 0);
  return level < 2 ? 1 : level;
}

// stand-in (treasure drops): piles made straight on the ground.
void ItemsDropGold(KGAMEDATA* game, Unit* unit, i32 amount, Unit** out, i32* outCount, i32 max) {
  i32 count = 0;
  i32 goldRow = -1;
  if (unit && DataTablesGetItemsRecordFromCode(ItemCode("gld "), &goldRow)) {
    while (amount > 0 && count < max) {
      i32 x = 0, y = 0;
      GameRoom* room = ItemsFindDropCoord(game, unit, &x, &y);
      if (!room) break;
      Unit* pile = SUnitCreate(game, UNIT_ITEM, goldRow, x, y, room, SUNIT_CREATE_PLACE, ITEM_MODE_ON_GROUND, 0);
      if (!pile) break;
      if (!pile->pStatList) StatsAllocUnitList(pile, 0, nullptr, nullptr, __FILE__, __LINE__);
      const i32 gold = amount < kMaxGoldPile ? amount : kMaxGoldPile;
      StatsSetUnitStat(pile, STATS_GOLD, gold, 0);
      amount -= gold;
      if (out) out[count] = pile;
      ++count;
    }
  }
  if (outCount) *outCount = count;
}

GameRoom* ItemsFindDropCoord(KGAMEDATA*, Unit* near, i32* x, i32* y) {
  GameRoom* home = near ? UnitGetRoom(near) : nullptr;
  if (!home) return nullptr;
  WorldPoint at{UnitGetX(near), UnitGetY(near)};
  GameRoom* room = CollisionFindFreeCoordEx(home, &at, 1, kGoldDropMask, kGoldDropRings);
  if (room) {
    *x = at.nX;
    *y = at.nY;
  }
  return room;
}

void ItemsDropItemAt(KGAMEDATA* game, Unit* item, GameRoom* room, i32 x, i32 y) {
  if (!game || !item || !room) return;
  item->dwMode = ITEM_MODE_ON_GROUND;
  SUnitPlaceInWorld(item, x, y, game, room, 1);
}

i32 ItemsDropGoldPiles(KGAMEDATA* game, Unit* unit, i32 amount, Unit** out, i32 max) {
  i32 count = 0;
  ItemsDropGold(game, unit, amount, out, &count, max);
  return count;
}

// stand-in (item creation): an ear of the victim's level, without its name.
Unit* ItemsDropEar(KGAMEDATA* game, Unit* victim) {
  i32 row = -1;
  if (!game || !victim || victim->eType != UNIT_PLAYER || !DataTablesGetItemsRecordFromCode(ItemCode("ear "), &row))
    return nullptr;
  i32 x = 0, y = 0;
  GameRoom* room = ItemsFindDropCoord(game, victim, &x, &y);
  if (!room) return nullptr;
  Unit* ear = ItemsCreateBasic(victim, row, game, ITEM_MODE_CURSOR, ITEM_QUALITY_NORMAL, 1, 1,
                               StatsGetUnitStat(victim, STATS_LEVEL, 0), 0, 0, 0);
  if (ear) ItemsDropItemAt(game, ear, room, x, y);
  return ear;
}

void ItemsSetOwnerId(Unit* item, u32 unitId) {
  if (ITEMSGetItemData(item)) ITEMSDataSetOwnerId(item, static_cast<i32>(unitId));
}

// stand-in (durability).
void ItemsWearOnHit(KGAMEDATA*, Unit*, Unit*) {}
void ItemsBreak(KGAMEDATA*, Unit*) {}

// stand-in (corpse items): back to the same body location, else page 0.
BOOL ItemsTakeCorpseItems(KGAMEDATA* game, Unit* player, Unit* corpse) {
  if (!game || !player || !corpse || !player->pInventory || !corpse->pInventory) return 0;
  std::vector<Unit*> items;
  for (Unit* item = INVENTORYGetFirstItem(corpse->pInventory); item; item = INVENTORYGetNextItem(item))
    items.push_back(item);
  BOOL all = 1;
  for (Unit* item : items) {
    const bool worn = item->dwMode == ITEM_MODE_BODY;
    const i32 location = ITEMSDataGetBodyLocation(item);
    if (!INVENTORYRemoveItemSafe(corpse->pInventory, item)) {
      all = 0;
      continue;
    }
    bool placed = false;
    if (worn && !INVENTORYGetItemFromBodyLoc(player->pInventory, location) &&
        INVENTORYPlaceItemAtBodyLoc(player->pInventory, item, location)) {
      INVENTORYUpdateWieldOnEquip(player->pInventory, item);
      item->dwMode = ITEM_MODE_BODY;
      placed = true;
    } else {
      placed = ItemModeAutoPlaceInPage(game, player, item, 0, 0, __FILE__, __LINE__) != 0;
    }
    if (placed) {
      INVENTORYAddItemIdToList(player->pInventory, item);
      continue;
    }
    // What the player cannot take stays on the corpse where it lay.
    const bool back = worn ? INVENTORYPlaceItemAtBodyLoc(corpse->pInventory, item, location) != 0
                           : ItemModeAutoPlaceInPage(game, corpse, item, 0, 0, __FILE__, __LINE__) != 0;
    if (!back) ERROR_HALT(__LINE__);
    all = 0;
  }
  return all;
}

// stand-in (item set-ups).
i32 ItemsPickAffix(Unit*, KGAMEDATA*, BOOL, i32, BOOL, i32) { return 0; }
i32 ItemsPickAutoAffix(Unit*, KGAMEDATA*, BOOL, i32, i32, i32, BOOL) { return 0; }
void ItemsPickRareNames(Unit*) {}
BOOL ItemsSetupLowQuality(Unit*, KGAMEDATA*, ItemCreateParams*) { return 0; }
BOOL ItemsSetupSuperior(Unit*, KGAMEDATA*, ItemCreateParams*) { return 0; }
BOOL ItemsSetupRare(Unit*, KGAMEDATA*, ItemCreateParams*) { return 0; }
BOOL ItemsSetupCrafted(Unit*, KGAMEDATA*, ItemCreateParams*) { return 0; }
BOOL ItemsPickSet(Unit*, KGAMEDATA*, ItemCreateParams*) { return 0; }
void ItemsAddStaffSkills(Unit*, ItemCreateParams*) {}
const BooksRecord* ItemsGetBookRow(Unit*) { return nullptr; }
void ItemsClearChangeMarks(KGAMEDATA*, Unit*) {}
void ItemsClearHeldChanges(KGAMEDATA*, Unit*) {}
