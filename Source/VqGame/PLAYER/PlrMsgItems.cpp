/*
 * Turns item requests from a client into item mode calls. A handler first tests the exact message
 * length, then reads ids at fixed offsets and runs the item checks, then weighs trade, cursor and
 * page rules, and only then lets a mode change anything. Nonzero check results are passed straight
 * back to the caller, while a 0 can mean either done or quietly ignored. The belt request from the
 * inventory is the exception: it moves the item itself, step by step, and halts if the inventory
 * contradicts itself midway.
 */
#include "VqGame/PLAYER/PlrMsgItems.h"

#include "Corbel/Src/ErrorManager.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kReach = 10, kUseRange = 50;
// Page 0 is the one a player can place on without being busy. Items on page 1 can be neither
// picked up nor swapped by the handlers below.
constexpr u8 kPageKeepsCursor = 1, kPageTrade = 2, kPageCube = 3, kPageStash = 4;
constexpr i32 kBeltLocation = 8, kBeltPositions = 16;
constexpr u32 kEventSize = 40;
constexpr u8 kIdEvent = 0x5A, kEventCannotUse = 14;

// Reads four bytes with no bounds test of its own, so Sized must have passed for the message
// first.
u32 Id(const u8* m, i32 at) { return KLoad32(m + at); }

Inventory* InvOf(Unit* player) { return player ? player->pInventory : nullptr; }

// Gives null for an unknown id, so the checks can turn down any id a client sends. A null game
// halts.
Unit* FindItem(KGAMEDATA* game, u32 id) {
  if (!game) ERROR_HALT(__LINE__);
  Unit* u = SUnitFindUnit(game, UNIT_ITEM, id);
  return u && u->eType == UNIT_ITEM ? u : nullptr;
}

bool Holds(Unit* player, Unit* item) {
  Inventory* inv = InvOf(player);
  return inv && item && INVENTORYIsItemInInventory(inv, item);
}

// A failed mode that reported the request wrong gives 3, anything else 0.
// out is taken by reference so that it is read after the item mode, the
// other argument, has set it.
i32 Result(i32 done, const BOOL& out) { return !done && out ? 3 : 0; }

bool ValidLocation(i32 location) { return location >= 1 && location <= 10; }

// Reads player without a null test, so the handlers call it only after an item check has proved
// that the player exists.
bool TradesWithPlayer(KGAMEDATA* game, Unit* player) {
  return player->eType == UNIT_PLAYER && PlrTradeIsInteractingWithPlayer(game, player, 1);
}

// Taking the belt off while trading would move belt items into the offer.
bool BeltTradeRefused(KGAMEDATA* game, Unit* player, i32 location) {
  // The item scan runs only for location 8 during a trade with a player. A single stored item on
  // the trade page is enough to refuse.
  if (location != kBeltLocation || !TradesWithPlayer(game, player)) return false;
  for (Unit* it = INVENTORYGetFirstItem(InvOf(player)); it; it = INVENTORYGetNextItem(it))
    if (it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == kPageTrade) return true;
  return false;
}

// While a trade's snapshot stands for his items, nothing may leave or enter
// the player's inventory but through the offer: a cancelled trade would bring
// it back.
bool HoldsTrade(Unit* player) { return PlrTradeHoldsRecord(player) != 0; }

bool Allowed(KGAMEDATA* game, Unit* player, Unit* item) { return PlayerItemActionAllowed(game, player, item) != 0; }

// The length must match exactly, so the fixed offsets read afterwards lie inside the message and
// longer messages are refused too.
bool Sized(const u8* message, i32 length, i32 size) { return message && length == size; }

}  // namespace

// The item's mode and the inventory's cursor slot must agree. A pass also proves that player and
// inventory are not null, which the handlers rely on afterwards.
i32 PlrMsgCheckCursorItem(KGAMEDATA* game, Unit* player, u32 itemId) {
  Unit* item = FindItem(game, itemId);
  Inventory* inv = InvOf(player);
  return item && item->dwMode == ITEM_MODE_CURSOR && inv && INVENTORYGetCursorItem(inv) == item ? 0 : 1;
}

