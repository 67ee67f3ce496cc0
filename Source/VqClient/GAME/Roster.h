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
