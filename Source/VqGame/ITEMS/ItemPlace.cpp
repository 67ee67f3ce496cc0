/*
 * Moves items between the cursor and the grid pages of an inventory, keeping four records in step:
 * the item's mode, its page byte, the inventory's grid and the inventory's cursor slot. Requests
 * name items by id; the lookup and the refusal tests come before the item is moved. In the take
 * and the swap, a step that fails after those tests halts instead of returning 0. Taking an item
 * off a page withdraws its effects and book charges, placing one can grant them, and the announced
 * command names the kind of move.
 */
#include "VqGame/ITEMS/ItemPlace.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemStack.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// The plain grid, page 0, has no constant. kPageStash is also the upper limit in the page checks,
// so a page above 4, such as the 0xFF given to an item that has left its page, is refused.
constexpr u8 kPageKeepsCursor = 1, kPageTrade = 2, kPageCube = 3, kPageStash = 4;
constexpr u32 kCube = ItemCode("box ");
constexpr u16 kEventRefused = 19;

void SetOut(BOOL* out, BOOL v) {
  if (out) *out = v;
}

bool IsPlayer(Unit* u) { return u && u->eType == UNIT_PLAYER; }

i32 LayoutOf(KGAMEDATA* game, Unit* unit, u8 page) {
  return UnitGetInventoryRecordIndex(unit, page, game->bExpansion != 0);
}

// The cursor is cleared only when it holds the placed item, so a new item
// placed while the unit holds another keeps that one on the cursor.
void ClearCursorIf(Inventory* inv, Unit* item) {
  if (INVENTORYGetCursorItem(inv) == item) INVENTORYSetCursorItem(inv, nullptr);
}

bool IsCube(Unit* item) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  return row && row->dwCode == kCube;
}

// Whether the item fits at (x, y) of the page once `lifted` is out.
bool FitsWith(Inventory* inv, Unit* item, Unit* lifted, i32 x, i32 y, i32 layout, u8 page) {
  // Only asks and changes nothing, so ItemModeSwapStoredItem can refuse before it moves either
  // item. An item without width or height, or a negative position, does not fit.
  InventoryGridDesc desc;
  u8 w = 0, h = 0;
  ITEMSGetItemDimensions(item, &w, &h);
  if (!w || !h || x < 0 || y < 0 || !INVENTORYGetPageDesc(layout, &desc)) return false;
  // A 2 by 3 item on a page 10 wide and 4 high fits at x 8, y 1 (8 + 2 = 10, 1 + 3 = 4), but not
  // at x 9 or y 2.
  if (x + w > desc.width || y + h > desc.height) return false;
  for (i32 cy = y; cy < y + h; ++cy)
    for (i32 cx = x; cx < x + w; ++cx) {
      Unit* under = INVENTORYGetItemAtCell(inv, cx, cy, nullptr, nullptr, layout, page);
      if (under && under != lifted) return false;
    }
  return true;
}

}  // namespace

i32 ItemModePutOnCursor(KGAMEDATA*, Unit* unit, Unit* item) {
  if (!unit || !item) ERROR_HALT(__LINE__);
  // Taking the cursor from another item would leave that one held nowhere.
  Unit* held = unit->pInventory ? INVENTORYGetCursorItem(unit->pInventory) : nullptr;
  // The same item already on the cursor passes, so a repeated call succeeds and announces it
  // again.
  if (held && held != item) return 0;
  item->dwMode = ITEM_MODE_CURSOR;
  ItemModeAnnounce(unit, item, ITEM_CMD_ON_CURSOR);
  if (unit->pInventory) INVENTORYSetCursorItem(unit->pInventory, item);
  return 1;
}

