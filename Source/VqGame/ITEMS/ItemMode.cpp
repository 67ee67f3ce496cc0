#include "VqGame/ITEMS/ItemMode.h"

#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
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
