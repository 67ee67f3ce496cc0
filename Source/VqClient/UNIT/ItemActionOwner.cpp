// The server's bytes can disagree with what the client holds; where the
// action would halt, it is refused before it changes anything when its
// order allows, else it ends there and the item's copy goes (the server
// announces it again).
#include "VqClient/UNIT/ItemActionOwner.h"

#include "Corbel/Src/LogManager.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/ItemAction.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UNIT/ItemActionStandIn.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

using Action = ItemActionArgs;

// Carries out the item actions that name an owner, who may be the local player or another unit. An
// action finds the item by its id or by the body location, takes off or removes what is in the
// way, rebuilds, moves or creates the message's unit, and attaches it to body, page, belt or
// cursor. Graphics, stats and equipment checks follow a change on the body, because worn items can
// depend on each other. Several actions stop after the take-off for another owner, since only the
// player's own item goes on to the cursor or a page.
constexpr u32 kFreshFlag = 0x4000;
constexpr i32 kStatQuantityUse = 70;
constexpr u32 kPickupSound = 1;
constexpr u8 kSoundPage = 1;
constexpr u32 kBeltOverlay = 70, kBeltOverlayKind = 2;

bool IsCreature(Unit* u) { return u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER; }
// Locations 11 and 12 are treated beside 4 and 5 in ItemActionSwapArm. ItemActionEquip gives items
// there neither a wield update nor their stats.
bool SecondSet(i32 location) { return location == 11 || location == 12; }

// The owner's graphics and equipment after a body location changed.
void AfterEquip(Unit* owner, Unit* item) {
  // The item's stats are applied before the recheck, because they may be what another worn item
  // needs to become usable.
  ItemActionRefreshGraphics(owner);
  ItemApplyStatsToOwner(item, owner, 0);
  ItemActionRecheckTwice(owner);
}

// The item's unit as the action wants it: rebuilt, moved or new.
Unit* Rebuilt(const Action& a, bool init) {
  // Without a present unit the message is the only source, so recreate is used even when the
  // rebuild bit is clear. It can fail, so callers check for null.
  if (a.rebuild() || !a.item) return a.recreate(0, 0, 0);
  if (init)
    a.move(a.item);
  else
    ItemClientSetModeAndPage(a.item, 0, 0, a.h.mode, 0, a.h.page);
  return a.item;
}

// Take-off with the set bonuses withdrawn; the removed item must be old.
bool TakeOffOld(const Action& a, Unit* old, i32 location, i32 component) {
  // The take-off reports what really came off. Null or a different item means the body did not
  // hold what was expected, and the set bonuses are then left alone.
  Unit* removed = ItemActionTakeOff(a.owner, old, location, component);
  if (removed != old || !removed) return false;
  ITEMMODSUpdateSetItem(a.owner, removed, 1, 1);
  return true;
}

// The taken-off item afterwards: made again from the message (the player's
// own alone) or given the header's mode and page; null when the action ends.
Unit* AfterTakeOff(const Action& a, Unit* old) {
  // Null tells the caller to stop and has two causes: another owner's item, for which the work is
  // complete, or a failed rebuild of the player's own, for which end has already been called.
  // Callers therefore return without a further report.
  const bool mine = a.owner == a.player;
  if (a.rebuild()) {
    // From here the old pointer may name a deleted unit, so it is either replaced by the new one
    // or not handed back.
    ItemActionRemoveUnit(a.id);
    if (!mine) return nullptr;
    old = a.create(0, 0, 0);
    if (!old) a.end("the item could not be made again");
    return old;
  }
  ItemClientSetModeAndPage(old, 0, 0, a.h.mode, 0, a.h.page);
  // Another owner's item keeps its unit with the new mode and page, but the caller still stops.
  return mine ? old : nullptr;
}

}  // namespace

