// Levels as the dungeon knows them from the data tables.
#pragma once

#include "Platform/PlatTypes.h"

// 1 << i for the level at position i of the portal levels (id order); 0 when
// the level is not one of them.
i32 DungeonGetListedLevelBit(i32 level);
