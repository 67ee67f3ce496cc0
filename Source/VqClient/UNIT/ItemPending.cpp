/*
 * Handles the small server messages about single items, and the mark that shows an item is waiting
 * for an answer. The mark is a timed stat list carrying state 54: it ends when the list runs out,
 * through ItemPendingEnded, or earlier through ItemClearPending, and both take the state off the
 * unit. Handlers find their units by id, and those that change worn items run ItemRecheckEquipment
 * afterwards, since one item's stats may decide whether another is usable. Skill charges sit in
 * one stat, packed as maximum and remaining and keyed by skill and level.
 */
#include "VqClient/UNIT/ItemPending.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "Tessel/KMem.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/ItemAction.h"
#include "VqClient/UNIT/ItemActionStandIn.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 kBaseList = 0x40;
constexpr u32 kInUse = 0x4, kFreshFlag = 0x4000, kWithheld = 0x100;
constexpr i32 kStatCharges = 204, kStatQuantityUse = 70;
constexpr u16 kNoValue = 0xFFFF;
constexpr u8 kCancelKind = 0xFF;
constexpr u32 kOpensInventory[] = {0, 2};
constexpr u32 kInventoryState = 1;
constexpr u32 kWithhold = 0x100, kRestore = 0x200;
constexpr i8 kNodeBody = 3, kNodePage = 1;

// How many low bits of a charge key hold the level. A table value outside 1 to 8, or no tables,
// gives 6.
i32 LevelBits() {
  const i32 bits = sgptDataTables ? sgptDataTables->nStatParamLevelBits : 0;
  return bits >= 1 && bits <= 8 ? bits : 6;
}
i32 LevelMask() { return (1 << LevelBits()) - 1; }

// The charges on one item's own base lists; true when a list holds the key.
bool SetOwnCharges(Unit* item, i32 key, i32 charges, i32* result) {
  for (StatList* l = StatsGetListWithFlag(item, kBaseList); l; l = StatsGetNextListWithFlag(l, kBaseList)) {
    const i32 value = StatsListGetBaseStatEx(l, kStatCharges, key);
    if (value == 0) continue;
    // The maximum is above the low byte and the remaining charges are in it: 0x140A means 10 of
    // 20.
    const i32 maximum = value >> 8;
    // A maximum out of range writes nothing and reports 0, but still returns true, as the key was
    // found.
    if (maximum < 1 || maximum > 255) {
      *result = 0;
      return true;
    }
    // Clamped to 0 and the maximum: 25 charges on a maximum of 20 store 20 * 256 + 20 = 5140.
    const i32 kept = charges < 0 ? 0 : charges > maximum ? maximum : charges;
    StatsListSetStat(l, kStatCharges, maximum * 256 + kept, key);
    *result = 1;
    return true;
  }
  return false;
}

void OpenInventoryFor(u32 kind) {
  for (u32 k : kOpensInventory)
    if (k == kind && !GetUIState(kInventoryState)) SetUIState(kInventoryState, 0, 0);
}

}  // namespace

void ItemSetPending(Unit* item) {
  // A second call does not extend the mark; the first end frame stands.
  if (item && StatsGetListWithState(item, ITEM_PENDING_STATE)) return;
  // The list ends by itself if no answer comes: set at frame 1000, it runs out at 1012.
  StatList* list = StatsAllocList(nullptr, STATLIST_TIMED, static_cast<i32>(ClientGetGameFrame()) + ITEM_PENDING_UPDATES,
                                  UNIT_ITEM, item ? item->dwUnitId : 0xFFFFFFFFu, __FILE__, __LINE__);
  if (!list) return;
  StatsListSetState(list, ITEM_PENDING_STATE);
  StatsListSetRemoveCallback(list, ItemPendingEnded);
  if (!item || !item->pStatList) {
    // No unit list to keep it: it would be lost.
    StatsFreeNonUnitList(list);
    return;
  }
  StatsListLinkToUnit(item, list, 1);
  UnitSetState(item, ITEM_PENDING_STATE, 1);
}

