// Stand-in of the party roster until the panels issue builds it: the roster
// stays empty; only the flag word and the class template are kept.
#include "VqClient/GAME/Roster.h"

namespace {
u8 gClassTemplate = 0;
u32 gGameFlags = 0;
}  // namespace

void RosterSetClassTemplate(u8 charClass) { gClassTemplate = charClass; }
u8 RosterGetClassTemplate() { return gClassTemplate; }
BOOL RosterHasClassTemplate() { return (gGameFlags >> 8) & 1; }
void RosterSetGameFlags(u32 flags) { gGameFlags = flags; }
u32 RosterGetGameFlags() { return gGameFlags; }
void RosterSetLocalFlag(u32 clear) { gGameFlags = clear ? gGameFlags & ~1u : gGameFlags | 1u; }
void RosterFreeAll() {}
i32 RosterGetPetOwnerId(u32) { return -1; }
BOOL RosterSameParty(u32, u32) { return 0; }
BOOL RosterMayLootCorpse(u32, u32) { return 0; }
BOOL PlayerListTestRelation(u32, u32, u32) { return 0; }
