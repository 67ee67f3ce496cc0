// Uniques, champions and super-uniques made and restored: the spawn of a
// unique with its pack, a champion, a monster raised to a unique in place,
// the named super-uniques with their fixed modifiers and hooks, and the
// modifiers' setups run on a monster and its followers.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/MONSTER/MonsterSpawn.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;

inline constexpr i32 MONSTER_UNIQUE_MINIONS_MIN = 3;
inline constexpr i32 MONSTER_UNIQUE_MINIONS_MAX = 6;

// Only for a monster not yet a champion: counted, type flags 0x1 and 0x4,
// the modifier appended, then the modifiers applied.
void MonsterMakeChampion(KGAMEDATA* game, Unit* monster, i32 modifier);
// Raised where it stands: rolled modifiers applied without minions, and the
// clients told of its unique look.
void MonsterMakeUniqueInPlace(KGAMEDATA* game, Unit* monster);
// A unique of the class at the point (a free spot of the generator room, or
// of the room, for 0, 0) with 3 to 6 minions. Null when none fits.
Unit* MonsterSpawnUnique(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 classId,
                         BOOL mayBeChampion, i32 x, i32 y, u16 flags);
// The super-unique of the row at the point; null when refused (difficulty,
// no class, already spawned without Stacks, no spot).
Unit* MonsterSpawnSuperUnique(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 row);
// With minions they are spawned first; then the base modifiers 1-4 and
// every modifier of the list run their setups on the monster, and without
// apply on every follower of its leader.
void MonsterApplyModifiers(KGAMEDATA* game, Unit* monster, BOOL withMinions, i32 minimum, i32 maximum);
// From an inactive room's record: the saved id, champion flag, name seed and
// modifiers (unknown numbers skipped, said in the log).
Unit* MonsterRestoreUnique(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 unitId, u16 nameSeed,
                           BOOL champion, BOOL superUnique, u16 uniqueIndex, const u8* modifiers);
Unit* MonsterRestoreMinion(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 unitId,
                           const u8* modifiers);
