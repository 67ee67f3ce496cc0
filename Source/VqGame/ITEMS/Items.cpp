/*
 * Makes item units, rolls their base stats, copies them, puts them on the ground, lets them expire
 * and removes them. ItemsCreateItem builds a unit from ItemCreateParams: seeds first, then the
 * rolls of ItemsInitItem, then saved values over them when restoring. ItemsCreateFromSaveWithId
 * builds one from a byte record instead, and ItemsDuplicateForOwner uses that route by writing an
 * item out and reading it back. Rolls advance a seed held by the item, the owner or the caller, so
 * adding, dropping or reordering a draw changes what later draws give. Ground items carry an
 * expiry frame, which the act sweep compares with the game's frame.
 */
#include "VqGame/ITEMS/Items.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemQuality.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kGoldType = 4, kEarType = 7, kArmorType = 50, kType53 = 53;
constexpr u32 kSeedHigh = 666;
constexpr i32 kRegenEvent = 3;
constexpr u32 kCharFlagEar = 4;
constexpr i32 kMaxStack = 511;
constexpr u32 kStatListFlags = 0x40;
constexpr i32 kMaxLevel = 65;
constexpr i32 kCopyBytes = 1024;
constexpr u32 kCmdFlagFree = 0x1;
constexpr u32 kFlagExChanged = 0x4 | 0x10;
constexpr i32 kRuneWordState = 171;

ItemData* Data(Unit* item) { return ITEMSGetItemData(item); }

// The row's maximum plus stat 254, added in 64 bits so that a huge stat cannot overflow, then held
// to 0..511: 500 plus 50 gives 511.
i32 MaxStack(Unit* item) {
  const i64 v = static_cast<i64>(ITEMSGetMaxStack(item)) + StatsGetUnitStat(item, 254, 0);
  return static_cast<i32>(std::clamp<i64>(v, 0, kMaxStack));
}

i32 RollBetween(Unit* item, i32 low, i32 high) { return SeedRoll(ITEMSDataGetHRand(item), high - low) + low; }

// The current value is half the row's value plus a roll over the other half: a row of 40 gives 20
// plus a roll over 20. Both stats stop at 255, so a row of 600 starts at 255 of 255.
void Durability(Unit* item, const ItemsRecord* row) {
  const i32 m = row->nDurability;
  const i32 d = std::min<i32>(static_cast<i32>(SeedRoll(ITEMSDataGetHRand(item), m / 2)) + m / 2, 255);
  StatsSetUnitStat(item, STATS_DURABILITY, d, 0);
  StatsSetUnitStat(item, STATS_MAXDURABILITY, std::min(m, 255), 0);
}

// The roll is drawn even when the params name a quantity, so the item's seed moves on the same way
// in both cases. The result is at least 1.
void Quantity(Unit* item, ItemCreateParams* params, i32 low, i32 high) {
  i32 q = RollBetween(item, low, high);
  if (params && params->nQuantity > 0) q = params->nQuantity;
  StatsSetUnitStat(item, STATS_QUANTITY, std::max(q, 1), 0);
}

// The personal list of the item (stat lists with flag 0x40), made when missing.
StatList* PropertyList(Unit* item) {
  if (StatList* l = StatsGetListWithFlag(item, kStatListFlags)) return l;
  StatList* l =
      StatsAllocList(UnitGetMemoryPool(item), kStatListFlags, 0, UNIT_ITEM, item->dwUnitId, __FILE__, __LINE__);
  StatsListLinkToUnit(item, l, 1);
  return l;
}

// exchange returns the old value in one step, so of several threads that arrive together just one
// writes the line.
void LogOnce(std::atomic<bool>& flag, const char* what, i32 value) {
  if (!flag.exchange(true)) LogPrintf("%s %d", what, value);
}

// Takes the item out of one player's inventory or off his cursor, so that neither keeps a pointer
// to a unit about to be removed. Players who do not hold it are left unchanged.
i32 PlayerCallbackDetach(KGAMEDATA*, Unit* player, void* argument) {
  Unit* item = static_cast<Unit*>(argument);
  Inventory* inv = player->pInventory;
  if (!inv) return 0;
  if (INVENTORYIsItemInInventory(inv, item)) INVENTORYRemoveItemSafe(inv, item);
  else if (INVENTORYGetCursorItem(inv) == item) INVENTORYSetCursorItem(inv, nullptr);
  return 0;
}

void DetachFromPlayers(KGAMEDATA* game, Unit* item) { GameForEachPlayer(game, PlayerCallbackDetach, item); }

// The far edges lie outside: a room at 100 with size 40 holds 100 to 139, and 140 is refused.
bool SquareInRoom(const GameRoom* room, i32 x, i32 y) {
  const RoomCoords& c = room->tRoomCoords;
  return x >= c.nGameX && x < c.nGameX + c.nSizeGameX && y >= c.nGameY && y < c.nGameY + c.nSizeGameY;
}

