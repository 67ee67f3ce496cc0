#include "VqGame/ITEMS/InvMode.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u32 kUnitStoreAnnounce = 0x4, kUnitStoreWithdrawn = 0x10, kUnitCarriesItems = 0x1;
constexpr u32 kUnitPendingA = 0x400000, kUnitPendingB = 0x800000;

using Sender = void (*)(ClientRecord*, Unit*, Unit*, u32);

// A row's message puts the owner's copy of the item in one of `leaves`
// (item mode bits; 0: wherever the item is).
struct Row {
  u32 cmd;
  bool ownerOnly;
  Sender send;
  u32 leaves = 0;
};

constexpr u32 ModeBit(u32 mode) { return 1u << mode; }
constexpr u32 kToCursor = ModeBit(ITEM_MODE_CURSOR);

void Dropped(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendItemDropped(c, o, i, 0); }
void Owned22(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendOwnedItem22(c, o, i, 0); }
void Action4(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendItemAction4(c, o, i, 0); }
void Update5(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendItemUpdate(c, o, i, 0); }
void Owned6(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendOwnedItem6(c, o, i, 0); }
void Owned7(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendOwnedItem7(c, o, i, 0); }
void Owned8(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendOwnedItem8(c, o, i, 0); }
void Owned9(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendOwnedItem9(c, o, i, 0); }
void Action10(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendItemAction10(c, o, i, 0); }
void Action13(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendItemAction13(c, o, i, 0); }
void Action14(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendItemAction14(c, o, i, 0); }
void Action15(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendItemAction15(c, o, i, 0); }
void Action16(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendItemAction16(c, o, i, 0); }
void Action18(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendItemAction18(c, o, i); }
void Owned23(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendOwnedItem23(c, o, i, 0); }
void Owned17(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendOwnedItem17(c, o, i, 0); }
void Owned20(ClientRecord* c, Unit* o, Unit* i, u32) { SCmdSendOwnedItem20(c, o, i, 0); }

constexpr Row kRows[] = {
    {ITEM_CMD_PICKED_UP, true, Dropped, kToCursor},
    {ITEM_CMD_80000, true, Owned22},
    {ITEM_CMD_PLACED | ITEM_CMD_AUTO_PLACED, true, Action4},
    {ITEM_CMD_TAKEN, true, Update5, kToCursor},
    {ITEM_CMD_EQUIPPED | ITEM_CMD_AUTO_EQUIPPED, false, Owned6},
    {ITEM_CMD_IN_HAND, false, Owned7},
    {ITEM_CMD_UNEQUIPPED, false, Owned8, kToCursor},
    // The swaps move the owner's copy by where that copy is: off the body,
    // out of the page or the belt to the cursor, or from the cursor in.
    {ITEM_CMD_SWAPPED, false, Owned9, kToCursor | ModeBit(ITEM_MODE_BODY)},
    {ITEM_CMD_STACKED, true, Action10},
    {ITEM_CMD_STORED_SWAP, true, Action13, kToCursor | ModeBit(ITEM_MODE_STORED)},
    {ITEM_CMD_BELTED | ITEM_CMD_AUTO_BELTED, true, Action14},
    {ITEM_CMD_FROM_BELT, true, Action15, kToCursor},
    {ITEM_CMD_BELT_SWAP, true, Action16, kToCursor | ModeBit(ITEM_MODE_BELT)},
    {ITEM_CMD_ON_CURSOR, true, Action18, kToCursor},
    {ITEM_CMD_SWITCHED, false, Owned23},
    {ITEM_CMD_HAND_TO_PAGE, false, Owned17},
    {ITEM_CMD_EQUIP_STORED, false, Owned20},
};

constexpr u32 kClearedCommands[] = {0x2,    0x4,    0x8,     0x10,    0x20,    0x40,     0x80,
                                    0x100,  0x40000, 0x400,  0x800,   0x1000,  0x2000,   0x200,
                                    0x4000, 0x8000, 0x10000, 0x20000, 0x80000, 0x100000, 0x200000};
constexpr u32 kClearedItemFlags = ITEM_MODE_FLAG_LEAVING | ITEM_MODE_FLAG_SENT_2 | ITEM_MODE_FLAG_STACK_FULL |
                                  ITEM_MODE_FLAG_OUT_OF_ARM | ITEM_MODE_FLAG_INTO_ARM | ITEM_MODE_FLAG_CHANGED |
                                  ITEM_MODE_FLAG_RESTORED | ITEM_MODE_FLAG_SWAP_SENT;