// The page is not looked at: an item in the stash or in a trade offer passes as well, so handlers
// that care must test the page themselves.
i32 PlrMsgCheckStoredItem(KGAMEDATA* game, Unit* player, u32 itemId) {
  Unit* item = FindItem(game, itemId);
  return item && item->dwMode == ITEM_MODE_STORED && Holds(player, item) ? 0 : 1;
}

i32 PlrMsgCheckOwnedItem(KGAMEDATA* game, Unit* player, u32 itemId) {
  Unit* item = FindItem(game, itemId);
  return item && (item->dwMode == ITEM_MODE_STORED || item->dwMode == ITEM_MODE_BODY) && Holds(player, item) ? 0 : 1;
}

// Goes by membership and not by mode, with the cursor asked about separately, so stored, worn,
// belt and cursor items can all pass.
i32 PlrMsgCheckCarriedItem(KGAMEDATA* game, Unit* player, u32 itemId) {
  Unit* item = FindItem(game, itemId);
  Inventory* inv = InvOf(player);
  return item && inv && (INVENTORYIsItemInInventory(inv, item) || INVENTORYGetCursorItem(inv) == item) ? 0 : 1;
}

i32 PlrMsgCheckBeltItem(KGAMEDATA* game, Unit* player, u32 itemId) {
  Unit* item = FindItem(game, itemId);
  return item && item->dwMode == ITEM_MODE_BELT && Holds(player, item) ? 0 : 1;
}

i32 PlrMsgCheckReachableItem(KGAMEDATA* game, Unit* player, u32 itemId) {
  Unit* item = FindItem(game, itemId);
  if (!item) return 1;
  switch (item->dwMode) {
    case ITEM_MODE_STORED:
    case ITEM_MODE_BODY:
    case ITEM_MODE_BELT:
    case ITEM_MODE_CURSOR:
      return PlrMsgCheckCarriedItem(game, player, itemId);
    case ITEM_MODE_ON_GROUND:
      // The act is compared before the distance, so coordinates from two different acts are never
      // measured against each other.
      if (PlrMsgCheckSameAct(player, item)) return 2;
      return PlrMsgCheckPointRange(player, UnitGetX(item), UnitGetY(item), kReach);
    default:
      return 1;
  }
}

// Does nothing for a unit that is no player or has no client, so callers need not test for either.
// The bytes after the first three stay zero.
void PlrMsgSendCannotUse(Unit* player) {
  ClientRecord* client = player && player->eType == UNIT_PLAYER ? SUnitGetClient(player) : nullptr;
  if (!client) return;
  u8 m[kEventSize] = {};
  m[0] = kIdEvent;
  m[1] = kEventCannotUse;
  m[2] = 1;
  SCmdSendPrepared(client, m, kEventSize);
}

i32 PlrMsgOnDropCursorItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 5)) return 3;
  if (i32 r = PlrMsgCheckCursorItem(game, player, Id(m, 1))) return r;
  // An item on the ground would be outside the trade, so the drop is refused both during a trade
  // and while its snapshot is held.
  if ((PlayerIsBusy(player) && TradesWithPlayer(game, player)) || HoldsTrade(player)) return 3;
  ItemModeDropToGround(game, player, Id(m, 1));
  return 0;
}

i32 PlrMsgOnPlaceCursorItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 17)) return 3;
  const u32 id = Id(m, 1);
  if (i32 r = PlrMsgCheckCursorItem(game, player, id)) return r;
  const u32 page = Id(m, 13);
  if (player->eType == UNIT_PLAYER) {
    // A player who is not busy can place only on page 0. The stash page also needs a town room and
    // the trade page a running trade. Units that are not players skip these tests and are held
    // only to pages 0 to 4.
    if (!PlayerIsBusy(player) && page != 0) return 2;
    if (page == kPageStash) {
      if (!DungeonIsTownRoom(UnitGetRoom(player))) return 3;
    } else if (page == kPageTrade) {
      if (!TradesWithPlayer(game, player)) return 3;
    } else if (page != 0 && page != kPageCube) {
      return 2;
    }
  } else if (page > kPageStash) {
    return 2;
  }
  Unit* item = FindItem(game, id);
  if (!item) return 2;
  // A refused placement leaves the cursor item as it was, page and square.
  const u8 hadPage = ITEMSDataGetPage(item);
  const i32 hadX = INVENTORYItemStaticX(item), hadY = INVENTORYItemStaticY(item);
  // The placement call takes no page, so the page must be on the item beforehand. It was tested as
  // a full 32-bit value, so the cast loses nothing: 256 would become page 0 here, but was refused
  // above.
  ITEMSDataSetPage(item, static_cast<u8>(page));
  const i32 x = static_cast<i32>(Id(m, 5)), y = static_cast<i32>(Id(m, 9));
  if (ItemModePlaceItemInInventory(__FILE__, __LINE__, game, player, id, x, y, 0, 1, nullptr)) return 0;
  // The old page and square are put back only while the item is still on the cursor. If the failed
  // call left it in another mode, they no longer describe it.
  if (item->dwMode == ITEM_MODE_CURSOR) {
    ITEMSDataSetPage(item, hadPage);
    INVENTORYSetItemStaticPos(item, hadX, hadY);
  }
  return 3;
}

i32 PlrMsgOnPickStoredItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 5)) return 3;
  const u32 id = Id(m, 1);
  if (i32 r = PlrMsgCheckStoredItem(game, player, id)) return r;
  // The stored check has passed, so the inventory exists. A full cursor is the one refusal here
  // that the client is told about, through the event.
  if (INVENTORYGetCursorItem(InvOf(player))) {
    PlrMsgSendCannotUse(player);
    return 2;
  }
  Unit* item = FindItem(game, id);
  if (ITEMSDataGetPage(item) == kPageKeepsCursor) return 3;
  if (!Allowed(game, player, item)) return 0;
  BOOL out = 0;
  return Result(ItemModeTakeStoredItem(game, player, id, &out, 1, 0, nullptr, 0), out);
}

namespace {

// 0x1A, 0x1B, 0x1D, 0x1E: the cursor item and a body location.
i32 CursorAndLocation(KGAMEDATA* game, Unit* player, const u8* m, i32 length, i32* location) {
  // Runs the checks shared by the four handlers that put the cursor item on the body. Only byte 5
  // of the second field is read as the location. The caller may use it only when the result is 0.
  if (!Sized(m, length, 9)) return 3;
  if (i32 r = PlrMsgCheckCursorItem(game, player, Id(m, 1))) return r;
  *location = m[5];
  return ValidLocation(*location) ? 0 : 2;
}

}  // namespace

i32 PlrMsgOnEquipCursorItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  i32 location = 0;
  if (i32 r = CursorAndLocation(game, player, m, length, &location)) return r;
  BOOL out = 0;
  return Result(ItemModeEquipItem(game, player, Id(m, 1), location, 0, &out), out);
}

i32 PlrMsgOnEquipCursorItemInHand(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  i32 location = 0;
  if (i32 r = CursorAndLocation(game, player, m, length, &location)) return r;
  BOOL out = 0;
  return Result(ItemModeEquipInHand(game, player, Id(m, 1), location, 0, &out), out);
}

i32 PlrMsgOnUnequipItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 3)) return 3;
  // The location is two bytes, low byte first, so 0x08 0x00 is 8, the belt. The range test keeps
  // anything outside 1 to 10 away from the inventory lookup.
  const i32 location = m[1] | m[2] << 8;
  if (!ValidLocation(location)) return 2;
  // With an empty location, Allowed is asked with a null item, and the request can still go on to
  // the mode.
  Unit* at = InvOf(player) ? INVENTORYGetItemFromBodyLoc(InvOf(player), location) : nullptr;
  if (!Allowed(game, player, at)) return 0;
  if (BeltTradeRefused(game, player, location)) return 0;
  BOOL out = 0;
  return Result(ItemModeUnequipItem(game, player, location, 0, &out), out);
}

i32 PlrMsgOnSwapEquippedItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  i32 location = 0;
  if (i32 r = CursorAndLocation(game, player, m, length, &location)) return r;
  Unit* at = INVENTORYGetItemFromBodyLoc(InvOf(player), location);
  // A swap needs an item already worn there; an empty location gives 1.
  if (!at) return 1;
  if (BeltTradeRefused(game, player, location) || !Allowed(game, player, at)) return 0;
  BOOL out = 0;
  return Result(ItemModeSwapEquippedItem(game, player, Id(m, 1), location, 0, &out), out);
}

i32 PlrMsgOnSwapHandItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  i32 location = 0;
  if (i32 r = CursorAndLocation(game, player, m, length, &location)) return r;
  // Narrows the ten body locations to the two this swap accepts: 3 passes the shared check but is
  // refused here.
  if (location != 4 && location != 5) return 3;
  Unit* at = INVENTORYGetItemFromBodyLoc(InvOf(player), location);
  if (!at) return 1;
  if (!Allowed(game, player, at)) return 0;
  BOOL out = 0;
  return Result(ItemModeSwapHandItem(game, player, Id(m, 1), location, &out), out);
}

i32 PlrMsgOnSwapStoredItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 17)) return 3;
  if (i32 r = PlrMsgCheckCursorItem(game, player, Id(m, 1))) return r;
  if (i32 r = PlrMsgCheckStoredItem(game, player, Id(m, 5))) return r;
  Unit* stored = FindItem(game, Id(m, 5));
  if (!stored) return 2;
  const u8 page = ITEMSDataGetPage(stored);
  // Swapping with an item on the trade page would change an offer from outside the trade, so it is
  // refused like the page 1 case.
  if (page == kPageKeepsCursor || page == kPageTrade) return 3;
  if (!Allowed(game, player, stored)) return 0;
  BOOL out = 0;
  const i32 x = static_cast<i32>(Id(m, 9)), y = static_cast<i32>(Id(m, 13));
  return Result(ItemModeSwapStoredItem(game, player, Id(m, 1), Id(m, 5), x, y, &out), out);
}

i32 PlrMsgOnUseStoredItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 13)) return 3;
  // The trade test comes before the item check, so while a snapshot is held even a wrong id gives
  // a quiet 0.
  if (HoldsTrade(player)) return 0;
  if (i32 r = PlrMsgCheckStoredItem(game, player, Id(m, 1))) return r;
  const i32 x = static_cast<i32>(Id(m, 5)), y = static_cast<i32>(Id(m, 9));
  // The point comes from the client, so it must lie within 50 of the player before the mode sees
  // it.
  if (i32 r = PlrMsgCheckPointRange(player, x, y, kUseRange)) return r;
  BOOL out = 0;
  return Result(ItemModeUseStoredItem(game, player, Id(m, 1), x, y, &out), out);
}

i32 PlrMsgOnStackItems(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 9)) return 3;
  if (i32 r = PlrMsgCheckCarriedItem(game, player, Id(m, 1))) return r;
  if (i32 r = PlrMsgCheckCarriedItem(game, player, Id(m, 5))) return r;
  // Both ids may pass the carried check as one and the same item, which cannot be stacked onto
  // itself.
  if (Id(m, 1) == Id(m, 5)) return 3;
  BOOL out = 0;
  return Result(ItemModeStackItems(game, player, Id(m, 1), Id(m, 5), &out), out);
}

i32 PlrMsgOnCheckCarriedItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 5)) return 3;
  if (i32 r = PlrMsgCheckCarriedItem(game, player, Id(m, 1))) return r;
  return 3;
}

