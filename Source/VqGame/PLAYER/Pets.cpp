/*
 * Keeps a player's pets in one list per pet type and ends, moves, suspends or announces them as
 * limits, deaths and the owner's moves demand. Nodes hold unit ids, not pointers, so the monster
 * is looked up again at each use and may turn out to be gone. Adding goes through Append, which
 * makes room before linking the new node; ending a pet goes the other way, with the node unlinked
 * and freed before KillPet touches the monster. Mercenaries are the exception: death only suspends
 * their node until PlayerPetsReattachPet wakes it. The roster must exist, from
 * PlayerPetsCreateRoster, before a pet can be added.
 */
#include "VqGame/PLAYER/Pets.h"

#include <algorithm>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

// One listed pet, allocated from the player's pool and owned by the slot that links it. It does
// not own the monster, which can leave the game while the node stays.
struct PetNode {
  u32 dwFlags;
  u32 dwUnitId;
  PetRecord tData;
  PetNode* pNext;
};

// The pets of one type. nCount has to follow the list, so code that unlinks a node by hand must
// lower it too; Append checks the two against each other.
struct PetSlot {
  PetNode* pFirst;  // oldest first
  i32 nCount;
  i32 nLimit;
};

// pSlots is indexed by pet type. Slot 0 is allocated but never used, which leaves type 0 free to
// mean that no list holds a pet.
struct PetRoster {
  PetSlot* pSlots;
  i32 nSlots;
  u32 dwLinkedSummonId;  // 0: none
};

namespace {

// Set on a mercenary's node at its own or its owner's death. Such a node keeps its place and its
// words but fails Live, so it is neither warped nor sent to clients.
constexpr u32 kNodeSuspended = 0x1;
constexpr u32 kFlagPet = 0x80000000;
constexpr u32 kFlagEnding = 0x4000000;
constexpr u32 kFlagExWarped = 0x10000;
constexpr u32 kFlagExStayed = 0x100;
constexpr u16 kCollideMask = 0x3C01;
constexpr i32 kStatLevel = 12;
constexpr i32 kAiEvent = 2;

// Null for anything but a player with its data and a roster. The public functions lean on this
// check, so they accept a null player or one whose roster is already freed.
PetRoster* Roster(Unit* player) {
  if (!player || player->eType != UNIT_PLAYER || !player->uTypeData) return nullptr;
  return UnitGetPlayerData(player)->pPets;
}

PetSlot* Slot(PetRoster* r, i32 type) { return r && type > 0 && type < r->nSlots ? &r->pSlots[type] : nullptr; }

KGAMEDATA* GameOf(KGAMEDATA* game, Unit* player) { return game ? game : SUnitGetGame(player); }

Unit* PetUnit(KGAMEDATA* game, const PetNode* n) {
  return game && n ? SUnitFindUnit(game, UNIT_MONSTER, n->dwUnitId) : nullptr;
}

// One nonzero word is enough to count as a hireling, which decides the message AnnounceAdded
// sends.
bool HasWords(const PetRecord& d) { return d.dwSeed || d.dwNameId || d.dwHirelingId; }

template <typename Send>
void ToEveryPlayer(KGAMEDATA* game, Send send) {
  if (!game) return;
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame)
    if (c->eClientState.load(std::memory_order_relaxed) == CLIENT_STATE_PLAYING) send(c);
}

// Clients learn of a pet once it stands in the world.
void AnnounceAdded(KGAMEDATA* game, Unit* player, i32 type, Unit* pet, const PetRecord& d) {
  // A pet made from the save has no room yet and is passed over here; Warp announces it when it
  // first enters the world.
  if (!pet || !UnitGetRoom(pet)) return;
  const u16 cls = static_cast<u16>(pet->dwClassId);
  ToEveryPlayer(game, [&](ClientRecord* c) {
    if (HasWords(d))
      SCmdSendPetDetails(c, static_cast<u8>(type), pet->dwUnitId, player->dwUnitId, cls, d.dwSeed, d.dwNameId);
    else
      SCmdSendPetInfo(c, 1, static_cast<u8>(type), pet->dwUnitId, player->dwUnitId, cls);
  });
}

void AnnounceRemoved(KGAMEDATA* game, u32 petId) {
  ToEveryPlayer(game, [&](ClientRecord* c) { SCmdSendPetInfo(c, 0, 0, petId, 0, 0); });
}

