// The server's bytes can disagree with what the client holds; where the
// action would halt, it is refused before it changes anything when its
// order allows, else it ends there and the item's copy goes (the server
// announces it again).
#include "VqClient/UNIT/ItemActionGround.h"

#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/ItemAction.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UNIT/ItemActionStandIn.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqClient/GAME/Game.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Each action reads the copied message into an ItemActionArgs, stops when the header was not read,
// and then brings the item's unit to the place the header gives. A unit the client holds may be
// deleted and created anew, rebuilt from the stream, or kept and moved. The usual order is to
// detach the item, withdraw its stats while the old unit exists, change or recreate the unit,
// attach it to page, belt or cursor, and clear its pending mark last. The swap actions pass the
// same message on to one of two halves, which parse it again.
constexpr u32 kDropsOnArrival = 0x2000;
constexpr u32 kBeltMark = 0x400;
// Frame counts are held in 256ths: 17 frames are 17 * 256 = 4352.
constexpr i32 kDropFrames = 17, kOneFrame = 256;
constexpr i32 kTypeActive = 13;

using Action = ItemActionArgs;

// The layout depends on the owner as well as the page, so the trading NPC's grid and the player's
// are looked up separately.
i32 PageLayout(Unit* owner, u8 page) { return UnitGetInventoryRecordIndex(owner, page, ClientIsExpansionGame()); }

}  // namespace

void ItemActionAddToGround(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  // The present copy goes before the new unit is created, so two units never share the id.
  if (a.item) ItemActionRemoveUnit(a.id);
  Unit* item = a.create(a.h.x, a.h.y, 0);
  if (!item) return a.refuse("the new ground item could not be made");
  ItemClearPending(item);
  // An item created in another mode, or without the flag, keeps its mode and makes no sound.
  if (item->dwMode == ITEM_CLIENT_GROUND && ITEMSDataTestFlags(item, kDropsOnArrival)) {
    // The pick-up flag stays from mode 3: the item may be taken mid-drop.
    UnitSetMode(item, ITEM_CLIENT_DROPPING);
    // Written after the mode change so that these values are the ones that stand: frame 0, a
    // length of 4352 and a rate of 256.
    item->nAnimFrame = 0;
    item->nFrameCount = kDropFrames * kOneFrame;
    item->nAnimRate = kOneFrame;
    ItemPlayDropSound(item);
  }
}

void ItemActionGroundToCursor(const u8* m) {
  Action a(m);
  if (!a.ok || a.h.mode != ITEM_CLIENT_CURSOR) return;
  // This action brings an item that is new to the client, so a unit with the same id is a
  // disagreement and nothing is created. ItemActionToCursor takes the other way and replaces it.
  if (a.item) return a.refuse("the item to put on the cursor is already held");
  if (!a.inventory()) return a.refuse("there is no player inventory");
  Unit* item = a.create(0, 0, 0);
  if (!item) return a.refuse("the item could not be made");
  ItemActionPutOnCursor(a.inventory(), item);
  ItemClearPending(item);
}

void ItemActionDropToGround(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  Unit* item = a.item;
  if (item) {
    // The cursor lets go before recreate deletes the unit, or it would keep pointing at a deleted
    // item. Another item on the cursor is left there.
    if (GetCursorItem() == item && a.inventory()) ItemActionClearCursor(a.inventory());
    if (a.rebuild()) item = a.recreate(a.h.x, a.h.y, 0);
  } else {
    item = a.create(a.h.x, a.h.y, 0);
  }
  if (!item) return a.refuse("the dropped item could not be made");
  ItemClearPending(item);
  // A position of (0, 0) stands for no place, so the item is set up without a room. One nonzero
  // coordinate is enough for the lookup.
  GameRoom* room = a.h.x || a.h.y ? ClientFindRoomForPoint(a.h.x, a.h.y) : nullptr;
  ItemClientInit(item, room, a.h.x, a.h.y, ITEM_CLIENT_DROPPING, 0);
  // ItemClientInit is given no page, so the header's page is written separately.
  ITEMSDataSetPage(item, a.h.page);
}

