// Where a unit stands, and the mark that tells clients it changed. No unit
// has a room yet: the room is null and marking records nothing.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;

// The room the unit stands in, null when it has none.
GameRoom* UnitGetRoom(const Unit* unit);
// A null unit is fatal.
void UnitMarkChanged(Unit* unit);

// The room itself when its game rectangle holds (x, y), else the first
// adjacent room that does; null for a null room or when none does.
GameRoom* RoomFindContainingPoint(GameRoom* room, i32 x, i32 y);
// Takes the unit out of its room and drops its position.
void UnitRemoveFromWorld(Unit* unit);