// Ends the monster: killed when its class may be, else put to its death
// mode; one never placed in a room only leaves the game.
void KillPet(KGAMEDATA* game, Unit* player, u32 petId) {
  // Callers take the pet's node out of the roster first. If the kill is then reported to
  // PlayerPetsOnPetDied, that finds type 0 and returns, so the pet is not removed twice.
  Unit* pet = game ? SUnitFindUnit(game, UNIT_MONSTER, petId) : nullptr;
  if (!pet) return;
  pet->dwFlags |= kFlagEnding;
  if (!UnitGetRoom(pet) || (pet->dwFlagsEx & kFlagExStayed)) {
    SUnitRemove(game, pet);
  } else if (const MonStatsRecord* row = DataTablesGetMonStatsRecord(pet->dwClassId);
             row && (row->dwFlags & (1u << MONSTATS_FLAG_KILLABLE))) {
    if (!SUnitIsDead(pet)) SUnitDmgKillUnit(game, pet, player, 0);
  } else {
    MonsterModeRequest request{};
    request.dwMode = MONMODE_DEATH;
    request.pUnit = pet;
    request.pTarget = player;
    MonsterModeSet(game, &request);
  }
  // Sent by id because the unit may no longer exist after SUnitRemove.
  AnnounceRemoved(game, petId);
}

void FreeNode(Unit* player, PetNode* n) { MEM_POOL_FREE(player->pMemPool, n); }

// The node of the id out of its slot; null when the slot lacks it.
PetNode* Unlink(PetSlot* slot, u32 petId) {
  // The walk holds the address of the link rather than the node, so taking out the first node
  // needs no special case.
  for (PetNode** link = &slot->pFirst; *link; link = &(*link)->pNext) {
    if ((*link)->dwUnitId != petId) continue;
    PetNode* n = *link;
    *link = n->pNext;
    --slot->nCount;
    return n;
  }
  return nullptr;
}

void EndOldest(KGAMEDATA* game, Unit* player, PetSlot* slot) {
  PetNode* n = slot->pFirst;
  if (!n) return;
  slot->pFirst = n->pNext;
  --slot->nCount;
  // The id is copied out because the node is freed before the kill needs it.
  const u32 id = n->dwUnitId;
  FreeNode(player, n);
  KillPet(game, player, id);
}

// A count that says full while no node is left is put right, not trusted.
void Recount(PetSlot* slot, i32 type) {
  i32 n = 0;
  for (PetNode* p = slot->pFirst; p; p = p->pNext) ++n;
  if (n == slot->nCount) return;
  LogPrintf("pets: type %d counted %d pets but lists %d; recounted", type, slot->nCount, n);
  slot->nCount = n;
}

// Links the pet as the newest of its type and tells whether it was kept. With a limit of 3 and
// three pets listed, the oldest is ended, the count drops to 2 and the new one brings it back to
// 3.
bool Append(KGAMEDATA* game, Unit* player, PetRoster* r, i32 type, Unit* pet, const PetRecord& words) {
  // A pet is listed once: one added again moves to its new type.
  for (i32 t = 1; t < r->nSlots; ++t)
    if (PetNode* old = Unlink(&r->pSlots[t], pet->dwUnitId)) FreeNode(player, old);
  PetSlot* slot = Slot(r, type);
  // A limit of 0 may just not have been worked out yet, so it is derived from the skills once.
  // This resets the limits of the other types as well and can end pets there. If it is still 0,
  // the type allows no pets and the new one is ended.
  if (slot->nLimit == 0) PlayerPetsRecomputeMax(game, player);
  if (slot->nLimit == 0) {
    KillPet(game, player, pet->dwUnitId);
    return false;
  }
  Recount(slot, type);
  while (slot->nCount >= slot->nLimit && slot->pFirst) EndOldest(game, player, slot);
  // The zeroed node already has a null pNext and no flags, so it closes the list and starts out
  // not suspended.
  auto* n = static_cast<PetNode*>(MEM_POOL_ALLOC_ZERO(player->pMemPool, sizeof(PetNode)));
  n->dwUnitId = pet->dwUnitId;
  n->tData = words;
  PetNode** link = &slot->pFirst;
  while (*link) link = &(*link)->pNext;
  *link = n;
  ++slot->nCount;
  return true;
}

