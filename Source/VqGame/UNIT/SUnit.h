// Server units: the lookups and links the game server core needs of them.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;

// Stand-in until the game's unit tables are built: finds nothing.
Unit* SUnitFindUnit(KGAMEDATA* game, u32 type, u32 id);
// The client of a player (null for a null unit or another type).
ClientRecord* SUnitGetClient(Unit* unit);
// Links a player to its client (a null unit or a non-player is fatal).
void SUnitSetClient(Unit* unit, ClientRecord* client);