// The eligible rows of one range for the level, one picked with the seed.
i32 PickFromRange(const ItemsRecord* first, i32 count, i32 base, i32 level, SeedRecord* seed, KGAMEDATA* game,
                  i32 wantedType, bool allowType40) {
  // The list is per thread, so picks on different threads do not overwrite each other. Once 1023
  // rows are collected the loop ends and later rows cannot be picked.
  constexpr i32 kMost = 1023;
  static thread_local i32 rows[kMost];
  i32 n = 0;
  for (i32 i = 0; i < count && n < kMost; ++i) {
    const ItemsRecord* r = &first[i];
    if (!allowType40 && r->nType == 40) continue;
    if (game && !game->bExpansion && r->nVersion >= 100) continue;
    // This test may draw from the seed, so it comes after the two filters above: a row they shut
    // out uses up no draw. The order of the rows therefore matters for a given seed.
    if (!ItemsIsClassEligible(base + i, level, seed, 0, wantedType)) continue;
    rows[n++] = base + i;
  }
  if (n == 0) return -1;
  // A count with a single bit set, such as 8, takes the mask roll; others, such as 6, take the
  // general one. The remainder below keeps the index inside the list for both.
  const u32 r = (n & (n - 1)) == 0 ? SeedRandomMask(seed, n) : SeedRoll(seed, n);
  return rows[r % static_cast<u32>(n)];
}

}  // namespace

u16 ItemsGetGameFormat(KGAMEDATA* game) { return game && game->bExpansion ? 101 : 2; }

// ---------------------------------------------------------------------------
// The unit

void ItemsInitItemUnit(Unit* unit, KGAMEDATA* game, u32 id, GameRoom*) {
  unit->dwUnitId = id;
  unit->dwFlags &= ~0x8u;
  unit->dwFlags |= 0x2u;
  ITEMSDataSetFlags(unit, ITEMFLAG_IDENTIFIED, 1);
  if (!unit->pStatList) StatsAllocUnitList(unit, 0, nullptr, nullptr, __FILE__, __LINE__);
  // The quest column counts from 1, with 0 for no quest, while the notification counts from 0:
  // column 3 is sent as 2.
  if (const ItemsRecord* row = DataTablesGetItemsRecord(static_cast<i32>(unit->dwClassId)); row && row->nQuest)
    QuestsNotifySpecialUnit(game, unit, row->nQuest - 1);
  EventFreeUnitEvents(game, unit);
}

void ItemsFreeItemUnit(KGAMEDATA* game, Unit* item) {
  // The items inside go before the inventory that lists them, and the pointer is cleared so that
  // nothing later reaches freed memory. The unit's events are freed in both cases.
  if (item->pInventory) {
    SUnitRemoveInventoryItems(game, item);
    INVENTORYFree(item->pInventory);
    item->pInventory = nullptr;
  }
  EventFreeUnitEvents(game, item);
}

void ItemsStartRegenTimers(KGAMEDATA* game, Unit* item) {
  if (!game || !item) return;
  for (const i32 stat : {STATS_ITEM_REPLENISH_DURABILITY, STATS_ITEM_REPLENISH_QUANTITY}) {
    // Both stats share one event type, so an item has one pending timer at most from here. That
    // makes it harmless to call this again after each change of durability or quantity.
    const i32 v = StatsGetUnitStat(item, stat, 0);
    // No frame (0) means none is scheduled yet.
    if (v <= 0 || EventGetNextFrameOfType(item, kRegenEvent) > 0) continue;
    // A higher stat means a shorter wait: 10 gives 251 frames, 100 gives 26. Above 2500 the
    // division yields 0, and the added 1 still puts the event in a later frame.
    EventAddToUnit(game, item, kRegenEvent, game->nFrame + 2500 / v + 1, 0, 0);
  }
}

// ---------------------------------------------------------------------------
// Creation

