/*
 * Keeps the item record that hangs off an item unit's uTypeData and reaches it through two
 * lookups. Data answers null when there is no record, which its callers turn into a default or a
 * no-op; Required halts instead. ITEMSDataInit creates the record the accessors work on, and
 * ITEMSDataRelease ends it. The last part runs item formulas: ITEMSCalcEvaluate hands the code, a
 * function table and both units to the evaluator, which calls back into the Fn functions.
 */
#include "VqCommon/ITEMS/ItemsData.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Formula.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/PlayerAttack.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The cast is meaningful only for an item unit, hence the type test before it.
ItemData* Data(Unit* item) {
  return item && item->eType == UNIT_ITEM ? static_cast<ItemData*>(item->uTypeData) : nullptr;
}

// Takes the caller's line so that a halt points at the accessor that was called, not at this
// helper.
ItemData* Required(Unit* item, int line) {
  ItemData* d = Data(item);
  if (!d) ERROR_HALT(line);
  return d;
}

}  // namespace

void ITEMSDataInit(PoolSystem* pool, Unit* unit) {
  if (!unit || unit->eType != UNIT_ITEM) return;
  auto* d = static_cast<ItemData*>(MemPoolAlloc(pool, sizeof(ItemData), __FILE__, __LINE__));
  // Zeroing leaves quality 0, not ITEM_QUALITY_NORMAL; the default in ITEMSGetQuality covers only
  // units without a record.
  std::memset(static_cast<void*>(d), 0, sizeof(ItemData));
  d->ownerPlayerId = -1;
  unit->uTypeData = d;
}

void ITEMSDataRelease(PoolSystem* pool, Unit* unit) {
  if (!unit || unit->eType != UNIT_ITEM) return;
  // The inventory links live inside the record, so the item has to be unlinked before the record
  // is freed.
  INVENTORYRemoveItem(unit);
  if (unit->uTypeData) MemPoolFree(pool, unit->uTypeData, __FILE__, __LINE__);
  // Cleared so that later lookups answer null and a second release frees nothing.
  unit->uTypeData = nullptr;
}

ItemData* ITEMSGetItemData(Unit* item) { return Data(item); }

i32 ITEMSGetQuality(Unit* item) {
  ItemData* d = Data(item);
  return d ? d->quality : ITEM_QUALITY_NORMAL;
}
void ITEMSSetQuality(Unit* item, i32 quality) {
  if (ItemData* d = Data(item)) d->quality = quality;
}
// Points into the record, so a roll made through it advances the item's own seed; the pointer is
// invalid once the item is released.
SeedRecord* ITEMSDataGetHRand(Unit* item) {
  ItemData* d = Data(item);
  return d ? &d->seed : nullptr;
}
void ITEMSDataResetSeed(Unit* item) {
  if (ItemData* d = Data(item)) SeedInitDefault(&d->seed);
}
u32 ITEMSDataGetStartSeed(Unit* item) {
  ItemData* d = Data(item);
  return d ? d->startSeed : 0;
}
void ITEMSDataSetStartSeed(Unit* item, u32 value) { Required(item, __LINE__)->startSeed = value; }
i32 ITEMSDataGetOwnerId(Unit* item) { return Required(item, __LINE__)->ownerPlayerId; }
void ITEMSDataSetOwnerId(Unit* item, i32 id) { Required(item, __LINE__)->ownerPlayerId = id; }

// Returns the matching bits, not 1: mask 0x110 on flags 0x10 gives 0x10.
u32 ITEMSDataTestFlags(Unit* item, u32 mask) {
  ItemData* d = Data(item);
  return d ? d->flags & mask : 0;
}
void ITEMSDataSetFlags(Unit* item, u32 mask, i32 on) {
  if (ItemData* d = Data(item)) ITEMSSetFlag(&d->flags, mask, on);
}
u32 ITEMSDataGetFlags(Unit* item) {
  ItemData* d = Data(item);
  return d ? d->flags : 0;
}
u32 ITEMSDataTestCmdFlags(Unit* item, u32 mask) {
  ItemData* d = Data(item);
  return d ? d->commandFlags & mask : 0;
}
void ITEMSDataSetCmdFlags(Unit* item, u32 mask, i32 on) {
  if (ItemData* d = Data(item)) ITEMSSetFlag(&d->commandFlags, mask, on);
}
u32 ITEMSDataGetCmdFlags(Unit* item) {
  ItemData* d = Data(item);
  return d ? d->commandFlags : 0;
}

// Without a record the outputs are still written, as 0, so the caller reads no stale value. Either
// pointer may be null.
void ITEMSDataGetSaveExtra(Unit* item, u32* first, u32* second) {
  ItemData* d = Data(item);
  if (first) *first = d ? d->saveExtra[0] : 0;
  if (second) *second = d ? d->saveExtra[1] : 0;
}
void ITEMSDataSetSaveExtra(Unit* item, u32 first, u32 second) {
  if (ItemData* d = Data(item)) {
    d->saveExtra[0] = first;
    d->saveExtra[1] = second;
  }
}