// Types that share a positive group exclude one another: adding a pet of one ends the pets of the
// others. The type's own list is left to its limit, and a group of 0 or less excludes nothing.
void ClearGroup(KGAMEDATA* game, Unit* player, PetRoster* r, i32 type) {
  const PetTypeRecord* row = DataTablesGetPetTypeRecord(type);
  if (!row || row->nGroup <= 0) return;
  for (i32 t = 1; t < r->nSlots; ++t) {
    const PetTypeRecord* other = DataTablesGetPetTypeRecord(t);
    if (t == type || !other || other->nGroup != row->nGroup) continue;
    while (r->pSlots[t].pFirst) EndOldest(game, player, &r->pSlots[t]);
  }
}

// True only when the node is not suspended and its monster is still found. It does not ask whether
// that monster is dead or placed in a room.
bool Live(KGAMEDATA* game, const PetNode* n) { return !(n->dwFlags & kNodeSuspended) && PetUnit(game, n); }

// A pet brought next to its owner: into the owner's room (out of its old
// one when that lies in another act), at a free square near (x, y).
void Warp(KGAMEDATA* game, Unit* player, i32 type, Unit* pet, const PetRecord& words, i32 x, i32 y) {
  GameRoom* ownerRoom = UnitGetRoom(player);
  if (!ownerRoom) return;
  WorldPoint at{x, y};
  GameRoom* room = nullptr;
  // With no open square nearby, the pet is put on the requested point itself, so a crowded spot
  // does not leave it behind.
  if (!CollisionFindNearbyOpenCoord(ownerRoom, &at, UnitGetSizeX(pet), kCollideMask, &room) || !room) {
    room = ownerRoom;
    at = {x, y};
  }
  GameRoom* old = UnitGetRoom(pet);
  if (!old) {
    SUnitReenterWorld(game, pet, room, at.nX, at.nY);
  } else {
    auto* path = static_cast<UnitPath*>(pet->hPath);
    if (!path) return;
    // A pet from another act is first taken out of its old room by a null position, and only then
    // placed in the owner's room.
    if (pet->nAct != player->nAct) PathSetUnitPosition(path, 0, nullptr, 0, 0);
    if (!PathSetUnitPosition(path, 0, room, at.nX, at.nY)) return;
  }
  // The act fields are changed only after the placing succeeded; a failed one returns above with
  // them untouched.
  pet->nAct = player->nAct;
  pet->pAct = player->pAct;
  if (UnitGetRoom(pet) != old) SUnitUpdateVisibility(game, pet, old);
  UnitMarkChanged(pet);
  pet->dwFlagsEx |= kFlagExWarped;
  if (!SUnitIsDead(pet)) {
    // Pending AI events are replaced by one on the next frame, so a pet warped on frame 1000
    // thinks again on 1001 at its new place instead of waiting for an old timer.
    EventRemoveUnitEventsOfType(game, pet, kAiEvent, 0);
    EventAddToUnit(game, pet, kAiEvent, game->nFrame + 1, 0, 0);
  }
  // Only a pet that had no room is new to the clients; one that merely moved was announced before.
  if (!old) AnnounceAdded(game, player, type, pet, words);
}

// Left squared to compare with PET_RANGE_SQUARED without a root: offsets of 24 and 32 give 576 +
// 1024 = 1600, exactly 40 squares, which still counts as in range.
i64 DistanceSquared(Unit* a, Unit* b) {
  const i64 dx = UnitGetX(a) - UnitGetX(b), dy = UnitGetY(a) - UnitGetY(b);
  return dx * dx + dy * dy;
}

// Creates the monster without a room, already in dead mode if asked. It gets an inventory if
// creation gave it none.
Unit* MakeUnplaced(KGAMEDATA* game, i32 monsterClass, bool dead) {
  Unit* pet = SUnitCreate(game, UNIT_MONSTER, monsterClass, 0, 0, nullptr, 0, dead ? MONMODE_DEAD : MONMODE_NEUTRAL,
                          0);
  if (!pet) return nullptr;
  // In the store, so its id finds it until it joins its owner.
  SUnitEnterStore(game, pet);
  if (!pet->pInventory) INVENTORYAlloc(game->pMemPool, pet);
  return pet;
}

}  // namespace

const PetTypeRecord* DataTablesGetPetTypeRecord(i32 type) {
  if (!sgptDataTables || !sgptDataTables->ptPetType || type < 0 || type >= sgptDataTables->nNumPetType) return nullptr;
  return &sgptDataTables->ptPetType[type];
}