// The unit the player talks to now, not a pending walk's target.
Unit* InteractionTarget(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER || !player->uTypeData) return nullptr;
  return SUnitGetInteractUnit(game, player);
}

void SendListed(KGAMEDATA* game, ClientRecord* client, Unit* owner, Inventory* inv) {
  for (InvDeltaNode* n = INVENTORYGetFirstDeltaNode(inv); n; n = INVENTORYGetDeltaNodeNext(n)) {
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(INVENTORYGetDeltaNodeItemId(n)));
    if (!item) continue;
    InvModeSendItemAction(client, owner, item);
    // Bit 0x1 is also the changed mark of any unit, so only an item with an
    // inventory of its own carries items.
    if (!(item->dwFlags & kUnitCarriesItems) || !item->pInventory) continue;
    for (InvDeltaNode* s = INVENTORYGetFirstDeltaNode(item->pInventory); s; s = INVENTORYGetDeltaNodeNext(s))
      if (Unit* inner = SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(INVENTORYGetDeltaNodeItemId(s))))
        InvModeSendItemAction(client, owner, inner);
  }
}

}  // namespace

bool InvModeSendItemAction(ClientRecord* client, Unit* owner, Unit* item) {
  if (!client || !owner || !item || !ITEMSGetItemData(item)) return false;
  Unit* player = ClientGetPlayerUnit(client, 0);
  const bool isOwner = player == owner;
  // Store stock is an NPC's; on a player's items these bits are other marks,
  // and a hireling's items came from a player.
  if (owner->eType != UNIT_PLAYER && MonsterGetSpecialClass(owner) == 0 &&
      (item->dwFlags & (kUnitStoreAnnounce | kUnitStoreWithdrawn))) {
    const bool gamble = !(item->dwFlags & kUnitStoreAnnounce);
    KGAMEDATA* game = player ? player->pGame : nullptr;
    if (InteractionTarget(game, player) != owner || !NpcCanSeeStoreItem(game, player, owner, item, gamble ? 1 : 0))
      return false;
    SCmdSendItemByKind(client, item, gamble ? 57 : 0);
    return true;
  }
  const u32 cmd = ITEMSDataGetCmdFlags(item);
  const u32 mode = item->dwMode < 32 ? ModeBit(item->dwMode) : 0;
  for (const Row& r : kRows) {
    if (!(cmd & r.cmd) || (r.ownerOnly && !isOwner)) continue;
    // A move that a later one of the same frame carried on (off the cursor
    // into the belt, the grid, onto the ground) is announced to the owner by
    // that later move: this one would put the owner's copy where the item no
    // longer is. Others only see it leave the body, which still holds.
    if (isOwner && r.leaves && !(r.leaves & mode)) {
      // Gone to another holder: that holder's announcement tells where it is,
      // and nothing here may place it among the owner's items.
      if (ITEMSGetItemData(item)->node.inventory != owner->pInventory) return false;
      continue;
    }
    r.send(client, owner, item, 0);
    return true;
  }
  const u32 flags = ITEMSDataGetFlags(item);
  // 0x7D names the owner, then the item, as the client reads it.
  for (const u32 flag : {ITEM_MODE_FLAG_DISABLED, ITEM_MODE_FLAG_RESTORED}) {
    if ((flags & flag) && (isOwner || item->dwMode == ITEM_MODE_BODY)) {
      SCmdSendItemPair(client, owner, item, flag, 1);
      return true;
    }
  }
  if ((flags & ITEM_MODE_FLAG_CHANGED) && item->dwMode <= ITEM_MODE_BELT && (isOwner || item->dwMode == ITEM_MODE_BODY)) {
    if (isOwner && (flags & ITEM_MODE_FLAG_SWAP_SENT)) return false;
    SCmdSendOwnedItem21(client, owner, item, 0);
    return true;
  }
  return false;
}

void InvModeSendPlayerItems(KGAMEDATA* game, Unit* owner, ClientRecord* client, Inventory* inventory) {
  if (!owner || !owner->pInventory) ERROR_HALT(__LINE__);
  Inventory* inv = inventory ? inventory : owner->pInventory;
  if (game && client) SendListed(game, client, owner, inv);
  // The special monster classes' worn items are re-checked with their holder.
  if (MonsterGetSpecialClass(owner) != 0) ItemModeRefreshItems(game, owner, 0);
}

