// Taking items back from a corpse in one request: worn items to the same body
// location (or its free pair) when they fit, else the grid; the rest
// equipped, belted or stored, with the quest-item rules applied.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// 1 when every item the quest rules allow was placed, 0 when any stayed.
i32 ItemModeTakeItemsFromCorpse(KGAMEDATA* game, Unit* receiver, Unit* corpse);
// Whether the item may go to the location; a taken location is exchanged for
// its pair (location and pairOccupant change then).
i32 ItemModeFitsBodyLocation(Unit* receiver, Unit* item, Unit* occupant, Unit** pairOccupant, i32* location);
