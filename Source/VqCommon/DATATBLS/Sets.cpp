/*
 * Loads the sets and setitems tables into the shared sgtDataTables record and ties each set item
 * to the set it names. Two column lists tell the table loader which text column lands at which
 * record offset, and the build step then fills the fields that no column supplies: row numbers,
 * name string ids, set versions and member lists. Sets must load first, because the "set" column
 * of an item is resolved through the index that the sets table fills. The build needs both tables
 * in memory, and the member lookup reads only what the build wrote. Freeing clears pointers and
 * counts together, so a lookup afterwards gives null.
 */
#include "VqCommon/DATATBLS/Sets.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

// Short alias for the one global table record. The column lists below take addresses of its index
// pointers, not the pointers' values, so they can be built before any index exists; the loader
// reads the pointer when it runs.
DataTables& T = sgtDataTables;

// Bonus columns map to slots by a fixed rule. For "pcodeNa" and "pcodeNb" the slot in aPartial is
// (N - 2) * 2, plus 1 for "b": "pcode4b" gives (4 - 2) * 2 + 1 = 5. For "fcodeN" the slot in aFull
// is N - 1. The "index" column is a name key, so the loader fills T.pSetsIndex from it, and set
// items find their set there. nMembers and adwMembers have no column: DataTablesBuildSets writes
// them. The "end" row closes the list and must stay last.
const DataTableColumn kSetColumns[] = {
    {"index", EXCEL_TYPE_NAME_KEY_WORD, 0, offsetof(SetsRecord, wIndex), ExcelLinkIndex(&T.pSetsIndex)},
    {"name", EXCEL_TYPE_STRING_KEY, 0, offsetof(SetsRecord, wName), ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"version", EXCEL_TYPE_SHORT, 0, offsetof(SetsRecord, nVersion), nullptr},
    {"pcode2a", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aPartial[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"pparam2a", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aPartial[0].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"pmin2a", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[0].nMin), nullptr},
    {"pmax2a", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[0].nMax), nullptr},
    {"pcode2b", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aPartial[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"pparam2b", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aPartial[1].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"pmin2b", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[1].nMin), nullptr},
    {"pmax2b", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[1].nMax), nullptr},
    {"pcode3a", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aPartial[2].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"pparam3a", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aPartial[2].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"pmin3a", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[2].nMin), nullptr},
    {"pmax3a", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[2].nMax), nullptr},
    {"pcode3b", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aPartial[3].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"pparam3b", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aPartial[3].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"pmin3b", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[3].nMin), nullptr},
    {"pmax3b", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[3].nMax), nullptr},
    {"pcode4a", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aPartial[4].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"pparam4a", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aPartial[4].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"pmin4a", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[4].nMin), nullptr},
    {"pmax4a", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[4].nMax), nullptr},
    {"pcode4b", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aPartial[5].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"pparam4b", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aPartial[5].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"pmin4b", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[5].nMin), nullptr},
    {"pmax4b", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[5].nMax), nullptr},
    {"pcode5a", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aPartial[6].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"pparam5a", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aPartial[6].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"pmin5a", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[6].nMin), nullptr},
    {"pmax5a", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[6].nMax), nullptr},
    {"pcode5b", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aPartial[7].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"pparam5b", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aPartial[7].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"pmin5b", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[7].nMin), nullptr},
    {"pmax5b", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aPartial[7].nMax), nullptr},
    {"fcode1", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aFull[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"fparam1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aFull[0].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"fmin1", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[0].nMin), nullptr},
    {"fmax1", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[0].nMax), nullptr},
    {"fcode2", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aFull[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"fparam2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aFull[1].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"fmin2", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[1].nMin), nullptr},
    {"fmax2", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[1].nMax), nullptr},
    {"fcode3", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aFull[2].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"fparam3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aFull[2].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"fmin3", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[2].nMin), nullptr},
    {"fmax3", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[2].nMax), nullptr},
    {"fcode4", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aFull[3].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"fparam4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aFull[3].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"fmin4", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[3].nMin), nullptr},
    {"fmax4", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[3].nMax), nullptr},
    {"fcode5", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aFull[4].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"fparam5", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aFull[4].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"fmin5", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[4].nMin), nullptr},
    {"fmax5", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[4].nMax), nullptr},
    {"fcode6", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aFull[5].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"fparam6", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aFull[5].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"fmin6", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[5].nMin), nullptr},
    {"fmax6", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[5].nMax), nullptr},
    {"fcode7", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aFull[6].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"fparam7", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aFull[6].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"fmin7", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[6].nMin), nullptr},
    {"fmax7", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[6].nMax), nullptr},
    {"fcode8", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetsRecord, aFull[7].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"fparam8", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetsRecord, aFull[7].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"fmin8", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[7].nMin), nullptr},
    {"fmax8", EXCEL_TYPE_INT, 0, offsetof(SetsRecord, aFull[7].nMax), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// Here "index" is plain text and not a name key, so loading does not fill T.pSetItemsIndex;
// DataTablesBuildSets adds the names itself. "propN" goes to aProps[N - 1], while "apropNa" and
// "apropNb" go to aAdded[(N - 1) * 2] and the slot after it: "aprop3b" gives (3 - 1) * 2 + 1 = 5.
// The "set" column looks names up in T.pSetsIndex, and the color, sound and property columns use
// indexes that other loads must have filled before this one. wRow, nSetVersion, wNameStr and
// wSetPosition have no column and come from the build.
const DataTableColumn kSetItemColumns[] = {
    {"index", EXCEL_TYPE_ASCII, 31, offsetof(SetItemsRecord, szIndex), nullptr},
    {"item", EXCEL_TYPE_CODE, 0, offsetof(SetItemsRecord, dwItem), nullptr},
    {"set", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SetItemsRecord, nSet), ExcelLinkIndex(&T.pSetsIndex)},
    {"lvl", EXCEL_TYPE_SHORT, 0, offsetof(SetItemsRecord, nLvl), nullptr},
    {"lvl req", EXCEL_TYPE_SHORT, 0, offsetof(SetItemsRecord, nLvlReq), nullptr},
    {"rarity", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, nRarity), nullptr},
    {"cost mult", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, nCostMult), nullptr},
    {"cost add", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, nCostAdd), nullptr},
    {"chrtransform", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SetItemsRecord, nChrTransform), ExcelLinkIndex(&T.pColorsIndex)},
    {"invtransform", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(SetItemsRecord, nInvTransform), ExcelLinkIndex(&T.pColorsIndex)},
    {"flippyfile", EXCEL_TYPE_ASCII, 31, offsetof(SetItemsRecord, szFlippyFile), nullptr},
    {"invfile", EXCEL_TYPE_ASCII, 31, offsetof(SetItemsRecord, szInvFile), nullptr},
    {"dropsound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SetItemsRecord, nDropSound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"usesound", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(SetItemsRecord, nUseSound), ExcelLinkIndex(&T.pSoundsIndex)},
    {"dropsfxframe", EXCEL_TYPE_BYTE, 0, offsetof(SetItemsRecord, nDropSfxFrame), nullptr},
    {"add func", EXCEL_TYPE_BYTE, 0, offsetof(SetItemsRecord, nAddFunc), nullptr},
    {"prop1", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aProps[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par1", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aProps[0].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min1", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[0].nMin), nullptr},
    {"max1", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[0].nMax), nullptr},
    {"prop2", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aProps[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par2", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aProps[1].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min2", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[1].nMin), nullptr},
    {"max2", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[1].nMax), nullptr},
    {"prop3", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aProps[2].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par3", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aProps[2].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min3", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[2].nMin), nullptr},
    {"max3", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[2].nMax), nullptr},
    {"prop4", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aProps[3].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par4", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aProps[3].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min4", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[3].nMin), nullptr},
    {"max4", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[3].nMax), nullptr},
    {"prop5", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aProps[4].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par5", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aProps[4].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min5", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[4].nMin), nullptr},
    {"max5", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[4].nMax), nullptr},
    {"prop6", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aProps[5].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par6", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aProps[5].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min6", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[5].nMin), nullptr},
    {"max6", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[5].nMax), nullptr},
    {"prop7", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aProps[6].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par7", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aProps[6].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min7", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[6].nMin), nullptr},
    {"max7", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[6].nMax), nullptr},
    {"prop8", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aProps[7].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par8", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aProps[7].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min8", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[7].nMin), nullptr},
    {"max8", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[7].nMax), nullptr},
    {"prop9", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aProps[8].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"par9", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aProps[8].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"min9", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[8].nMin), nullptr},
    {"max9", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aProps[8].nMax), nullptr},
    {"aprop1a", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aAdded[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"apar1a", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aAdded[0].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"amin1a", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[0].nMin), nullptr},
    {"amax1a", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[0].nMax), nullptr},
    {"aprop1b", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aAdded[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"apar1b", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aAdded[1].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"amin1b", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[1].nMin), nullptr},
    {"amax1b", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[1].nMax), nullptr},
    {"aprop2a", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aAdded[2].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"apar2a", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aAdded[2].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"amin2a", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[2].nMin), nullptr},
    {"amax2a", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[2].nMax), nullptr},
    {"aprop2b", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aAdded[3].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"apar2b", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aAdded[3].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"amin2b", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[3].nMin), nullptr},
    {"amax2b", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[3].nMax), nullptr},
    {"aprop3a", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aAdded[4].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"apar3a", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aAdded[4].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"amin3a", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[4].nMin), nullptr},
    {"amax3a", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[4].nMax), nullptr},
    {"aprop3b", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aAdded[5].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"apar3b", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aAdded[5].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"amin3b", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[5].nMin), nullptr},
    {"amax3b", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[5].nMax), nullptr},
    {"aprop4a", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aAdded[6].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"apar4a", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aAdded[6].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"amin4a", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[6].nMin), nullptr},
    {"amax4a", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[6].nMax), nullptr},
    {"aprop4b", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aAdded[7].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"apar4b", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aAdded[7].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"amin4b", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[7].nMin), nullptr},
    {"amax4b", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[7].nMax), nullptr},
    {"aprop5a", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aAdded[8].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"apar5a", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aAdded[8].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"amin5a", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[8].nMin), nullptr},
    {"amax5a", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[8].nMax), nullptr},
    {"aprop5b", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(SetItemsRecord, aAdded[9].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"apar5b", EXCEL_TYPE_CALLBACK_C, 0, offsetof(SetItemsRecord, aAdded[9].nParam), ExcelLinkColumn(DataTablesParsePropertyParam)},
    {"amin5b", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[9].nMin), nullptr},
    {"amax5b", EXCEL_TYPE_INT, 0, offsetof(SetItemsRecord, aAdded[9].nMax), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

}  // namespace

