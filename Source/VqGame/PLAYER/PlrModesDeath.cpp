/*
 * Takes a player from dying to lying dead and moves worn items, the cursor item and gold to a
 * corpse unit that can later be looted. PlrModesStartDeath applies the penalty and the killer's
 * consequences; PlrModesStartDead creates the corpse, saves the character and puts the player into
 * the dead mode. Items are taken off the player first, then rebuilt, then placed on the corpse,
 * with the ground as fallback. The owner's inventory lists its corpses by unit id and each
 * corpse's inventory holds the owner's id; PlrModesTakeCorpse relies on both when it checks the
 * looter and removes an emptied corpse.
 */
#include "VqGame/PLAYER/PlrModesDeath.h"

#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Experience.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStateCorpse = 7;
constexpr i32 kShapeShifterClass = 5;
constexpr u32 kFlagSelectable = 0x2;
constexpr u32 kFlagAttackable = 0x4;
constexpr u32 kFlagExCorpse = 0x1000;
constexpr i32 kBodyLocations = 13;
constexpr i32 kSwapLocationFirst = 11;
constexpr i32 kItemTypeReleased = 19;
constexpr u32 kItemFlagsLeaving = 0x2 | 0x2000000;
constexpr u32 kItemFlagUnequipped = 0x20;
constexpr u32 kCmdRemoved = 0x1;
constexpr u32 kCmdStored = 0x2;
constexpr u32 kCmdEquipped = 0x8;
constexpr u32 kCmdUnequipped = 0x10;
constexpr u8 kIdReleaseCursor = 0x42;
constexpr u32 kRelationLoot = 1;
constexpr u16 kEventTaken = 93;
constexpr u16 kEventKept = 23;
constexpr i32 kItemTypeGold = 4;
constexpr i64 kExactShareLimit = 0x100000;
constexpr i32 kEventAuraPulse = 8;
constexpr i32 kEventItemAura = 9;

// Accepts null, so the entry checks that use it reject a null player as well as a unit of another
// type.
bool IsPlayer(const Unit* u) { return u && u->eType == UNIT_PLAYER; }

Inventory* InventoryOf(Unit* player) {
  if (!player->pInventory) ERROR_HALT(__LINE__);
  return player->pInventory;
}

// A killer that is another player, or a monster another player owns.
bool KilledByOtherPlayer(KGAMEDATA* game, Unit* player, Unit* killer) {
  if (!killer) return false;
  if (IsPlayer(killer)) return killer != player;
  if (killer->eType != UNIT_MONSTER) return false;
  // A monster counts through its owner: one owned by a different player gives true, while one
  // owned by the victim, or by no player, gives false.
  Unit* owner = AiGeneralGetOwner(game, killer);
  return IsPlayer(owner) && owner != player;
}

void RemoveEvents(KGAMEDATA* game, Unit* unit, std::initializer_list<i32> types) {
  for (i32 type : types) EventRemoveUnitEventsOfType(game, unit, type, 0);
}

// Runs at the start of death and again on entering the dead mode. It removes the mode frame and
// mode end events too, so a caller that wants new ones must schedule them afterwards.
void ClearOnDeath(KGAMEDATA* game, Unit* player) {
  StatsSetUnitStat(player, STATS_HITPOINTS, 0, 0);
  StatsRemoveListsOnDeath(player);
  UnitClearStatesOnDeath(player, 0);
  if (ClientRecord* client = SUnitGetClient(player)) ClientSetTarget(client, nullptr);
  PathSetUnitCorpseCollision(player, 1);
  RemoveEvents(game, player, {kEventAuraPulse, kEventItemAura, SUNIT_EVENT_MODE_FRAME, SUNIT_EVENT_MODE_END});
}

void MarkDead(Unit* player) {
  if (ClientRecord* client = SUnitGetClient(player)) ClientChangeCharFlags(client, CHAR_FLAG_DIED, 1);
}

