/*
 * Carries out the server's item messages. ItemActionDispatch picks a handler by the action byte,
 * and the handlers work with the parts here: ItemActionArgs decodes the message and finds the
 * units, Create builds an item from the record stream, and the remaining helpers store, equip,
 * take off or delete it. An item's inventory place, its stats on the owner, the owner's graphics
 * and the cursor are separate states, so these helpers change them together. Failures are mostly
 * logged and leave the item unmade, unchanged or removed.
 */
#include "VqClient/UNIT/ItemAction.h"

#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/ItemActionGround.h"
#include "VqClient/UNIT/ItemActionOwner.h"
#include "VqClient/UI/stashcube.h"
#include "VqClient/UNIT/ItemActionStandIn.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u8 kGround = 0x9C, kOwned = 0x9D;
// The item id fills bytes 4 to 7, so the stream starts at 8. An owned message puts the owner's
// type in byte 8 and its id in bytes 9 to 12, which moves the stream to 13.
constexpr u32 kStreamAt = 8, kOwnedStreamAt = 13;
constexpr u32 kMadeByClient = 0x10;
constexpr u32 kWithheld = 0x100;
constexpr u8 kNewItemNotice = 0x37;
constexpr u8 kQuestPage = 3, kSoundPage = 1;

// Builds the unit in two steps: the header supplies class and mode to set the unit up, then the
// whole record is read into it. A caller without a header passes null and it is read here. Null
// means that no item was made.
Unit* Create(const u8* m, const ItemHeader* header, i32 x, i32 y, i32 notify) {
  ItemHeader local{};
  if (!header) {
    if (!ItemReadHeader(m, &local)) return nullptr;
    header = &local;
  }
  const u32 id = ItemMessageId(m);
  Unit* unit = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
  if (!unit) return nullptr;
  unit = ClientUnitInit(unit, id, static_cast<u32>(header->classId), x, y, UNIT_ITEM, 0, header->mode);
  if (!unit) {
    LogPrintf("Item %u of server message 0x%02x could not be made at %d,%d.", id, m[0], x, y);
    return nullptr;
  }
  i32 size = 0;
  const u8* stream = ItemMessageStream(m, &size);
  i32 error = 0;
  ITEMSReadFromSave(unit, stream, size, 0, nullptr, ITEM_RECORD_VERSION, &error);
  if (error) {
    LogPrintf("Item %u of server message 0x%02x has a record the reader refuses; it is not made.", id, m[0]);
    // By now the unit is set up under its id, so a half-read item is taken out again by that id.
    ItemActionRemoveUnit(id);
    return nullptr;
  }
  if (header->flags & ITEM_HEADER_NEW) {
    // The flag is cleared even when no notice is asked for, so the item does not stay marked as
    // new. The notice goes out only for items the client did not make itself.
    ITEMSDataSetFlags(unit, ITEM_HEADER_NEW, 0);
    if (notify && !ITEMSDataTestFlags(unit, kMadeByClient)) SendCmdD(kNewItemNotice, id);
  }
  return unit;
}

bool IsQuestCode(Unit* item) {
  const u32 code = ITEMSGetCode(item);
  return code == ItemCode("hst ") || code == ItemCode("qf2 ");
}

}  // namespace

// The action byte is the index, so the order of the rows is part of the protocol: 0x9D with action
// 6 reaches ItemActionEquip, while 0x9C with action 6 is logged and dropped. Actions 11 and 12
// share a handler.
const ItemActionRow ItemActionTable[ITEM_ACTION_COUNT] = {
    {kGround, ItemActionAddToGround},    {kGround, ItemActionGroundToCursor}, {kGround, ItemActionDropToGround},
    {kGround, ItemActionOnGround},       {kGround, ItemActionPutInPage},      {kOwned, ItemActionTakeFromOwner},
    {kOwned, ItemActionEquip},           {kOwned, ItemActionSwapArm},         {kOwned, ItemActionUnequip},
    {kOwned, ItemActionSwapBody},        {kGround, ItemActionUpdate},         {kGround, ItemActionShop},
    {kGround, ItemActionShop},           {kGround, ItemActionSwapPage},       {kGround, ItemActionPutInBelt},
    {kGround, ItemActionTakeFromBelt},   {kGround, ItemActionSwapBelt},       {kOwned, ItemActionUnequipToPage},
    {kGround, ItemActionToCursor},       {kOwned, ItemActionInsert},          {kOwned, ItemActionEquipFromPage},
    {kOwned, ItemActionRestoreMessage},  {kOwned, ItemActionCopyToCursor},    {kOwned, ItemActionReplaceBody},
};

void ItemActionDispatch(const u8* m) {
  const u8 action = m[1];
  // Must precede the table lookup, since the action comes straight from the message.
  if (action >= ITEM_ACTION_COUNT) return;
  if (ItemActionTable[action].message != m[0]) {
    LogPrintf("Server message 0x%02x names item action %u, which it does not carry; it is dropped.", m[0], action);
    return;
  }
  ItemActionTable[action].handler(m);
}

