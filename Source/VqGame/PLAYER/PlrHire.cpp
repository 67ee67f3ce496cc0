/*
 * Runs the trade in mercenaries between a player, a selling NPC and the pet roster. Each seller's
 * proxy holds a list of candidates, kept as a name id and a seed, and a candidate's stats are
 * rolled from that seed when it is hired or granted. Requests check the NPC being spoken to and
 * the gold, then answer the client with a result code. Hire and grant share the same spawn and
 * set-up steps, while resurrection goes through the general revive routine. Pointers into a
 * candidate list last only until that list is refreshed, so the refresh comes at the end of a
 * deal.
 */
#include "VqGame/PLAYER/PlrHire.h"

#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Monsters/Hireling.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStatLife = 6;
constexpr i32 kStatLevel = 12;
constexpr i32 kStatExperience = 13;
constexpr u8 kIdHireListStart = 0x4F;
constexpr u8 kIdHireEntry = 0x4E;
constexpr u8 kIdPanel = 0x50;
constexpr u16 kPanelMercenaryGiven = 2;
constexpr i32 kPanelSize = 15;
constexpr i32 kSpread = 4;
// Stands for no unit in two places: as the id in a refusal answer, and as the owner when a
// mercenary is released.
constexpr u32 kNoId = 0xFFFFFFFFu;
constexpr u32 kFlagPet = 0x80000000u;
constexpr u32 kFlagDying = 0x00010000u;
constexpr u32 kFlagsRevived = 0x0402000Eu;
constexpr u32 kFlagExStill = 0x00040000u;
// States switched off one by one when a mercenary is revived.
constexpr i32 kRevivedClearedStates[] = {1, 107, 154};

constexpr i32 kSellers[] = {150, 198, 252, 515};
// Class 367 is here but not among the sellers, so it can resurrect a mercenary yet sends no hire
// list.
constexpr i32 kResurrectors[] = {150, 198, 252, 367, 515};

template <size_t N>
bool Listed(const i32 (&list)[N], i32 cls) {
  for (i32 c : list)
    if (c == cls) return true;
  return false;
}

// Passes a null proxy through as a null list, so callers need only test the list.
HireListEntry* ListOf(NpcProxy* proxy) { return proxy ? static_cast<HireListEntry*>(proxy->pHireList) : nullptr; }

i64 Gold(Unit* player) { return StatsGetUnitStat(player, STATS_GOLD, 0); }

// Gold is read at the moment of sending, so an answer given after payment shows what is left. A
// player without a client gets nothing.
void Answer(Unit* player, u8 result, u32 id) {
  if (ClientRecord* client = SUnitGetClient(player))
    SCmdSendNpcResult(client, result, static_cast<u32>(Gold(player)), id, 0);
}

// The modulo keeps the difficulty inside the quest data array. Missing player or quest data counts
// as not done.
bool QuestDone(KGAMEDATA* game, Unit* player, i32 quest) {
  PlayerData* data = UnitGetPlayerData(player);
  auto* q = data ? data->pQuestData[game->bDifficulty % NUM_DIFFICULTIES] : nullptr;
  return q && QUESTRECORDGetQuestState(q, quest, 0);
}

// The act (from 0) of the row whose name range holds the name id; -1 when none.
i32 ActOfName(KGAMEDATA* game, u32 nameId) {
  const HirelingRecord* row = DataTablesGetNextHirelingByName(game->bExpansion, static_cast<u16>(nameId), nullptr);
  return row ? row->nAct - 1 : -1;
}

// The act the player is in: its client's, else its room's.
i32 PlayerAct(Unit* player) {
  if (ClientRecord* client = SUnitGetClient(player)) return ClientGetAct(client);
  const GameRoom* room = UnitGetRoom(player);
  // A player with neither client nor room counts as being in act 0.
  return room ? DungeonGetActFromLevelId(DungeonGetLevelId(room)) : 0;
}

// The monster joins the player as its mercenary: the one before goes, the
// new one follows its owner and carries the candidate's words and level.
void SetUpMercenary(KGAMEDATA* game, Unit* player, Unit* merc, u32 hirelingId, u32 nameId, u32 seed, i32 level) {
  // The old mercenary must leave before the new one is added, or this call would take the new one
  // off the roster.
  PlayerPetsRemoveMercenary(game, player);
  PlayerPetsAddHireling(game, player, merc, PET_KIND_MERCENARY, seed, nameId, hirelingId);
  // A positive level comes from a successful roll and takes the full hire path. Level 0 means
  // there are no rolled stats, so the flag, the owner and the stats message are set directly
  // below.
  if (level > 0) {
    MonsterAIHireMercenary(game, player, merc, static_cast<i32>(hirelingId), level, 1);
    return;
  }
  merc->dwFlags |= kFlagPet;
  AiGeneralSetOwner(game, merc, player->dwUnitId, UNIT_PLAYER, 0, 0);
  MonsterAISendMercStats(game, player, 1);
}