// Works in three steps: refuse oversized tables, clear the member lists of all sets, then walk the
// items once and append each to its set. Members therefore stand in setitems row order. On failure
// nothing has been changed in the records, and the table name and reason are written for the
// caller; on success neither output is touched.
bool DataTablesBuildSets(const char** table, char* why, u32 whySize) {
  // Both sizes are tested before any record is written, so a setitems table that is too long
  // cannot leave the sets half linked. When both are too long, "sets" is the one reported.
  for (const auto& [name, rows] : {std::pair<const char*, i32>{"sets", T.nNumSets}, {"setitems", T.nNumSetItems}}) {
    // The limit itself is refused: 32766 rows pass and 32767 do not. That keeps every row number
    // within the positive range of a 16-bit field, which the i16 nSet and the u16 wRow both depend
    // on.
    if (rows >= MAX_SETS) {
      *table = name;
      // The text is cut to whySize by snprintf, so a short buffer loses the tail of the message
      // but stays terminated.
      std::snprintf(why, whySize, "it holds %d rows, fewer than %d are allowed", rows, MAX_SETS);
      return false;
    }
  }
  // Links start clean whatever a twin holds there.
  for (i32 s = 0; s < T.nNumSets; ++s) {
    // The count must be zero before the item loop, since that loop uses it as the append position.
    // A count left from loaded data would push the new members behind old ones or make the set
    // look full.
    T.ptSets[s].nMembers = 0;
    // Slots past the count end up as 0, which is also a valid setitems row. Only nMembers tells a
    // used slot from an empty one.
    std::memset(T.ptSets[s].adwMembers, 0, sizeof(T.ptSets[s].adwMembers));
  }
  // The load creates this index before it calls the build, so this branch serves a build run on
  // rows that came without DataTablesLoadSets.
  if (!T.pSetItemsIndex) T.pSetItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  // One pass in row order does everything for an item: number it, index its name, find its string
  // and link it. Any item may leave early at one of the two "continue" lines below, so work that
  // every item needs has to stay above them.
  for (i32 i = 0; i < T.nNumSetItems; ++i) {
    SetItemsRecord& r = T.ptSetItems[i];
    // One byte longer than szIndex and zeroed, so the copy is terminated even when the name fills
    // all 32 bytes of the field. The index and the string lookup both take a C string and could
    // read into the next field if given szIndex directly.
    char name[33] = {};
    std::memcpy(name, r.szIndex, sizeof(r.szIndex));
    // The cast loses nothing, because the size test above keeps i below 32767.
    r.wRow = static_cast<u16>(i);
    // Done for each row, including one with an empty name, so the index receives exactly one add
    // per row and in row order.
    ExcelIndexAddStr(T.pSetItemsIndex, name);
    // An empty name skips the lookup and takes 0, the same value the next line treats as not
    // found. The string tables must be ready before the build runs, as the id is resolved here
    // once and stored.
    u16 id = name[0] ? StringTableGetStringByKey(name, nullptr) : 0;
    // A zero id is never stored: an item with an empty or unknown name gets string 5383 instead,
    // so wNameStr can be used without a test for zero.
    r.wNameStr = id ? id : 5383;
    // Defaults for an item that ends up unlinked. They are written before the checks so that
    // values from the loaded row cannot survive when the loop moves on. A position of 0 alone does
    // not prove a link, because the first member of a set also has 0.
    r.nSetVersion = 0;
    r.wSetPosition = 0;
    // An item without a set has -1 here and is left out. The upper bound covers a number past the
    // end of the sets table, which would index outside T.ptSets.
    if (r.nSet < 0 || r.nSet >= T.nNumSets) continue;
    SetsRecord& set = T.ptSets[r.nSet];
    // A set takes six members. A seventh item naming the same set keeps its nSet but gets no slot,
    // and its version and position stay 0, so nSet alone does not show that the item is linked.
    if (set.nMembers >= NUM_SET_MEMBERS) continue;
    // Copied from the set so that an item's set version can be read without going through the sets
    // table.
    r.nSetVersion = set.nVersion;
    // Must be taken before the count goes up on the next line. If a set already has two members,
    // the next item gets position 2, is stored in adwMembers[2], and the count becomes 3. Position
    // and slot always agree this way.
    r.wSetPosition = static_cast<u16>(set.nMembers);
    set.adwMembers[set.nMembers++] = static_cast<u32>(i);
  }
  return true;
}

