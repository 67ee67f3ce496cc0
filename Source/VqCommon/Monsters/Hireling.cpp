/*
 * Rolls new hirelings from table rows and answers small lookups about their text, act and level
 * formulas. A roll gathers the matching rows, picks one by seed, picks a level near the player's,
 * then scales the row's values by the distance between that level and the row's. Wide intermediate
 * results pass through the clamping helpers before they are stored as i32.
 */
#include "VqCommon/Monsters/Hireling.h"

#include <algorithm>

#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Table values and levels come from files: formulas run in 64 bits and land
// within i32.
i32 Clamp32(i64 v) {
  return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX));
}

i32 AtLeast(i64 v, i64 floor) { return Clamp32(std::max(v, floor)); }

}  // namespace

const char16_t* HirelingGetDescString(i32 index) {
  // Slot 0 only pads the table so that the index can be used directly.
  static constexpr u16 kStrings[] = {0, 3371, 3372, 11090, 11088, 11089, 3377, 3376, 3375};
  if (index < 1 || index > 8) return nullptr;
  return StringTableGetString(kStrings[index]);
}

i32 HirelingGetAct(BOOL expansion, i32 monsterClass, i32 nameId) {
  const HirelingRecord* row = DataTablesGetNextHirelingByClass(expansion, monsterClass, nullptr);
  // The name is tried only when the class finds no row, and only if the cast to u16 loses nothing.
  if (!row && nameId >= 0 && nameId <= 0xFFFF)
    row = DataTablesGetNextHirelingByName(expansion, static_cast<u16>(nameId), nullptr);
  return row ? row->nAct - 1 : 0;
}

BOOL HirelingRollStats(BOOL expansion, Unit* player, u32 seed, i32 act, i32 difficulty, HirelingStats* out) {
  const HirelingRecord* rows[HIRELING_ROLL_ROWS];
  i32 count = 0;
  // Each row after the first keeps to the level of the one before; rows past
  // the sixteenth are not looked at.
  for (const HirelingRecord* r = DataTablesGetNextHirelingByAct(expansion, act, difficulty, nullptr);
       r && count < HIRELING_ROLL_ROWS; r = DataTablesGetNextHirelingByAct(expansion, act, difficulty, r))
    rows[count++] = r;
  if (count == 0 || !out) return 0;
  SeedRecord roll;
  SeedInitDefault(&roll);
  // The seed drives two rolls in a fixed order, row first and level second; swapping them would
  // change the hireling a given seed yields.
  SeedInit(&roll, seed);
  const HirelingRecord& h = *rows[SeedRoll(&roll, count)];
  // A level 20 player gets 15..19; low levels are raised to 2.
  const i64 level = std::max<i64>(static_cast<i64>(StatsGetUnitStat(player, STATS_LEVEL, 0)) - 5 +
                                      SeedRoll(&roll, 5),
                                  2);
  // Negative when the rolled level is below the row's, hence the floors below.
  const i64 d = level - h.nLevel;
  out->nId = h.nId;
  out->nLevel = Clamp32(level);
  out->nHitpoints = AtLeast(h.nHp + d * h.nHpPerLvl, 40);
  // Per-level rates of attributes and damage count in eighths: 6 levels at rate 4 add 24 >> 3 = 3.
  out->nStrength = AtLeast(h.nStr + ((d * h.nStrPerLvl) >> 3), 10);
  out->nDexterity = AtLeast(h.nDex + ((d * h.nDexPerLvl) >> 3), 10);
  // Each level adds 15 percent: 4 levels over a price of 200 give 160 * 200 / 100 = 320. The price
  // never drops below the row's.
  out->nGold = AtLeast((15 * d + 100) * h.nGold / 100, h.nGold);
  out->nExperience = AtLeast(ExpCalcCubic(level, h.nExpPerLvl), 0);
  out->nDefense = AtLeast(h.nDefense + d * h.nDefPerLvl, 0);
  out->nMinDamage = AtLeast(h.nDmgMin + ((d * h.nDmgPerLvl) >> 3), 0);
  out->nMaxDamage = AtLeast(h.nDmgMax + ((d * h.nDmgPerLvl) >> 3), 1);
  out->nShare = std::max(h.nShare, 0);
  out->nResist = std::max(h.nResist, 0);
  out->nDesc = h.nHireDesc;
  out->nFlag = 1;
  out->nUnused = 0;
  return 1;
}

i64 ExpCalcCubic(i64 n, i64 m) {
  // Levels and rates come from tables: the product is held, not wrapped.
  const __int128 a = n;
  const __int128 v = (a + 1) * a * a * m;
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<i64>(v);
}

i32 UnitGetLevelCost(Unit* unit) {
  const i64 level = StatsGetUnitStat(unit, STATS_LEVEL, 0);
  // The halving drops its remainder before the multiply: level 5 gives 25 / 2 = 12, then 180. The
  // cap takes hold from level 82.
  return static_cast<i32>(std::min<i64>(15 * (level * level / 2), 50000));
}