void ItemActionTakeFromOwner(const u8* m) {
  Action a(m);
  if (!a.ok || !a.owner || !a.item) return;
  Inventory* inventory = a.ownerInventory();
  if (!inventory) return a.refuse("the owner has no inventory");
  // The removal itself is the test: when the item was not in this owner's inventory, nothing has
  // changed yet and the action ends quietly.
  Unit* removed = INVENTORYRemoveItemSafe(inventory, a.item);
  if (!removed) return;
  InvResetSelection();
  ItemActionWithdrawStats(a.owner, removed);
  const bool mine = a.owner == a.player;
  // The unit is deleted and nothing reaches the cursor. For the player, header page 1 plays a
  // sound and leaves the cursor alone, while another page empties it. The trade is told the id,
  // which outlives the unit.
  if (a.h.flags & ITEM_HEADER_GONE) {
    ItemActionRemoveUnit(a.id);
    if (mine) {
      if (a.h.page == kSoundPage)
        SoundPlayAtUnit(kPickupSound, nullptr, 0, 0, 0);
      else
        SetCursorItem(nullptr);
      NpcTradeOnItemAnswer(1, a.id);
    }
    return;
  }
  Unit* item = removed;
  if (a.rebuild()) {
    item = a.recreate(0, 0, 0);
    if (!item) return a.end("the item could not be made again");
  } else {
    // The header's x stands for both coordinates.
    ItemClientSetModeAndPage(item, a.h.x, a.h.x, a.h.mode, 0, a.h.page);
  }
  // On the cursor the item belongs to no page, so this replaces the header's page that was set
  // just above.
  ITEMSDataSetPage(item, ITEM_NO_PAGE);
  ItemActionPutOnCursor(inventory, item);
  ItemClearPending(item);
  // The first argument is 1 in the actions that take an item away and 0 in those that put one in
  // place.
  if (mine) NpcTradeOnItemAnswer(1, a.id);
}

void ItemActionEquip(const u8* m) {
  Action a(m);
  if (!a.ok || !a.player || !a.owner) return;
  Unit* item = a.item;
  if (item && a.rebuild()) {
    // The old unit leaves the owner's inventory before it is deleted, and only then is a new one
    // made under the same id.
    ItemRemoveAndDelete(a.owner, item);
    item = a.create(0, 0, 0);
  } else if (item) {
    a.move(item);
  } else {
    // The comparison serves as the notify argument: 1 for the player's own new item, 0 for another
    // owner's.
    item = a.create(0, 0, a.owner == a.player);
  }
  if (item) ITEMSDataSetBodyLocation(item, a.h.bodyLocation);
  if (!a.ownerInventory()) return;
  if (!ItemActionPutOn(a.owner, item, a.h.bodyLocation)) return;
  ClientPlayerRefreshMode(a.owner);
  // An item put at 11 or 12 does not change what the owner wields now.
  if (!SecondSet(a.h.bodyLocation)) INVENTORYUpdateWieldOnEquip(a.ownerInventory(), item);
  ItemActionRefreshGraphics(a.owner);
  if (!IsCreature(a.owner)) return;
  if (a.owner == a.player && !(a.h.flags & ITEM_HEADER_KEEP_CURSOR)) ItemActionClearCursor(a.inventory());
  // Stats follow the same split: an item at location 4 gives its stats, one at 11 is worn without
  // them.
  if (a.h.bodyLocation < 11) ItemApplyStatsToOwner(item, a.owner, 0);
  ItemActionRecheckTwice(a.owner);
  UIRefreshHover();
  ItemClearPending(item);
  NpcTradeOnItemAnswer(0, a.id);
}

void ItemActionSwapArm(const u8* m) {
  Action a(m);
  if (!a.ok || !a.owner) return;
  ClientPlayerRefreshMode(a.owner);
  const i32 at = a.h.bodyLocation;
  // The location to fill decides which arm is emptied: 4 or 11 empties 5, and 5 or 12 empties 4. A
  // header naming 11 therefore takes off the item at 5 and puts the new one at 11. Any other
  // location gives -1 and ends the action.
  const i32 other = at == 4 || at == 11 ? 5 : at == 5 || at == 12 ? 4 : -1;
  if (other < 0) return;
  Inventory* inventory = a.ownerInventory();
  if (!inventory || !IsCreature(a.owner)) return a.refuse("the owner cannot hold arm items");
  Unit* old = INVENTORYGetItemFromBodyLoc(inventory, other);
  if (!old) return a.refuse("the other arm holds nothing");
  // The component is asked of the old item, because the message describes the one that goes on.
  if (!TakeOffOld(a, old, other, UnitGetItemComponent(a.owner, old)))
    return a.end("the other arm's item could not be taken off");
  ItemActionRefreshGraphics(a.owner);
  // The player's old item moves to the cursor and forgets its body location. Another owner's old
  // item just leaves the body.
  if (a.owner == a.player) {
    InvResetSelection();
    ItemClientInit(old, nullptr, 0, 0, ITEM_CLIENT_CURSOR, 0);
    ITEMSDataSetPage(old, a.h.page);
    ITEMSDataSetBodyLocation(old, 0);
    ItemActionPutOnCursor(inventory, old);
  }
  ItemClearPending(old);
  // The message's own item is made or moved only after the other arm has been freed. Two units are
  // in play from here, and each has its pending mark cleared separately.
  Unit* item = Rebuilt(a, false);
  if (!item) return a.end("the item could not be made");
  if (!ItemActionPutOn(a.owner, item, at)) return;
  INVENTORYUpdateWieldOnEquip(inventory, item);
  AfterEquip(a.owner, item);
  UIRefreshHover();
  ItemClearPending(item);
}

