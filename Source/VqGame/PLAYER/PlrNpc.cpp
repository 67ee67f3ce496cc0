/*
 * Serves a player who is talking to a town NPC: opens its store or gamble screen, runs the item
 * services, travels and heals, and builds the stock. NpcOnActionRequest first checks that the talk
 * is real, then either opens a store or picks a service by NPC class. NpcOpenStore goes through
 * NpcPrepareStore to the fill functions, which make items in cursor mode, set a page, repair them
 * and place them in a grid. The NpcProxy carries the state between visits: whether the stock is
 * built, whether a restock is pending, and each player's gamble node. Fills, upgrades and quality
 * rolls draw from the seed of NpcProxyGetSeed, so the number and order of draws shape all later
 * stock.
 */
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/PLAYER/PlrNpc.h"

#include <strings.h>

#include <cstdio>

#include "Corbel/Src/ErrorManager.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrLevel.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {
// Indexed by act and read only in difficulty 0; NpcCapStoreLevel takes entry 0 for an act outside
// 0 to 4.
constexpr i32 kActCaps[5] = {12, 20, 28, 36, 45};
// In difficulties above 0 these count as permanent at whatever NPC is asked about, even one whose
// own stock codes lack them.
constexpr u32 kPermanentAbove0[] = {ItemCode("hp4 "), ItemCode("hp5 "), ItemCode("mp4 "), ItemCode("mp5 ")};
// Marks an upgrade column that leads nowhere. ValidCode lets it pass, so the upgrade columns are
// compared with it separately.
constexpr u32 kNoUpgrade = ItemCode("xxx ");
constexpr u32 kBlank = ItemCode("    ");
// Permanent stock codes whose quantity NpcFillStore raises to a full stack after making the item.
constexpr u32 kQuivers[] = {ItemCode("aqv "), ItemCode("cqv ")};
constexpr i32 kStatLevel = 12;
// A bit of the unit's dwFlags, whereas kItemHoldsSocketed below goes into the item data flags; the
// two must not be swapped.
constexpr u32 kStoreAnnounce = 0x4;
constexpr u32 kItemHoldsSocketed = 0x1;
constexpr i32 kQualityLow = 1, kQualityNormal = 2, kQualityMagic = 4, kQualitySet = 5, kQualityRare = 6,
              kQualityUnique = 7;
constexpr u8 kServiceDone = 6, kServiceFailed = 7;
constexpr u16 kEventReset = 2;

// Classes for which action 1 opens a store. Gambling has its own list, and each gamble class
// stands here as well, so 147 offers both while 148 only trades.
constexpr i32 kStoreClasses[] = {147, 148, 154, 177, 178, 199, 202, 252, 253, 254, 255, 257, 405, 511, 512, 513, 514};
constexpr i32 kGambleClasses[] = {147, 199, 254, 405, 512, 514};
// NpcOpenStore prepares these but announces no items for them.
constexpr i32 kNoStockClasses[] = {150, 198, 515};
constexpr i32 kHealers[] = {148, 176, 178, 255, 405, 513};

// The array size is deduced, so a class id can be added to a list without touching the calls.
template <size_t N>
bool Listed(const i32 (&list)[N], i32 v) {
  for (i32 x : list)
    if (x == v) return true;
  return false;
}

// A monster counts as an NPC through a flag in its class row; without type data or a row the
// answer is false.
bool IsNpcMonster(Unit* npc) {
  if (!npc || npc->eType != UNIT_MONSTER || !npc->uTypeData) return false;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(npc->dwClassId));
  return row && (row->dwFlags & (1u << MONSTATS_FLAG_NPC));
}

// Zero and four spaces both mean that a table column is empty.
bool ValidCode(u32 code) { return code != 0 && code != kBlank; }

// Looks a code up and also hands out the row index, which MakeItem needs. For an unknown code the
// index is still written, as a negative number, and the result is null.
ItemsRecord* RowOf(u32 code, i32* index) {
  const i32 i = DataTablesGetItemsIndexFromCode(code);
  if (index) *index = i;
  return i >= 0 ? DataTablesGetItemsRecord(i) : nullptr;
}

// Null for anything but a player with player data. The modulo keeps the difficulty inside the
// array of quest records.
QuestRecord* QuestsOf(KGAMEDATA* game, Unit* player) {
  PlayerData* d = player && player->eType == UNIT_PLAYER ? UnitGetPlayerData(player) : nullptr;
  return d ? d->pQuestData[game->bDifficulty % NUM_DIFFICULTIES] : nullptr;
}

// Without a quest record each bit reads as clear, so services that depend on one are refused.
bool QuestBit(KGAMEDATA* game, Unit* player, i32 quest, i32 bit) {
  QuestRecord* q = QuestsOf(game, player);
  return q && QUESTRECORDGetQuestState(q, quest, bit);
}

