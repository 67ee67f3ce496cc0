/*
 * Moves a filler from cursor mode into the host item's own inventory, applies it to the host, then
 * looks for a rune word among the filled sockets. Copying to a new host duplicates each socketed
 * item and sends it through the same insertion, so copies meet the same checks. The checks come
 * before the move, so a refused filler stays where it was.
 */
#include "VqGame/ITEMS/ItemSocket.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"

namespace {

constexpr u8 kNodeGrid = 1;

void SetOut(BOOL* out, BOOL v) {
  if (out) *out = v;
}

}  // namespace

i32 ItemModeInsertIntoSocket(KGAMEDATA* game, Unit* player, u32 fillerId, u32 hostId, BOOL* out, BOOL announce,
                             BOOL clearCursor, BOOL hostCarried, BOOL recharge) {
  if (!game) ERROR_HALT(__LINE__);
  SetOut(out, 0);
  if (player) ItemModeCancelItemTargeting(player);
  Unit* filler = ItemModeFindItem(game, fillerId, out);
  if (!filler) return 0;
  if (filler->dwMode != ITEM_MODE_CURSOR) {
    SetOut(out, 1);
    return 0;
  }
  Unit* host = ItemModeFindItem(game, hostId, out);
  if (!host || host == filler) return 0;
  if (!ITEMSDataTestFlags(host, ITEMFLAG_IDENTIFIED)) return 0;
  if (hostCarried && host->dwMode != ITEM_MODE_STORED && host->dwMode != ITEM_MODE_BODY) return 0;
  if (!ITEMSIsSocketFiller(filler) || !ITEMSDataTestFlags(filler, ITEMFLAG_IDENTIFIED)) return 0;
  if (!ITEMSDataTestFlags(host, ITEMFLAG_SOCKETED) || !ITEMSHasInventory(host)) return 0;
  if (!host->pInventory && !INVENTORYAlloc(game->pMemPool, host)) return 0;
  // The new filler needs a free socket: with 3 sockets, a count of 2 passes and a count of 3 is
  // refused.
  if (INVENTORYGetItemCount(host->pInventory) >= (ITEMSGetSocketCount(host) & 0xFF)) return 0;
  if (player && player->pInventory && clearCursor && INVENTORYGetCursorItem(player->pInventory) == filler)
    INVENTORYSetCursorItem(player->pInventory, nullptr);
  // The cursor may already be cleared here, so a failed store halts instead of returning with the
  // filler held nowhere.
  if (!INVENTORYStoreItem(host->pInventory, filler)) ERROR_HALT(__LINE__);
  ITEMSDataSetNodePos(filler, kNodeGrid);
  filler->dwFlags &= ~ITEM_UNIT_ON_GROUND;
  ItemModeApplyItem(host, filler, 0);
  // The filler's time-of-day stats (ops 6 and 7) recomputed on the host;
  // only a player or monster holder keeps such totals, so an item host keeps
  // what the link gave it.
  StatsRefreshTimeOfDayStats(host, filler);
  filler->dwMode = ITEM_MODE_SOCKETED;
  // A word whose row has nServer set counts only in a ladder game. A finished word is announced
  // even when announce is 0.
  if (const RunesRecord* word = ITEMSGetRuneWord(host); word && (!word->nServer || game->bLadder)) {
    ITEMSApplyRuneWord(host, filler, 0);
    ItemsStartRegenTimers(game, host);
    if (recharge) ItemModeRechargeItem(game, player, host);
  } else if (!announce) {
    return 1;
  }
  ITEMSDataSetFlags(host, ITEM_MODE_FLAG_CHANGED, 1);
  ITEMSDataSetFlags(host, ITEM_MODE_FLAG_UNMET, 0);
  if (player) ItemModeAnnounce(player, host, 0);
  return 1;
}

i32 ItemModeCopySocketedItems(KGAMEDATA* game, Unit* player, Unit* oldHost, Unit* newHost, BOOL announce) {
  if (!game || !oldHost || !newHost) return 0;
  if (!ITEMSHasInventory(oldHost)) return 1;
  if (!oldHost->pInventory) return 0;
  for (Unit* s = INVENTORYGetFirstItem(oldHost->pInventory); s; s = INVENTORYGetNextItem(s)) {
    Unit* copy = ItemsDuplicateForOwner(game, s, 0);
    if (!copy) return 0;
    // The insertion refuses a filler in any other mode, so the copy poses as a cursor item;
    // clearCursor is 0, which leaves the player's real cursor alone.
    copy->dwMode = ITEM_MODE_CURSOR;
    INVENTORYSetItemStaticPos(copy, INVENTORYItemStaticX(s), INVENTORYItemStaticY(s));
    BOOL out = 0;
    // hostCarried is 1, so the new host must be stored or worn. On a failure the copies already
    // inserted stay in it.
    if (!ItemModeInsertIntoSocket(game, player, copy->dwUnitId, newHost->dwUnitId, &out, announce, 0, 1, 0)) return 0;
  }
  return 1;
}
