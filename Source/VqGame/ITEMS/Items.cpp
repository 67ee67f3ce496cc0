#include "VqGame/ITEMS/Items.h"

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
  GameRoom* home = unit ? UnitGetRoom(unit) : nullptr;
  if (DataTablesGetItemsRecordFromCode(ItemCode("gld "), &goldRow) && home) {
    while (amount > 0 && count < max) {
      WorldPoint at{UnitGetX(unit), UnitGetY(unit)};
      GameRoom* room = CollisionFindFreeCoordEx(home, &at, 1, kGoldDropMask, kGoldDropRings);
      if (!room) break;
      Unit* pile =
          SUnitCreate(game, UNIT_ITEM, goldRow, at.nX, at.nY, room, SUNIT_CREATE_PLACE, ITEM_MODE_ON_GROUND, 0);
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
