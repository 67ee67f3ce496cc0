/*
 * Loads the magic and the rare affix files, joining those of each kind into one array whose rows
 * are then found by a number counted from 1. A load reads each file through a shared column table,
 * copies the parts together in file order, sets section pointers into the result and looks up the
 * name strings. Each kind has one static descriptor that holds its array until the matching free
 * function clears it.
 */
#include "VqCommon/DATATBLS/Affixes.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

// The column tables below pass the addresses of its index pointers, not their values, so they can
// be constants set up before the indexes are filled.
DataTables& T = sgtDataTables;
// Owns one block, through ptItemMods. The suffix, prefix and automagic pointers point into that
// block and are never freed on their own.
MagicItemModsDataTblDesc sgtMagicItemModsDataTblDesc{};
RareItemModsDataTblDesc sgtRareItemModsDataTblDesc{};

// Ties each column to a field by its offset, so fields may move within the record but a change of
// a field's type needs a matching column type. Columns with a link turn a name or code into a
// number through the given index, or hand the cell to a parse function. wNameStr has no column; it
// is filled in after loading. The "end" entry closes the list, so new columns go before it.
const DataTableColumn kMagicColumns[] = {
    {"name", EXCEL_TYPE_ASCII, 31, offsetof(MagicAffixRecord, szName), nullptr},
    {"version", EXCEL_TYPE_SHORT, 0, offsetof(MagicAffixRecord, nVersion), nullptr},
    {"mod1code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(MagicAffixRecord, aMods[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"mod1param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(MagicAffixRecord, aMods[0].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"mod1min", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, aMods[0].nMin), nullptr},
    {"mod1max", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, aMods[0].nMax), nullptr},
    {"mod2code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(MagicAffixRecord, aMods[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"mod2param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(MagicAffixRecord, aMods[1].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"mod2min", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, aMods[1].nMin), nullptr},
    {"mod2max", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, aMods[1].nMax), nullptr},
    {"mod3code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(MagicAffixRecord, aMods[2].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"mod3param", EXCEL_TYPE_CALLBACK_C, 0, offsetof(MagicAffixRecord, aMods[2].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"mod3min", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, aMods[2].nMin), nullptr},
    {"mod3max", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, aMods[2].nMax), nullptr},
    {"spawnable", EXCEL_TYPE_BYTE, 0, offsetof(MagicAffixRecord, nSpawnable), nullptr},
    {"transformcolor", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(MagicAffixRecord, nTransformColor), ExcelLinkIndex(&T.pColorsIndex)},
    {"level", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, nLevel), nullptr},
    {"group", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, nGroup), nullptr},
    {"maxlevel", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, nMaxLevel), nullptr},
    {"rare", EXCEL_TYPE_BYTE, 0, offsetof(MagicAffixRecord, nRare), nullptr},
    {"levelreq", EXCEL_TYPE_BYTE, 0, offsetof(MagicAffixRecord, nLevelReq), nullptr},
    {"classspecific", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(MagicAffixRecord, nClassSpecific), ExcelLinkIndex(&T.pPlayerClassIndex)},
    {"class", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(MagicAffixRecord, nClass), ExcelLinkIndex(&T.pPlayerClassIndex)},
    {"classlevelreq", EXCEL_TYPE_BYTE, 0, offsetof(MagicAffixRecord, nClassLevelReq), nullptr},
    {"itype1", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nIType[0]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nIType[1]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype3", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nIType[2]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype4", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nIType[3]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype5", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nIType[4]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype6", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nIType[5]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype7", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nIType[6]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype1", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nEType[0]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nEType[1]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype3", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nEType[2]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype4", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nEType[3]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype5", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(MagicAffixRecord, nEType[4]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"frequency", EXCEL_TYPE_BYTE, 0, offsetof(MagicAffixRecord, nFrequency), nullptr},
    {"divide", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, nDivide), nullptr},
    {"multiply", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, nMultiply), nullptr},
    {"add", EXCEL_TYPE_INT, 0, offsetof(MagicAffixRecord, nAdd), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// Both rare files share this table. It has four etype columns where the magic one has five, in
// keeping with the size of the record's array.
const DataTableColumn kRareColumns[] = {
    {"version", EXCEL_TYPE_SHORT, 0, offsetof(RareAffixRecord, nVersion), nullptr},
    {"itype1", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nIType[0]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nIType[1]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype3", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nIType[2]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype4", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nIType[3]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype5", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nIType[4]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype6", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nIType[5]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"itype7", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nIType[6]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype1", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nEType[0]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype2", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nEType[1]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype3", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nEType[2]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"etype4", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(RareAffixRecord, nEType[3]), ExcelLinkIndex(&T.pItemTypesIndex)},
    {"name", EXCEL_TYPE_ASCII, 31, offsetof(RareAffixRecord, szName), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// Loads the files into one array in their order; counts[i] gets each one's rows.
template <typename Record>
Record* LoadJoined(HKARCHIVE archive, const char* const* files, i32 n, const DataTableColumn* columns, i32* counts,
                   i32* total) {
  // Room for three files, so n must not be greater than 3.
  Record* parts[3] = {};
  i64 sum = 0;
  for (i32 f = 0; f < n; ++f) {
    parts[f] = static_cast<Record*>(DataTablesLoadTable(archive, files[f], columns, &counts[f], sizeof(Record)));
    sum += counts[f];
  }
  // The sum is kept in 64 bits so that the product cannot wrap before it is tested. Below this
  // limit the byte size fits the u32 cast and the row count fits the i32 total.
  if (sum * static_cast<i64>(sizeof(Record)) > 0x7FFFFFF0) DataTablesFatal(files[0], -1, "its files hold too many rows", __LINE__);
  // Without any rows one byte is still allocated, so a loaded but empty table keeps a pointer to
  // free and can be told from one never loaded.
  Record* all = static_cast<Record*>(MEM_ALLOC(static_cast<u32>(sum ? sum * sizeof(Record) : 1)));
  Record* at = all;
  for (i32 f = 0; f < n; ++f) {
    // A file without rows adds nothing, and its pointer is not handed to memcpy.
    if (counts[f]) std::memcpy(at, parts[f], static_cast<std::size_t>(counts[f]) * sizeof(Record));
    at += counts[f];
    // The part has been copied by now; from here on the joined array holds the only copy of its
    // rows.
    DataTablesFreeRecords(parts[f]);
  }
  *total = static_cast<i32>(sum);
  return all;
}

// The string id of a key held in a fixed field; 0 for none.
u16 NameId(const char* field, std::size_t size) {
  // One byte longer than the most that is copied and zeroed first, so the key ends in a NUL even
  // when the field is filled to its last character.
  char key[33] = {};
  std::memcpy(key, field, size < 32 ? size : 32);
  return key[0] ? StringTableGetStringByKey(key, nullptr) : 0;
}

}  // namespace

void DataTablesLoadMagicAffixes(HKARCHIVE archive) {
  // The order of the files fixes the affix numbers: moving one, or adding one in front, would
  // renumber the rows that follow.
  static const char* const kFiles[] = {"magicsuffix", "magicprefix", "automagic"};
  MagicItemModsDataTblDesc& d = sgtMagicItemModsDataTblDesc;
  i32 counts[3] = {};
  d.ptItemMods = LoadJoined<MagicAffixRecord>(archive, kFiles, 3, kMagicColumns, counts, &d.nSize);
  // With 100, 50 and 20 rows, the suffixes have numbers 1 to 100, the prefixes 101 to 150 and the
  // automagic rows 151 to 170. Each section starts where the rows before it end.
  d.ptSuffixes = d.ptItemMods;
  d.ptPrefixes = d.ptItemMods + counts[0];
  d.ptAutoMagic = d.ptPrefixes + counts[1];
  // The names are looked up once here, so the string table has to be loaded before the affixes.
  for (i32 i = 0; i < d.nSize; ++i)
    d.ptItemMods[i].wNameStr = NameId(d.ptItemMods[i].szName, sizeof(d.ptItemMods[i].szName));
}

// Clearing the descriptor drops the section pointers and the count along with the block, so a
// second call does nothing. Records handed out earlier are invalid afterwards.
void DataTablesFreeMagicAffixes() {
  if (sgtMagicItemModsDataTblDesc.ptItemMods) MEM_FREE(sgtMagicItemModsDataTblDesc.ptItemMods);
  sgtMagicItemModsDataTblDesc = MagicItemModsDataTblDesc{};
}

// Gives the address of the static descriptor, which is never null; before loading and after
// freeing, its pointers are null and its count is 0.
MagicItemModsDataTblDesc* DataTablesGetMagicItemModsTblDesc() { return &sgtMagicItemModsDataTblDesc; }

MagicAffixRecord* DataTablesGetMagicAffixRecord(i32 number) {
  const MagicItemModsDataTblDesc& d = sgtMagicItemModsDataTblDesc;
  // Tested before the number, so asking for any affix, even number 0, halts while the table is not
  // loaded.
  if (!d.ptItemMods) ERROR_HALT(__LINE__);
  // Numbers count from 1 and 0 means no affix. With 170 rows, 170 is the last one and 171 gives
  // null.
  if (number <= 0 || number > d.nSize) return nullptr;
  return &d.ptItemMods[number - 1];
}

void DataTablesLoadRareAffixes(HKARCHIVE archive) {
  static const char* const kFiles[] = {"raresuffix", "rareprefix"};
  RareItemModsDataTblDesc& d = sgtRareItemModsDataTblDesc;
  // Only the first two counts are used; LoadJoined is told of two files and leaves the third at 0.
  i32 counts[3] = {};
  d.ptItemMods = LoadJoined<RareAffixRecord>(archive, kFiles, 2, kRareColumns, counts, &d.nSize);
  d.ptSuffixes = d.ptItemMods;
  // The suffixes come first here too: with 40 suffix rows, number 41 is the first prefix.
  d.ptPrefixes = d.ptItemMods + counts[0];
  for (i32 i = 0; i < d.nSize; ++i)
    d.ptItemMods[i].wNameStr = NameId(d.ptItemMods[i].szName, sizeof(d.ptItemMods[i].szName));
}

// Works like the magic version: the block is released through ptItemMods alone, and the cleared
// descriptor makes a repeated call harmless.
void DataTablesFreeRareAffixes() {
  if (sgtRareItemModsDataTblDesc.ptItemMods) MEM_FREE(sgtRareItemModsDataTblDesc.ptItemMods);
  sgtRareItemModsDataTblDesc = RareItemModsDataTblDesc{};
}

RareItemModsDataTblDesc* DataTablesGetRareItemModsTblDesc() { return &sgtRareItemModsDataTblDesc; }

RareAffixRecord* DataTablesGetRareAffixRecord(i32 number) {
  const RareItemModsDataTblDesc& d = sgtRareItemModsDataTblDesc;
  // Tested before the pointer, unlike in the magic version: while nothing is loaded the count is
  // 0, so every number gives null and not a halt.
  if (number <= 0 || number > d.nSize) return nullptr;
  if (!d.ptItemMods) ERROR_HALT(__LINE__);
  return &d.ptItemMods[number - 1];
}
