/*
 * Keeps the stat lists that sets and rune words give in step with what is worn or socketed.
 * Putting on or taking off a set item leads from one entry point to a mask of worn set positions,
 * which switches the item's own partner lists, and to the wearer's bonus list for that set. Bonus
 * lists occupy six states starting at 165 and are recognised by the set id in stat 71, not by
 * their state number. Rune words are separate: the word is looked up from the sockets and its mods
 * are added once, under state 171.
 */
#include "VqCommon/ITEMS/ItemSets.h"

#include <bit>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

bool IsItem(Unit* unit) { return unit && unit->eType == UNIT_ITEM; }

bool IsSetItem(Unit* unit) { return IsItem(unit) && ITEMSGetQuality(unit) == ITEM_QUALITY_SET; }

// The set row of a set item row; null for an id out of range.
SetsRecord* SetOf(const SetItemsRecord* row) { return row ? DataTablesGetSetsRecord(row->nSet) : nullptr; }

i32 Popcount(u32 mask) { return std::popcount(mask); }

}  // namespace

SetItemsRecord* ITEMSGetSetItemsRecord(Unit* item) {
  if (!IsSetItem(item)) return nullptr;
  const ItemData* data = ITEMSGetItemData(item);
  return data ? DataTablesGetSetItemsRecord(data->fileIndex) : nullptr;
}

u32 ITEMSGetEquippedSetMask(Unit* owner, Unit* item, i32 includeSelf) {
  if (!owner || !IsSetItem(item) || !owner->pInventory) return 0;
  const SetItemsRecord* row = ITEMSGetSetItemsRecord(item);
  if (!row || !SetOf(row)) return 0;
  u32 mask = 0;
  for (Unit* e = INVENTORYGetFirstItem(owner->pInventory); e; e = INVENTORYGetNextItem(e)) {
    if (INVENTORYGetItemPlacement(e) != INV_PLACE_BODY || !IsItem(e)) continue;
    if (e == item && !includeSelf) continue;
    if (ITEMSGetQuality(e) != ITEM_QUALITY_SET) continue;
    if (ITEMSDataTestFlags(e, ITEMFLAG_INACTIVE | ITEMFLAG_BROKEN)) continue;
    const SetItemsRecord* r = ITEMSGetSetItemsRecord(e);
    // The position becomes a shift count and a partner index, so it must lie below
    // NUM_SET_MEMBERS. Two worn copies of one set item set the same bit and count once.
    if (!r || r->nSet != row->nSet || r->wSetPosition >= NUM_SET_MEMBERS) continue;
    mask |= 1u << r->wSetPosition;
  }
  return mask;
}

i32 ITEMMODSUpdateSetPartnerStates(Unit* item, u32 mask) {
  const SetItemsRecord* row = ITEMSGetSetItemsRecord(item);
  if (!row || row->nAddFunc == 0) return 0;
  if (row->nAddFunc == 1) {
    // Pair k + 1 follows the k-th other item of the set in set order.
    const i32 own = row->wSetPosition;
    for (i32 p = 0; p < NUM_SET_MEMBERS; ++p) {
      if (p == own) continue;
      // Skipping the item itself closes the gap: for an item at position 2, partners 0 and 1 use
      // slots 0 and 1, and partner 3 uses slot 2.
      const i32 slot = p < own ? p : p - 1;
      if (slot >= SET_PARTNER_STATES) continue;
      StatsChangeSetInactiveFlag(item, SET_STATE_FIRST + slot, ((mask >> p) & 1u) ? 0 : 1);
    }
  } else if (row->nAddFunc == 2) {
    // Pairs by the number of other items worn with it.
    i32 n = Popcount(mask & ((1u << NUM_SET_MEMBERS) - 1)) - 1;
    if (n < 0) n = 0;
    for (i32 k = 0; k < SET_PARTNER_STATES; ++k) StatsChangeSetInactiveFlag(item, SET_STATE_FIRST + k, k < n ? 0 : 1);
  }
  return 1;
}

void ITEMMODSApplySetBonuses(Unit* owner, Unit* item, i32 state) {
  if (state == 0 || !IsSetItem(item)) return;
  const SetItemsRecord* row = ITEMSGetSetItemsRecord(item);
  const SetsRecord* set = SetOf(row);
  if (!set) return;
  const i32 worn = Popcount(ITEMSGetEquippedSetMask(owner, item, 1));
  const i32 count = set->nMembers;
  // Never more pairs than count - 1 worn items earn: a set's last item earns
  // the full-set mods instead.
  const i32 n = worn < count - 1 ? worn : count - 1;
  // Each worn item after the first earns two partial mods. Three worn of five give n = 3 and mods
  // 0 to 3; all five give n = 4, mods 0 to 5, and then the full mods.
  for (i32 i = 0; i < 2 * n - 2 && i < 8; ++i) {
    // An empty partial cell is skipped because a later pair may be filled, while the full mods end
    // at their first empty cell.
    if (set->aPartial[i].nProperty < 0) continue;
    ITEMMODSApplyMod(4, owner, item, &set->aPartial[i], state, 0, 0);
  }
  if (count > 0 && worn >= count) {
    for (const ItemMod& mod : set->aFull) {
      if (mod.nProperty < 0) break;
      ITEMMODSApplyMod(4, owner, item, &mod, state, 0, 0);
    }
  }
}

