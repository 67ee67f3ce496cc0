// Filling a room with monsters at its first activation: random groups drawn
// from the level's region at its density, the preset monsters that maps
// name, and the rare wanderers of rooms nobody watches.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/MONSTER/MonsterSpawn.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;

inline constexpr i32 MONSTER_DENSITY_MAX = 10000;
inline constexpr i32 MONSTER_CELL = 3;  // squares a side of a population cell

// The population cells of a generator room of that many squares.
inline i32 MonsterPopulateCells(i32 width, i32 height) {
  return width > 0 && height > 0 ? (width / MONSTER_CELL) * (height / MONSTER_CELL) : 0;
}

// Preset numbers: classes, then one per super-unique row, then placeholders.
Unit* MonsterSpawnPack(KGAMEDATA* game, GameRoom* room, i32 preset, i32 x, i32 y, u32 mode);
Unit* MonsterSpawnPresetClass(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, u32 mode, i32 classId);
// Between minimum and maximum monsters of the class; the leader at a free
// square of the generator room away from warps. The leader, or null.
Unit* MonsterSpawnGroup(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 minimum, i32 maximum,
                        i32 classId);
Unit* MonsterSpawnGroupAt(KGAMEDATA* game, GameRoom* room, i32 classId, i32 x, i32 y);
BOOL MonsterFindFreeSquare(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 classId, i32* x, i32* y,
                           BOOL avoidWarps);
void MonsterWanderTick(KGAMEDATA* game, GameRoom* room);
Unit* MonsterSpawnUniqueWithPack(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 classId);