void ItemActionUnequip(const u8* m) {
  Action a(m);
  if (!a.ok || !a.owner) return;
  Inventory* inventory = a.ownerInventory();
  if (!inventory) return a.refuse("the owner has no inventory");
  Unit* old = INVENTORYGetItemFromBodyLoc(inventory, a.h.bodyLocation);
  if (!old) return;
  ClientPlayerRefreshMode(a.owner);
  Unit* removed = ItemActionTakeOff(a.owner, old, a.h.bodyLocation, a.component());
  if (removed) ITEMMODSUpdateSetItem(a.owner, removed, 1, 1);
  // Losing the item and its set bonuses may leave other equipment without what it needs, so the
  // recheck comes after both.
  ItemRecheckEquipment(a.owner);
  ItemActionRefreshGraphics(a.owner);
  // Nothing further is shown for another owner, so the unit is deleted once the body has been
  // updated.
  if (a.owner != a.player) return ItemActionRemoveUnit(a.id);
  NpcTradeOnItemAnswer(1, old ? old->dwUnitId : 0xFFFFFFFFu);
  InvResetSelection();
  if (a.h.flags & ITEM_HEADER_GONE) return ItemActionRemoveUnit(a.id);
  if (a.rebuild()) {
    // The pointer is replaced at once, because the unit it named may just have been deleted.
    ItemActionRemoveUnit(a.id);
    old = a.create(0, 0, 0);
    if (!old) return a.end("the item could not be made again");
  } else {
    ItemClientSetModeAndPage(old, 0, 0, a.h.mode, 0, a.h.page);
  }
  ITEMSDataSetBodyLocation(old, 0);
  ItemActionPutOnCursor(inventory, old);
  ItemActionRecheckTwice(a.owner);
  ItemClearPending(old);
  // Flag 0x4000 does not outlast the player taking the item off to the cursor.
  if (ITEMSDataTestFlags(old, kFreshFlag)) ITEMSDataSetFlags(old, kFreshFlag, 0);
}

void ItemActionSwapBody(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  // Here the header gives the direction, unlike the page and belt swaps. The body bit is tested
  // first, so flags of 0xC0, with both bits set, equip the item; with neither bit nothing happens.
  if (a.h.flags & ITEM_HEADER_TO_BODY)
    ItemActionEquipFromCursor(m);
  else if (a.h.flags & ITEM_HEADER_TO_CURSOR)
    ItemActionBodyToCursor(m);
}

void ItemActionEquipFromCursor(const u8* m) {
  Action a(m);
  if (!a.ok || !a.owner) return;
  if (a.owner->eType != UNIT_PLAYER) return a.refuse("the owner is no player");
  if (!a.ownerInventory()) return a.refuse("the owner has no inventory");
  // A rebuild can supply the unit from the message; without that bit the client must already have
  // it. Both this and the inventory are settled before anything changes.
  if (!a.rebuild() && !a.item) return a.refuse("the item is not held");
  Unit* item = Rebuilt(a, true);
  if (!item) return a.end("the item could not be made again");
  if (!ItemActionPutOn(a.owner, item, a.h.bodyLocation)) return;
  ClientPlayerRefreshMode(a.owner);
  INVENTORYUpdateWieldOnEquip(a.ownerInventory(), item);
  AfterEquip(a.owner, item);
  UIRefreshHover();
  ItemClearPending(item);
}