// The new item lies in no grid yet. The caller has to place it, queue it or remove it on every
// path, or it stays behind as a stray unit.
Unit* MakeItem(KGAMEDATA* game, Unit* source, i32 row, i32 quality, i32 level) {
  return ItemsCreateBasic(source, row, game, ITEM_MODE_CURSOR, quality, 0, 0, level, 0, 0, 0);
}

// Places a new (cursor-mode) item into the inventory of the unit at the
// first free place of its page.
bool PlaceIn(KGAMEDATA* game, Unit* holder, Unit* item, Inventory* inventory) {
  // Callers set the page with ITEMSDataSetPage beforehand, since the search for a place stays
  // within that page.
  return ItemModePlaceItemInInventory(__FILE__, __LINE__, game, holder, item->dwUnitId, 0, 0, 1, 0, inventory) != 0;
}

void SendService(KGAMEDATA* game, Unit* player, Unit* npc, u8 result) {
  ClientRecord* client = SUnitGetClient(player);
  if (!client) return;
  // Seven bytes: the message number, four bytes of NPC id, the result, and a last byte that the
  // initializer leaves 0.
  u8 m[7] = {0x58};
  KStore32(m + 1, npc->dwUnitId);
  m[5] = result;
  SCmdSendRecord7(client, m);
  (void)game;
}

// The cursor item dropped to the ground next to the player.
void DropCursor(KGAMEDATA* game, Unit* player) {
  Unit* held = player->pInventory ? INVENTORYGetCursorItem(player->pInventory) : nullptr;
  if (!held) return;
  // The cursor lets go before the drop, so the inventory does not keep pointing at an item that
  // lies on the ground.
  INVENTORYSetCursorItem(player->pInventory, nullptr);
  INVENTORYRemoveItem(held);
  ItemsDropItemAt(game, held, UnitGetRoom(player), UnitGetX(player), UnitGetY(player));
}

// The made item repaired, on page 0, into the player's inventory or at his
// feet.
void GiveServiceItem(KGAMEDATA* game, Unit* player, Unit* item) {
  // Repaired before it is handed over, so the player receives it with its final stats.
  NpcRepairItem(game, item, player);
  ITEMSDataSetPage(item, 0);
  // Placement takes the item from the cursor, so the item must get there first. If either step
  // fails it goes to the ground and is not lost.
  if (!ItemModePutOnCursor(game, player, item) ||
      !ItemModePlaceItemInInventory(__FILE__, __LINE__, game, player, item->dwUnitId, 0, 0, 1, 1, nullptr)) {
    // When only the placement failed, the cursor still holds this item and must be cleared before
    // the drop. Another item found there is left alone.
    if (player->pInventory && INVENTORYGetCursorItem(player->pInventory) == item)
      INVENTORYSetCursorItem(player->pInventory, nullptr);
    ItemsDropItemAt(game, item, UnitGetRoom(player), UnitGetX(player), UnitGetY(player));
  }
}

// Matching the id means a request for an item the player no longer holds finds nothing, instead of
// working on whatever is on the cursor now.
Unit* CursorItemIs(Unit* player, u32 itemId) {
  Unit* held = player->pInventory ? INVENTORYGetCursorItem(player->pInventory) : nullptr;
  return held && held->dwUnitId == itemId ? held : nullptr;
}

// The new item is made before the old one leaves the cursor, so a failure
// leaves the player his item.
void Imbue(KGAMEDATA* game, Unit* player, Unit* npc, u32 itemId) {
  Unit* item = CursorItemIs(player, itemId);
  // Without the named item on the cursor the request ends with no answer and nothing dropped.
  if (!item) return;
  // Needs bit 1 of quest 3 and an item the rules accept. On refusal the held item is dropped at
  // the player's feet.
  if (!QuestBit(game, player, 3, 1) || !ITEMSCanBeUpgradedByService(item)) {
    SendService(game, player, npc, kServiceFailed);
    DropCursor(game, player);
    return;
  }
  // Zeroed as a whole: the empty szName is what later tells that no personal name was copied.
  ItemCreateParams p{};
  p.hSource = player;
  p.hGame = game;
  p.nClassId = DataTablesGetItemsIndexFromCode(ITEMSGetCode(item));
  p.nMode = ITEM_MODE_CURSOR;
  p.wCreateFlags = SUNIT_CREATE_PLACE;
  p.wItemFormat = ItemsGetGameFormat(game);
  p.nQuality = kQualityRare;
  // The ethereal state is carried over in both directions, so the new item does not roll for it
  // again.
  p.dwCreateFlags = ITEM_CREATE_STAFF_BY_LEVEL | (ITEMSIsEthereal(item) ? ITEM_CREATE_ETHEREAL : ITEM_CREATE_NEVER_ETHEREAL);
  const i32 level = ItemsGetSourceLevel(player, 0);
  // Above 5 the level gains 4: a source level of 5 stays 5, 6 becomes 10 and 30 becomes 34.
  p.nItemLevel = level > 5 ? level + 4 : level;
  if (ITEMSDataTestFlags(item, ITEMFLAG_PERSONALIZED))
    std::snprintf(p.szName, sizeof(p.szName), "%s", ITEMSDataGetPlayerName(item));
  Unit* made = ItemsCreateItem(game, &p, 0);
  // The old item has not been touched yet, so it simply stays on the cursor.
  if (!made) {
    SendService(game, player, npc, kServiceFailed);
    return;
  }
  if (p.szName[0]) {
    ITEMSDataSetFlags(made, ITEMFLAG_PERSONALIZED, 1);
    ITEMSDataSetPlayerName(made, p.szName);
  }
  // The cursor must be free before GiveServiceItem uses it. If the old item will not go, the new
  // one is removed, otherwise the player would own both.
  if (!ItemModeDropCursorItem(game, player, item)) {
    ItemsRemoveItem(game, made);
    SendService(game, player, npc, kServiceFailed);
    DropCursor(game, player);
    return;
  }
  GiveServiceItem(game, player, made);
  // The quests hear only of a finished service; each failure above returns before this call.
  QuestsNotifyNpcService(game, player, npc);
  SendService(game, player, npc, kServiceDone);
}

