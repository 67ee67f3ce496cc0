/*
 * Loads the books table and keeps its rows as they are, and turns the gamble table into a list of
 * item indexes sorted by level. Both results live in file-local descriptors that own their memory
 * until the matching free. The gamble rows are only working space: DataTablesLoadGamble has
 * DataTablesBuildGamble resolve, sort and copy them, then frees them. Each gamble code is looked
 * up among the items, so the items must be loaded first.
 */
#include "VqCommon/DATATBLS/Books.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"

namespace {

DataTables& T = sgtDataTables;
BookItemModsDataTblDesc sgtBookItemModsDataTblDesc{};
GambleDataTblDesc sgtGambleDataTblDesc{};

#define BK(name, type, field, link) {name, type, 0, offsetof(BooksRecord, field), link}
const DataTableColumn kBookColumns[] = {
    BK("name", EXCEL_TYPE_STRING_KEY, wName, ExcelLinkStringKey(DataTablesGetStringIndex)),
    BK("spellicon", EXCEL_TYPE_BYTE, nSpellIcon, nullptr),
    BK("pSpell", EXCEL_TYPE_INT, nPSpell, nullptr),
    BK("scrollskill", EXCEL_TYPE_NAME_TO_INT, nScrollSkill, ExcelLinkIndex(&T.pSkillsIndex)),
    BK("bookskill", EXCEL_TYPE_NAME_TO_INT, nBookSkill, ExcelLinkIndex(&T.pSkillsIndex)),
    BK("basecost", EXCEL_TYPE_INT, nBaseCost, nullptr),
    BK("costpercharge", EXCEL_TYPE_INT, nCostPerCharge, nullptr),
    BK("scrollspellcode", EXCEL_TYPE_CODE, dwScrollSpellCode, nullptr),
    BK("bookspellcode", EXCEL_TYPE_CODE, dwBookSpellCode, nullptr),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef BK

const DataTableColumn kGambleColumns[] = {
    {"code", EXCEL_TYPE_CODE, 0, offsetof(GambleRecord, dwCode), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

}  // namespace

void DataTablesLoadBooks(HKARCHIVE archive) {
  i32 rows = 0;
  sgtBookItemModsDataTblDesc.ptItemMods =
      static_cast<BooksRecord*>(DataTablesLoadTable(archive, "books", kBookColumns, &rows, sizeof(BooksRecord)));
  sgtBookItemModsDataTblDesc.nSize = rows;
}

void DataTablesFreeBooks() {
  DataTablesFreeRecords(sgtBookItemModsDataTblDesc.ptItemMods);
  sgtBookItemModsDataTblDesc = BookItemModsDataTblDesc{};
}

BookItemModsDataTblDesc* DataTablesGetBooksTblDesc() { return &sgtBookItemModsDataTblDesc; }

BooksRecord* DataTablesGetBooksRecord(i32 row) {
  const BookItemModsDataTblDesc& d = sgtBookItemModsDataTblDesc;
  // The range test comes first: before a load nSize is 0, so every row gives null, and the halt is
  // left for a positive count without records.
  if (row < 0 || row >= d.nSize) return nullptr;
  if (!d.ptItemMods) ERROR_HALT(__LINE__);
  return &d.ptItemMods[row];
}

// A level of -1 counts as 4294967295 here and sorts last.
int GambleCompareLevel(const GambleRecord* a, const GambleRecord* b) {
  u32 la = static_cast<u32>(a->nLevel), lb = static_cast<u32>(b->nLevel);
  return la < lb ? -1 : la > lb ? 1 : 0;
}

// Clears the descriptor without freeing an older pnItems, so a rebuild needs DataTablesFreeGamble
// first. nSize is set only once every code has resolved, so a failed build leaves an empty list.
bool DataTablesBuildGamble(GambleRecord* rows, i32 count, char* why, u32 whySize, i32* badRow) {
  GambleDataTblDesc& d = sgtGambleDataTblDesc;
  *badRow = -1;
  d = GambleDataTblDesc{};
  for (i32 r = 0; r < count; ++r) {
    i32 item = DataTablesGetItemsIndexFromCode(rows[r].dwCode);
    const ItemsRecord* record = item >= 0 ? DataTablesGetItemsRecord(item) : nullptr;
    if (!record) {
      *badRow = r;
      // The fifth byte stays 0 and ends the text, as a code may fill all four bytes.
      char code[5] = {};
      std::memcpy(code, &rows[r].dwCode, 4);
      for (char& c : code)
        if (c && (c < 32 || c > 126)) c = '?';
      std::snprintf(why, whySize, "column code: its code \"%s\" names no item", code);
      return false;
    }
    rows[r].nLevel = record->nLevel;
    rows[r].nItem = item;
  }
  // Equal levels keep row order.
  std::stable_sort(rows, rows + count,
                   [](const GambleRecord& a, const GambleRecord& b) { return GambleCompareLevel(&a, &b) < 0; });
  d.nSize = count;
  if (count > 0) {
    d.pnItems = static_cast<i32*>(MEM_ALLOC(static_cast<u32>(count) * 4));
    for (i32 r = 0; r < count; ++r) d.pnItems[r] = rows[r].nItem;
  }
  // With sorted levels 1, 3, 3, 7 the counts are 1 for levels 1 and 2, 3 for levels 3 to 6, and 4
  // from level 7 on. Entry 0 keeps its cleared 0, and items above level 99 are in pnItems but in
  // no count.
  for (i32 level = 1; level < NUM_GAMBLE_LEVELS; ++level) {
    i32 n = 0;
    while (n < count && static_cast<u32>(rows[n].nLevel) <= static_cast<u32>(level)) ++n;
    d.anItemsUpToLevel[level] = n;
  }
  return true;
}

void DataTablesLoadGamble(HKARCHIVE archive) {
  i32 rows = 0;
  // A header row alone, like a twin of no rows, is the empty list.
  GambleRecord* records = static_cast<GambleRecord*>(
      DataTablesLoadTableOrEmpty(archive, "gamble", kGambleColumns, &rows, sizeof(GambleRecord)));
  char why[128];
  i32 bad = -1;
  bool ok = DataTablesBuildGamble(records, rows, why, sizeof(why), &bad);
  // Freed before the verdict is acted on, which works because why holds its own copy of the
  // offending code.
  DataTablesFreeRecords(records);
  if (!ok) DataTablesFatal("gamble", bad, why, __LINE__);
}

void DataTablesFreeGamble() {
  if (sgtGambleDataTblDesc.pnItems) MEM_FREE(sgtGambleDataTblDesc.pnItems);
  sgtGambleDataTblDesc = GambleDataTblDesc{};
}

GambleDataTblDesc* DataTablesGetGambleTblDesc() { return &sgtGambleDataTblDesc; }
