/*
 * Moves items between the cursor and the belt, keeps the belt's columns packed, and clears the
 * positions a smaller belt no longer offers. An item goes in by being placed in a cell, stored in
 * the inventory and then passed to EnterBelt for its mode, page and announcement. It comes out to
 * the cursor through LeaveBeltToCursor, which marks it for a later message, or through LeaveBelt,
 * which messages the client at once and serves the shrinking and dropping paths. An item's belt
 * position is its static X, so it has to be read before the item is removed.
 */
#include "VqGame/ITEMS/ItemBelt.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/Belts.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kPositions = 16, kColumns = 4, kRows = 4;
// The record used when no belt is worn, and the fallback for a belt type outside the table.
constexpr i32 kNoBeltType = 2;
constexpr u32 kExtraLeaving = 0x20;

void SetOut(BOOL* out, BOOL v) {
  if (out) *out = v;
}

ClientRecord* ClientOf(Unit* unit) { return unit && unit->eType == UNIT_PLAYER ? SUnitGetClient(unit) : nullptr; }

// Out of the belt onto the cursor, the client told it left.
void LeaveBelt(Unit* unit, Unit* item) {
  // Only a player has a client to tell; the belt of any other unit changes without a message.
  if (ClientRecord* client = ClientOf(unit)) SCmdSendItemAction15(client, unit, item, kExtraLeaving);
  if (INVENTORYRemoveItemSafe(unit->pInventory, item) != item) ERROR_HALT(__LINE__);
  // The mode says cursor, but the inventory's cursor slot is not set: this is a passing state, and
  // both callers move the item on to a page or the ground straight away.
  item->dwMode = ITEM_MODE_CURSOR;
  ItemModeLoseBookCharges(unit, item);
  ITEMSDataSetPage(item, 0);
}

void BeltItemToGround(KGAMEDATA* game, Unit* unit, Unit* item, GameRoom* ground, const WorldPoint& at) {
  ItemModeWithdrawItem(unit, item, 0, 0);
  ITEMSDataSetPage(item, 0xFF);
  ItemsPlaceOnGround(game, 1, item, ground, at.nX, at.nY);
}

// Into the belt's bookkeeping once placed: charges, effects, mode and page.
void EnterBelt(Unit* player, Unit* item, u32 commandFlag) {
  // The caller must already have placed and stored the item, and emptied the cursor slot if it
  // came from there.
  ItemModeGainBookCharges(player, item);
  item->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  if (ITEMSCheckType13Use(item, player)) ItemModeApplyItem(player, item, 0);
  item->dwMode = ITEM_MODE_BELT;
  ITEMSDataSetPage(item, 0xFF);
  ItemModeAnnounce(player, item, commandFlag);
}

// Out of the belt onto the cursor.
void LeaveBeltToCursor(Unit* player, Unit* item, u32 commandFlag) {
  Inventory* inv = player->pInventory;
  if (INVENTORYRemoveItemSafe(inv, item) != item) ERROR_HALT(__LINE__);
  INVENTORYSetCursorItem(inv, item);
  ItemModeLoseBookCharges(player, item);
  item->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  ItemModeWithdrawItem(player, item, 0, 0);
  item->dwMode = ITEM_MODE_CURSOR;
  ItemModeAnnounce(player, item, commandFlag);
}

bool IsBeltItem(Unit* player, Unit* item) {
  return item->dwMode == ITEM_MODE_BELT && player->pInventory && INVENTORYIsItemInInventory(player->pInventory, item);
}

}  // namespace

i32 ItemModeBeltBoxes(Unit* belt) {
  i32 type = belt ? ITEMSGetBeltType(belt) : kNoBeltType;
  if (type < 0 || type >= NUM_BELT_TYPES) type = kNoBeltType;
  // Without loaded belt tables no position counts as usable. Otherwise the record's box count is
  // capped at 16, so 12 boxes give positions 0 to 11.
  if (!sgptBeltInitStats) return 0;
  BeltsRecord rec;
  DataTablesGetBeltRecord(type, 0, &rec);
  return rec.nBoxes > kPositions ? kPositions : rec.nBoxes;
}