void ItemActionBodyToCursor(const u8* m) {
  Action a(m);
  if (!a.ok || !a.owner) return;
  Inventory* inventory = a.ownerInventory();
  if (a.owner->eType != UNIT_PLAYER || !inventory) return a.refuse("the owner is no player with an inventory");
  // The item is looked up by location and not by the message's id, so an empty location is a
  // disagreement.
  Unit* old = INVENTORYGetItemFromBodyLoc(inventory, a.h.bodyLocation);
  if (!old) return a.refuse("the body location holds nothing");
  ClientPlayerRefreshMode(a.owner);
  if (!TakeOffOld(a, old, a.h.bodyLocation, a.component())) return a.end("the item could not be taken off");
  old = AfterTakeOff(a, old);
  if (!old) return;
  InvResetSelection();
  ITEMSDataSetBodyLocation(old, 0);
  ItemActionPutOnCursor(inventory, old);
  ItemClearPending(old);
}

void ItemActionUnequipToPage(const u8* m) {
  Action a(m);
  if (!a.ok || !a.owner) return;
  // The layout is fetched for page 0, the same page the item is placed in below whatever page the
  // header names.
  const i32 layout = UnitGetInventoryRecordIndex(a.owner, 0, ClientIsExpansionGame());
  Inventory* inventory = a.ownerInventory();
  if (!inventory) return a.refuse("the owner has no inventory");
  Unit* old = INVENTORYGetItemFromBodyLoc(inventory, a.h.bodyLocation);
  if (!old) return a.refuse("the body location holds nothing");
  ClientPlayerRefreshMode(a.owner);
  if (!TakeOffOld(a, old, a.h.bodyLocation, a.component())) return a.end("the item could not be taken off");
  // Cleared already here, since the action may stop below. A rebuild makes a different unit, which
  // is why the mark is cleared again at the end.
  ItemClearPending(old);
  ItemActionRefreshGraphics(a.owner);
  old = AfterTakeOff(a, old);
  if (!old) return;
  InvResetSelection();
  if (!INVENTORYPlaceItemInPage(inventory, old, a.h.x, a.h.y, layout, 0)) return a.end("page 0 refuses the item");
  if (!INVENTORYStoreItem(inventory, old)) return;
  ITEMSDataSetBodyLocation(old, 0);
  ItemActionClearCursor(inventory);
  ItemActionRecheckTwice(a.owner);
  ItemClearPending(old);
}

void ItemActionInsert(const u8* m) {
  Action a(m);
  if (!a.ok || !a.owner) return;
  if (!a.ownerInventory()) return a.refuse("the owner has no inventory");
  // The player's inventory is needed only to empty the cursor, so its absence matters only when
  // the keep bit is clear. It is checked before the item is touched.
  if (!(a.h.flags & ITEM_HEADER_KEEP_CURSOR) && !a.inventory()) return a.refuse("there is no player inventory");
  Unit* item = a.item;
  if (item) {
    ItemClientInit(item, nullptr, a.h.x, a.h.y, a.h.mode, 0);
    ITEMSDataSetPage(item, a.h.page);
  } else {
    item = a.create(0, 0, 0);
    if (!item) return a.refuse("the item could not be made");
  }
  // The item joins the owner's inventory without a call that places it in a grid, belt slot or
  // body location. The cursor and the stats change only if the store succeeds.
  if (INVENTORYStoreItem(a.ownerInventory(), item)) {
    if (!(a.h.flags & ITEM_HEADER_KEEP_CURSOR)) ItemActionClearCursor(a.inventory());
    ItemApplyStatsToOwner(item, a.owner, 0);
  }
  ItemClearPending(item);
}

