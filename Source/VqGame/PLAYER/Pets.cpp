#include "VqGame/PLAYER/Pets.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/UNIT/SUnit.h"

// stand-in (pets and mercenaries): a player keeps at most one mercenary and
// one golem, both unplaced monsters that go with the player, and one added
// pet of another type; nothing follows, moves or fights.
constexpr i32 kPetTypes = 256;  // the pettype table's most rows
struct PlayerPetTable {
  Unit* pMercenary;
  PetRecord tMercenary;
  Unit* pGolem;
  u32 dwAddedId;  // by id: a placed pet may be removed by others
  i32 nAddedType;  // 0: none
  i32 anMax[kPetTypes];
  u32 dwLinkedSummonId;  // 0: none
};

namespace {

PlayerPetTable* Table(Unit* player, bool make) {
  if (!player || player->eType != UNIT_PLAYER || !player->uTypeData) return nullptr;
  PlayerData* data = UnitGetPlayerData(player);
  if (!data->pPets && make)
    data->pPets = static_cast<PlayerPetTable*>(MEM_POOL_ALLOC_ZERO(player->pMemPool, sizeof(PlayerPetTable)));
  return data->pPets;
}

void Release(KGAMEDATA* game, Unit*& pet) {
  if (pet && game) SUnitRemove(game, pet);
  pet = nullptr;
}

bool IsAdded(const PlayerPetTable* t, const Unit* pet) {
  return t->nAddedType && pet && pet->eType == UNIT_MONSTER && pet->dwUnitId == t->dwAddedId;
}

void EndAdded(KGAMEDATA* game, PlayerPetTable* t) {
  Unit* pet = t->nAddedType && game ? SUnitFindUnit(game, UNIT_MONSTER, t->dwAddedId) : nullptr;
  t->nAddedType = 0;
  Release(game, pet);
}

Unit* MakePet(KGAMEDATA* game, i32 monsterClass, bool dead) {
  Unit* pet = SUnitCreate(game, UNIT_MONSTER, monsterClass, 0, 0, nullptr, 0, dead ? MONMODE_DEAD : MONMODE_NEUTRAL,
                          0);
  if (pet && !pet->pInventory) INVENTORYAlloc(game->pMemPool, pet);
  return pet;
}

}  // namespace

void PlayerPetsInit(KGAMEDATA*, Unit*) {}

void PlayerPetsFree(KGAMEDATA* game, Unit* player) {
  PlayerPetTable* t = Table(player, false);
  if (!t) return;
  Release(game, t->pMercenary);
  Release(game, t->pGolem);
  EndAdded(game, t);
  MEM_POOL_FREE(player->pMemPool, t);
  UnitGetPlayerData(player)->pPets = nullptr;
}

Unit* PlayerPetsGetMercenary(KGAMEDATA* game, Unit* player, i32 kind, i32) {
  PlayerPetTable* t = Table(player, false);
  if (!t) return nullptr;
  if (kind == PET_KIND_MERCENARY) return t->pMercenary;
  if (kind == PET_KIND_GOLEM) return t->pGolem;
  return game && t->nAddedType && kind == t->nAddedType ? SUnitFindUnit(game, UNIT_MONSTER, t->dwAddedId) : nullptr;
}

Unit* PlayerPetsFindByType(Unit* player, i32 type) { return PlayerPetsGetMercenary(nullptr, player, type, 0); }

PetRecord* PlayerPetsGetRecord(Unit* player, u32 petId) {
  PlayerPetTable* t = Table(player, false);
  return t && t->pMercenary && t->pMercenary->dwUnitId == petId ? &t->tMercenary : nullptr;
}

void PlayerPetsSetRecord(Unit* player, u32 petId, const PetRecord* record) {
  if (PetRecord* r = PlayerPetsGetRecord(player, petId); r && record) *r = *record;
}

BOOL PlayerPetsKeepsPet(KGAMEDATA*, Unit* player, Unit* monster) {
  PlayerPetTable* t = Table(player, false);
  return t && monster && (t->pMercenary == monster || t->pGolem == monster || IsAdded(t, monster)) ? 1 : 0;
}

void PetsFollowOwner(KGAMEDATA*, Unit*, i32, i32) {}

Unit* HirelingCreate(KGAMEDATA* game, Unit* player, u32 nameId, u32 seed, u32 hirelingId, i32 monsterClass,
                     BOOL dead) {
  PlayerPetTable* t = game ? Table(player, true) : nullptr;
  if (!t) return nullptr;
  Unit* merc = MakePet(game, monsterClass, dead != 0);
  if (!merc) return nullptr;
  Release(game, t->pMercenary);
  t->pMercenary = merc;
  t->tMercenary = {seed, nameId, hirelingId};
  StatsSetUnitStat(merc, 12, 1, 0);
  if (dead) HirelingSetDead(merc);
  return merc;
}

Unit* PetsCreateGolem(KGAMEDATA* game, Unit* player, i32 monsterClass) {
  PlayerPetTable* t = game ? Table(player, true) : nullptr;
  if (!t) return nullptr;
  Unit* golem = MakePet(game, monsterClass, false);
  if (!golem) return nullptr;
  Release(game, t->pGolem);
  t->pGolem = golem;
  return golem;
}

void PlayerPetsRemoveMercenary(KGAMEDATA* game, Unit* player) {
  if (PlayerPetTable* t = Table(player, false)) Release(game, t->pMercenary);
}