i32 ITEMSGetFileIndex(Unit* item) { return Required(item, __LINE__)->fileIndex; }
void ITEMSSetFileIndex(Unit* item, i32 index) { Required(item, __LINE__)->fileIndex = index; }

i32 ITEMSDataGetLevelId(Unit* item) {
  ItemData* d = Data(item);
  if (!d) return 1;
  // A fresh record holds level 0, so the first read changes the record as well as answering 1.
  if (d->nLevelId < 1) d->nLevelId = 1;
  return d->nLevelId;
}
void ITEMSDataSetLevelId(Unit* item, i32 level) {
  if (ItemData* d = Data(item)) d->nLevelId = level < 1 ? 1 : level;
}
u16 ITEMSDataGetVersion(Unit* item) { return Required(item, __LINE__)->version; }
void ITEMSDataSetVersion(Unit* item, u16 version) { Required(item, __LINE__)->version = version; }

// Stamps out a getter and setter pair over Data. The fallback answers only for a missing record
// and is not what a new one holds: page reads 0xFF for a non-item but 0 right after ITEMSDataInit.
#define ITEM_FIELD(Get, Set, field, type, fallback)   \
  type Get(Unit* item) {                              \
    ItemData* d = Data(item);                         \
    return d ? d->field : static_cast<type>(fallback); \
  }                                                   \
  void Set(Unit* item, type value) {                  \
    if (ItemData* d = Data(item)) d->field = value;   \
  }

ITEM_FIELD(ITEMSGetRarePrefix, ITEMSSetRarePrefix, rarePrefix, u16, 0)
ITEM_FIELD(ITEMSGetRareSuffix, ITEMSSetRareSuffix, rareSuffix, u16, 0)
ITEM_FIELD(ITEMSGetAutoAffix, ITEMSSetAutoAffix, autoAffix, u16, 0)
ITEM_FIELD(ITEMSDataGetPage, ITEMSDataSetPage, page, u8, 0xFF)
ITEM_FIELD(ITEMSDataGetLayoutTag, ITEMSDataSetLayoutTag, layoutTag, u8, 0xFF)
ITEM_FIELD(ITEMSDataGetLastPage, ITEMSDataSetLastPage, lastPage, u8, 0xFF)
ITEM_FIELD(ITEMSDataGetNameLevel, ITEMSDataSetNameLevel, nameLevel, u8, 1)
ITEM_FIELD(ITEMSDataGetInvGfxVariant, ITEMSDataSetInvGfxVariant, invGfxVariant, u8, 0)
#undef ITEM_FIELD

u16 ITEMSGetPrefix(Unit* item, i32 slot) {
  ItemData* d = Data(item);
  return d && slot >= 0 && slot < ITEM_AFFIX_SLOTS ? d->prefix[slot] : 0;
}
void ITEMSSetPrefix(Unit* item, u16 id, i32 slot) {
  ItemData* d = Data(item);
  if (d && slot >= 0 && slot < ITEM_AFFIX_SLOTS) d->prefix[slot] = id;
}
u16 ITEMSGetSuffix(Unit* item, i32 slot) {
  ItemData* d = Data(item);
  return d && slot >= 0 && slot < ITEM_AFFIX_SLOTS ? d->suffix[slot] : 0;
}
void ITEMSSetSuffix(Unit* item, u16 id, i32 slot) {
  ItemData* d = Data(item);
  if (d && slot >= 0 && slot < ITEM_AFFIX_SLOTS) d->suffix[slot] = id;
}

i32 ITEMSDataGetBodyLocation(Unit* item) {
  ItemData* d = Data(item);
  return d ? d->bodyLocation : 0;
}
void ITEMSDataSetBodyLocation(Unit* item, u8 location) {
  if (ItemData* d = Data(item)) d->bodyLocation = location;
}

char* ITEMSDataGetPlayerName(Unit* item) {
  ItemData* d = Data(item);
  return d ? d->personalName : nullptr;
}
void ITEMSDataSetPlayerName(Unit* item, const char* text) {
  ItemData* d = Data(item);
  if (!d) return;
  i32 n = 0;
  if (text)
    for (; n < ITEM_NAME_SIZE - 1 && text[n]; ++n) d->personalName[n] = text[n];
  // The loop leaves n at 15 or less, so the zero lands inside the 16-byte buffer. A null text
  // leaves n at 0, which empties the name. Bytes after the zero keep what a longer earlier name
  // left there.
  d->personalName[n] = 0;
}

i32 ITEMSIsMagicOrBetter(Unit* item) {
  ItemData* d = Data(item);
  // Relies on the order of the quality values: 4 to 9 pass, while 3 and anything above 9 fail.
  return d && d->quality >= ITEM_QUALITY_MAGIC && d->quality <= ITEM_QUALITY_TEMPERED ? 1 : 0;
}
// The answer is the flag bit 0x400000 itself, so test it against 0 and not against 1.
u32 ITEMSIsEthereal(Unit* item) { return ITEMSDataTestFlags(item, ITEMFLAG_ETHEREAL); }