void ItemActionEquipFromPage(const u8* m) {
  Action a(m);
  if (!a.ok || !a.owner) return;
  Inventory* inventory = a.ownerInventory();
  if (!inventory) return a.refuse("the owner has no inventory");
  Unit* item = a.item;
  // The player's item must be known, because it has to leave its page first. Another owner's item
  // may be unknown and is then created below.
  if (a.owner == a.player) {
    if (!item) return;
    // An item outside this inventory may go on only if it has no node or its placement is 0. One
    // placed in a different inventory is refused, so that inventory does not lose an item it still
    // lists.
    if (INVENTORYIsItemInInventory(inventory, item)) INVENTORYRemoveItemSafe(inventory, item);
    else if (INVENTORYGetItemNode(item) && INVENTORYGetItemPlacement(item) != 0)
      return a.refuse("the item is in another inventory");
    InvResetSelection();
    UIRefreshHover();
  }
  if (a.rebuild() || !item) {
    item = a.recreate(0, 0, 0);
    // The item may already have left its page, so this counts as an end part way.
    if (!item) return a.end("the item could not be made");
  } else {
    a.move(item);
  }
  if (!ItemActionPutOn(a.owner, item, a.h.bodyLocation)) return;
  ClientPlayerRefreshMode(a.owner);
  INVENTORYUpdateWieldOnEquip(inventory, item);
  AfterEquip(a.owner, item);
  ItemClearPending(item);
}

Unit* ItemActionRestore(const u8* m) {
  Action a(m);
  // The header's mode picks the branch below: stored, belt and cursor serve the player alone,
  // while body serves any owner that is a player. The result is the new unit, or null when a check
  // fails or no branch fits.
  if (!a.ok || !a.owner || !a.ownerInventory() || a.owner->eType != UNIT_PLAYER) return nullptr;
  Inventory* inventory = a.ownerInventory();
  const bool mine = a.owner == a.player;
  Unit* item = nullptr;
  // A present copy leaves the owner's inventory; another item there is a
  // disagreement, refused before anything changed.
  const auto dropPresent = [&](bool belt) {
    // Having no copy counts as success, as there is nothing to clear away.
    if (!a.item) return true;
    if (INVENTORYGetItemNode(a.item) && INVENTORYGetItemPlacement(a.item) != 0 &&
        !INVENTORYIsItemInInventory(inventory, a.item)) {
      a.refuse("the item is in another inventory");
      return false;
    }
    INVENTORYRemoveItemSafe(inventory, a.item);
    // The slot is read from the item while its unit still exists; the unit is removed two steps
    // later.
    if (belt) BeltSetSlotFlag(INVENTORYItemStaticX(a.item), 0);
    ItemActionWithdrawStats(a.owner, a.item);
    ItemActionRemoveUnit(a.id);
    return true;
  };
  if (a.h.mode == ITEM_CLIENT_STORED && mine) {
    if (!dropPresent(false)) return nullptr;
    InvResetSelection();
    if (a.h.page == ITEM_NO_PAGE) return nullptr;
    item = a.create(0, 0, 0);
    if (!item) return nullptr;
    ItemStoreInPage(item, a.h.x, a.h.y, a.h.page, a.owner);
    ItemActionApplyIfActive(item, a.owner);
  } else if (a.h.mode == ITEM_CLIENT_BODY) {
    // This branch replaces worn equipment, so it ends when the location is empty.
    Unit* old = INVENTORYGetItemFromBodyLoc(inventory, a.h.bodyLocation);
    ClientPlayerRefreshMode(a.owner);
    if (!old) return nullptr;
    if (!TakeOffOld(a, old, a.h.bodyLocation, a.component())) {
      a.end("the body item could not be taken off");
      return nullptr;
    }
    ItemActionRefreshGraphics(a.owner);
    // The old item's own id is used, because what is worn there may differ from the message's
    // item. A present unit with the message's id is dealt with by recreate below.
    ItemActionRemoveUnit(old->dwUnitId);
    if (mine) InvResetSelection();
    item = a.recreate(0, 0, 0);
    if (!item) return nullptr;
    if (ItemActionPutOn(a.owner, item, a.h.bodyLocation)) {
      INVENTORYUpdateWieldOnEquip(inventory, item);
      ItemActionRefreshGraphics(a.owner);
      if (mine && !(a.h.flags & ITEM_HEADER_KEEP_CURSOR)) ItemActionClearCursor(inventory);
      ItemApplyStatsToOwner(item, a.owner, 0);
      ItemActionRecheckTwice(a.owner);
    }
  } else if (a.h.mode == ITEM_CLIENT_BELT && mine) {
    if (!dropPresent(true)) return nullptr;
    BeltResetHover();
    item = a.create(0, 0, 0);
    if (!item) return nullptr;
    ItemActionSetCell(item, a.h.x, a.h.y);
    if (!INVENTORYStoreItem(inventory, item)) {
      a.end("the inventory refuses the belt item");
      return nullptr;
    }
    // The item is already in the inventory at this point but has no belt slot yet. A refusal here
    // does not return: the steps after this block still run.
    if (!INVENTORYPlaceInBelt(inventory, item, INVENTORYItemStaticX(item))) {
      // The client cannot hold what the server says it holds: it leaves.
      LogPrintf("Server message 0x9d action 21: the belt refuses item %u at slot %d; the client leaves the game.",
                a.id, INVENTORYItemStaticX(item));
      SendLeaveGame();
      ClientSetQuitProgram(0);
      ClientSetLeaveRequested(1);
      ClientSetGameEnding();
    }
    ItemActionApplyIfActive(item, a.owner);
    BeltSetSlotFlag(INVENTORYItemStaticX(item), 1);
    UIRefreshHover();
    // The belt mark shows as an overlay in this branch, while ItemActionPutInBelt sets it as an
    // item flag.
    if (a.h.flags & ITEM_HEADER_BELT_MARK) GfxUnitAddOverlay(item, kBeltOverlay, kBeltOverlayKind, 0, 0, 0, 0, 0);
  } else if (a.h.mode == ITEM_CLIENT_CURSOR && mine) {
    BeltResetHover();
    // The cursor branch does not use dropPresent; recreate removes a present unit itself.
    item = a.recreate(0, 0, 0);
    if (!item) return nullptr;
    ItemActionSetCell(item, a.h.x, a.h.y);
    ItemActionPutOnCursor(inventory, item);
  } else {
    return nullptr;
  }
  if (item) {
    UIRefreshHover();
    ItemClearPending(item);
  }
  return item;
}