i32 ItemIsPending(Unit* item) {
  // Any timed list on the item counts, not just the pending one. The state on the player makes
  // every item pending, even a null one.
  if (item && StatsGetListWithFlag(item, STATLIST_TIMED)) return 1;
  Unit* player = GetPlayerUnit();
  return player && UnitHasState(player, ITEM_PENDING_STATE) ? 1 : 0;
}

void ItemClearPending(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  StatList* list = StatsGetListWithState(unit, ITEM_PENDING_STATE);
  if (!list) return;
  // The state is cleared here by hand, before the list that carries it is unlinked and freed.
  UnitSetState(unit, ITEM_PENDING_STATE, 0);
  StatsRemoveListFromUnit(unit, list);
  StatsFreeNonUnitList(list);
  if (unit->hPath) UnitSetAnimData(unit, __FILE__, __LINE__);
}

void ItemPendingEnded(Unit* unit, i32 state, StatList*) {
  if (unit) UnitSetState(unit, state, 0);
}

void ItemOnStatMessage(u32 itemId, u32 set, i32 stat, i32 value, i32 parameter) {
  Unit* item = FindClientUnit(itemId, UNIT_ITEM);
  if (!item) return;
  Unit* player = GetPlayerUnit();
  if (stat == kStatCharges) {
    // With 6 level bits, parameter 643 splits into skill 10 and level 3 (10 * 64 + 3).
    if (player) ItemSetSkillCharges(item, parameter >> LevelBits(), parameter & LevelMask(), value & 0xFF);
    return;
  }
  // Any other set value leaves the stat unwritten, but the steps below still run.
  if (set == 1) StatsSetUnitStat(item, stat, value, 0);
  if (!player) return;
  if (stat != kStatQuantityUse) {
    ItemRecheckEquipment(player);
  } else if (value > 0) {
    if (ITEMSDataTestFlags(item, kInUse)) ITEMSDataSetFlags(item, kInUse, 0);
    if (ITEMSDataTestFlags(item, kFreshFlag)) ITEMSDataSetFlags(item, kFreshFlag, 0);
  }
}

i32 ItemSetSkillCharges(Unit* item, i32 skill, i32 level, i32 charges) {
  if (!item) return 0;
  const i32 key = (skill << LevelBits()) + (level & LevelMask());
  i32 result = 0;
  // A match on the item itself is final, even with a bad maximum. Among inserted items a bad
  // maximum does not end the search.
  if (SetOwnCharges(item, key, charges, &result)) return result;
  if (!item->pInventory) return 0;
  for (Unit* inner = INVENTORYGetFirstItem(item->pInventory); inner; inner = INVENTORYGetNextItem(inner))
    if (SetOwnCharges(inner, key, charges, &result) && result) return 1;
  return 0;
}

void ItemOnUseCursorMessage(const u8* m) {
  const u32 kind = m[1];
  Unit* item = FindClientUnit(KLoad32(m + 2), UNIT_ITEM);
  // A value here skips both the cancel check and the in-use flag; the cursor is set all the same.
  if (KLoad16(m + 6) != kNoValue) {
    OpenInventoryFor(kind);
    if (item) SetCursorItemUse(item, kind);
    return;
  }
  if (kind == kCancelKind) {
    if (item) {
      ITEMSDataSetFlags(item, kInUse, 0);
      ItemClearPending(item);
    }
    // The cursor is reset even when the item is unknown to the client.
    SetCursorItem(nullptr);
    return;
  }
  OpenInventoryFor(kind);
  if (!item) return;
  ITEMSDataSetFlags(item, kInUse, 1);
  SetCursorItemUse(item, kind);
}

