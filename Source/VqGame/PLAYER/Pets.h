// A player's pets and mercenaries as the rest of the server calls them.
// Until the pets are built these are stand-ins: a player keeps one mercenary
// and one golem, unplaced monsters released with the player; nothing moves.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;

// {seed, name id, hireling id}.
struct PetRecord {
  u32 dwSeed;
  u32 dwNameId;
  u32 dwHirelingId;
};

inline constexpr i32 PET_KIND_GOLEM = 3;
inline constexpr i32 PET_KIND_MERCENARY = 7;

void PlayerPetsInit(KGAMEDATA* game, Unit* player);
void PlayerPetsFree(KGAMEDATA* game, Unit* player);
Unit* PlayerPetsGetMercenary(KGAMEDATA* game, Unit* player, i32 kind, i32 flag);
Unit* PlayerPetsFindByType(Unit* player, i32 type);
PetRecord* PlayerPetsGetRecord(Unit* player, u32 petId);
void PlayerPetsSetRecord(Unit* player, u32 petId, const PetRecord* record);
BOOL PlayerPetsKeepsPet(KGAMEDATA* game, Unit* player, Unit* monster);
void PetsFollowOwner(KGAMEDATA* game, Unit* player, i32 x, i32 y);
Unit* HirelingCreate(KGAMEDATA* game, Unit* player, u32 nameId, u32 seed, u32 hirelingId, i32 monsterClass,
                     BOOL dead);
// The player's golem (kind 3): an unplaced monster of the class with an
// inventory, replacing the one before; null when the class cannot be made.
Unit* PetsCreateGolem(KGAMEDATA* game, Unit* player, i32 monsterClass);
void PlayerPetsRemoveMercenary(KGAMEDATA* game, Unit* player);
// The pet type of the player's pet (-1 when it is none of the player's); the
// player's pet of that unit id dismissed (nothing when there is none).
i32 PlayerPetsGetPetType(Unit* player, Unit* pet);
void PlayerPetsRemovePet(KGAMEDATA* game, Unit* player, u32 petId, i32 dismiss);
// A placed monster becomes the player's pet of a pet type above 0 (the one
// before of another type than golem and mercenary is ended); no limit yet.
void PlayerPetsAddPet(KGAMEDATA* game, Unit* player, Unit* pet, i32 type, i32 limit);
// The player's most pets of a type (type 1 takes only 1); pets past it end,
// the oldest first, but never the mercenary. Get: 0 until one is set.
void PlayerPetsSetMax(KGAMEDATA* game, Unit* player, i32 type, i32 most);
i32 PlayerPetsGetMax(Unit* player, i32 type);
// The unit id of the player's single linked summon, the one a summon that
// replaces its predecessor took the place of (0: none).
u32 PlayerPetsGetLinkedSummon(Unit* player);
void PlayerPetsSetLinkedSummon(Unit* player, u32 id);
void HirelingSetDead(Unit* mercenary);
void HirelingSetLevel(Unit* mercenary, i32 level);
void HirelingSetExperienceShown(Unit* mercenary, u32 experience);
void PetsFollowOnEnter(KGAMEDATA* game, Unit* player);
// A player's pet died; the player died (its pets end or wait); the pet's
// record among the player's pets (null: unknown); the pets told to the
// player's party screen.
void PlayerPetsOnPetDied(KGAMEDATA* game, Unit* player, Unit* pet);
void PlayerPetsOnOwnerDied(KGAMEDATA* game, Unit* player);
PetRecord* PlayerPetsGetPetData(Unit* player, Unit* pet);
void PlayerPetsSendPartyUpdates(KGAMEDATA* game, Unit* player);
// The player's live pets to one client: 0x81 for the mercenary, 0x7A (added)
// for the others.
void PlayerPetsSendRosterToClient(ClientRecord* client, Unit* player);