// The handler table takes functions that return nothing, so the restored unit is dropped here.
// ItemActionRestore serves callers that want it.
void ItemActionRestoreMessage(const u8* m) { ItemActionRestore(m); }

void ItemActionCopyToCursor(const u8* m) {
  Action a(m);
  if (!a.ok || !a.owner) return;
  if (!a.ownerInventory()) return a.refuse("the owner has no inventory");
  Unit* item = a.recreate(0, 0, 0);
  if (!item) return a.refuse("the copy could not be made");
  // The stat is set to 1 over whatever the stream gave, before the copy reaches the cursor.
  StatsSetUnitStat(item, kStatQuantityUse, 1, 0);
  ItemActionPutOnCursor(a.ownerInventory(), item);
}

void ItemActionReplaceBody(const u8* m) {
  Action a(m);
  if (!a.ok || !a.owner) return;
  if (a.owner->eType != UNIT_PLAYER || !a.ownerInventory()) return a.refuse("the owner is no player with an inventory");
  // The new item is created from the stream alone, so a message without the rebuild bit is refused
  // while the old equipment is still in place.
  if (!a.rebuild()) return a.refuse("the replacement is no rebuild");
  Inventory* inventory = a.ownerInventory();
  ClientPlayerRefreshMode(a.owner);
  // Two items can stand in the way: an older copy of the message's item, and whatever is worn at
  // the location. The location is looked up after the first deletion, so when both are the same
  // item it is not deleted twice.
  if (a.item) ItemRemoveAndDelete(a.owner, a.item);
  if (Unit* there = INVENTORYGetItemFromBodyLoc(inventory, a.h.bodyLocation)) ItemRemoveAndDelete(a.owner, there);
  Unit* item = a.create(0, 0, 0);
  if (!item) return a.refuse("the replacement could not be made");
  ITEMSDataSetBodyLocation(item, a.h.bodyLocation);
  if (!INVENTORYStoreItem(inventory, item)) return;
  if (!INVENTORYPlaceItemAtBodyLoc(inventory, item, a.h.bodyLocation)) return;
  // The two arm locations get a wield update and the full refresh of graphics and stats. At other
  // locations only the equipment is rechecked.
  if (a.h.bodyLocation == 4 || a.h.bodyLocation == 5) {
    INVENTORYUpdateWieldOnEquip(inventory, item);
    AfterEquip(a.owner, item);
  } else {
    ItemActionRecheckTwice(a.owner);
  }
  UIRefreshHover();
  ItemClearPending(item);
}
