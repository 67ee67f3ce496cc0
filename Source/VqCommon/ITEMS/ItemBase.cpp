/*
 * Answers questions about an item from three sources: its base row, its type row and its unit
 * stats. An item's dwClassId picks the base row, and the row's nType and optional nType2 pick rows
 * of the is-a bit matrix. Accessors built on RowOrHalt or ItemRowOrHalt stop on a missing row,
 * while those that call ITEMSGetItemsRecord or DataTablesGetItemsRecord themselves mostly fall
 * back to a neutral value. The data tables must be loaded before the first call. These are reads,
 * except that ITEMSHasQuantityLeft can reset a stat.
 */
#include "VqCommon/ITEMS/ItemBase.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

const DataTables& T = sgtDataTables;

// The accessors dereference the result without a test, so they rely on ERROR_HALT not returning.
// The line comes from the caller, so the report points at the accessor that failed and not at this
// helper.
const ItemsRecord* RowOrHalt(i32 row, int line) {
  const ItemsRecord* r = DataTablesGetItemsRecord(row);
  if (!r) ERROR_HALT(line);
  return r;
}

bool IsItem(const Unit* u) { return u && u->eType == UNIT_ITEM; }

// The row of an item; a non-item or a missing row is fatal.
const ItemsRecord* ItemRowOrHalt(Unit* item, int line) {
  if (!IsItem(item)) ERROR_HALT(line);
  return RowOrHalt(item->dwClassId, line);
}

const ItemTypesRecord* TypeRow(i32 type) { return DataTablesGetItemTypeStatsByIndex(type); }

// Each type a owns nItemTypesIsAWords words of 32 bits, and bit b of that run says whether a
// counts as b. For b = 53 the word is 53 >> 5 = 1 and the bit is 53 & 31 = 21. Neither index is
// checked here, so the caller must have both in range.
inline bool MatrixBit(i32 a, i32 b) {
  const u32 w = T.pdwItemTypesIsA[static_cast<u32>(a) * static_cast<u32>(T.nItemTypesIsAWords) + (static_cast<u32>(b) >> 5)];
  return (w >> (b & 31)) & 1;
}

}  // namespace

const ItemsRecord* ITEMSGetItemsRecord(Unit* item) {
  return IsItem(item) ? DataTablesGetItemsRecord(item->dwClassId) : nullptr;
}

// The unit's eType is not looked at, so callers must pass an item: another unit's dwClassId would
// be taken for a base row.
i32 ITEMSIsA(Unit* item, i32 type) {
  const i32 n = T.nNumItemTypes;
  // The unsigned compare turns a negative type into a huge number, so one test rejects both ends
  // of the range.
  if (!item || static_cast<u32>(type) >= static_cast<u32>(n) || !T.pdwItemTypesIsA) return 0;
  // The row read in place: this test runs thousands of times a frame.
  static const ItemStatsDataTblDesc* const desc = DataTablesGetItemStatsTblDesc();
  // The descriptor pointer is fetched once, but its size and row array are read again on each
  // call, so the check uses their current values.
  if (static_cast<u32>(item->dwClassId) >= static_cast<u32>(desc->nSize) || !desc->ptItemStats) ERROR_HALT(__LINE__);
  const ItemsRecord* r = &desc->ptItemStats[item->dwClassId];
  const i32 own = r->nType;
  if (static_cast<u32>(own) >= static_cast<u32>(n)) return 0;
  // The second type is read without a branch on the first answer: a row
  // without one tests its own type twice.
  const i32 second = r->nType2 >= 1 && r->nType2 < n ? r->nType2 : own;
  return (MatrixBit(own, type) | MatrixBit(second, type)) ? 1 : 0;
}

// ---- by base row ----