void ItemActionOnGround(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  if (Unit* item = a.item) {
    // This action has no step that takes an item out of a page's grid, so a stored item is refused
    // before its unit is touched.
    if (item->dwMode == ITEM_CLIENT_STORED) return a.refuse("the item lies in a page");
    if (item->dwMode == ITEM_CLIENT_BODY) {
      Unit* player = a.player;
      if (!player || !player->pInventory) return a.end("an equipped item without a player");
      // An equipped item is taken off before its unit is deleted, and the rest of the equipment is
      // rechecked because it may have depended on that item.
      ClientPlayerRefreshMode(player);
      ItemActionTakeOff(player, item, ITEMSDataGetBodyLocation(item), UnitGetItemComponent(player, item));
      ItemRecheckEquipment(player);
      ItemActionRefreshGraphics(player);
    }
    ItemActionRemoveUnit(a.id);
  }
  Unit* item = a.create(a.h.x, a.h.y, 0);
  if (!item) return a.refuse("the ground item could not be made");
  ItemClearPending(item);
}

void ItemActionPutInPage(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  Unit* item = a.item;
  if (!item) {
    // A unit the client did not have asks for the new-item notice; the other two branches do not.
    item = a.create(0, 0, 1);
  } else if (a.rebuild()) {
    if (Inventory* inv = a.inventory())
      if (INVENTORYRemoveItemSafe(inv, item)) {
        // Selection and stats change only when the item really lay in the player's inventory. It
        // has to happen here, since recreate deletes the old unit.
        InvResetSelection();
        ItemActionWithdrawStats(a.player, item);
      }
    item = a.recreate(0, 0, 0);
    if (!item) return;
  } else {
    // The kept unit does not read the stream again, so position, mode, page and flags are copied
    // from the header one by one.
    ItemClientInit(item, nullptr, a.h.x, a.h.y, a.h.mode, 0);
    ITEMSDataSetPage(item, a.h.page);
    // All 32 bits are cleared before the header's are set, so a flag the header lacks does not
    // survive: 0x2010 under a header of 0x10 becomes 0x10.
    ITEMSDataSetFlags(item, 0xFFFFFFFFu, 0);
    ITEMSDataSetFlags(item, a.h.flags, 1);
  }
  // Page 0xFF means no page: the unit has been made or updated, but it enters no grid.
  if (!item || a.h.page == ITEM_NO_PAGE) return;
  ItemStoreInPage(item, a.h.x, a.h.y, a.h.page, a.player);
  ItemActionApplyIfActive(item, a.player);
  UIRefreshHover();
  ItemClearPending(item);
  NpcTradeOnItemAnswer(0, a.id);
}

void ItemActionUpdate(const u8* m) {
  Action a(m);
  if (!a.ok || !a.item) return;
  i32 size = 0;
  const u8* stream = ItemMessageStream(m, &size);
  i32 error = 0;
  // The stream is read into the existing unit, so pointers to it stay valid while its contents
  // change.
  ITEMSReadFromSave(a.item, stream, size, 0, nullptr, ITEM_RECORD_VERSION, &error);
  // A failed read may leave the unit half written, so it is removed and not kept.
  if (error) return ItemActionRemoveUnit(a.id);
  Inventory* inventory = a.inventory();
  if (!inventory) return a.refuse("there is no player inventory");
  // The keep bit is tested on the item after the read, not on the header.
  if (!ITEMSDataTestFlags(a.item, ITEM_HEADER_KEEP_CURSOR)) ItemActionClearCursor(inventory);
  if (Unit* cursor = INVENTORYGetCursorItem(inventory)) ItemClearPending(cursor);
}

