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

// What the targeting rules ask of the roster.
// The owner's id of a pet, -1 for a unit that is no one's pet.
i32 RosterGetPetOwnerId(u32 unitId);
// Both in one party (0xFFFF is no party).
BOOL RosterSameParty(u32 playerId, u32 otherId);
BOOL RosterMayLootCorpse(u32 playerId, u32 corpseId);
// The player list's relation flags (8: hostile).
BOOL PlayerListTestRelation(u32 playerId, u32 otherId, u32 flag);
