/*
 * Answers questions about an item by going from its class id to its base row and from there to its
 * type row, then combining those columns with quality, flags, stats and socketed items. The
 * type-column getters share one lookup and return a default when a row is absent, while several of
 * the other rules halt instead. The two socket setters share the cell limit and the type maximum,
 * and both store a flag and a stat together. The rune word search compares the socketed items, in
 * order, with the rows of a table. Base-stat raising writes to the item and is called by the
 * record reader just before it stores the matching stats.
 */
#include "VqCommon/ITEMS/ItemRules.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Limits the cell count and also sizes the array of socketed classes in the rune word search.
constexpr i32 kMaxSockets = 6;

bool IsItem(const Unit* u) { return u && u->eType == UNIT_ITEM; }

// Null at any missing step: a non-item, an unknown class or a type index without a row. Callers
// treat all three alike.
const ItemTypesRecord* TypeOf(Unit* item) {
  if (!IsItem(item)) return nullptr;
  const ItemsRecord* r = DataTablesGetItemsRecord(item->dwClassId);
  return r ? DataTablesGetItemTypeStatsByIndex(r->nType) : nullptr;
}

// The line comes from the caller's own __LINE__, so a halt points at the rule that needed the row.
const ItemsRecord* RowOrHalt(Unit* item, int line) {
  const ItemsRecord* r = DataTablesGetItemsRecord(item ? item->dwClassId : -1);
  if (!r) ERROR_HALT(line);
  return r;
}

Unit* FirstSocketed(Unit* item) { return item ? INVENTORYGetFirstItem(item->pInventory) : nullptr; }

// Steps 1 and 3 of the socket count: the cells and the type's maximum.
i32 CellCap(Unit* item) {
  // A 1 by 3 item gives 3, a 2 by 4 item gives 8 and is cut to 6. A missing row gives 0, on which
  // both socket setters stop.
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  if (!r) return 0;
  const i32 cells = r->nInvwidth * r->nInvheight;
  return cells < kMaxSockets ? cells : kMaxSockets;
}

// Flag and count change together here, because other rules test the flag without looking at the
// stat.
void StoreSockets(Unit* item, i32 count) {
  ITEMSDataSetFlags(item, ITEMFLAG_SOCKETED, 1);
  StatsSetUnitStat(item, STATS_ITEM_NUMSOCKETS, count, 0);
}

// Codes are four characters long, so the shorter one is padded with a space and must be compared
// that way.
bool QuestNotLeg(const ItemsRecord* r) { return r->nQuest && r->dwCode != ItemCode("leg "); }

}  // namespace

i32 ITEMSGetType(Unit* item) {
  if (!item) ERROR_HALT(__LINE__);
  if (item->eType != UNIT_ITEM) return 0;
  return RowOrHalt(item, __LINE__)->nType;
}

// The expression may read through t because it is evaluated only after the null test. Columns with
// a ceiling of 7 map larger cells to 7, which is also their fallback: 3 stays 3, 9 becomes 7.
#define TYPE_COLUMN(Name, expr, fallback)        \
  i32 Name(Unit* item) {                         \
    const ItemTypesRecord* t = TypeOf(item);     \
    return t ? static_cast<i32>(expr) : fallback; \
  }