// Sockets and personal names: a copy of the cursor item changed, the old one
// taken off the cursor.
void ChangeCopy(KGAMEDATA* game, Unit* player, Unit* npc, u32 itemId, bool sockets) {
  Unit* item = CursorItemIs(player, itemId);
  // Sockets need bit 1 of quest 35, names bit 1 of quest 38. A null item also ends up as not
  // allowed, and the player then gets the failure answer.
  const bool allowed = sockets ? QuestBit(game, player, 35, 1) && item && ITEMSCanAddSockets(item)
                               : QuestBit(game, player, 38, 1) && item && ITEMSCanBePersonalized(item);
  // All changes go to the duplicate, so the player's own item is unaltered if a later step fails.
  Unit* copy = allowed ? ItemModeDuplicateItem(game, item, 0, 0) : nullptr;
  if (!copy) {
    SendService(game, player, npc, kServiceFailed);
    DropCursor(game, player);
    return;
  }
  // Same order as in Imbue: old item off the cursor first, and the copy removed if that fails.
  if (!ItemModeDropCursorItem(game, player, item)) {
    ItemsRemoveItem(game, copy);
    SendService(game, player, npc, kServiceFailed);
    DropCursor(game, player);
    return;
  }
  if (sockets) {
    const i32 max = ITEMSGetMaxSockets(copy);
    const i32 q = ITEMSGetQuality(copy);
    i32 n = max;
    // Magic items roll for 1 or 2 sockets, held down by the item's maximum: with a maximum of 3
    // the roll is over 2 values, with 1 the result is 1. Qualities 5 to 9 get a single socket, and
    // other qualities get the full maximum.
    if (q == kQualityMagic) n = 1 + static_cast<i32>(SeedRoll(ITEMSDataGetHRand(copy), max < 2 ? max : 2));
    else if (q >= kQualitySet && q <= 9) n = max > 0 ? 1 : 0;
    ITEMSDataSetFlags(copy, ITEMFLAG_SOCKETED, 1);
    ITEMSSetSocketCount(copy, n);
  } else {
    ITEMSDataSetFlags(copy, ITEMFLAG_PERSONALIZED, 1);
    // QuestBit succeeded above, which proves that the player has player data, so the pointer needs
    // no test.
    ITEMSDataSetPlayerName(copy, UnitGetPlayerData(player)->szName);
  }
  GiveServiceItem(game, player, copy);
  QuestsNotifyNpcService(game, player, npc);
  SendService(game, player, npc, kServiceDone);
}

void Travel(KGAMEDATA* game, Unit* player, i32 level) { LevelWarpPlayer(game, player, level, 0); }

// The act travels the quests hear of: they close the act left for the
// player, whose waypoint of the level reached is then his.
void ActTravel(KGAMEDATA* game, Unit* player, Unit* npc, i32 level) {
  // The level being left has to be read before the warp moves the player. Without a room it is
  // passed on as 0.
  GameRoom* room = UnitGetRoom(player);
  const i32 left = room ? DungeonGetLevelId(room) : 0;
  Travel(game, player, level);
  QuestsNpcTravel(game, player, npc, left, level);
  PlayerData* d = UnitGetPlayerData(player);
  WaypointRecord* record = d ? d->pWaypointData[game->bDifficulty % NUM_DIFFICULTIES] : nullptr;
  u16 field = 0;
  // The field comes from the levels table: one past the record is ignored.
  if (record && WaypointGetIndexFromLevel(level, &field) && field < MAX_WAYPOINT_FIELDS)
    WaypointActivate(record, field);
}

