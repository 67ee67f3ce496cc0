// Stand-ins of the item mod application until its own code is merged: a set
// item's own and partner mods, and one mod stored as its property's stats.
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

// seam: built by itemmods
i32 ITEMMODSApplyPropertyRow(i32, Unit* owner, Unit* item, const ItemMod* mod, i32 state, u32 listFlags) {
  // A mod with no owner goes on the item's own stat lists, so one of the two must be given.
  Unit* holder = owner ? owner : item;
  if (!holder || !mod || mod->nProperty < 0 || mod->nProperty >= sgptDataTables->nNumProperties) return 0;
  const PropertiesRecord& p = sgptDataTables->ptProperties[mod->nProperty];
  // An existing list found for this state and these flags is reused, so a later mod adds to it and
  // a new list is linked only the first time.
  StatList* list = StatsGetListWithStateOrFlag(holder, state, listFlags);
  if (!list) {
    list = StatsAllocList(holder->pMemPool, listFlags, 0, holder->eType, holder->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(holder, list, 1);
    StatsListSetState(list, state);
  }
  i32 value = mod->nMin;
  // The roll covers both ends: min 3 and max 5 add 0..2 to 3. With max at or below min the value
  // is min and the seed does not advance.
  if (mod->nMax > mod->nMin) {
    SeedRecord* seed = ITEMSDataGetHRand(item);
    if (seed) value += static_cast<i32>(SeedRoll(seed, mod->nMax - mod->nMin + 1));
  }
  i32 stored = 0;
  for (i32 s = 0; s < NUM_PROPERTY_SLOTS; ++s) {
    // The first slot without a function ends the property, so slots after a gap are not read.
    if (p.nFunc[s] == 0) break;
    const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(p.nStat[s]);
    if (!row || value == 0) continue;
    // The stat is stored shifted, the return value is not: 10 with a shift of 8 stores 2560 and
    // returns 10.
    StatsListAddStat(list, p.nStat[s], value << (row->nValShift & 31), 0);
    stored = value;
  }
  return stored;
}

// seam: built by itemmods
i32 ITEMMODSApplyMod(i32 kind, Unit* owner, Unit* item, const ItemMod* mod, i32 state, u32 listFlags, i32) {
  return ITEMMODSApplyPropertyRow(kind, owner, item, mod, state, listFlags);
}

// seam: built by itemmods
void ITEMMODSApplyQualityMods(i32 kind, Unit* owner, Unit* item, const void*, i32, i32) {
  if (kind != 4 || ITEMSGetQuality(item) != ITEM_QUALITY_SET) return;
  const SetItemsRecord* row = DataTablesGetSetItemsRecord(ITEMSGetItemData(item)->fileIndex);
  if (!row) return;
  for (const ItemMod& mod : row->aProps)
    if (mod.nProperty >= 0) ITEMMODSApplyMod(4, owner, item, &mod, 0, 0x40, 0);
  for (i32 i = 0; i < 10; ++i) {
    if (row->aAdded[i].nProperty < 0) continue;
    const bool own = row->nAddFunc != 0;
    // Two added mods share one state: entries 0 and 1 use 165, entries 8 and 9 use 169. When
    // nAddFunc is 0 they join the row's own mods under state 0 and 0x40.
    ITEMMODSApplyMod(4, owner, item, &row->aAdded[i], own ? 165 + i / 2 : 0, own ? 0x2040 : 0x40, 0);
  }
}
