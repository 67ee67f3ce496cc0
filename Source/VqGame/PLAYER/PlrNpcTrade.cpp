// What a player buys from, sells to and has done by a town NPC.
#include <algorithm>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/ITEMS/ItemDurability.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/ItemStack.h"
#include "VqGame/ITEMS/ItemUse.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStatGold = 14, kStatStash = 15, kStatQuantity = 70, kStatDurability = 72, kStatMaxDurability = 73;
// FillVitals finds each maximum at the next stat id (7, 9 and 11), so a stat added to its loop
// must follow the same pairing.
constexpr i32 kStatLife = 6, kStatMana = 8, kStatStamina = 10;
// Sent when an answer names no item, and returned when a player has bought nothing yet.
constexpr u32 kNoId = 0xFFFFFFFF;
constexpr u32 kStoreWithdrawn = 0x10;
// Type 7 keeps a sold item off the shelf, and type 45 keeps a bought one from being equipped
// beside a weapon.
constexpr i32 kTypeScroll = 22, kTypeTome = 18, kTypeSeven = 7, kTypeFortyFive = 45;
constexpr u32 kArrows = ItemCode("aqv "), kBolts = ItemCode("cqv ");
constexpr i32 kRepairers[] = {154, 178, 253, 257, 511};
// Other classes get no answer to an identify request, not even a refusal.
constexpr i32 kIdentifiers[] = {244, 245, 246, 265, 520};
constexpr i32 kBodyRightHand = 4, kBodyLeftHand = 5;

template <size_t N>
bool Listed(const i32 (&list)[N], i32 v) {
  for (i32 x : list)
    if (x == v) return true;
  return false;
}

// Widened to 64 bits so that carried gold plus stash, and prices times counts, do not overflow.
i64 Gold(Unit* p) { return StatsGetUnitStat(p, kStatGold, 0); }
i64 Stash(Unit* p) { return StatsGetUnitStat(p, kStatStash, 0); }

// Sends the carried gold as it stands at the call, so any taking or giving back of gold has to be
// done first. A player without a client gets nothing.
void Answer(Unit* player, u8 kind, u8 result, u32 id) {
  if (ClientRecord* client = SUnitGetClient(player))
    SCmdSendNpcResult(client, result, static_cast<u32>(Gold(player)), id, kind);
}

// Expects a real player unit: the player data is used without a test.
QuestRecord* QuestsOf(KGAMEDATA* game, Unit* player) {
  return UnitGetPlayerData(player)->pQuestData[game->bDifficulty % NUM_DIFFICULTIES];
}

i32 Price(KGAMEDATA* game, Unit* player, Unit* npc, Unit* item, i32 mode) {
  return ITEMSGetTransactionCost(player, item, game->bDifficulty, QuestsOf(game, player),
                                 static_cast<i32>(npc->dwClassId), mode);
}

// The NPC the request names when it is the one the player talks to.
Unit* TalkingNpc(KGAMEDATA* game, Unit* player, u32 npcId) {
  Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, npcId);
  return npc && SUnitGetInteractUnit(game, player) == npc ? npc : nullptr;
}

i32 Quantity(Unit* item) { return StatsGetUnitStat(item, kStatQuantity, 0); }

// The player may be null, as when store stock is repaired; the stat is then changed without a
// message.
void SendItemStat(Unit* player, Unit* item, i32 stat) {
  if (ClientRecord* client = player ? SUnitGetClient(player) : nullptr)
    SCmdSendItemStat(client, item, 1, stat, static_cast<u32>(StatsGetUnitStat(item, stat, 0)), 0);
}

bool IsWeapon(Unit* item) {
  return item && (ITEMSIsA(item, ItemModeMeleeType()) || ITEMSIsA(item, ItemModeMissileWeaponType()));
}

// The right hand is looked at first, so with weapons in both hands that one decides in MayEquip.
Unit* WieldedWeapon(Unit* player) {
  for (i32 loc : {kBodyRightHand, kBodyLeftHand})
    if (Unit* w = INVENTORYGetItemFromBodyLoc(player->pInventory, loc); IsWeapon(w)) return w;
  return nullptr;
}