// The candidate's stats from its seed for the act of its name's row.
bool Roll(KGAMEDATA* game, Unit* player, const HireListEntry& e, HirelingStats* stats) {
  const i32 act = ActOfName(game, e.wNameId);
  return act >= 0 && HirelingRollStats(game->bExpansion, player, e.dwSeed, act, game->bDifficulty, stats);
}

Unit* SpawnNear(KGAMEDATA* game, Unit* near, i32 cls, i32 spread) {
  return near ? MonsterSpawnNearUnit(game, near, cls, 1, spread, 0) : nullptr;
}

// The built mark must be cleared along with the pointer, because the builder returns at once while
// it is set. Offered and hired marks vanish with the memory.
void FreeList(KGAMEDATA* game, NpcProxy* proxy) {
  if (proxy->pHireList) MEM_POOL_FREE(game->pMemPool, proxy->pHireList);
  proxy->pHireList = nullptr;
  proxy->bHireListBuilt = 0;
}

}  // namespace

// Returns the number of candidates in the seller's first usable row, or -1 when there is none,
// with the outputs then left at zero. The range is inclusive: names 10 to 12 give 12 - 10 + 1 = 3.
// Callers that need only the names may pass null for the class.
i32 NpcGetHirelingNameRange(KGAMEDATA* game, i32 sellerClass, i32* first, i32* last, i32* monsterClass) {
  *first = *last = 0;
  if (monsterClass) *monsterClass = 0;
  if (!game) return -1;
  for (const HirelingRecord* row = DataTablesGetNextHirelingBySeller(game->bExpansion, sellerClass, 0, nullptr); row;
       row = DataTablesGetNextHirelingBySeller(game->bExpansion, sellerClass, 0, row)) {
    const i32 n = static_cast<i32>(row->wNameLastId) - static_cast<i32>(row->wNameFirstId) + 1;
    // The count is also the number of list slots the builder fills, so a larger row would write
    // past the end of the list.
    if (n < 1 || n > HIRE_LIST_ENTRIES) {
      LogPrintf("hireling: the row of seller %d names %d candidates, which no hire list holds; passed over",
                sellerClass, n);
      continue;
    }
    *first = row->wNameFirstId;
    *last = row->wNameLastId;
    if (monsterClass) *monsterClass = row->nClass;
    return n;
  }
  return -1;
}

void NpcBuildHireList(KGAMEDATA* game, i32 npcClass, NpcProxy* proxy) {
  if (!game || !proxy || proxy->bHireListBuilt) return;
  // Set before the row is looked up, so a seller without hirelings is searched and logged once and
  // not on every visit.
  proxy->bHireListBuilt = 1;
  if (!proxy->pHireList) proxy->pHireList = MEM_POOL_ALLOC_ZERO(game->pMemPool, HIRE_LIST_BYTES);
  HireListEntry* list = ListOf(proxy);
  i32 first = 0, last = 0;
  const i32 n = NpcGetHirelingNameRange(game, npcClass, &first, &last, nullptr);
  if (n < 0) {
    LogPrintf("hireling: seller %d has no row of hirelings; its list stays empty", npcClass);
    return;
  }
  // One generator serves both loops: first a step for each candidate's seed, then a roll for each
  // offer. Changing the order or number of draws changes the candidates and the offers.
  SeedRecord* seed = NpcProxyGetSeed(game);
  for (i32 i = 0; i < n && first + i <= last; ++i) {
    // Slot i holds name first + i. Hiring relies on this to find an entry by subtracting first
    // from the name id.
    list[i].wNameId = static_cast<u16>(first + i);
    SeedStep(seed);
    list[i].dwSeed = SeedGetLow(seed);
    list[i].bHired = list[i].bOffered = 0;
  }
  for (i32 pick = 0; pick < HIRE_LIST_OFFERED; ++pick) {
    const i32 r = static_cast<i32>(SeedRollAlt(seed, n));
    i32 k = r;
    bool found = false;
    // Starts at the rolled slot and walks on, wrapping at n, until one is free. With n = 5, a roll
    // of 3 and slots 3 and 4 already offered, slot 0 is taken. Coming back to the start means
    // every slot is used, so fewer offers are made when the row is short.
    do {
      if (!list[k].bOffered && !list[k].bHired) {
        list[k].bOffered = 1;
        found = true;
        break;
      }
      k = (k + 1) % n;
    } while (k != r);
    if (!found) break;
  }
}