// The item leaves the player's cursor for good.
void ReleaseCursorItem(Unit* player, Unit* item) {
  Inventory* inv = InventoryOf(player);
  if (ClientRecord* client = SUnitGetClient(player)) SCmdSendUnitRef(client, kIdReleaseCursor, player);
  INVENTORYSetCursorItem(inv, nullptr);
  // The command flag and the id list entry go together with the unit's update flag here; the same
  // trio follows in UnequipForCorpse.
  ITEMSDataSetCmdFlags(item, kCmdRemoved, 1);
  INVENTORYAddItemIdToList(inv, item);
  UnitSetUpdateFlags(player, 1);
}

// An equipped item leaves the player's body for good.
void UnequipForCorpse(KGAMEDATA* game, Unit* player, Unit* item) {
  Inventory* inv = InventoryOf(player);
  // The wield update and the type 19 release both run while the item is still in its body
  // location; only then is it removed, and a failed removal halts.
  INVENTORYUpdateWieldOnRemove(inv, item);
  if (ITEMSIsA(item, kItemTypeReleased)) ItemModeReleaseType19Item(game, player, item);
  if (!INVENTORYRemoveItemSafe(inv, item)) ERROR_HALT(__LINE__);
  ITEMSDataSetFlags(item, 0x2, 0);
  ItemModeWithdrawItem(player, item, 1, 0);
  ITEMSDataSetFlags(item, kItemFlagUnequipped, 1);
  ITEMSDataSetCmdFlags(item, kCmdRemoved | kCmdUnequipped, 1);
  INVENTORYAddItemIdToList(inv, item);
  UnitSetUpdateFlags(player, 1);
}

// Last resort for an item that is already off the player: with no free square it is logged and
// removed from the game, so the caller must not touch the item afterwards.
void DropNear(KGAMEDATA* game, Unit* player, Unit* item) {
  WorldPoint at{UnitGetX(player), UnitGetY(player)};
  if (GameRoom* room = ItemsFindDropCoord(UnitGetRoom(player), &at, &at, 1, 0)) {
    ItemsDropItemAt(game, item, room, at.nX, at.nY);
    return;
  }
  LogPrintf("[PlrModesDropAllItems] no free square near player %u for item %u; the item is lost", player->dwUnitId,
            item->dwUnitId);
  SUnitRemove(game, item);
}

// The item (already off the player) rebuilt from its save form: the copy
// replaces it, which goes; when no copy can be made the item itself goes on.
Unit* Recreate(KGAMEDATA* game, Unit* item) {
  // The page is reset before copying because a worn item may carry another page, as PutOnCorpse
  // sets 0xFF for body items. Callers must go on with the returned pointer, since the original is
  // gone once a copy exists.
  ITEMSDataSetPage(item, 0);
  Unit* copy = ItemModeDuplicateItem(game, item, 0, 0);
  if (!copy) return item;
  SUnitRemove(game, item);
  return copy;
}

// The items a death takes off the player, in order: the cursor item, then
// body locations 0-12 (each must be worn in mode 1).
struct Leaving {
  Unit* item;
  i32 location;  // -1 the cursor
};
// Everything is detached before the list is returned, so the caller owns the fate of each entry
// and has to place, drop or remove it. An empty cursor and empty locations add nothing.
std::vector<Leaving> TakeLeavingItems(KGAMEDATA* game, Unit* player) {
  std::vector<Leaving> out;
  Inventory* inv = InventoryOf(player);
  if (Unit* cursor = INVENTORYGetCursorItem(inv)) {
    ReleaseCursorItem(player, cursor);
    out.push_back({cursor, -1});
  }
  for (i32 loc = 0; loc < kBodyLocations; ++loc) {
    Unit* item = INVENTORYGetItemFromBodyLoc(inv, loc);
    if (!item) continue;
    if (item->dwMode != ITEM_MODE_BODY) ERROR_HALT(__LINE__);
    UnequipForCorpse(game, player, item);
    out.push_back({item, loc});
  }
  return out;
}