i32 ItemsInitItem(KGAMEDATA* game, Unit* item, ItemCreateParams* params, BOOL withQuality) {
  // Sets the base stats from the item's row. The first matching kind wins, so ammunition is
  // handled before the weapon and general stack cases can see it. Returns 0 without a row, on
  // which ItemsCreateItem removes the unit; otherwise the quality step decides the result when it
  // runs.
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) return 0;
  const i32 level = params ? std::max(1, params->nItemLevel) : 1;
  if (ITEMSIsA(item, kGoldType)) {
    // A level from a stat or a row may be huge: the roll's range and the sum
    // are taken in 64 bits and held to what an amount can hold.
    i32 amount = 1;
    if (params) {
      // At level 10 this is a roll over 50 with 10 added, so the amount grows with the level at
      // both ends.
      const i32 range = static_cast<i32>(std::min<i64>(5LL * level, INT32_MAX));
      const i64 rolled = static_cast<i64>(SeedRoll(ITEMSDataGetHRand(item), range)) + level;
      amount = static_cast<i32>(std::clamp<i64>(rolled, 1, INT32_MAX));
    }
    if (params && params->nQuantity > 0) amount = params->nQuantity;
    StatsSetUnitStat(item, STATS_GOLD, std::max(amount, 0), 0);
  } else if (ITEMSIsAmmunition(item)) {
    Quantity(item, params, row->nMinstack, MaxStack(item));
  } else if (ITEMSIsA(item, kArmorType)) {
    StatsSetUnitStat(item, STATS_TOBLOCK, row->nBlock, 0);
    StatsSetUnitStat(item, STATS_VELOCITY, -row->nSpeed, 0);
    Durability(item, row);
    // The added 1 makes the range count both ends: armour from 10 to 12 is a range of 3.
    StatsSetUnitStat(item, STATS_ARMORCLASS,
                     row->nMinac + static_cast<i32>(SeedRoll(ITEMSDataGetHRand(item), row->nMaxac - row->nMinac + 1)),
                     0);
  } else if (ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    if (ITEMSIsStackable(item)) {
      i32 q = RollBetween(item, row->nMinstack, MaxStack(item));
      if (params && params->nQuantity > 0) q = params->nQuantity;
      // This comes after the params' quantity, so an item that already counts as magic or better
      // gets 1 whatever was asked for.
      if (ITEMSIsMagicOrBetter(item)) q = 1;
      StatsSetUnitStat(item, STATS_QUANTITY, std::max(q, 1), 0);
    }
    Durability(item, row);
    if (row->nMaxdam) StatsSetUnitStat(item, STATS_MAXDAMAGE, row->nMaxdam, 0);
    if (row->nMindam) StatsSetUnitStat(item, STATS_MINDAMAGE, row->nMindam, 0);
    if (row->nX2handmindam) StatsSetUnitStat(item, STATS_SECONDARY_MINDAMAGE, row->nX2handmindam, 0);
    if (row->nX2handmaxdam) StatsSetUnitStat(item, STATS_SECONDARY_MAXDAMAGE, row->nX2handmaxdam, 0);
    // The maximum decides for the pair: when it is set, a minimum of 0 is written as well.
    if (row->nMaxmisdam) {
      StatsSetUnitStat(item, STATS_THROW_MINDAMAGE, row->nMinmisdam, 0);
      StatsSetUnitStat(item, STATS_THROW_MAXDAMAGE, row->nMaxmisdam, 0);
    }
    StatsSetUnitStat(item, STATS_ATTACK_RATE, -row->nSpeed, 0);
  } else if (ITEMSIsStackable(item)) {
    const i32 low = row->nMinstack, high = MaxStack(item), s = row->nSpawnstack;
    // The spawn stack is the upper bound when it is set and not below the minimum: with 1, 50 and
    // a spawn stack of 20 it is 20. Otherwise the larger of the two bounds serves, so the range
    // cannot turn negative.
    const i32 upper = s >= low && s != 0 ? s : std::max(low, high);
    i32 q = RollBetween(item, low, upper);
    if (params && params->nQuantity > 0) q = params->nQuantity;
    if (ITEMSIsMagicOrBetter(item) || q < 1) q = 1;
    StatsSetUnitStat(item, STATS_QUANTITY, q, 0);
  }
  if (ITEMSGetType(item) == 11) ITEMSRollType11Variant(item);
  if (const i32 n = ITEMSGetVarInvGfx(item); n > 0)
    ITEMSDataSetInvGfxVariant(item, static_cast<u8>(SeedRollRange(ITEMSDataGetHRand(item), 0, n)));
  if (!withQuality || !params) return 1;
  const i32 result = ItemsInitQuality(game, item, params);
  // Such a quest item remembers the difficulty it was made in. ItemsFindByCode compares that stat
  // with the game's difficulty before it accepts the item.
  if (row->nQuest && row->nQuestdiffcheck) {
    StatsListSetStat(PropertyList(item), STATS_QUEST_ITEM_DIFFICULTY, game->bDifficulty, 0);
    ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
  }
  return result;
}

