/*
 * Loads montype, monprop, monumod and monequip into the shared sgtDataTables and frees them again.
 * After montype is read, its equivalence columns are worked out into a bit matrix, so that
 * DataTablesMonTypeIsA needs a single bit where MonTypeIsA walks the rows. After monequip is read,
 * its rows are linked to the monster classes and checked against the items, so monstats and the
 * items must be available by then.
 */
#include "VqCommon/DATATBLS/MonTypes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/IndexStandIn.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"

namespace {

DataTables& T = sgtDataTables;

#define MT(name, type, field, link) {name, type, 0, offsetof(MonTypeRecord, field), link}
#define MT_TYPE(name, field) MT(name, EXCEL_TYPE_NAME_TO_WORD, field, ExcelLinkIndex(&T.pMonTypeIndex))
#define MT_STRING(name, field) MT(name, EXCEL_TYPE_STRING_KEY, field, ExcelLinkStringKey(DataTablesGetStringIndex))
// The equivalence columns link to the same index that "type" fills, so a type's parents are rows
// of this very table.
const DataTableColumn kMonTypeColumns[] = {
    MT("type", EXCEL_TYPE_NAME_KEY_WORD, wType, ExcelLinkIndex(&T.pMonTypeIndex)),
    MT_TYPE("equiv1", wEquiv[0]),
    MT_TYPE("equiv2", wEquiv[1]),
    MT_TYPE("equiv3", wEquiv[2]),
    MT_STRING("strsing", wStrSing),
    MT_STRING("strplur", wStrPlur),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef MT_STRING
#undef MT_TYPE
#undef MT

// The 18 slots of monprop: "prop1".."prop6", then with " (N)" and " (H)".
struct MonPropColumns {
  // There are 3 * 6 * 5 = 90 generated names, and the columns add "Id" and "end" for 92. The
  // columns point at the names inside this object, so a copy would still refer to the names of the
  // object it came from.
  char names[NUM_MONPROP_DIFFICULTIES * NUM_MONPROP_SLOTS * 5][16];
  DataTableColumn columns[NUM_MONPROP_DIFFICULTIES * NUM_MONPROP_SLOTS * 5 + 2];
  // Generates the columns by difficulty, then slot, then part. For d = 1 and s = 2 the names end
  // in "3 (N)" and the values go to slot 1 * 6 + 2 = 8.
  MonPropColumns() {
    i32 n = 0;
    columns[n++] = {"Id", EXCEL_TYPE_NAME_KEY_INT, 0, offsetof(MonPropRecord, nId), ExcelLinkIndex(&T.pMonPropIndex)};
    const char* suffix[NUM_MONPROP_DIFFICULTIES] = {"", " (N)", " (H)"};
    i32 name = 0;
    for (i32 d = 0; d < NUM_MONPROP_DIFFICULTIES; ++d) {
      for (i32 s = 0; s < NUM_MONPROP_SLOTS; ++s) {
        // Four of the five parts lie inside this slot; "chance" has its own byte array in the
        // record and uses the same slot number there.
        const u32 slot = static_cast<u32>(offsetof(MonPropRecord, aSlots) + sizeof(MonPropRecord::Slot) *
                                                                                 (d * NUM_MONPROP_SLOTS + s));
        struct Part {
          const char* stem;
          u32 type;
          u32 offset;
          void* link;
        } parts[5] = {
            {"prop", EXCEL_TYPE_NAME_TO_INT, slot + static_cast<u32>(offsetof(MonPropRecord::Slot, nProp)),
             ExcelLinkIndex(&T.pPropertiesIndex)},
            {"par", EXCEL_TYPE_INT, slot + static_cast<u32>(offsetof(MonPropRecord::Slot, nPar)), nullptr},
            {"min", EXCEL_TYPE_INT, slot + static_cast<u32>(offsetof(MonPropRecord::Slot, nMin)), nullptr},
            {"max", EXCEL_TYPE_INT, slot + static_cast<u32>(offsetof(MonPropRecord::Slot, nMax)), nullptr},
            {"chance", EXCEL_TYPE_BYTE,
             static_cast<u32>(offsetof(MonPropRecord, nChance) + d * NUM_MONPROP_SLOTS + s), nullptr},
        };
        for (const Part& p : parts) {
          // Slots count from 0 here and from 1 in the column names. The longest name, such as
          // "chance6 (N)", has 11 characters and fits the 16.
          std::snprintf(names[name], sizeof(names[name]), "%s%d%s", p.stem, s + 1, suffix[d]);
          columns[n++] = {names[name++], p.type, 0, p.offset, p.link};
        }
      }
    }
    // By now n is 91, the last place of the array.
    columns[n] = {"end", EXCEL_TYPE_END, 0, 0, nullptr};
  }
};
// Built once during static initialisation. The constructor takes only the addresses of the index
// pointers, so the indexes themselves can be created later by the load functions.
const MonPropColumns kMonProp;

#define MU(name, type, field, link) {name, type, 0, offsetof(MonUModRecord, field), link}
#define MU_BYTE(name, field) MU(name, EXCEL_TYPE_BYTE, field, nullptr)
#define MU_SHORT(name, field) MU(name, EXCEL_TYPE_SHORT, field, nullptr)
// The two "exclude" columns name montype rows, so the montype index must be filled before these
// names are resolved.
const DataTableColumn kMonUModColumns[] = {
    MU("uniquemod", EXCEL_TYPE_NAME_KEY_WORD, wUniqueMod, ExcelLinkIndex(&T.pMonUModIndex)),
    MU_SHORT("version", nVersion),
    MU_BYTE("enabled", nEnabled),
    MU_BYTE("xfer", nXfer),
    MU_BYTE("champion", nChampion),
    MU_BYTE("fpick", nFPick),
    MU("exclude1", EXCEL_TYPE_NAME_TO_WORD, wExclude[0], ExcelLinkIndex(&T.pMonTypeIndex)),
    MU("exclude2", EXCEL_TYPE_NAME_TO_WORD, wExclude[1], ExcelLinkIndex(&T.pMonTypeIndex)),
    MU_SHORT("cpick", nCPick[0]),
    MU_SHORT("cpick (N)", nCPick[1]),
    MU_SHORT("cpick (H)", nCPick[2]),
    MU_SHORT("upick", nUPick[0]),
    MU_SHORT("upick (N)", nUPick[1]),
    MU_SHORT("upick (H)", nUPick[2]),
    MU("constants", EXCEL_TYPE_INT, nConstants, nullptr),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef MU_SHORT
#undef MU_BYTE
#undef MU

#define ME(name, type, field, link) {name, type, 0, offsetof(MonEquipRecord, field), link}
#define ME_LOC(name, field) ME(name, EXCEL_TYPE_CODE_TO_BYTE, field, ExcelLinkIndex(&T.pBodyLocsIndex))
// Items stay as plain codes here, with no link; DataTablesLinkMonEquip checks them once the rows
// are loaded.
const DataTableColumn kMonEquipColumns[] = {
    ME("monster", EXCEL_TYPE_NAME_TO_WORD, wMonster, ExcelLinkIndex(&T.pMonStatsIndex)),
    ME("level", EXCEL_TYPE_SHORT, nLevel, nullptr),
    ME("oninit", EXCEL_TYPE_BYTE, nOnInit, nullptr),
    ME("item1", EXCEL_TYPE_CODE, dwItem[0], nullptr),
    ME("item2", EXCEL_TYPE_CODE, dwItem[1], nullptr),
    ME("item3", EXCEL_TYPE_CODE, dwItem[2], nullptr),
    ME_LOC("loc1", nLoc[0]),
    ME_LOC("loc2", nLoc[1]),
    ME_LOC("loc3", nLoc[2]),
    ME("mod1", EXCEL_TYPE_BYTE, nMod[0], nullptr),
    ME("mod2", EXCEL_TYPE_BYTE, nMod[1], nullptr),
    ME("mod3", EXCEL_TYPE_BYTE, nMod[2], nullptr),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef ME_LOC
#undef ME

// Stored equivalences are unsigned 16-bit rows; the walk reads them signed,
// so that "none" (0xFFFF) is -1 and is skipped.
i32 MonTypeEquiv(i32 row, i32 k) { return static_cast<i16>(T.ptMonType[row].wEquiv[k]); }

// Built anew for each use, so it carries the current row count. The 3 must equal the number of
// wEquiv entries.
TypeEquivTable MonTypeTable() { return {T.nNumMonType, 3, MonTypeEquiv, 0}; }

}  // namespace

// ---- montype ----------------------------------------------------------------------------

i32 MonTypeIsA(i32 a, i32 b) {
  // MonTypeEquiv reads the rows without a test, so the walk must not start while the table is
  // missing.
  if (!T.ptMonType) return 0;
  return DataTablesTypeWalk(MonTypeTable(), a, b);
}

bool DataTablesMonTypeIsA(i32 a, i32 b) {
  // Relies on the matrix from DataTablesBuildMonTypeEquiv, so it does not see later changes to the
  // rows until that is run again.
  return DataTablesTypeMatrixBit(T.pdwMonTypeEquiv, T.nMonTypeEquivWords, T.nNumMonType, a, b);
}

bool DataTablesBuildMonTypeEquiv(char* why, u32 whySize, i32* badRow) {
  // The old pointer is dropped, not released, so an earlier matrix must have gone through
  // DataTablesFreeMonType first.
  T.pdwMonTypeEquiv = nullptr;
  T.nMonTypeEquivWords = 0;
  return DataTablesBuildTypeMatrix(MonTypeTable(), &T.pdwMonTypeEquiv, &T.nMonTypeEquivWords, why, whySize, badRow);
}

void DataTablesLoadMonType(HKARCHIVE archive) {
  T.pMonTypeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptMonType = static_cast<MonTypeRecord*>(
      DataTablesLoadTable(archive, "montype", kMonTypeColumns, &rows, sizeof(MonTypeRecord)));
  // The rows and their count must both be stored before the matrix is built, because MonTypeTable
  // reads them from T.
  T.nNumMonType = rows;
  DataTablesLogKeyRepeat("montype", "type", T.ptMonType, rows, sizeof(MonTypeRecord), 0, 2);
  char why[128];
  i32 bad = -1;
  // A failed build is fatal and reports the offending row along with the reason.
  if (!DataTablesBuildMonTypeEquiv(why, sizeof(why), &bad)) DataTablesFatal("montype", bad, why, __LINE__);
}

void DataTablesFreeMonType() {
  // The matrix is an allocation of its own, apart from the records, and is absent if montype was
  // never loaded.
  if (T.pdwMonTypeEquiv) MEM_FREE(T.pdwMonTypeEquiv);
  T.pdwMonTypeEquiv = nullptr;
  T.nMonTypeEquivWords = 0;
  DataTablesFreeRecords(T.ptMonType);
  T.ptMonType = nullptr;
  T.nNumMonType = 0;
  ExcelIndexFree(T.pMonTypeIndex);
  T.pMonTypeIndex = nullptr;
}

// ---- monprop, monumod -------------------------------------------------------------------

void DataTablesLoadMonProp(HKARCHIVE archive) {
  T.pMonPropIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptMonProp = static_cast<MonPropRecord*>(
      DataTablesLoadTable(archive, "monprop", kMonProp.columns, &rows, sizeof(MonPropRecord)));
  T.nNumMonProp = rows;
  // The key is a 32-bit nId, hence a size of 4 where the word keys of the other tables pass 2.
  DataTablesLogKeyRepeat("monprop", "Id", T.ptMonProp, rows, sizeof(MonPropRecord), 0, 4);
}

void DataTablesFreeMonProp() {
  DataTablesFreeRecords(T.ptMonProp);
  T.ptMonProp = nullptr;
  T.nNumMonProp = 0;
  ExcelIndexFree(T.pMonPropIndex);
  T.pMonPropIndex = nullptr;
}

void DataTablesLoadMonUMod(HKARCHIVE archive) {
  T.pMonUModIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptMonUMod = static_cast<MonUModRecord*>(
      DataTablesLoadTable(archive, "monumod", kMonUModColumns, &rows, sizeof(MonUModRecord)));
  // Rows past the limit stay in memory but fall outside the count, while the repeat check below
  // still covers all that were read.
  T.nNumMonUMod = rows > MAX_MONUMOD_ROWS ? MAX_MONUMOD_ROWS : rows;
  DataTablesLogKeyRepeat("monumod", "uniquemod", T.ptMonUMod, rows, sizeof(MonUModRecord), 0, 2);
}

void DataTablesFreeMonUMod() {
  DataTablesFreeRecords(T.ptMonUMod);
  T.ptMonUMod = nullptr;
  T.nNumMonUMod = 0;
  ExcelIndexFree(T.pMonUModIndex);
  T.pMonUModIndex = nullptr;
}

// ---- monequip ---------------------------------------------------------------------------

bool DataTablesLinkMonEquip(char* why, u32 whySize) {
  // The limit itself is already refused, so the largest accepted count is one below it.
  if (T.nNumMonEquip >= MAX_MONEQUIP_ROWS) {
    std::snprintf(why, whySize, "it holds %d rows, fewer than %d are allowed", T.nNumMonEquip, MAX_MONEQUIP_ROWS);
    return false;
  }
  // With no monstats loaded the class links are skipped, but the locations below are still
  // checked.
  const i32 classes = T.ptMonStats ? T.nNumMonStats : 0;
  // Resetting every class first lets a negative value mean "no row seen yet" in the loop below,
  // and makes a second run give the same links.
  for (i32 m = 0; m < classes; ++m) T.ptMonStats[m].nFirstEquip = -1;
  const u32 empty = DataTablesMakeCode("");
  for (i32 r = 0; r < T.nNumMonEquip; ++r) {
    MonEquipRecord& e = T.ptMonEquip[r];
    // Only the first row of a class is kept: if rows 4, 5 and 6 name the same class, it gets 4. A
    // "none" link of 0xFFFF lies beyond any class number and is skipped.
    if (e.wMonster < classes && T.ptMonStats[e.wMonster].nFirstEquip < 0)
      T.ptMonStats[e.wMonster].nFirstEquip = static_cast<i16>(r);
    for (i32 k = 0; k < 3; ++k) {
      // An empty item code is not an unknown item, so such an entry keeps its location.
      const bool unknownItem = e.dwItem[k] != empty && DataTablesGetItemsIndexFromCode(e.dwItem[k]) < 0;
      // A location of 0 marks the entry as unusable, whether its location was out of range or its
      // item unknown. The item code itself is left as it was.
      if (e.nLoc[k] == 0 || e.nLoc[k] > MONEQUIP_LAST_LOCATION || unknownItem) e.nLoc[k] = 0;
    }
  }
  return true;
}

i32 DataTablesGetMonFirstEquip(i32 monster) {
  // The result -1 covers a class outside the table as well as one without equipment rows.
  if (!T.ptMonStats || monster < 0 || monster >= T.nNumMonStats) return -1;
  return T.ptMonStats[monster].nFirstEquip;
}

void DataTablesLoadMonEquip(HKARCHIVE archive) {
  i32 rows = 0;
  {
    IndexStandIn classes(&T.pMonStatsIndex, sgfCompileTxt);
    T.ptMonEquip = static_cast<MonEquipRecord*>(
        DataTablesLoadTable(archive, "monequip", kMonEquipColumns, &rows, sizeof(MonEquipRecord)));
  }
  // Has to be set before the link step, which takes its row count from T.
  T.nNumMonEquip = rows;
  char why[128];
  // The only failure concerns the size of the whole table, so no row is named.
  if (!DataTablesLinkMonEquip(why, sizeof(why))) DataTablesFatal("monequip", -1, why, __LINE__);
}

// The table has no index of its own to free. The classes keep their nFirstEquip values, which must
// not be followed again until monequip is reloaded.
void DataTablesFreeMonEquip() {
  DataTablesFreeRecords(T.ptMonEquip);
  T.ptMonEquip = nullptr;
  T.nNumMonEquip = 0;
}