// The body locations a bought item may not go to while the player holds
// what would not go with it.
bool MayEquip(Unit* player, Unit* item) {
  Unit* weapon = WieldedWeapon(player);
  const u32 code = ITEMSGetCode(item);
  const bool quiver = code == kArrows || code == kBolts || ITEMSIsAmmunition(item);
  // Ammunition without a weapon is not worn. Bolts further need weapon class number 7 and arrows
  // number 1; other ammunition goes with any weapon.
  if (quiver && !weapon) return false;
  if (code == kBolts && weapon && ITEMSGetWeaponClassNumber(weapon) != 7) return false;
  if (code == kArrows && weapon && ITEMSGetWeaponClassNumber(weapon) != 1) return false;
  if (weapon && ITEMSIsA(item, kTypeFortyFive)) return false;
  return true;
}

// The copy on the player's cursor put where it may go; false leaves it on
// the cursor.
bool PlaceBought(KGAMEDATA* game, Unit* player, Unit* copy, bool first, bool* belt) {
  BOOL out = 0;
  // The belt comes first. A refusal is passed back through the flag, which makes the buying loop
  // stop after this copy.
  if (*belt) {
    if (ItemModePutInBelt(game, player, copy->dwUnitId, 0, 1, &out)) return true;
    *belt = false;
  }
  i32 location = 0;
  // Equips only into an empty location, so a purchase does not push out what the player wears.
  if (MayEquip(player, copy) && ItemModeFindEquipLocation(player, copy, &location, 0) &&
      !INVENTORYGetItemFromBodyLoc(player->pInventory, location) &&
      ItemModeEquipItem(game, player, copy->dwUnitId, location, 0, &out))
    return true;
  // Only the first copy may go into the inventory; further ones of a fill purchase must find a
  // belt or body place, so they do not crowd the grid.
  if (!first) return false;
  ITEMSDataSetPage(copy, 0);
  return ItemModePlaceItemInInventory(__FILE__, __LINE__, game, player, copy->dwUnitId, 0, 0, 1, 1, nullptr) != 0;
}

// One node per player id, taken from the game's memory pool and kept until NpcFreeLastBought runs.
struct LastBought {
  u32 dwPlayerId;
  u32 dwItemId;
  LastBought* pNext;
};

// Gives the address of the list head, so callers can relink it in place; null when the game has no
// proxy table.
LastBought** LastBoughtList(KGAMEDATA* game) {
  NpcProxyTable* t = NpcProxyGetTable(game);
  return t ? reinterpret_cast<LastBought**>(&t->pLastBought) : nullptr;
}

void SetLastBought(KGAMEDATA* game, Unit* player, u32 itemId) {
  LastBought** list = LastBoughtList(game);
  if (!list) return;
  // A returning buyer's node is overwritten, which keeps the list to one entry per player.
  for (LastBought* n = *list; n; n = n->pNext)
    if (n->dwPlayerId == player->dwUnitId) {
      n->dwItemId = itemId;
      return;
    }
  auto* n = static_cast<LastBought*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(LastBought)));
  n->dwPlayerId = player->dwUnitId;
  n->dwItemId = itemId;
  n->pNext = *list;
  *list = n;
}

// A missing inventory holds nothing, so callers need not test for a vendor or player without a
// store.
bool StockHolds(Inventory* inv, Unit* item) { return inv && INVENTORYIsItemInInventory(inv, item); }

// The item out of the store it lies in: withdrawn and freed once that has
// been sent, or freed at once.
void Withdraw(KGAMEDATA* game, Unit* npc, Unit* item, BOOL announce) {
  // The item leaves the grid at once on both paths, so its place is free again immediately.
  INVENTORYRemoveItem(item);
  if (!announce) {
    // Here the unit is removed right away, and callers must not use the item afterwards.
    ItemsRemoveItem(game, item);
    return;
  }
  item->dwFlags |= kStoreWithdrawn;
  // The id must be in the NPC's list and the update flag set for the withdrawal to be sent; the
  // free flag then disposes of the item.
  if (npc->pInventory) INVENTORYAddItemIdToList(npc->pInventory, item);
  UnitSetUpdateFlags(npc, 1);
  ITEMSDataSetCmdFlags(item, ITEM_CMD_FREE, 1);
}

// Sets changed to true but never back to false, so one flag can gather the outcome of several
// calls.
void RemoveStateList(Unit* unit, i32 state, bool* changed) {
  if (StatList* l = StatsGetListWithState(unit, state)) {
    StatsRemoveListFromUnit(unit, l);
    StatsFreeNonUnitList(l);
    *changed = true;
  }
  // Tested separately, as a state can still be set after its stat list is gone or without having
  // had one.
  if (UnitHasState(unit, state)) {
    UnitSetState(unit, state, 0);
    *changed = true;
  }
}