// Returns null for an unknown row, for an expansion row in a game without the expansion, and when
// the item cannot be filled; in the last case the unit is removed again, so no half-made item
// remains. A unit that cannot be created at all halts. The params are changed: the level is raised
// to at least 1.
Unit* ItemsCreateItem(KGAMEDATA* game, ItemCreateParams* params, BOOL keepSeeds) {
  if (!game || !params) ERROR_HALT(__LINE__);
  const ItemsRecord* row = DataTablesGetItemsRecord(params->nClassId);
  if (!row || (!game->bExpansion && row->nVersion >= 100)) return nullptr;
  Unit* item = SUnitCreate(game, UNIT_ITEM, params->nClassId, params->nX, params->nY, params->hRoom,
                           params->wCreateFlags, static_cast<u32>(params->nMode), 0);
  if (!item) ERROR_HALT(__LINE__);
  ItemData* d = Data(item);
  d->flags |= ITEMFLAG_NEVER_STORED;
  ITEMSDataSetVersion(item, params->wItemFormat);
  // The seeds are set before ItemsInitItem rolls anything; set later, they would not govern the
  // base stats.
  if (keepSeeds || params->bRestore) {
    item->dwInitSeed = params->nUnitSeed;
    SeedSet(&item->tSeed, params->nUnitSeed, kSeedHigh);
    d->startSeed = params->nItemSeed;
    SeedSet(&d->seed, params->nItemSeed, kSeedHigh);
  }
  params->nItemLevel = std::max(1, params->nItemLevel);
  ITEMSDataSetLevelId(item, params->nItemLevel);
  if (!params->bRestore) d->flags |= ITEMFLAG_NEW;
  // 0xFF marks an item that lies on no inventory page yet; ItemsPlaceOnGround writes the same
  // value.
  ITEMSDataSetPage(item, 0xFF);
  if (!ItemsInitItem(game, item, params, 1)) {
    SUnitRemove(game, item);
    return nullptr;
  }
  if (params->bRestore) {
    const u32 keep = ITEMFLAG_IDENTIFIED | ITEMFLAG_NOT_PLAIN;
    // Bits named in keep come from the saved flags, and the other bits stay as creation set them.
    // The masks further down work the same way.
    d->flags = (d->flags & ~keep) | (params->dwItemFlags & keep);
    // Asked before the saved socket bit is copied below, since after that copy the new item would
    // look socketed too and the difference would be lost.
    const bool wasSocketed = (params->dwItemFlags & ITEMFLAG_SOCKETED) && !(d->flags & ITEMFLAG_SOCKETED);
    const i32 m = params->wItemFormat == 0 && ITEMSGetType(item) != 3 && wasSocketed ? ITEMSGetMaxSockets(item) : 0;
    // The count comes from the start seed, not from a fresh roll, so one item gets the same count
    // each time: a maximum of 3 and a seed of 7 give 2 sockets.
    if (m > 0) ITEMSRestoreSocketCount(item, static_cast<i32>(d->startSeed % static_cast<u32>(m)) + 1);
    const u32 copied = ITEMFLAG_SOCKETED | ITEMFLAG_BROKEN | 0x20000;
    d->flags = (d->flags & ~copied) | (params->dwItemFlags & copied);
    if (ITEMSIsA(item, kGoldType)) StatsSetUnitStat(item, STATS_GOLD, std::max(params->nStoredQuantity, 0), 0);
    else StatsSetUnitStat(item, STATS_QUANTITY, params->nStoredQuantity, 0);
    ITEMSSetFileIndex(item, params->nFileIndex);
    // The maximum is capped first and then limits the current value: 300 of 400 becomes 255 of
    // 255, and 30 of 20 becomes 20 of 20.
    const u32 maxDur = std::min<u32>(params->nMaxDurability, 255);
    StatsSetUnitStat(item, STATS_MAXDURABILITY, static_cast<i32>(maxDur), 0);
    StatsSetUnitStat(item, STATS_DURABILITY, static_cast<i32>(std::min(params->nDurability, maxDur)), 0);
  }
  if (ITEMSGetType(item) == kEarType) {
    if (params->bRestore) {
      ITEMSDataSetPlayerName(item, params->szName);
      ITEMSDataSetNameLevel(item, params->nEarLevel);
      d->flags = (d->flags & ~ITEMFLAG_HAS_EAR_FLAG) | (params->dwItemFlags & ITEMFLAG_HAS_EAR_FLAG);
    } else {
      Unit* p = params->hSource;
      // A new ear takes its name and level from a player, so without one the item is removed and
      // null returned. For a new personalized item the same lack halts instead.
      if (!p || p->eType != UNIT_PLAYER) {
        SUnitRemove(game, item);
        return nullptr;
      }
      ITEMSDataSetPlayerName(item, UnitGetPlayerData(p)->szName);
      ITEMSDataSetNameLevel(item, static_cast<u8>(std::clamp(StatsGetUnitStat(p, STATS_LEVEL, 0), 0, 255)));
      if (ClientRecord* c = SUnitGetClient(p))
        if (ClientTestCharFlags(c, kCharFlagEar)) d->flags |= ITEMFLAG_HAS_EAR_FLAG;
    }
  }
  if (d->flags & ITEMFLAG_PERSONALIZED) {
    if (params->bRestore) {
      ITEMSDataSetPlayerName(item, params->szName);
    } else {
      Unit* p = params->hSource;
      if (!p || p->eType != UNIT_PLAYER) ERROR_HALT(__LINE__);
      ITEMSDataSetPlayerName(item, UnitGetPlayerData(p)->szName);
    }
  }
  // The timers come last, because their frames are derived from stats that the steps above roll or
  // restore.
  ItemsStartRegenTimers(game, item);
  return item;
}

// A short form of ItemsCreateItem for callers without a params record. No room or coordinates are
// given, so those fields stay zero. The two seeds take effect only with keepSeeds, and the
// finished item is marked identified.
Unit* ItemsCreateBasic(Unit* source, i32 classId, KGAMEDATA* game, u32 mode, i32 quality, BOOL noSockets,
                       BOOL noEthereal, i32 level, BOOL keepSeeds, u32 unitSeed, u32 itemSeed) {
  ItemCreateParams p{};
  p.hSource = source;
  p.hGame = game;
  p.nClassId = classId;
  p.nMode = static_cast<i32>(mode);
  p.wCreateFlags = SUNIT_CREATE_PLACE;
  p.wItemFormat = ItemsGetGameFormat(game);
  p.nQuality = quality;
  p.nItemLevel = std::max(1, level);
  p.nUnitSeed = unitSeed;
  p.nItemSeed = itemSeed;
  if (noSockets) p.dwCreateFlags |= ITEM_CREATE_NO_SOCKETS;
  if (noEthereal) p.dwCreateFlags |= ITEM_CREATE_NEVER_ETHEREAL;
  Unit* item = ItemsCreateItem(game, &p, keepSeeds);
  if (item) ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
  return item;
}

Unit* ItemsCreateFromSave(KGAMEDATA* game, GameRoom* room, const u8* buffer, i32 size, i32 saveForm, i32* used) {
  return ItemsCreateFromSaveWithId(game, room, buffer, size, saveForm, used, 0);
}