void PlayerPetsCreateRoster(KGAMEDATA* game, Unit* player) {
  if (!player || player->eType != UNIT_PLAYER || !player->uTypeData) return;
  if (Roster(player)) PlayerPetsFreeRoster(game, player);
  // Without the data tables the roster has no slots. Slot then refuses all types, so nothing can
  // be added, but the other calls still work.
  const i32 n = sgptDataTables ? std::max(sgptDataTables->nNumPetType, 0) : 0;
  auto* r = static_cast<PetRoster*>(MEM_POOL_ALLOC_ZERO(player->pMemPool, sizeof(PetRoster)));
  r->nSlots = n;
  if (n > 0) {
    r->pSlots = static_cast<PetSlot*>(MEM_POOL_ALLOC_ZERO(player->pMemPool, sizeof(PetSlot) * static_cast<u32>(n)));
    for (i32 t = 0; t < n; ++t) r->pSlots[t].nLimit = DataTablesGetPetTypeRecord(t)->nBaseMax;
  }
  UnitGetPlayerData(player)->pPets = r;
}

// Must run while the player's pool and data are still there, since nodes, slots and roster go back
// to that pool. Clearing pPets at the end makes Roster return null from then on.
void PlayerPetsFreeRoster(KGAMEDATA* game, Unit* player) {
  PetRoster* r = Roster(player);
  if (!r) return;
  game = GameOf(game, player);
  for (i32 t = 1; t < r->nSlots; ++t) {
    PetSlot* slot = &r->pSlots[t];
    while (PetNode* n = slot->pFirst) {
      slot->pFirst = n->pNext;
      const u32 id = n->dwUnitId;
      FreeNode(player, n);
      if (t != PET_KIND_MERCENARY) {
        KillPet(game, player, id);
        continue;
      }
      // The mercenary is removed without being killed. Its room is read before SUnitRemove,
      // because the pending entry needs the room the unit stood in.
      if (Unit* pet = game ? SUnitFindUnit(game, UNIT_MONSTER, id) : nullptr) {
        AnnounceRemoved(game, id);
        if (GameRoom* room = UnitGetRoom(pet)) DungeonAddRoomPendingEntry(room, UNIT_MONSTER, id);
        SUnitRemove(game, pet);
      }
    }
    slot->nCount = 0;
  }
  if (r->pSlots) MEM_POOL_FREE(player->pMemPool, r->pSlots);
  MEM_POOL_FREE(player->pMemPool, r);
  UnitGetPlayerData(player)->pPets = nullptr;
}

void PlayerPetsAddPet(KGAMEDATA* game, Unit* player, Unit* pet, i32 type, i32 limit) {
  PetRoster* r = Roster(player);
  if (!game || !pet || !Slot(r, type)) return;
  // The order matters: the group is cleared, the limit set, and only then the pet appended. With
  // three pets and a new limit of 2, PlayerPetsSetMax ends one, Append ends another, and the new
  // pet makes two.
  ClearGroup(game, player, r, type);
  PlayerPetsSetMax(game, player, type, limit);
  if (Append(game, player, r, type, pet, {})) AnnounceAdded(game, player, type, pet, {});
}

void PlayerPetsAddHireling(KGAMEDATA* game, Unit* player, Unit* pet, i32 type, u32 seed, u32 nameId,
                           u32 hirelingId) {
  PetRoster* r = Roster(player);
  if (!game || !pet || !Slot(r, type)) return;
  const PetRecord words{seed, nameId, hirelingId};
  if (Append(game, player, r, type, pet, words)) AnnounceAdded(game, player, type, pet, words);
}

void PlayerPetsRemovePet(KGAMEDATA* game, Unit* player, u32 petId, i32 kill) {
  PetRoster* r = Roster(player);
  if (!r) return;
  game = GameOf(game, player);
  // Append keeps an id in one list only, so the search can stop at the first hit.
  for (i32 t = 1; t < r->nSlots; ++t)
    if (PetNode* n = Unlink(&r->pSlots[t], petId)) {
      FreeNode(player, n);
      break;
    }
  if (kill) {
    KillPet(game, player, petId);
    return;
  }
  // Without kill the monster stays in the game as it is; it only loses its pet flag and its line
  // on the clients.
  if (Unit* pet = game ? SUnitFindUnit(game, UNIT_MONSTER, petId) : nullptr) pet->dwFlags &= ~kFlagPet;
  AnnounceRemoved(game, petId);
}

