// The display text of a monster, an object or an item: what the interface
// shows under the cursor, on the automap and in NPC dialogs. Players are
// named from their own data; missiles and room tiles have no name.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Unit;

// Null for players, missiles, room tiles and anything without a text; a
// null unit is fatal. The text belongs to the tables.
const char16_t* ClientUnitGetName(Unit* unit);
// The first room tile of a room's unit chain, or null.
Unit* RoomFindWarpTile(Unit* first);
// The level-warp text of the level the room tile's warp in that room leads
// to; null when it leads nowhere.
const char16_t* RoomTileGetWarpName(GameRoom* room, Unit* roomTile);
