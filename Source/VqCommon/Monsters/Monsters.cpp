/*
 * Finds a monster's family in the class table, with the class id itself as fallback.
 */
#include "VqCommon/Monsters/Monsters.h"

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/UNITS/Units.h"

i32 MonsterGetBaseId(const Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER) return -1;
  const MonStatsRecord* r = DataTablesGetMonStatsRecord(unit->dwClassId);
  return r ? r->wBaseId : unit->dwClassId;
}
