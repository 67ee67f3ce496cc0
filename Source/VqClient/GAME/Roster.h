// The party roster as the client core uses it: the class template of the
// start-up settings and the game's flag word.
#pragma once

#include "Platform/PlatTypes.h"

void RosterSetClassTemplate(u8 charClass);
u8 RosterGetClassTemplate();
// Bit 8 of the game flag word.
BOOL RosterHasClassTemplate();
void RosterSetGameFlags(u32 flags);
u32 RosterGetGameFlags();
// 0 sets bit 0 of the game flag word, anything else clears it.
void RosterSetLocalFlag(u32 clear);
// Frees the roster and its pet lists.
void RosterFreeAll();

// ---- players, pets, parties and portals the server tells of ----
// Pets and relations are kept; the other entries only keep a line of what
// they were given (HandOver.h) until the roster panel is built.
inline constexpr u32 ROSTER_PET_HIRELING = 7;
inline constexpr u32 ROSTER_RELATION_HOSTILE = 8;
struct Unit;
void RosterAddPet(u32 petId, u32 ownerId, u32 petType, u32 classId);
// A hireling of the controlled player is only marked.
void RosterRemovePet(u32 petId);
// The id of a pet of that type owned by the unit, or -1; anyPet 0 asks for a
// living one (one not marked gone).
u32 RosterFindPetId(Unit* owner, u32 petType, u32 anyPet);
// The owner of a listed pet; false when the id is no pet's.
bool RosterGetPetOwner(u32 petId, u32* ownerId, u32* petType);
void RosterSetRelation(u32 playerId, u32 otherId, u16 relation);
// The player's relation flags toward the other, masked.
u32 RosterTestRelationFlags(u32 playerId, u32 otherId, u32 mask);
void RosterSetPlayerLife(u32 playerId, u32 life);
void RosterAddPlayer(u32 playerId, u32 charClass, const char* name, const u16 values[5], const char* first,
                     const char* second);
void RosterRemovePlayer(u32 playerId);
void RosterSetArenaScore(u32 playerId, i32 score);
void RosterSetPlayerInfo(u32 playerId, u16 partyId, u16 level, u16 inviteState);
void RosterSetPlayerLifeArea(u32 playerId, u16 life, u16 value);
void RosterSetPetLife(u32 petId, u16 life, u16 value);
void RosterSetPetInfo(const u8* message);
void RosterSetPortals(u32 playerId, u32 first, u32 second);
void RosterSetInviteState(u32 playerId, u32 state);
void RosterSetPartyId(u32 playerId, u16 partyId);
void RosterAddCorpse(u32 playerId, u32 corpseId);
void RosterRemoveCorpse(u32 playerId, u32 corpseId);
void RosterSetPlayerPosition(u32 playerId, u32 a, u32 b);

// What the targeting rules ask of the roster.
// The owner's id of a pet, -1 for a unit that is no one's pet.
i32 RosterGetPetOwnerId(u32 unitId);
// Both in one party (0xFFFF is no party).
BOOL RosterSameParty(u32 playerId, u32 otherId);
BOOL RosterMayLootCorpse(u32 playerId, u32 corpseId);
// The player list's relation flags (8: hostile).
BOOL PlayerListTestRelation(u32 playerId, u32 otherId, u32 flag);