bool FillVitals(Unit* unit, bool tell) {
  bool changed = false;
  for (i32 stat : {kStatLife, kStatMana, kStatStamina}) {
    const i32 max = StatsGetUnitStat(unit, stat + 1, 0);
    // A full stat is skipped, so it causes no message and does not count as a change.
    if (StatsGetUnitStat(unit, stat, 0) >= max) continue;
    StatsSetUnitStat(unit, stat, max, 0);
    if (tell) PlrMsgSendStat(unit, stat, max, 0);
    changed = true;
  }
  return changed;
}

// Adapter for the callback of ITEMSGetRepairCost, whose context is the game.
void RepairOne(void* context, Unit* item, Unit* unit) { NpcRepairItem(static_cast<KGAMEDATA*>(context), item, unit); }

}  // namespace

u32 NpcGetLastBoughtItem(KGAMEDATA* game, Unit* player) {
  LastBought** list = LastBoughtList(game);
  for (LastBought* n = list ? *list : nullptr; n; n = n->pNext)
    if (n->dwPlayerId == player->dwUnitId) return n->dwItemId;
  return kNoId;
}

void NpcFreeLastBought(KGAMEDATA* game) {
  LastBought** list = LastBoughtList(game);
  while (list && *list) {
    // The head moves on before the node is freed, so the list stays valid and ends up empty.
    LastBought* n = *list;
    *list = n->pNext;
    MEM_POOL_FREE(game->pMemPool, n);
  }
}

BOOL NpcTakeGold(KGAMEDATA*, Unit* player, i64 amount) {
  const i64 g = Gold(player), s = Stash(player);
  // Checked before anything is written, so a refusal leaves both amounts as they were. An amount
  // of 0 succeeds, a negative one is refused.
  if (amount < 0 || g + s < amount) return 0;
  if (amount <= g) {
    PlayerSetGoldStat(player, kStatGold, static_cast<i32>(g - amount));
  } else {
    // With 300 carried, 1000 in the stash and 500 to pay, the carried gold drops to 0 and the
    // stash to 800.
    PlayerSetGoldStat(player, kStatGold, 0);
    PlayerSetGoldStat(player, kStatStash, static_cast<i32>(std::max<i64>(0, s - (amount - g))));
  }
  return 1;
}

void NpcRepairItem(KGAMEDATA* game, Unit* item, Unit* player) {
  if (!item || !ITEMSCanBeRepaired(item)) return;
  // Stacks of throwing weapons are refilled as part of a repair.
  if (ITEMSIsThrowable(item) && ITEMSIsStackable(item)) {
    StatsSetUnitStat(item, kStatQuantity, ITEMSGetMaxStack(item), 0);
    SendItemStat(player, item, kStatQuantity);
  }
  if (game) ItemModeRechargeItem(game, player, item);
  // A broken item is restored by its own routine, and the durability step below is left out for
  // it.
  if (ITEMSDataTestFlags(item, ITEMFLAG_BROKEN)) {
    ItemModeRestoreItem(game, player, item);
    return;
  }
  const i32 max = StatsGetUnitStat(item, kStatMaxDurability, 0);
  // A maximum of 0 means the item has no durability to restore.
  if (max > 0) {
    StatsSetUnitStat(item, kStatDurability, max, 0);
    SendItemStat(player, item, kStatDurability);
  }
}

void NpcOnBuyRequest(KGAMEDATA* game, Unit* player, u32 npcId, u32 itemId, u32 buffer, BOOL fill) {
  if (!game) ERROR_HALT(__LINE__);
  Unit* npc = TalkingNpc(game, player, npcId);
  if (!npc) return Answer(player, NPC_KIND_NONE, NPC_RESULT_REFUSED, kNoId);
  NpcBuyItem(game, player, npc, itemId, buffer, fill);
}