// The record is checked in two passes: the summary gives class, mode and square, which must be
// sound before a unit is made, and then the full reader fills that unit. used is set to 0 first,
// so a refused record reports no bytes taken.
Unit* ItemsCreateFromSaveWithId(KGAMEDATA* game, GameRoom* room, const u8* buffer, i32 size, i32 saveForm, i32* used,
                                u32 id) {
  if (used) *used = 0;
  if (!game || !buffer || size <= 0) return nullptr;
  ItemStreamSummary s{};
  if (!ITEMSReadSummary(buffer, size, saveForm, &s, ITEM_RECORD_VERSION)) {
    LogPrintf("Item record of %d bytes refused: its start cannot be read", size);
    return nullptr;
  }
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  // The class comes from the record and is about to serve as a row index, so both ends of the
  // table are checked.
  if (s.nItemIndex < 0 || !items || s.nItemIndex >= items->nSize) {
    LogPrintf("Item record refused: class %d is not an item row", s.nItemIndex);
    return nullptr;
  }
  if (s.nMode == ITEM_MODE_DROPPING || s.nMode > ITEM_MODE_SOCKETED) {
    LogPrintf("Item record refused: mode %u", s.nMode);
    return nullptr;
  }
  // A ground item is placed at its square, which must lie in the room.
  const bool ground = s.nMode == ITEM_MODE_ON_GROUND;
  if (ground && room && !SquareInRoom(room, s.wX, s.wY)) {
    LogPrintf("Item record refused: square %u %u lies outside the room", s.wX, s.wY);
    return nullptr;
  }
  // A ground item with a room is placed in the world at creation. One of another mode, or without
  // a room, enters the store below instead. An id of 0 asks for no particular id, which is how
  // ItemsCreateFromSave calls this.
  const u32 flags = (ground && room ? u32{SUNIT_CREATE_PLACE} : 0u) | (id ? u32{SUNIT_CREATE_KEEP_ITEM_ID} : 0u);
  Unit* item = SUnitCreate(game, UNIT_ITEM, s.nItemIndex, s.wX, s.wY, ground ? room : nullptr, flags, s.nMode, id);
  if (!item) return nullptr;
  if (!ground || !room) SUnitEnterStore(game, item);
  i32 error = 0, sockets = 0;
  const i32 n = ITEMSReadFromSave(item, buffer, size, saveForm, &sockets, ITEM_RECORD_VERSION, &error);
  // The reader reports the bytes it took; a count above size means it went past the record. The
  // unit exists by now, so it has to be removed.
  if (error || n <= 0 || n > size) {
    LogPrintf("Item record of class %d refused by the reader", s.nItemIndex);
    SUnitRemove(game, item);
    return nullptr;
  }
  ITEMSDataSetFlags(item, ITEMFLAG_NEVER_STORED, 1);
  ITEMSDataSetFlags(item, ITEMFLAG_NEW, 0);
  ItemsStartRegenTimers(game, item);
  // The count lets a caller step to the next record in the same buffer, as ItemsDuplicateForOwner
  // does for socketed items.
  if (used) *used = n;
  return item;
}

// Takes down an existing item so that it can be made again; bRestore is not set here. pSeedSource
// points into the item's own data, so the item must outlive the params. A negative gold amount or
// quantity halts.
void ItemsFillCreateParamsFromItem(KGAMEDATA* game, ItemCreateParams* p, Unit* item) {
  ItemData* d = Data(item);
  if (!game || !p || !d) ERROR_HALT(__LINE__);
  *p = ItemCreateParams{};
  p->hGame = game;
  p->wItemFormat = d->version;
  p->nItemLevel = ITEMSDataGetLevelId(item);
  p->nClassId = static_cast<i32>(item->dwClassId);
  p->nMode = static_cast<i32>(item->dwMode);
  p->nQuality = d->quality;
  p->nX = UnitGetX(item);
  p->nY = UnitGetY(item);
  p->hRoom = UnitGetRoom(item);
  const i32 q = ITEMSIsA(item, kGoldType) ? StatsGetUnitStat(item, STATS_GOLD, 0) : StatsGetUnitStat(item, STATS_QUANTITY, 0);
  if (q < 0) ERROR_HALT(__LINE__);
  p->nStoredQuantity = q;
  p->pSeedSource = &d->seed;
  p->wCreateFlags = SUNIT_CREATE_PLACE;
  p->nUnitSeed = item->dwInitSeed;
  p->nItemSeed = d->startSeed;
  p->nFileIndex = d->fileIndex;
  p->dwItemFlags = d->flags;
  p->nDurability = static_cast<u32>(std::max(0, StatsGetUnitStat(item, STATS_DURABILITY, 0)));
  p->nMaxDurability = static_cast<u32>(std::max(0, StatsGetUnitBaseStat(item, STATS_MAXDURABILITY, 0)));
  p->nEarLevel = d->nameLevel;
  // The last byte is left out of the copy and stays zero from the reset above, so the name is
  // ended even when it fills the field.
  if (ITEMSGetType(item) == kEarType || (d->flags & ITEMFLAG_PERSONALIZED))
    std::memcpy(p->szName, d->personalName, sizeof(p->szName) - 1);
}

BOOL ItemsIsClassEligible(i32 row, i32 level, SeedRecord* seed, BOOL skipRarity, i32 wantedType) {
  const ItemsRecord* r = DataTablesGetItemsRecord(row);
  if (!r) return 0;
  level = std::max(level, 1);
  if (!r->nSpawnable || r->nQuest || r->nLevel > level) return 0;
  if (!skipRarity) {
    // A positive d lets the row through on a roll of 0: with 3 that is one value of three. At 0 or
    // below the row passes without a draw.
    const i32 d = r->nRarity - DungeonGetActFromLevelId(level);
    if (d > 0 && SeedRoll(seed, d) != 0) return 0;
  }
  // The wanted type is tested after the rarity roll, so the draws are the same whichever type is
  // asked for. A negative type accepts every type.
  return wantedType < 0 || r->nType == wantedType ? 1 : 0;
}

i32 ItemsPickArmorClass(i32 level, SeedRecord* seed, KGAMEDATA* game) {
  const ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
  if (!d || !d->ptArmor) return -1;
  // The pointer difference is the place of the armour rows in the whole item table, so the pick
  // returns an index valid for that table and not for the armour part.
  return PickFromRange(d->ptArmor, d->nArmor, static_cast<i32>(d->ptArmor - d->ptItemStats), level, seed, game, -1,
                       true);
}