// False means the item was not placed and its mode and flags were not changed here, which lets the
// caller drop it instead. A cursor item goes into page 0; a worn item goes only to the same
// location it had on the player, and only if that is still empty.
bool PutOnCorpse(KGAMEDATA* game, Unit* corpse, Unit* item, i32 location) {
  if (location < 0) {
    if (!ItemModeAutoPlaceInPage(game, corpse, item, 0, 0, __FILE__, __LINE__)) return false;
    item->dwMode = ITEM_MODE_STORED;
    ITEMSDataSetFlags(item, kItemFlagsLeaving, 0);
    ITEMSDataSetCmdFlags(item, kCmdStored, 1);
    return true;
  }
  Inventory* inv = InventoryOf(corpse);
  if (INVENTORYGetItemFromBodyLoc(inv, location) || !INVENTORYPlaceItemAtBodyLoc(inv, item, location)) return false;
  INVENTORYUpdateWieldOnEquip(inv, item);
  ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
  item->dwMode = ITEM_MODE_BODY;
  ITEMSDataSetPage(item, 0xFF);
  ITEMSDataSetCmdFlags(item, kCmdEquipped, 1);
  ITEMSDataSetFlags(item, kItemFlagsLeaving, 0);
  return true;
}

// The player's gold is set to 0 before the piles are made at the given unit. Each pile gets the
// player's id as owner, and n limits the loop to the piles reported back.
void DropGold(KGAMEDATA* game, Unit* player, Unit* at) {
  const i32 gold = StatsGetUnitStat(player, STATS_GOLD, 0);
  if (gold <= 0) return;
  PlayerSetGoldStat(player, STATS_GOLD, 0);
  Unit* piles[PLAYER_GOLD_DROP_PILES] = {};
  i32 n = 0;
  ItemsDropGold(game, at, gold, piles, &n, PLAYER_GOLD_DROP_PILES);
  for (i32 i = 0; i < n; ++i) {
    if (ITEMSGetType(piles[i]) != kItemTypeGold) ERROR_HALT(__LINE__);
    ItemsSetOwnerId(piles[i], player->dwUnitId);
  }
}

}  // namespace

void PlrModesStartDeath(KGAMEDATA* game, Unit* player, u32, Unit* killer) {
  if (!game || !IsPlayer(player)) ERROR_HALT(__LINE__);
  // Suicide is treated as a death without a killer, so no ear, announcement or arena score
  // follows.
  if (killer == player) killer = nullptr;
  // The disguise is removed for every class, but only class 5 survives by it. The return comes
  // before the penalty, and with an item on the cursor even the change to neutral is skipped.
  if (SkillsRemoveDisguiseStates(player) && player->dwClassId == kShapeShifterClass) {
    // A shape-shifter loses only the form.
    if (!INVENTORYGetCursorItem(InventoryOf(player))) PlrModesStartNeutral(game, player, PLRMODE_NEUTRAL, 0, 0);
    return;
  }
  PlayerApplyDeathPenalty(game, player, killer);
  SUnitSetMode(game, player, PLRMODE_DEATH);
  MarkDead(player);
  SUnitResetAnimation(player);
  ClearOnDeath(game, player);
  // Has to follow ClearOnDeath, which would otherwise remove the freshly scheduled frame and end
  // events.
  SUnitScheduleModeEvents(game, player);
  if (!UnitHasState(player, kStateCorpse)) player->dwFlags &= ~kFlagSelectable;
  if (killer) {
    if (KilledByOtherPlayer(game, player, killer)) ItemsDropEar(game, player);
    PlrMsgAnnounceDeath(game, player, killer);
    ArenaScoreKill(game, killer, player);
  }
  PlayerEndInteraction(game, player);
  A5Q5OnPlayerDeath(game, player);
}

