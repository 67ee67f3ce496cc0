// Stand-in of the party roster until the panels issue builds it: the roster
// keeps the flag word, the class template, pets and relations; the rest only
// keeps a line of what it was given.
#include "VqClient/GAME/Roster.h"

#include <vector>

#include "VqClient/GAME/HandOver.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"

namespace {
u8 gClassTemplate = 0;
// RosterSetLocalFlag changes bit 0 and RosterHasClassTemplate reads bit 8; RosterSetGameFlags
// replaces the whole word.
u32 gGameFlags = 0;

struct Pet {
  u32 id;
  u32 owner;
  u32 type;
  u32 classId;
  bool gone;  // a removed hireling of the controlled player
};
struct Relation {
  u32 player;
  u32 other;
  u16 flags;
};
std::vector<Pet> gPets;
std::vector<Relation> gRelations;

// The pointer leads into the vector's storage, so it holds only until the next push_back, erase or
// clear.
Pet* FindPet(u32 id) {
  for (Pet& p : gPets)
    if (p.id == id) return &p;
  return nullptr;
}
}  // namespace

void RosterSetClassTemplate(u8 charClass) { gClassTemplate = charClass; }
u8 RosterGetClassTemplate() { return gClassTemplate; }
// The answer comes from bit 8 of the flag word alone: 0x100 gives 1. Storing a class with
// RosterSetClassTemplate does not change it.
BOOL RosterHasClassTemplate() { return (gGameFlags >> 8) & 1; }
void RosterSetGameFlags(u32 flags) { gGameFlags = flags; }
u32 RosterGetGameFlags() { return gGameFlags; }
// Nonzero clears the bit and zero sets it: from 5, a clear of 1 leaves 4, and a clear of 0 then
// brings back 5.
void RosterSetLocalFlag(u32 clear) { gGameFlags = clear ? gGameFlags & ~1u : gGameFlags | 1u; }
// The flag word and the class template survive this call.
void RosterFreeAll() {
  gPets.clear();
  gRelations.clear();
}

void RosterAddPet(u32 petId, u32 ownerId, u32 petType, u32 classId) {
  // A known id is overwritten whole, so a hireling marked gone becomes present again and the id is
  // never listed twice.
  if (Pet* p = FindPet(petId)) {
    *p = Pet{petId, ownerId, petType, classId, false};
    return;
  }
  gPets.push_back(Pet{petId, ownerId, petType, classId, false});
}

void RosterRemovePet(u32 petId) {
  Pet* p = FindPet(petId);
  if (!p) return;
  Unit* control = GetPlayerUnit();
  // Without a controlled unit the hireling is erased like other pets.
  if (p->type == ROSTER_PET_HIRELING && control && p->owner == control->dwUnitId) {
    p->gone = true;
    return;
  }
  // The distance from the start of the storage turns the pointer into an index: for the third pet
  // it is 2. Later pets move down one place.
  gPets.erase(gPets.begin() + (p - gPets.data()));
}

u32 RosterFindPetId(Unit* owner, u32 petType, u32 anyPet) {
  if (!owner) return 0xFFFFFFFFu;
  // Pets are appended, so the earliest added match is returned. A nonzero anyPet also accepts a
  // hireling marked gone.
  for (const Pet& p : gPets)
    if (p.owner == owner->dwUnitId && p.type == petType && (anyPet || !p.gone)) return p.id;
  return 0xFFFFFFFFu;
}

// Either output may be null, and both are left untouched when the pet is unknown. A hireling
// marked gone still reports its owner.
bool RosterGetPetOwner(u32 petId, u32* ownerId, u32* petType) {
  const Pet* p = FindPet(petId);
  if (!p) return false;
  if (ownerId) *ownerId = p->owner;
  if (petType) *petType = p->type;
  return true;
}

