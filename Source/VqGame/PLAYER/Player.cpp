/*
 * Builds and releases the server state behind a player unit and applies the rules that depend on
 * it, from start items to death. PlayerInit allocates the inventory, stat list, skill list and
 * player data that the other functions read, so it has to come first; PlayerFree takes the player
 * apart again. A death runs through GoldPenalty, which moves gold by PlayerDropGold and
 * PlayerSetGoldStat, and then, unless a player was behind it, through ExperiencePenalty. The
 * interaction functions look their target up by type and id on each call, so a target that has
 * gone is noticed instead of followed. The player count setting is shared by all games of the
 * process.
 */
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/PLAYER/Player.h"

#include <atomic>
#include <cstdint>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/PLAYER/PlrCube.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/PLAYER/PlrIntroFlags.h"

namespace {

constexpr u32 kPlayerFlags = 0x2 | 0x4 | 0x8;
constexpr u32 kCorpseFlagSet = 0x2;
constexpr u32 kCorpseFlagClear = 0x8;
constexpr u32 kCorpseFlagLaid = 0x10;
constexpr i32 kStateCorpse = 7;
constexpr i32 kStateStartSkill = 64;
constexpr u32 kModeNeutral = 1;
constexpr i32 kItemTypeFiveStack = 5;
constexpr i32 kStartStack = 250;
constexpr i32 kStoredStartStack = 100;
constexpr i32 kStartQuality = 2;
constexpr i32 kCorpseSearchSize = 2;
constexpr u16 kCorpseSearchMask = 0x9C19;
constexpr i32 kCorpseSearchStep = 4;
constexpr i32 kCorpseEventKinds[] = {3, 4, 6};
constexpr i32 kMaxPlayerCount = 8;
constexpr i32 kComponentRightHand = 5;
constexpr i32 kComponentLeftHand = 6;
constexpr u32 kSkillFlagOtherHandFirst = 0x2000;
constexpr i32 kAnimFrameOddBit = 0x100;
constexpr u32 kRelationHostile = 8;
constexpr i32 kTradeCancel = 6;
constexpr i32 kTypeThreeFloorPerLevel = 500;
constexpr i32 kMaxPenaltyLevel = 20;

// One setting for the whole process, atomic because it can be stored and read without a lock. At 0
// it has no effect, since PlayerCountForScaling uses it only when it exceeds the number of living
// players.
std::atomic<i32> gPlayerCount{0};

// Halts on a null unit or one without player data, so callers use the result unchecked. Functions
// that must tolerate such a unit have to test it before they call this.
PlayerData* DataOf(Unit* player) {
  if (!player || !player->uTypeData) ERROR_HALT(__LINE__);
  return UnitGetPlayerData(player);
}

i32 Stat(Unit* unit, i32 stat) { return StatsGetUnitStat(unit, stat, 0); }

// Null and units of other types answer false before the item code is read, so an interaction
// target of any type can be passed.
bool IsCube(Unit* item) { return item && item->eType == UNIT_ITEM && ITEMSGetCode(item) == ItemCode("box "); }

// The interaction target (its type and id), or null when none is set or it
// is gone.
Unit* InteractUnit(KGAMEDATA* game, Unit* player, bool* has) {
  // Two answers come back: has tells whether a target is recorded, the result whether it still
  // exists. has true with a null result means the target has gone, which PlayerItemActionAllowed
  // treats differently from no target at all.
  u32 type = UNIT_NONE, id = SUNIT_NO_ID;
  *has = SUnitGetInteractTarget(player, &type, &id) != 0;
  return *has ? SUnitFindUnit(game, type, id) : nullptr;
}

// ---- start items ----

// The new item into the belt, equipped at its body location or stored; false
// when nothing took it. A beltable item never goes onto the body.
bool PlaceStartItem(KGAMEDATA* game, Unit* player, Unit* item, i32 location, bool beltable) {
  BOOL done = 0;
  if (beltable) {
    if (ItemModePutInBelt(game, player, item->dwUnitId, 0, 1, &done)) return true;
  } else if (location != 0) {
    if (ItemModeEquipItem(game, player, item->dwUnitId, location, 1, &done)) return true;
  }
  if (!player->pInventory) ERROR_HALT(__LINE__);
  // Reached by items without a body location and also by items that the belt or the body refused,
  // so a full belt still leaves the inventory page as a second chance.
  return ItemModeAutoPlaceInPage(game, player, item, 0, 0, __FILE__, __LINE__) != 0;
}

// Keeps a single list under kStateStartSkill on the item: an existing one is reused, otherwise one
// is allocated from the item's pool and linked. The stat's value is 1 and the skill number is its
// parameter.
void GiveSkillStat(Unit* item, i32 skill) {
  StatList* list = StatsGetListWithState(item, kStateStartSkill);
  if (!list) {
    list = StatsAllocList(item->pMemPool, 0, 0, item->eType, item->dwUnitId, __FILE__, __LINE__);
    if (!list) ERROR_HALT(__LINE__);
    StatsListSetState(list, kStateStartSkill);
    StatsListLinkToUnit(item, list, 1);
  }
  StatsListSetStatValue(list, PLAYER_STAT_ITEM_SKILL, 1, skill);
}

// The list is unlinked before it is freed; the other way round the item would still point at
// released memory.
void DropStartSkillList(Unit* item) {
  if (StatList* list = StatsGetListWithState(item, kStateStartSkill)) {
    StatsRemoveListFromUnit(item, list);
    StatsFreeNonUnitList(list);
  }
}

// ---- gold ----

i32 GoldLimit(Unit* unit, i32 stat) {
  return stat == PLAYER_STAT_GOLD ? UnitGetGoldLimit(unit) : UnitGetStashGoldLimit(unit);
}

// The stash pays what the carried gold lacks of the loss.
void StashPays(Unit* player, i32 loss, i32 gold, i32 stash) {
  PlayerSetGoldStat(player, PLAYER_STAT_STASH_GOLD, stash - (loss - gold));
}

// True for a unit whose owner is a player, such as a minion. A player unit itself answers false,
// so callers test for a player killer separately.
bool OwnedByPlayer(KGAMEDATA* game, Unit* unit) {
  if (!unit || unit->eType == UNIT_PLAYER) return false;
  Unit* owner = AiGeneralGetOwner(game, unit);
  return owner && owner->eType == UNIT_PLAYER;
}

// The loss is one percent of carried plus stash gold per level, at most 20. At level 12 with 1000
// carried and 4000 in the stash it is 12 * 5000 / 100 = 600. If a player caused the death, those
// 600 fall to the ground and 400 stay carried. Otherwise the 600 vanish, the remaining 400 fall,
// and nothing stays carried.
void GoldPenalty(KGAMEDATA* game, Unit* player, Unit* killer) {
  const i32 level = Stat(player, PLAYER_STAT_LEVEL);
  const i32 gold = Stat(player, PLAYER_STAT_GOLD);
  const i32 stash = Stat(player, PLAYER_STAT_STASH_GOLD);
  // Summed in 64 bits, because two large gold stats, and their product with the percentage, could
  // overflow 32 bits.
  const i64 total = static_cast<i64>(gold) + stash;
  const i64 share = level < kMaxPenaltyLevel ? level : kMaxPenaltyLevel;
  i64 loss = share * total / 100;
  const bool typeThree = game->bGameType == 3;
  if (typeThree) {
    // In this game type the loss may not push the total below 500 per level. At level 10 the floor
    // is 5000: with a total of 5200 the loss of 520 would leave 4680, so it shrinks to 200. A
    // total already under the floor loses nothing. The loss is then capped at the carried gold, so
    // the stash is never touched.
    const i64 floor = static_cast<i64>(level) * kTypeThreeFloorPerLevel;
    if (total - loss < floor) loss = total - floor < 0 ? 0 : total - floor;
    if (loss > gold) loss = gold;
  }
  // A player who is their own killer does not count here, but another player or a unit owned by a
  // player does.
  const bool byPlayer = (killer && killer->eType == UNIT_PLAYER && killer != player) || OwnedByPlayer(game, killer);
  const u32 id = player->dwUnitId;
  if (byPlayer) {
    if (loss <= gold) {
      PlayerDropGold(game, player, id, static_cast<i32>(loss));
    } else {
      StashPays(player, static_cast<i32>(loss), gold, stash);
      // PlayerDropGold refuses more than is carried, so the carried gold is first raised to the
      // loss, the stash having paid the difference. With 300 carried and a loss of 600, the stash
      // pays 300 and 600 is dropped. The amount is read back from the stat because
      // PlayerSetGoldStat may have cut it to the gold limit.
      PlayerSetGoldStat(player, PLAYER_STAT_GOLD, static_cast<i32>(loss));
      PlayerDropGold(game, player, id, Stat(player, PLAYER_STAT_GOLD));
    }
  } else {
    // What falls is the part that survives the loss, not the loss itself. It has to be dropped
    // before the stat is cleared below, since the drop checks the amount against the carried gold.
    if (loss <= gold)
      PlayerDropGold(game, player, id, static_cast<i32>(gold - loss));
    else if (!typeThree)
      StashPays(player, static_cast<i32>(loss), gold, stash);
    // Removes the lost share, which PlayerDropGold left on the player, together with anything that
    // did not become a pile.
    PlayerSetGoldStat(player, PLAYER_STAT_GOLD, 0);
  }
  StatsSetUnitStat(player, PLAYER_STAT_DEATH_GOLD_LOSS, loss < 0 ? 0 : static_cast<i32>(loss), 0);
}

// Takes a percentage of the experience span between the two thresholds read below, set by the
// difficulty's row. The result stays above the lower threshold, so a death cannot cost a level.
// Level 1 loses nothing.
void ExperiencePenalty(KGAMEDATA* game, Unit* player) {
  const i32 level = Stat(player, PLAYER_STAT_LEVEL);
  if (level <= 1) return;
  const DifficultyLevelsRecord* row = DataTablesGetDifficultyLevelsRecord(game->bDifficulty);
  if (!row) return;
  const u32 previous = DataTablesGetExperienceForLevel(player->dwClassId, level - 1);
  const u32 next = DataTablesGetExperienceForLevel(player->dwClassId, level);
  u32 lost = static_cast<u32>(row->nDeathExpPenalty) * (next - previous) / 100;
  // The integer division can give 0 for a short span or a zero penalty; the experience and the
  // client's record are then left alone.
  if (lost == 0) return;
  const u32 experience = static_cast<u32>(Stat(player, PLAYER_STAT_EXPERIENCE));
  u32 now = experience - lost;
  // A loss above the experience would wrap round to a huge value.
  if (lost > experience || now <= previous) {
    // With thresholds 10000 and 20000 and a penalty of 10 percent the loss is 1000. At 10500
    // experience that would give 9500, below the threshold, so the experience becomes 10001
    // instead.
    lost = experience > previous ? experience - previous : 0;
    now = previous + 1;
  }
  // The loss is stored with the client as a signed number, hence the cut at INT32_MAX.
  if (ClientRecord* client = SUnitGetClient(player))
    ClientSetLostExperience(client, static_cast<i32>(lost > INT32_MAX ? INT32_MAX : lost));
  StatsSetUnitStat(player, PLAYER_STAT_EXPERIENCE, static_cast<i32>(now), 0);
}

// ---- weapons ----

bool IsWeapon(Unit* item) { return item && ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE); }

