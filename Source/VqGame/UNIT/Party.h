// The parties of a game, as the unit relations ask for them. Until the
// parties are built: nobody is in a party.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The player's party id, 0xFFFF for none.
u16 PartyGetIdOfUnit(KGAMEDATA* game, Unit* unit);
void PartyLeave(KGAMEDATA* game, Unit* player);
