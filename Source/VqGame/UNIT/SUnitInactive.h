// The units of a released room kept as small records until the room comes
// back: monsters by their state, items by their save bytes, objects, room
// tiles and players by their place and mode. One node per room, in the act's
// list ordered by the room's x, greatest first.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct GameRoom;
struct Unit;

// dwFlagsEx of a unit stored and left in the world.
inline constexpr u32 SUNIT_FLAGEX_STORED_IN_WORLD = 0x100;
// A stored monster comes back with its own life only this long.
inline constexpr i32 SUNIT_INACTIVE_LIFE_FRAMES = 7500;
// A stored item coming back lies at least this long.
inline constexpr i32 SUNIT_INACTIVE_ITEM_FRAMES = 15000;

// One unit of a room being released: dropped, stored or stored and left in
// the world.
void SUnitInactiveDeactivateUnit(KGAMEDATA* game, Unit* unit);
void SUnitInactiveDeactivateMonster(KGAMEDATA* game, Unit* monster);
// Every unit of the room handed to SUnitInactiveDeactivateUnit, as its
// release does.
void SUnitInactiveReleaseUnits(KGAMEDATA* game, GameRoom* room);
// The room's records made into units again (monsters, items, the rest).
void SUnitInactiveRestoreRoom(KGAMEDATA* game, GameRoom* room);
// Frees the act's stored items whose expiry lies before the frame.
void SUnitInactiveExpireItems(KGAMEDATA* game, i32 act);
void SUnitInactiveFreeAll(KGAMEDATA* game);
// The first record of the type and class in the act's nodes goes.
void SUnitInactiveRemoveRecord(KGAMEDATA* game, u32 type, i32 classId, i32 act);
// A dead monster of the class in the room holding the point, or stored as a
// corpse under a room whose origin is the point.
BOOL SUnitInactiveHasDeadMonster(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId);

// What the act's nodes hold, for the probes and tests.
struct SUnitInactiveCounts {
  i32 nRooms;
  i32 nMonsters;
  i32 nItems;
  i32 nUnits;
};
SUnitInactiveCounts SUnitInactiveCount(KGAMEDATA* game, i32 act);