// Null without an inventory or when no primary weapon is found.
Unit* PrimaryWeapon(Unit* unit) {
  Unit* item = nullptr;
  return unit->pInventory && INVENTORYGetPrimaryWeapon(unit->pInventory, &item, nullptr, nullptr) ? item : nullptr;
}

// Only a list that belongs to its item is switched.
void SetWeaponListActive(Unit* item, BOOL active) {
  if (!item) return;
  if (Unit* owner = StatsGetUnitParentListOwner(item, nullptr)) StatsSetItemListActive(owner, item, active);
}

// Switches off the item lists of both hands, so that the caller starts from a known state. Empty
// hands are skipped by SetWeaponListActive.
void ResetHands(Unit* unit) {
  SetWeaponListActive(INVENTORYGetWieldItem(unit->pInventory), 0);
  SetWeaponListActive(INVENTORYGetNonWieldArmItem(unit->pInventory), 0);
}

// ---- the portal ----

void RemovePortal(KGAMEDATA* game, Unit* portal) {
  ObjectsPortalClosed(game, portal);
  // The room has to be read before the portal is removed, because afterwards the unit can no
  // longer be asked. It is used to allow tiles in the room again.
  GameRoom* room = UnitGetRoom(portal);
  SUnitRemove(game, portal);
  if (room) DungeonSetRoomUnTileAllowed(room, 1);
}

}  // namespace