i32 ITEMMODSUpdateSetBonusList(Unit* owner, Unit* item, i32 mode) {
  if (mode < 0 || mode >= 2 || !owner || !IsSetItem(item)) return 0;
  if (owner->eType == UNIT_ITEM) {
    const i32 q = ITEMSGetQuality(owner);
    if (q >= ITEM_QUALITY_MAGIC && q <= ITEM_QUALITY_TEMPERED) return 0;
  }
  const SetItemsRecord* row = ITEMSGetSetItemsRecord(item);
  if (!row || row->nSet < 0 || row->nSet >= sgptDataTables->nNumSets) return 0;
  const i32 setId = row->nSet;
  // The set id in stat 71 finds the list; its state is whichever was free.
  StatList* list = nullptr;
  i32 freeState = 0;
  // The scan cannot stop at the first free state, since this set's list may sit behind it after
  // another set's list was removed.
  for (i32 k = 0; k < SET_STATE_COUNT; ++k) {
    StatList* l = StatsGetListWithState(owner, SET_STATE_FIRST + k);
    if (!l) {
      if (!freeState) freeState = SET_STATE_FIRST + k;
      continue;
    }
    if (StatsListGetBaseStatEx(l, STATS_SET_ID, 0) == setId) {
      list = l;
      break;
    }
  }
  // Clearing also drops the set id, which is written again below before the bonuses are applied.
  if (list && mode == 0) StatsListClearEntries(list);
  if (!list) {
    // Nothing to remove, or all six states belong to other sets.
    if (mode == 1 || !freeState) return 0;
    list = StatsAllocList(owner->pMemPool, 0, 0, item->eType, item->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(owner, list, 1);
    StatsListSetState(list, freeState);
  }
  if (mode == 0) {
    StatsListAddStat(list, STATS_SET_ID, setId, 0);
    ITEMMODSApplySetBonuses(owner, item, StatsListGetState(list));
    return 1;
  }
  // The list is unlinked from its owner before it is freed.
  StatsRemoveListFromUnit(owner, list);
  StatsFreeNonUnitList(list);
  return 1;
}

i32 ITEMMODSUpdateSetItem(Unit* owner, Unit* item, i32 removing, i32 refreshPartners) {
  if (!owner || !IsItem(item) || !owner->pInventory) return 0;
  u32 mask = 0;
  // An item that is not on the body keeps mask 0, which switches its partner lists off when they
  // are refreshed.
  if (INVENTORYGetItemIfInInventory(owner->pInventory, item) && INVENTORYGetItemPlacement(item) == INV_PLACE_BODY)
    mask = ITEMSGetEquippedSetMask(owner, item, 1);
  // Here the partner lists stay as they are; removing doubles as the mode of the bonus list
  // update.
  if (removing && !refreshPartners) {
    ITEMMODSUpdateSetBonusList(owner, item, removing);
  } else {
    ITEMMODSUpdateSetPartnerStates(item, mask);
    ITEMMODSUpdateSetBonusList(owner, item, removing);
  }
  return 1;
}

i32 ITEMMODSApplyRuneWord(Unit* item, Unit* lastFiller) {
  const RunesRecord* word = ITEMSFindRuneWord(item);
  // An existing list of state 171 means the mods are already there; adding them again would double
  // them.
  if (!word || StatsGetListWithStateOrFlag(item, RUNEWORD_STATE, ITEM_PROPERTY_LIST_FLAGS)) return 0;
  ITEMSDataSetFlags(item, ITEMFLAG_RUNEWORD, 1);
  // Without a filler the item's own seed rolls.
  Unit* roller = lastFiller ? lastFiller : item;
  for (const ItemMod& mod : word->aProps) {
    if (mod.nProperty < 0) break;
    ITEMMODSApplyPropertyRow(6, item, roller, &mod, RUNEWORD_STATE, ITEM_PROPERTY_LIST_FLAGS);
  }
  return 1;
}

i32 ITEMSApplyRuneWord(Unit* item, Unit* lastFiller, i32) { return ITEMMODSApplyRuneWord(item, lastFiller); }
