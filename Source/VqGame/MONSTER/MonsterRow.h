// A monster unit's data record and its class's statistics row, for the
// monster and AI files that read them often.
#pragma once

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/UNITS/Units.h"

// Null for a unit that is no monster.
inline MonsterData* MonsterDataOf(Unit* unit) {
  return unit && unit->eType == UNIT_MONSTER ? static_cast<MonsterData*>(unit->uTypeData) : nullptr;
}
inline const MonStatsRecord* MonsterRowOf(Unit* unit) {
  MonsterData* d = MonsterDataOf(unit);
  return d ? d->pMonStatsTxt : nullptr;
}
// Flag bit n (MONSTATS_FLAG_*) of the row; 0 without a row.
inline bool MonsterRowFlag(const MonStatsRecord* row, i32 bit) { return row && (row->dwFlags & (1u << bit)); }