void ItemOnFlagsMessage(const u8* m) {
  if (Unit* item = FindClientUnit(KLoad32(m + 1), UNIT_ITEM)) ITEMSDataSetFlags(item, KLoad32(m + 5), KLoad32(m + 9) != 0);
}

void ItemOnCursorItemGone(const u8* m) {
  Unit* unit = FindClientUnit(KLoad32(m + 2), m[1]);
  if (!unit || unit != GetPlayerUnit() || !unit->pInventory) return;
  Unit* cursor = INVENTORYGetCursorItem(unit->pInventory);
  if (!cursor) return;
  // Read now, because the item may be gone after ItemActionRemoveUnit while the trade panel still
  // needs its id.
  const u32 id = cursor->dwUnitId;
  ItemActionClearCursor(unit->pInventory);
  ItemActionRemoveUnit(id);
  NpcTradeOnItemAnswer(1, id);
}

void ItemOnPendingClearMessage(const u8* m) {
  if (Unit* unit = FindClientUnit(KLoad32(m + 2), m[1])) ItemClearPending(unit);
}

void ItemOnSuppressMessage(const u8* m) {
  Unit* item = FindClientUnit(KLoad32(m + 6), UNIT_ITEM);
  Unit* owner = FindClientUnit(KLoad32(m + 2), m[1]);
  if (!item || !owner) return;
  // Component and mode are read before anything changes, so both branches work from the item's
  // state on arrival.
  const i32 component = UnitGetItemComponent(owner, item);
  const u32 mode = item->dwMode;
  const u32 kind = KLoad32(m + 10);
  if (kind == kWithhold) {
    ITEMSDataSetFlags(item, kWithheld, KLoad32(m + 14) != 0);
    ClientPlayerRefreshMode(owner);
    ItemDisableEquipped(owner, item, component);
    ItemActionRefreshGraphics(owner);
    ITEMMODSUpdateSetItem(owner, item, 1, 1);
    // Other items may have relied on the stats just taken away and are disabled here if so.
    ItemRecheckEquipment(owner);
  } else if (kind == kRestore) {
    // Cleared before the re-check, whose enabling loop passes over withheld items.
    ITEMSDataSetFlags(item, kWithheld, 0);
    ItemReenableEquipped(owner, item, mode, component);
    ITEMMODSUpdateSetItem(owner, item, 0, 0);
    ItemRecheckEquipment(owner);
  }
}

void ItemOnStripMessage(Unit* unit) {
  Inventory* inventory = unit ? unit->pInventory : nullptr;
  if (!inventory) return;
  for (Unit* item = INVENTORYGetFirstItem(inventory); item;) {
    // Fetched first, since taking the item out breaks its link to the next one.
    Unit* next = INVENTORYGetNextItem(item);
    if (!INVENTORYUnitIsItem(item)) {
      LogPrintf("Server message 0x92: unit %u:%u holds a node that is no item; the strip stops there.", unit->eType,
                unit->dwUnitId);
      break;
    }
    const i8 page = INVENTORYGetItemNodePage(item);
    // The same items that Recheck lets count: those on the body, and page 1 items that pass the
    // type 13 check.
    if (page == kNodeBody || (page == kNodePage && ITEMSCheckType13Use(item, unit))) {
      ClientPlayerRefreshMode(unit);
      INVENTORYUpdateWieldOnRemove(inventory, item);
      if (INVENTORYRemoveItemSafe(inventory, item) != item) {
        LogPrintf("Server message 0x92: item %u of unit %u:%u could not be taken out; the strip stops there.",
                  item->dwUnitId, unit->eType, unit->dwUnitId);
        break;
      }
      ITEMMODSUpdateSetItem(unit, item, 1, 1);
      ItemActionWithdrawStats(unit, item);
      ItemRecheckEquipment(unit);
    }
    item = next;
  }
  // Reached after a break as well, so an early stop still ends with the inventory being emptied.
  INVENTORYEmpty(inventory);
}
