#include "VqGame/ITEMS/ItemMode.h"

#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/GAME/SCmd.h"

namespace {

// The unit's cursor item when it has that id.
Unit* CursorItem(Unit* unit, u32 itemId) {
  if (!unit || !unit->pInventory) return nullptr;
  Unit* item = INVENTORYGetCursorItem(unit->pInventory);
  return item && item->dwUnitId == itemId ? item : nullptr;
}

void SetOut(BOOL* out, BOOL value) {
  if (out) *out = value;
}

}  // namespace

// stand-in (item modes).
void ItemModeRunItemEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  EventReportStandInCall(game, unit, type, arg1, arg2);
}
void ItemModeWithdrawItem(Unit*, Unit*, BOOL, BOOL) {}

i32 ItemModePutOnCursor(KGAMEDATA*, Unit* unit, Unit* item) {
  if (!unit || !unit->pInventory || !item) return 0;
  item->dwMode = ITEM_MODE_CURSOR;
  INVENTORYSetCursorItem(unit->pInventory, item);
  return 1;
}

i32 ItemModePutInBelt(KGAMEDATA*, Unit* player, u32 itemId, i32 position, BOOL automatic, BOOL* out) {
  SetOut(out, 0);
  Unit* item = CursorItem(player, itemId);
  if (!item) return 0;
  const i32 placed = automatic ? INVENTORYAutoPlaceInBelt(player->pInventory, item)
                               : INVENTORYPlaceInBelt(player->pInventory, item, position);
  if (!placed) return 0;
  item->dwMode = ITEM_MODE_BELT;
  SetOut(out, 1);
  return 1;
}

i32 ItemModeAutoPlaceInPage(KGAMEDATA* game, Unit* unit, Unit* item, BOOL, u8 page, const char*, int) {
  if (!game || !unit || !unit->pInventory || !item) return 0;
  const i32 layout = UnitGetInventoryRecordIndex(unit, page, game->bExpansion != 0);
  if (!INVENTORYAutoPlaceItemInPage(unit->pInventory, item, layout, page)) return 0;
  item->dwMode = ITEM_MODE_STORED;
  return 1;
}

i32 ItemModeEquipItem(KGAMEDATA*, Unit* unit, u32 itemId, i32 location, BOOL ignoreRequirements, BOOL* out) {
  constexpr i32 kFreeAndFitting = 1;
  SetOut(out, 0);
  Unit* item = CursorItem(unit, itemId);
  if (!item || INVENTORYCanEquipAt(unit, item, location, ignoreRequirements) != kFreeAndFitting ||
      !INVENTORYPlaceItemAtBodyLoc(unit->pInventory, item, location))
    return 0;
  ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
  INVENTORYUpdateWieldOnEquip(unit->pInventory, item);
  item->dwMode = ITEM_MODE_BODY;
  SetOut(out, 1);
  return 1;
}

// stand-in (item modes): the inventory rules' moves, without messages or
// effects.
Unit* ItemModeUnequip(KGAMEDATA*, Unit* player, i32 location) {
  if (!player || !player->pInventory) return nullptr;
  Unit* item = INVENTORYGetItemFromBodyLoc(player->pInventory, location);
  if (!item) return nullptr;
  INVENTORYUpdateWieldOnRemove(player->pInventory, item);
  return INVENTORYRemoveItemSafe(player->pInventory, item);
}

i32 ItemModeEquipFromInventory(KGAMEDATA*, Unit* player, Unit* item, i32 location) {
  if (!player || !player->pInventory || !item || INVENTORYGetItemFromBodyLoc(player->pInventory, location)) return 0;
  if (!INVENTORYRemoveItemSafe(player->pInventory, item)) return 0;
  if (!INVENTORYPlaceItemAtBodyLoc(player->pInventory, item, location)) {
    INVENTORYStoreItem(player->pInventory, item);
    return 0;
  }
  ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
  INVENTORYUpdateWieldOnEquip(player->pInventory, item);
  item->dwMode = ITEM_MODE_BODY;
  return 1;
}

BOOL ItemModeCanEquip(Unit* player, Unit* item, i32* location) {
  constexpr i32 kFreeAndFitting = 1;
  if (!player || !item) return 0;
  u8 first = 0xFF, second = 0xFF;
  ITEMSGetBodyLocs(item, &first, &second);
  for (u8 l : {first, second}) {
    if (l == 0xFF || INVENTORYCanEquipAt(player, item, l, 0) != kFreeAndFitting) continue;
    if (location) *location = l;
    return 1;
  }
  return 0;
}

namespace {

constexpr i32 kRecordRoom = 4096;
constexpr i32 kCopyVersion = 96;

Unit* CopyOne(KGAMEDATA* game, Unit* item) {
  u8 record[kRecordRoom];
  const i32 n = ITEMSWriteToSave(item, record, kRecordRoom, 1, 0, 0);
  if (n <= 0) return nullptr;
  Unit* copy = SUnitCreate(game, UNIT_ITEM, item->dwClassId, 0, 0, nullptr, 0, item->dwMode, 0);
  if (!copy) return nullptr;
  if (!copy->pStatList) StatsAllocUnitList(copy, 0, nullptr, nullptr, __FILE__, __LINE__);
  i32 sockets = 0, error = 0;
  const i32 used = ITEMSReadFromSave(copy, record, n, 1, &sockets, kCopyVersion, &error);
  if (error || used <= 0) {
    SUnitRemove(game, copy);
    return nullptr;
  }
  return copy;
}

}  // namespace

// stand-in (item modes): a copy through the item's save record.
Unit* ItemModeDuplicateItem(KGAMEDATA* game, Unit* item, i32, i32) {
  if (!game || !item || item->eType != UNIT_ITEM) return nullptr;
  Unit* copy = CopyOne(game, item);
  if (!copy || !item->pInventory) return copy;
  for (Unit* socketed = INVENTORYGetFirstItem(item->pInventory); socketed; socketed = INVENTORYGetNextItem(socketed)) {
    Unit* inner = ItemModeDuplicateItem(game, socketed, 0, 0);
    if (!inner) continue;
    if (!copy->pInventory) INVENTORYAlloc(game->pMemPool, copy);
    inner->dwMode = ITEM_MODE_SOCKETED;
    if (!INVENTORYStoreItem(copy->pInventory, inner)) SUnitRemove(game, inner);
  }
  return copy;
}

void ItemModeReleaseType19Item(KGAMEDATA*, Unit*, Unit*) {}

namespace {
constexpr u32 kUnitChanged = 0x1, kUnitIntroduce = 0x10, kUnitDropped = 0x1000;
}  // namespace

void ItemModeSendGroundItem(Unit* item, ClientRecord* client) {
  if (!item || !client || item->dwMode != ITEM_MODE_ON_GROUND || (item->dwFlags & kUnitIntroduce)) return;
  Unit* player = ClientGetPlayerUnit(client, 0);
  if (!player) return;
  if (item->dwFlags & kUnitDropped) SCmdSendItemAction2(client, player, item, 0);
  else SCmdSendItemAction3(client, player, item, 0);
}

void ItemModeSendGroundItemIfChanged(Unit* item, ClientRecord* client) {
  if (item && (item->dwFlags & kUnitChanged)) ItemModeSendGroundItem(item, client);
}

void ItemModeBreakItem(KGAMEDATA*, Unit*, Unit* item) { ITEMSDataSetFlags(item, ITEMFLAG_BROKEN, 1); }
