// The per-class NPC records of a game, as the unit relations call them.
// Until the NPC-class proxies are built: nothing to release.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// Drops the player's own store and visitor entry of the class's NPC.
void NpcProxyEndPlayer(KGAMEDATA* game, i32 classId, Unit* player);