const HireListEntry* NpcGetHireList(NpcProxy* proxy) { return ListOf(proxy); }

void NpcSendHireList(KGAMEDATA* game, ClientRecord* client, Unit* npc) {
  if (!game || !client || !npc || !Listed(kSellers, static_cast<i32>(npc->dwClassId))) return;
  NpcProxy* proxy = NpcProxyFindForUnit(game, npc, nullptr);
  if (!proxy) return;
  // The start byte goes out before the entries, even when none follow.
  SCmdSendByte(client, kIdHireListStart);
  NpcBuildHireList(game, static_cast<i32>(npc->dwClassId), proxy);
  const HireListEntry* list = ListOf(proxy);
  for (i32 i = 0; list && i < HIRE_LIST_ENTRIES; ++i) {
    if (!list[i].bOffered || list[i].bHired) continue;
    // Seven bytes: the message id, the name id in bytes 1 and 2, the seed in bytes 3 to 6.
    u8 m[7] = {kIdHireEntry};
    KStore16(m + 1, list[i].wNameId);
    KStore32(m + 3, list[i].dwSeed);
    SCmdSendNpcRecord7(client, m);
  }
}

void NpcRefreshHireList(KGAMEDATA* game, i32 npcClass, NpcProxy* proxy) {
  if (!game || !proxy) return;
  // One candidate still on offer keeps the whole list. A proxy with no list yet falls through and
  // gets one built.
  if (const HireListEntry* list = ListOf(proxy))
    for (i32 i = 0; i < HIRE_LIST_ENTRIES; ++i)
      if (list[i].bOffered && !list[i].bHired) return;
  FreeList(game, proxy);
  NpcBuildHireList(game, npcClass, proxy);
}

void NpcOnHireRequest(KGAMEDATA* game, Unit* player, u32 npcId, u32 nameId) {
  if (!game || !player || player->eType != UNIT_PLAYER) return;
  Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, npcId);
  // The player must be interacting with this very NPC; knowing its id is not enough.
  if (!npc || SUnitGetInteractUnit(game, player) != npc) return Answer(player, NPC_RESULT_REFUSED, kNoId);
  NpcHireMercenary(game, player, npc, static_cast<u16>(nameId & 0xFFFF));
}

void NpcHireMercenary(KGAMEDATA* game, Unit* player, Unit* npc, u16 nameId) {
  const i32 cls = static_cast<i32>(npc->dwClassId);
  const i32 level = NpcCapStoreLevel(game, npc, StatsGetUnitStat(player, kStatLevel, 0));
  // Class 515 hires out only after quest 36. Class 150 asks for quest 2 only while the capped
  // level is below the threshold.
  if ((cls == 515 && !QuestDone(game, player, 36)) || (cls == 150 && level < HIRE_QUEST_LEVEL && !QuestDone(game, player, 2)))
    return Answer(player, NPC_RESULT_QUEST_NOT_DONE, kNoId);
  NpcProxy* proxy = NpcProxyFindForUnit(game, npc, nullptr);
  if (!proxy) return Answer(player, NPC_RESULT_REFUSED, kNoId);
  i32 first = 0, last = 0, mercClass = 0;
  if (NpcGetHirelingNameRange(game, cls, &first, &last, &mercClass) < 0 || nameId < first || nameId > last)
    return Answer(player, NPC_RESULT_REFUSED, kNoId);
  HireListEntry* list = ListOf(proxy);
  // The list is not built here, so it must already exist from an earlier send or refresh;
  // otherwise the request is refused.
  HireListEntry* e = list ? &list[nameId - first] : nullptr;
  if (!e || e->wNameId != nameId || e->bHired) return Answer(player, NPC_RESULT_REFUSED, kNoId);
  HirelingStats stats{};
  if (!Roll(game, player, *e, &stats)) return;
  // Gold is taken after every check on the candidate, so a refused request costs nothing.
  if (!NpcTakeGold(game, player, stats.nGold)) return Answer(player, NPC_RESULT_NO_GOLD, kNoId);
  Unit* merc = SpawnNear(game, npc, mercClass, kSpread);
  // Falls back to a place beside the player when there is none near the NPC.
  if (!merc) merc = SpawnNear(game, player, mercClass, kSpread);
  if (!merc) {
    LogPrintf("hireling: no place for the mercenary of player %u; the %d gold stay paid", player->dwUnitId,
              stats.nGold);
    return Answer(player, NPC_RESULT_NO_PLACE, kNoId);
  }
  e->bHired = 1;
  SetUpMercenary(game, player, merc, static_cast<u32>(stats.nId), e->wNameId, e->dwSeed, stats.nLevel);
  StatsSetUnitStat(merc, kStatExperience, stats.nExperience, 0);
  // Sent after the entry is marked hired, so the client's list no longer shows it, and before the
  // refresh, so a newly built batch is not sent until the list is next asked for.
  NpcSendHireList(game, SUnitGetClient(player), npc);
  Answer(player, NPC_RESULT_HIRED, merc->dwUnitId);
  // Must stay last: it may free the list that the entry pointer refers to.
  NpcRefreshHireList(game, cls, proxy);
}

