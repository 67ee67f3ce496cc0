/*
 * Loads, frees and lists the code lists by walking one table, kLists, whose rows hold the
 * addresses of the sgtDataTables fields for each list's records, index and, for some, row count.
 * LoadList fills those fields and DataTablesFreeCodeLists resets them through the same rows, so a
 * new list needs only its row there.
 */
#include "VqCommon/DATATBLS/CodeLists.h"

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

DataTables& T = sgtDataTables;

// In load order: compcode first, as it is the one list normal start-up needs.
const CodeListInfo kLists[] = {
    {"compcode", "code", false, true, &T.ptCompCode, nullptr, &T.pCompCodeIndex, &T.nNumCompCode},
    {"playerclass", "code", false, false, &T.ptPlayerClass, nullptr, &T.pPlayerClassIndex, nullptr},
    {"bodylocs", "code", false, false, &T.ptBodyLocs, nullptr, &T.pBodyLocsIndex, nullptr},
    {"storepage", "code", false, false, &T.ptStorePage, nullptr, &T.pStorePageIndex, nullptr},
    {"elemtypes", "code", false, false, &T.ptElemTypes, nullptr, &T.pElemTypesIndex, nullptr},
    {"hitclass", "code", false, false, &T.ptHitClass, nullptr, &T.pHitClassIndex, nullptr},
    {"colors", "code", false, false, &T.ptColors, nullptr, &T.pColorsIndex, nullptr},
    {"hiredesc", "code", false, false, &T.ptHireDesc, nullptr, &T.pHireDescIndex, nullptr},
    {"monmode", "code", false, false, &T.ptMonMode, nullptr, &T.pMonModeIndex, nullptr},
    {"plrmode", "code", false, false, &T.ptPlrMode, nullptr, &T.pPlrModeIndex, nullptr},
    {"monai", "AI", true, false, nullptr, &T.ptMonAi, &T.pMonAiIndex, &T.nNumMonAi},
    {"monplace", "code", true, false, nullptr, &T.ptMonPlace, &T.pMonPlaceIndex, &T.nNumMonPlace},
    {"skillcalc", "code", false, false, &T.ptSkillCalc, nullptr, &T.pSkillCalcIndex, nullptr},
    {"misscalc", "code", false, false, &T.ptMissCalc, nullptr, &T.pMissCalcIndex, nullptr},
    {"skills", "skill", true, false, nullptr, &T.ptSkillNameList, &T.pSkillNameListIndex, nullptr},
    {"events", "event", true, false, nullptr, &T.ptEvents, &T.pEventsIndex, nullptr},
};

// The index is created first, because the key column links to it while the table loads.
void LoadList(HKARCHIVE archive, const CodeListInfo& list) {
  *list.index = ExcelIndexCreate(__FILE__, __LINE__);
  const DataTableColumn columns[] = {
      {list.column, list.names ? EXCEL_TYPE_NAME_KEY_WORD : EXCEL_TYPE_CODE_KEY, 0, 0, ExcelLinkIndex(list.index)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  i32 rows = 0;
  // A record is nothing but its key at offset 0: 2 bytes for a name list, 4 for a code list.
  void* records = DataTablesLoadTable(archive, list.file, columns, &rows, list.names ? 2 : 4);
  // The names flag must agree with the pointers of the row: monai has names set and codes null, so
  // its records go through values.
  if (list.names)
    *list.values = static_cast<u16*>(records);
  else
    *list.codes = static_cast<u32*>(records);
  if (list.count) *list.count = rows;
}

}  // namespace

const CodeListInfo* DataTablesGetCodeLists(i32* n) {
  if (n) *n = static_cast<i32>(sizeof(kLists) / sizeof(kLists[0]));
  return kLists;
}

void DataTablesLoadCodeLists(HKARCHIVE archive) {
  for (const CodeListInfo& list : kLists) {
    // This returns instead of skipping, so lists marked always must stand before all others in
    // kLists; one placed after playerclass would not load in normal start-up.
    if (!list.always && !sgfCompileTxt) return;
    LoadList(archive, list);
  }
}

void DataTablesFreeCodeLists() {
  // Lists that were never loaded are null and skipped.
  for (const CodeListInfo& list : kLists) {
    // Exactly one of codes and values is set in each row, so a null codes means values is usable.
    if (list.codes) {
      DataTablesFreeRecords(*list.codes);
      *list.codes = nullptr;
    } else {
      DataTablesFreeRecords(*list.values);
      *list.values = nullptr;
    }
    ExcelIndexFree(*list.index);
    *list.index = nullptr;
    if (list.count) *list.count = 0;
  }
}

u32 DataTablesGetCompCode(i32 index) {
  // A freed or never loaded list also gives 0.
  if (!T.ptCompCode || index < 0 || index >= T.nNumCompCode) return 0;
  return T.ptCompCode[index];
}
