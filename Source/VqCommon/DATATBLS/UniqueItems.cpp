/*
 * Reads the uniqueitems rows into the shared data tables and derives what the text does not carry:
 * row numbers, name string ids and the name index. The loader maps columns to record fields
 * through the column list, stores the rows and their count, then runs the build over them. The
 * build takes its rows from those shared fields alone, so pointer and count have to be set before
 * it runs. A refused build ends in the fatal handler; the free function gives back index and rows
 * and resets the fields for another load.
 */
#include "VqCommon/DATATBLS/UniqueItems.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

// Bound above the column list, whose links take the addresses of index pointers inside the shared
// tables.
DataTables& T = sgtDataTables;

// Maps a column name to a type, a number, a field offset and an optional link. The number is the
// bit for the flag columns ("nolimit" is bit 1, so UNIQUE_NOLIMIT, 0x2) and 31 for text, one less
// than its 32-byte field. Index links hold the address of the index pointer, so the index itself
// may be created after this list. A property takes four columns; one more property needs four more
// lines here, a larger NUM_UNIQUE_PROPS and new size checks. wRow and wNameStr have no column
// because the build fills them.
const DataTableColumn kColumns[] = {
    {"index", EXCEL_TYPE_ASCII, 31, offsetof(UniqueItemsRecord, szIndex), nullptr},
    {"version", EXCEL_TYPE_SHORT, 0, offsetof(UniqueItemsRecord, nVersion), nullptr},
    {"code", EXCEL_TYPE_CODE, 0, offsetof(UniqueItemsRecord, dwCode), nullptr},
    {"enabled", EXCEL_TYPE_BIT, 0, offsetof(UniqueItemsRecord, dwFlags), nullptr},
    {"nolimit", EXCEL_TYPE_BIT, 1, offsetof(UniqueItemsRecord, dwFlags), nullptr},
    {"carry1", EXCEL_TYPE_BIT, 2, offsetof(UniqueItemsRecord, dwFlags), nullptr},
    {"ladder", EXCEL_TYPE_BIT, 3, offsetof(UniqueItemsRecord, dwFlags), nullptr},
    {"rarity", EXCEL_TYPE_SHORT, 0, offsetof(UniqueItemsRecord, nRarity), nullptr},
    {"lvl", EXCEL_TYPE_SHORT, 0, offsetof(UniqueItemsRecord, nLvl), nullptr},
    {"lvl req", EXCEL_TYPE_SHORT, 0, offsetof(UniqueItemsRecord, nLvlReq), nullptr},
    {"chrtransform", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(UniqueItemsRecord, nChrTransform), ExcelLinkIndex(&T.pColorsIndex)},
    {"invtransform", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(UniqueItemsRecord, nInvTransform), ExcelLinkIndex(&T.pColorsIndex)},
    {"flippyfile", EXCEL_TYPE_ASCII, 31, offsetof(UniqueItemsRecord, szFlippyFile), nullptr},
    {"invfile", EXCEL_TYPE_ASCII, 31, offsetof(UniqueItemsRecord, szInvFile), nullptr},
    {"cost mult", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, nCostMult), nullptr},
    {"cost add", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, nCostAdd), nullptr},
    {"dropsound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(UniqueItemsRecord, nDropSound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"usesound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(UniqueItemsRecord, nUseSound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"dropsfxframe", EXCEL_TYPE_BYTE, 0, offsetof(UniqueItemsRecord, nDropSfxFrame), nullptr},
    {"prop1", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[0].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min1", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[0].nMin), nullptr},
    {"max1", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[0].nMax), nullptr},
    {"prop2", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[1].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min2", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[1].nMin), nullptr},
    {"max2", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[1].nMax), nullptr},
    {"prop3", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[2].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[2].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min3", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[2].nMin), nullptr},
    {"max3", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[2].nMax), nullptr},
    {"prop4", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[3].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[3].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min4", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[3].nMin), nullptr},
    {"max4", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[3].nMax), nullptr},
    {"prop5", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[4].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par5", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[4].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min5", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[4].nMin), nullptr},
    {"max5", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[4].nMax), nullptr},
    {"prop6", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[5].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par6", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[5].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min6", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[5].nMin), nullptr},
    {"max6", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[5].nMax), nullptr},
    {"prop7", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[6].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par7", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[6].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min7", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[6].nMin), nullptr},
    {"max7", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[6].nMax), nullptr},
    {"prop8", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[7].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par8", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[7].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min8", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[7].nMin), nullptr},
    {"max8", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[7].nMax), nullptr},
    {"prop9", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[8].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par9", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[8].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min9", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[8].nMin), nullptr},
    {"max9", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[8].nMax), nullptr},
    {"prop10", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[9].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par10", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[9].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min10", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[9].nMin), nullptr},
    {"max10", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[9].nMax), nullptr},
    {"prop11", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[10].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par11", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[10].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min11", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[10].nMin), nullptr},
    {"max11", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[10].nMax), nullptr},
    {"prop12", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(UniqueItemsRecord, aProps[11].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par12", EXCEL_TYPE_CALLBACK_C, 0, offsetof(UniqueItemsRecord, aProps[11].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min12", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[11].nMin), nullptr},
    {"max12", EXCEL_TYPE_INT, 0, offsetof(UniqueItemsRecord, aProps[11].nMax), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

}  // namespace