// The act-1 vendor's quest services: the prologue's notice in the hardest
// difficulty, and the reset of skills and attributes its quest grants.
void ResetService(KGAMEDATA* game, Unit* player, Unit* npc) {
  // Here the service is only reported to the quests; nothing is reset unless bit 1 of quest 41 is
  // set, which is read afresh below.
  if (game->bDifficulty == 2 && QuestBit(game, player, 1, 0) && !QuestBit(game, player, 41, 1) &&
      !QuestBit(game, player, 41, 0))
    QuestsNotifyNpcService(game, player, npc);
  if (!QuestBit(game, player, 41, 1)) return;
  SkillsResetAllSkills(game, player);
  // Skills and attribute points are reset as a pair, before the player's event is set and the
  // quests are told.
  PlrResetStatPoints(game, player);
  SUnitSetEventId(player, kEventReset, 0);
  QuestsNotifyNpcService(game, player, npc);
}

}  // namespace

BOOL NpcIsCrackedItem(Unit* item) {
  if (!item || ITEMSGetQuality(item) != kQualityLow) return 0;
  // The file index points into the table that belongs to the item's quality, so the quality test
  // above must come first. The comparison is bounded by the size of the name field.
  const LowQualityItemsRecord* r = DataTablesGetLowQualityItemsRecord(ITEMSGetFileIndex(item));
  return r && strncasecmp(r->szName, "Cracked", sizeof(r->szName)) == 0 ? 1 : 0;
}

BOOL NpcItemIsCarryOneUnique(Unit* item) {
  if (!item || ITEMSGetQuality(item) != kQualityUnique) return 0;
  // Valid as an index into the unique table only because the quality has been checked.
  const UniqueItemsRecord* row = DataTablesGetUniqueItemsRecord(ITEMSGetFileIndex(item));
  return row && (row->dwFlags & UNIQUE_CARRY1) ? 1 : 0;
}

i32 NpcCapStoreLevel(KGAMEDATA* game, Unit* npc, i32 level) {
  if (!game || game->bDifficulty != 0) return level;
  const NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  // The act comes from the NPC's proxy if there is one, then from the unit, and is 0 without
  // either.
  const i32 act = e ? e->nNpcAct : npc ? npc->nAct : 0;
  const i32 cap = kActCaps[act >= 0 && act < 5 ? act : 0];
  // In act 2 a requested level of 35 is cut to 28, while 15 passes unchanged.
  return level < cap ? level : cap;
}

i32 NpcRollStoreQuality(SeedRecord* seed, i32 itemLevel) {
  // Exactly one step per call, whatever the level, and r lies in 0 to 99. Below level 5, 91 to 99
  // give quality 1 (9%). At levels 5 to 9, 86 to 99 give 3 (14%). From level 10 on, 75 to 99 give
  // 3 (25%).
  SeedStep(seed);
  const u32 r = SeedGetLow(seed) % 100;
  if (itemLevel < 5) return r > 90 ? 1 : 2;
  if (itemLevel < 10) return r > 85 ? 3 : 2;
  return r >= 75 ? 3 : 2;
}

// Decides three things in trading: whether a bought item stays in the store, whether a fill
// purchase is allowed, and whether a sold item needs a copy on the shelf.
BOOL NpcIsPermanentStoreItem(KGAMEDATA* game, Unit* npc, Unit* item) {
  if (!game || !item || item->eType != UNIT_ITEM) return 0;
  const u32 code = ITEMSGetCode(item);
  if (game->bDifficulty != 0)
    for (u32 c : kPermanentAbove0)
      if (c == code) return 1;
  const NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  // Without a proxy the loop does not run, and only the list for higher difficulties can make an
  // item permanent.
  for (u32 i = 0; e && i < e->nStockCodes; ++i)
    if (e->pStockCodes[i] == code) return 1;
  return 0;
}

BOOL NpcCanSeeStoreItem(KGAMEDATA* game, Unit* player, Unit* npc, Unit* item, i32 withdrawn) {
  NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  const NpcPlayerStore* node = e ? NpcProxyGetPlayerNode(game, e, player, 0) : nullptr;
  // A player without a node has not gambled here, so the ordinary rule applies. NpcMarkStoreItem
  // identifies store stock, which is what lets it pass this test.
  if (!node || !node->bGambling) return ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED) ? 1 : 0;
  if (withdrawn) return 1;
  return node->pStore && INVENTORYIsItemInInventory(node->pStore, item) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Actions

