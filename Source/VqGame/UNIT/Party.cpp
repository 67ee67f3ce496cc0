/*
 * Keeps the parties of a game as linked lists in the game's memory pool: a manager attached to the
 * game heads the parties, and a party heads its member records. Records hold unit ids, not
 * pointers, so walks look the players up again and have to expect a missing one.
 * PartyManagerCreate has to run first, because the lookups halt without a manager. Joining and
 * leaving change the lists before the party screen and clients are told. Gold sharing and position
 * updates walk the same lists.
 */
#include "VqGame/UNIT/Party.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/PLAYER/PartyScreen.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

struct PartyMemberRecord {
  u32 nUnitId;
  PartyMemberRecord* pNext;
};

struct PartyRecord {
  u16 wId;
  PartyMemberRecord* pMembers;
  PartyRecord* pNext;
};

namespace {

struct PartyManager {
  u16 wNextId;
  PartyRecord* pParties;
};

PartyManager* Manager(KGAMEDATA* game) {
  if (!game || !game->pParties) ERROR_HALT(__LINE__);
  return static_cast<PartyManager*>(game->pParties);
}

// Halts rather than reporting failure, so code after the call can read the unit as a player
// without further checks.
void NeedPlayer(const Unit* unit) {
  if (!unit || unit->eType != UNIT_PLAYER) ERROR_HALT(__LINE__);
}

// Null when no player with the stored id is found in the game.
Unit* Member(KGAMEDATA* game, const PartyMemberRecord* m) { return SUnitFindUnit(game, UNIT_PLAYER, m->nUnitId); }

// The level of the unit's room, or -1 in no room.
i32 LevelOf(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return room ? DungeonGetLevelId(room) : -1;
}

// What the player can still carry of the amount, added to his gold.
i32 TakeGold(Unit* player, i32 amount) {
  i32 room = UnitGetGoldLimit(player) - StatsGetUnitStat(player, STATS_GOLD, 0);
  // A player already over his limit must count as having no room: a negative result would make
  // PartyShareGold's remainder grow. With a limit of 10000, 9500 held and 800 offered, 500 is
  // taken and 300 stays with the caller.
  if (room < 0) room = 0;
  const i32 taken = amount < room ? amount : room;
  if (taken > 0) UnitAddStatClamped(player, STATS_GOLD, taken);
  return taken;
}

// The member's record leaves the party: the party screen and the player's
// own client are told, the record freed.
void Release(KGAMEDATA* game, PartyMemberRecord* m, Unit* unit) {
  // The caller has already unlinked the record, or its whole party, since it is freed below. The
  // unit must not be null.
  PartyScreenMemberLeft(game, unit);
  if (ClientRecord* client = SUnitGetClient(unit)) SCmdSendPartyId(client, unit->dwUnitId, PARTY_NONE);
  MEM_POOL_FREE(game->pMemPool, m);
}

}  // namespace

void PartyManagerCreate(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  // A second call keeps the existing manager and its parties.
  if (game->pParties) return;
  auto* m = static_cast<PartyManager*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(PartyManager)));
  if (!m) ERROR_HALT(__LINE__);
  m->wNextId = PARTY_FIRST_ID;
  game->pParties = m;
}

void PartyManagerFree(KGAMEDATA* game) {
  if (!game || !game->pParties) return;
  PartyManager* m = Manager(game);
  for (PartyRecord* p = m->pParties; p;) {
    // The link is read before the record holding it is freed; the member loop does the same.
    PartyRecord* next = p->pNext;
    for (PartyMemberRecord* r = p->pMembers; r;) {
      PartyMemberRecord* after = r->pNext;
      MEM_POOL_FREE(game->pMemPool, r);
      r = after;
    }
    MEM_POOL_FREE(game->pMemPool, p);
    p = next;
  }
  MEM_POOL_FREE(game->pMemPool, m);
  game->pParties = nullptr;
}

PartyRecord* PartyFind(KGAMEDATA* game, u16 partyId) {
  for (PartyRecord* p = Manager(game)->pParties; p; p = p->pNext)
    if (p->wId == partyId) return p;
  return nullptr;
}