i32 PlrMsgOnPutInBelt(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 9)) return 3;
  if (HoldsTrade(player)) return 0;
  if (i32 r = PlrMsgCheckCursorItem(game, player, Id(m, 1))) return r;
  const u32 position = Id(m, 5);
  // The comparison is unsigned, so a value such as 0xFFFFFFFF fails instead of passing as -1.
  // Positions 0 to 15 go on, and the cast after this cannot overflow.
  if (position >= static_cast<u32>(kBeltPositions)) return 3;
  BOOL out = 0;
  return Result(ItemModePutInBelt(game, player, Id(m, 1), static_cast<i32>(position), 0, &out), out);
}

i32 PlrMsgOnTakeFromBelt(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 5)) return 3;
  if (HoldsTrade(player)) return 0;
  if (i32 r = PlrMsgCheckBeltItem(game, player, Id(m, 1))) return r;
  // Allowed is asked with no item, so the answer depends on the player's situation alone.
  if (!Allowed(game, player, nullptr)) return 0;
  // The item is bound for the cursor, so the cursor must be empty.
  if (INVENTORYGetCursorItem(InvOf(player))) return 2;
  BOOL out = 0;
  return Result(ItemModeTakeFromBelt(game, player, Id(m, 1), &out), out);
}

i32 PlrMsgOnSwapBeltItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 9)) return 3;
  if (HoldsTrade(player)) return 0;
  if (i32 r = PlrMsgCheckCursorItem(game, player, Id(m, 1))) return r;
  if (i32 r = PlrMsgCheckBeltItem(game, player, Id(m, 5))) return r;
  BOOL out = 0;
  return Result(ItemModeSwapBeltItem(game, player, Id(m, 1), Id(m, 5), &out), out);
}

i32 PlrMsgOnUseBeltItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 13)) return 3;
  if (HoldsTrade(player)) return 0;
  if (i32 r = PlrMsgCheckBeltItem(game, player, Id(m, 1))) return r;
  BOOL out = 0;
  // The item is used at the player's own position, so no range check is needed. The second field
  // counts only as zero or nonzero, and the last four bytes are not read.
  return Result(ItemModeUseBeltItem(game, player, Id(m, 1), UnitGetX(player), UnitGetY(player), &out, Id(m, 5) != 0),
                out);
}

i32 PlrMsgOnUseItemOnItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 9)) return 3;
  if (HoldsTrade(player)) return 0;
  if (i32 r = PlrMsgCheckCarriedItem(game, player, Id(m, 1))) return r;
  if (i32 r = PlrMsgCheckCarriedItem(game, player, Id(m, 5))) return r;
  BOOL out = 0;
  return Result(ItemModeUseItemOnItem(game, player, Id(m, 1), Id(m, 5), &out), out);
}

i32 PlrMsgOnInsertIntoItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 9)) return 3;
  if (HoldsTrade(player)) return 0;
  if (i32 r = PlrMsgCheckCursorItem(game, player, Id(m, 1))) return r;
  // The receiving item may be stored or worn, but not in the belt or on the cursor.
  if (i32 r = PlrMsgCheckOwnedItem(game, player, Id(m, 5))) return r;
  // Asked after the item checks, so wrong ids still give their own code during a trade.
  if (TradesWithPlayer(game, player)) return 0;
  BOOL out = 0;
  return Result(ItemModeInsertIntoSocket(game, player, Id(m, 1), Id(m, 5), &out, 1, 1, 1, 1), out);
}

namespace {

// 0x29 and 0x2A: a reachable item into a stored one through the item mode.
using PutIntoMode = i32 (*)(KGAMEDATA*, Unit*, u32, u32, BOOL*);
// Both requests share one layout and one set of checks and differ only in the mode passed in. The
// first item may lie on the ground within reach, but the second must already be stored by the
// player.
i32 PutIntoStored(KGAMEDATA* game, Unit* player, const u8* m, i32 length, PutIntoMode mode) {
  if (!Sized(m, length, 9)) return 3;
  if (HoldsTrade(player)) return 0;
  if (i32 r = PlrMsgCheckReachableItem(game, player, Id(m, 1))) return r;
  if (i32 r = PlrMsgCheckStoredItem(game, player, Id(m, 5))) return r;
  BOOL out = 0;
  return Result(mode(game, player, Id(m, 1), Id(m, 5), &out), out);
}

}  // namespace