void PlrModesStartDead(KGAMEDATA* game, Unit* player, u32, i32, i32) {
  if (!game || !IsPlayer(player)) ERROR_HALT(__LINE__);
  // The corpse comes before the save, so the character is saved with the items and gold already
  // taken off and, through MarkDead, with the died flag set.
  PlrModesCreateCorpse(game, player, UnitGetX(player), UnitGetY(player), UnitGetRoom(player));
  PlayerPetsOnOwnerDied(game, player);
  MarkDead(player);
  if (ClientRecord* client = SUnitGetClient(player)) PlrSaveSaveCharacter(game, player, ClientGetCharName(client), 0);
  SUnitSetMode(game, player, PLRMODE_DEAD);
  SUnitResetAnimation(player);
  ClearOnDeath(game, player);
  // Unlike the death mode, the dead mode keeps no mode events.
  SUnitRemoveModeEvents(game, player);
}

// Counting also prunes: an entry with a nonzero link value whose unit is no longer found is
// removed. Entries with link value 0 are counted without a lookup.
i32 PlrModesCountCorpses(KGAMEDATA* game, Unit* player) {
  Inventory* inv = InventoryOf(player);
  for (InvLinkNode* n = INVENTORYGetFirstCorpse(inv); n;) {
    // The next node is fetched first because the current one may be removed below.
    InvLinkNode* next = INVENTORYGetLinkNext(n);
    const u32 id = INVENTORYGetLinkUnitId(n);
    if (INVENTORYGetLinkValue(n) && !SUnitFindUnit(game, UNIT_PLAYER, id)) INVENTORYRemoveCorpse(inv, id);
    n = next;
  }
  return INVENTORYGetCorpseCount(inv);
}

Unit* PlrModesCreateCorpse(KGAMEDATA* game, Unit* player, i32 x, i32 y, GameRoom* room) {
  if (!game || !IsPlayer(player)) ERROR_HALT(__LINE__);
  // At the limit no further corpse is made; the belongings go to the ground and the caller gets
  // null, just as when the unit cannot be created.
  if (PlrModesCountCorpses(game, player) >= PLRMODES_MAX_CORPSES) {
    PlrModesDropAllItems(game, player);
    return nullptr;
  }
  GameRoom* at = RoomFindContainingPoint(room, x, y);
  if (!at) ERROR_HALT(__LINE__);
  Unit* corpse = SUnitCreate(game, UNIT_PLAYER, player->dwClassId, x, y, at, SUNIT_CREATE_PLACE, PLRMODE_DEAD, 0);
  if (!corpse) {
    LogPrintf("[PlrModesCreateCorpse] no corpse for player %u; its items go to the ground", player->dwUnitId);
    PlrModesDropAllItems(game, player);
    return nullptr;
  }
  if (corpse->dwUnitId == player->dwUnitId) ERROR_HALT(__LINE__);
  // A corpse has no upkeep of its own.
  EventRemoveAllUnitEvents(game, corpse);
  ClientRecord* client = SUnitGetClient(player);
  PlayerSetName(corpse, UnitGetPlayerData(player)->szName);
  // The corpse shares the player's client, which may be null.
  SUnitSetClient(corpse, client);
  SUnitInitSeed(corpse, &game->tSeed);
  UnitSetState(corpse, kStateCorpse, 1);
  corpse->dwFlags = (corpse->dwFlags | kFlagSelectable) & ~kFlagAttackable;
  corpse->dwFlagsEx |= kFlagExCorpse;
  const i64 lost = client ? ClientGetLostExperience(client) : 0;
  if (lost < 0) ERROR_HALT(__LINE__);
  // Three quarters of the lost experience, rounded down: 1000 gives 750. Above 1048576 the
  // division comes first and drops the remainder: 1048677 gives 10486 * 75 = 786450, where the
  // exact order would give 786507.
  const i64 kept = lost <= kExactShareLimit ? lost * 75 / 100 : lost / 100 * 75;
  StatsSetUnitStat(corpse, STATS_EXPERIENCE, static_cast<i32>(kept), 0);
  // Cleared once moved, so the next corpse does not carry the same loss again.
  if (client) ClientSetLostExperience(client, 0);
  INVENTORYAddCorpse(InventoryOf(player), corpse->dwUnitId, 0, 1);
  INVENTORYSetOwnerId(InventoryOf(corpse), static_cast<i32>(player->dwUnitId));
  for (const Leaving& l : TakeLeavingItems(game, player)) {
    Unit* item = Recreate(game, l.item);
    if (!PutOnCorpse(game, corpse, item, l.location)) {
      DropNear(game, player, item);
      continue;
    }
    // Uses the rebuilt item, whose predecessor may already be removed, and is reached only for
    // items that really lie on the corpse.
    INVENTORYAddItemIdToList(InventoryOf(corpse), item);
    UnitSetUpdateFlags(corpse, 1);
    QuestsTriggerEvent4(game, player, item);
  }
  DropGold(game, player, corpse);
  SCmdBroadcastCorpseLink(game, 1, player->dwUnitId, corpse->dwUnitId);
  return corpse;
}