BOOL NpcBuyItem(KGAMEDATA* game, Unit* player, Unit* npc, u32 itemId, u32 buffer, BOOL fill) {
  Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
  if (!item) return Answer(player, 0, NPC_RESULT_NO_ITEM, itemId), 0;
  NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  Inventory* own = e ? NpcProxyGetPlayerStore(game, static_cast<i32>(npc->dwClassId), player) : nullptr;
  // The shared stock also counts an item on the NPC's cursor. A gamble purchase is accepted only
  // from this player's own stock, so nobody can buy from another player's.
  const bool inStore = buffer == NPC_BUFFER_STORE && npc->pInventory &&
                       (StockHolds(npc->pInventory, item) || INVENTORYGetCursorItem(npc->pInventory) == item);
  const bool inOwn = buffer == NPC_BUFFER_GAMBLE && StockHolds(own, item);
  if (!inStore && !inOwn) return Answer(player, 0, NPC_RESULT_NO_ITEM, itemId), 0;
  const i64 price = Price(game, player, npc, item, static_cast<i32>(buffer));
  const i64 total = Gold(player) + Stash(player);
  if (price > total) return Answer(player, 0, NPC_RESULT_NO_GOLD, kNoId), 0;
  // Each purchased copy passes over the cursor, so it has to be empty before any gold is taken.
  if (player->pInventory && INVENTORYGetCursorItem(player->pInventory))
    return Answer(player, 0, NPC_RESULT_NO_ITEM, kNoId), 0;
  // Buying in bulk needs an item that stays in the store; any other is a single piece and is gone
  // after one sale.
  if (!NpcIsPermanentStoreItem(game, npc, item)) fill = 0;
  // How many the gold pays for, at most the room.
  auto affordable = [&](i64 unit, i64 room) { return unit > 0 ? std::min(room, total / unit) : room; };

  if (ITEMSIsA(item, kTypeScroll)) {
    i32 room = 0;
    // A scroll goes straight into a tome with room, without a new unit. Lacking one, it is bought
    // below like any other item.
    if (Unit* tome = ItemModeFindTomeForScroll(player, item, &room); tome && room > 0) {
      // At a price of 100, with 450 gold in all and room for 20, a fill buys 4.
      const i64 count = fill ? affordable(price, room) : 1;
      if (count < 1 || !NpcTakeGold(game, player, count * price)) return Answer(player, 0, NPC_RESULT_NO_GOLD, kNoId), 0;
      ItemModeAddToTome(game, player, tome, static_cast<i32>(count));
      NpcAfterSale(game, npc, item, player, buffer);
      Answer(player, NPC_KIND_STACK, NPC_RESULT_BOUGHT, tome->dwUnitId);
      return 1;
    }
  }

  i64 unitPrice = price;
  i32 quantity = 0;
  if (fill && ITEMSAutoStacks(item)) {
    const i32 had = Quantity(item);
    // The price depends on the quantity, so the stock item is set to 1 for a moment to get the
    // price of a single piece. The old value must come back, as the vendor goes on selling this
    // very item.
    StatsSetUnitStat(item, kStatQuantity, 1, 0);
    unitPrice = Price(game, player, npc, item, ITEM_PRICE_BUY);
    StatsSetUnitStat(item, kStatQuantity, had, 0);
    i32 room = 0;
    Unit* stack = NpcFindPartialStack(game, player, item, &room);
    if (!stack) room = ITEMSGetMaxStack(item);
    const i64 count = affordable(unitPrice, room);
    // A partly filled stack is topped up by raising its quantity; no new item is made and the
    // answer names the stack.
    if (stack) {
      if (count < 1 || !NpcTakeGold(game, player, count * unitPrice))
        return Answer(player, 0, NPC_RESULT_NO_GOLD, kNoId), 0;
      NpcAfterSale(game, npc, item, player, buffer);
      StatsSetUnitStat(stack, kStatQuantity, Quantity(stack) + static_cast<i32>(count), 0);
      SendItemStat(player, stack, kStatQuantity);
      Answer(player, NPC_KIND_STACK, NPC_RESULT_BOUGHT, stack->dwUnitId);
      return 1;
    }
    quantity = static_cast<i32>(std::max<i64>(count, 1));
    unitPrice *= quantity;
  }
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  bool belt = row && row->nAutobelt && ITEMSIsBeltable(item);
  // Repeated copies are made only for items meant for the belt.
  if (!belt) fill = 0;

  for (i32 bought = 0;; ++bought) {
    if (bought >= 1 && !fill) return 1;
    // Read before the payment, so that both amounts can be put back if the copy finds no place.
    const i32 gold = static_cast<i32>(Gold(player)), stash = static_cast<i32>(Stash(player));
    // The player gets a duplicate; the store's own item stays until NpcAfterSale decides about it.
    Unit* copy = ItemModeDuplicateItem(game, item, 0, 0);
    if (!copy) {
      if (bought == 0) Answer(player, 0, NPC_RESULT_REFUSED, kNoId);
      return bought > 0;
    }
    if (fill && ITEMSIsStackable(copy)) StatsSetUnitStat(copy, kStatQuantity, quantity ? quantity : Quantity(item), 0);
    // After one success the request ends silently, as with every failure.
    if (!NpcTakeGold(game, player, unitPrice)) {
      ItemsRemoveItem(game, copy);
      if (bought == 0) Answer(player, 0, NPC_RESULT_NO_GOLD, kNoId);
      return bought > 0;
    }
    SetLastBought(game, player, copy->dwUnitId);
    // On the cursor without an announcement of its own: the client hears of
    // the place it ends in.
    copy->dwMode = ITEM_MODE_CURSOR;
    INVENTORYSetCursorItem(player->pInventory, copy);
    if (PlaceBought(game, player, copy, bought == 0, &belt)) {
      NpcAfterSale(game, npc, item, player, buffer);
      ITEMSDataSetFlags(copy, ITEM_MODE_FLAG_SENT_2, 1);
      Answer(player, NPC_KIND_NEW_ITEM, NPC_RESULT_BOUGHT, copy->dwUnitId);
      // The belt refused this copy, which ended up elsewhere, so no further one is tried.
      if (!belt) fill = 0;
      // The store item is gone unless the vendor keeps it.
      if (!SUnitFindUnit(game, UNIT_ITEM, itemId) || !(StockHolds(npc->pInventory, item) || StockHolds(own, item)))
        return 1;
      continue;
    }
    // Undoes the payment exactly, including the split between carried gold and stash.
    PlayerSetGoldStat(player, kStatGold, gold);
    PlayerSetGoldStat(player, kStatStash, stash);
    // PlaceBought leaves an unplaced copy on the cursor. It must be taken off before it is
    // removed, or the inventory would point at a unit that is gone.
    if (player->pInventory && INVENTORYGetCursorItem(player->pInventory) == copy)
      INVENTORYSetCursorItem(player->pInventory, nullptr);
    ItemsRemoveItem(game, copy);
    if (bought == 0) Answer(player, 0, NPC_RESULT_NO_ROOM, kNoId);
    // Earlier copies of a fill are kept, so the request still counts as a success and only a
    // failure of the first is answered.
    return bought > 0;
  }
}

