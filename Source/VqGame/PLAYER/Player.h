// The server side of a player unit: made by SUnitCreate for type 0 and
// released by SUnitRemove. Until the player units are built the init gives
// the id, the player data, the unit's own stat list, the arena score and
// alignment 2; entering the world and the portal do nothing.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

void PlayerInit(KGAMEDATA* game, Unit* unit, u32 id);
// Releases what the player holds: items and inventory, arena score, NPC
// introductions, player data, overhead message and timed events.
void PlayerFree(KGAMEDATA* game, Unit* unit);
// Removes every player unit of the game.
void PlayerRemoveAll(KGAMEDATA* game);
void PlayerEnterWorld(KGAMEDATA* game, Unit* player, i32 x, i32 y);
void PlayerClosePortal(KGAMEDATA* game, Unit* player);