i32 HirelingResurrectCost(Unit* pet) {
  if (!pet) return 0;
  const i64 level = StatsGetUnitBaseStat(pet, kStatLevel, 0);
  // The halving is in whole numbers: level 7 gives 49 / 2 = 24, times 15 = 360. Level 81 costs
  // 49200, and level 82 would cost 50430 and is held at 50000.
  return static_cast<i32>(std::min<i64>(level * level / 2 * 15, PET_MOST_RESURRECT_COST));
}

void PlayerPetsOnPetDied(KGAMEDATA* game, Unit* player, Unit* pet) {
  PetRoster* r = Roster(player);
  if (!r || !pet) return;
  game = GameOf(game, player);
  const i32 type = PlayerPetsFindByType(player, pet->dwUnitId);
  // A pet already unlinked, such as one being ended by KillPet, stops here.
  if (type == 0) return;
  if (type == PET_KIND_MERCENARY) {
    for (PetNode* n = r->pSlots[type].pFirst; n; n = n->pNext)
      if (n->dwUnitId == pet->dwUnitId) {
        n->dwFlags |= kNodeSuspended;
        if (ClientRecord* c = SUnitGetClient(player))
          SCmdSendPetEvent(c, static_cast<u16>(n->tData.dwNameId), static_cast<u32>(HirelingResurrectCost(pet)));
      }
    AnnounceRemoved(game, pet->dwUnitId);
    return;
  }
  PlayerPetsRemovePet(game, player, pet->dwUnitId, 0);
}

BOOL PlayerPetsOnPetInactive(KGAMEDATA* game, Unit* player, Unit* pet) {
  if (!pet) return 0;
  const i32 type = PlayerPetsFindByType(player, pet->dwUnitId);
  if (type == PET_KIND_MERCENARY) return 1;
  if (type != 0) PlayerPetsRemovePet(game, player, pet->dwUnitId, 0);
  return 0;
}

BOOL PlayerPetsReattachPet(KGAMEDATA* game, Unit* player, Unit* pet) {
  PetRoster* r = Roster(player);
  if (!r || !pet) return 0;
  for (i32 t = 1; t < r->nSlots; ++t)
    for (PetNode* n = r->pSlots[t].pFirst; n; n = n->pNext) {
      if (n->dwUnitId != pet->dwUnitId) continue;
      // Harmless for a node that was not suspended. The announcement reaches clients only if the
      // pet already stands in a room.
      n->dwFlags &= ~kNodeSuspended;
      AnnounceAdded(GameOf(game, player), player, t, pet, n->tData);
      return 1;
    }
  return 0;
}

void PlayerPetsOnOwnerMoved(KGAMEDATA* game, Unit* player, i32 x, i32 y) {
  PetRoster* r = Roster(player);
  if (!r || !game) return;
  for (i32 t = 1; t < r->nSlots; ++t) {
    const PetTypeRecord* row = DataTablesGetPetTypeRecord(t);
    const u32 flags = row ? row->dwFlags : 0;
    PetSlot* slot = &r->pSlots[t];
    if (flags & PETTYPE_WARP) {
      // Warp leaves the list alone, so the nodes can be walked directly here, unlike below, where
      // removal frees them.
      for (PetNode* n = slot->pFirst; n; n = n->pNext)
        if (Unit* pet = Live(game, n) ? PetUnit(game, n) : nullptr) Warp(game, player, t, pet, n->tData, x, y);
      continue;
    }
    // A pet that never joined its owner (brought by the save) waits for the
    // skill or the hiring code that raises it.
    std::vector<u32> gone;
    // Ids are gathered first because PlayerPetsRemovePet frees nodes, which would break a walk
    // over the same list.
    for (PetNode* n = slot->pFirst; n; n = n->pNext) {
      Unit* pet = PetUnit(game, n);
      if (pet && !UnitGetRoom(pet)) continue;
      // Live is tested before the distance, so a missing monster is never measured. Types without
      // the range flag skip this line and lose their placed pets at any distance.
      if ((flags & PETTYPE_RANGE) && (!Live(game, n) || DistanceSquared(pet, player) <= PET_RANGE_SQUARED)) continue;
      gone.push_back(n->dwUnitId);
    }
    for (u32 id : gone) PlayerPetsRemovePet(game, player, id, 1);
  }
}