i32 ItemsPickWeaponClass(i32 level, SeedRecord* seed, KGAMEDATA* game) {
  const ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
  if (!d || !d->ptWeapons) return -1;
  return PickFromRange(d->ptWeapons, d->nWeapons, static_cast<i32>(d->ptWeapons - d->ptItemStats), level, seed,
                       game, -1, true);
}

i32 ItemsPickMiscClass(i32 level, SeedRecord* seed, KGAMEDATA* game, BOOL allowType40) {
  const ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
  if (!d || !d->ptMisc) return -1;
  return PickFromRange(d->ptMisc, d->nMisc, static_cast<i32>(d->ptMisc - d->ptItemStats), level, seed, game, -1,
                       allowType40 != 0);
}

i32 ItemsPickRandomClass(i32 level, SeedRecord* seed, KGAMEDATA* game, BOOL allowType40) {
  // A level past the pick's range counts as its top (it halted).
  static std::atomic<bool> logged{false};
  if (level > kMaxLevel) {
    LogOnce(logged, "Random item pick at a level above 65 counts as 65:", level);
    level = kMaxLevel;
  }
  // -2 means the gold row has not been looked up yet, which keeps it apart from a failed lookup.
  // Two threads may both do the first lookup, but they store the same result.
  static std::atomic<i32> goldRow{-2};
  i32 gold = goldRow.load();
  if (gold == -2) {
    gold = DataTablesGetItemsIndexFromCode(ItemCode("gld "));
    goldRow.store(gold);
  }
  const i32 r = SeedRollRange(seed, 0, 100);
  // The shares shift with the level while the weapon share ends at 80 for levels 0 to 65. At level
  // 20 gold lies below 45, armour below 60, weapons below 80 and the rest is misc. At 65 the gold
  // share is empty, armour ends at 37, and a higher level would make the gold bound negative.
  const i32 goldEnd = kMaxLevel - level;
  const i32 armourEnd = goldEnd + level / 2 + 5;
  const i32 weaponEnd = armourEnd + (level + 1) / 2 + 10;
  if (r < goldEnd) return gold >= 0 ? gold : -1;
  if (r < armourEnd) return ItemsPickArmorClass(level, seed, game);
  if (r < weaponEnd) return ItemsPickWeaponClass(level, seed, game);
  return ItemsPickMiscClass(level, seed, game, allowType40);
}

// ---------------------------------------------------------------------------
// In the world

void ItemsPlaceOnGround(KGAMEDATA* game, BOOL announce, Unit* item, GameRoom* room, i32 x, i32 y) {
  // A missing room leaves the item as it was. Otherwise position, footprint and room list are set
  // before the mode, and the expiry is counted afresh from the current frame, so an item dropped
  // again gets its full time.
  if (!game || !item || !room) return;
  UnitSetStaticPosition(item, room, x, y);
  UnitSetFootprint(item, room, x, y);
  UnitAddToRoom(item, room);
  item->dwFlags |= ITEM_UNIT_FLAGS_GROUND;
  UnitSetMode(item, ITEM_MODE_ON_GROUND);
  ITEMSDataSetPage(item, 0xFF);
  item->dwFlags |= ITEM_UNIT_FLAG_GROUND_LIST;
  ItemsSetGroundExpiry(item, ItemsGetGroundExpiry(game, item));
  if (announce) QuestsTriggerEvent5(game, nullptr, item);
}

// Returns a frame number, not a duration: a magic item dropped at frame 1000 gets 31000. 0 stands
// for no expiry and is given to quest items. Quality is tested before kind, and a gold pile above
// 10000 lasts three times as long as a smaller one.
u32 ItemsGetGroundExpiry(KGAMEDATA* game, Unit* item) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!game || !row || row->nQuest) return 0;
  const u32 now = static_cast<u32>(game->nFrame);
  const i32 q = ITEMSGetQuality(item);
  if (q == ITEM_QUALITY_MAGIC) return now + 30000;
  if (q >= ITEM_QUALITY_SET && q <= ITEM_QUALITY_TEMPERED) return now + 45000;
  if (ITEMSIsA(item, kGoldType)) return now + (StatsGetUnitStat(item, STATS_GOLD, 0) > 10000 ? 45000 : 15000);
  return now + (ITEMSGetType(item) == kType53 ? 30000 : 15000);
}

void ItemsSetGroundExpiry(Unit* item, u32 frame) {
  if (ItemData* d = ITEMSGetItemData(item)) d->groundExpiry = frame;
}

void ItemsExpireGroundItems(KGAMEDATA* game, u32 act) {
  if (!game || act >= GAME_ACTS || !game->apActs[act]) return;
  const u32 now = static_cast<u32>(game->nFrame);
  for (GameRoom* room = ActGetFirstRoom(game->apActs[act]); room; room = room->ptNextInAct) {
    Unit* u = *DungeonGetRoomUnitList(room);
    while (u) {
      // The next unit is read first, because removing this one takes it out of the list being
      // walked.
      Unit* next = u->ptRoomNext;
      ItemData* d = u->eType == UNIT_ITEM ? ITEMSGetItemData(u) : nullptr;
      // An expiry of 0 is skipped, and an item is due in the very frame it names.
      if (d && d->groundExpiry && d->groundExpiry <= now) {
        // The entry is made from the id while the unit still exists. Footprint and room link go
        // next, so the room holds no trace of the unit when it is removed.
        DungeonAddRoomPendingEntry(room, UNIT_ITEM, u->dwUnitId);
        UnitClearFootprint(u);
        UnitRemoveFromRoom(u);
        u->dwFlags &= ~0x2u;
        ItemsRemoveItem(game, u);
      }
      u = next;
    }
  }
}