TYPE_COLUMN(ITEMSIsThrowable, t->nThrowable, 0)
TYPE_COLUMN(ITEMSIsBeltable, t->nBeltable, 0)
TYPE_COLUMN(ITEMSGetStaffMods, t->nStaffMods < 7 ? t->nStaffMods : 7, 7)
TYPE_COLUMN(ITEMSGetShoots, t->nShoots, 0)
TYPE_COLUMN(ITEMSGetQuiver, t->nQuiver, 0)
TYPE_COLUMN(ITEMSAutoStacks, t->nAutoStack, 0)
TYPE_COLUMN(ITEMSIsReload, t->nReload, 0)
TYPE_COLUMN(ITEMSIsReEquip, t->nReEquip, 0)
TYPE_COLUMN(ITEMSGetStorePage, t->nStorePage, 0xFF)
TYPE_COLUMN(ITEMSGetVarInvGfx, t->nVarInvGfx, 0)
TYPE_COLUMN(ITEMSCanBeRare, t->nRare, 0)
TYPE_COLUMN(ITEMSIsMagicOnly, t->nMagic, 0)
TYPE_COLUMN(ITEMSIsNormalOnly, t->nNormal, 0)
TYPE_COLUMN(ITEMSGetTypeClass, t->nClass < 7 ? t->nClass : 7, 7)
TYPE_COLUMN(ITEMSGetTypeClassByIndex, t->nClass < 7 ? 1 : 0, 0)
TYPE_COLUMN(ITEMSCanBeEquipped, (t->nBodyLoc1 || t->nBodyLoc2) ? t->nBody : 0, 0)
#undef TYPE_COLUMN

i32 ITEMSIsAmmunition(Unit* item) {
  return ITEMSGetQuiver(item) > 0 && !ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE) ? 1 : 0;
}

const char* ITEMSGetVarInvGfxFile(Unit* item, i32 n) {
  const ItemTypesRecord* t = TypeOf(item);
  if (!t || t->nVarInvGfx == 0) return "";
  // At most 6 names are used. With a column of 3, last is 2, so n = 5 picks name 2 and n = -1
  // picks name 0.
  const i32 last = (t->nVarInvGfx < 6 ? t->nVarInvGfx : 6) - 1;
  const i32 k = n < 0 ? 0 : n > last ? last : n;
  return t->szInvGfx[k];
}

// Either output pointer may be null when the caller wants just one location.
void ITEMSGetBodyLocs(Unit* item, u8* first, u8* second) {
  const ItemTypesRecord* t = TypeOf(item);
  if (first) *first = t ? t->nBodyLoc1 : 0;
  if (second) *second = t ? t->nBodyLoc2 : 0;
}

i32 ITEMSIsOfType53(Unit* item) { return ITEMSIsA(item, 53); }

i32 ITEMSCheckBodyLocation(Unit* item, i32 location) {
  if (!item) return 0;
  u8 a = 0, b = 0;
  ITEMSGetBodyLocs(item, &a, &b);
  // Location 0 is no location, whatever the type lists.
  if (location <= 0) return 0;
  if (location == a || location == b) return 1;
  // Locations 11 and 12 accept what 4 and 5 accept: a type listing 4 and 5 fits location 12
  // although neither value equals it.
  if ((location == 11 || location == 12) && (a == 4 || a == 5 || b == 4 || b == 5)) return 1;
  return 0;
}

i32 ITEMSGetIndexInSet(Unit* item) {
  // The file index is looked up as a set item row for set quality alone, since other qualities
  // keep other ids in the same field.
  if (ITEMSGetQuality(item) != ITEM_QUALITY_SET) return -1;
  const SetItemsRecord* r = DataTablesGetSetItemsRecord(ITEMSGetItemData(item)->fileIndex);
  return r ? r->wSetPosition : -1;
}

i32 ITEMSIsUpgradedBase(Unit* item) {
  if (!IsItem(item)) ERROR_HALT(__LINE__);
  return ITEMSIsUpgradedBaseByIndex(item->dwClassId);
}

i32 ITEMSGetSpellIcon(Unit* item) {
  if (!IsItem(item)) ERROR_HALT(__LINE__);
  const ItemsRecord* r = RowOrHalt(item, __LINE__);
  // Items of types 22 and 18 take their icon from the book row named by their first suffix, not
  // from their base row.
  if (ITEMSIsA(item, 22) || ITEMSIsA(item, 18)) {
    const BooksRecord* b = DataTablesGetBooksRecord(ITEMSGetSuffix(item, 0));
    return b ? b->nSpellIcon : -1;
  }
  return r->nSpellicon;
}