// Inventory, stat list and skill list are created only when missing, so a unit that already has
// them keeps its own. The client pointer starts as null.
void PlayerInit(KGAMEDATA* game, Unit* unit, u32 id) {
  if (!unit) ERROR_HALT(__LINE__);
  unit->dwFlags |= kPlayerFlags;
  unit->dwUnitId = id;
  if (!unit->pInventory) INVENTORYAlloc(unit->pMemPool, unit);
  // The stat list comes before the class skills: passive skills link their
  // state lists into it. The server's stat-change callback comes with the
  // item effects.
  if (!unit->pStatList) StatsAllocUnitList(unit, 0, ItemModeStatChangeCallback, game, __FILE__, __LINE__);
  if (!unit->pSkills) unit->pSkills = SkillsAllocList(game->pMemPool, __FILE__, __LINE__);
  // A server that loaded no tables (a bare frame) has no class skills to give.
  if (DataTablesGetCharStatsTable()) SkillsGiveClassSkills(unit);
  PlayerDataAlloc(unit, __FILE__, __LINE__);
  PlayerData* d = UnitGetPlayerData(unit);
  // One introduction record per slot, each owned by this player; PlayerFree releases them before
  // the player data that holds their pointers.
  for (PlrIntroRecord*& r : d->apNpcIntro) r = PlrIntroCreate(game);
  d->dwNpcIntroWord = 0;
  d->pClient = nullptr;
  EventFreeUnitEvents(game, unit);
  ArenaCreateScore(game, unit);
  PlayerPetsCreateRoster(game, unit);
  SUnitSetAlignment(unit, 2, 0);
}