i32 ItemModePutInBelt(KGAMEDATA* game, Unit* player, u32 itemId, i32 position, BOOL automatic, BOOL* out) {
  if (!game || !player) ERROR_HALT(__LINE__);
  // A return of 0 with out still 0 is an ordinary refusal, such as an item that does not fit; out
  // set to 1 reports an item that is not where the request says it is.
  SetOut(out, 0);
  ItemModeCancelItemTargeting(player);
  Unit* item = ItemModeFindItem(game, itemId, out);
  if (!item) return 0;
  Inventory* inv = player->pInventory;
  // Both the item's mode and the inventory's cursor slot must agree that it is on the cursor.
  if (!inv || item->dwMode != ITEM_MODE_CURSOR || INVENTORYGetCursorItem(inv) != item) {
    SetOut(out, 1);
    return 0;
  }
  if (!ITEMSIsBeltable(item)) return 0;
  // The cursor slot is cleared only after placing and storing have both succeeded, so an item the
  // belt refuses is still held there.
  if (automatic ? !INVENTORYAutoPlaceInBelt(inv, item) : !INVENTORYPlaceInBelt(inv, item, position)) return 0;
  if (!INVENTORYStoreItem(inv, item)) {
    SetOut(out, 1);
    return 0;
  }
  INVENTORYSetCursorItem(inv, nullptr);
  EnterBelt(player, item, ITEM_CMD_BELTED);
  return 1;
}

i32 ItemModeTakeFromBelt(KGAMEDATA* game, Unit* player, u32 itemId, BOOL* out) {
  if (!game || !player || !player->pInventory) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  // The belt item needs the cursor slot, so an occupied cursor refuses the request before the item
  // is even looked up.
  if (INVENTORYGetCursorItem(player->pInventory)) return 0;
  Unit* item = ItemModeFindItem(game, itemId, out);
  if (!item) return 0;
  if (!IsBeltItem(player, item)) {
    SetOut(out, 1);
    return 0;
  }
  ItemModeCancelItemTargeting(player);
  // Read before the removal, since the packing afterwards needs the column. Taking position 5
  // opens a gap in column 1, and items at 9 and 13 then move to 5 and 9.
  const i32 position = INVENTORYItemStaticX(item);
  LeaveBeltToCursor(player, item, ITEM_CMD_FROM_BELT);
  ItemModeCompactBeltColumn(player, position);
  return 1;
}

i32 ItemModeSwapBeltItem(KGAMEDATA* game, Unit* player, u32 cursorId, u32 beltId, BOOL* out) {
  if (!game || !player) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  ItemModeCancelItemTargeting(player);
  Inventory* inv = player->pInventory;
  // Both lookups pass null for out, so a missing item is a plain refusal here; only a second item
  // that is not in the belt sets out.
  Unit* cursor = ItemModeFindItem(game, cursorId, nullptr);
  if (!inv || !cursor || cursor->dwMode != ITEM_MODE_CURSOR || INVENTORYGetCursorItem(inv) != cursor ||
      !ITEMSIsBeltable(cursor))
    return 0;
  Unit* belt = ItemModeFindItem(game, beltId, nullptr);
  if (!belt || belt == cursor) return 0;
  if (!IsBeltItem(player, belt)) {
    SetOut(out, 1);
    return 0;
  }
  const i32 position = INVENTORYItemStaticX(belt);
  // The slot must be empty before the belt item takes it. From here on the exchange is half done
  // and can no longer be refused, so a failure halts.
  INVENTORYSetCursorItem(inv, nullptr);
  LeaveBeltToCursor(player, belt, ITEM_CMD_BELT_SWAP);
  // The cursor item takes the very cell just vacated, which leaves no gap and no column to pack.
  if (!INVENTORYPlaceInBelt(inv, cursor, position)) ERROR_HALT(__LINE__);
  INVENTORYSetItemStaticPos(cursor, position, 0);
  if (!INVENTORYStoreItem(inv, cursor)) ERROR_HALT(__LINE__);
  EnterBelt(player, cursor, ITEM_CMD_BELT_SWAP);
  ItemModeRefreshItems(game, player, 0);
  return 1;
}

void ItemModeDiscardBeltItem(KGAMEDATA* game, Unit* player, Unit* item) {
  if (!game || !player || !item) ERROR_HALT(__LINE__);
  // The message names the item, so it goes out before the removal frees it.
  if (ClientRecord* client = ClientOf(player)) SCmdSendItemAction15(client, player, item, kExtraLeaving);
  ItemModeRemoveBeltItem(game, player, item);
}