i32 ITEMSGetMaxSockets(Unit* item) {
  const ItemTypesRecord* t = TypeOf(item);
  if (!t) return 0;
  const i32 level = ITEMSDataGetLevelId(item);
  // The bands are up to 25, 26 to 40, and above 40. At level 30 with nMaxSock25 = 4 and
  // nGemsockets = 3 the answer is 3, the smaller of the two.
  const i32 byLevel = level <= 25 ? t->nMaxSock1 : level <= 40 ? t->nMaxSock25 : t->nMaxSock40;
  const i32 gems = ITEMSGetItemsRecord(item)->nGemsockets;
  return gems < byLevel ? gems : byLevel;
}

// Takes the smallest of the cells, the quality's limit, the type's maximum and the request. A
// magic 2 by 3 item whose type and base allow 6 gets 4 when 6 are asked for.
void ITEMSSetSocketCount(Unit* item, i32 count) {
  if (!IsItem(item)) return;
  i32 cap = CellCap(item);
  if (cap == 0) return;
  switch (ITEMSGetQuality(item)) {
    case ITEM_QUALITY_MAGIC: cap = cap < 4 ? cap : 4; break;
    case ITEM_QUALITY_RARE: cap = cap < 2 ? cap : 2; break;
    case ITEM_QUALITY_CRAFTED:
    case ITEM_QUALITY_TEMPERED: cap = cap < 3 ? cap : 3; break;
    case ITEM_QUALITY_SET:
    case ITEM_QUALITY_UNIQUE: {
      // A set or unique item that already has sockets keeps its own count in place of the request;
      // without any it may get 1. The cell and type limits still apply to the kept count.
      const i32 have = StatsGetUnitStat(item, STATS_ITEM_NUMSOCKETS, 0);
      if (have > 0)
        count = have;
      else
        cap = cap < 1 ? cap : 1;
      break;
    }
    default: break;
  }
  const i32 most = ITEMSGetMaxSockets(item);
  cap = most < cap ? most : cap;
  i32 n = count < 1 ? 1 : count;
  n = n < cap ? n : cap;
  // A maximum of 0 leaves both the flag and the stat untouched.
  if (n <= 0) return;
  StoreSockets(item, n);
}

// Unlike the setter above it applies no quality limit, so a count read from a record is held just
// to the cells and the type's maximum. A count of 0 is raised to 1 where the limits permit, and a
// maximum of 0 is stored as 0 with the socketed flag set.
void ITEMSRestoreSocketCount(Unit* item, i32 count) {
  if (!IsItem(item)) return;
  i32 cap = CellCap(item);
  if (cap == 0) return;
  const i32 most = ITEMSGetMaxSockets(item);
  cap = most < cap ? most : cap;
  i32 n = count < 1 ? 1 : count;
  n = n < cap ? n : cap;
  StoreSockets(item, n < 0 ? 0 : n);
}

const RunesRecord* ITEMSFindRuneWord(Unit* item) {
  if (!IsItem(item)) return nullptr;
  const i32 q = ITEMSGetQuality(item);
  // Qualities from magic to tempered, in enum order, cannot carry a rune word.
  if (q >= ITEM_QUALITY_MAGIC && q <= ITEM_QUALITY_TEMPERED) return nullptr;
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  if (!r || r->nQuest || !FirstSocketed(item)) return nullptr;
  i32 classes[kMaxSockets];
  i32 n = 0;
  for (Unit* s = FirstSocketed(item); s; s = INVENTORYGetNextItem(s)) {
    // A save can hold more items than sockets exist: no word fits them.
    if (n == kMaxSockets) return nullptr;
    classes[n++] = s->dwClassId;
  }
  // Every socket has to be filled: three fillers in an item with four sockets spell nothing.
  if (ITEMSGetSocketCount(item) != n) return nullptr;
  ItemModsDataTblDesc<RunesRecord>* runes = DataTablesGetRunesTblDesc();
  if (!runes || !runes->ptItemMods) return nullptr;
  for (i32 row = 0; row < runes->nSize; ++row) {
    const RunesRecord& w = runes->ptItemMods[row];
    // A row's length is its run of leading positive ids, and it has to equal n, so a three-rune
    // word does not match the first three of four fillers.
    if (!w.nComplete) continue;
    i32 len = 0;
    while (len < kMaxSockets && w.nRune[len] > 0) ++len;
    if (len != n) continue;
    bool same = true;
    // Position by position, so the same runes in another order are a different word.
    for (i32 i = 0; i < n && same; ++i) same = w.nRune[i] == classes[i];
    if (!same) continue;
    bool excluded = false;
    // The excluded types are scanned to the end, past empty cells, whereas the allowed list below
    // stops at its first empty cell. An exclusion outweighs any allowed type.
    for (i16 e : w.nEType)
      if (e > 0 && ITEMSIsA(item, e)) excluded = true;
    if (excluded) continue;
    for (i16 t : w.nIType) {
      if (t <= 0) break;
      // The first row that passes every test wins; a row whose allowed types do not fit leaves the
      // search running.
      if (ITEMSIsA(item, t)) return &w;
    }
  }
  return nullptr;
}