void ItemActionShop(const u8* m) {
  Action a(m);
  if (!a.ok || a.h.page == ITEM_NO_PAGE) return;
  u32 npcId = 0;
  if (!NpcMenuGetActiveNpcId(&npcId) || !npcId) return;
  Unit* npc = FindClientUnit(npcId, UNIT_MONSTER);
  if (!npc || !npc->pInventory) return;
  // Byte 1 is the action number: 12 takes an item out of the NPC's stock, and 11 falls through to
  // the part that puts one in.
  if (m[1] == 12) {
    if (!a.item) return;
    if (NpcTradeIsOpen()) InvResetSelection();
    // The item must come out of this NPC's inventory before its unit may be deleted, so an item
    // held elsewhere stays.
    if (!INVENTORYRemoveItemSafe(npc->pInventory, a.item)) return;
    if (ITEMSDataGetPage(a.item) == ITEM_NO_PAGE) return;
    UIRefreshHover();
    ItemActionRemoveUnit(a.id);
    NpcTradeForgetItem(a.id);
    return;
  }
  Unit* item = a.item;
  if (!item) {
    item = a.create(0, 0, 0);
    if (!item) return;
  } else if (a.rebuild()) {
    item = a.recreate(0, 0, 0);
    if (!item || ITEMSDataGetPage(item) != a.h.page) return;
  } else {
    ItemClientInit(item, nullptr, 0, 0, ITEM_CLIENT_STORED, 0);
  }
  ITEMSDataSetPage(item, a.h.page);
  Unit* blocking = nullptr;
  // The cell is tested before storing; an item that does not fit at (x, y) is not put in the
  // stock, and the trade is not marked changed.
  if (!INVENTORYTestGridLocation(npc->pInventory, item, a.h.x, a.h.y, PageLayout(npc, a.h.page), &blocking, nullptr,
                                 a.h.page))
    return;
  ItemStoreInPage(item, a.h.x, a.h.y, a.h.page, npc);
  NpcTradeMarkChanged();
  ItemClearPending(item);
}

void ItemActionSwapPage(const u8* m) {
  Action a(m);
  if (!a.ok || !a.item) return;
  // The direction comes from where the client has the item now, not from the header. An item in
  // any other mode is left alone.
  if (a.item->dwMode == ITEM_CLIENT_STORED) ItemActionPageToCursor(m);
  else if (a.item->dwMode == ITEM_CLIENT_CURSOR) ItemActionCursorToPage(m);
}

void ItemActionPageToCursor(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  Inventory* inventory = a.inventory();
  if (!inventory) return a.refuse("there is no player inventory");
  if (!a.item || !INVENTORYIsItemInInventory(inventory, a.item))
    return a.refuse("the item is not in the player's inventory");
  // Done while the old unit exists, because a rebuild deletes it below.
  ItemActionWithdrawStats(a.player, a.item);
  INVENTORYRemoveItemSafe(inventory, a.item);
  InvResetSelection();
  Unit* item = a.item;
  if (a.rebuild()) {
    item = a.recreate(0, 0, 0);
    // The item has already left its page, so this is an end part way and not a refusal.
    if (!item) return a.end("the item could not be made again");
  } else {
    ItemClientSetModeAndPage(item, 0, 0, a.h.mode, 0, a.h.page);
  }
  ItemActionPutOnCursor(inventory, item);
  ItemClearPending(item);
}

void ItemActionCursorToPage(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  if (!a.player || !a.inventory()) return a.refuse("there is no player inventory");
  Unit* item = a.item;
  // A rebuild makes its unit from the message and can do without a held one; a plain move cannot.
  if (a.rebuild()) {
    item = a.recreate(0, 0, 0);
    if (!item) return a.end("the item could not be made again");
  } else {
    if (!item) return a.refuse("the item is not held");
    a.move(item);
  }
  Inventory* inventory = a.inventory();
  ItemActionSetCell(item, a.h.x, a.h.y);
  if (!INVENTORYStoreItem(inventory, item)) return;
  if (a.h.page == ITEM_NO_PAGE) return;
  if (!INVENTORYPlaceItemInPage(inventory, item, a.h.x, a.h.y, PageLayout(a.player, a.h.page), a.h.page))
    return a.end("the page refuses the item");
  ItemActionApplyIfActive(item, a.player);
  UIRefreshHover();
  ItemClearPending(item);
}