void PlayerPetsOnOwnerDied(KGAMEDATA* game, Unit* player) {
  PetRoster* r = Roster(player);
  if (!r) return;
  game = GameOf(game, player);
  for (i32 t = 1; t < r->nSlots; ++t) {
    PetSlot* slot = &r->pSlots[t];
    if (t != PET_KIND_MERCENARY) {
      while (slot->pFirst) EndOldest(game, player, slot);
      continue;
    }
    for (PetNode* n = slot->pFirst; n; n = n->pNext) {
      // One that died before its owner is already suspended and had its cost sent then, so it is
      // not reported again.
      if (n->dwFlags & kNodeSuspended) continue;
      n->dwFlags |= kNodeSuspended;
      Unit* pet = PetUnit(game, n);
      AnnounceRemoved(game, n->dwUnitId);
      // Only a placed, living mercenary has a death to play. The request names no target, so the
      // death has no killer. The cost is sent either way, as 0 if the unit is gone.
      if (pet && UnitGetRoom(pet) && !SUnitIsDead(pet)) {
        MonsterModeRequest request{};
        request.dwMode = MONMODE_DEATH;
        request.pUnit = pet;
        MonsterModeSet(game, &request);
      }
      if (ClientRecord* c = SUnitGetClient(player))
        SCmdSendPetEvent(c, static_cast<u16>(n->tData.dwNameId), static_cast<u32>(HirelingResurrectCost(pet)));
    }
  }
  // The owner's death may change what the skills allow, so the limits are taken afresh once the
  // summons are gone.
  PlayerPetsRecomputeMax(game, player);
}

void PlayerPetsSetMax(KGAMEDATA* game, Unit* player, i32 type, i32 most) {
  PetSlot* slot = Slot(Roster(player), type);
  // Type 1 ignores any value but 1 and keeps the limit it had.
  if (!slot || (type == 1 && most != 1)) return;
  slot->nLimit = most;
  // The limit is stored but not enforced here, so lowering it does not cost the player a
  // mercenary.
  if (type == PET_KIND_MERCENARY) return;
  game = GameOf(game, player);
  while (slot->nCount > most && slot->nCount > 0 && slot->pFirst) EndOldest(game, player, slot);
}

i32 PlayerPetsGetMax(Unit* player, i32 type) {
  PetSlot* slot = Slot(Roster(player), type);
  return slot ? slot->nLimit : 0;
}

void PlayerPetsRecomputeMax(KGAMEDATA* game, Unit* player) {
  PetRoster* r = Roster(player);
  if (!r) return;
  for (i32 t = 1; t < r->nSlots; ++t) {
    // A skill maximum of 0 or less falls back to the table's base maximum, or to 0 without a row.
    // Passing the result to PlayerPetsSetMax also trims lists that are now too long.
    const i32 most = SkillsGetPetMax(player, t);
    const PetTypeRecord* row = DataTablesGetPetTypeRecord(t);
    PlayerPetsSetMax(game, player, t, most > 0 ? most : (row ? row->nBaseMax : 0));
  }
}

Unit* PlayerPetsGetMercenary(KGAMEDATA* game, Unit* player, i32 type, i32 includeSuspended) {
  PetSlot* slot = Slot(Roster(player), type);
  game = GameOf(game, player);
  if (!slot || !game) return nullptr;
  // The first node that qualifies decides. If its monster is gone the answer is null, even if a
  // later node has one.
  for (PetNode* n = slot->pFirst; n; n = n->pNext)
    if (includeSuspended || !(n->dwFlags & kNodeSuspended)) return PetUnit(game, n);
  return nullptr;
}

i32 PlayerPetsFindByType(Unit* player, u32 petId) {
  PetRoster* r = Roster(player);
  if (!r) return 0;
  for (i32 t = 1; t < r->nSlots; ++t)
    for (PetNode* n = r->pSlots[t].pFirst; n; n = n->pNext)
      if (n->dwUnitId == petId) return t;
  return 0;
}

// The pointer leads into the node itself, so writes change the stored words. It must not be kept
// past the pet's removal, which frees the node.
PetRecord* PlayerPetsGetPetData(Unit* player, u32 petId) {
  PetRoster* r = Roster(player);
  if (!r) return nullptr;
  for (i32 t = 1; t < r->nSlots; ++t)
    for (PetNode* n = r->pSlots[t].pFirst; n; n = n->pNext)
      if (n->dwUnitId == petId) return &n->tData;
  return nullptr;
}

void PlayerPetsSetPetData(Unit* player, u32 petId, i32 type, const PetRecord* record) {
  PetSlot* slot = Slot(Roster(player), type);
  if (!slot || !record) return;
  for (PetNode* n = slot->pFirst; n; n = n->pNext)
    if (n->dwUnitId == petId) n->tData = *record;
}