void NpcOnActionRequest(KGAMEDATA* game, Unit* player, u32 action, u32 npcId, u32 argument) {
  if (!game || !player || player->eType != UNIT_PLAYER) return;
  Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, npcId);
  if (!IsNpcMonster(npc)) return;
  // Both sides must agree on the talk: the NPC has someone in its list, and the player's
  // interaction target is this very NPC.
  const i32 talking = MonsterAICountInteractingPlayers(MonsterAIGetInteractionList(npc));
  if (talking <= 0 || SUnitGetInteractUnit(game, player) != npc) return;
  // With one talker the stock can be replaced without pulling it away from another customer.
  const bool sole = talking == 1;
  const i32 cls = static_cast<i32>(npc->dwClassId);
  switch (action) {
    case 1:
    case 2: {
      const bool gamble = action == 2;
      if (!(gamble ? Listed(kGambleClasses, cls) : Listed(kStoreClasses, cls))) return;
      // The NPC's AI hears first: the talk is now a transaction done.
      MonsterAIAdvanceInteraction(npc, player);
      NpcOpenStore(game, player, npc, sole, gamble ? 1 : 0);
      return;
    }
    // No class is tested here; any NPC that passed the talk checks reaches the hire list.
    case 3:
      NpcSendHireList(game, SUnitGetClient(player), npc);
      return;
    default:
      break;
  }
  // Other action numbers leave the choice to the class. Classes 210, 367, 264 and 520 insist on
  // action 0, the rest listed accept any number that gets here. For 154, 511 and 512 the argument
  // is the id of the cursor item.
  switch (cls) {
    case 154:
      Imbue(game, player, npc, argument);
      break;
    case 148:
      ResetService(game, player, npc);
      break;
    case 511:
      ChangeCopy(game, player, npc, argument, true);
      break;
    case 512:
      ChangeCopy(game, player, npc, argument, false);
      break;
    case 155:
      if (QuestBit(game, player, 6, 0)) ActTravel(game, player, npc, 40);
      break;
    case 210:
      if (action == 0 && QuestBit(game, player, 14, 0)) ActTravel(game, player, npc, 75);
      break;
    case 367:
      if (action == 0 && game->bExpansion && QuestBit(game, player, 26, 0)) ActTravel(game, player, npc, 109);
      break;
    // From here on the travels are plain warps: no quest bit is needed, no quest is told and no
    // waypoint is opened.
    case 175:
      Travel(game, player, 1);
      break;
    case 264:
      if (action == 0) Travel(game, player, 40);
      break;
    case 520:
      if (action == 0) Travel(game, player, 103);
      break;
    default:
      break;
  }
}


// ---------------------------------------------------------------------------
// Stores

void NpcOpenStore(KGAMEDATA* game, Unit* player, Unit* npc, BOOL soleCustomer, BOOL gamble) {
  NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  if (!e) return;
  e->bStoreOpened = 1;
  // May already build the first stock, so it must run before the items are announced.
  NpcPrepareStore(game, player, npc, gamble);
  if (Listed(kNoStockClasses, static_cast<i32>(npc->dwClassId))) return;
  // The pending flag stays set while others are trading, or while the player gambles, and is used
  // up by the next sole customer. The old stock is reset before the refill.
  if (soleCustomer && !gamble && e->bRestockPending) {
    e->bRestockPending = 0;
    NpcProxyResetStore(game, e, npc);
    NpcFillStore(game, player, npc, e);
    e->bStockBuilt = 1;
  }
  UnitSetUpdateFlags(npc, 1);
  // Both kinds are announced through the NPC, but the items come from its own inventory or from
  // this player's gamble stock.
  if (!gamble) {
    NpcAnnounceStoreItems(npc, npc->pInventory);
  } else if (Inventory* own = NpcProxyGetPlayerStore(game, static_cast<i32>(npc->dwClassId), player)) {
    NpcAnnounceStoreItems(npc, own);
  }
}

void NpcPrepareStore(KGAMEDATA* game, Unit* player, Unit* npc, BOOL gamble) {
  NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  if (!e) return;
  if (!gamble && e->bVendor) {
    // Clears the mark of an earlier gamble; otherwise NpcCanSeeStoreItem would go on judging the
    // shared stock by the gamble rules.
    NpcProxyGetPlayerNode(game, e, player, 1)->bGambling = 0;
    if (!e->bStockBuilt) {
      NpcFillStore(game, player, npc, e);
      e->bStockBuilt = 1;
    }
  } else if (gamble && e->bPerPlayerStores) {
    NpcPlayerStore* node = NpcProxyGetPlayerNode(game, e, player, 1);
    node->bGambling = 1;
    // An existing gamble stock is kept, so opening the screen again shows the same items until the
    // store is released.
    if (!node->pStore) NpcFillGambleStore(game, player, e);
  }
}