i32 ITEMSIsActive(Unit* item) {
  if (!item) return 0;
  if (item->eType != UNIT_ITEM) return 1;
  // An item without a record reads as having no flags and so counts as active.
  return ITEMSDataTestFlags(item, ITEMFLAG_BROKEN | ITEMFLAG_INACTIVE) ? 0 : 1;
}

i32 ITEMSIsPlainItem(Unit* item) {
  // The item's own flag overrules its row, which is asked only when the flag is clear.
  if (ITEMSDataTestFlags(item, ITEMFLAG_NOT_PLAIN)) return 0;
  return ITEMSIsPlainItemByIndex(UnitGetClassId(item));
}

u32 ITEMSTestFlag(u32 word, u32 mask) { return word & mask; }
// A mask of several bits sets or clears them together: 0x110 with mask 0x100 and on 0 becomes
// 0x10.
void ITEMSSetFlag(u32* word, u32 mask, i32 on) {
  if (on)
    *word |= mask;
  else
    *word &= ~mask;
}

// ---- the item formula ----

namespace {

// Context of one evaluation. It lives on ITEMSCalcEvaluate's stack and comes back to the functions
// as a void pointer.
struct FormulaUnits {
  Unit* first;
  Unit* second;
};

i32 FnMin(i32 a, i32 b, i32, void*) { return a < b ? a : b; }
i32 FnMax(i32 a, i32 b, i32, void*) { return a > b ? a : b; }

// The range includes both ends: for 3 and 7 the span is 5. A roll advances the first unit's seed,
// so evaluating such a formula changes the unit; an empty or reversed range answers a and leaves
// the seed alone.
i32 FnRand(i32 a, i32 b, i32, void* context) {
  if (a >= b) return a;
  Unit* u = static_cast<FormulaUnits*>(context)->first;
  // The span in 64 bits: one beyond what a roll takes answers a.
  const i64 span = static_cast<i64>(b) - a + 1;
  if (!u || span > 0x7FFFFFFF) return a;
  // A negative a survives the unsigned sum by wraparound: -5 plus a roll of 3 gives 0xFFFFFFFE,
  // which is -2.
  return static_cast<i32>(static_cast<u32>(a) + SeedRoll(&u->tSeed, static_cast<i32>(span)));
}

// Mode picks the reader: 1 the base stat, 2 the fast read, anything else the ordinary one. It has
// no effect on a player's stat 19, which returns before mode is looked at.
i32 FnStat(i32 id, i32 mode, i32, void* context) {
  Unit* u = static_cast<FormulaUnits*>(context)->first;
  if (!u || id < 0 || id >= sgtDataTables.nNumItemStatCost) return 0;
  // Only players have an attack rating of their class; others read the stat.
  if (id == 19 && u->eType == UNIT_PLAYER) return PlayerCalcAttackRating(u);
  if (mode == 1) return StatsGetUnitBaseStat(u, id, 0);
  if (mode == 2) return StatsGetUnitStatFast(u, id, 0);
  return StatsGetUnitStat(u, id, 0);
}

// The 2 beside each function is the number of operands it uses. The count 4 passed in
// ITEMSCalcEvaluate must follow the length of this table.
const FormulaFunction kItemFunctions[] = {{FnMin, 2}, {FnMax, 2}, {FnRand, 2}, {FnStat, 2}};

// Item formulas have no parameters of their own, so a reference to one yields 0.
i32 NoParameter(i32, void*) { return 0; }

}  // namespace

i32 ITEMSCalcEvaluate(Unit* first, Unit* second, i32 offset) {
  const u8* code = sgtDataTables.pbItemsCode;
  const i32 size = sgtDataTables.nItemsCodeSize;
  if (!code || offset < 0 || offset >= size) return 0;
  FormulaUnits units{first, second};
  // The size passed is what remains after the offset: offset 40 in 100 bytes of code leaves 60.
  return FormulaEvaluate(code + offset, size - offset, NoParameter, kItemFunctions, 4, &units);
}

i32 ITEMSGetDescTier(Unit* unit) { return unit ? StatsGetUnitStat(unit, 12, 0) : 0; }

void ITEMSDataSetNodePos(Unit* item, u8 value) { ITEMSDataSetLayoutTag(item, value); }
void ITEMSDataSetSwapPage(Unit* item, u8 page) { ITEMSDataSetLastPage(item, page); }
u8 ITEMSGetSendPage(Unit* item) { return ITEMSDataGetLastPage(item); }
u16 ITEMSGetAffixWord(Unit* item) { return ITEMSGetAutoAffix(item); }
// Looks for the record first because ITEMSDataGetOwnerId halts without one.
i32 ITEMSGetOwnerId(Unit* item) { return ITEMSGetItemData(item) ? ITEMSDataGetOwnerId(item) : -1; }
i32 ITEMSGetBeltType(Unit* item) { return UnitGetItemBeltType(item); }