i32 ITEMSGetTypeByIndex(i32 row) { return RowOrHalt(row, __LINE__)->nType; }
i32 ITEMSIsTwoHandedByIndex(i32 row) { return RowOrHalt(row, __LINE__)->nX2handed; }
i32 ITEMSGetMaxStackByIndex(i32 row) { return RowOrHalt(row, __LINE__)->nMaxstack; }
i32 ITEMSGetMinStackByIndex(i32 row) { return RowOrHalt(row, __LINE__)->nMinstack; }
i32 ITEMSGetSpawnStackByIndex(i32 row) { return RowOrHalt(row, __LINE__)->nSpawnstack; }
i32 ITEMSHasInventoryByIndex(i32 row) {
  const ItemsRecord* r = DataTablesGetItemsRecord(row);
  return r ? r->nHasinv : 0;
}
i32 ITEMSGetGemSocketsByIndex(i32 row) {
  const ItemsRecord* r = DataTablesGetItemsRecord(row);
  return r ? r->nGemsockets : 0;
}
i32 ITEMSGemApplyTypeByIndex(i32 row) { return RowOrHalt(row, __LINE__)->nGemapplytype; }
i32 ITEMSCanTransmogrifyByIndex(i32 row) { return RowOrHalt(row, __LINE__)->nTransmogrify ? 1 : 0; }
i32 ITEMSTestBitfield1Bit1ByIndex(i32 row) { return RowOrHalt(row, __LINE__)->nBitfield1 & 1; }
// Gives 2, not 1, when the bit is set; compare the result with 0, never with 1.
i32 ITEMSTestBitfield1Bit2ByIndex(i32 row) { return RowOrHalt(row, __LINE__)->nBitfield1 & 2; }
// Both conditions must hold: a row of type 39 gives 0 even with no quest value.
i32 ITEMSIsPlainItemByIndex(i32 row) {
  const ItemsRecord* r = RowOrHalt(row, __LINE__);
  return r->nQuest == 0 && r->nType != 39 ? 1 : 0;
}
// The code is compared as a packed word, so a short one needs its trailing space, as in "bow ".
i32 ITEMSIsWeaponClassByIndex(i32 row, u32 code) { return RowOrHalt(row, __LINE__)->dwWclass == code ? 1 : 0; }

// ---- by item type ----

i32 ITEMSGetShootsByIndex(i32 type) {
  const ItemTypesRecord* t = TypeRow(type);
  return t ? t->nShoots : 0;
}
i32 ITEMSGetQuiverByIndex(i32 type) {
  const ItemTypesRecord* t = TypeRow(type);
  return t ? t->nQuiver : 0;
}
i32 ITEMSAutoStacksByIndex(i32 type) {
  const ItemTypesRecord* t = TypeRow(type);
  return t ? t->nAutoStack : 0;
}
i32 ITEMSIsThrowableByIndex(i32 type) {
  const ItemTypesRecord* t = TypeRow(type);
  return t ? t->nThrowable : 0;
}

// ---- by item unit ----

u32 ITEMSGetCode(Unit* item) { return ItemRowOrHalt(item, __LINE__)->dwCode; }
// Zero and four spaces both count as an empty graphics cell and give the item's own code.
u32 ITEMSGetGfxCode(Unit* item) {
  const ItemsRecord* r = ItemRowOrHalt(item, __LINE__);
  return ItemCodeIsBlank(r->dwAlternategfx) ? r->dwCode : r->dwAlternategfx;
}
u32 ITEMSGetNormCode(Unit* item) {
  const ItemsRecord* r = ItemRowOrHalt(item, __LINE__);
  return r->dwNormcode ? r->dwNormcode : r->dwCode;
}
u32 ITEMSGetWeaponClass(Unit* item) {
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  return r ? r->dwWclass : 0;
}
u32 ITEMSGetTwoHandedWeaponClass(Unit* item) { return ItemRowOrHalt(item, __LINE__)->dwX2handedwclass; }