void NpcFillStore(KGAMEDATA* game, Unit* player, Unit* npc, NpcProxy* proxy) {
  if (!proxy) ERROR_HALT(__LINE__);
  proxy->nRestockTick = SrvGetTickCount();
  SeedRecord* seed = NpcProxyGetSeed(game);
  const i32 playerLevel = StatsGetUnitStat(player, kStatLevel, 0);
  // A level 30 player asks for 35. In difficulty 0 the act may cut that, in higher ones it stands.
  const i32 level = NpcCapStoreLevel(game, npc, playerLevel + 5);
  const bool classic = ItemsGetGameFormat(game) < 100;
  i32 failures = 0;
  // Returns false only at the 33rd failure, which ends the whole fill. The counter is shared by
  // all rows and by the permanent codes below.
  auto make = [&](u32 code, i32 quality) {
    if (NpcCreateStoreItem(game, npc, code, 0, quality, level, playerLevel)) return true;
    return ++failures <= NPC_FILL_FAILURES;
  };
  for (u32 i = 0; i < proxy->nStock; ++i) {
    const VendorStockRecord& t = proxy->pStock[i];
    const ItemsRecord* row = RowOf(t.dwCode, nullptr);
    if (!row || row->nLevel > level) continue;
    // Plain items are stocked only below level 25. The draw happens before the version test, so an
    // expansion row skipped in a classic game still moves the seed.
    const i32 count = level < 25 ? SeedRandomBetween(seed, t.nMin, t.nMax + 1) : 0;
    if (row->nVersion >= 100 && classic) continue;
    for (i32 n = 0; n < count; ++n)
      if (!make(t.dwCode, NpcRollStoreQuality(seed, level))) return;
    if (!(row->nBitfield1 & 1) || t.nMagicLvl > level) continue;
    // From level 25 on the upper end of the magic range is raised further, just where the plain
    // items fall away.
    const i32 extra = level < 25 ? 1 : 1 + SeedRandomBetween(seed, 1, 3);
    const i32 magic = SeedRandomBetween(seed, t.nMagicMin, t.nMagicMax + extra);
    for (i32 n = 0; n < magic; ++n)
      if (!make(t.dwCode, kQualityMagic)) return;
  }
  // Permanent codes come last, one item each in normal quality, with no level test and no roll for
  // the count.
  for (u32 i = 0; i < proxy->nStockCodes; ++i) {
    const u32 code = proxy->pStockCodes[i];
    Unit* item = NpcCreateStoreItem(game, npc, code, 0, kQualityNormal, level, playerLevel);
    if (!item) {
      if (++failures > NPC_FILL_FAILURES) return;
      continue;
    }
    for (u32 q : kQuivers)
      if (q == code) StatsSetUnitStat(item, PLAYER_STAT_QUANTITY, ITEMSGetMaxStack(item), 0);
  }
}

Unit* NpcCreateStoreItem(KGAMEDATA* game, Unit* npc, u32 code, BOOL announce, i32 quality, i32 itemLevel,
                         i32 playerLevel) {
  if (!game || !npc) ERROR_HALT(__LINE__);
  const ItemsRecord* row = RowOf(code, nullptr);
  if (!row) return nullptr;
  SeedRecord* seed = NpcProxyGetSeed(game);
  u32 chosen = code;
  // Upgrades start above player level 25. At difficulty 1 and item level 35 the first roll
  // succeeds for 35 * 64 + 4000 = 6240 values of 100000, about 6%; otherwise the row's nightmare
  // column is used if it holds a code.
  if ((game->bDifficulty == 1 || game->bDifficulty == 2) && playerLevel > 25) {
    if (game->bDifficulty == 1) {
      if (static_cast<i64>(SeedRoll(seed, 100000)) < static_cast<i64>(itemLevel) * 64 + 4000 &&
          ValidCode(row->dwUbercode))
        chosen = row->dwUbercode;
      else if (ValidCode(row->dwNightmareUpgrade) && row->dwNightmareUpgrade != kNoUpgrade)
        chosen = row->dwNightmareUpgrade;
    } else {
      // At item level 80 the ultra roll wins for 80 * 16 + 1000 = 2280 of 100000, and the uber
      // roll after it for 80 * 128 + 5000 = 15240. The columns are tested after the roll, so an
      // empty one still uses up a draw.
      if (game->bExpansion && static_cast<i64>(SeedRoll(seed, 100000)) < static_cast<i64>(itemLevel) * 16 + 1000 &&
          ValidCode(row->dwUltracode))
        chosen = row->dwUltracode;
      else if (static_cast<i64>(SeedRoll(seed, 100000)) < static_cast<i64>(itemLevel) * 128 + 5000 &&
               ValidCode(row->dwUbercode))
        chosen = row->dwUbercode;
      if (ValidCode(row->dwHellUpgrade) && row->dwHellUpgrade != kNoUpgrade) chosen = row->dwHellUpgrade;
    }
  }
  i32 index = -1;
  if (!RowOf(chosen, &index)) return nullptr;
  Unit* item = nullptr;
  // Up to five attempts to get an item that is not cracked. A failed creation is not repeated, and
  // five cracked ones in a row give null.
  for (i32 tries = 0; tries < 5 && !item; ++tries) {
    item = MakeItem(game, npc, index, quality, itemLevel);
    if (!item) return nullptr;
    if (NpcIsCrackedItem(item)) {
      ItemsRemoveItem(game, item);
      item = nullptr;
    }
  }
  if (!item) return nullptr;
  // The item made can carry another code than the one asked for. One more attempt in normal
  // quality follows, and a second mismatch gives up.
  if (ITEMSGetCode(item) != chosen) {
    ItemsRemoveItem(game, item);
    item = MakeItem(game, npc, index, kQualityNormal, itemLevel);
    if (!item) return nullptr;
    if (ITEMSGetCode(item) != chosen) {
      ItemsRemoveItem(game, item);
      return nullptr;
    }
  }
  const i32 page = ITEMSGetStorePage(item);
  if (page == 0xFF || !npc->pInventory) {
    ItemsRemoveItem(game, item);
    return nullptr;
  }
  ITEMSDataSetPage(item, static_cast<u8>(page));
  NpcRepairItem(game, item, nullptr);
  bool placed = PlaceIn(game, npc, item, npc->pInventory);
  // Page 1 may overflow into page 2; other pages have no second choice.
  if (!placed && page == 1) {
    ITEMSDataSetPage(item, 2);
    placed = PlaceIn(game, npc, item, npc->pInventory);
  }
  if (!placed) {
    // The unplaced item is handed to the proxy's queue and not destroyed, though null is returned
    // and NpcFillStore counts a failure.
    NpcProxyQueueItem(game, npc, item, 0);
    return nullptr;
  }
  NpcMarkStoreItem(game, item, npc, announce);
  return item;
}

