// The party roster's pet list: pets and hirelings the server announces,
// their owners, life and hostility.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/PlayerList.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 kPetTypeAlly = 4;
constexpr u32 kMarkedClassA = 363, kMarkedClassB = 364;
constexpr i32 kStatLife = 6;

// Singly linked and newest first, since RosterPetsAdd links at the head. The list owns its
// entries: each comes from MEM_ALLOC and must go back through MEM_FREE.
PetEntry* gPets = nullptr;

// A null unit gives ROSTER_NO_ID, so RosterCountPets and RosterUnitHasPets called with null match
// the pets recorded with an owner of -1.
u32 IdOf(const Unit* unit) { return unit ? unit->dwUnitId : ROSTER_NO_ID; }

PetEntry* FindPet(u32 id) {
  for (PetEntry* p = gPets; p; p = p->next)
    if (p->id == id) return p;
  return nullptr;
}

// Walks the links rather than the entries, so removing the head needs no special case. A pet that
// is not in the list is left alone and not freed.
void UnlinkAndFree(PetEntry* pet) {
  for (PetEntry** p = &gPets; *p; p = &(*p)->next)
    if (*p == pet) {
      *p = pet->next;
      MEM_FREE(pet);
      return;
    }
}

u32 OwnId() {
  Unit* own = GetPlayerUnit();
  return own ? own->dwUnitId : ROSTER_NO_ID;
}

}  // namespace

u32 RosterFindPetId(Unit* owner, u32 petType, u32 includeDead) {
  if (!owner) return ROSTER_NO_ID;
  // Where an owner has several pets of the type, the newest entry wins.
  for (const PetEntry* p = gPets; p; p = p->next)
    if (p->ownerId == owner->dwUnitId && p->petType == petType && (includeDead || !p->dead)) return p->id;
  return ROSTER_NO_ID;
}

i32 RosterGetPetOwnerId(u32 petId) {
  const PetEntry* p = FindPet(petId);
  // An owner recorded as ROSTER_NO_ID also comes out as -1, so callers cannot tell it from an
  // unknown pet.
  return p ? static_cast<i32>(p->ownerId) : -1;
}

u32 RosterPetGetType(u32 petId) {
  const PetEntry* p = FindPet(petId);
  return p ? p->petType : 0;
}

u32 RosterPetGetClass(u32 petId) {
  const PetEntry* p = FindPet(petId);
  return p ? p->monsterClass : 0;
}

u32 RosterPetGetLifePercent(u32 petId) {
  const PetEntry* p = FindPet(petId);
  return p ? p->life : 0;
}

const u32* RosterPetGetHirelingInfo(u32 petId) {
  const PetEntry* p = FindPet(petId);
  return p ? p->hirelingInfo : nullptr;
}

u32 RosterCountPets(Unit* owner, u32 petType) {
  const u32 id = IdOf(owner);
  u32 n = 0;
  // Removed own hirelings still count here, as the dead mark is not tested.
  for (const PetEntry* p = gPets; p; p = p->next)
    if (p->ownerId == id && p->petType == petType) ++n;
  return n;
}

void RosterSetPetFlag(Unit* owner, Unit* monster, u32 flag) {
  if (!owner || !monster) return;
  PetEntry* p = FindPet(monster->dwUnitId);
  if (p && p->ownerId == owner->dwUnitId) p->hirelingInfo[2] = flag;
}

BOOL RosterUnitHasPets(Unit* unit) {
  const u32 id = IdOf(unit);
  for (const PetEntry* p = gPets; p; p = p->next)
    if (p->ownerId == id) return 1;
  return 0;
}

u32 RosterPetGetAutomapRelation(u32 petId) {
  const PetEntry* p = FindPet(petId);
  if (!p) return 0;
  // The type is checked against the table size before it is used as an index. A type out of range
  // gets the same 3 as one without the automap flag, whoever owns the pet.
  if (!sgptDataTables || p->petType >= static_cast<u32>(sgptDataTables->nNumPetType) ||
      !(sgptDataTables->ptPetType[p->petType].dwFlags & PETTYPE_AUTOMAP))
    return 3;
  if (p->ownerId == OwnId()) return 1;
  const u16 ownParty = RosterGetSharedPartyId(RosterGetOwnEntry());
  // Without the ROSTER_NO_PARTY test, two players who are both in no party would compare equal and
  // pass for party members.
  if (ownParty != ROSTER_NO_PARTY && ownParty == RosterGetSharedPartyId(RosterFind(p->ownerId))) return 2;
  return 0;
}

BOOL RosterPetIsHostile(Unit* viewer, Unit* pet) {
  if (!viewer || !pet) return 1;
  // A roster entry settles the answer by owner. Alignment is compared only for a monster with no
  // entry that is viewed by another monster; otherwise the answer is hostile.
  if (const PetEntry* p = FindPet(pet->dwUnitId)) {
    if (p->ownerId == viewer->dwUnitId) return 0;
    return RosterPlayersAreHostile(viewer->dwUnitId, p->ownerId);
  }
  if (viewer->eType == UNIT_MONSTER && pet->eType == UNIT_MONSTER && UnitsAreSameAlignment(viewer, pet)) return 0;
  return 1;
}

BOOL RosterPetOwnerIsHostile(Unit* pet) {
  const PetEntry* p = pet ? FindPet(pet->dwUnitId) : nullptr;
  if (!p || p->ownerId == ROSTER_NO_ID) return 1;
  const u32 own = OwnId();
  if (own == ROSTER_NO_ID) return 1;
  return PlayerListTestRelation(p->ownerId, own, RELATION_HOSTILE) ? 1 : 0;
}