u16 PartyCreate(KGAMEDATA* game) {
  PartyManager* m = Manager(game);
  u16 id = m->wNextId < PARTY_FIRST_ID ? PARTY_FIRST_ID : m->wNextId;
  // At most 0x10000 candidates: the game's few parties leave most free.
  for (u32 tries = 0; PartyFind(game, id) && tries < 0x10000u; ++tries) {
    id = static_cast<u16>(id + 1);
    if (id < PARTY_FIRST_ID) id = PARTY_FIRST_ID;
  }
  auto* p = static_cast<PartyRecord*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(PartyRecord)));
  if (!p) ERROR_HALT(__LINE__);
  p->wId = id;
  p->pNext = m->pParties;
  m->pParties = p;
  // Numbering moves on from the id just used, so a deleted party's id is not handed out again at
  // once: after 3 and 4, deleting 3 still makes the next party 5.
  m->wNextId = static_cast<u16>(id + 1);
  return id;
}

i32 PartyHasMember(const PartyRecord* party, u32 unitId) {
  if (!party) return 0;
  for (const PartyMemberRecord* r = party->pMembers; r; r = r->pNext)
    if (r->nUnitId == unitId) return 1;
  return 0;
}

i32 PartyCountMembers(KGAMEDATA* game, u16 partyId) {
  const PartyRecord* p = PartyFind(game, partyId);
  if (!p) return -1;
  i32 n = 0;
  for (const PartyMemberRecord* r = p->pMembers; r; r = r->pNext) ++n;
  return n;
}

i32 PartyAddMember(KGAMEDATA* game, u16 partyId, Unit* player) {
  PartyRecord* p = PartyFind(game, partyId);
  if (!p) ERROR_HALT(__LINE__);
  NeedPlayer(player);
  // A repeated add stops here, so nobody is told twice and the list holds a player once.
  if (PartyHasMember(p, player->dwUnitId)) return 1;
  auto* r = static_cast<PartyMemberRecord*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(PartyMemberRecord)));
  if (!r) ERROR_HALT(__LINE__);
  r->nUnitId = player->dwUnitId;
  r->pNext = p->pMembers;
  p->pMembers = r;
  SCmdBroadcastPartyId(game, player->dwUnitId, partyId);
  // The new record went in at the head, so starting after it visits just the members who were
  // there before. The first member of a party therefore causes no party screen call.
  for (PartyMemberRecord* other = r->pNext; other; other = other->pNext) {
    if (Unit* unit = Member(game, other)) {
      PartyScreenMemberJoined(game, unit);
      PartyScreenMemberJoined(game, player);
    }
  }
  return 1;
}

void PartyDelete(KGAMEDATA* game, u16 partyId) {
  PartyManager* m = Manager(game);
  // Pointing at the link instead of the record lets the first party be unlinked in the same way as
  // a later one.
  PartyRecord** link = &m->pParties;
  while (*link && (*link)->wId != partyId) link = &(*link)->pNext;
  PartyRecord* p = *link;
  if (!p) return;
  *link = p->pNext;
  // The party is already off the manager's list, so a lookup made while members are being told no
  // longer finds it.
  for (PartyMemberRecord* r = p->pMembers; r;) {
    PartyMemberRecord* next = r->pNext;
    Unit* unit = Member(game, r);
    // A member whose unit is gone halts the game here, so a player has to leave his party before
    // his unit is removed.
    if (!unit) ERROR_HALT(__LINE__);
    Release(game, r, unit);
    r = next;
  }
  MEM_POOL_FREE(game->pMemPool, p);
}

void PartyLeave(KGAMEDATA* game, Unit* player) {
  NeedPlayer(player);
  const u16 id = PartyGetIdOfUnit(game, player);
  if (id == PARTY_NONE) return;
  PartyRecord* p = PartyFind(game, id);
  if (!p) ERROR_HALT(__LINE__);
  PartyMemberRecord** link = &p->pMembers;
  while (*link && (*link)->nUnitId != player->dwUnitId) link = &(*link)->pNext;
  // A corpse answers for its owner but is no member itself.
  if (PartyMemberRecord* r = *link) {
    *link = r->pNext;
    Release(game, r, player);
  }
  // Counted after the removal: when one of two members leaves, 1 remains, and the deletion also
  // tells that last player he has no party.
  if (PartyCountMembers(game, id) < 2) PartyDelete(game, id);
}

u16 PartyGetIdOfUnit(KGAMEDATA* game, Unit* unit) {
  if (!game) ERROR_HALT(__LINE__);
  NeedPlayer(unit);
  u32 id = unit->dwUnitId;
  // The inventory's owner id replaces the unit's own, which is how a corpse leads to its player's
  // party.
  if (unit->pInventory) id = static_cast<u32>(INVENTORYGetOwnerId(unit->pInventory));
  for (const PartyRecord* p = Manager(game)->pParties; p; p = p->pNext)
    if (PartyHasMember(p, id)) return p->wId;
  return PARTY_NONE;
}