i32 ItemModePlaceItemInInventory(const char*, int, KGAMEDATA* game, Unit* unit, u32 itemId, i32 x, i32 y,
                                 BOOL automatic, BOOL announce, Inventory* inventory) {
  if (!game || !unit) return 0;
  ItemModeCancelItemTargeting(unit);
  Unit* item = ItemModeFindItem(game, itemId, nullptr);
  if (!item || item->dwMode != ITEM_MODE_CURSOR) return 0;
  Inventory* inv = inventory ? inventory : unit->pInventory;
  if (!inv) return 0;
  // The page comes from the item, not from an argument, so the caller has to set the byte first,
  // as ItemModePutIntoContainer does.
  const u8 page = ITEMSDataGetPage(item);
  if (page > kPageStash) return 0;
  const i32 layout = LayoutOf(game, unit, page);
  if (!automatic) {
    // A position left of or above the page is pulled to its edge: (-1, 3) becomes (0, 3).
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (!INVENTORYPlaceItemInPage(inv, item, x, y, layout, page)) return 0;
  } else if (!INVENTORYAutoPlaceInPage(inv, item, layout, 0, page)) {
    return 0;
  }
  if (!INVENTORYStoreItem(inv, item)) return 0;
  if (ItemModeGrantsBookCharges(unit, item)) ItemModeGainBookCharges(unit, item);
  item->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  // The answer is kept because it is needed twice: the effects are applied now, but the refresh of
  // the unit's items waits until this item is in stored mode.
  const bool fromGrid = ITEMSCheckType13Use(item, unit) != 0;
  if (fromGrid) ItemModeApplyItem(unit, item, 0);
  // The placed item is in the grid now, so it is off the cursor even on page
  // 1; what else the cursor holds stays.
  if (!(IsPlayer(unit) && page == kPageKeepsCursor)) ClearCursorIf(inv, item);
  item->dwMode = ITEM_MODE_STORED;
  if (announce) {
    if (ItemModeHasSocketedItems(item)) ITEMSDataSetFlags(item, ITEM_MODE_FLAG_CHANGED, 1);
    ITEMSDataSetFlags(item, ITEM_MODE_FLAG_UNMET, 0);
    ItemModeAnnounce(unit, item, ITEM_CMD_PLACED);
  }
  if (IsPlayer(unit) && page == kPageTrade) PlrTradeOnItemOffered(game, unit, item);
  if (fromGrid) {
    ItemModeRefreshItems(game, unit, 0);
    UnitSetUpdateFlags(unit, 1);
  }
  return 1;
}

i32 ItemModeAutoPlaceInPage(KGAMEDATA* game, Unit* unit, Unit* item, BOOL fromGround, u8 page, const char*, int) {
  if (!game || !unit || !unit->pInventory) ERROR_HALT(__LINE__);
  if (!item || page > kPageStash) return 0;
  Inventory* inv = unit->pInventory;
  // A ground item leaves its room in the placement itself.
  (void)fromGround;
  // A full page ends the call before mode, flags or cursor change. Past this point the item has
  // its cells, so a failure to store it halts.
  if (!INVENTORYAutoPlaceInPage(inv, item, LayoutOf(game, unit, page), 0, page)) return 0;
  if (!INVENTORYStoreItem(inv, item)) ERROR_HALT(__LINE__);
  ClearCursorIf(inv, item);
  ItemModeGainBookCharges(unit, item);
  const bool fromGrid = ITEMSCheckType13Use(item, unit) != 0;
  if (fromGrid) ItemModeApplyItem(unit, item, 0);
  item->dwFlags &= ~(ITEM_UNIT_ON_GROUND | ITEM_UNIT_GROUND_LISTED);
  item->dwMode = ITEM_MODE_STORED;
  ItemModeAnnounce(unit, item, ITEM_CMD_AUTO_PLACED);
  // The page is the caller's argument here, so the byte is written as part of the placement, where
  // ItemModePlaceItemInInventory expects to find it already set.
  ITEMSDataSetPage(item, page);
  if (IsPlayer(unit)) QuestsTriggerEvent4(game, unit, item);
  if (fromGrid) {
    ItemModeRefreshItems(game, unit, 0);
    UnitSetUpdateFlags(unit, 1);
  }
  return 1;
}