// Whatever refers to the player from outside, such as pets, party and player list, is released
// while the inventory and player data still exist. The player data goes after the score and the
// introduction records, since the pointers to those records lie in it.
void PlayerFree(KGAMEDATA* game, Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  PlayerPetsFreeRoster(game, unit);
  SCmdPartyRecordsForget(game, unit);
  PartyLeave(game, unit);
  PlayerListFree(game, unit);
  SUnitDmgFreePending(game, unit);
  if (Inventory* inventory = unit->pInventory) {
    // Corpses first: each is a player unit of its own.
    for (InvLinkNode* node = INVENTORYGetLinkedUnitList(inventory); node;) {
      // The next node is fetched first, because removing the corpse may take its node out of the
      // list. The comparison with the unit itself keeps a self-linked entry from starting the
      // removal of the unit being freed.
      InvLinkNode* next = LinkedUnitNodeGetNext(node);
      Unit* corpse = SUnitFindUnit(game, UNIT_PLAYER, LinkedUnitNodeGetUnitId(node));
      if (corpse && corpse != unit) SUnitRemove(game, corpse);
      node = next;
    }
    SUnitRemoveInventoryItems(game, unit);
    INVENTORYFree(unit->pInventory);
    unit->pInventory = nullptr;
  }
  if (unit->uTypeData) {
    ArenaFreeScore(game, unit);
    PlayerData* d = UnitGetPlayerData(unit);
    for (PlrIntroRecord*& r : d->apNpcIntro) {
      PlrIntroFree(game, r);
      r = nullptr;
    }
    d->dwNpcIntroWord = 0;
    PlayerDataFree(unit->pMemPool, unit, __FILE__, __LINE__);
  }
  if (unit->pOverheadMsg) {
    ChatFreeMessage(unit->pMemPool, unit->pOverheadMsg);
    unit->pOverheadMsg = nullptr;
  }
  EventRemoveAllUnitEvents(game, unit);
}

void PlayerRemoveAll(KGAMEDATA* game) { SUnitRemoveAllOfType(game, UNIT_PLAYER); }