void ItemsRemoveItem(KGAMEDATA* game, Unit* item) {
  if (!game || !item) return;
  // Players let go of the item first; removed in the other order, an inventory or cursor could
  // still point at it.
  DetachFromPlayers(game, item);
  SUnitRemove(game, item);
}

void ItemsRemoveAllItems(KGAMEDATA* game) {
  Unit** table = SUnitGetTable(game, UNIT_ITEM);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b) {
    // The walk starts again from the head after each removal, because removing an item also
    // removes the items inside it, and a saved next pointer could be one of those. Socketed items
    // are passed over here and go with their holder.
    for (;;) {
      Unit* u = table[b];
      while (u && u->dwMode == ITEM_MODE_SOCKETED) u = u->pHashNext;
      if (!u) break;
      SUnitRemove(game, u);
    }
  }
}

// An item on the cursor counts as held. A given inventory is searched in place of the unit's own,
// but the unit must have one all the same or this halts.
BOOL ItemsIsHeldBy(Unit* unit, Unit* item, Inventory* inventory) {
  if (!unit || !unit->pInventory) ERROR_HALT(__LINE__);
  Inventory* inv = inventory ? inventory : unit->pInventory;
  return INVENTORYGetCursorItem(inv) == item || INVENTORYIsItemInInventory(inv, item) ? 1 : 0;
}

Unit* ItemsFindByCode(KGAMEDATA* game, Unit* unit, u32 code) {
  if (!game || !unit || !unit->pInventory) return nullptr;
  auto qualifies = [game, code](Unit* item) {
    if (!item || ITEMSGetCode(item) != code) return false;
    const ItemsRecord* r = ITEMSGetItemsRecord(item);
    // A difficulty-checked item made in difficulty 1 answers in games of difficulty 0 and 1 but
    // not in 2. Other items need just the code.
    return !(r->nQuest && r->nQuestdiffcheck) ||
           StatsGetUnitStat(item, STATS_QUEST_ITEM_DIFFICULTY, 0) >= game->bDifficulty;
  };
  Unit* cursor = INVENTORYGetCursorItem(unit->pInventory);
  if (qualifies(cursor)) return cursor;
  for (Unit* it = INVENTORYGetFirstItem(unit->pInventory); it; it = INVENTORYGetNextItem(it))
    // Grid page 1 (the page byte), not node page 1, which every stored item has.
    if (ITEMSDataGetPage(it) != 1 && qualifies(it)) return it;
  return nullptr;
}

// A monster counts with its full level stat, a player with the base one, and other units with the
// monster level of the area they stand in. Without a unit the given area is read at difficulty 0.
// What finds no level, or one below 1, gives 1.
i32 ItemsGetSourceLevel(Unit* unit, i32 levelId) {
  i32 level = 1;
  if (!unit) {
    if (levelId > 0) level = DataTablesGetLevelMonsterLevel(levelId, 0, 0);
  } else if (unit->eType == UNIT_MONSTER) {
    level = StatsGetUnitStat(unit, STATS_LEVEL, 0);
  } else if (unit->eType == UNIT_PLAYER) {
    level = StatsGetUnitBaseStat(unit, STATS_LEVEL, 0);
  } else if (GameRoom* room = UnitGetRoom(unit)) {
    KGAMEDATA* game = unit->pGame;
    level = DataTablesGetLevelMonsterLevel(DungeonGetLevelId(room), game ? game->bDifficulty : 0,
                                           game && game->bExpansion);
  }
  return level < 2 ? 1 : level;
}

void ItemsWearDurability(KGAMEDATA* game, Unit* owner, Unit* item) {
  if (!game || !owner || !item || !ITEMSHasDurability(item)) return;
  const bool armour = ITEMSIsA(item, kArmorType), weapon = ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE);
  if (!armour && !weapon) return;
  const bool throwable = ITEMSIsThrowable(item);
  if (weapon && throwable && !game->bExpansion) return;
  // The draw is from 0 to 99 on the owner's seed: armour and throwables wear on 0 to 9, other
  // weapons on 0 to 3.
  const u32 chance = armour || throwable ? 10 : 4;
  SeedStep(&owner->tSeed);
  if (SeedGetLow(&owner->tSeed) % 100 >= chance) return;
  ClientRecord* client = SUnitGetClient(owner);
  auto send = [&](i32 stat, i32 value) {
    StatsSetUnitStat(item, stat, value, 0);
    if (client) SCmdSendItemStat(client, item, 0, stat, value, 0);
  };
  const i32 maximum = StatsGetUnitMaxDurability(item);
  const i32 d = StatsGetUnitStat(item, STATS_DURABILITY, 0) - 1;
  // Some durability is left, so a replenish timer is started if none runs. The new value is also
  // held to the maximum, which may have fallen below it.
  if (d > 0) {
    ItemsStartRegenTimers(game, item);
    send(STATS_DURABILITY, std::min(d, maximum));
  } else if (!weapon && !(ITEMSDataGetFlags(item) & ITEMFLAG_BROKEN)) {
    ItemModeBreakItem(game, owner, item);
  } else if (ITEMSDataGetVersion(item) >= 1) {
    // The stack pays for a worn-out piece: a quantity of 5 becomes 4 and the next piece starts at
    // full durability. With the last one both stats go to 0, and a player's hand equipment is
    // refreshed.
    const i32 q = StatsGetUnitStat(item, STATS_QUANTITY, 0);
    if (q > 1) {
      send(STATS_QUANTITY, q - 1);
      send(STATS_DURABILITY, maximum);
    } else {
      send(STATS_DURABILITY, 0);
      send(STATS_QUANTITY, 0);
      if (owner->eType == UNIT_PLAYER) PlayerRefreshHandEquipment(game, owner);
    }
    if (ITEMSIsStackable(item)) ItemsStartRegenTimers(game, item);
  } else {
    send(STATS_DURABILITY, 0);
  }
}