Unit* NpcFindPartialStack(KGAMEDATA*, Unit* player, Unit* item, i32* room) {
  if (room) *room = 0;
  if (!player || !player->pInventory) return nullptr;
  for (Unit* s = INVENTORYGetFirstItem(player->pInventory); s; s = INVENTORYGetNextItem(s)) {
    // Only stored items are considered, not worn ones or those in other modes, and the bought item
    // itself is skipped.
    if (s == item || s->dwMode != ITEM_MODE_STORED || !ITEMSCanStackTogether(s, item)) continue;
    const i32 left = ITEMSGetMaxStack(s) - Quantity(s);
    // Full stacks are passed over; the first one with space is taken, not the one with the most.
    if (left <= 0) continue;
    if (room) *room = left;
    return s;
  }
  return nullptr;
}

void NpcAfterSale(KGAMEDATA* game, Unit* npc, Unit* item, Unit* player, u32 buffer) {
  NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  // A gamble item leaves the player's stock without a look at the permanent codes, so each can be
  // bought once.
  if (e && e->bPerPlayerStores && buffer == NPC_BUFFER_GAMBLE &&
      StockHolds(NpcProxyGetPlayerStore(game, static_cast<i32>(npc->dwClassId), player), item)) {
    NpcRemovePlayerStoreItem(game, item, npc, 1);
    return;
  }
  if (!NpcIsPermanentStoreItem(game, npc, item)) NpcRemoveStoreItem(game, npc, item, 1);
}

void NpcRemoveStoreItem(KGAMEDATA* game, Unit* npc, Unit* item, BOOL announce) {
  // Needs the item in the NPC's own grid, so a permanent or already withdrawn item is not touched
  // twice.
  if (!npc || !item || !StockHolds(npc->pInventory, item)) return;
  Withdraw(game, npc, item, announce);
}

