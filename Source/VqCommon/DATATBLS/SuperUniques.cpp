/*
 * Loads the super uniques, the monster presets and the word tables for random names, then answers
 * lookups on them. Super uniques and presets live in the shared sgtDataTables, the word tables in
 * two file-local arrays indexed by kind. The super unique names have to be loaded before the
 * presets, because the preset callback resolves each Place text against the name indexes that
 * exist at that moment. The loaders of the first two tables run a build step on the fresh rows and
 * stop the load when it fails.
 */
#include "VqCommon/DATATBLS/SuperUniques.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/IndexStandIn.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"

namespace {

DataTables& T = sgtDataTables;

// The links take the address of an index pointer, not its value, so the column arrays can be set
// up before a loader creates the index.
#define SU(name, type, field, link) {name, type, 0, offsetof(SuperUniquesRecord, field), link}
#define SU_INT(name, field) SU(name, EXCEL_TYPE_INT, field, nullptr)
#define SU_BYTE(name, field) SU(name, EXCEL_TYPE_BYTE, field, nullptr)
#define SU_TC(name, field) SU(name, EXCEL_TYPE_NAME_TO_WORD, field, ExcelLinkIndex(&T.pTreasureClassIndex))
const DataTableColumn kSuperUniquesColumns[] = {
    SU("Superunique", EXCEL_TYPE_NAME_KEY_WORD, wSuperUnique, ExcelLinkIndex(&T.pSuperUniquesIndex)),
    SU("Name", EXCEL_TYPE_STRING_KEY, wName, ExcelLinkStringKey(DataTablesGetStringIndex)),
    SU("Class", EXCEL_TYPE_NAME_TO_INT, nClass, ExcelLinkIndex(&T.pMonStatsIndex)),
    SU_INT("hcIdx", nHcIdx),
    SU_INT("Mod1", nMod[0]),
    SU_INT("Mod2", nMod[1]),
    SU_INT("Mod3", nMod[2]),
    SU("MonSound", EXCEL_TYPE_NAME_TO_INT, nMonSound, ExcelLinkIndex(&T.pMonSoundsIndex)),
    SU_INT("MinGrp", nMinGrp),
    SU_INT("MaxGrp", nMaxGrp),
    SU_BYTE("AutoPos", nAutoPos),
    SU_BYTE("EClass", nEClass),
    SU_BYTE("Stacks", nStacks),
    SU_BYTE("Replaceable", nReplaceable),
    SU_BYTE("Utrans", nUTrans[0]),
    SU_BYTE("Utrans(N)", nUTrans[1]),
    SU_BYTE("Utrans(H)", nUTrans[2]),
    SU_TC("TC", wTC[0]),
    SU_TC("TC(N)", wTC[1]),
    SU_TC("TC(H)", wTC[2]),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef SU_TC
#undef SU_BYTE
#undef SU_INT
#undef SU

// Place names the offset of nKind alone, but its callback also fills the two bytes of wRow behind
// it.
const DataTableColumn kMonPresetColumns[] = {
    {"Act", EXCEL_TYPE_BYTE, 0, offsetof(MonPresetRecord, nAct), nullptr},
    {"Place", EXCEL_TYPE_CALLBACK, 0, offsetof(MonPresetRecord, nKind), ExcelLinkColumn(MonPresetPlaceToken)},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

const DataTableColumn kUniqueNameColumns[] = {
    {"Name", EXCEL_TYPE_STRING_KEY, 0, offsetof(UniqueNamePartRecord, wName),
     ExcelLinkStringKey(DataTablesGetStringIndex)},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// Both arrays are indexed by UNIQUENAME_*; a slot owns its records until
// DataTablesFreeUniqueNames.
UniqueNamePartRecord* sUniqueNames[NUM_UNIQUENAME_KINDS];
i32 sUniqueNameCounts[NUM_UNIQUENAME_KINDS];

// The one empty text every caller shares.
const char16_t kEmptyText[1] = {0};

}  // namespace

// ---- superuniques -----------------------------------------------------------------------

bool DataTablesBuildSuperUniqueHcIdx(char* why, u32 whySize) {
  // 0xFFFF marks a number not yet taken. It can't be mistaken for a row, since the loader caps the
  // rows at 512.
  for (u16& entry : T.awSuperUniqueByHcIdx) entry = 0xFFFF;
  for (i32 r = 0; r < T.nNumSuperUniques; ++r) {
    const i32 n = T.ptSuperUniques[r].nHcIdx;
    // The first row with a number keeps it: if rows 3 and 9 both hold 7, entry 7 stays 3. Numbers
    // outside the table, such as -1, are passed over without an error.
    if (n >= 0 && n < NUM_SUPERUNIQUE_HCIDX && T.awSuperUniqueByHcIdx[n] == 0xFFFF)
      T.awSuperUniqueByHcIdx[n] = static_cast<u16>(r);
  }
  // A second pass is needed because a gap shows only after all rows are in; the lowest missing
  // number is the one reported.
  for (i32 n = 0; n < NUM_SUPERUNIQUE_HCIDX; ++n) {
    if (T.awSuperUniqueByHcIdx[n] != 0xFFFF) continue;
    std::snprintf(why, whySize, "column hcIdx: no row has the fixed number %d (every number 0..%d needs one)", n,
                  NUM_SUPERUNIQUE_HCIDX - 1);
    return false;
  }
  return true;
}

void DataTablesLoadSuperUniques(HKARCHIVE archive) {
  // Has to exist before the table is read, since the Superunique key column links to it.
  T.pSuperUniquesIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  // Both objects stay in scope to the end of the function and so span the table load, whose Class
  // and TC columns link to these two indexes.
  IndexStandIn classes(&T.pMonStatsIndex, sgfCompileTxt), treasure(&T.pTreasureClassIndex, sgfCompileTxt);
  T.ptSuperUniques = static_cast<SuperUniquesRecord*>(
      DataTablesLoadTable(archive, "superuniques", kSuperUniquesColumns, &rows, sizeof(SuperUniquesRecord)));
  // With 600 rows the count becomes 512; the rest stay in the block, but the build step and the
  // getter stop at the count.
  T.nNumSuperUniques = rows > MAX_SUPERUNIQUES ? MAX_SUPERUNIQUES : rows;
  DataTablesLogKeyRepeat("superuniques", "Superunique", T.ptSuperUniques, T.nNumSuperUniques,
                         sizeof(SuperUniquesRecord), 0, 2);
  char why[160];
  // The row is -1 because a missing number belongs to no row.
  if (!DataTablesBuildSuperUniqueHcIdx(why, sizeof(why))) DataTablesFatal("superuniques", -1, why, __LINE__);
}

void DataTablesFreeSuperUniques() {
  ExcelIndexFree(T.pSuperUniquesIndex);
  T.pSuperUniquesIndex = nullptr;
  DataTablesFreeRecords(T.ptSuperUniques);
  T.ptSuperUniques = nullptr;
  T.nNumSuperUniques = 0;
  // After a free the entries read 0, which is also a valid row number, so they don't tell whether
  // the table is loaded; the record getter does, by returning null.
  for (u16& entry : T.awSuperUniqueByHcIdx) entry = 0;
}

SuperUniquesRecord* DataTablesGetSuperUniquesRecord(i32 row) {
  if (!T.ptSuperUniques || row < 0 || row >= T.nNumSuperUniques) return nullptr;
  return &T.ptSuperUniques[row];
}

i32 DataTablesGetSuperUniquesCount() { return T.nNumSuperUniques; }

// ---- monpreset --------------------------------------------------------------------------

i32 MonPresetPlaceToken(const char* text, void* record, u32 offset, u32, i32, i32) {
  if (!record) return 0;
  u8* field = static_cast<u8*>(record) + offset;
  // An empty name, or one found in no index, ends up as placement row 0.
  u8 kind = MONPRESET_PLACE;
  i32 row = 0;
  if (text && *text) {
    struct Kind {
      ExcelIndex* index;
      u8 kind;
    };
    // The order settles a name that stands in several indexes: the first hit wins, so a super
    // unique hides a monster of the same name.
    const Kind kinds[] = {{T.pSuperUniquesIndex, MONPRESET_SUPERUNIQUE},
                          {T.pMonStatsIndex, MONPRESET_MONSTER},
                          {T.pMonPlaceIndex, MONPRESET_PLACE}};
    for (const Kind& k : kinds) {
      // An index that isn't loaded is skipped, and the name is tried against the next one.
      if (!k.index) continue;
      i32 hit = ExcelIndexGetIndexFromStr(k.index, text, 0);
      if (hit >= 0) {
        kind = k.kind;
        row = hit;
        break;
      }
    }
  }
  // Writes nKind and then wRow, low byte first: row 300 is stored as 44 and 1. This relies on wRow
  // following nKind directly in the record.
  field[0] = kind;
  field[1] = static_cast<u8>(row);
  field[2] = static_cast<u8>(row >> 8);
  return 0;
}

bool DataTablesSplitMonPreset(i32 rows, char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  // Cleared before the checks, so an empty table or a failed check leaves each act with null and 0
  // and not with the split of an earlier load.
  for (i32 s = 0; s < NUM_MONPRESET_ACTS; ++s) {
    T.aptMonPresetByAct[s] = nullptr;
    T.anMonPresetByAct[s] = 0;
  }
  if (!T.ptMonPreset || rows <= 0) return true;
  i32 previous = 0;
  for (i32 r = 0; r < rows; ++r) {
    const i32 act = T.ptMonPreset[r].nAct;
    // More acts would need more slots, and a row out of order would land in
    // the slot of another act.
    if (act > NUM_MONPRESET_ACTS || act < previous) {
      *badRow = r;
      if (act > NUM_MONPRESET_ACTS)
        std::snprintf(why, whySize, "column Act: its act %d lies above %d", act, NUM_MONPRESET_ACTS);
      else
        std::snprintf(why, whySize, "column Act: its act %d is below the act %d of the row before; the rows stand "
                      "by act, lowest first", act, previous);
      return false;
    }
    previous = act;
  }
  // Slot s stands for act s + 1. The order was checked above, so one forward walk is enough and s
  // can't pass the last slot.
  i32 s = 0;
  T.aptMonPresetByAct[0] = &T.ptMonPreset[0];
  for (i32 r = 0; r < rows; ++r) {
    const i32 act = T.ptMonPreset[r].nAct;
    // Steps through skipped acts as well. Rows with acts 1, 1, 3 give counts 2, 0, 1; the slots of
    // acts 2 and 3 both point at row 2, and the slots of acts 4 and 5 stay null.
    while (act > s + 1) {
      ++s;
      T.aptMonPresetByAct[s] = &T.ptMonPreset[r];
    }
    ++T.anMonPresetByAct[s];
  }
  return true;
}

void DataTablesLoadMonPreset(HKARCHIVE archive) {
  i32 rows = 0;
  T.ptMonPreset = static_cast<MonPresetRecord*>(
      DataTablesLoadTable(archive, "monpreset", kMonPresetColumns, &rows, sizeof(MonPresetRecord)));
  char why[160];
  i32 bad = -1;
  if (!DataTablesSplitMonPreset(rows, why, sizeof(why), &bad)) DataTablesFatal("monpreset", bad, why, __LINE__);
}

void DataTablesFreeMonPreset() {
  DataTablesFreeRecords(T.ptMonPreset);
  T.ptMonPreset = nullptr;
  for (i32 s = 0; s < NUM_MONPRESET_ACTS; ++s) {
    T.aptMonPresetByAct[s] = nullptr;
    T.anMonPresetByAct[s] = 0;
  }
}

MonPresetRecord* DataTablesGetMonPresetsForAct(i32 act, i32* count) {
  if (!count) return nullptr;
  *count = 0;
  // The act counts from 0 here but from 1 in the records, so act 0 gives the rows whose nAct is 1.
  // An act without rows can still return a pointer, so go by the count.
  if (!T.ptMonPreset || act < 0 || act >= NUM_MONPRESET_ACTS) return nullptr;
  *count = T.anMonPresetByAct[act];
  return T.aptMonPresetByAct[act];
}

// Uses the loaded row counts, so both tables must be in before the numbers mean anything. With 700
// monsters and 66 super uniques, row 5 becomes 5 as a monster, 705 as a super unique and 771 as a
// placement name. The row itself isn't checked.
i32 DataTablesGetMonPresetNumber(i32 kind, i32 row) {
  if (kind == MONPRESET_SUPERUNIQUE) return row + T.nNumMonStats;
  if (kind == MONPRESET_PLACE) return row + T.nNumSuperUniques + T.nNumMonStats;
  return row;
}

// ---- unique names -----------------------------------------------------------------------

void DataTablesLoadUniqueNameTable(HKARCHIVE archive, const char* name, i32 kind) {
  if (kind < 0 || kind >= NUM_UNIQUENAME_KINDS) return;
  i32 rows = 0;
  sUniqueNames[kind] = static_cast<UniqueNamePartRecord*>(
      DataTablesLoadTable(archive, name, kUniqueNameColumns, &rows, sizeof(UniqueNamePartRecord)));
  sUniqueNameCounts[kind] = rows;
}

void DataTablesLoadUniqueNames(HKARCHIVE archive) {
  DataTablesLoadUniqueNameTable(archive, "uniquetitle", UNIQUENAME_TITLE);
  DataTablesLoadUniqueNameTable(archive, "uniqueprefix", UNIQUENAME_PREFIX);
  DataTablesLoadUniqueNameTable(archive, "uniquesuffix", UNIQUENAME_SUFFIX);
  DataTablesLoadUniqueNameTable(archive, "uniqueappellation", UNIQUENAME_APPELLATION);
}

void DataTablesFreeUniqueNames() {
  for (i32 k = 0; k < NUM_UNIQUENAME_KINDS; ++k) {
    DataTablesFreeRecords(sUniqueNames[k]);
    sUniqueNames[k] = nullptr;
    sUniqueNameCounts[k] = 0;
  }
}

const UniqueNamePartRecord* DataTablesGetUniqueNameRows(i32 kind, i32* count) {
  const bool ok = kind >= 0 && kind < NUM_UNIQUENAME_KINDS;
  if (count) *count = ok ? sUniqueNameCounts[kind] : 0;
  return ok ? sUniqueNames[kind] : nullptr;
}

const char16_t* DataTablesGetUniqueNamePart(Unit* unit, i32 kind) {
  if (!unit || kind < 0 || kind >= NUM_UNIQUENAME_KINDS) return kEmptyText;
  const i32 count = sUniqueNameCounts[kind];
  // These exits come before the roll, so a table without rows leaves the unit's seed as it was.
  if (!sUniqueNames[kind] || count <= 0) return kEmptyText;
  // The roll is used as a row without a further check and so must lie below count. It happens
  // before the text is looked up, so a row without text still advances the seed.
  const u32 r = SeedRoll(&unit->tSeed, count);
  const u16 id = sUniqueNames[kind][r].wName;
  if (id == 0) return kEmptyText;
  const char16_t* text = StringTableGetString(id);
  // Callers can rely on a pointer that isn't null.
  return text ? text : kEmptyText;
}

// All four wrappers draw from the same unit seed, so changing the order in which a caller asks for
// the parts changes the resulting name.
const char16_t* DataTablesGetUniqueTitle(Unit* unit) { return DataTablesGetUniqueNamePart(unit, UNIQUENAME_TITLE); }
const char16_t* DataTablesGetUniquePrefix(Unit* unit) { return DataTablesGetUniqueNamePart(unit, UNIQUENAME_PREFIX); }
const char16_t* DataTablesGetUniqueSuffix(Unit* unit) { return DataTablesGetUniqueNamePart(unit, UNIQUENAME_SUFFIX); }
const char16_t* DataTablesGetUniqueAppellation(Unit* unit) {
  return DataTablesGetUniqueNamePart(unit, UNIQUENAME_APPELLATION);
}
