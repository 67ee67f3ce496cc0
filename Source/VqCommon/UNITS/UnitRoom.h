// Where a unit stands, and the mark that tells clients it changed. No unit
// has a room yet: the room is null and marking records nothing.
#pragma once

struct Unit;
struct GameRoom;

// The room the unit stands in, null when it has none.
GameRoom* UnitGetRoom(const Unit* unit);
// A null unit is fatal.
void UnitMarkChanged(Unit* unit);