void NpcMarkStoreItem(KGAMEDATA*, Unit* item, Unit* npc, BOOL announce) {
  ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
  // Fills pass 0 because NpcOpenStore announces the whole inventory afterwards. Items added while
  // the store is open need the steps below.
  if (!announce) return;
  item->dwFlags |= kStoreAnnounce;
  if (ItemModeHasSocketedItems(item)) ITEMSDataSetFlags(item, kItemHoldsSocketed, 1);
  UnitSetUpdateFlags(npc, 1);
  if (npc->pInventory) INVENTORYAddItemIdToList(npc->pInventory, item);
}

void NpcAnnounceStoreItems(Unit* npc, Inventory* inventory) {
  if (!npc || !inventory || !npc->pInventory) return;
  for (Unit* item = INVENTORYGetFirstItem(inventory); item; item = INVENTORYGetNextItem(item)) {
    item->dwFlags |= kStoreAnnounce;
    if (ItemModeHasSocketedItems(item)) ITEMSDataSetFlags(item, kItemHoldsSocketed, 1);
    // The id goes into the NPC's list even when the item lies in a player's gamble stock, since
    // that stock is not the NPC's own inventory.
    INVENTORYAddItemIdToList(npc->pInventory, item);
  }
}

u32 NpcGambleUpgradeCode(KGAMEDATA* game, u32 code, i32 level) {
  if (!game || !game->bExpansion) return code;
  const ItemsRecord* row = RowOf(code, nullptr);
  const DifficultyLevelsRecord* d = DataTablesGetDifficultyLevelsRecord(game->bDifficulty);
  if (!row || !d) return code;
  SeedRecord* seed = NpcProxyGetSeed(game);
  const ItemsRecord* uber = ValidCode(row->dwUbercode) ? RowOf(row->dwUbercode, nullptr) : nullptr;
  if (!uber) return code;
  // Grows with the levels above the upgrade's own: with a factor of 100, level 40 against 30 gives
  // 1001 of 100000. At equal levels 1 is left, and below that the base code returns without trying
  // the ultra code.
  const i64 chance = static_cast<i64>(level - uber->nLevel) * d->nGambleUber + 1;
  if (chance <= 0) return code;
  if (static_cast<i64>(SeedRoll(seed, 100000)) < chance) return row->dwUbercode;
  const ItemsRecord* ultra = ValidCode(row->dwUltracode) ? RowOf(row->dwUltracode, nullptr) : nullptr;
  if (!ultra) return code;
  // Reached only when the uber roll failed, and measured against the ultra row's own level.
  const i64 chance2 = static_cast<i64>(level - ultra->nLevel) * d->nGambleUltra + 1;
  if (chance2 > 0 && static_cast<i64>(SeedRoll(seed, 100000)) < chance2) return row->dwUltracode;
  return code;
}