void InvModeClearItemSendFlags(Unit* item) {
  if (!item || !ITEMSGetItemData(item)) return;
  if (item->dwMode != ITEM_MODE_ON_GROUND) item->dwFlags &= ~(kUnitStoreAnnounce | kUnitStoreWithdrawn);
  for (u32 f : kClearedCommands) ITEMSDataSetCmdFlags(item, f, 0);
  ITEMSDataSetFlags(item, kClearedItemFlags, 0);
}

void InvModeClearUnitItemUpdates(Unit* unit) {
  if (!unit || !unit->pInventory) return;
  UnitSetUpdateFlags(unit, 0);
  KGAMEDATA* game = unit->pGame;
  Inventory* inv = unit->pInventory;
  for (InvDeltaNode* n = INVENTORYGetFirstDeltaNode(inv); n; n = INVENTORYGetDeltaNodeNext(n)) {
    Unit* item = game ? SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(INVENTORYGetDeltaNodeItemId(n))) : nullptr;
    if (!item) continue;
    const u32 cmd = ITEMSDataGetCmdFlags(item);
    if ((cmd & (ITEM_CMD_UNEQUIPPED | ITEM_CMD_HAND_TO_PAGE)) ||
        ((cmd & ITEM_CMD_SWAPPED) && ITEMSDataTestFlags(item, ITEM_MODE_FLAG_OUT_OF_ARM)))
      ITEMSDataSetBodyLocation(item, 0);
    InvModeClearItemSendFlags(item);
    if ((item->dwFlags & kUnitCarriesItems) && item->pInventory) {
      UnitSetUpdateFlags(item, 0);
      for (InvDeltaNode* s = INVENTORYGetFirstDeltaNode(item->pInventory); s; s = INVENTORYGetDeltaNodeNext(s))
        InvModeClearItemSendFlags(SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(INVENTORYGetDeltaNodeItemId(s))));
      INVENTORYClearDeltaList(item->pInventory);
    }
    if (cmd & ITEM_CMD_FREE) {
      ITEMSDataSetCmdFlags(item, ITEM_CMD_FREE, 0);
      // Only an item nothing holds any more is freed.
      if (!ITEMSGetItemData(item)->node.inventory) ItemsRemoveItem(game, item);
    }
  }
  INVENTORYClearDeltaList(inv);
}

bool InvModeUnitHasPendingItems(Unit* unit) {
  if (!unit) return false;
  if (unit->dwFlags & (kUnitPendingA | kUnitPendingB)) return true;
  if (!unit->pInventory || !unit->pGame) return false;
  for (InvDeltaNode* n = INVENTORYGetFirstDeltaNode(unit->pInventory); n; n = INVENTORYGetDeltaNodeNext(n))
    if (SUnitFindUnit(unit->pGame, UNIT_ITEM, static_cast<u32>(INVENTORYGetDeltaNodeItemId(n)))) return true;
  return false;
}

void InvModeSendMonsterModifiers(ClientRecord* client, Unit* monster) {
  if (!client || !monster || monster->eType != UNIT_MONSTER || !monster->uTypeData) return;
  auto* data = static_cast<MonsterData*>(monster->uTypeData);
  if (!(data->wDataFlags & 0x1) || !data->pModifiers) return;
  const u8* mods = static_cast<const u8*>(data->pModifiers);
  const u16 values[4] = {data->wUniqueIndex, static_cast<u16>(mods[0] | (mods[1] << 8)), mods[2],
                         static_cast<u16>((data->dwTypeFlags & 0x4) ? 1 : 0)};
  SCmdSendInventoryInfo(client, monster->dwUnitId, 1, values);
}

void InvModeSendMonsterLife(ClientRecord* client, Unit* monster) {
  if (!client || !monster || monster->eType != UNIT_MONSTER || !monster->uTypeData) return;
  auto* data = static_cast<MonsterData*>(monster->uTypeData);
  const i64 life = StatsGetUnitStat(monster, STATS_HITPOINTS, 0);
  const i64 max = StatsGetUnitMaxHitPoints(monster);
  // A maximum below one point (256) counts as full.
  const i32 f = max >= 256 ? static_cast<i32>(life * 128 / max) : 128;
  StatsSetUnitStat(monster, 352, f, 0);
  u8 sent = static_cast<u8>(f > 1 ? f - 1 : f);
  if (data->dwTypeFlags & 0x100) sent |= 0x80;
  SCmdSendUnitEvent9(client, UNIT_MONSTER, monster->dwUnitId, 19, static_cast<u8>(monster->dwMode), sent);
}