// Creates each copy on the cursor and then lets PlaceStartItem find it a place. Blank or unknown
// item codes are passed over, and a copy that fails does not stop the ones after it. A class
// without a table row gets nothing.
void PlayerGiveStartItems(Unit* player, KGAMEDATA* game, i32 act) {
  if (!player || !game) ERROR_HALT(__LINE__);
  const CharStatsRecord* row =
      DataTablesGetCharStatsTable() ? DataTablesGetCharStatsRecord(player->dwClassId) : nullptr;
  if (!row) return;
  const i32 startSkill = row->wStartSkill;
  // The skill is given only for act 0, when the class names one (0xFFFF means none) and the skill
  // table has it.
  const bool giveSkill = act == 0 && startSkill != 0xFFFF && DataTablesGetSkillsRecord(startSkill);
  for (const CharStatsStartItem& slot : row->aStartItems) {
    i32 classId = -1;
    if (ItemCodeIsBlank(slot.dwItemCode) || !DataTablesGetItemsRecordFromCode(slot.dwItemCode, &classId)) continue;
    // Both 0xFF and 0 mean no body location, which sends the item to storage.
    const i32 location = slot.nBodyLoc == 0xFF ? 0 : slot.nBodyLoc;
    for (i32 n = 0; n < slot.nCount; ++n) {
      Unit* item = ItemsCreateBasic(player, classId, game, ITEM_MODE_CURSOR, kStartQuality, 0, 0,
                                    ItemsGetSourceLevel(player, 0), 0, 0, 0);
      if (!item) continue;
      // Any start skill list the new item already carries is taken off first, so an item that is
      // to get no skill ends up without one.
      DropStartSkillList(item);
      if (giveSkill) GiveSkillStat(item, startSkill);
      if (ITEMSIsStackable(item)) StatsSetUnitStat(item, PLAYER_STAT_QUANTITY, ITEMSGetMaxStack(item), 0);
      ITEMSDataSetFlags(item, PLAYER_ITEM_FLAG_START, 1);
      ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
      const bool beltable = ITEMSIsBeltable(item) != 0;
      if (!ItemModePutOnCursor(game, player, item)) {
        LogPrintf("[PlayerGiveStartItems] class %d: the cursor is taken, start item row %d skipped",
                  player->dwClassId, classId);
        SUnitRemove(game, item);
        continue;
      }
      if (!PlaceStartItem(game, player, item, location, beltable)) {
        LogPrintf("[PlayerGiveStartItems] class %d: no room for start item row %d (copy %d), skipped",
                  player->dwClassId, classId, n + 1);
        // The item is still on the cursor when no place took it. Without clearing the cursor, the
        // inventory would point at a removed unit and the next start item would find the cursor
        // taken.
        INVENTORYSetCursorItem(player->pInventory, nullptr);
        SUnitRemove(game, item);
        continue;
      }
      // Belt items keep the full stack set above and have no durability to fill.
      if (beltable) continue;
      // Replaces the full stack set earlier: 250 for an item with a body location, 100 for one
      // without. Other items start with their durability at its maximum.
      if (ITEMSIsA(item, kItemTypeFiveStack)) {
        StatsSetUnitStat(item, PLAYER_STAT_QUANTITY, kStartStack, 0);
        if (location == 0) StatsSetUnitStat(item, PLAYER_STAT_QUANTITY, kStoredStartStack, 0);
      } else {
        StatsSetUnitStat(item, PLAYER_STAT_DURABILITY, Stat(item, STATS_MAXDURABILITY), 0);
      }
    }
  }
}

void PlayerEnterWorld(KGAMEDATA* game, Unit* player, i32 x, i32 y) {
  if (!player) ERROR_HALT(__LINE__);
  StartModeXY(game, player, 0, kModeNeutral, x, y, 0);
  EventAddToUnit(game, player, PLAYER_EVENT_FIRST, game->nFrame + 1, 0, 0);
  EventAddToUnit(game, player, PLAYER_EVENT_PERIODIC, game->nFrame + PLAYER_EVENT_PERIODIC_DELAY, 0, 0);
}

void PlayerSendItemsToClient(Unit* player, ClientRecord* client) {
  if (!player || !player->pInventory) ERROR_HALT(__LINE__);
  // Decides who sees what: a client that plays another unit learns of the equipped items only,
  // while the owner also gets the page and belt items.
  const bool own = client && ClientGetPlayerUnit(client, 1) == player;
  for (Unit* item = INVENTORYGetFirstItem(player->pInventory); item; item = INVENTORYGetNextItem(item)) {
    switch (INVENTORYGetItemPlacement(item)) {
      case INV_PLACE_BODY:
        SCmdSendOwnedItem6(client, player, item, 0);
        break;
      case INV_PLACE_PAGE:
        if (own) SCmdSendItemAction4(client, player, item, 0);
        break;
      case INV_PLACE_BELT:
        if (own) SCmdSendItemAction14(client, player, item, 0);
        break;
      default:
        break;
    }
  }
}

// ---- busy and interactions ----

BOOL PlayerIsBusy(Unit* player) {
  if (!player || player->eType != UNIT_PLAYER) return 0;
  if (SUnitGetInteractTarget(player, nullptr, nullptr)) return 1;
  if (player->pInventory && INVENTORYGetCursorItem(player->pInventory)) return 1;
  return DataOf(player)->nBusy != 0;
}

// Clearing a player who is not busy is a broken invariant and halts, so each call must match an
// earlier busy state.
void PlayerClearBusy(Unit* player) {
  PlayerData* d = DataOf(player);
  if (!d->nBusy) ERROR_HALT(__LINE__);
  d->nBusy = 0;
}

