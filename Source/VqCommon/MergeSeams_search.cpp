// Stand-ins for functions other branches build, until they are merged.
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/UNITS/Units.h"

// seam: built by monster
i32 MonsterIsUndead(const Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER) return 0;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
  if (!row) return 0;
  return (row->dwFlags & ((1u << MONSTATS_FLAG_LUNDEAD) | (1u << MONSTATS_FLAG_HUNDEAD))) ? 1 : 0;
}