void ItemActionPutInBelt(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  if (!a.player || !a.inventory()) return a.refuse("there is no player inventory");
  Unit* item = a.item;
  if (item) {
    a.move(item);
  } else {
    item = a.create(0, 0, 1);
    if (!item) return a.refuse("the belt item could not be made");
  }
  Inventory* inventory = a.inventory();
  ItemActionSetCell(item, a.h.x, a.h.y);
  // The slot is read back from the cell just set from the header, so an x of 5 fills slot 5, and
  // the slot flag below names the same one.
  if (INVENTORYStoreItem(inventory, item)) INVENTORYPlaceInBelt(inventory, item, INVENTORYItemStaticX(item));
  ItemActionApplyIfActive(item, a.player);
  // A present unit was only given the header's mode and page, so this flag has to be copied to it
  // by hand.
  if (a.h.flags & ITEM_HEADER_BELT_MARK) ITEMSDataSetFlags(item, kBeltMark, 1);
  ItemActionClearCursor(inventory);
  BeltSetSlotFlag(INVENTORYItemStaticX(item), 1);
  UIRefreshHover();
  ItemClearPending(item);
  NpcTradeOnItemAnswer(0, a.id);
}

void ItemActionTakeFromBelt(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  Inventory* inventory = a.inventory();
  if (!inventory) return a.refuse("there is no player inventory");
  if (!a.item) return;
  Unit* removed = INVENTORYRemoveItemSafe(inventory, a.item);
  if (!removed) return;
  BeltResetHover();
  BeltSetSlotFlag(a.h.x, 0);
  // Stats are withdrawn ahead of both outcomes, since the first one deletes the unit.
  ItemActionWithdrawStats(a.player, removed);
  // The item is gone for good: its unit is deleted and the cursor is emptied instead of receiving
  // it.
  if (a.h.flags & ITEM_HEADER_GONE) {
    ItemActionRemoveUnit(a.id);
    SetCursorItem(nullptr);
    return;
  }
  ItemClientSetModeAndPage(removed, 0, 0, a.h.mode, 0, a.h.page);
  ItemActionPutOnCursor(inventory, removed);
  ItemClearPending(removed);
}

void ItemActionSwapBelt(const u8* m) {
  Action a(m);
  if (!a.ok || !a.item) return;
  if (a.item->dwMode == ITEM_CLIENT_BELT) ItemActionBeltToCursor(m);
  else if (a.item->dwMode == ITEM_CLIENT_CURSOR) ItemActionCursorToBelt(m);
}

void ItemActionBeltToCursor(const u8* m) {
  Action a(m);
  if (!a.ok || !a.player || !a.item) return;
  Inventory* inventory = a.inventory();
  if (!inventory || !INVENTORYIsItemInInventory(inventory, a.item))
    return a.refuse("the item is not in the player's belt");
  INVENTORYRemoveItemSafe(inventory, a.item);
  ItemActionWithdrawStats(a.player, a.item);
  // The rebuild bit is not consulted here; the same unit moves from belt to cursor.
  ItemClientSetModeAndPage(a.item, 0, 0, a.h.mode, 0, a.h.page);
  ItemActionPutOnCursor(inventory, a.item);
  ItemClearPending(a.item);
}

void ItemActionCursorToBelt(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  if (!a.player || !a.inventory()) return a.refuse("there is no player inventory");
  if (!a.item) return a.refuse("the item is not held");
  Unit* item = a.item;
  a.move(item);
  Inventory* inventory = a.inventory();
  ItemActionSetCell(item, a.h.x, a.h.y);
  if (ITEMSIsA(item, kTypeActive)) ItemApplyStatsToOwner(item, a.player, 0);
  if (INVENTORYStoreItem(inventory, item) && !INVENTORYPlaceInBelt(inventory, item, INVENTORYItemStaticX(item)))
    return a.end("the belt refuses the item");
  UIRefreshHover();
  ItemClearPending(item);
}

void ItemActionToCursor(const u8* m) {
  Action a(m);
  if (!a.ok) return;
  // Checked before the present unit is deleted, so a missing inventory does not cost the client
  // its copy.
  if (!a.player || !a.inventory()) return a.refuse("there is no player inventory");
  if (a.item) ItemActionRemoveUnit(a.id);
  Unit* item = a.create(0, 0, 0);
  if (!item) return a.refuse("the item could not be made");
  ItemActionPutOnCursor(a.inventory(), item);
}
