// A character's title from its class, progress and the hardcore and
// expansion marks.
#pragma once

#include "Platform/PlatTypes.h"

// The title of a tier (1..6; hardcore tiers are 4..6); another tier gives "".
// Titles end with one blank, so the name can follow directly.
const char* VqWinGetTitleString(u32 charClass, u32 tier, BOOL expansion);
// Progress below the first step (4 classic, 5 expansion) has no title.
const char* VqWinGetCharacterTitle(u32 charClass, u32 progress, BOOL hardcore, BOOL expansion);
// 0 for the classes 0, 1, 6 and 9, else 1.
BOOL VqWinIsMaleClass(u32 charClass);