// Qualities 4 to 9 give 0, as do 0 and negative numbers.
i32 ITEMSIsPlainQuality(i32 quality) { return (quality >= 1 && quality <= 3) || quality > 9 ? 1 : 0; }

// Both items must agree in class, quality, file index and ethereal flag, and be of plain quality.
i32 ITEMSCanStackTogether(Unit* item, Unit* other) {
  ItemData* a = ITEMSGetItemData(item);
  ItemData* b = ITEMSGetItemData(other);
  if (!a || !b || item->dwClassId != other->dwClassId || a->quality != b->quality || a->fileIndex != b->fileIndex)
    return 0;
  if (!ITEMSIsStackable(item) || (a->flags & ITEMFLAG_ETHEREAL) != (b->flags & ITEMFLAG_ETHEREAL)) return 0;
  if (!ITEMSIsPlainQuality(a->quality) || !ITEMSIsPlainQuality(b->quality)) return 0;
  // These are the one-hand, two-hand and throwing damage stats that the base-stat raising below
  // fills. Differing damage keeps two items in separate stacks.
  for (i32 s : {21, 22, 23, 24, 159, 160})
    if (StatsGetUnitStat(item, s, 0) != StatsGetUnitStat(other, s, 0)) return 0;
  return StatsGetUnitStat(item, STATS_ITEM_NUMSOCKETS, 0) > 0 || StatsGetUnitStat(other, STATS_ITEM_NUMSOCKETS, 0) > 0
             ? 0
             : 1;
}

i32 ITEMSCanReplenishQuantity(Unit* item) {
  if (!item) ERROR_HALT(__LINE__);
  const ItemTypesRecord* t = TypeOf(item);
  return t && t->nRepair && ITEMSIsThrowable(item) && ITEMSIsStackable(item) && !ITEMSIsEthereal(item) ? 1 : 0;
}

i32 ITEMSCanBeRepaired(Unit* item) {
  ItemData* d = ITEMSGetItemData(item);
  if (!d || !(d->flags & ITEMFLAG_IDENTIFIED) || (d->flags & ITEMFLAG_ETHEREAL)) return 0;
  i32 full = 1;
  // Spent charges are enough on their own, even for a type whose repair column is 0. That is why
  // this test comes before the type test.
  if (ITEMSHasChargedSkills(item, &full) && !full) return 1;
  const ItemTypesRecord* t = TypeOf(item);
  if (!t || !t->nRepair) return 0;
  if (ITEMSCanReplenishQuantity(item)) return 1;
  return ITEMSHasDurability(item);
}

