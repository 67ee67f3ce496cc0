#include "VqCommon/ITEMS/ItemTypesIsA.h"

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"

i32 ITEMSTypeIsA(i32 typeA, i32 typeB) { return DataTablesItemTypeIsA(typeA, typeB) ? 1 : 0; }

i32 ITEMSIsAByIndex(i32 item, i32 type) {
  const i32 n = sgtDataTables.nNumItemTypes;
  if (type < 0 || type >= n) return 0;
  const ItemsRecord* r = DataTablesGetItemsRecord(item);
  if (!r || r->nType < 0 || r->nType >= n) return 0;
  if (DataTablesItemTypeIsA(r->nType, type)) return 1;
  return r->nType2 >= 1 && r->nType2 < n && DataTablesItemTypeIsA(r->nType2, type) ? 1 : 0;
}

i32 ITEMSGetNumTypes() { return sgtDataTables.nNumItemTypes; }
