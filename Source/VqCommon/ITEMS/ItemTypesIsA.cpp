/*
 * Answers questions about an item row's kind from the loaded data tables, range-checking its types
 * against the item type count before the type matrix is asked.
 */
#include "VqCommon/ITEMS/ItemTypesIsA.h"

#include "Corbel/Src/ErrorManager.h"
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
  // The second type counts only from 1 up, while a first type of 0 is still tested.
  return r->nType2 >= 1 && r->nType2 < n && DataTablesItemTypeIsA(r->nType2, type) ? 1 : 0;
}

i32 ITEMSGetNumTypes() { return sgtDataTables.nNumItemTypes; }

i32 ITEMSIsClassSpecificByIndex(i32 item) {
  const ItemsRecord* r = DataTablesGetItemsRecord(item);
  if (!r) ERROR_HALT(__LINE__);
  const ItemTypesRecord* type = DataTablesGetItemTypeStatsByIndex(r->nType);
  return type && type->nClass < 7 ? 1 : 0;
}

i32 ITEMSIsUberByIndex(i32 item) {
  const ItemsRecord* r = DataTablesGetItemsRecord(item);
  if (!r) ERROR_HALT(__LINE__);
  // A row can pass here through its second type, but the test against 38 below looks at the first
  // type alone.
  if (!ITEMSIsAByIndex(item, 50) && !ITEMSIsAByIndex(item, ITEMTYPE_WEAPON_TYPE)) return 0;
  if (r->dwCode != r->dwUbercode && r->dwCode != r->dwUltracode) return 0;
  return r->nType != 38 && r->nQuest == 0 ? 1 : 0;
}
