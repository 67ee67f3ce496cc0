/*
 * Keeps two record tables, gems and rune words, each read from an archive through a column list
 * into a descriptor of row count and record pointer. Loading gems also writes into the item
 * records, so that an item leads back to its gem row; the items must therefore be loaded before
 * the gems. The rune table can be changed after loading: its rows can be replaced, added or
 * adopted from a caller. It may then live in one of two blocks, and both the setter and the free
 * function depend on knowing which.
 */
#include "VqCommon/DATATBLS/Gems.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"

namespace {

// Short alias for the column lists below. They store the addresses of its index pointers.
DataTables& T = sgtDataTables;
// Count and records of the gem table, zero while nothing is loaded. DataTablesGetGemsTblDesc hands
// out this object itself, so its callers see every later load and free.
ItemModsDataTblDesc<GemsRecord> sgtGemItemModsDataTblDesc{};
// ptItemMods points at the loaded records or, after the first row added past the end, at the grown
// block. It is therefore never the pointer to free; the two pointers below own the memory.
ItemModsDataTblDesc<RunesRecord> sgtRunesDataTblDesc{};
// The loaded records, kept apart once the table has moved into its grown block.
RunesRecord* sgpLoadedRunes = nullptr;
// Null until DataTablesSetRunesRecord first adds a row past the end. It then has room for
// MAX_RUNES_ROWS records, whatever nSize says.
RunesRecord* sgpGrownRunes = nullptr;

// Each entry ties a column name to a field offset in GemsRecord. Column numbers start at 1 and
// array slots at 0, so weaponmod2min fills aWeapon[1].nMin. The code columns resolve through the
// item and property indexes, so those must be filled before the load. The param columns go through
// a callback, while min and max are plain integers. The "end" entry closes the list.
const DataTableColumn kGemColumns[] = {
    {"name", EXCEL_TYPE_ASCII, 31, offsetof(GemsRecord, szName), nullptr},
    {"letter", EXCEL_TYPE_ASCII, 5, offsetof(GemsRecord, szLetter), nullptr},
    {"code", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(GemsRecord, nItem), ExcelLinkIndex(&T.pItemsCodeIndex)},
    {"nummods", EXCEL_TYPE_BYTE, 0, offsetof(GemsRecord, nNumMods), nullptr},
    {"transform", EXCEL_TYPE_BYTE, 0, offsetof(GemsRecord, nTransform), nullptr},
    {"weaponmod1code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(GemsRecord, aWeapon[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"weaponmod1param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(GemsRecord, aWeapon[0].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"weaponmod1min", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aWeapon[0].nMin), nullptr},
    {"weaponmod1max", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aWeapon[0].nMax), nullptr},
    {"weaponmod2code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(GemsRecord, aWeapon[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"weaponmod2param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(GemsRecord, aWeapon[1].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"weaponmod2min", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aWeapon[1].nMin), nullptr},
    {"weaponmod2max", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aWeapon[1].nMax), nullptr},
    {"weaponmod3code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(GemsRecord, aWeapon[2].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"weaponmod3param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(GemsRecord, aWeapon[2].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"weaponmod3min", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aWeapon[2].nMin), nullptr},
    {"weaponmod3max", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aWeapon[2].nMax), nullptr},
    {"helmmod1code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(GemsRecord, aHelm[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"helmmod1param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(GemsRecord, aHelm[0].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"helmmod1min", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aHelm[0].nMin), nullptr},
    {"helmmod1max", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aHelm[0].nMax), nullptr},
    {"helmmod2code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(GemsRecord, aHelm[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"helmmod2param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(GemsRecord, aHelm[1].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"helmmod2min", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aHelm[1].nMin), nullptr},
    {"helmmod2max", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aHelm[1].nMax), nullptr},
    {"helmmod3code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(GemsRecord, aHelm[2].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"helmmod3param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(GemsRecord, aHelm[2].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"helmmod3min", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aHelm[2].nMin), nullptr},
    {"helmmod3max", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aHelm[2].nMax), nullptr},
    {"shieldmod1code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(GemsRecord, aShield[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"shieldmod1param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(GemsRecord, aShield[0].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"shieldmod1min", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aShield[0].nMin), nullptr},
    {"shieldmod1max", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aShield[0].nMax), nullptr},
    {"shieldmod2code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(GemsRecord, aShield[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"shieldmod2param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(GemsRecord, aShield[1].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"shieldmod2min", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aShield[1].nMin), nullptr},
    {"shieldmod2max", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aShield[1].nMax), nullptr},
    {"shieldmod3code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(GemsRecord, aShield[2].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"shieldmod3param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(GemsRecord, aShield[2].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"shieldmod3min", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aShield[2].nMin), nullptr},
    {"shieldmod3max", EXCEL_TYPE_INT, 0, offsetof(GemsRecord, aShield[2].nMax), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// Same scheme as the gem columns. The itype and etype columns resolve through the item type index
// into words, but the rune columns through the item code index into ints, because they name single
// items. The seven property groups fill aProps[0] to aProps[6], so t1max7 lands in aProps[6].nMax.
const DataTableColumn kRuneColumns[] = {
    {"name", EXCEL_TYPE_ASCII, 63, offsetof(RunesRecord, szName), nullptr},
    {"rune name", EXCEL_TYPE_ASCII, 63, offsetof(RunesRecord, szRuneName), nullptr},
    {"complete", EXCEL_TYPE_BYTE, 0, offsetof(RunesRecord, nComplete), nullptr},
    {"server", EXCEL_TYPE_BYTE, 0, offsetof(RunesRecord, nServer), nullptr},
    {"itype1", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RunesRecord, nIType[0]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RunesRecord, nIType[1]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype3", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RunesRecord, nIType[2]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype4", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RunesRecord, nIType[3]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype5", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RunesRecord, nIType[4]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype6", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RunesRecord, nIType[5]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype1", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RunesRecord, nEType[0]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RunesRecord, nEType[1]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype3", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RunesRecord, nEType[2]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"rune1", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(RunesRecord, nRune[0]), ExcelLinkIndex(&T.pItemsCodeIndex)},
    {"rune2", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(RunesRecord, nRune[1]), ExcelLinkIndex(&T.pItemsCodeIndex)},
    {"rune3", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(RunesRecord, nRune[2]), ExcelLinkIndex(&T.pItemsCodeIndex)},
    {"rune4", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(RunesRecord, nRune[3]), ExcelLinkIndex(&T.pItemsCodeIndex)},
    {"rune5", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(RunesRecord, nRune[4]), ExcelLinkIndex(&T.pItemsCodeIndex)},
    {"rune6", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(RunesRecord, nRune[5]), ExcelLinkIndex(&T.pItemsCodeIndex)},
    {"t1code1", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(RunesRecord, aProps[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"t1param1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(RunesRecord, aProps[0].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"t1min1", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[0].nMin), nullptr},
    {"t1max1", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[0].nMax), nullptr},
    {"t1code2", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(RunesRecord, aProps[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"t1param2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(RunesRecord, aProps[1].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"t1min2", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[1].nMin), nullptr},
    {"t1max2", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[1].nMax), nullptr},
    {"t1code3", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(RunesRecord, aProps[2].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"t1param3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(RunesRecord, aProps[2].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"t1min3", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[2].nMin), nullptr},
    {"t1max3", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[2].nMax), nullptr},
    {"t1code4", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(RunesRecord, aProps[3].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"t1param4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(RunesRecord, aProps[3].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"t1min4", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[3].nMin), nullptr},
    {"t1max4", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[3].nMax), nullptr},
    {"t1code5", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(RunesRecord, aProps[4].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"t1param5", EXCEL_TYPE_CALLBACK_C, 0, offsetof(RunesRecord, aProps[4].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"t1min5", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[4].nMin), nullptr},
    {"t1max5", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[4].nMax), nullptr},
    {"t1code6", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(RunesRecord, aProps[5].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"t1param6", EXCEL_TYPE_CALLBACK_C, 0, offsetof(RunesRecord, aProps[5].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"t1min6", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[5].nMin), nullptr},
    {"t1max6", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[5].nMax), nullptr},
    {"t1code7", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(RunesRecord, aProps[6].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"t1param7", EXCEL_TYPE_CALLBACK_C, 0, offsetof(RunesRecord, aProps[6].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"t1min7", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[6].nMin), nullptr},
    {"t1max7", EXCEL_TYPE_INT, 0, offsetof(RunesRecord, aProps[6].nMax), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

}  // namespace

// Gives each item the row of its gem record, or -1 when it has none. All links are reset first, so
// it can be run again after either table changes. On failure badRow holds the first offending row
// and why the reason; on success badRow is -1 and why is left untouched.
bool DataTablesBuildGemLinks(char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  ItemStatsDataTblDesc* items = DataTablesGetItemStatsTblDesc();
  const ItemModsDataTblDesc<GemsRecord>& g = sgtGemItemModsDataTblDesc;
  // Checked first, so that a refused table changes no item.
  for (i32 r = 0; r < g.nSize; ++r) {
    // Only the upper bound is tested. A negative nItem means the row names no item and is passed
    // over below. With 600 items, 599 is accepted and 600 refused; with no items at all, 0 is
    // refused too.
    if (g.ptItemMods[r].nItem >= items->nSize) {
      *badRow = r;
      std::snprintf(why, whySize, "column code: its item %d lies past the %d items", g.ptItemMods[r].nItem, items->nSize);
      return false;
    }
  }
  // Row 0 is a valid gem row, so "no gem" has to be -1 and not 0.
  for (i32 i = 0; i < items->nSize; ++i) items->ptItemStats[i].nGemoffset = -1;
  // When two rows name the same item the later one wins: if rows 3 and 7 both hold item 40, its
  // nGemoffset ends as 7.
  for (i32 r = 0; r < g.nSize; ++r)
    if (g.ptItemMods[r].nItem >= 0) items->ptItemStats[g.ptItemMods[r].nItem].nGemoffset = r;
  return true;
}

void DataTablesLoadGems(HKARCHIVE archive) {
  ItemModsDataTblDesc<GemsRecord>& g = sgtGemItemModsDataTblDesc;
  g.ptItemMods = static_cast<GemsRecord*>(DataTablesLoadTable(archive, "gems", kGemColumns, &g.nSize, sizeof(GemsRecord)));
  char why[128];
  i32 bad = -1;
  // The buffer is filled only when the check fails, so it is read only on this path.
  if (!DataTablesBuildGemLinks(why, sizeof(why), &bad)) DataTablesFatal("gems", bad, why, __LINE__);
}

// Clearing the descriptor sets the count to 0, so DataTablesGetGemsRecord then answers null for
// any row. The nGemoffset values in the item records are not reset here.
void DataTablesFreeGems() {
  DataTablesFreeRecords(sgtGemItemModsDataTblDesc.ptItemMods);
  sgtGemItemModsDataTblDesc = ItemModsDataTblDesc<GemsRecord>{};
}

ItemModsDataTblDesc<GemsRecord>* DataTablesGetGemsTblDesc() { return &sgtGemItemModsDataTblDesc; }

// Null for a row outside the table, which includes the -1 an item without a gem carries, so
// nGemoffset can be passed in directly as long as the caller tests the result.
GemsRecord* DataTablesGetGemsRecord(i32 row) {
  const ItemModsDataTblDesc<GemsRecord>& g = sgtGemItemModsDataTblDesc;
  if (row < 0 || row >= g.nSize) return nullptr;
  // Reached only when the count is positive but the records are missing. A table that was never
  // loaded has count 0 and has already returned null above.
  if (!g.ptItemMods) ERROR_HALT(__LINE__);
  return &g.ptItemMods[row];
}

// Overwrites the record pointers without releasing what they held, so a reload has to be preceded
// by DataTablesFreeRunes.
void DataTablesLoadRunes(HKARCHIVE archive) {
  ItemModsDataTblDesc<RunesRecord>& d = sgtRunesDataTblDesc;
  d.ptItemMods = static_cast<RunesRecord*>(DataTablesLoadTable(archive, "runes", kRuneColumns, &d.nSize, sizeof(RunesRecord)));
  // Remembers the block as it came from the loader, since ptItemMods may later move to the grown
  // block.
  sgpLoadedRunes = d.ptItemMods;
  for (i32 i = 0; i < d.nSize; ++i) {
    RunesRecord& r = d.ptItemMods[i];
    // One zeroed byte more than a 64-byte name, so the key stays terminated even when the name
    // fills its whole field.
    char key[65] = {};
    std::memcpy(key, r.szName, sizeof(r.szName));
    // An empty name is not looked up and gets string id 0.
    r.wNameStr = key[0] ? StringTableGetStringByKey(key, nullptr) : 0;
  }
}

// Takes ownership of the records: they are later released through DataTablesFreeRecords, so they
// must come from a matching allocation. They must not be the current table's own records, which
// are freed first. No names are looked up here, so wNameStr must already be filled.
void DataTablesAdoptRunes(RunesRecord* records, i32 rows) {
  DataTablesFreeRunes();
  sgtRunesDataTblDesc = {rows, records};
  sgpLoadedRunes = records;
}

void DataTablesFreeRunes() {
  // The two blocks come from different allocators and each goes back to its own. After growth both
  // exist, because growing copies the loaded records and does not free them.
  DataTablesFreeRecords(sgpLoadedRunes);
  if (sgpGrownRunes) MEM_FREE(sgpGrownRunes);
  sgpLoadedRunes = sgpGrownRunes = nullptr;
  sgtRunesDataTblDesc = ItemModsDataTblDesc<RunesRecord>{};
}

ItemModsDataTblDesc<RunesRecord>* DataTablesGetRunesTblDesc() { return &sgtRunesDataTblDesc; }

// Replaces a row in place, or extends the table up to MAX_RUNES_ROWS. The record is copied whole,
// wNameStr included, so the caller may discard its own copy afterwards.
bool DataTablesSetRunesRecord(u16 row, const RunesRecord* record) {
  ItemModsDataTblDesc<RunesRecord>& d = sgtRunesDataTblDesc;
  if (!record) return false;
  if (row >= MAX_RUNES_ROWS) {
    LogPrintf("Rune words: row %u refused, the table holds at most %d rows", row, MAX_RUNES_ROWS);
    return false;
  }
  if (row >= d.nSize) {
    // The block is allocated once at full size, so later additions never move the records. The
    // first one does: record pointers taken before it still point at the old block and no longer
    // show changes to the table.
    if (!sgpGrownRunes) {
      const std::size_t bytes = static_cast<std::size_t>(MAX_RUNES_ROWS) * sizeof(RunesRecord);
      sgpGrownRunes = static_cast<RunesRecord*>(MEM_ALLOC(static_cast<u32>(bytes)));
      std::memset(sgpGrownRunes, 0, bytes);
      // The copy always fits, since nSize is at most row here and row is below MAX_RUNES_ROWS. For
      // example, setting row 105 of a 100-row table copies rows 0 to 99, leaves 100 to 104 zero
      // and makes the count 106.
      if (d.nSize > 0 && d.ptItemMods)
        std::memcpy(sgpGrownRunes, d.ptItemMods, static_cast<std::size_t>(d.nSize) * sizeof(RunesRecord));
      d.ptItemMods = sgpGrownRunes;
    }
    // Rows between the old end and this one are zero already.
    d.nSize = row + 1;
  }
  std::memcpy(&d.ptItemMods[row], record, sizeof(RunesRecord));
  return true;
}