void NpcRemovePlayerStoreItem(KGAMEDATA* game, Unit* item, Unit* npc, BOOL announce) {
  // Gamble stock does not lie in the NPC's inventory, so the test is only that the item is in some
  // inventory.
  if (!npc || !item || !ITEMSGetItemData(item)->node.inventory) return;
  Withdraw(game, npc, item, announce);
}

void NpcOnSellRequest(KGAMEDATA* game, Unit* player, u32 npcId, u32 itemId, u32 mode) {
  if (!game) ERROR_HALT(__LINE__);
  Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
  if (!item) return;
  Unit* npc = TalkingNpc(game, player, npcId);
  if (!npc) return Answer(player, 0, NPC_RESULT_REFUSED, kNoId);
  Inventory* inv = player->pInventory;
  // The item must lie in the player's inventory or on his cursor; knowing its id is not enough.
  if (!inv || (!INVENTORYIsItemInInventory(inv, item) && INVENTORYGetCursorItem(inv) != item))
    return Answer(player, 0, NPC_RESULT_NOT_YOURS, kNoId);
  // The mode named by the request must still be the item's mode, so an item moved in the meantime
  // is refused. Quest items cannot be sold.
  if (item->dwMode != (mode & 0xFFFF) || ITEMSGetQuest(item)) return Answer(player, 0, NPC_RESULT_REFUSED, kNoId);
  i64 pay = Price(game, player, npc, item, ITEM_PRICE_SELL);
  NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  const NpcPlayerStore* node = e ? NpcProxyGetPlayerNode(game, e, player, 0) : nullptr;
  const u32 flags = ITEMSDataGetFlags(item);
  // Decides only whether the vendor puts a copy on the shelf. An item that fails a test here is
  // still bought and paid for.
  const bool keep = !NpcIsCrackedItem(item) &&
                    !(flags & (ITEMFLAG_BROKEN | ITEMFLAG_PERSONALIZED | ITEMFLAG_ETHEREAL)) &&
                    !ITEMSIsA(item, kTypeSeven) && !ItemModeHasSocketedItems(item) &&
                    !NpcItemIsCarryOneUnique(item) && !(node && node->bGambling) &&
                    !NpcIsPermanentStoreItem(game, npc, item);
  Unit* resale = nullptr;
  if (keep) {
    resale = ItemModeDuplicateItem(game, item, 0, 0);
    // Nothing has been taken from the player at this point, so refusing needs no undoing.
    if (!resale) return Answer(player, 0, NPC_RESULT_REFUSED, kNoId);
    resale->dwMode = ITEM_MODE_CURSOR;
    const i32 page = ITEMSGetStorePage(resale);
    bool placed = false;
    if (page != 0xFF && npc->pInventory) {
      ITEMSDataSetPage(resale, static_cast<u8>(page));
      placed = ItemModePlaceItemInInventory(__FILE__, __LINE__, game, npc, resale->dwUnitId, 0, 0, 1, 0, nullptr);
      // Same overflow from page 1 to page 2 as when stock is created.
      if (!placed && page == 1) {
        ITEMSDataSetPage(resale, 2);
        placed = ItemModePlaceItemInInventory(__FILE__, __LINE__, game, npc, resale->dwUnitId, 0, 0, 1, 0, nullptr);
      }
    }
    if (!placed) {
      // A full store does not stop the sale; the item is just not offered again.
      ItemsRemoveItem(game, resale);
      resale = nullptr;
    } else {
      // Announced at once, because the player has the store open while he sells.
      NpcMarkStoreItem(game, resale, npc, 1);
      const i32 maxDur = StatsGetUnitStat(resale, kStatMaxDurability, 0);
      if (maxDur > 0) StatsSetUnitStat(resale, kStatDurability, maxDur, 0);
      if (ITEMSIsStackable(resale)) StatsSetUnitStat(resale, kStatQuantity, ITEMSGetMaxStack(resale), 0);
      // The copy has been brought to full durability and quantity, which may change its price. The
      // lower of the two is paid: 500 for the original and 450 for the copy pays 450.
      pay = std::min<i64>(pay, Price(game, player, npc, resale, ITEM_PRICE_SELL));
    }
  }
  switch (item->dwMode) {
    case ITEM_MODE_STORED:
      // A scroll or tome gives up its charges first, while the item still exists.
      if (ITEMSIsA(item, kTypeScroll) || ITEMSIsA(item, kTypeTome)) ItemModeLoseBookCharges(player, item);
      ItemModeConsumeItem(game, player, item);
      break;
    case ITEM_MODE_CURSOR:
      if (!ItemModeDropCursorItem(game, player, item)) {
        // The player keeps his item, so the vendor's copy has to go, or the item would exist
        // twice.
        if (resale) NpcRemoveStoreItem(game, npc, resale, 0);
        return Answer(player, 0, NPC_RESULT_REFUSED, kNoId);
      }
      break;
    default: {
      BOOL out = 0;
      if (item->dwMode != ITEM_MODE_BODY ||
          !ItemModeUnequipItem(game, player, INVENTORYGetItemBodyLoc(inv, item), 1, &out)) {
        // Worn items must come off first. If that fails, or the item is in another mode, the copy
        // is taken back and the request ends without an answer.
        if (resale) NpcRemoveStoreItem(game, npc, resale, 0);
        return;
      }
      ITEMSDataSetCmdFlags(item, ITEM_CMD_FREE, 1);
      break;
    }
  }
  // Gold is given only after the item has left the player, and a negative price pays nothing.
  ItemsDropGoldOverflow(player, static_cast<i32>(std::max<i64>(0, pay)));
  Answer(player, NPC_KIND_SOLD, NPC_RESULT_SOLD, itemId);
}

