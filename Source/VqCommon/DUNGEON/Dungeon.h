// Levels and acts of the world.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;

// The level id of the level that holds the room; 0 for a null room.
i32 DungeonGetLevelId(const GameRoom* room);
// The act (0-4) of a level id: the first act whose next act's first level
// (40, 75, 103, 109, then the bound 1024) lies above the id; 0 from 1024 on.
i32 DungeonGetActFromLevelId(i32 levelId);