i32 PlayerPetsCountAll(Unit* player) {
  PetRoster* r = Roster(player);
  i32 total = 0;
  for (i32 t = 1; r && t < r->nSlots; ++t) total += r->pSlots[t].nCount;
  return total;
}

void PlayerPetsForEachPet(KGAMEDATA* game, Unit* player, PlayerPetsCallback callback, void* argument) {
  if (!callback) ERROR_HALT(__LINE__);
  PetRoster* r = Roster(player);
  game = GameOf(game, player);
  if (!r || !game) return;
  // The ids are copied so that the callback may add or remove pets. Each is looked up again just
  // before its call, so a pet that left the game during an earlier callback is skipped.
  std::vector<u32> ids;
  for (i32 t = 1; t < r->nSlots; ++t)
    for (PetNode* n = r->pSlots[t].pFirst; n; n = n->pNext)
      if (!(n->dwFlags & kNodeSuspended)) ids.push_back(n->dwUnitId);
  for (u32 id : ids)
    if (Unit* pet = SUnitFindUnit(game, UNIT_MONSTER, id)) callback(game, player, pet, argument);
}

BOOL PlayerPetsKeepsPet(KGAMEDATA*, Unit* player, Unit* monster) {
  return monster && PlayerPetsFindByType(player, monster->dwUnitId) != 0 ? 1 : 0;
}

void PlayerPetsSendPartyUpdates(KGAMEDATA* game, Unit* player) {
  PetRoster* r = Roster(player);
  game = GameOf(game, player);
  if (!r || !game) return;
  std::vector<u32> dead;
  for (i32 t = 1; t < r->nSlots; ++t) {
    if (t == PET_KIND_MERCENARY) continue;
    for (PetNode* n = r->pSlots[t].pFirst; n; n = n->pNext) {
      Unit* pet = PetUnit(game, n);
      // Listed as dead when the monster is gone or lies dead in a room. One without a room is
      // kept, since it may still be waiting to join its owner.
      if (!pet || (UnitGetRoom(pet) && SUnitIsDead(pet))) dead.push_back(n->dwUnitId);
    }
  }
  for (u32 id : dead) PlayerPetsRemovePet(game, player, id, 0);
  // Checked only after the cleanup, so dead pets are dropped even for a player without a client.
  ClientRecord* client = SUnitGetClient(player);
  if (!client) return;
  for (i32 t = 1; t < r->nSlots; ++t) {
    const PetTypeRecord* row = DataTablesGetPetTypeRecord(t);
    if (!row || !(row->dwFlags & PETTYPE_PARTYSEND)) continue;
    for (PetNode* n = r->pSlots[t].pFirst; n; n = n->pNext)
      if (Unit* pet = Live(game, n) ? PetUnit(game, n) : nullptr; pet && UnitGetRoom(pet))
        SCmdSendPartyMemberUpdate(client, pet);
  }
}

void PlayerPetsSendRosterToClient(ClientRecord* client, Unit* player) {
  PetRoster* r = Roster(player);
  KGAMEDATA* game = SUnitGetGame(player);
  if (!client || !r || !game) return;
  // The mercenary first, then the types in order.
  std::vector<i32> order;
  if (PET_KIND_MERCENARY < r->nSlots) order.push_back(PET_KIND_MERCENARY);
  for (i32 t = 1; t < r->nSlots; ++t)
    if (t != PET_KIND_MERCENARY) order.push_back(t);
  for (i32 t : order)
    for (PetNode* n = r->pSlots[t].pFirst; n; n = n->pNext) {
      Unit* pet = Live(game, n) ? PetUnit(game, n) : nullptr;
      // Live does not look at the monster's mode, so the dying and the dead are left out here.
      if (!pet || pet->dwMode == MONMODE_DEAD || pet->dwMode == MONMODE_DEATH) continue;
      if (t == PET_KIND_MERCENARY)
        SCmdSendPetDetails(client, static_cast<u8>(t), pet->dwUnitId, player->dwUnitId,
                           static_cast<u16>(pet->dwClassId), n->tData.dwSeed, n->tData.dwNameId);
      else
        SCmdSendPetInfo(client, 1, static_cast<u8>(t), pet->dwUnitId, player->dwUnitId,
                        static_cast<u16>(pet->dwClassId));
    }
}

