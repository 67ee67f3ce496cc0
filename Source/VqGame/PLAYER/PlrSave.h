// Saving and loading characters: where a player's image goes and comes from.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// Saves one character: 0 when no unit is given, else 1. The last word has no
// effect.
// stand-in (character save files): saves nothing yet.
u32 PlrSaveSaveCharacter(KGAMEDATA* game, Unit* player, const char* name, u32 word);