u32 ItemMessageId(const u8* m) { return KLoad32(m + 4); }

// Byte 2 holds the length of the whole message, so the stream is what remains after the fixed
// part: a length of 30 leaves 22 bytes in a 0x9C message and 17 in a 0x9D one. A length that ends
// before the stream gives 0 rather than wrapping around.
const u8* ItemMessageStream(const u8* m, i32* size) {
  const u32 at = m[0] == kOwned ? kOwnedStreamAt : kStreamAt;
  *size = m[2] > at ? static_cast<i32>(m[2] - at) : 0;
  return m + at;
}

// Reads only the summary at the start of the record and makes no unit. On false, out is left
// untouched.
bool ItemReadHeader(const u8* m, ItemHeader* out) {
  i32 size = 0;
  const u8* stream = ItemMessageStream(m, &size);
  ItemStreamSummary s{};
  if (size <= 0 || !ITEMSReadSaveSimple(stream, size, 0, &s) || s.nItemIndex < 0) {
    LogPrintf("Server message 0x%02x action %u: item %u has a record whose start the reader refuses; it is dropped.",
              m[0], m[1], ItemMessageId(m));
    return false;
  }
  *out = ItemHeader{s.nItemIndex, s.wX, s.wY, s.nMode, s.dwFlags, s.nPage, s.nBodyLocation};
  return true;
}

Unit* ItemClientCreateFromMessage(const u8* m, const ItemHeader* header, i32 x, i32 y, i32 notify) {
  return Create(m, header, x, y, notify);
}

Unit* ItemClientCreateFromOwnerMessage(const u8* m, const ItemHeader* header, i32 x, i32 y, i32 notify) {
  return Create(m, header, x, y, notify);
}

void ItemStoreInPage(Unit* item, i32 x, i32 y, u8 page, Unit* owner) {
  if (!item) return;
  if (!owner || !owner->pInventory) {
    LogPrintf("Item %u was to be stored in a page of a unit without inventory; it is not.", item->dwUnitId);
    return;
  }
  // The cell is written first because the placement below reads its coordinates back from the
  // item.
  ItemActionSetCell(item, x, y);
  Inventory* inventory = owner->pInventory;
  if (!INVENTORYStoreItem(inventory, item)) return;
  const i32 layout = UnitGetInventoryRecordIndex(owner, page, ClientIsExpansionGame());
  if (!INVENTORYPlaceItemInPage(inventory, item, INVENTORYItemStaticX(item), INVENTORYItemStaticY(item), layout, page))
    return;
  // Sound, cursor and quest notice concern the local player's own inventory; for other owners the
  // work ends with the placement.
  if (owner != GetPlayerUnit()) return;
  if (page == kSoundPage)
    SoundPlayAtUnit(static_cast<u32>(ItemGetDropSound(item)), nullptr, 0, 0, 0);
  else
    ItemActionClearCursor(inventory);
  if (page == kQuestPage && IsQuestCode(item)) InvOnQuestItemStored(item);
}

i32 ItemPlaceAtBodyLocation(Inventory* inventory, Unit* item, i32 bodyLocation) {
  if (!item) return 0;
  return INVENTORYPlaceItemAtBodyLoc(inventory, item, bodyLocation);
}

// Gives back what the item did for its owner before the unit goes. Body locations 4 and 5 also
// need the wield state and the graphics brought up to date. Without an owner or an inventory only
// the client unit is removed.
void ItemRemoveAndDelete(Unit* owner, Unit* item) {
  if (!item) return;
  Inventory* inventory = owner ? owner->pInventory : nullptr;
  const i32 location = ITEMSDataGetBodyLocation(item);
  if (inventory && (location == 4 || location == 5)) {
    INVENTORYUpdateWieldOnRemove(inventory, item);
    ItemActionRefreshGraphics(owner);
  }
  // Stats are withdrawn only if the inventory really let go of the item.
  if (inventory)
    if (Unit* removed = INVENTORYRemoveItemSafe(inventory, item)) ItemActionWithdrawStats(owner, removed);
  ItemActionRemoveUnit(item->dwUnitId);
}

// Any of the pointers may be null, as the units are merely looked up. For a 0x9C message the owner
// is the local player. The header in h is filled only when ok is true, so handlers test that
// first.
ItemActionArgs::ItemActionArgs(const u8* message) : m(message) {
  ok = ItemReadHeader(m, &h);
  id = ItemMessageId(m);
  item = FindClientUnit(id, UNIT_ITEM);
  player = GetPlayerUnit();
  owner = m[0] == kOwned ? FindClientUnit(KLoad32(m + 9), m[8]) : player;
}
Inventory* ItemActionArgs::inventory() const { return player ? player->pInventory : nullptr; }
Inventory* ItemActionArgs::ownerInventory() const { return owner ? owner->pInventory : nullptr; }
Unit* ItemActionArgs::create(i32 x, i32 y, i32 notify) const { return Create(m, &h, x, y, notify); }
Unit* ItemActionArgs::recreate(i32 x, i32 y, i32 notify) const {
  // The old copy goes first because the new one takes the same id. The item field still holds the
  // earlier pointer, so callers go on with the returned unit.
  ItemActionRemoveUnit(id);
  return Create(m, &h, x, y, notify);
}
void ItemActionArgs::refuse(const char* why) const { ItemActionRefuse(m, why, false); }
void ItemActionArgs::end(const char* why) const { ItemActionRefuse(m, why, true); }
// Passes no room, so this suits modes off the ground; a ground mode would end as
// ITEM_CLIENT_OTHER.
void ItemActionArgs::move(Unit* unit) const {
  ItemClientInit(unit, nullptr, 0, 0, h.mode, 0);
  ITEMSDataSetPage(unit, h.page);
}

