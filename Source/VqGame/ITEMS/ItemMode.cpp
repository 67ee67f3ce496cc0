/*
 * Carries the operations shared by the item modes: announcing a change to the holder, taking items
 * out of a unit's possession, running timed item events and finding item types by their
 * properties. Removals follow one path: the client message is sent while the item still exists,
 * the item is unlinked from the inventory, and ItemsRemoveItem frees it last, so a caller must
 * drop its pointer afterwards. An equipped item takes a detour, since it is marked and freed after
 * the holder's update. The type lookups share a per-thread cache tied to the loaded item type
 * table.
 */
#include "VqGame/ITEMS/ItemMode.h"

#include <map>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "Corbel/Src/ErrorManager.h"

namespace {

void SetOut(BOOL* out, BOOL value) {
  if (out) *out = value;
}

}  // namespace

void ItemModeAnnounce(Unit* holder, Unit* item, u32 commandFlag) {
  if (!holder || !item) ERROR_HALT(__LINE__);
  // With commandFlag 0 the item's command flags stay as they are, yet the item is still listed and
  // the holder still marked for update.
  if (commandFlag) ITEMSDataSetCmdFlags(item, commandFlag, 1);
  if (holder->pInventory) INVENTORYAddItemIdToList(holder->pInventory, item);
  UnitSetUpdateFlags(holder, 1);
}

BOOL ItemModeHasSocketedItems(Unit* item) {
  return item && ITEMSHasInventory(item) && item->pInventory && INVENTORYGetItemCount(item->pInventory) != 0;
}

// A null game counts as a missing item. When a unit is found, out is not written at all, so the
// caller must clear it beforehand to tell the two null results apart.
Unit* ItemModeFindItem(KGAMEDATA* game, u32 itemId, BOOL* out) {
  Unit* item = game ? SUnitFindUnit(game, UNIT_ITEM, itemId) : nullptr;
  if (!item) {
    SetOut(out, 1);
    return nullptr;
  }
  return item->eType == UNIT_ITEM && ITEMSGetItemData(item) ? item : nullptr;
}

void ItemModeCancelItemTargeting(Unit* unit) {
  if (!unit || !unit->pInventory) return;
  // The client stays null for a unit that is not a player; its items lose the flag without a
  // message.
  ClientRecord* client = unit->eType == UNIT_PLAYER ? SUnitGetClient(unit) : nullptr;
  for (Unit* item = INVENTORYGetFirstItem(unit->pInventory); item; item = INVENTORYGetNextItem(item)) {
    if (!ITEMSDataTestFlags(item, ITEM_MODE_FLAG_TARGETING)) continue;
    ITEMSDataSetFlags(item, ITEM_MODE_FLAG_TARGETING, 0);
    if (client) SCmdSendItemEvent(client, item, 0, 1, 0xFFFF);
  }
}

void ItemModeRemoveItem(KGAMEDATA* game, Unit* unit, Unit* item, BOOL tell) {
  if (!game || !unit || !unit->pInventory || !item) ERROR_HALT(__LINE__);
  // Membership is checked before anything is changed, so a wrong item halts with the inventory
  // still intact.
  if (!INVENTORYIsItemInInventory(unit->pInventory, item)) ERROR_HALT(__LINE__);
  item->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  if (INVENTORYRemoveItemSafe(unit->pInventory, item) != item) ERROR_HALT(__LINE__);
  ITEMSDataSetPage(item, 0xFF);
  // The removal message needs the item unit, so it has to precede ItemsRemoveItem.
  if (tell)
    if (ClientRecord* client = SUnitGetClient(unit)) SUnitRemoveFromClient(item, client);
  ItemsRemoveItem(game, item);
}

void ItemModeConsumeItem(KGAMEDATA* game, Unit* unit, Unit* item) {
  if (!game || !unit || !item) ERROR_HALT(__LINE__);
  if (ClientRecord* client = SUnitGetClient(unit)) SCmdSendItemUpdate(client, unit, item, ITEM_MODE_FLAG_LEAVING);
  // Passes tell as 0 because the update just sent already reports the item as leaving.
  ItemModeRemoveItem(game, unit, item, 0);
}