void PlrModesDropAllItems(KGAMEDATA* game, Unit* player) {
  // The list is built once, so all items are off the player before the first one is dropped.
  for (const Leaving& l : TakeLeavingItems(game, player)) DropNear(game, player, Recreate(game, l.item));
  const i32 gold = StatsGetUnitStat(player, STATS_GOLD, 0);
  if (gold > 0) PlayerDropGold(game, player, player->dwUnitId, gold);
}

i32 PlrModesMayLootCorpse(KGAMEDATA* game, Unit* player, Unit* corpse) {
  if (!player || !corpse) ERROR_HALT(__LINE__);
  const u32 owner = static_cast<u32>(INVENTORYGetOwnerId(InventoryOf(corpse)));
  if (owner == player->dwUnitId) return 1;
  Unit* ownerUnit = SUnitFindUnit(game, UNIT_PLAYER, owner);
  // Someone else's corpse needs its owner present in the game and the loot relation set from the
  // owner towards this player; if the owner is not found, the answer is 0.
  return ownerUnit && PlayerListTestRelationFlags(ownerUnit, player->dwUnitId, kRelationLoot) ? 1 : 0;
}

void PlrModesTakeCorpse(KGAMEDATA* game, Unit* player, Unit* corpse) {
  if (!game || !player || !corpse || !IsPlayer(corpse)) ERROR_HALT(__LINE__);
  if (!UnitHasState(corpse, kStateCorpse) || !PlrModesMayLootCorpse(game, player, corpse)) return;
  const bool own = static_cast<u32>(INVENTORYGetOwnerId(InventoryOf(corpse))) == player->dwUnitId;
  if (own) {
    if (const i32 exp = StatsGetUnitStat(corpse, STATS_EXPERIENCE, 0)) {
      // Zeroed before it is given back, because a corpse that keeps some items can be taken from
      // again. A looter other than the owner skips this block.
      StatsSetUnitStat(corpse, STATS_EXPERIENCE, 0, 0);
      ExpGiveBack(game, player, exp);
    }
  }
  // On a zero result the corpse stays in the world and in its owner's list, and the player gets
  // the other event id.
  if (!ItemModeTakeItemsFromCorpse(game, player, corpse)) {
    SUnitSetEventId(player, kEventKept, 0);
    return;
  }
  // The owner id is read from the corpse's inventory, so the list entry must go before
  // SUnitRemove. The looter may be someone else, hence the lookup of the owner.
  if (Unit* owner = SUnitFindUnit(game, UNIT_PLAYER, static_cast<u32>(INVENTORYGetOwnerId(InventoryOf(corpse)))))
    INVENTORYRemoveCorpse(InventoryOf(owner), corpse->dwUnitId);
  if (GameRoom* room = UnitGetRoom(corpse)) DungeonAddRoomPendingEntry(room, corpse->eType, corpse->dwUnitId);
  SCmdBroadcastCorpseLink(game, 0, player->dwUnitId, corpse->dwUnitId);
  PathRecalcUnitFootprint(corpse);
  SUnitRemove(game, corpse);
  SUnitSetEventId(player, kEventTaken, 0);
}