// Relations have a direction: (1, 2) and (2, 1) are separate records. New flags replace the old
// ones instead of being added to them.
void RosterSetRelation(u32 playerId, u32 otherId, u16 relation) {
  for (Relation& r : gRelations)
    if (r.player == playerId && r.other == otherId) {
      r.flags = relation;
      return;
    }
  gRelations.push_back(Relation{playerId, otherId, relation});
}

// Returns the masked bits, not 0 or 1: flags of 10 with a mask of 8 give 8. An unknown pair counts
// as no flags.
u32 RosterTestRelationFlags(u32 playerId, u32 otherId, u32 mask) {
  for (const Relation& r : gRelations)
    if (r.player == playerId && r.other == otherId) return r.flags & mask;
  return 0;
}

void RosterSetPlayerLife(u32 playerId, u32 life) { HandOverRecord("RosterSetPlayerLife %u %u", playerId, life); }
void RosterAddPlayer(u32 playerId, u32 charClass, const char* name, const u16 values[5], const char* first,
                     const char* second) {
  HandOverRecord("RosterAddPlayer %u %u [%s] %u %u %u %u %u [%s] [%s]", playerId, charClass, name, values[0],
                 values[1], values[2], values[3], values[4], first, second);
}
void RosterRemovePlayer(u32 playerId) { HandOverRecord("RosterRemovePlayer %u", playerId); }
void RosterSetArenaScore(u32 playerId, i32 score) { HandOverRecord("RosterSetArenaScore %u %d", playerId, score); }
void RosterSetPlayerInfo(u32 playerId, u16 partyId, u16 level, u16 inviteState) {
  HandOverRecord("RosterSetPlayerInfo %u %u %u %u", playerId, partyId, level, inviteState);
}
void RosterSetPlayerLifeArea(u32 playerId, u16 life, u16 value) {
  HandOverRecord("RosterSetPlayerLifeArea %u %u %u", playerId, life, value);
}
void RosterSetPetLife(u32 petId, u16 life, u16 value) {
  HandOverRecord("RosterSetPetLife %u %u %u", petId, life, value);
}
// Only the second byte is read, so the message must hold at least two.
void RosterSetPetInfo(const u8* m) { HandOverRecord("RosterSetPetInfo %u", m[1]); }
void RosterSetPortals(u32 playerId, u32 first, u32 second) {
  HandOverRecord("RosterSetPortals %u %u %u", playerId, first, second);
}
void RosterSetInviteState(u32 playerId, u32 state) { HandOverRecord("RosterSetInviteState %u %u", playerId, state); }
void RosterSetPartyId(u32 playerId, u16 partyId) { HandOverRecord("RosterSetPartyId %u %u", playerId, partyId); }
void RosterAddCorpse(u32 playerId, u32 corpseId) { HandOverRecord("RosterAddCorpse %u %u", playerId, corpseId); }
void RosterRemoveCorpse(u32 playerId, u32 corpseId) {
  HandOverRecord("RosterRemoveCorpse %u %u", playerId, corpseId);
}
void RosterSetPlayerPosition(u32 playerId, u32 a, u32 b) {
  HandOverRecord("RosterSetPlayerPosition %u %u %u", playerId, a, b);
}

// What the targeting rules ask: pets and relations as kept; no parties and no
// corpse looting until the roster panel is built.
i32 RosterGetPetOwnerId(u32 unitId) {
  u32 owner = 0;
  // An unknown pet gives -1, which is also how an owner id of 0xFFFFFFFF comes out.
  return RosterGetPetOwner(unitId, &owner, nullptr) ? static_cast<i32>(owner) : -1;
}
BOOL RosterSameParty(u32, u32) { return 0; }
BOOL RosterMayLootCorpse(u32, u32) { return 0; }
BOOL PlayerListTestRelation(u32 playerId, u32 otherId, u32 flag) {
  // The comparison turns the masked bits into a plain 1 or 0.
  return RosterTestRelationFlags(playerId, otherId, flag) != 0;
}