i32 PlrMsgOnPutIntoItem(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  return PutIntoStored(game, player, m, length, ItemModeStoreScrollInTome);
}

i32 PlrMsgOnPutIntoContainer(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  return PutIntoStored(game, player, m, length, ItemModePutIntoContainer);
}

i32 PlrMsgOnSwitchWeapons(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 1)) return 3;
  if (!game || !game->bExpansion) return 3;
  // Nothing while a skill runs or the player is dead.
  const u32 mode = player->dwMode;
  // Relies on the order of the mode values: everything from PLRMODE_ATTACK1 up blocks the switch
  // except knockback. The two death modes are named separately, so they block it wherever they
  // stand in that order.
  if (mode == PLRMODE_DEATH || mode == PLRMODE_DEAD || (mode >= PLRMODE_ATTACK1 && mode != PLRMODE_KNOCKBACK))
    return 0;
  BOOL out = 0;
  return Result(ItemModeSwitchWeaponSets(game, player, &out), out);
}

i32 PlrMsgOnBeltFromInventory(KGAMEDATA* game, Unit* player, const u8* m, i32 length) {
  if (!Sized(m, length, 5)) return 3;
  if (HoldsTrade(player)) return 0;
  const u32 id = Id(m, 1);
  if (i32 r = PlrMsgCheckStoredItem(game, player, id)) return r;
  Inventory* inv = InvOf(player);
  // The item passes through cursor mode on its way to the belt, so the cursor must be free first.
  if (INVENTORYGetCursorItem(inv)) {
    PlrMsgSendCannotUse(player);
    return 2;
  }
  Unit* item = FindItem(game, id);
  if (!item || !ITEMSIsBeltable(item)) return 2;
  if (ITEMSDataGetPage(item) != 0) return 3;
  i32 position = -1;
  // The position and the permission are settled before anything is removed, so a full belt ends
  // with 0 and an untouched inventory.
  if (!INVENTORYFindBeltPosition(inv, item, &position) || position < 0 || !Allowed(game, player, item)) return 0;
  if (item->dwMode != ITEM_MODE_STORED) return 2;
  // From here on the item is out of the grid and no refusal is possible: it must end up in the
  // belt or back on a page, or the game halts.
  if (INVENTORYRemoveItemSafe(inv, item) != item) ERROR_HALT(__LINE__);
  ITEMSDataSetNodePos(item, 0);
  ITEMSDataSetPage(item, 0xFF);
  ClientRecord* client = SUnitGetClient(player);
  // Sent while the item is still in stored mode and already off its page, before the mode below
  // changes.
  if (client) SCmdSendItemUpdate(client, player, item, 0);
  item->dwMode = ITEM_MODE_CURSOR;
  item->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  // The item becomes a belt item only once it is both placed and stored in the inventory. If the
  // belt does not take it, it goes back to a page, so it is not lost.
  if (INVENTORYPlaceInBelt(inv, item, position)) {
    ITEMSDataSetPage(item, 0xFF);
    if (!INVENTORYStoreItem(inv, item)) ERROR_HALT(__LINE__);
    item->dwMode = ITEM_MODE_BELT;
    if (client) SCmdSendItemAction14(client, player, item, 0);
  } else if (!ItemModeAutoPlaceInPage(game, player, item, 0, 0, __FILE__, __LINE__)) {
    // The position was found free: a failure here is an inconsistent inventory.
    ERROR_HALT(__LINE__);
  }
  UnitSetUpdateFlags(player, 1);
  return 0;
}