i32 ItemModeTakeStoredItem(KGAMEDATA* game, Unit* unit, u32 itemId, BOOL* out, BOOL announce, BOOL markLeaving,
                           Inventory* inventory, BOOL allowWithCursor) {
  Inventory* inv = inventory ? inventory : (unit ? unit->pInventory : nullptr);
  if (!game || !unit || !inv) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  // An occupied cursor refuses with out still 0: the request was not wrong about where the item
  // is.
  if (INVENTORYGetCursorItem(inv) && !allowWithCursor) return 0;
  Unit* item = ItemModeFindItem(game, itemId, out);
  if (!item) return 0;
  const u8 page = ITEMSDataGetPage(item);
  // A player who is not busy can take from page 0 only; pages 1 to 4 need PlayerIsBusy to hold.
  // Units other than players skip that part of the test.
  if ((IsPlayer(unit) && !PlayerIsBusy(unit) && page != 0) || item->dwMode != ITEM_MODE_STORED ||
      !INVENTORYIsItemInInventory(inv, item)) {
    SetOut(out, 1);
    return 0;
  }
  ItemModeCancelItemTargeting(unit);
  item->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  // Tested while the item is still in the inventory, then used after the removal to decide whether
  // the unit's remaining items need a refresh.
  const bool fromGrid = ITEMSCheckType13Use(item, unit) != 0;
  ItemModeWithdrawItem(unit, item, 0, 0);
  if (INVENTORYRemoveItemSafe(inv, item) != item) ERROR_HALT(__LINE__);
  if (fromGrid) {
    ItemModeRefreshItems(game, unit, 0);
    UnitSetUpdateFlags(unit, 1);
  }
  ItemModeLoseBookCharges(unit, item);
  // The page byte is about to become 0xFF, so the page the item came from is saved in its node
  // position first.
  ITEMSDataSetNodePos(item, page);
  ITEMSDataSetPage(item, 0xFF);
  // Only a player's item from a page other than 1 fills the cursor slot; in the other cases just
  // the mode says cursor.
  if (IsPlayer(unit) && page != kPageKeepsCursor) INVENTORYSetCursorItem(inv, item);
  item->dwMode = ITEM_MODE_CURSOR;
  if (announce) {
    if (markLeaving) ITEMSDataSetFlags(item, ITEM_MODE_FLAG_LEAVING, 1);
    if (IsPlayer(unit) && page == kPageTrade) PlrTradeOnItemWithdrawn(game, unit, item->dwUnitId);
    if (ItemModeHasSocketedItems(item)) ITEMSDataSetFlags(item, ITEM_MODE_FLAG_CHANGED, 1);
    ITEMSDataSetFlags(item, ITEM_MODE_FLAG_UNMET, 0);
    ItemModeAnnounce(unit, item, ITEM_CMD_TAKEN);
  }
  return 1;
}