i32 PlayerPetsGetPetType(Unit* player, Unit* pet) {
  PlayerPetTable* t = Table(player, false);
  if (!t || !pet) return -1;
  if (pet == t->pMercenary) return PET_KIND_MERCENARY;
  if (pet == t->pGolem) return PET_KIND_GOLEM;
  if (IsAdded(t, pet)) return t->nAddedType;
  return -1;
}

void PlayerPetsRemovePet(KGAMEDATA* game, Unit* player, u32 petId, i32) {
  PlayerPetTable* t = Table(player, false);
  if (!t) return;
  if (t->pMercenary && t->pMercenary->dwUnitId == petId) Release(game, t->pMercenary);
  else if (t->pGolem && t->pGolem->dwUnitId == petId) Release(game, t->pGolem);
  else if (t->nAddedType && t->dwAddedId == petId) EndAdded(game, t);
}

void PlayerPetsAddPet(KGAMEDATA* game, Unit* player, Unit* pet, i32 type, i32) {
  if (!game || !pet || type <= 0 || !sgptDataTables || type >= sgptDataTables->nNumPetType) return;
  PlayerPetTable* t = Table(player, true);
  if (!t) return;
  if (!IsAdded(t, pet)) EndAdded(game, t);
  t->dwAddedId = pet->dwUnitId;
  t->nAddedType = type;
}

void PlayerPetsSetMax(KGAMEDATA* game, Unit* player, i32 type, i32 most) {
  if (type <= 0 || type >= kPetTypes || (type == 1 && most != 1)) return;
  PlayerPetTable* t = Table(player, true);
  if (!t) return;
  t->anMax[type] = most;
  if (type == PET_KIND_MERCENARY || most > 0) return;
  // This table keeps at most one pet of a type, so only a maximum of 0 ends one.
  if (type == PET_KIND_GOLEM) Release(game, t->pGolem);
  if (t->nAddedType == type) EndAdded(game, t);
}

i32 PlayerPetsGetMax(Unit* player, i32 type) {
  PlayerPetTable* t = Table(player, false);
  return t && type > 0 && type < kPetTypes ? t->anMax[type] : 0;
}

// stand-in (pets and mercenaries): the link lives in the stand-in's table
// until the player's pet roster holds it.
u32 PlayerPetsGetLinkedSummon(Unit* player) {
  PlayerPetTable* t = Table(player, false);
  return t ? t->dwLinkedSummonId : 0;
}

void PlayerPetsSetLinkedSummon(Unit* player, u32 id) {
  if (PlayerPetTable* t = Table(player, true)) t->dwLinkedSummonId = id;
}

void HirelingSetDead(Unit* mercenary) {
  if (!mercenary) return;
  mercenary->dwFlags |= SUNIT_FLAG_DEAD;
  mercenary->dwMode = MONMODE_DEAD;
}

void HirelingSetLevel(Unit* mercenary, i32 level) {
  if (mercenary) StatsSetUnitStat(mercenary, 12, level, 0);
}

void HirelingSetExperienceShown(Unit* mercenary, u32 experience) {
  if (mercenary) StatsSetUnitStat(mercenary, 13, static_cast<i32>(experience), 0);
}

void PetsFollowOnEnter(KGAMEDATA*, Unit*) {}

// A dead added pet leaves the table but stays in the world, so its death
// plays out and the next pet added does not remove its corpse.
void PlayerPetsOnPetDied(KGAMEDATA*, Unit* player, Unit* pet) {
  PlayerPetTable* t = Table(player, false);
  if (t && IsAdded(t, pet)) t->nAddedType = 0;
}

// stand-in (pets and mercenaries): the mercenary and the golem do not react
// to their deaths, and no pet is known to take a share of experience.
void PlayerPetsOnOwnerDied(KGAMEDATA*, Unit*) {}
PetRecord* PlayerPetsGetPetData(Unit*, Unit*) { return nullptr; }
void PlayerPetsSendPartyUpdates(KGAMEDATA*, Unit*) {}

// ---- the roster a client is introduced to ----
// The stand-in's live pets: the mercenary with its record's first two words,
// the golem and the added pet as added.
void PlayerPetsSendRosterToClient(ClientRecord* client, Unit* player) {
  PlayerPetTable* t = Table(player, false);
  if (!client || !t) return;
  KGAMEDATA* game = SUnitGetGame(player);
  auto alive = [](Unit* pet) { return pet && pet->dwMode != MONMODE_DEAD && pet->dwMode != MONMODE_DEATH; };
  if (alive(t->pMercenary))
    SCmdSendPetDetails(client, PET_KIND_MERCENARY, t->pMercenary->dwUnitId, player->dwUnitId,
                       static_cast<u16>(t->pMercenary->dwClassId), t->tMercenary.dwSeed, t->tMercenary.dwNameId);
  Unit* added = t->nAddedType && game ? SUnitFindUnit(game, UNIT_MONSTER, t->dwAddedId) : nullptr;
  const struct {
    Unit* pet;
    i32 type;
  } others[] = {{t->pGolem, PET_KIND_GOLEM}, {added, t->nAddedType}};
  for (const auto& o : others)
    if (alive(o.pet))
      SCmdSendPetInfo(client, 1, static_cast<u8>(o.type), o.pet->dwUnitId, player->dwUnitId,
                      static_cast<u16>(o.pet->dwClassId));
}