// The copy is made by writing the item to bytes and reading them back, so it passes the same
// checks as a saved one. The buffer holds the item and, if wanted, its socketed items one after
// another. On failure before the copy exists null is returned and the original is unchanged.
Unit* ItemsDuplicateForOwner(KGAMEDATA* game, Unit* item, BOOL withSocketed) {
  if (!game || !item || !Data(item)) return nullptr;
  u8 bytes[kCopyBytes];
  // The save form: the message form withholds an unidentified item's
  // properties, which a copy must keep.
  const i32 n = ITEMSWriteToSave(item, bytes, kCopyBytes, 1, withSocketed ? 1 : 0, 0);
  if (n <= 0) return nullptr;
  ItemStreamSummary s{};
  if (!ITEMSReadSaveSimple(bytes, n, 1, &s)) return nullptr;
  GameRoom* room = UnitGetRoom(item);
  i32 used = 0;
  Unit* copy = ItemsCreateFromSave(game, room, bytes, n, 1, &used);
  if (!copy) return nullptr;
  // at begins behind the item's own record and moves on by the bytes each socketed record took.
  i32 at = used;
  for (i32 k = 0; withSocketed && k < s.nSocketedCount && at < n; ++k) {
    i32 m = 0;
    Unit* gem = ItemsCreateFromSave(game, room, bytes + at, n - at, 1, &m);
    if (!gem) break;
    at += m;
    gem->dwMode = ITEM_MODE_CURSOR;
    BOOL out = 0;
    if (!ItemModeInsertIntoSocket(game, nullptr, gem->dwUnitId, copy->dwUnitId, &out, 0, 0, 0, 0)) {
      // What the socket rules refuse is still kept in the copy, never lost.
      gem->dwMode = ITEM_MODE_SOCKETED;
      if (!copy->pInventory) INVENTORYAlloc(game->pMemPool, copy);
      if (INVENTORYStoreItem(copy->pInventory, gem) != 1) ERROR_HALT(__LINE__);
    }
    ITEMSDataSetFlags(gem, ITEMFLAG_NEVER_STORED, 1);
    ITEMSDataSetFlags(gem, ITEMFLAG_NEW, 0);
    ITEMSDataSetCmdFlags(gem, kCmdFlagFree, 0);
  }
  ITEMSDataSetFlags(item, ITEMFLAG_COPIED, 1);
  ITEMSDataSetFlags(copy, ITEMFLAG_NEVER_STORED, 1);
  ITEMSDataSetFlags(copy, ITEMFLAG_NEW, 0);
  ItemsStartRegenTimers(game, copy);
  ItemsClearChangeMarks(game, copy);
  ITEMSDataSetCmdFlags(copy, kCmdFlagFree, 0);
  return copy;
}

void ItemsRemoveRuneWord(Unit* item) {
  if (!item || item->eType != UNIT_ITEM || !(ITEMSDataGetFlags(item) & ITEMFLAG_RUNEWORD)) return;
  ITEMSDataSetFlags(item, ITEMFLAG_RUNEWORD, 0);
  ITEMSSetPrefix(item, 0, 0);
  if (StatList* l = StatsGetListWithStateAndFlag(item, kRuneWordState, kStatListFlags)) {
    // Unlinked before it is freed, so that the item's lists do not keep a pointer to it.
    StatsListUnlink(l);
    StatsListFree(l);
  }
}

void ItemsClearChangeMarks(KGAMEDATA*, Unit* item) {
  if (!item || item->eType != UNIT_ITEM) return;
  item->dwFlagsEx &= ~kFlagExChanged;
  // The flags now set are passed as the mask to clear, so whichever are on go off together.
  ITEMSDataSetCmdFlags(item, ITEMSDataGetCmdFlags(item), 0);
}

void ItemsClearHeldChanges(KGAMEDATA* game, Unit* unit) {
  if (!unit || !unit->pInventory) return;
  for (Unit* it = INVENTORYGetFirstItem(unit->pInventory); it; it = INVENTORYGetNextItem(it))
    ItemsClearChangeMarks(game, it);
  // The cursor item is cleared apart from the walk; an empty cursor gives null, which
  // ItemsClearChangeMarks accepts.
  ItemsClearChangeMarks(game, INVENTORYGetCursorItem(unit->pInventory));
}

void ItemsDropItemAt(KGAMEDATA* game, Unit* item, GameRoom* room, i32 x, i32 y) {
  if (!game || !item || !room) return;
  // The mode is written before either call, so the item already counts as a ground item when it
  // enters the world.
  item->dwMode = ITEM_MODE_ON_GROUND;
  // An item already in the game's store (a copy, one taken off a holder)
  // enters the world without a second store entry.
  if (SUnitFindUnit(game, UNIT_ITEM, item->dwUnitId) == item) SUnitReenterWorld(game, item, room, x, y);
  else SUnitPlaceInWorld(item, x, y, game, room, 1);
}

void ItemsSetOwnerId(Unit* item, u32 unitId) {
  if (ITEMSGetItemData(item)) ITEMSDataSetOwnerId(item, static_cast<i32>(unitId));
}

