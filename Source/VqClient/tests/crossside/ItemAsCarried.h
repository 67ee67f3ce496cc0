// The server's item as its record reaches a client: what the record does not
// carry is taken off the server's item, so that both ends describe the same
// item.
#pragma once

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

// The record always holds the item's own property list, which the client's
// reader makes when missing, while a plain item on the server may have none
// (item type 57's built-in line needs it). A normal item of item type 11
// carries neither its row of the fixed table nor stat 71: the client's copy
// shows no fixed line. A compact scroll carries no suffix: the reader gives
// one to "tsc " (0) and "isc " (1) only. A rune word travels as its name's
// string, which the reader keeps as prefix 0.
inline void ItemAsItsRecordCarriesIt(Unit* item) {
  if (!StatsGetListWithStateAndFlag(item, 0, ITEM_PROPERTY_LIST_FLAGS)) {
    StatList* own =
        StatsAllocList(item->pMemPool, ITEM_PROPERTY_LIST_FLAGS, 0, UNIT_ITEM, item->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(item, own, 1);
  }
  if (ITEMSIsA(item, 11)) StatsSetUnitStat(item, 71, 0, 0);
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (ITEMSIsA(item, 22) && row && row->nCompactsave)
    ITEMSSetSuffix(item, ITEMSGetCode(item) == DataTablesMakeCode("isc") ? 1 : 0, 0);
  if (ITEMSDataTestFlags(item, ITEMFLAG_RUNEWORD))
    if (const RunesRecord* word = ITEMSFindRuneWord(item)) ITEMSSetPrefix(item, word->wNameStr, 0);
}