// Order matters throughout: the sets index exists before the sets table is read, the sets table is
// read before the items that name its rows, and both are read before the build links them.
void DataTablesLoadSets(HKARCHIVE archive) {
  // Created ahead of the load, as the "index" column of kSetColumns refers to this pointer and the
  // loader fills the index through it.
  T.pSetsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  T.ptSets = static_cast<SetsRecord*>(DataTablesLoadTable(archive, "sets", kSetColumns, &T.nNumSets, sizeof(SetsRecord)));
  // The last two arguments describe the key within a record: offset 0 and 2 bytes wide, which is
  // wIndex.
  DataTablesLogKeyRepeat("sets", "index", T.ptSets, T.nNumSets, sizeof(SetsRecord), 0, 2);
  // Left empty by the table load that follows; the build adds the names. Creating it here also
  // means the build does not have to create one.
  T.pSetItemsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  T.ptSetItems = static_cast<SetItemsRecord*>(
      DataTablesLoadTable(archive, "setitems", kSetItemColumns, &T.nNumSetItems, sizeof(SetItemsRecord)));
  // A starting value only: the build replaces it with the name of the table that failed.
  const char* table = "sets";
  char why[96];
  // The row is given as -1 because the failure concerns the size of a whole table and not one
  // record.
  if (!DataTablesBuildSets(&table, why, sizeof(why))) DataTablesFatal(table, -1, why, __LINE__);
}