i32 ItemModeSwapStoredItem(KGAMEDATA* game, Unit* player, u32 cursorId, u32 storedId, i32 x, i32 y, BOOL* out) {
  if (!game || !player || !player->pInventory) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  ItemModeCancelItemTargeting(player);
  Inventory* inv = player->pInventory;
  Unit* cursor = ItemModeFindItem(game, cursorId, nullptr);
  Unit* stored = ItemModeFindItem(game, storedId, nullptr);
  // Mode and cursor slot must agree on the cursor item before the swap goes on.
  if (!cursor || cursor->dwMode != ITEM_MODE_CURSOR || INVENTORYGetCursorItem(inv) != cursor || !stored) return 0;
  const u8 page = ITEMSDataGetPage(stored);
  // Keeps a cube from being put inside a cube.
  if (page == kPageCube && IsCube(cursor)) return 0;
  if (page == kPageTrade) {
    SetOut(out, 1);
    return 0;
  }
  if (stored->dwMode != ITEM_MODE_STORED || !INVENTORYIsItemInInventory(inv, stored) || page > kPageStash) return 0;
  const i32 layout = LayoutOf(game, player, page);
  // With a 2 by 2 cursor item over a stored 1 by 1 item, the other three cells have to be empty; a
  // second item under the footprint refuses the swap.
  if (!FitsWith(inv, cursor, stored, x, y, layout, page)) {
    SetOut(out, 1);
    return 0;
  }
  const bool storedFromGrid = ITEMSCheckType13Use(stored, player) != 0;
  ItemModeWithdrawItem(player, stored, 0, 0);
  // The former cursor item leaves the cursor first so the stored one can take it.
  INVENTORYSetCursorItem(inv, nullptr);
  if (INVENTORYRemoveItemSafe(inv, stored) != stored) ERROR_HALT(__LINE__);
  ITEMSDataSetPage(stored, 0xFF);
  INVENTORYSetCursorItem(inv, stored);
  ItemModeLoseBookCharges(player, stored);
  // The page byte is already 0xFF here, so the swap page carries the page this item left. The item
  // going in gets 0xFF as its swap page instead.
  ITEMSDataSetSwapPage(stored, page);
  stored->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  stored->dwMode = ITEM_MODE_CURSOR;
  if (ItemModeHasSocketedItems(stored)) ITEMSDataSetFlags(stored, ITEM_MODE_FLAG_CHANGED, 1);
  ITEMSDataSetFlags(stored, ITEM_MODE_FLAG_UNMET, 0);
  ItemModeAnnounce(player, stored, ITEM_CMD_STORED_SWAP);

  ITEMSDataSetSwapPage(cursor, 0xFF);
  // The cells are free only once the stored item has been removed above, so this placement cannot
  // move ahead of it.
  if (!INVENTORYPlaceItemInPage(inv, cursor, x, y, layout, page) || !INVENTORYStoreItem(inv, cursor))
    ERROR_HALT(__LINE__);  // the cell was tested above
  ITEMSDataSetPage(cursor, page);
  cursor->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  ItemModeGainBookCharges(player, cursor);
  if (ITEMSCheckType13Use(cursor, player)) ItemModeApplyItem(player, cursor, 0);
  cursor->dwMode = ITEM_MODE_STORED;
  if (ItemModeHasSocketedItems(cursor)) ITEMSDataSetFlags(cursor, ITEM_MODE_FLAG_CHANGED, 1);
  ITEMSDataSetFlags(cursor, ITEM_MODE_FLAG_UNMET, 0);
  ItemModeAnnounce(player, cursor, ITEM_CMD_STORED_SWAP);
  if (storedFromGrid) {
    ItemModeRefreshItems(game, player, 0);
    UnitSetUpdateFlags(player, 1);
  }
  return 1;
}

i32 ItemModePutIntoContainer(KGAMEDATA* game, Unit* player, u32 itemId, u32 containerId, BOOL* out) {
  if (!game || !player) ERROR_HALT(__LINE__);
  ItemModeCancelItemTargeting(player);
  SetOut(out, 0);
  Unit* box = ItemModeFindItem(game, containerId, nullptr);
  if (!box || box->dwMode != ITEM_MODE_STORED || !IsCube(box) || !player->pInventory ||
      !INVENTORYIsItemInInventory(player->pInventory, box)) {
    SetOut(out, 1);
    return 0;
  }
  // While the trade test holds, only a cube on page 0 accepts items. The player gets an event, and
  // out stays 0 because the cube was where the request said.
  if (PlrTradeIsInteractingWithPlayer(game, player, 1) && ITEMSDataGetPage(box) != 0) {
    SUnitSetEventId(player, kEventRefused, 0);
    return 0;
  }
  Unit* item = ItemModeFindItem(game, itemId, out);
  if (!item) return 0;
  if (item->dwMode != ITEM_MODE_ON_GROUND && item->dwMode != ITEM_MODE_CURSOR) {
    SetOut(out, 1);
    return 0;
  }
  // Only a cursor item is placed; a ground item stays where it lies.
  if (item->dwMode == ITEM_MODE_CURSOR && INVENTORYGetCursorItem(player->pInventory) == item) {
    // The placement reads its page from this byte, so it is set first and put back to 0xFF when
    // the placement fails.
    ITEMSDataSetPage(item, kPageCube);
    if (!ItemModePlaceItemInInventory(__FILE__, __LINE__, game, player, itemId, 0, 0, 1, 1, player->pInventory))
      ITEMSDataSetPage(item, 0xFF);
  }
  return 1;
}