void NpcOnRepairRequest(KGAMEDATA* game, Unit* player, u32 npcId, u32 itemId, BOOL all) {
  if (!game) ERROR_HALT(__LINE__);
  Unit* npc = TalkingNpc(game, player, npcId);
  if (!npc || !Listed(kRepairers, static_cast<i32>(npc->dwClassId)))
    return Answer(player, 0, NPC_RESULT_REFUSED, kNoId);
  const i32 cls = static_cast<i32>(npc->dwClassId);
  if (all) {
    // The first pass has no callback and only adds up the cost. The second pass below, with
    // RepairOne, does the work once the gold is taken.
    const i64 cost = ITEMSGetRepairCost(game, player, cls, game->bDifficulty, QuestsOf(game, player), nullptr);
    // With nothing to repair the request still counts as done and costs nothing.
    if (cost == 0) return Answer(player, 0, NPC_RESULT_REPAIRED, kNoId);
    if (!NpcTakeGold(game, player, cost)) return Answer(player, 0, NPC_RESULT_NO_GOLD, kNoId);
    ITEMSGetRepairCost(game, player, cls, game->bDifficulty, QuestsOf(game, player), RepairOne);
    return Answer(player, 0, NPC_RESULT_REPAIRED, kNoId);
  }
  Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
  if (!item || !player->pInventory || !INVENTORYIsItemInInventory(player->pInventory, item) ||
      !ITEMSCanBeRepaired(item))
    return Answer(player, 0, NPC_RESULT_REFUSED, kNoId);
  const i32 d = StatsGetUnitStat(item, kStatDurability, 0), m = StatsGetUnitStat(item, kStatMaxDurability, 0);
  i32 allFull = 1;
  // One reason is enough: a throwing stack that is not full and not ethereal, a charged skill not
  // at its maximum, or lost durability. Without any, the player is refused and not charged.
  const bool needs = (ITEMSIsStackable(item) && ITEMSIsThrowable(item) && !ITEMSIsEthereal(item) &&
                      Quantity(item) < ITEMSGetMaxStack(item)) ||
                     (ITEMSHasChargedSkills(item, &allFull) && !allFull) || d < m;
  if (!needs) return Answer(player, 0, NPC_RESULT_REFUSED, kNoId);
  const i64 cost = Price(game, player, npc, item, ITEM_PRICE_REPAIR);
  if (NpcTakeGold(game, player, cost)) {
    NpcRepairItem(game, item, player);
    return Answer(player, 0, NPC_RESULT_REPAIRED, kNoId);
  }
  // What the carried gold pays for, in 1024ths of a point.
  const i64 g = Gold(player);
  // Partial repair uses only the carried gold, not the stash, and is closed to broken items.
  if (d < m && g > 0 && !ITEMSDataTestFlags(item, ITEMFLAG_BROKEN)) {
    // With a cost of 1000 for 50 lost points, per is 20480. Carried gold of 300 then buys 300 *
    // 1024 / 20480 = 15 points, so durability 10 becomes 25. All carried gold is spent, even a
    // remainder below one point.
    const u64 per = static_cast<u64>(cost) * 1024 / static_cast<u64>(m - d);
    if (per > 0 && per < static_cast<u64>(g) * 1024) {
      PlayerSetGoldStat(player, kStatGold, 0);
      const i64 now = std::min<i64>(m, d + static_cast<i64>(static_cast<u64>(g) * 1024 / per));
      StatsSetUnitStat(item, kStatDurability, static_cast<i32>(now), 0);
      SendItemStat(player, item, kStatDurability);
      return Answer(player, 0, NPC_RESULT_REPAIRED, kNoId);
    }
  }
  Answer(player, 0, NPC_RESULT_NO_GOLD, kNoId);
}

