// What the damage code's modules share among themselves.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct MonStatsRecord;
struct DifficultyLevelsRecord;

namespace dmg {

// The most entries of one stat read at once.
inline constexpr i32 kMaxStatEntries = 32;

i32 Clamp32(i64 v);
// a x b / c rounded toward zero, in 128 bits, held within +-2^62 (c not 0).
i64 MulDiv(i64 a, i64 b, i64 c);
i32 Stat(Unit* unit, i32 stat);
bool IsPlayer(const Unit* u);
bool IsMonster(const Unit* u);
// Hireling classes are the monsters of a special class; the rest ordinary.
bool IsHirelingClass(const Unit* u);
bool IsOrdinaryMonster(const Unit* u);
const MonStatsRecord* MonsterRow(Unit* u);
bool MonsterFlag(Unit* u, i32 bit);
// The game's difficulty 0-2.
i32 Difficulty(KGAMEDATA* game);
const DifficultyLevelsRecord* DifficultyRow(KGAMEDATA* game);
bool InTownRoom(Unit* unit);
// A monster with the inTown flag: the only attacker that hurts in town.
bool HurtsInTown(Unit* attacker);
i32 MonsterTypeOf(Unit* u);
i64 MonsterTypeBonus(Unit* attacker, Unit* defender, i32 stat);
Unit* SkillWeapon(Unit* unit);
// A roll of 0..span-1 on the unit's seed (0 without a step for span <= 0).
i32 Roll(Unit* unit, i64 span);
i32 Roll100(Unit* unit);

}  // namespace dmg