// An open interaction decides first: a monster target must still be interacting with this player,
// and any other target leaves the answer to the trade code. Without an interaction the busy field
// refuses, and then the trade code has the last word.
BOOL PlayerItemActionAllowed(KGAMEDATA* game, Unit* player, Unit* item) {
  if (!player) ERROR_HALT(__LINE__);
  bool has = false;
  Unit* target = InteractUnit(game, player, &has);
  if (has) {
    if (!target) {
      // The target has gone. This request is refused, but the stale record is cleared, so the next
      // one is not blocked by it.
      SUnitClearInteractTarget(player);
      return 0;
    }
    if (target->eType == UNIT_MONSTER) return MonsterAIIsInteractionActive(target, player);
    return PlrTradeOnInventoryChange(game, player, item);
  }
  if (DataOf(player)->nBusy) return 0;
  return PlrTradeOnInventoryChange(game, player, item);
}

// Hands the ending to the code that owns the kind of target. With no target, or one that has gone,
// nothing happens.
void PlayerEndInteraction(KGAMEDATA* game, Unit* player) {
  if (!player) ERROR_HALT(__LINE__);
  bool has = false;
  if (Unit* target = InteractUnit(game, player, &has)) {
    switch (target->eType) {
      case UNIT_PLAYER:
        PlrTradeOnPlayerLeaving(game, player);
        break;
      case UNIT_MONSTER:
        NpcEndInteraction(player, target);
        break;
      case UNIT_OBJECT:
        ObjectsReleaseInteraction(game, player, target);
        break;
      case UNIT_ITEM:
        if (IsCube(target)) PlrCubeClose(game, player);
        break;
      default:
        break;
    }
  }
}

void PlayerEndInteractionAndTell(KGAMEDATA* game, Unit* player) {
  if (!player) ERROR_HALT(__LINE__);
  bool has = false;
  Unit* target = InteractUnit(game, player, &has);
  u8 type = UNIT_NONE;
  u32 id = 0;
  switch (target ? target->eType : UNIT_NONE) {
    case UNIT_PLAYER:
      // Cancelling a trade goes through the trade code and returns, so the message at the end is
      // not sent for it.
      PlrTradeOnAction(game, player, kTradeCancel, 0);
      return;
    case UNIT_MONSTER:
      NpcEndInteraction(player, target);
      type = UNIT_MONSTER, id = target->dwUnitId;
      break;
    case UNIT_OBJECT:
      ObjectsReleaseInteraction(game, player, target);
      type = UNIT_OBJECT, id = target->dwUnitId;
      break;
    case UNIT_ITEM:
      if (!IsCube(target)) return;
      PlrCubeClose(game, player);
      type = UNIT_ITEM, id = target->dwUnitId;
      break;
    case UNIT_ROOMTILE:
      return;
    default:  // none, gone, or a missile
      // The client still gets a message, with type UNIT_NONE and id 0.
      break;
  }
  if (ClientRecord* client = SUnitGetClient(player)) SCmdSendByteDword(client, type, id);
}

// Clears the target only while it is still the given unit, so a newer target survives a late call.
void PlayerClearTargetIf(KGAMEDATA* game, Unit* unit, Unit* target) {
  if (!unit || !target || !unit->hPath) return;
  if (SUnitGetTargetUnit(game, unit) == target) UnitSetTargetUnit(unit, nullptr);
}

// ---- corpses and the portal ----

void PlayerPlaceCorpse(KGAMEDATA* game, Unit* player, u32 corpseId, i32 x, i32 y) {
  if (!player) ERROR_HALT(__LINE__);
  Unit* corpse = SUnitFindUnit(game, UNIT_PLAYER, corpseId);
  if (!corpse) return;
  WorldPoint at{x, y};
  // The search starts from the corpse's own room, or from the player's when the corpse is in none.
  // If no free square is found, the corpse stays where it is but is still laid down dead.
  GameRoom* room = CollisionFindFreeCoordEx(UnitGetRoom(corpse) ? UnitGetRoom(corpse) : UnitGetRoom(player), &at,
                                            kCorpseSearchSize, kCorpseSearchMask, kCorpseSearchStep);
  if (room && corpse->hPath) PathForceUnitPosition(static_cast<UnitPath*>(corpse->hPath), 0, room, at.nX, at.nY);
  corpse->dwFlags |= kCorpseFlagSet;
  SUnitSetMode(game, corpse, PLRMODE_DEAD);
  corpse->dwFlags &= ~kCorpseFlagClear;
  UnitSetState(corpse, kStateCorpse, 1);
  corpse->dwFlags |= kCorpseFlagLaid;
  // Drops the pending events of these kinds, so that they no longer fire on the corpse.
  for (i32 kind : kCorpseEventKinds) EventRemoveUnitEventsOfType(game, corpse, kind, 0);
  if (corpse->pInventory) {
    const i32 owner = INVENTORYGetOwnerId(corpse->pInventory);
    // An owner of -1 means none, and a unit that owns its own inventory is not linked to itself;
    // both go without a broadcast.
    if (owner != -1 && static_cast<u32>(owner) != corpse->dwUnitId)
      SCmdBroadcastCorpseLink(game, 0, static_cast<u32>(owner), corpse->dwUnitId);
  }
}

