// Levels as the dungeon knows them from the data tables.
#pragma once

#include "Platform/PlatTypes.h"

// 1 << i for the level at position i of the portal levels (id order); 0 when
// the level is not one of them.
i32 DungeonGetListedLevelBit(i32 level);

struct PoolSystem;
// The portal levels whose bit (1 << position) is set in mask, in list order,
// in a new array from the pool; no array and count 0 when none. More than 32
// portal levels is fatal.
void DungeonGetPortalLevels(PoolSystem* pool, u32 mask, i32** levels, i32* count);
