#include "UnitKit.h"

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"

namespace srvtest {

i32 UnitKit::MonsterClass() {
  for (i32 c = 0; c < sgtDataTables.nNumMonStats; ++c) {
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
    if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED))) return c;
  }
  return -1;
}

}  // namespace srvtest