void PlayerSetPortalId(Unit* player, u32 portalId) { DataOf(player)->dwPortalId = portalId; }

u32 PlayerGetPortalId(Unit* player) { return DataOf(player)->dwPortalId; }

void PlayerClosePortal(KGAMEDATA* game, Unit* player) {
  Unit* portal = SUnitFindUnit(game, UNIT_OBJECT, PlayerGetPortalId(player));
  // The stored id may be out of date or belong to a different object, so the class is checked
  // before anything is removed.
  if (!portal || portal->dwClassId != PLAYER_PORTAL_CLASS) return;
  // The partner is looked up through the portal, which must therefore still exist at this point.
  Unit* partner = SUnitGetPortalPartner(game, portal);
  RemovePortal(game, portal);
  if (partner && partner != portal) RemovePortal(game, partner);
}

// ---- gold and death ----

void PlayerSetGoldStat(Unit* unit, i32 stat, i32 value) {
  if (!unit) ERROR_HALT(__LINE__);
  if (value < 0) value = 0;
  // Callers keep within the limits; a value past one is stored as the limit.
  if (unit->eType == UNIT_PLAYER && (stat == PLAYER_STAT_GOLD || stat == PLAYER_STAT_STASH_GOLD)) {
    const i32 limit = GoldLimit(unit, stat);
    if (value > limit) value = limit;
  }
  StatsSetUnitStat(unit, stat, value, 0);
}

// The id must name this very unit, and the carried gold must cover the amount and be within its
// limit. An amount of 0 counts as done.
BOOL PlayerDropGold(KGAMEDATA* game, Unit* player, u32 playerId, i32 amount) {
  if (!player || SUnitFindUnit(game, UNIT_PLAYER, playerId) != player) return 0;
  const i32 gold = Stat(player, PLAYER_STAT_GOLD);
  if (amount < 0 || amount > gold || gold > UnitGetGoldLimit(player)) return 0;
  if (amount == 0) return 1;
  if (amount > PLAYER_GOLD_DROP_MAX) amount = PLAYER_GOLD_DROP_MAX;
  Unit* piles[PLAYER_GOLD_DROP_PILES] = {};
  i32 count = 0;
  ItemsDropGold(game, player, amount, piles, &count, PLAYER_GOLD_DROP_PILES);
  for (i32 i = 0; i < count; ++i) {
    UnitSetOwnerRef(piles[i], player);
    // The player pays for each pile as made, not for the amount asked. If 5000 is asked and piles
    // of 3000 and 1500 result, 4500 is taken and nothing is lost.
    PlayerSetGoldStat(player, PLAYER_STAT_GOLD, Stat(player, PLAYER_STAT_GOLD) - Stat(piles[i], PLAYER_STAT_GOLD));
  }
  return 1;
}

void PlayerApplyDeathPenalty(KGAMEDATA* game, Unit* player, Unit* killer) {
  if (!game || !player) ERROR_HALT(__LINE__);
  GoldPenalty(game, player, killer);
  // No experience is lost to a player or to a unit a player owns; the gold penalty has been
  // applied by then.
  if ((killer && killer->eType == UNIT_PLAYER) || OwnedByPlayer(game, killer)) return;
  ExperiencePenalty(game, player);
}

// ---- hot keys, scaling, hostility, quests ----

BOOL PlayerSetSkillKey(KGAMEDATA*, Unit* player, u32 slot, i16 skill, u8 flag, u32 item) {
  ClientRecord* client = SUnitGetClient(player);
  if (!client) return 0;
  ClientSetHotKey(client, slot, skill, flag, item);
  return 1;
}

void PlayerSetPlayerCount(i32 count) {
  if (count >= 0 && count <= kMaxPlayerCount) gPlayerCount.store(count);
}