void ItemActionRemoveUnit(u32 id) { RemoveClientUnit(id, UNIT_ITEM); }

void ItemActionRefuse(const u8* m, const char* why, bool dropItem) {
  LogPrintf("Server message 0x%02x action %u for item %u: %s; %s.", m[0], m[1], ItemMessageId(m), why,
            dropItem ? "the item's client copy is removed" : "nothing changes");
  if (dropItem) ItemActionRemoveUnit(ItemMessageId(m));
}

void ItemActionSetCell(Unit* item, i32 x, i32 y) {
  // A placed item leaves its inventory while it still has its old coordinates; only then are they
  // changed.
  if (INVENTORYGetItemPlacement(item) != 0) INVENTORYRemoveItem(item);
  UnitSetStaticX(item, x);
  UnitSetStaticY(item, y);
}

void ItemActionPutOnCursor(Inventory* inventory, Unit* item) {
  // One cursor item, and that item nowhere else: the inventory's own step
  // neither lets go of the one before nor takes the item from where it was.
  Unit* before = INVENTORYGetCursorItem(inventory);
  if (before && before != item) INVENTORYSetCursorItem(inventory, nullptr);
  if (item && item != before && INVENTORYGetItemNode(item) && INVENTORYGetItemNode(item)->inventory)
    INVENTORYRemoveItem(item);
  INVENTORYSetCursorItem(inventory, item);
  // Reads the item back from the inventory, so the shown cursor matches what the inventory holds
  // even if it did not take the item.
  SetCursorItem(INVENTORYGetCursorItem(inventory));
}

void ItemActionClearCursor(Inventory* inventory) {
  INVENTORYSetCursorItem(inventory, nullptr);
  SetCursorItem(INVENTORYGetCursorItem(inventory));
}

// Items flagged kWithheld are skipped, so their stats are not taken from the owner here.
void ItemActionWithdrawStats(Unit* owner, Unit* item) {
  if (owner && item && !ITEMSDataTestFlags(item, kWithheld)) StatsRemoveItemStats(owner, item);
}

// Returns the removed item, or null if nothing came off. It stays a client unit, and the caller
// decides what becomes of it.
Unit* ItemActionTakeOff(Unit* owner, Unit* item, i32 location, i32) {
  Inventory* inventory = owner ? owner->pInventory : nullptr;
  if (!inventory) return nullptr;
  if (item) INVENTORYUpdateWieldOnRemove(inventory, item);
  ItemActionRefreshGraphics(owner);
  // With no item given, the one to take off is looked up from the other arm.
  if (!item) INVENTORYGetOtherArmItem(owner, inventory, &item, location);
  Unit* removed = item ? INVENTORYRemoveItemSafe(inventory, item) : nullptr;
  if (removed) ItemActionWithdrawStats(owner, removed);
  return removed;
}

bool ItemActionPutOn(Unit* owner, Unit* item, i32 location) {
  Inventory* inventory = owner ? owner->pInventory : nullptr;
  if (!inventory || !item) return false;
  // The location is written before the item is stored and stays on it even when a later step fails
  // and the answer is false.
  ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
  if (!INVENTORYStoreItem(inventory, item)) return false;
  return ItemPlaceAtBodyLocation(inventory, item, location) != 0;
}

void ClientPlayerRefreshMode(Unit* unit) {
  // Sets the mode the player already has, which runs the mode set-up again. A dead player is left
  // alone.
  if (unit && unit->eType == UNIT_PLAYER && !ClientUnitIsDead(unit)) ClientUnitSetModeQuiet(unit, unit->dwMode);
}

void ItemActionRefreshGraphics(Unit* owner) {
  // The composites cache every component's frames together, so one
  // component's change drops them all.
  if (owner && GfxGetRecord(owner)) GfxResetAllComposites(owner);
}

void ItemActionRecheckTwice(Unit* owner) { ItemRecheckEquipmentTwice(owner); }

void ItemActionApplyIfActive(Unit* item, Unit* owner) {
  // The item's stats reach the owner only if the type check accepts the pair; otherwise nothing
  // changes.
  if (item && owner && ITEMSCheckType13Use(item, owner))
    ItemApplyStatsToOwner(item, owner, 0);
}