const PetEntry* RosterPetsFirst() { return gPets; }

void RosterPetsAdd(u32 petId, u32 ownerId, u32 petType, u32 monsterClass) {
  // A hireling is always entered afresh.
  if (petType == ROSTER_PET_HIRELING)
    if (PetEntry* old = FindPet(petId); old && old->petType == ROSTER_PET_HIRELING) UnlinkAndFree(old);
  // A known id is updated in place, which keeps ids unique. Its life, area and hirelingInfo stay
  // as they were; only an old hireling announced again as a hireling starts over at 100 percent.
  if (PetEntry* p = FindPet(petId)) {
    p->petType = petType;
    p->ownerId = ownerId;
    p->monsterClass = monsterClass;
    p->dead = 0;
    return;
  }
  auto* p = static_cast<PetEntry*>(MEM_ALLOC(sizeof(PetEntry)));
  if (!p) ERROR_HALT(__LINE__);
  std::memset(p, 0, sizeof(*p));
  p->monsterClass = monsterClass;
  p->petType = petType;
  p->id = petId;
  p->ownerId = ownerId;
  p->life = 100;
  p->next = gPets;
  gPets = p;
}

void RosterPetsAddHireling(u32 petId, u32 ownerId, u32 petType, u32 monsterClass, u32 valueA, u32 valueB) {
  RosterPetsAdd(petId, ownerId, petType, monsterClass);
  // RosterPetsAdd has just updated or linked an entry for this id, so the lookup finds it.
  PetEntry* p = FindPet(petId);
  p->hirelingInfo[0] = valueA;
  p->hirelingInfo[1] = valueB;
  p->hirelingInfo[2] = 0;
  // The values are stored for any pet type, but only a hireling's unit is changed.
  if (petType != ROSTER_PET_HIRELING) return;
  if (Unit* unit = FindClientUnit(petId, UNIT_MONSTER)) {
    MonsterClientApplyHirelingInfo(unit, p->hirelingInfo);
    ClientUnitResetDeathFlags(unit);
    UnitSetMode(unit, 1);
  }
}

void RosterPetsRemove(u32 petId) {
  PetEntry* p = FindPet(petId);
  if (!p) return;
  // The own hireling stays listed as dead, so RosterFindPetId can still return it when includeDead
  // is set. The ROSTER_NO_ID test matters when there is no own player: an owner of -1 would
  // otherwise match.
  if (p->petType == ROSTER_PET_HIRELING && p->ownerId == OwnId() && OwnId() != ROSTER_NO_ID) {
    p->dead = 1;
    return;
  }
  UnlinkAndFree(p);
}

void RosterPetsSetLifeAndArea(u32 petId, u32 percent, u32 area) {
  PetEntry* p = FindPet(petId);
  if (!p) return;
  // At most 100 percent, and the unit's life in 64 bits: never above its maximum.
  const u32 capped = percent > 100 ? 100 : percent;
  p->life = capped;
  p->area = area;
  if (p->petType != ROSTER_PET_HIRELING) return;
  if (Unit* unit = FindClientUnit(petId, UNIT_MONSTER)) {
    // Multiplies before dividing to keep precision: a maximum of 250 at 33 percent gives 8250 /
    // 100 = 82. In 32 bits a maximum of 30,000,000 at 100 percent would overflow.
    const i64 life = static_cast<i64>(StatsGetUnitMaxHitPoints(unit)) * capped / 100;
    StatsSetUnitStat(unit, kStatLife, static_cast<i32>(life), 0);
  }
}

void RosterRefreshPetAllyMarks() {
  Unit* own = GetPlayerUnit();
  for (const PetEntry* p = gPets; p; p = p->next) {
    if (p->petType != kPetTypeAlly) continue;
    Unit* unit = FindClientUnit(p->id, UNIT_MONSTER);
    if (!unit) continue;
    // With no own player RosterPetIsHostile returns 1, so both marks are set to 0.
    const u32 v = RosterPetIsHostile(own, unit) ? 0 : 1;
    ClientUnitSetDrawMarkA(unit, v);
    ClientUnitSetDrawMarkB(unit, v);
  }
}

void RosterRefreshOwnerPetMarks(u32 ownerId) {
  for (const PetEntry* p = gPets; p; p = p->next) {
    if (p->ownerId != ownerId || (p->monsterClass != kMarkedClassA && p->monsterClass != kMarkedClassB)) continue;
    Unit* unit = FindClientUnit(p->id, UNIT_MONSTER);
    if (!unit) continue;
    const u32 v = RosterPetOwnerIsHostile(unit) ? 0 : 1;
    // Mark B follows the new value only while it equals mark A, so this comparison must come
    // before A is written. With A 1, B 0 and v 1, B stays 0.
    if (ClientUnitGetDrawMarkA(unit) == ClientUnitGetDrawMarkB(unit)) ClientUnitSetDrawMarkB(unit, v);
    ClientUnitSetDrawMarkA(unit, v);
  }
}

void RosterPetsFreeAll() {
  for (PetEntry* p = gPets; p;) {
    // The link is read before the entry is freed, as it lies inside that entry.
    PetEntry* next = p->next;
    MEM_FREE(p);
    p = next;
  }
  gPets = nullptr;
}