// Classes outside the list give 0. The numbers are not consecutive (7 is followed by 12), so they
// cannot be derived from the position in the list.
i32 ITEMSGetWeaponClassNumber(Unit* item) {
  struct Entry {
    u32 code;
    i32 number;
  };
  static constexpr Entry kClasses[] = {{ItemCode("bow "), 1}, {ItemCode("1hs "), 2}, {ItemCode("1ht "), 3},
                                       {ItemCode("stf "), 4}, {ItemCode("2hs "), 5}, {ItemCode("2ht "), 6},
                                       {ItemCode("xbw "), 7}, {ItemCode("ht1 "), 12}};
  // A null or non-item is passed on as row -1, so the one RowOrHalt call covers it together with a
  // missing row.
  const u32 w = RowOrHalt(IsItem(item) ? item->dwClassId : -1, __LINE__)->dwWclass;
  for (const Entry& e : kClasses)
    if (e.code == w) return e.number;
  return 0;
}
i32 ITEMSIsWeaponClass(Unit* item, u32 code) {
  return IsItem(item) ? ITEMSIsWeaponClassByIndex(item->dwClassId, code) : 0;
}
i32 ITEMSGetComponent(Unit* item) { return ItemRowOrHalt(item, __LINE__)->nComponent; }
i32 ITEMSGetBaseLevel(Unit* item) { return ItemRowOrHalt(item, __LINE__)->nLevel; }
// Without a base row neither output is written, so callers should set both beforehand. Either
// pointer may be null.
void ITEMSGetItemDimensions(Unit* item, u8* width, u8* height) {
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  if (!r) return;
  if (width) *width = r->nInvwidth;
  if (height) *height = r->nInvheight;
}

// Non-items take the default; an item without a row is fatal.
#define ITEM_COLUMN(Name, expr, fallback)                 \
  i32 Name(Unit* item) {                                  \
    if (!IsItem(item)) return fallback;                   \
    const ItemsRecord* r = ItemRowOrHalt(item, __LINE__); \
    return expr;                                          \
  }
// The cast keeps the answer for a real item within 0..65535, so -1 can only mean a non-item.
ITEM_COLUMN(ITEMSGetMissileType, static_cast<u16>(r->nMissiletype), -1)
ITEM_COLUMN(ITEMSGetRangeAdder, r->nRangeadder, 0)
ITEM_COLUMN(ITEMSIsTwoHanded, r->nX2handed, 0)
ITEM_COLUMN(ITEMSIsStackable, r->nStackable, 0)
ITEM_COLUMN(ITEMSIsUseable, r->nUseable, 0)
#undef ITEM_COLUMN

#define ITEM_COLUMN_FATAL(Name, expr)                     \
  i32 Name(Unit* item) {                                  \
    const ItemsRecord* r = ItemRowOrHalt(item, __LINE__); \
    return expr;                                          \
  }
ITEM_COLUMN_FATAL(ITEMSIsUniqueOnly, r->nUnique)
ITEM_COLUMN_FATAL(ITEMSGetQuest, r->nQuest)
ITEM_COLUMN_FATAL(ITEMSGetSpawnStack, r->nSpawnstack)
ITEM_COLUMN_FATAL(ITEMSGetMinStack, r->nMinstack)
ITEM_COLUMN_FATAL(ITEMSGetDurWarning, r->nDurwarning)
ITEM_COLUMN_FATAL(ITEMSGetQntWarning, r->nQntwarning)
ITEM_COLUMN_FATAL(ITEMSGemApplyType, r->nGemapplytype)
ITEM_COLUMN_FATAL(ITEMSCanTransmogrify, r->nTransmogrify ? 1 : 0)
ITEM_COLUMN_FATAL(ITEMSGetHitClass, r->nHitClass)
#undef ITEM_COLUMN_FATAL

i32 ITEMSGetMaxStack(Unit* item) {
  const i32 base = ItemRowOrHalt(item, __LINE__)->nMaxstack;
  // The sum is made in 64 bits so that a large stat cannot overflow before the cap: 500 + 20 = 520
  // gives 511. There is no lower cap, so a negative stat can take the result to 0 or below, which
  // ITEMSHasQuantityLeft treats as not stacking.
  const i64 n = static_cast<i64>(base) + StatsGetUnitStat(item, 254, 0);
  return n > 511 ? 511 : static_cast<i32>(n);
}