// Releases both indexes, then both record arrays, and resets the shared fields so that a later
// load starts from an empty state. Any SetItemsRecord pointer handed out by DataTablesGetSetMember
// is invalid after this.
void DataTablesFreeSets() {
  ExcelIndexFree(T.pSetsIndex);
  ExcelIndexFree(T.pSetItemsIndex);
  T.pSetsIndex = T.pSetItemsIndex = nullptr;
  DataTablesFreeRecords(T.ptSets);
  DataTablesFreeRecords(T.ptSetItems);
  T.ptSets = nullptr;
  T.ptSetItems = nullptr;
  // With the counts at 0, loops over sets or items do nothing, and the range tests in
  // DataTablesGetSetMember refuse every number.
  T.nNumSets = T.nNumSetItems = 0;
}

// Turns a set number and a position into a record through the row list that the build stored. The
// result points into the shared table and is not a copy, so the caller must not free it.
SetItemsRecord* DataTablesGetSetMember(i32 set, i32 member) {
  if (!T.ptSets || !T.ptSetItems || set < 0 || set >= T.nNumSets) return nullptr;
  const SetsRecord& s = T.ptSets[set];
  // The count is the real limit; the second test keeps the read inside the six-slot array even if
  // nMembers held a larger number, for instance before the build has reset it.
  if (member < 0 || member >= s.nMembers || member >= NUM_SET_MEMBERS) return nullptr;
  u32 row = s.adwMembers[member];
  // The stored row is checked against the current table as well, and the comparison is unsigned,
  // as the row is. With 100 set items, row 99 is returned and row 100 gives null.
  return row < static_cast<u32>(T.nNumSetItems) ? &T.ptSetItems[row] : nullptr;
}
