// Units moving through the world on the server: the room a mover came from.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct GameRoom;
struct Unit;

// The path's previous room while it is still a room of the act of the unit's
// level; otherwise the path forgets it and the answer is null (also for a
// unit without a path).
GameRoom* SUnitGetPreviousRoom(KGAMEDATA* game, Unit* unit);
