/*
 * Keeps, for each player, a singly linked list of entries keyed by the other player's unit id,
 * hanging from the player's own data. Entries are one-way: a pair has two, and each side can hold
 * different flags, party state and value. PlayerListJoin builds both directions through
 * PlayerListConnect as it walks the game's players, and PlayerListFree undoes both when a player
 * leaves. Setters change an existing entry and never make one, so the entries must be in place
 * first; the send functions then pass the stored state to the clients.
 */
#include "VqGame/UNIT/PlayerList.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Units in this state get no new entry on either side; GameForEachPlayer passes over the same
// state.
constexpr i32 kCorpseState = 7;

PlayerData* DataOf(Unit* player) {
  // Null for a null unit or one that is not a player, so callers need just this one test before
  // they touch the list.
  return player && player->eType == UNIT_PLAYER ? UnitGetPlayerData(player) : nullptr;
}

bool InParty(Unit* unit) { return SUnitGetPartyId(unit) != SUNIT_NO_PARTY; }

}  // namespace

PlayerListEntry* PlayerListFind(Unit* player, u32 otherId) {
  PlayerData* d = DataOf(player);
  if (!d) return nullptr;
  for (PlayerListEntry* e = d->pRelations; e; e = e->pNext)
    if (e->nOtherId == otherId) return e;
  return nullptr;
}

PlayerListEntry* PlayerListGetOrAddEntry(KGAMEDATA* game, Unit* player, Unit* other) {
  PlayerData* d = DataOf(player);
  if (!d || !other || other->eType != UNIT_PLAYER || player == other) return nullptr;
  if (UnitHasState(player, kCorpseState) || UnitHasState(other, kCorpseState)) return nullptr;
  if (PlayerListEntry* e = PlayerListFind(player, other->dwUnitId)) return e;
  // PlayerListRemove and PlayerListFree give entries back to player->pMemPool, so a game passed
  // here must own that same pool.
  PoolSystem* pool = game ? game->pMemPool : player->pMemPool;
  auto* e = static_cast<PlayerListEntry*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(PlayerListEntry)));
  if (!e) ERROR_HALT(__LINE__);
  e->nOtherId = other->dwUnitId;
  e->nPartyState = InParty(other) ? 1 : 0;
  e->pNext = d->pRelations;
  d->pRelations = e;
  return e;
}

void PlayerListAdd(KGAMEDATA* game, Unit* player, Unit* other) { PlayerListGetOrAddEntry(game, player, other); }

void PlayerListRemove(Unit* player, Unit* other) {
  PlayerData* d = DataOf(player);
  if (!d || !other) return;
  // Walks the links rather than the entries, so unlinking the first entry rewrites pRelations
  // itself and needs no special case.
  for (PlayerListEntry** link = &d->pRelations; *link; link = &(*link)->pNext) {
    if ((*link)->nOtherId != other->dwUnitId) continue;
    PlayerListEntry* e = *link;
    *link = e->pNext;
    MEM_POOL_FREE(player->pMemPool, e);
    return;
  }
}

void PlayerListConnect(KGAMEDATA* game, Unit* a, Unit* b) {
  if (!a || !b || a == b) return;
  PlayerListAdd(game, a, b);
  PlayerListAdd(game, b, a);
  ClientRecord* clientB = SUnitGetClient(b);
  if (clientB) SCmdSendPartyId(clientB, a->dwUnitId, SUnitGetPartyId(a));
  // The new entries may already say 1 because PlayerListGetOrAddEntry looks at the other's party.
  // The existing player's view of the newcomer is forced to 0 here, while the newcomer's view
  // depends on whether the existing player has a party. Both must be set before the two sends
  // below.
  PlayerListSetPartyState(a, b, 0);
  PlayerListSetPartyState(b, a, InParty(a) ? 1 : 0);
  PlayerListSendPartyState(b, a);
  PlayerListSendPartyState(a, b);
  if (!clientB) return;
  // The newcomer learns all relations of the existing player, including the one toward himself,
  // cut to the low 16 bits.
  for (PlayerListEntry* e = DataOf(a)->pRelations; e; e = e->pNext)
    SCmdSendRelation(clientB, a->dwUnitId, e->nOtherId, static_cast<u16>(e->dwFlags));
}

void PlayerListJoin(KGAMEDATA* game, Unit* player) {
  if (!player) ERROR_HALT(__LINE__);
  // The walk may meet the joining player himself; PlayerListConnect drops that case because both
  // units are equal.
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* other, void* joining) -> i32 {
        PlayerListConnect(g, other, static_cast<Unit*>(joining));
        return 0;
      },
      player);
}

