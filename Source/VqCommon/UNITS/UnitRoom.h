// Where a unit stands.
#pragma once

struct Unit;
struct GameRoom;

// The room the unit stands in, null when it has none.
GameRoom* UnitGetRoom(const Unit* unit);
