/*
 * Adds two stats and a class factor into a player's attack rating.
 */
#include "VqCommon/UNITS/PlayerAttack.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

i32 PlayerCalcAttackRating(Unit* player) {
  if (!player || player->eType != UNIT_PLAYER) ERROR_HALT(__LINE__);
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(player->dwClassId);
  // A class without a record adds nothing.
  const i32 factor = row ? row->nToHitFactor : 0;
  // Wrapping sums: stats are any 32-bit values.
  const u32 dex = static_cast<u32>(StatsGetUnitStat(player, 2, 0)) - 7u;
  // Dexterity 27, stat 19 at 10 and factor 20 give 10 + 100 + 20 = 130.
  return static_cast<i32>(static_cast<u32>(StatsGetUnitStat(player, 19, 0)) + dex * 5u + static_cast<u32>(factor));
}