// ---- the pets a character brings from its save ----

Unit* HirelingCreate(KGAMEDATA* game, Unit* player, u32 nameId, u32 seed, u32 hirelingId, i32 monsterClass,
                     BOOL dead) {
  PetRoster* r = Roster(player);
  if (!game || !Slot(r, PET_KIND_MERCENARY)) return nullptr;
  // Made before the old mercenary is removed, so a class that cannot be created leaves the player
  // with the one they had.
  Unit* merc = MakeUnplaced(game, monsterClass, dead != 0);
  if (!merc) return nullptr;
  PlayerPetsRemoveMercenary(game, player);
  PlayerPetsAddHireling(game, player, merc, PET_KIND_MERCENARY, seed, nameId, hirelingId);
  merc->dwFlags |= kFlagPet;
  StatsSetUnitStat(merc, kStatLevel, 1, 0);
  // Live and PlayerPetsGetMercenary read the node's flag, not the unit's dead mode, so a dead
  // mercenary needs both this and the suspension below.
  if (dead) HirelingSetDead(merc);
  // A dead one waits for its resurrection.
  if (dead)
    for (PetNode* n = r->pSlots[PET_KIND_MERCENARY].pFirst; n; n = n->pNext)
      if (n->dwUnitId == merc->dwUnitId) n->dwFlags |= kNodeSuspended;
  return merc;
}

Unit* PetsCreateGolem(KGAMEDATA* game, Unit* player, i32 monsterClass) {
  PetRoster* r = Roster(player);
  if (!game || !Slot(r, PET_KIND_GOLEM)) return nullptr;
  Unit* golem = MakeUnplaced(game, monsterClass, false);
  if (!golem) return nullptr;
  PetSlot* slot = Slot(r, PET_KIND_GOLEM);
  while (slot->pFirst) EndOldest(game, player, slot);
  // Raised from 0 so that Append does not take the type as closed and end the new golem. A limit
  // already set is kept.
  if (slot->nLimit == 0) slot->nLimit = 1;
  PlayerPetsAddHireling(game, player, golem, PET_KIND_GOLEM, 0, 0, 0);
  return golem;
}

void PlayerPetsRemoveMercenary(KGAMEDATA* game, Unit* player) {
  PetSlot* slot = Slot(Roster(player), PET_KIND_MERCENARY);
  if (!slot) return;
  game = GameOf(game, player);
  // The mercenary leaves without a death and, unlike in PlayerPetsFreeRoster, without an entry in
  // its room, because it is being replaced or dismissed rather than saved in place.
  while (PetNode* n = slot->pFirst) {
    slot->pFirst = n->pNext;
    --slot->nCount;
    const u32 id = n->dwUnitId;
    FreeNode(player, n);
    if (Unit* pet = game ? SUnitFindUnit(game, UNIT_MONSTER, id) : nullptr) {
      AnnounceRemoved(game, id);
      SUnitRemove(game, pet);
    }
  }
}

i32 PlayerPetsGetPetType(Unit* player, Unit* pet) {
  const i32 type = pet ? PlayerPetsFindByType(player, pet->dwUnitId) : 0;
  // Turns the roster's 0 for no type into -1 for callers.
  return type > 0 ? type : -1;
}

// Only the stored id is returned; the monster may be gone, since ending a pet does not clear this
// value.
u32 PlayerPetsGetLinkedSummon(Unit* player) {
  PetRoster* r = Roster(player);
  return r ? r->dwLinkedSummonId : 0;
}

void PlayerPetsSetLinkedSummon(Unit* player, u32 id) {
  if (PetRoster* r = Roster(player)) r->dwLinkedSummonId = id;
}

void HirelingSetDead(Unit* mercenary) {
  if (!mercenary) return;
  // Flag and mode are written directly, without MonsterModeSet, so no mode change is run for a
  // unit that may not be placed yet.
  mercenary->dwFlags |= SUNIT_FLAG_DEAD;
  mercenary->dwMode = MONMODE_DEAD;
}

void HirelingSetLevel(Unit* mercenary, i32 level) {
  if (mercenary) StatsSetUnitStat(mercenary, kStatLevel, level, 0);
}

void HirelingSetExperienceShown(Unit* mercenary, u32 experience) {
  // The value is passed on as signed, so 2147483648 and above arrive as negative numbers.
  if (mercenary) StatsSetUnitStat(mercenary, 13, static_cast<i32>(experience), 0);
}