void NpcOnIdentifyAllRequest(KGAMEDATA* game, Unit* player, u32 npcId) {
  Unit* npc = TalkingNpc(game, player, npcId);
  if (!npc) return Answer(player, 0, NPC_RESULT_REFUSED, kNoId);
  if (!Listed(kIdentifiers, static_cast<i32>(npc->dwClassId))) return;
  const i32 n = INVENTORYCountUnidentifiedItems(player);
  if (n <= 0) return Answer(player, 0, NPC_RESULT_REFUSED, kNoId);
  QuestRecord* q = QuestsOf(game, player);
  // Either of the first two bits of quest 4 makes the service free; otherwise it costs 100 for
  // each item counted, 700 for seven.
  const bool free = q && (QUESTRECORDGetQuestState(q, 4, 0) || QUESTRECORDGetQuestState(q, 4, 1));
  if (!free && !NpcTakeGold(game, player, static_cast<i64>(n) * 100)) return Answer(player, 0, NPC_RESULT_NO_GOLD, kNoId);
  for (Unit* item = INVENTORYGetFirstItem(player->pInventory); item; item = INVENTORYGetNextItem(item)) {
    if (ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED)) continue;
    const u8 page = ITEMSDataGetPage(item);
    // Identifies what is worn and what is stored on page 0 or 3; items on other pages or in other
    // modes stay as they are.
    if ((item->dwMode == ITEM_MODE_STORED && (page == 0 || page == 3)) || item->dwMode == ITEM_MODE_BODY)
      ItemModeIdentifyItem(game, player, item);
  }
  Answer(player, 0, NPC_RESULT_IDENTIFIED, kNoId);
}

void NpcOnIdentifyBoughtItem(KGAMEDATA* game, Unit* player, u32 itemId) {
  Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
  // No NPC is involved and no gold is taken here; an unknown id or an identified item changes
  // nothing.
  if (item && !ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED)) ItemModeIdentifyItem(game, player, item);
}

void NpcHealPlayer(Unit* player, Unit* npc) {
  if (!player || !npc) return;
  KGAMEDATA* game = SUnitGetGame(player);
  // Heals only while this NPC is the player's interaction target, so a call for a talk that has
  // ended does nothing.
  if (!game || SUnitGetInteractUnit(game, player) != npc) return;
  bool changed = FillVitals(player, true);
  RemoveStateList(player, 2, &changed);
  RemoveStateList(player, 1, &changed);
  // The |= form runs the call even when something has changed already; a short-circuit || would
  // skip the curses.
  changed |= NpcRemoveCurses(player) != 0;
  for (Unit* pet : {PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 0), PlayerPetsGetMercenary(game, player, PET_KIND_GOLEM, 0)})
    if (pet) changed |= NpcHealPet(pet) != 0;
  // The event is set only if something was healed or removed, on the player or on a pet.
  if (changed) SUnitSetEventId(player, 0, 0);
}

BOOL NpcHealPet(Unit* pet) {
  if (!pet) return 0;
  // Pets are filled without stat messages, unlike the player.
  bool changed = FillVitals(pet, false);
  changed |= NpcRemoveCurses(pet) != 0;
  RemoveStateList(pet, 2, &changed);
  RemoveStateList(pet, 1, &changed);
  return changed;
}

BOOL NpcRemoveCurses(Unit* unit) {
  if (!unit) return 0;
  bool changed = false;
  for (i32 s = 0; s < StatesGetNumStates(); ++s)
    if (StatesIsCurse(s) && UnitHasState(unit, s)) RemoveStateList(unit, s, &changed);
  return changed;
}
