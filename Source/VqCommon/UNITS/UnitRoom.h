// Which room a unit stands in: the room's unit list, the list of units whose
// changes the server sends this frame, and the lookup of the room holding a
// square.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;

// The room the unit stands in (its static position's or its path's); null
// without a position record or for a null unit.
GameRoom* UnitGetRoom(const Unit* unit);
// Lists the unit once in its room's changed-unit list (flag 0x2000), unless
// it has no room or the room is a client room. A null unit is fatal.
void UnitMarkChanged(Unit* unit);

// The room itself when its game rectangle holds (x, y), else the first
// adjacent room that does; null for a null room or when none does.
GameRoom* RoomFindContainingPoint(GameRoom* room, i32 x, i32 y);
// Takes the unit out of its room and drops its position.
void UnitRemoveFromWorld(Unit* unit);
// A static unit whose position names a room leaves it (the room is cleared);
// a mover joins the room its path lies in when it is not listed there yet.
void UnitUpdateRoomFromPath(Unit* unit);

// Pushes the unit at the head of the room's unit list and marks it changed;
// a player, or a monster of alignment 2, counts as a player unit. Null
// arguments, a square outside the room or a unit already listed in a room
// (this one or another) are fatal. Returns 1. Adding and removing take
// constant time: the lists keep back links beside the order walkers see.
i32 UnitAddToRoom(Unit* unit, GameRoom* room);
// The same; the flag has no effect.
i32 UnitAddToRoomEx(Unit* unit, GameRoom* room, i32 flag);
// The name the path code places a unit with.
inline i32 PathPlaceUnitInRoom(Unit* unit, GameRoom* room) { return UnitAddToRoom(unit, room); }
// Unlinks the unit from its room's unit and changed lists; the unit loses its
// room only when it was in the unit list. A unit without a room must carry no
// list links (fatal otherwise).
void UnitRemoveFromRoom(Unit* unit);
// 1 when the unit is in the room's unit list; 0 for a null room.
i32 UnitIsInRoom(const GameRoom* room, const Unit* unit);
// Empties the changed-unit list once the server has sent its changes.
void RoomClearChangedUnits(GameRoom* room);
// Orders the unit list by pixel y, ascending, equal values keeping their
// order (the drawing order).
void RoomSortUnitsByPixelY(GameRoom* room);