void PlayerListFree(KGAMEDATA* game, Unit* player) {
  PlayerData* d = DataOf(player);
  if (!d) return;
  if (game)
    GameForEachPlayer(
        game,
        [](KGAMEDATA*, Unit* other, void* leaving) -> i32 {
          PlayerListRemove(other, static_cast<Unit*>(leaving));
          return 0;
        },
        player);
  // The next pointer is read before the entry goes back to the pool, since the entry may not be
  // read afterwards.
  for (PlayerListEntry* e = d->pRelations; e;) {
    PlayerListEntry* next = e->pNext;
    MEM_POOL_FREE(player->pMemPool, e);
    e = next;
  }
  d->pRelations = nullptr;
}

void PlayerListChangeFlags(Unit* player, Unit* other, u32 mask, BOOL set) {
  if (!player || !other) return;
  if (PlayerListEntry* e = PlayerListFind(player, other->dwUnitId)) {
    if (set)
      e->dwFlags |= mask;
    else
      e->dwFlags &= ~mask;
  }
  // Sent even when no entry exists; the flags then go out as 0.
  PlayerListSendFlags(player, other);
}

u32 PlayerListGetRelation(Unit* player, Unit* other, u32 mask) {
  if (!player || !other || player == other) return 0;
  const PlayerListEntry* e = PlayerListFind(player, other->dwUnitId);
  return e ? e->dwFlags & mask : 0;
}

u32 PlayerListTestRelationFlags(Unit* player, u32 otherId, u32 mask) {
  // The player's own id answers 0 without a search, as in PlayerListGetRelation.
  const PlayerListEntry* e = player && player->dwUnitId != otherId ? PlayerListFind(player, otherId) : nullptr;
  return e ? e->dwFlags & mask : 0;
}

u16 PlayerListGetFlags(Unit* player, Unit* other) { return static_cast<u16>(PlayerListGetRelation(player, other, 0xFFFF)); }

void PlayerListSendFlags(Unit* player, Unit* other) {
  if (!player || !other) return;
  SCmdBroadcastRelation(SUnitGetGame(player), player->dwUnitId, other->dwUnitId, PlayerListGetFlags(player, other));
}

void PlayerListSetPartyState(Unit* player, Unit* other, u32 state) {
  if (PlayerListEntry* e = other ? PlayerListFind(player, other->dwUnitId) : nullptr) e->nPartyState = state;
}

u32 PlayerListGetPartyState(Unit* player, Unit* other) {
  if (player && player == other) return 1;
  const PlayerListEntry* e = other ? PlayerListFind(player, other->dwUnitId) : nullptr;
  return e ? e->nPartyState : 0;
}

void PlayerListSendPartyState(Unit* player, Unit* other) {
  if (!player || player == other) return;
  const PlayerListEntry* e = other ? PlayerListFind(player, other->dwUnitId) : nullptr;
  ClientRecord* client = SUnitGetClient(player);
  if (e && client) SCmdSendPlayerByte(client, e->nOtherId, static_cast<u8>(e->nPartyState));
}

void PlayerListRefreshPartyStates(KGAMEDATA* game, Unit* player) {
  PlayerData* d = DataOf(player);
  if (!d) return;
  for (PlayerListEntry* e = d->pRelations; e; e = e->pNext) {
    // Only state 2 is settled again; entries of 0, 1 or 4 stay as they are. When the other player
    // cannot be found the entry keeps its 2 and a later call can settle it.
    if (e->nPartyState != 2) continue;
    Unit* other = SUnitFindUnit(game, UNIT_PLAYER, e->nOtherId);
    if (!other) continue;
    e->nPartyState = InParty(other) ? 1 : 0;
    PlayerListSendPartyState(player, other);
  }
}

void PlayerListSetValue(Unit* player, Unit* other, u32 value) {
  PlayerData* d = DataOf(player);
  if (!d) return;
  // The tick is stamped for any valid player, even when the other is null or has no entry and no
  // value is stored.
  d->dwLastValueTick = SrvGetTickCount();
  if (PlayerListEntry* e = other ? PlayerListFind(player, other->dwUnitId) : nullptr) e->nValue = value;
}

u32 PlayerListGetValue(Unit* player, Unit* other) {
  PlayerData* d = DataOf(player);
  if (!d) return 0;
  if (!other) return d->dwLastValueTick;
  const PlayerListEntry* e = PlayerListFind(player, other->dwUnitId);
  return e ? e->nValue : 0;
}