// Counts the living players and takes the setting only if it is higher and the game type is 1 to
// 3. With two living players, a setting of 5 gives 5 and a setting of 1 gives 2.
i32 PlayerCountForScaling(KGAMEDATA* game) {
  i32 living = 0;
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* player, void* argument) -> i32 {
        if (!SUnitIsDead(player)) ++*static_cast<i32*>(argument);
        return 0;
      },
      &living);
  const i32 setting = gPlayerCount.load();
  if (game->bGameType >= 1 && game->bGameType <= 3 && setting > living) return setting;
  return living;
}

BOOL PlayerAnyHostile(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER) return 0;
  struct Walk {
    Unit* player;
    BOOL hostile;
  } walk{player, 0};
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* other, void* argument) -> i32 {
        auto* w = static_cast<Walk*>(argument);
        // The relation is read from the player towards the other one; the opposite direction is
        // not asked.
        if (other != w->player && PlayerListGetRelation(w->player, other, kRelationHostile)) w->hostile = 1;
        return 0;
      },
      &walk);
  return walk.hostile;
}

BitBuffer* PlayerGetQuestFlags(KGAMEDATA* game, Unit* player) {
  // A difficulty outside the table falls back to entry 0 instead of reading past the array.
  const u8 difficulty = game->bDifficulty < NUM_DIFFICULTIES ? game->bDifficulty : 0;
  return DataOf(player)->pQuestData[difficulty];
}

// ---- the weapon of a skill ----

Unit* PlayerGetSkillWeapon(Unit* unit) {
  if (!unit || !unit->pInventory) return nullptr;
  Unit* primary = PrimaryWeapon(unit);
  if (!UnitCanDualWield(unit)) return primary;
  Skill* skill = UnitGetUsedSkill(unit);
  const SkillsRecord* row = skill ? SkillsGetSkillsTxt(skill) : nullptr;
  if (!row) return primary;
  Unit* right = INVENTORYFindBodyItemByComponent(unit->pInventory, kComponentRightHand);
  Unit* left = INVENTORYFindBodyItemByComponent(unit->pInventory, kComponentLeftHand);
  Unit* chosen = nullptr;
  switch (row->nWeapsel) {
    case 1:
      chosen = left;
      break;
    // With a weapon in each hand the right one is used, unless the skill's flag asks for the other
    // hand first. If the right hand holds no weapon, the left is taken whatever the flag says.
    case 2:
      chosen =
          !IsWeapon(right) || (IsWeapon(left) && (SkillsGetFlags(skill) & kSkillFlagOtherHandFirst)) ? left : right;
      break;
    case 3:
      // The hand alternates with the animation frame: bit 0x100 is set in 0x100 and 0x300, which
      // gives left, and clear in 0x200, which gives right.
      chosen = (unit->nAnimFrame & kAnimFrameOddBit) ? left : right;
      break;
    case 4:
      // The skill uses no weapon, so the primary one is not offered either.
      return nullptr;
    default:
      chosen = IsWeapon(right) ? right : left;
      break;
  }
  // A shield, an empty hand or an inactive item is no use to the skill, and the primary weapon
  // steps in.
  return IsWeapon(chosen) && ITEMSIsActive(chosen) ? chosen : primary;
}

// Makes the stats of the skill's weapon count and switches off the other hand's, so that two
// weapons do not add up in one attack. PlayerRestoreWeaponStats brings back the normal state
// afterwards and should be given the same reset value.
void PlayerSelectSkillWeaponStats(Unit* unit, BOOL reset) {
  if (!unit || !unit->pInventory) return;
  if (reset) ResetHands(unit);
  if (!UnitCanDualWield(unit)) return;
  Unit* weapon = PlayerGetSkillWeapon(unit);
  Unit* wield = INVENTORYGetWieldItem(unit->pInventory);
  if (!weapon) {
    // A skill without a weapon still counts the wielded item's stats.
    SetWeaponListActive(wield, 1);
  } else if (weapon == wield) {
    SetWeaponListActive(wield, 1);
    SetWeaponListActive(INVENTORYGetNonWieldArmItem(unit->pInventory), 0);
  } else {
    SetWeaponListActive(weapon, 1);
    SetWeaponListActive(wield, 0);
  }
}

// Back to the resting state: the wielded item counts and the other arm's item does not. Without
// reset nothing is changed.
void PlayerRestoreWeaponStats(Unit* unit, BOOL reset) {
  if (!unit || !unit->pInventory || !reset) return;
  SetWeaponListActive(INVENTORYGetWieldItem(unit->pInventory), 1);
  SetWeaponListActive(INVENTORYGetNonWieldArmItem(unit->pInventory), 0);
}