i32 ItemModeDropCursorItem(KGAMEDATA* game, Unit* unit, Unit* item) {
  if (!game || !unit || !unit->pInventory || !item) return 0;
  if (INVENTORYGetCursorItem(unit->pInventory) != item) return 0;
  // The message is given the unit and not the item, so it is sent while the cursor slot is still
  // filled.
  if (ClientRecord* client = SUnitGetClient(unit)) SCmdSendCursorUnit(client, unit);
  INVENTORYSetCursorItem(unit->pInventory, nullptr);
  ItemsRemoveItem(game, item);
  return 1;
}

void ItemModeRemoveAnyItem(KGAMEDATA* game, Unit* unit, Unit* item) {
  if (!game || !unit || !unit->pInventory || !item) return;
  // The item's mode decides how it leaves; a mode without a case here, such as on the ground or in
  // the belt, leaves the item untouched.
  switch (item->dwMode) {
    case ITEM_MODE_STORED:
      if (!INVENTORYIsItemInInventory(unit->pInventory, item)) return;
      // Keeps the page in the node position for the message, since ItemModeRemoveItem later
      // overwrites the page with 0xFF.
      ITEMSDataSetNodePos(item, ITEMSDataGetPage(item));
      if (unit->eType == UNIT_PLAYER)
        if (ClientRecord* client = SUnitGetClient(unit)) SCmdSendItemUpdate(client, unit, item, ITEM_MODE_FLAG_LEAVING);
      ItemModeRemoveItem(game, unit, item, 0);
      return;
    case ITEM_MODE_BODY: {
      if (!INVENTORYIsItemInInventory(unit->pInventory, item)) return;
      BOOL out = 0;
      // Its unequip message goes out with the holder's update; the item is
      // freed when that update's marks are cleared.
      if (ItemModeUnequipItem(game, unit, INVENTORYGetItemBodyLoc(unit->pInventory, item), 1, &out))
        ITEMSDataSetCmdFlags(item, ITEM_CMD_FREE, 1);
      return;
    }
    case ITEM_MODE_CURSOR:
      ItemModeDropCursorItem(game, unit, item);
      return;
    default:
      return;
  }
}

// Indexed by event type: 3 regenerates, 12 updates timed stats. Slot 4 is an empty function and
// not null, so event 4 is accepted and does nothing, while a null slot halts in
// ItemModeRunItemEvent.
const ItemEventHandler ItemEventHandlerTable[ITEM_EVENT_HANDLERS] = {
    nullptr, nullptr, nullptr, ItemModeRegenerateItem, [](KGAMEDATA*, Unit*) {}, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, ItemModeUpdateTimedStats,
};

void ItemModeRunItemEvent(KGAMEDATA* game, Unit* unit, i32 type, u32, u32) {
  if (type < 0 || type >= ITEM_EVENT_HANDLERS || !ItemEventHandlerTable[type]) ERROR_HALT(__LINE__);
  ItemEventHandlerTable[type](game, unit);
}

void ItemModeUpdateTimedStats(KGAMEDATA* game, Unit* item) {
  if (game && item) StatsUpdateTimedLists(item, static_cast<i32>(game->nFrame));
}

void ItemModeNoOp(Unit*) {}

i32 ItemModeGetPairedLocation(i32 location) {
  switch (location) {
    case 4: return 5;
    case 5: return 4;
    case 6: return 7;
    case 7: return 6;
    case 11: return 12;
    case 12: return 11;
    default: return 0;
  }
}

Unit* ItemModeDuplicateItem(KGAMEDATA* game, Unit* item, i32, i32) {
  if (!game || !item || item->eType != UNIT_ITEM) return nullptr;
  return ItemsDuplicateForOwner(game, item, 1);
}

// The caller sets the new dwClassId on *item first. The old unit is removed even when the rebuild
// fails, so after a 0 there is neither an old nor a new item.
BOOL ItemModeChangeItemClass(KGAMEDATA* game, Unit** item, i32, i32) {
  if (!game || !item || !*item || (*item)->eType != UNIT_ITEM) return 0;
  Unit* old = *item;
  // The save form is written by the new base item's row, so reading it back
  // builds the copy on that base with the values it kept.
  Unit* rebuilt = DataTablesGetItemsRecord(old->dwClassId) ? ItemsDuplicateForOwner(game, old, 1) : nullptr;
  // Comes after the copy, which is built from the old unit.
  SUnitRemove(game, old);
  *item = rebuilt;
  if (!rebuilt) return 0;
  // Sets the mode alone; no inventory's cursor slot is filled here, so the caller still has to
  // give the item its place.
  rebuilt->dwMode = ITEM_MODE_CURSOR;
  return 1;
}

