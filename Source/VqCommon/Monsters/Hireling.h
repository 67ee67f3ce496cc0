// Shared formulas of hired companions: the roll of a new hireling's level
// and attributes, its act, its description text, and two level formulas.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// A rolled hireling.
struct HirelingStats {
  i32 nId;
  i32 nLevel;
  i32 nHitpoints;
  i32 nStrength;
  i32 nDexterity;
  i32 nGold;  // hire price
  i32 nExperience;
  i32 nDefense;
  i32 nMinDamage;
  i32 nMaxDamage;
  i32 nShare;
  i32 nResist;
  i32 nDesc;  // the row's hiredesc
  i32 nFlag;  // always 1
  i16 nUnused;  // always 0
};

// The rows one roll chooses among: more matching rows are not looked at.
inline constexpr i32 HIRELING_ROLL_ROWS = 16;

// The description text of index 1..8; null for 0 and outside 0..8.
const char16_t* HirelingGetDescString(i32 index);
// act - 1 of the first hireling row of the monster class in the version of
// the flag; failing that, of the first row whose name range holds the string
// id; 0 when none.
i32 HirelingGetAct(BOOL expansion, i32 monsterClass, i32 nameId);
// Rolls a hireling for the player from the rows of act and difficulty (from
// 0) of the flag's version; 1, or 0 when no row matches (out untouched).
BOOL HirelingRollStats(BOOL expansion, Unit* player, u32 seed, i32 act, i32 difficulty, HirelingStats* out);
// (n + 1) * n * n * m, held within i64.
i64 ExpCalcCubic(i64 n, i64 m);
// 15 * (L * L / 2) for the unit's level L, at most 50000.
i32 UnitGetLevelCost(Unit* unit);