// Writes the reason only on failure; a table without rows succeeds. Names are added to an index
// that is already there, without emptying it, so the caller leaves either a fresh index or null.
bool DataTablesBuildUniqueItems(char* why, u32 whySize) {
  // The limit itself is refused: 32766 rows pass, 32767 do not. The test comes before any change,
  // so a refusal leaves rows and index as they were. It also keeps row numbers within the signed
  // 16-bit row of a treasure class entry.
  if (T.nNumUniqueItems >= MAX_UNIQUE_ITEMS) {
    std::snprintf(why, whySize, "it holds %d rows, fewer than %d are allowed", T.nNumUniqueItems, MAX_UNIQUE_ITEMS);
    return false;
  }
  // Built from the records, so alike from text and from the twin.
  if (!T.pUniqueItemsIndex) T.pUniqueItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  // Rows with an empty name are added to the index too, so names go in one per row and in row
  // order.
  for (i32 i = 0; i < T.nNumUniqueItems; ++i) {
    UniqueItemsRecord& u = T.ptUniqueItems[i];
    // One byte more than the field: a name that fills all 32 bytes still ends in a zero.
    char name[33] = {};
    std::memcpy(name, u.szIndex, sizeof(u.szIndex));
    // The cast loses nothing, as the highest row the limit lets through is 32765.
    u.wRow = static_cast<u16>(i);
    ExcelIndexAddStr(T.pUniqueItemsIndex, name);
    // An empty name is not looked up and counts as id 0.
    u16 id = name[0] ? StringTableGetStringByKey(name, nullptr) : 0;
    // Id 0 is taken as not found, so a row with a blank name gets 5383.
    u.wNameStr = id ? id : 5383;
  }
  return true;
}

// Overwrites the index and row pointers without freeing them, so a reload has to go through
// DataTablesFreeUniqueItems first.
void DataTablesLoadUniqueItems(HKARCHIVE archive) {
  T.pUniqueItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptUniqueItems = static_cast<UniqueItemsRecord*>(
      DataTablesLoadTable(archive, "uniqueitems", kColumns, &rows, sizeof(UniqueItemsRecord)));
  // Set before the build, which reads the count from the shared tables and not from the local.
  T.nNumUniqueItems = rows;
  char why[96];
  // The longest reason, with a ten-digit count, is 54 characters, so 96 bytes hold it uncut.
  if (!DataTablesBuildUniqueItems(why, sizeof(why))) DataTablesFatal("uniqueitems", -1, why, __LINE__);
}

void DataTablesFreeUniqueItems() {
  ExcelIndexFree(T.pUniqueItemsIndex);
  // Null makes a later build create its own index instead of adding to the freed one.
  T.pUniqueItemsIndex = nullptr;
  DataTablesFreeRecords(T.ptUniqueItems);
  T.ptUniqueItems = nullptr;
  // With the count at 0, a build run after this visits no rows and does not touch the null record
  // pointer.
  T.nNumUniqueItems = 0;
}