void NpcFillGambleStore(KGAMEDATA* game, Unit* player, NpcProxy* proxy) {
  if (!proxy) ERROR_HALT(__LINE__);
  NpcPlayerStore* node = NpcProxyGetPlayerNode(game, proxy, player, 1);
  if (node->pStore) return;
  Unit* npc = proxy->nNpcUnitId ? SUnitFindUnit(game, UNIT_MONSTER, proxy->nNpcUnitId) : nullptr;
  // The NPC unit may not be found; the player then acts as owner and as source of the items.
  Unit* holder = npc ? npc : player;
  // The store is attached before it is filled, so an early return below leaves a shorter stock
  // that later visits keep.
  node->pStore = INVENTORYAlloc(game->pMemPool, nullptr);
  INVENTORYSetOwnerId(node->pStore, static_cast<i32>(holder->dwUnitId));
  SeedRecord* seed = NpcProxyGetSeed(game);
  const DifficultyLevelsRecord* d = DataTablesGetDifficultyLevelsRecord(game->bDifficulty);
  const GambleDataTblDesc* table = DataTablesGetGambleTblDesc();
  const i32 rare = d ? d->nGambleRare : 0, set = d ? d->nGambleSet : 0, unique = d ? d->nGambleUnique : 0;
  const i64 chances = static_cast<i64>(rare) + set + unique;
  const i32 playerLevel = StatsGetUnitStat(player, kStatLevel, 0);
  for (i32 i = 0; i < NPC_GAMBLE_ITEMS; ++i) {
    SeedStep(seed);
    // Spreads from 5 below to 4 above the player's level, then is held within 5 to 99: level 30
    // gives 25 to 34, level 3 gives 5 to 7.
    i32 level = playerLevel + static_cast<i32>(SeedGetLow(seed) % 10) - 5;
    if (level < 6) level = 5;
    if (level > 98) level = 99;
    u32 code = 0;
    // The first two slots are fixed as ring and amulet; the rest come from the gamble table.
    if (i == 0) {
      code = ItemCode("rin ");
    } else if (i == 1) {
      code = ItemCode("amu ");
    } else {
      // Only the first n table entries are open at this level, so the draw below stays under n.
      const i32 n = table && table->pnItems && level < NUM_GAMBLE_LEVELS ? table->anItemsUpToLevel[level] : 0;
      if (n <= 0) return;
      // Expansion rows are drawn again in a classic game; a table of nothing
      // else ends the fill.
      for (i32 draw = 0; draw < 64 && !code; ++draw) {
        const ItemsRecord* row = DataTablesGetItemsRecord(table->pnItems[SeedRoll(seed, n)]);
        if (!row) {
          if (!game->bExpansion) return;
          continue;
        }
        if (row->nVersion >= 100 && !game->bExpansion) continue;
        code = row->dwCode;
      }
      if (!code) return;
    }
    code = NpcGambleUpgradeCode(game, code, level);
    i32 quality = kQualityMagic;
    if (chances > 0) {
      SeedStep(seed);
      const i64 roll = SeedGetLow(seed) % 100000;
      // One roll is split from the bottom up: with unique 10, set 20 and rare 100, values 0 to 9
      // are unique, 10 to 29 set, 30 to 129 rare, and the rest stay magic.
      if (roll < chances) quality = roll < unique ? kQualityUnique : roll < static_cast<i64>(set) + unique ? kQualitySet : kQualityRare;
    }
    i32 index = -1;
    if (!RowOf(code, &index)) return;
    Unit* item = MakeItem(game, holder, index, quality, level);
    if (!item) return;
    ITEMSDataSetPage(item, 0);
    NpcRepairItem(game, item, nullptr);
    // Gambled goods must stay unidentified, which is why NpcMarkStoreItem is not used here.
    ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 0);
    if (!PlaceIn(game, holder, item, node->pStore)) {
      ItemsRemoveItem(game, item);
      return;
    }
  }
}

void NpcOnInteractStart(Unit* player, Unit* npc) {
  // NpcHealPlayer checks the interaction target, so that must be set before this is called.
  if (npc && npc->eType == UNIT_MONSTER && Listed(kHealers, static_cast<i32>(npc->dwClassId)))
    NpcHealPlayer(player, npc);
}

void NpcEndInteraction(Unit* player, Unit* npc) {
  if (!player) return;
  KGAMEDATA* game = SUnitGetGame(player);
  // The target is cleared even without an NPC or game; only the NPC's side of the talk needs both.
  SUnitClearInteractTarget(player);
  if (!npc || !game) return;
  MonsterAIEndNpcInteraction(game, player, npc, MonsterAIGetInteractionList(npc));
  NpcProxyEndPlayer(game, static_cast<i32>(npc->dwClassId), player);
}

BOOL NpcCheckPendingItem(KGAMEDATA* game, Unit* npc, i32, Unit*) {
  NpcProxy* e = NpcProxyFindForUnit(game, npc, nullptr);
  if (!e || !e->nStock) return 0;
  SeedRecord* seed = NpcProxyGetSeed(game);
  // The results are discarded, but the draws move the seed that the fills read, so leaving them
  // out would change later stock.
  for (i32 i = 0; i < 5; ++i) SeedRoll(seed, static_cast<i32>(e->nStock));
  return 0;
}