void ItemModeReleaseType19Item(KGAMEDATA*, Unit*, Unit*) {}

void ItemModeSendGroundItem(Unit* item, ClientRecord* client) {
  if (!item || !client || item->dwMode != ITEM_MODE_ON_GROUND || (item->dwFlags & ITEM_UNIT_NOT_SENT)) return;
  Unit* player = ClientGetPlayerUnit(client, 0);
  if (!player) return;
  if (item->dwFlags & ITEM_UNIT_DROPPED) SCmdSendItemAction2(client, player, item, 0);
  else SCmdSendItemAction3(client, player, item, 0);
}

void ItemModeSendGroundItemIfChanged(Unit* item, ClientRecord* client) {
  if (item && (item->dwFlags & ITEM_UNIT_CHANGED)) ItemModeSendGroundItem(item, client);
}

namespace {

// Returns the lowest matching row. The match is a plain function pointer, which a capturing lambda
// cannot become, so the value to compare travels through arg.
i32 FirstType(bool (*match)(const ItemTypesRecord&, i32), i32 arg) {
  for (i32 t = 0; t < sgtDataTables.nNumItemTypes; ++t)
    if (const ItemTypesRecord* r = DataTablesGetItemTypeStatsByIndex(t); r && match(*r, arg)) return t;
  return -1;
}

// The answers for the loaded table, looked up again after a new load.
struct TypeAnswers {
  // Together with count this identifies the table the answers were taken from.
  const ItemTypesRecord* table = nullptr;
  i32 count = -1;
  std::map<i32, i32> shooting, wornAt;
  i32 melee = -2;  // -2: not looked up yet
};
// One cache per thread, so lookups need no lock.
thread_local TypeAnswers tAnswers;

TypeAnswers& Answers() {
  if (tAnswers.table != sgtDataTables.ptItemTypes || tAnswers.count != sgtDataTables.nNumItemTypes) {
    // A changed table pointer or row count discards the old answers together, because the row
    // indexes may no longer fit.
    tAnswers = TypeAnswers{};
    tAnswers.table = sgtDataTables.ptItemTypes;
    tAnswers.count = sgtDataTables.nNumItemTypes;
  }
  return tAnswers;
}

}  // namespace

i32 ItemModeTypeShooting(i32 ammo) {
  auto& cache = Answers().shooting;
  if (auto it = cache.find(ammo); it != cache.end()) return it->second;
  // A result of -1 is stored too, so a type the table lacks is not searched for again.
  return cache[ammo] = FirstType([](const ItemTypesRecord& r, i32 a) { return r.nShoots == a; }, ammo);
}

i32 ItemModeTypeWornAt(u8 loc1, u8 loc2) {
  // Packs both locations into one key: 4 and 5 give 0x504, 4 and none (255) give 0xFF04. Order
  // counts, so 5 and 4 is a different key.
  const i32 key = loc1 | (loc2 << 8);
  auto& cache = Answers().wornAt;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  return cache[key] = FirstType(
             [](const ItemTypesRecord& r, i32 locs) {
               // The table loads an empty second location as 0.
               const i32 loc2 = (locs >> 8) & 0xFF;
               const bool second = loc2 == 255 ? r.nBodyLoc2 == 0 || r.nBodyLoc2 == 255 : r.nBodyLoc2 == loc2;
               return r.nBody && r.nBodyLoc1 == (locs & 0xFF) && second;
             },
             key);
}

i32 ItemModeMissileWeaponType() {
  // Goes by way of the arrow-shooting type: its first parent is taken as the missile weapon type.
  const ItemTypesRecord* bow = DataTablesGetItemTypeStatsByIndex(ItemModeTypeShooting(kTypeArrows));
  return bow ? bow->nEquiv1 : -1;
}

i32 ItemModeMeleeType() {
  TypeAnswers& a = Answers();
  // Tests for -2 and not for a negative value, since -1 is a finished answer.
  if (a.melee != -2) return a.melee;
  return a.melee = FirstType(
             [](const ItemTypesRecord& r, i32 missile) {
               // The missile type sits right under the weapon type as well, so it is excluded by
               // comparing row addresses; a type with a second parent is passed over.
               return r.nEquiv1 == ITEMTYPE_WEAPON_TYPE && r.nEquiv2 <= 0 &&
                      &r != DataTablesGetItemTypeStatsByIndex(missile);
             },
             ItemModeMissileWeaponType());
}