// The stat chooses the group: 16 or 31 armour, 17 or 22 maximum damage, 18 or 21 minimum damage.
// Other stats, or a stat that does not suit the item's type, change nothing.
void ITEMSRestoreBaseStats(Unit* item, i32 stat) {
  if (!IsItem(item)) return;
  i32 row = -1;
  const ItemsRecord* r = DataTablesGetItemsRecordFromCode(ITEMSGetItemsRecord(item) ? ITEMSGetCode(item) : 0, &row);
  if (!r) return;
  auto raise = [&](i32 s, i32 value) {
    // Raises but does not lower: with a base of 12 a cell of 10 is ignored, and so is an empty
    // cell.
    if (value != 0 && value > StatsGetUnitBaseStat(item, s, 0)) StatsSetUnitStat(item, s, value, 0);
  };
  if ((stat == 16 || stat == 31) && ITEMSIsA(item, 50) && r->nMaxac != 0) {
    const i32 base = StatsGetUnitBaseStat(item, 31, 0);
    // Stores one above the larger value: a maximum of 10 with a base of 8 gives 11, with a base of
    // 12 gives 13.
    StatsSetUnitStat(item, 31, (base > r->nMaxac ? base : r->nMaxac) + 1, 0);
  } else if ((stat == 17 || stat == 22) && ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    raise(22, r->nMaxdam);
    raise(24, r->nX2handmaxdam);
    if (ITEMSIsThrowable(item)) raise(160, r->nMaxmisdam);
  } else if ((stat == 18 || stat == 21) && ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    raise(21, r->nMindam);
    raise(23, r->nX2handmindam);
    if (ITEMSIsThrowable(item)) raise(159, r->nMinmisdam);
  }
}

i32 ITEMSHasSocketedItems(Unit* item) { return FirstSocketed(item) ? 1 : 0; }

i32 ITEMSIsCompactSave(Unit* item) { return RowOrHalt(item, __LINE__)->nCompactsave; }

// Each test can refuse; what passes is a plain, unsocketed, non-quest base, the "leg " item
// excepted.
i32 ITEMSCanBeUpgradedByService(Unit* item) {
  if (!item) ERROR_HALT(__LINE__);
  const ItemsRecord* r = RowOrHalt(item, __LINE__);
  if (r->nType == 4 || ITEMSDataTestFlags(item, ITEMFLAG_NOT_PLAIN)) return 0;
  if (!(r->nBitfield1 & 1)) return 0;
  // Throwables qualify only when the unit carries the expansion flag.
  if (ITEMSIsThrowable(item) && !UnitTestFlagEx(item, UNIT_FLAGEX_EXPANSION)) return 0;
  if (QuestNotLeg(r)) return 0;
  if (ITEMSHasSocketedItems(item) || ITEMSDataTestFlags(item, ITEMFLAG_SOCKETED) || ITEMSIsMagicOrBetter(item))
    return 0;
  return 1;
}

i32 ITEMSCanBePersonalized(Unit* item) {
  if (!item) ERROR_HALT(__LINE__);
  const ItemsRecord* r = RowOrHalt(item, __LINE__);
  if (r->nType == 4 || ITEMSDataTestFlags(item, ITEMFLAG_NOT_PLAIN)) return 0;
  const i32 type = ITEMSGetType(item);
  if (type == 7 || type == 5 || type == 6) return 0;
  // The compact record has no field for a personal name, so an item saved that way would lose it.
  if (ITEMSDataTestFlags(item, ITEMFLAG_BROKEN | ITEMFLAG_PERSONALIZED) || r->nCompactsave) return 0;
  return r->nNameable;
}

i32 ITEMSCanAddSockets(Unit* item) {
  if (!item) ERROR_HALT(__LINE__);
  const ItemsRecord* r = RowOrHalt(item, __LINE__);
  if (r->nType == 4 || ITEMSDataTestFlags(item, ITEMFLAG_NOT_PLAIN)) return 0;
  if (QuestNotLeg(r)) return 0;
  if (ITEMSDataTestFlags(item, ITEMFLAG_BROKEN | ITEMFLAG_SOCKETED) || ITEMSHasSocketedItems(item)) return 0;
  // Needs room under the type's maximum as well as a present count of 0.
  return ITEMSGetMaxSockets(item) > 0 && ITEMSGetSocketCount(item) == 0 ? 1 : 0;
}

const RunesRecord* ITEMSGetRuneWord(Unit* item) { return ITEMSFindRuneWord(item); }