void NpcGrantMercenary(KGAMEDATA* game, Unit* player, i32 sellerClass) {
  if (!game || !player) return;
  NpcProxy* proxy = NpcProxyFind(game, sellerClass, nullptr);
  HireListEntry* list = ListOf(proxy);
  if (!list) return;
  // Without the expansion only a living mercenary stops the grant. With it, a dead one does too,
  // and the seller's list is refreshed instead.
  if (!game->bExpansion) {
    if (PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 0)) return;
  } else if (PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 1)) {
    NpcRefreshHireList(game, sellerClass, proxy);
    return;
  }
  HireListEntry* e = nullptr;
  for (i32 i = 0; i < HIRE_LIST_ENTRIES && !e; ++i)
    if (list[i].bOffered && !list[i].bHired) e = &list[i];
  if (!e) return;
  e->bHired = 1;
  if (ClientRecord* client = SUnitGetClient(player)) {
    // Bytes after the name id stay zero, as the record has a fixed size.
    u8 m[kPanelSize] = {kIdPanel};
    KStore16(m + 1, kPanelMercenaryGiven);
    KStore16(m + 3, e->wNameId);
    SCmdSendRecord15(client, m);
  }
  i32 first = 0, last = 0, mercClass = 0;
  NpcGetHirelingNameRange(game, sellerClass, &first, &last, &mercClass);
  Unit* merc = nullptr;
  // Tries spreads of 4, 6 and 12 in turn and keeps the first unit that spawns.
  for (i32 spread : {kSpread, 6, 12})
    if (!merc) merc = SpawnNear(game, player, mercClass, spread);
  if (!merc) {
    LogPrintf("hireling: no place near player %u for the mercenary a quest gives", player->dwUnitId);
    return;
  }
  HirelingStats stats{};
  const bool rolled = Roll(game, player, *e, &stats);
  // A failed roll passes level 0, which sends the set-up down its direct path, so the mercenary
  // still joins.
  SetUpMercenary(game, player, merc, rolled ? static_cast<u32>(stats.nId) : 0, e->wNameId, e->dwSeed,
                 rolled ? stats.nLevel : 0);
  if (rolled) StatsSetUnitStat(merc, kStatExperience, stats.nExperience, 0);
  NpcRefreshHireList(game, sellerClass, proxy);
}