i32 ITEMSGetStrengthBonus(Unit* item) {
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  // Only 1 is replaced; a column of 0 comes back as 0 and 75 as 75.
  return !r || r->nStrbonus == 1 ? 100 : r->nStrbonus;
}
i32 ITEMSGetDexterityBonus(Unit* item) {
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  return !r || r->nDexbonus == 1 ? 100 : r->nDexbonus;
}
i32 ITEMSHasInventory(Unit* item) {
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  return r ? r->nHasinv : 0;
}
i32 ITEMSHasDurability(Unit* item) {
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  // The base row can rule durability out by its flag or by a zero column before any stat is read.
  // After that the unit needs a nonzero maximum and stat 152 at 0 or below.
  if (!r || r->nNodurability || r->nDurability == 0) return 0;
  return StatsGetUnitMaxDurability(item) != 0 && StatsGetUnitStat(item, 152, 0) <= 0 ? 1 : 0;
}
i32 ITEMSGetSocketCount(Unit* item) {
  if (!IsItem(item)) ERROR_HALT(__LINE__);
  return StatsGetUnitStat(item, 194, 0);
}
i32 ITEMSCountSocketedItems(Unit* item) {
  // The row may allow an inventory that this unit does not carry, so the pointer is tested as
  // well.
  if (!ITEMSHasInventory(item) || !item->pInventory) return 0;
  return INVENTORYGetItemCount(item->pInventory);
}

// ---- combined rules ----

i32 ITEMSIsOneOrTwoHandedFor(Unit* unit, Unit* item) {
  if (!unit || !item) ERROR_HALT(__LINE__);
  // Only a player of class 4 gets as far as the column; every other unit gets 0 whatever the row
  // says.
  if (unit->eType != UNIT_PLAYER || unit->dwClassId != 4) return 0;
  return RowOrHalt(item->dwClassId, __LINE__)->nX1or2handed ? 1 : 0;
}

i32 ITEMSArePotionsOfSameKind(Unit* a, Unit* b) {
  if (!a || !b) return 0;
  // Equal base rows match before any code is read, so two items of one row match even when they
  // belong to no family below.
  if (a->dwClassId == b->dwClassId) return 1;
  const ItemsRecord* ra = DataTablesGetItemsRecord(a->dwClassId);
  const ItemsRecord* rb = DataTablesGetItemsRecord(b->dwClassId);
  if (!ra || !rb) return 0;
  // Sorts a code into family 1 (hp1 to hp5), 2 (mp1 to mp5), 3 (rvl and rvs) or 0 for none. The
  // strength digit is ignored, so "hp1 " matches "hp4 " but not "mp1 ".
  auto family = [](u32 code) -> i32 {
    const char c0 = static_cast<char>(code & 0xFF), c1 = static_cast<char>((code >> 8) & 0xFF);
    const char c2 = static_cast<char>((code >> 16) & 0xFF), c3 = static_cast<char>(code >> 24);
    if (c3 != ' ') return 0;
    if (c0 == 'h' && c1 == 'p' && c2 >= '1' && c2 <= '5') return 1;
    if (c0 == 'm' && c1 == 'p' && c2 >= '1' && c2 <= '5') return 2;
    if (code == ItemCode("rvl ") || code == ItemCode("rvs ")) return 3;
    return 0;
  };
  const i32 fa = family(ra->dwCode);
  // The test for 0 keeps two different items outside the families from matching as 0 == 0.
  return fa != 0 && fa == family(rb->dwCode) ? 1 : 0;
}

i32 ITEMSHasQuantityLeft(Unit* item) {
  if (!item) return 0;
  if (StatsGetUnitStat(item, 70, 0) > 0) return 1;
  // Reached with stat 70 at 0 or below. A nonzero stat 125 still counts as having quantity, and
  // the write resets stat 70 to exactly 0, so this query can change the item.
  if (StatsGetUnitStat(item, 125, 0) != 0) {
    StatsSetUnitStat(item, 70, 0, 0);
    return 1;
  }
  // An item whose maximum stack is 0 or less has no quantity to run out of, so it passes; a
  // stackable one at 0 fails.
  return ITEMSGetMaxStack(item) <= 0 ? 1 : 0;
}

