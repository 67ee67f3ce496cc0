// A player's pets: one list a pet type of the pettype table, each pet known
// by its unit id, with the type's limit. Summons are trimmed by their limits
// and groups; the mercenary (type 7) waits suspended through its own and its
// owner's death until it is resurrected.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;
struct PetTypeRecord;

// A pet's three hireling words: {seed, name id, hireling id}; zero for a
// summoned pet.
struct PetRecord {
  u32 dwSeed;
  u32 dwNameId;
  u32 dwHirelingId;
};

inline constexpr i32 PET_KIND_GOLEM = 3;
inline constexpr i32 PET_KIND_MERCENARY = 7;
// Pets farther than this (squared) from a teleporting owner of a range type
// are ended.
inline constexpr i64 PET_RANGE_SQUARED = 1600;
inline constexpr i32 PET_MOST_RESURRECT_COST = 50000;

// ---- the roster ----
// A new roster with zeroed slots, each limit its type's base maximum (an old
// one is freed first).
void PlayerPetsCreateRoster(KGAMEDATA* game, Unit* player);
// Ends every pet (the mercenary leaves the game announced, its room
// remembering it) and frees the roster.
void PlayerPetsFreeRoster(KGAMEDATA* game, Unit* player);

// ---- adding and removing ----
// Only for 0 < type < the table's rows: the type's group cleared, its limit
// set, the pet appended (the oldest ended when full) and announced.
void PlayerPetsAddPet(KGAMEDATA* game, Unit* player, Unit* pet, i32 type, i32 limit);
// Appended without group or limit changes; announced with its words.
void PlayerPetsAddHireling(KGAMEDATA* game, Unit* player, Unit* pet, i32 type, u32 seed, u32 nameId,
                           u32 hirelingId);
// Out of whichever type holds it; kill ends the monster, else only its pet
// mark is cleared (an id under no type is still ended with kill).
void PlayerPetsRemovePet(KGAMEDATA* game, Unit* player, u32 petId, i32 kill);
// The mercenary is suspended and its cost sent to the owner; others leave.
void PlayerPetsOnPetDied(KGAMEDATA* game, Unit* player, Unit* pet);
// A pet whose room went inactive: true for a listed mercenary, which stays.
BOOL PlayerPetsOnPetInactive(KGAMEDATA* game, Unit* player, Unit* pet);
// The pet's node live again and announced; false when none holds it.
BOOL PlayerPetsReattachPet(KGAMEDATA* game, Unit* player, Unit* pet);
// After a teleport or a level change: warp types follow, range types beyond
// 40 squares end, the rest end.
void PlayerPetsOnOwnerMoved(KGAMEDATA* game, Unit* player, i32 x, i32 y);
// Summons end, the mercenary waits suspended.
void PlayerPetsOnOwnerDied(KGAMEDATA* game, Unit* player);

// ---- limits ----
// Type 1 takes only 1; pets past it end, oldest first, but never the
// mercenary.
void PlayerPetsSetMax(KGAMEDATA* game, Unit* player, i32 type, i32 most);
i32 PlayerPetsGetMax(Unit* player, i32 type);
// Every limit again from the player's skills (types no skill gives keep
// their base maximum).
void PlayerPetsRecomputeMax(KGAMEDATA* game, Unit* player);

// ---- lookups ----
// The first pet of the type (suspended ones only when asked); null for none.
Unit* PlayerPetsGetMercenary(KGAMEDATA* game, Unit* player, i32 type, i32 includeSuspended);
// The type whose list holds the id, 0 for none.
i32 PlayerPetsFindByType(Unit* player, u32 petId);
// The pet's words (null: no such pet); written for a pet of the type.
PetRecord* PlayerPetsGetPetData(Unit* player, u32 petId);
void PlayerPetsSetPetData(Unit* player, u32 petId, i32 type, const PetRecord* record);
i32 PlayerPetsCountAll(Unit* player);
using PlayerPetsCallback = void (*)(KGAMEDATA* game, Unit* player, Unit* pet, void* argument);
// Every live, not suspended pet (a null callback is a broken invariant).
void PlayerPetsForEachPet(KGAMEDATA* game, Unit* player, PlayerPetsCallback callback, void* argument);
// True when the monster is one of the player's listed pets.
BOOL PlayerPetsKeepsPet(KGAMEDATA* game, Unit* player, Unit* monster);
// The row of the type; null outside the table.
const PetTypeRecord* DataTablesGetPetTypeRecord(i32 type);
// Level squared, halved, times 15, at most 50,000.
i32 HirelingResurrectCost(Unit* pet);

// ---- messages ----
// Dead pets dropped, then party updates for the partysend types.
void PlayerPetsSendPartyUpdates(KGAMEDATA* game, Unit* player);
// The player's live pets to one client: 0x81 for the mercenary, 0x7A (added)
// for the others.
void PlayerPetsSendRosterToClient(ClientRecord* client, Unit* player);

// ---- the pets a character brings from its save ----
// The player's mercenary, unplaced until it joins its owner: the one before
// goes.
Unit* HirelingCreate(KGAMEDATA* game, Unit* player, u32 nameId, u32 seed, u32 hirelingId, i32 monsterClass,
                     BOOL dead);
// The player's golem (type 3): an unplaced monster of the class with an
// inventory, replacing the one before; null when the class cannot be made.
Unit* PetsCreateGolem(KGAMEDATA* game, Unit* player, i32 monsterClass);
void PlayerPetsRemoveMercenary(KGAMEDATA* game, Unit* player);
// The pet type of the player's pet (-1 when it is none of the player's).
i32 PlayerPetsGetPetType(Unit* player, Unit* pet);
// The unit id of the player's single linked summon, the one a summon that
// replaces its predecessor took the place of (0: none).
u32 PlayerPetsGetLinkedSummon(Unit* player);
void PlayerPetsSetLinkedSummon(Unit* player, u32 id);
void HirelingSetDead(Unit* mercenary);
void HirelingSetLevel(Unit* mercenary, i32 level);
void HirelingSetExperienceShown(Unit* mercenary, u32 experience);
