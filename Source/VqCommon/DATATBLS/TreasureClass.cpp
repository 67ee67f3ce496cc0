/*
 * Builds the treasure classes, which are weighted lists of items, other classes, uniques and set
 * items. An empty class 0 comes first, then automatic classes made from item types and level
 * bands, then the classes of the table's rows, and last a lookup table for chests. Each class goes
 * into a name index and a growing array at the same position, so a name leads to its record.
 * Entries hold start points on two number lines, one with and one without expansion content.
 * Items, item types, uniques and sets must be loaded first, as the build reads them. The small
 * monitempercent table is loaded and served separately.
 */
#include "VqCommon/DATATBLS/TreasureClass.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"

namespace {

DataTables& T = sgtDataTables;

// Counted up by the automatic classes of each build; the table's groups
// are numbered after them.
i32 nAutoTreasureClassGroups = 0;
MonItemPercentDataTblDesc sgtMonItemPercentDataTblDesc{};

// The class array grows by this many records at a time.
constexpr i32 kGrowBy = 16;
// A row of the item types: items of this type are kept out of the automatic classes of other
// types.
constexpr i32 kQuestItemType = 38;
// Bands run 3, 6, 9 and so on to 96, each named by its highest level.
constexpr i32 kFirstBand = 3;
constexpr i32 kLastBand = 96;
constexpr i32 kExpansionVersion = 100;

// The item cells are read as plain text, because they can name classes that don't exist until the
// build creates them.
#define TC(name, type, size, field) {name, type, size, offsetof(TreasureClassRecord, field), nullptr}
const DataTableColumn kTreasureClassColumns[] = {
    TC("treasure class", EXCEL_TYPE_ASCII, 31, szName),
    TC("picks", EXCEL_TYPE_INT, 0, nPicks),
    TC("group", EXCEL_TYPE_SHORT, 0, nGroup),
    TC("level", EXCEL_TYPE_SHORT, 0, nLevel),
    TC("magic", EXCEL_TYPE_SHORT, 0, anQuality[0]),
    TC("rare", EXCEL_TYPE_SHORT, 0, anQuality[1]),
    TC("set", EXCEL_TYPE_SHORT, 0, anQuality[2]),
    TC("unique", EXCEL_TYPE_SHORT, 0, anQuality[3]),
    TC("nodrop", EXCEL_TYPE_INT, 0, nNoDrop),
    TC("item1", EXCEL_TYPE_ASCII, 63, aszItem[0]),
    TC("item2", EXCEL_TYPE_ASCII, 63, aszItem[1]),
    TC("item3", EXCEL_TYPE_ASCII, 63, aszItem[2]),
    TC("item4", EXCEL_TYPE_ASCII, 63, aszItem[3]),
    TC("item5", EXCEL_TYPE_ASCII, 63, aszItem[4]),
    TC("item6", EXCEL_TYPE_ASCII, 63, aszItem[5]),
    TC("item7", EXCEL_TYPE_ASCII, 63, aszItem[6]),
    TC("item8", EXCEL_TYPE_ASCII, 63, aszItem[7]),
    TC("item9", EXCEL_TYPE_ASCII, 63, aszItem[8]),
    TC("item10", EXCEL_TYPE_ASCII, 63, aszItem[9]),
    TC("prob1", EXCEL_TYPE_INT, 0, anProb[0]),
    TC("prob2", EXCEL_TYPE_INT, 0, anProb[1]),
    TC("prob3", EXCEL_TYPE_INT, 0, anProb[2]),
    TC("prob4", EXCEL_TYPE_INT, 0, anProb[3]),
    TC("prob5", EXCEL_TYPE_INT, 0, anProb[4]),
    TC("prob6", EXCEL_TYPE_INT, 0, anProb[5]),
    TC("prob7", EXCEL_TYPE_INT, 0, anProb[6]),
    TC("prob8", EXCEL_TYPE_INT, 0, anProb[7]),
    TC("prob9", EXCEL_TYPE_INT, 0, anProb[8]),
    TC("prob10", EXCEL_TYPE_INT, 0, anProb[9]),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef TC

const DataTableColumn kMonItemPercentColumns[] = {
    {"HeartPercent", EXCEL_TYPE_BYTE, 0, offsetof(MonItemPercentRecord, nHeartPercent), nullptr},
    {"BodyPartPercent", EXCEL_TYPE_BYTE, 0, offsetof(MonItemPercentRecord, nBodyPartPercent), nullptr},
    {"TreasureClassPercent", EXCEL_TYPE_BYTE, 0, offsetof(MonItemPercentRecord, nTreasureClassPercent), nullptr},
    {"ComponentPercent", EXCEL_TYPE_BYTE, 0, offsetof(MonItemPercentRecord, nComponentPercent), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// Adds an entry of width 0 that starts at the current end of both lines; SetEntryProb then gives
// it its width. The array may move, so entry pointers taken before a call must not be used after
// it.
TreasureClassEntry* AddEntry(TreasureClass* treasure) {
  const i32 n = treasure->nEntries;
  treasure->pEntries = static_cast<TreasureClassEntry*>(
      MEM_REALLOC(treasure->pEntries, static_cast<u32>((n + 1) * sizeof(TreasureClassEntry))));
  TreasureClassEntry* e = &treasure->pEntries[n];
  std::memset(e, 0, sizeof(*e));
  e->dwClassicStart = treasure->dwClassicTotal;
  e->dwStart = treasure->dwTotal;
  treasure->nEntries = n + 1;
  return e;
}

// Gives the entry the width of its probability, moving every later range.
void SetEntryProb(TreasureClass* treasure, i32 entry, i32 probability, bool expansionOnly) {
  TreasureClassEntry* entries = treasure->pEntries;
  // The last entry has no successor, so its width is measured up to the total.
  const bool last = entry + 1 >= treasure->nEntries;
  const u32 p = static_cast<u32>(probability);
  u32 width = (last ? treasure->dwTotal : entries[entry + 1].dwStart) - entries[entry].dwStart;
  if (width != p) {
    // Unsigned wrap-around lets the same additions shrink a range. With widths 4 and 3 the starts
    // are 0 and 4 and the total is 7; setting entry 0 to 6 gives a diff of 2, a second start of 6
    // and a total of 9. Setting it to 3 instead adds 0xFFFFFFFF, which takes 1 away.
    const u32 diff = p - width;
    treasure->dwTotal += diff;
    for (i32 k = entry + 1; k < treasure->nEntries; ++k) entries[k].dwStart += diff;
  }
  // An expansion entry keeps width 0 on the classic line. A class made up of such entries
  // therefore has a classic total of 0, which TreasureClassParseItemCell tests for.
  if (expansionOnly) return;
  width = (last ? treasure->dwClassicTotal : entries[entry + 1].dwClassicStart) - entries[entry].dwClassicStart;
  if (width != p) {
    const u32 diff = p - width;
    treasure->dwClassicTotal += diff;
    for (i32 k = entry + 1; k < treasure->nEntries; ++k) entries[k].dwClassicStart += diff;
  }
}

// A decimal number with an optional sign up to the first other character;
// text that is no number reads 0. Kept within 32 bits.
i32 ReadNumber(const char* text, const char* end) {
  bool negative = false;
  if (text < end && (*text == '-' || *text == '+')) negative = *text++ == '-';
  i64 value = 0;
  while (text < end && *text >= '0' && *text <= '9') {
    value = value * 10 + (*text++ - '0');
    // Clamped after each digit, so a long run of digits can't overflow the 64-bit value either.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<i32>(negative ? -value : value);
}

// Reads a list such as "cu=800,cs=900", which sets anMods[3] to 800 and anMods[2] to 900. An order
// other than that of kMods is fine, since each key finds its own slot.
void ReadModifiers(const char* text, TreasureClassEntry* e) {
  while (*text) {
    const char* equals = std::strchr(text, '=');
    if (!equals) return;
    const std::size_t keyLength = static_cast<std::size_t>(equals - text);
    const char* value = equals + 1;
    const char* comma = std::strchr(value, ',');
    const char* valueEnd = comma ? comma : value + std::strlen(value);
    const i16 number = static_cast<i16>(ReadNumber(value, valueEnd));
    // The lengths are compared too, so a key that is merely the beginning of a known one doesn't
    // match.
    auto is = [&](const char* key) { return std::strlen(key) == keyLength && std::memcmp(text, key, keyLength) == 0; };
    static const char* const kMods[NUM_TREASURE_MODIFIERS] = {"cm", "cr", "cs", "cu", "ce", "cg"};
    bool known = false;
    // Three spellings share one target, nRow, the field that holds the table row for unique and
    // set entries.
    if (is("mul") || is("ma") || is("mg")) {
      e->nRow = number;
      known = true;
    }
    for (i32 m = 0; !known && m < NUM_TREASURE_MODIFIERS; ++m) {
      if (!is(kMods[m])) continue;
      e->anMods[m] = number;
      known = true;
    }
    // An unknown key ends the reading: pairs before it stay applied, pairs after it are ignored.
    if (!known || !comma) return;
    text = comma + 1;
  }
}

// The code of a type without its spaces, "" for none.
void TypeCodeText(u32 code, char out[5]) {
  i32 n = 0;
  for (i32 i = 0; i < 4; ++i) {
    // The first character sits in the lowest byte: 0x20206D61 gives "am".
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    if (c != ' ' && c != 0) out[n++] = c;
  }
  out[n] = 0;
}

void BuildAutomatic() {
  TreasureClassCreate("");  // class 0, which no lookup returns
  const ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  for (i32 t = 0; t < T.nNumItemTypes; ++t) {
    const ItemTypesRecord& type = T.ptItemTypes[t];
    if (!type.nTreasureClass) continue;
    // Counted before the code is checked, so a type with a blank code still uses up a number. The
    // automatic classes themselves keep group 0; the counter serves to shift the groups of the
    // table's rows.
    ++nAutoTreasureClassGroups;
    char code[5];
    TypeCodeText(type.dwCode, code);
    if (!code[0]) continue;
    // For a type with code "weap", band 33 creates "weap33", which takes items of levels 31 to 33
    // and has class level 30. A class is created even when no item fits, so its name can still be
    // found.
    for (i32 band = kFirstBand; band <= kLastBand; band += 3) {
      char name[16];
      std::snprintf(name, sizeof(name), "%s%d", code, band);
      TreasureClass* treasure = TreasureClassCreate(name);
      treasure->nPicks = 1;
      treasure->nLevel = static_cast<i16>(band - 3);
      for (i32 i = 0; items && i < items->nSize; ++i) {
        const ItemsRecord* item = DataTablesGetItemsRecord(i);
        if (!item || item->nQuest || !item->nSpawnable || !ITEMSIsAByIndex(i, t)) continue;
        // Without this, an item of type 38 that also counts as type t would turn up in the classes
        // of t.
        if (t != kQuestItemType && ITEMSIsAByIndex(i, kQuestItemType)) continue;
        if (!(band - 3 < item->nLevel && item->nLevel <= band)) continue;
        // The weight comes from the item's own type, not from type t whose class is being filled.
        const ItemTypesRecord* own = DataTablesGetItemTypeStatsByIndex(item->nType);
        if (!own) continue;
        AddEntry(treasure)->wItem = static_cast<u16>(i);
        // A rarity of 0 counts as 1, so a listed item has a width on the line.
        const i32 probability = own->nRarity <= 1 ? 1 : own->nRarity;
        SetEntryProb(treasure, treasure->nEntries - 1, probability, item->nVersion >= kExpansionVersion);
        // Reached through pEntries again, because AddEntry may have moved the array.
        if (item->nVersion >= kExpansionVersion) treasure->pEntries[treasure->nEntries - 1].wFlags = TREASURE_EXPANSION;
      }
    }
  }
}

// A text field of a record that may hold no NUL (a twin's bytes).
void CopyField(char* out, const char* field, std::size_t size) {
  // Stops one short of size, so there is room for the closing NUL even when the field is full.
  std::size_t n = 0;
  while (n + 1 < size && field[n]) ++n;
  std::memcpy(out, field, n);
  out[n] = 0;
}

// Cells are resolved while the rows are read, so a cell can name an automatic class or one of an
// earlier row; the name of a later row isn't in the index yet. The order of the rows therefore
// matters.
void BuildFromRows(const TreasureClassRecord* rows, i32 count) {
  for (i32 r = 0; r < count; ++r) {
    const TreasureClassRecord& row = rows[r];
    char name[sizeof(row.szName)];
    CopyField(name, row.szName, sizeof(name));
    if (!name[0]) break;  // an empty name ends the table
    TreasureClass* treasure = TreasureClassCreate(name);
    // With 20 automatic groups, group 3 of the table becomes 23. Group 0 means no group and isn't
    // shifted.
    treasure->wGroup = row.nGroup ? static_cast<u16>(row.nGroup + nAutoTreasureClassGroups) : 0;
    treasure->nLevel = row.nLevel;
    // An empty picks cell counts as one pick; negative values are kept.
    treasure->nPicks = row.nPicks ? row.nPicks : 1;
    treasure->nNoDrop = row.nNoDrop;
    std::memcpy(treasure->anQuality, row.anQuality, sizeof(treasure->anQuality));
    for (i32 k = 0; k < NUM_TREASURE_ITEMS; ++k) {
      char cell[sizeof(row.aszItem[k])];
      CopyField(cell, row.aszItem[k], sizeof(cell));
      // The first empty cell ends the list, even if later cells are filled.
      if (!cell[0]) break;
      TreasureClassParseItemCell(cell, treasure, row.anProb[k]);
    }
  }
}

void BuildChestTable() {
  static const char* const kSuffix[3] = {"", " (N)", " (H)"};
  static const char* const kLetter[3] = {"A", "B", "C"};
  for (i32 d = 0; d < 3; ++d)
    for (i32 a = 1; a <= 5; ++a)
      for (i32 l = 0; l < 3; ++l) {
        char name[32];
        // Gives names such as "Act 1 Chest A" and "Act 3 (N) Chest B"; the second lands in slot 1
        // * 15 + 2 * 3 + 1 = 22. A name without a class leaves null in its slot.
        std::snprintf(name, sizeof(name), "Act %d%s Chest %s", a, kSuffix[d], kLetter[l]);
        T.apChestTreasureClass[d * 15 + (a - 1) * 3 + l] = DataTablesGetTreasureClassByName(name);
      }
}

}  // namespace

TreasureClass* TreasureClassCreate(const char* name) {
  // Checked as each class comes, so that a table of too many never grows
  // the array first.
  if (T.nNumTreasureClass + 1 >= MAX_TREASURE_CLASSES)
    DataTablesFatal("treasureclassex", -1, "65535 treasure classes or more: class numbers are 16-bit", __LINE__);
  // Name and record are added in the same call because lookups use the number from the index as
  // the position in the array.
  ExcelIndexAddStr(T.pTreasureClassIndex, name);
  const i32 n = T.nNumTreasureClass;
  // True at 0, 16, 32 and so on. The array may move then, so a TreasureClass pointer is good only
  // until the next class is created.
  if (n % kGrowBy == 0)
    T.ptTreasureClass = static_cast<TreasureClass*>(
        MEM_REALLOC(T.ptTreasureClass, static_cast<u32>((n + kGrowBy) * sizeof(TreasureClass))));
  TreasureClass* treasure = &T.ptTreasureClass[n];
  // Reallocated memory isn't cleared, and AddEntry depends on a null pEntries and zero totals in a
  // new class.
  std::memset(treasure, 0, sizeof(*treasure));
  T.nNumTreasureClass = n + 1;
  return treasure;
}

// Turns a cell such as "gld,mul=1280", with or without quotes, into one entry. The name is tried
// as an item code, a class, a unique and a set item, in that order, and the first match wins. A
// probability below 1 adds nothing.
void TreasureClassParseItemCell(const char* text, TreasureClass* treasure, i32 probability) {
  if (!text || !treasure || probability < 1) return;
  if (*text == '"') ++text;
  char cell[64];
  std::size_t n = 0;
  while (n + 1 < sizeof(cell) && text[n] && text[n] != '"') {
    cell[n] = text[n];
    ++n;
  }
  cell[n] = 0;
  // Cuts the cell at its first comma: the name stays in front, the key and value pairs follow.
  char* modifiers = std::strchr(cell, ',');
  if (modifiers) *modifiers++ = 0;
  const std::size_t length = std::strlen(cell);

  u16 item = 0;
  i16 row = 0;
  u16 flags = 0;
  bool expansionOnly = false;
  bool found = false;
  i32 index = 0;
  // Item codes have at most four characters, so longer names go straight to the classes.
  if (length <= 4) {
    const ItemsRecord* record = DataTablesGetItemsRecordFromCode(DataTablesMakeCode(cell), &index);
    if (record) {
      item = static_cast<u16>(index);
      expansionOnly = record->nVersion >= kExpansionVersion;
      found = true;
    }
  }
  if (!found && T.pTreasureClassIndex) {
    index = ExcelIndexGetIndexFromStr(T.pTreasureClassIndex, cell, 0);
    // Index 0 is the empty class made at the start of the build and isn't a valid target.
    if (index > 0 && index < T.nNumTreasureClass) {
      item = static_cast<u16>(index);
      flags = TREASURE_CLASS;
      // Reads the total as it stands now, so the named class must already have its entries. A
      // class that classic play can't draw from makes this entry expansion-only as well.
      expansionOnly = T.ptTreasureClass[index].dwClassicTotal == 0;
      found = true;
    }
  }
  if (!found && T.pUniqueItemsIndex) {
    index = ExcelIndexGetIndexFromStr(T.pUniqueItemsIndex, cell, 0);
    if (index > 0 && index < T.nNumUniqueItems) {
      // wItem holds the base item found by the unique's code, nRow the row of the unique itself;
      // set items work the same way.
      item = static_cast<u16>(DataTablesGetItemsIndexFromCode(T.ptUniqueItems[index].dwCode));
      row = static_cast<i16>(index);
      flags = TREASURE_UNIQUE | TREASURE_EXPANSION;
      expansionOnly = true;
      found = true;
    }
  }
  if (!found && T.pSetItemsIndex) {
    index = ExcelIndexGetIndexFromStr(T.pSetItemsIndex, cell, 0);
    if (index >= 0 && index < T.nNumSetItems) {
      item = static_cast<u16>(DataTablesGetItemsIndexFromCode(T.ptSetItems[index].dwItem));
      row = static_cast<i16>(index);
      flags = TREASURE_SET | TREASURE_EXPANSION;
      expansionOnly = true;
      found = true;
    }
  }
  // An unknown name is dropped without a message, and the totals stay as they were, so the other
  // entries keep their weights.
  if (!found) return;
  if (expansionOnly) flags |= TREASURE_EXPANSION;
  TreasureClassEntry* e = AddEntry(treasure);
  e->wItem = item;
  e->nRow = row;
  e->wFlags = flags;
  SetEntryProb(treasure, treasure->nEntries - 1, probability, expansionOnly);
  // Runs after nRow has been stored, since a modifier may replace it.
  if (modifiers) ReadModifiers(modifiers, &treasure->pEntries[treasure->nEntries - 1]);
}

void DataTablesBuildTreasureClasses(const TreasureClassRecord* rows, i32 count) {
  // Counted from 0 at every build, so a second load numbers the groups alike.
  nAutoTreasureClassGroups = 0;
  T.pTreasureClassIndex = ExcelIndexCreate(__FILE__, __LINE__);
  // Goes first, because the rows need the number of automatic groups and may name automatic
  // classes.
  BuildAutomatic();
  BuildFromRows(rows, count);
  // Must come last: it stores pointers into the class array, and creating another class could move
  // that array and leave them dangling.
  BuildChestTable();
}

void DataTablesLoadTreasureClasses(HKARCHIVE archive) {
  i32 rows = 0;
  auto* records = static_cast<TreasureClassRecord*>(
      DataTablesLoadTable(archive, "treasureclassex", kTreasureClassColumns, &rows, sizeof(TreasureClassRecord)));
  DataTablesBuildTreasureClasses(records, rows);
  // The classes hold their own copies of what they need, so the raw rows can go.
  DataTablesFreeRecords(records);
}

void DataTablesFreeTreasureClasses() {
  ExcelIndexFree(T.pTreasureClassIndex);
  T.pTreasureClassIndex = nullptr;
  // The entry arrays go before the class array that holds the pointers to them.
  for (i32 i = 0; i < T.nNumTreasureClass; ++i)
    if (T.ptTreasureClass[i].pEntries) MEM_FREE(T.ptTreasureClass[i].pEntries);
  if (T.ptTreasureClass) MEM_FREE(T.ptTreasureClass);
  T.ptTreasureClass = nullptr;
  T.nNumTreasureClass = 0;
  // These pointers lead into the freed array, so they are cleared with it.
  std::memset(T.apChestTreasureClass, 0, sizeof(T.apChestTreasureClass));
}

TreasureClass* DataTablesGetTreasureClassByName(const char* name) {
  if (!T.pTreasureClassIndex || !name) return nullptr;
  const i32 index = ExcelIndexGetIndexFromStr(T.pTreasureClassIndex, name, 0);
  if (index < 0 || index >= T.nNumTreasureClass) return nullptr;
  return &T.ptTreasureClass[index];
}

TreasureClass* DataTablesGetTreasureClass(u16 index, i32 level) {
  if (index == 0 || index >= T.nNumTreasureClass) return nullptr;
  i32 c = index;
  const u16 group = T.ptTreasureClass[c].wGroup;
  if (level <= 0 || group == 0) return &T.ptTreasureClass[c];
  // Moves up to the last class of the group whose level isn't above the given one. If classes 40,
  // 41 and 42 share a group with levels 10, 20 and 30, index 40 at level 25 gives 41. It relies on
  // a group standing together in rising level order, and it never moves down: index 42 at level 5
  // stays 42.
  while (c + 1 < T.nNumTreasureClass && T.ptTreasureClass[c + 1].wGroup == group &&
         T.ptTreasureClass[c + 1].nLevel <= level)
    ++c;
  return &T.ptTreasureClass[c];
}

TreasureClass* DataTablesGetChestTreasureClass(i32 difficulty, i32 act, i32 letter) {
  auto clamp = [](i32 v, i32 high) { return v < 0 ? 0 : v > high ? high : v; };
  // All three values count from 0 and are pulled into range: difficulty 3 reads as 2, act -1 as 0.
  // The highest slot is 2 * 15 + 4 * 3 + 2 = 44. The result can be null.
  return T.apChestTreasureClass[clamp(difficulty, 2) * 15 + clamp(act, 4) * 3 + clamp(letter, 2)];
}

i32 DataTablesGetAutoTreasureClassGroups() { return nAutoTreasureClassGroups; }

void DataTablesLoadMonItemPercent(HKARCHIVE archive) {
  i32 rows = 0;
  sgtMonItemPercentDataTblDesc.ptPercent = static_cast<MonItemPercentRecord*>(DataTablesLoadTable(
      archive, "monitempercent", kMonItemPercentColumns, &rows, sizeof(MonItemPercentRecord)));
  sgtMonItemPercentDataTblDesc.nPercent = rows;
}

void DataTablesFreeMonItemPercent() {
  DataTablesFreeRecords(sgtMonItemPercentDataTblDesc.ptPercent);
  sgtMonItemPercentDataTblDesc = MonItemPercentDataTblDesc{};
}

MonItemPercentDataTblDesc* DataTablesGetMonItemPercentTblDesc() { return &sgtMonItemPercentDataTblDesc; }

MonItemPercentRecord* DataTablesGetMonItemPercentRecord(i32 index) {
  // A table that isn't loaded halts, while an index outside its rows gives null.
  if (!sgtMonItemPercentDataTblDesc.ptPercent) ERROR_HALT(__LINE__);
  if (index < 0 || index >= sgtMonItemPercentDataTblDesc.nPercent) return nullptr;
  return &sgtMonItemPercentDataTblDesc.ptPercent[index];
}
