/*
 * Loads the belts table, checks its shape and hands out copies of a belt's record or of a single
 * slot's box. The rows lie grouped by screen mode, with one row per belt type inside each group,
 * and a lookup combines the two numbers into a row index. Loading must come first, since the
 * getters halt while the table pointer is null. Bad indices end in a fatal report rather than an
 * error value, so callers have no result to test.
 */
#include "VqCommon/DATATBLS/Belts.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"

// Owned by this module: set by the load, released and nulled by the free. The count beside it is
// the bound for row access, so the two must change together.
BeltsRecord* sgptBeltInitStats = nullptr;
i32 nBeltInitStats = 0;

namespace {

// Fills the column's offset from the field's place in BeltsRecord, so moving a field needs no
// change in the list.
#define BELT(name, type, field) {name, type, 0, offsetof(BeltsRecord, field), nullptr}
// Columns count boxes from 1 and the array from 0, so "box1left" fills ptBoxStats[0] and
// "box16left" fills ptBoxStats[15]. The "end" entry closes the list.
const DataTableColumn kBeltsColumns[] = {
    BELT("numboxes", EXCEL_TYPE_BYTE, nBoxes),
    BELT("box1left", EXCEL_TYPE_INT, ptBoxStats[0].nLeft),
    BELT("box1right", EXCEL_TYPE_INT, ptBoxStats[0].nRight),
    BELT("box1top", EXCEL_TYPE_INT, ptBoxStats[0].nTop),
    BELT("box1bottom", EXCEL_TYPE_INT, ptBoxStats[0].nBottom),
    BELT("box2left", EXCEL_TYPE_INT, ptBoxStats[1].nLeft),
    BELT("box2right", EXCEL_TYPE_INT, ptBoxStats[1].nRight),
    BELT("box2top", EXCEL_TYPE_INT, ptBoxStats[1].nTop),
    BELT("box2bottom", EXCEL_TYPE_INT, ptBoxStats[1].nBottom),
    BELT("box3left", EXCEL_TYPE_INT, ptBoxStats[2].nLeft),
    BELT("box3right", EXCEL_TYPE_INT, ptBoxStats[2].nRight),
    BELT("box3top", EXCEL_TYPE_INT, ptBoxStats[2].nTop),
    BELT("box3bottom", EXCEL_TYPE_INT, ptBoxStats[2].nBottom),
    BELT("box4left", EXCEL_TYPE_INT, ptBoxStats[3].nLeft),
    BELT("box4right", EXCEL_TYPE_INT, ptBoxStats[3].nRight),
    BELT("box4top", EXCEL_TYPE_INT, ptBoxStats[3].nTop),
    BELT("box4bottom", EXCEL_TYPE_INT, ptBoxStats[3].nBottom),
    BELT("box5left", EXCEL_TYPE_INT, ptBoxStats[4].nLeft),
    BELT("box5right", EXCEL_TYPE_INT, ptBoxStats[4].nRight),
    BELT("box5top", EXCEL_TYPE_INT, ptBoxStats[4].nTop),
    BELT("box5bottom", EXCEL_TYPE_INT, ptBoxStats[4].nBottom),
    BELT("box6left", EXCEL_TYPE_INT, ptBoxStats[5].nLeft),
    BELT("box6right", EXCEL_TYPE_INT, ptBoxStats[5].nRight),
    BELT("box6top", EXCEL_TYPE_INT, ptBoxStats[5].nTop),
    BELT("box6bottom", EXCEL_TYPE_INT, ptBoxStats[5].nBottom),
    BELT("box7left", EXCEL_TYPE_INT, ptBoxStats[6].nLeft),
    BELT("box7right", EXCEL_TYPE_INT, ptBoxStats[6].nRight),
    BELT("box7top", EXCEL_TYPE_INT, ptBoxStats[6].nTop),
    BELT("box7bottom", EXCEL_TYPE_INT, ptBoxStats[6].nBottom),
    BELT("box8left", EXCEL_TYPE_INT, ptBoxStats[7].nLeft),
    BELT("box8right", EXCEL_TYPE_INT, ptBoxStats[7].nRight),
    BELT("box8top", EXCEL_TYPE_INT, ptBoxStats[7].nTop),
    BELT("box8bottom", EXCEL_TYPE_INT, ptBoxStats[7].nBottom),
    BELT("box9left", EXCEL_TYPE_INT, ptBoxStats[8].nLeft),
    BELT("box9right", EXCEL_TYPE_INT, ptBoxStats[8].nRight),
    BELT("box9top", EXCEL_TYPE_INT, ptBoxStats[8].nTop),
    BELT("box9bottom", EXCEL_TYPE_INT, ptBoxStats[8].nBottom),
    BELT("box10left", EXCEL_TYPE_INT, ptBoxStats[9].nLeft),
    BELT("box10right", EXCEL_TYPE_INT, ptBoxStats[9].nRight),
    BELT("box10top", EXCEL_TYPE_INT, ptBoxStats[9].nTop),
    BELT("box10bottom", EXCEL_TYPE_INT, ptBoxStats[9].nBottom),
    BELT("box11left", EXCEL_TYPE_INT, ptBoxStats[10].nLeft),
    BELT("box11right", EXCEL_TYPE_INT, ptBoxStats[10].nRight),
    BELT("box11top", EXCEL_TYPE_INT, ptBoxStats[10].nTop),
    BELT("box11bottom", EXCEL_TYPE_INT, ptBoxStats[10].nBottom),
    BELT("box12left", EXCEL_TYPE_INT, ptBoxStats[11].nLeft),
    BELT("box12right", EXCEL_TYPE_INT, ptBoxStats[11].nRight),
    BELT("box12top", EXCEL_TYPE_INT, ptBoxStats[11].nTop),
    BELT("box12bottom", EXCEL_TYPE_INT, ptBoxStats[11].nBottom),
    BELT("box13left", EXCEL_TYPE_INT, ptBoxStats[12].nLeft),
    BELT("box13right", EXCEL_TYPE_INT, ptBoxStats[12].nRight),
    BELT("box13top", EXCEL_TYPE_INT, ptBoxStats[12].nTop),
    BELT("box13bottom", EXCEL_TYPE_INT, ptBoxStats[12].nBottom),
    BELT("box14left", EXCEL_TYPE_INT, ptBoxStats[13].nLeft),
    BELT("box14right", EXCEL_TYPE_INT, ptBoxStats[13].nRight),
    BELT("box14top", EXCEL_TYPE_INT, ptBoxStats[13].nTop),
    BELT("box14bottom", EXCEL_TYPE_INT, ptBoxStats[13].nBottom),
    BELT("box15left", EXCEL_TYPE_INT, ptBoxStats[14].nLeft),
    BELT("box15right", EXCEL_TYPE_INT, ptBoxStats[14].nRight),
    BELT("box15top", EXCEL_TYPE_INT, ptBoxStats[14].nTop),
    BELT("box15bottom", EXCEL_TYPE_INT, ptBoxStats[14].nBottom),
    BELT("box16left", EXCEL_TYPE_INT, ptBoxStats[15].nLeft),
    BELT("box16right", EXCEL_TYPE_INT, ptBoxStats[15].nRight),
    BELT("box16top", EXCEL_TYPE_INT, ptBoxStats[15].nTop),
    BELT("box16bottom", EXCEL_TYPE_INT, ptBoxStats[15].nBottom),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef BELT

// Accepts 0 up to count - 1: with a count of 7, the value 6 passes and 7 is reported as outside
// 0..6. The line comes from the caller, so that the report points at the failing getter and not at
// this helper.
void CheckRange(const char* what, i32 value, i32 count, int line) {
  if (value >= 0 && value < count) return;
  char why[96];
  std::snprintf(why, sizeof(why), "the %s %d lies outside 0..%d", what, value, count - 1);
  // The -1 stands for no particular row, as the bad number came from a caller and not from the
  // table's data.
  DataTablesFatal("belts", -1, why, line);
}

const BeltsRecord& Row(i32 beltType, i32 screenMode, int line) {
  if (!sgptBeltInitStats) ERROR_HALT(line);
  // Both parts are checked before they are combined, because a bad belt type can still give a
  // valid row. With 7 types, type 7 in mode 0 would land on row 7, which is type 0 of mode 1.
  CheckRange("belt type", beltType, NUM_BELT_TYPES, line);
  CheckRange("screen mode", screenMode, NUM_BELT_SCREEN_MODES, line);
  // Type 3 in screen mode 1 is row 1 * 7 + 3 = 10. The row getter then checks the index again,
  // against the number of rows loaded.
  return *DataTablesGetBeltsRow(screenMode * NUM_BELT_TYPES + beltType);
}

}  // namespace

// On failure badRow names the offending row, or stays -1 when the row count itself is wrong.
// Nothing is changed in the records.
bool DataTablesCheckBelts(const BeltsRecord* records, i32 rows, i32* badRow, char* why, u32 whySize) {
  *badRow = -1;
  // 15 rows pass as well: the last one is never read.
  if (rows / NUM_BELT_SCREEN_MODES != NUM_BELT_TYPES) {
    // The integer division is what lets one spare row through: 14 / 2 and 15 / 2 both give 7,
    // while 13 gives 6 and 16 gives 8.
    std::snprintf(why, whySize, "it holds %d rows, %d or %d are needed", rows, NUM_BELT_TYPES * NUM_BELT_SCREEN_MODES,
                  NUM_BELT_TYPES * NUM_BELT_SCREEN_MODES + 1);
    return false;
  }
  // Covers every loaded row, so a bad slot count in the spare row is refused too. A count equal to
  // NUM_BELT_BOXES still passes.
  for (i32 r = 0; r < rows; ++r) {
    if (records[r].nBoxes > NUM_BELT_BOXES) {
      *badRow = r;
      std::snprintf(why, whySize, "column numboxes: its %u slots are more than the %d a belt has", records[r].nBoxes,
                    NUM_BELT_BOXES);
      return false;
    }
  }
  return true;
}

void DataTablesLoadBelts(HKARCHIVE archive) {
  i32 rows = 0;
  sgptBeltInitStats =
      static_cast<BeltsRecord*>(DataTablesLoadTable(archive, "belts", kBeltsColumns, &rows, sizeof(BeltsRecord)));
  nBeltInitStats = rows;
  char why[128];
  i32 bad = -1;
  // The globals are already set at this point, so a table that fails the check is kept from use
  // only by the fatal report.
  if (!DataTablesCheckBelts(sgptBeltInitStats, rows, &bad, why, sizeof(why)))
    DataTablesFatal("belts", bad, why, __LINE__);
}

// The pointer is nulled so that a getter called afterwards halts instead of reading released
// memory.
void DataTablesFreeBelts() {
  DataTablesFreeRecords(sgptBeltInitStats);
  sgptBeltInitStats = nullptr;
  nBeltInitStats = 0;
}

// Returns a pointer into the table itself, not a copy: writes through it change what later lookups
// see, and it must not be used after the free.
BeltsRecord* DataTablesGetBeltsRow(i32 row) {
  if (!sgptBeltInitStats) ERROR_HALT(__LINE__);
  CheckRange("row", row, nBeltInitStats, __LINE__);
  return &sgptBeltInitStats[row];
}

// The caller gets its own copy, which stays valid after the table is freed. The indices are
// checked before the output pointer.
void DataTablesGetBeltRecord(i32 beltType, i32 screenMode, BeltsRecord* out) {
  const BeltsRecord& r = Row(beltType, screenMode, __LINE__);
  if (!out) ERROR_HALT(__LINE__);
  *out = r;
}

void DataTablesGetBeltSlotBox(i32 beltType, i32 screenMode, BeltBox* out, i32 slot) {
  const BeltsRecord& r = Row(beltType, screenMode, __LINE__);
  // The slot is checked against the fixed size of the box array, not against the belt's own
  // nBoxes. A slot beyond the belt's count is therefore accepted and yields whatever box the table
  // holds there.
  CheckRange("slot", slot, NUM_BELT_BOXES, __LINE__);
  if (!out) ERROR_HALT(__LINE__);
  *out = r.ptBoxStats[slot];
}