i32 ITEMSHasChargedSkills(Unit* item, i32* allFull) {
  StatEntry entries[64];
  const i32 n = item ? StatsGetUnitStatEntries(item, 204, entries, 64) : 0;
  // Set before the early return, so an item without such entries reports 1 here while the function
  // returns 0.
  if (allFull) *allFull = 1;
  if (n <= 0) return 0;
  for (i32 i = 0; i < n; ++i) {
    const i32 v = entries[i].nValue;
    // The low byte is the current count and the next byte the full one. A value of 0x0A03 reads as
    // 3 of 10, and one such entry settles the answer.
    if ((v & 0xFF) < ((v >> 8) & 0xFF)) {
      if (allFull) *allFull = 0;
      break;
    }
  }
  return 1;
}

i32 ITEMSGetAttackFrames(Unit* unit, Unit* weapon) {
  if (!unit || !IsItem(weapon) || !ITEMSIsA(weapon, ITEMTYPE_WEAPON_TYPE)) ERROR_HALT(__LINE__);
  constexpr i32 kNotFound = 45;
  // Zeroed so that a name the call leaves unwritten reads as empty at the test below.
  char name[16] = {};
  u32 code = ITEMSGetWeaponClass(weapon);
  // A unit whose class and mode form no name (no token, no class row) has no frames to read.
  COMPOSITGetAnimName(unit, unit->dwClassId, 7, unit->eType, unit->pInventory, name, sizeof(name), &code, 0,
                      1);
  if (!name[0]) return kNotFound;
  u32 frames = 0, speed = 0, firstEvent = 0;
  if (!DataTablesGetAnimInfoByName(name, &frames, &speed, &firstEvent)) return kNotFound;
  if (frames == 0) {
    // A data file value: answered as not found rather than ending the game.
    LogPrintf("animation %s has no frames\n", name);
    return kNotFound;
  }
  // The pace is a percentage: 100 plus stats 93 and 68 of the weapon, not of the unit.
  const i64 pace = 100 + static_cast<i64>(StatsGetUnitStat(weapon, 93, 0)) + StatsGetUnitStat(weapon, 68, 0);
  // Division truncates at both steps. With 16 frames, speed 256 and stats adding up to 10, the
  // pace is 110, the divisor 28160 / 100 = 281 and the result 4096 / 281 = 14; with no bonus it is
  // 16.
  const i64 divisor = pace * static_cast<i64>(speed) / 100;
  // Stats adding up to -100, or a low speed with a low pace, bring the divisor to 0, which must be
  // caught before the division.
  if (divisor == 0) return kNotFound;
  return static_cast<i32>(static_cast<i64>(frames) * 256 / divisor);
}

// For v = 10 a player of class 0, 3 or 6 gets 15, class 4 gets 20 and the others 10. A null or
// non-player unit gets 20, unlike in ITEMSScaleForClassB. The half is cut down, so 5 gives 7.
i32 ITEMSScaleForClassA(Unit* unit, i32 v) {
  if (!unit || unit->eType != UNIT_PLAYER) return 2 * v;
  switch (unit->dwClassId) {
    case 0: case 3: case 6: return v + (v >> 1);
    case 4: return 2 * v;
    default: return v;
  }
}

// For v = 10 a player of class 0, 3 or 6 gets 15 and class 1, 2 or 5 gets 20. Class 4 and
// non-players keep 10, where ITEMSScaleForClassA doubles them.
i32 ITEMSScaleForClassB(Unit* unit, i32 v) {
  if (!unit || unit->eType != UNIT_PLAYER) return v;
  switch (unit->dwClassId) {
    case 0: case 3: case 6: return v + (v >> 1);
    case 1: case 2: case 5: return 2 * v;
    default: return v;
  }
}

i32 ITEMSCanHoldInOneHand(Unit* unit, Unit* item) { return ITEMSIsOneOrTwoHandedFor(unit, item); }
i32 ITEMSIsSocketFiller(Unit* item) { return ITEMSIsA(item, 53); }

i32 ITEMSSkillHasDesc(i32 skill) { return SkillsGetSkillDescRecord(skill) ? 1 : 0; }