void PartyForEachMember(KGAMEDATA* game, u16 partyId, PartyMemberCallback callback, void* context) {
  if (partyId == PARTY_NONE || !callback) return;
  PartyRecord* p = PartyFind(game, partyId);
  if (!p) return;
  for (PartyMemberRecord* r = p->pMembers; r;) {
    // Saved before the callback, which may thus remove the member it is given. It must not free
    // other records of the party, as a leave that drops the party below two members would. Its
    // return value is ignored.
    PartyMemberRecord* next = r->pNext;
    if (Unit* unit = Member(game, r)) callback(game, unit, context);
    r = next;
  }
}

void PartyForEachMemberInLevel(KGAMEDATA* game, Unit* player, PartyMemberCallback callback, void* context) {
  if (!player || !callback) return;
  // A unit that is not a player is accepted and treated as having no party, since PartyGetIdOfUnit
  // would halt on it.
  const u16 id = player->eType == UNIT_PLAYER ? PartyGetIdOfUnit(game, player) : PARTY_NONE;
  const i32 level = LevelOf(player);
  PartyRecord* p = id == PARTY_NONE ? nullptr : PartyFind(game, id);
  // Without the level test, a player in no room would match other members in no room, because both
  // give -1.
  if (!p || level < 0) {
    callback(game, player, context);
    return;
  }
  for (PartyMemberRecord* r = p->pMembers; r;) {
    PartyMemberRecord* next = r->pNext;
    Unit* unit = Member(game, r);
    if (unit && LevelOf(unit) == level) callback(game, unit, context);
    r = next;
  }
}

i32 PartyCountLivingInLevel(KGAMEDATA* game, Unit* player) {
  i32 n = 0;
  // The walk takes a plain function pointer, so the lambda captures nothing and reaches the
  // counter through the context. A dead player alone gives 0.
  PartyForEachMemberInLevel(
      game, player,
      [](KGAMEDATA*, Unit* member, void* count) -> i32 {
        if (!SUnitIsDead(member)) ++*static_cast<i32*>(count);
        return 0;
      },
      &n);
  return n;
}

i32 PartyShareGold(KGAMEDATA* game, Unit* player, i32 amount) {
  NeedPlayer(player);
  if (amount <= 0) return 0;
  const i32 count = PartyCountLivingInLevel(game, player);
  const u16 id = PartyGetIdOfUnit(game, player);
  PartyRecord* p = id == PARTY_NONE ? nullptr : PartyFind(game, id);
  if (count >= 2 && p) {
    // Division rounds down and the remainder goes to the player who picked the gold up. With 100
    // gold and three living members the share is 33: the other two take 66 and he is offered 34.
    // If one of them can carry only 10, he is offered 57.
    const i32 share = amount / count;
    const i32 level = LevelOf(player);
    for (PartyMemberRecord* r = p->pMembers; r; r = r->pNext) {
      if (r->nUnitId == player->dwUnitId) continue;
      Unit* unit = Member(game, r);
      if (!unit || LevelOf(unit) != level) continue;
      if (unit->dwMode == PLRMODE_DEATH || unit->dwMode == PLRMODE_DEAD) continue;
      amount -= TakeGold(unit, share);
    }
  }
  // Also the whole path for a player without a party or with no living company in his level: he is
  // offered everything, and what he cannot carry is returned.
  return amount - TakeGold(player, amount);
}

void PartyUpdateMembers(KGAMEDATA* game, Unit* player) {
  if (!player || player->eType != UNIT_PLAYER) return;
  const u16 id = PartyGetIdOfUnit(game, player);
  PartyRecord* p = id == PARTY_NONE ? nullptr : PartyFind(game, id);
  if (!p) return;
  for (PartyMemberRecord* r = p->pMembers; r; r = r->pNext) {
    if (r->nUnitId == player->dwUnitId) continue;
    Unit* unit = Member(game, r);
    // The others' clients receive the message and the player is its subject; a member with no unit
    // or no client is passed over.
    if (ClientRecord* client = unit ? SUnitGetClient(unit) : nullptr) SCmdSendPartyMemberUpdate(client, player);
  }
}