Unit* NpcCreateMercenary(KGAMEDATA* game, Unit* player, u32 nameId, u32 seed, u32 hirelingId, i32 monsterClass,
                         BOOL dead) {
  if (!game || !player) return nullptr;
  const i32 act = PlayerAct(player);
  const i32 nameAct = ActOfName(game, nameId);
  // Without the expansion, a mercenary whose name belongs to another act than the player's is not
  // created.
  if (!game->bExpansion && nameAct != act) return nullptr;
  // Id 0xFFFF means none is known, so the first row for the player's act and difficulty is used.
  const HirelingRecord* row =
      hirelingId != 0xFFFF ? DataTablesGetHirelingRecord(game->bExpansion, static_cast<i32>(hirelingId), 1)
                           : DataTablesGetNextHirelingByAct(game->bExpansion, act, game->bDifficulty, nullptr);
  if (!row) {
    LogPrintf("hireling: no row of hireling id %u for the mercenary of player %u; it stays away", hirelingId,
              player->dwUnitId);
    return nullptr;
  }
  // A name outside the row is replaced by the row's first: with names 40 to 59, an id of 70
  // becomes 40.
  if (nameId < row->wNameFirstId || nameId > row->wNameLastId) nameId = row->wNameFirstId;
  const i32 cls = monsterClass ? monsterClass : row->nClass;
  i32 first = 0, last = 0;
  NpcProxy* proxy = NpcProxyFind(game, row->nSeller, nullptr);
  HireListEntry* list = ListOf(proxy);
  if (list && NpcGetHirelingNameRange(game, row->nSeller, &first, &last, nullptr) > 0 &&
      static_cast<i32>(nameId) >= first && static_cast<i32>(nameId) <= last) {
    HireListEntry& e = list[nameId - first];
    // Marks the name as taken in the seller's current list so that it can't be hired there again.
    // An entry already on offer is left alone.
    if (e.wNameId == nameId && !e.bOffered) e.bHired = 1;
  }
  // Either way the id passed on is that of the row actually used, also when 0xFFFF came in.
  return HirelingCreate(game, player, nameId, seed, row->nId == static_cast<i32>(hirelingId) ? hirelingId
                                                                                            : static_cast<u32>(row->nId),
                        cls, dead);
}

void NpcPlaceMercenaryAtOwner(KGAMEDATA* game, Unit* player) {
  // Only a living mercenary is moved; a dead one stays where it is.
  if (!game || !player || !PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 0)) return;
  PlayerPetsOnOwnerMoved(game, player, UnitGetX(player), UnitGetY(player));
}

void NpcOnResurrectRequest(KGAMEDATA* game, Unit* player, u32 npcId) {
  if (!game || !player || player->eType != UNIT_PLAYER) return;
  Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, npcId);
  if (!npc || SUnitGetInteractUnit(game, player) != npc || !Listed(kResurrectors, static_cast<i32>(npc->dwClassId)))
    return Answer(player, NPC_RESULT_REFUSED, kNoId);
  // The last argument 1 lets the search return a dead mercenary, which 0 would miss.
  Unit* merc = PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 1);
  if (!merc) return Answer(player, NPC_RESULT_REFUSED, kNoId);
  // The price is worked out from the mercenary and must be paid before anything about it changes.
  if (!NpcTakeGold(game, player, UnitGetLevelCost(merc))) return Answer(player, NPC_RESULT_NO_GOLD, kNoId);
  // The revive routine does not clear this flag, so it has to be done here.
  merc->dwFlags &= ~kFlagDying;
  merc->dwMode = 1;
  StatsSetUnitStat(merc, kStatLife, StatsGetUnitMaxHitPoints(merc), 0);
  NpcReviveMercenary(game, player, merc);
  if (ClientRecord* client = SUnitGetClient(player)) SCmdSendPetEvent(client, 0xFFFF, 0);
  Answer(player, NPC_RESULT_HIRED, merc->dwUnitId);
}

// Brings a mercenary back with full life, its owner restored, beside the player. It rejoins the
// roster before the owner is set, and the position and stats updates come last, when it belongs to
// the player again.
void NpcReviveMercenary(KGAMEDATA* game, Unit* player, Unit* mercenary) {
  if (!game || !player || !mercenary) return;
  // A live one is let go from its owner first, so the roster takes it back
  // whole below.
  if (PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 0) == mercenary)
    AiGeneralSetOwner(game, mercenary, kNoId, UNIT_MONSTER, 0, 0);
  mercenary->dwMode = 1;
  StatsSetUnitStat(mercenary, kStatLife, StatsGetUnitMaxHitPoints(mercenary), 0);
  PlayerPetsReattachPet(game, player, mercenary);
  AiGeneralSetOwner(game, mercenary, player->dwUnitId, UNIT_PLAYER, 0, 0);
  TargetsRemoveUnit(game, mercenary);
  for (i32 state : kRevivedClearedStates) UnitSetState(mercenary, state, 0);
  mercenary->dwFlags |= kFlagsRevived;
  mercenary->dwFlagsEx &= ~kFlagExStill;
  NpcRelinkItemStats(mercenary);
  PlayerPetsOnOwnerMoved(game, player, UnitGetX(player), UnitGetY(player));
  MonsterAISendMercStats(game, player, 1);
}

// stand-in (item stat relinking): the items' lists are left as they are.
BOOL NpcRelinkItemStats(Unit*) { return 0; }