// Takes the item out of the inventory and frees it, so the pointer is dead afterwards. The column
// is not packed here; that is left to the caller.
void ItemModeRemoveBeltItem(KGAMEDATA* game, Unit* player, Unit* item) {
  if (!game || !player || !player->pInventory || !item) ERROR_HALT(__LINE__);
  item->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  if (INVENTORYRemoveItemSafe(player->pInventory, item) != item) ERROR_HALT(__LINE__);
  ItemsRemoveItem(game, item);
}

void ItemModeCompactBeltColumn(Unit* player, i32 position) {
  if (!player || !player->pInventory || position < 0) return;
  Inventory* inv = player->pInventory;
  const i32 column = position % kColumns;
  // Counts the items met so far, which is also the row the next one belongs in. It never exceeds
  // row, so the target cell is already empty. With items at 1 and 9, the first stays, found
  // becomes 1, and the second moves to 1 + 4 * 1 = 5.
  i32 found = 0;
  for (i32 row = 0; row < kRows; ++row) {
    Unit* item = INVENTORYGetBeltItem(inv, column + kColumns * row);
    if (!item) continue;
    if (found != row) {
      // The placement takes it out of its old cell first.
      if (!INVENTORYPlaceInBelt(inv, item, column + kColumns * found)) ERROR_HALT(__LINE__);
      if (!INVENTORYStoreItem(inv, item)) ERROR_HALT(__LINE__);
      // No command flag goes with this move; the changed mark is what lets InvModeSendItemAction
      // find a message for the owner.
      ITEMSDataSetFlags(item, ITEM_MODE_FLAG_BELT_DOWN | ITEM_MODE_FLAG_CHANGED, 1);
      ITEMSDataSetFlags(item, ITEM_MODE_FLAG_UNMET, 0);
      ItemModeAnnounce(player, item, 0);
    }
    ++found;
  }
}

void ItemModeSetBeltSize(KGAMEDATA* game, Unit* unit, Unit* newBelt) {
  if (!unit || !unit->pInventory) ERROR_HALT(__LINE__);
  Inventory* inv = unit->pInventory;
  const i32 boxes = ItemModeBeltBoxes(newBelt);
  // Only the lost positions are visited: a belt with 8 boxes checks 8 to 15, one with 16 checks
  // none.
  for (i32 position = boxes; position < kPositions; ++position) {
    Unit* item = INVENTORYGetBeltItem(inv, position);
    if (!item) continue;
    // A place is found before the item leaves its position, so an item with
    // nowhere to go stays where it is, still the unit's.
    const i32 layout = game ? UnitGetInventoryRecordIndex(unit, 0, game->bExpansion != 0) : -1;
    i32 x = 0, y = 0;
    // Page 0 is preferred and the ground is searched only when it has no room. Without a game
    // neither search runs, so the items stay in place.
    const bool page0 = game && INVENTORYFindPageSpace(inv, item, layout, &x, &y, 0) != 0;
    WorldPoint at{UnitGetX(unit), UnitGetY(unit)};
    GameRoom* ground = page0 || !game ? nullptr : ItemsFindDropCoord(UnitGetRoom(unit), &at, &at, 1, 0);
    if (!page0 && !ground) continue;
    LeaveBelt(unit, item);
    if (page0) {
      // The space was found just before and the item has already left the belt, so a failure here
      // would leave it without a holder and halts.
      if (!ItemModePlaceItemInInventory(__FILE__, __LINE__, game, unit, item->dwUnitId, x, y, 0, 1, inv))
        ERROR_HALT(__LINE__);
      continue;
    }
    BeltItemToGround(game, unit, item, ground, at);
  }
}

i32 ItemModeDropBeltItem(KGAMEDATA* game, Unit* unit, Unit* item, u32 itemFlags) {
  if (!game || !unit || !unit->pInventory || !item || item->dwMode != ITEM_MODE_BELT) return 0;
  WorldPoint at{UnitGetX(unit), UnitGetY(unit)};
  // The square is found before anything changes, so a failure leaves the item and its column
  // untouched.
  GameRoom* ground = ItemsFindDropCoord(UnitGetRoom(unit), &at, &at, 1, 0);
  if (!ground) return 0;
  const i32 position = INVENTORYItemStaticX(item);
  LeaveBelt(unit, item);
  ItemModeCompactBeltColumn(unit, position);
  // The flags are added before the placement, so the item already carries them when it reaches the
  // ground.
  ITEMSDataSetFlags(item, itemFlags, 1);
  BeltItemToGround(game, unit, item, ground, at);
  return 1;
}
