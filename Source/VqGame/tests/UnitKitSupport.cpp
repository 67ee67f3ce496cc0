/*
 * Both searches walk the monster stats table from row 0 and return the first class that fits, or
 * -1 if none does, so the tables must be loaded first.
 */
#include "UnitKit.h"

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"

namespace srvtest {

i32 UnitKit::MonsterClass() {
  for (i32 c = 0; c < sgtDataTables.nNumMonStats; ++c) {
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
    if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED))) return c;
  }
  return -1;
}

i32 UnitKit::PlainMonsterClass() {
  for (i32 c = 0; c < sgtDataTables.nNumMonStats; ++c) {
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
    // A wMonProp at or past the row count names no property row, which is what a bare class needs.
    if (!row || !(row->dwFlags & (1u << MONSTATS_FLAG_ENABLED)) || row->wMonProp < sgtDataTables.nNumMonProp) continue;
    const MonStats2Record* row2 = DataTablesGetMonStats2Record(c);
    bool plain = true;
    // A class without a second row has no variants to check and counts as plain.
    for (i32 i = 0; row2 && i < NUM_COMPONENTS; ++i) plain = plain && row2->anVariantCount[i] <= 1;
    if (plain) return c;
  }
  return -1;
}

}  // namespace srvtest
