/*
 * Loads the inventory layout table into one global array and hands out copies of its pieces. The
 * column list maps the text columns onto fields of InventoryRecord, and the loader accepts only a
 * table with exactly the expected row count. The three getters share Row, which checks the table,
 * the page and the screen mode and turns the pair into a row number. The load must come before the
 * getters are used, and the free puts the globals back to their empty state.
 */
#include "VqCommon/DATATBLS/Inventory.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"

InventoryRecord* sgptInventoryInitStats = nullptr;
i32 nInventoryInitStats = 0;

namespace {

#define INV(name, type, field) {name, type, 0, offsetof(InventoryRecord, field), nullptr}
// Expands to the six columns of one body slot by joining the prefix to fixed endings: "rArm" with
// 0 gives rArmLeft, rArmRight and so on, stored in tBodySlots[0]. The number is also the one
// callers pass as bodySlot, so changing it moves the slot for them.
#define INV_SLOT(prefix, k)                                                                                      \
  INV(prefix "Left", EXCEL_TYPE_INT, tBodySlots[k].nLeft), INV(prefix "Right", EXCEL_TYPE_INT, tBodySlots[k].nRight), \
      INV(prefix "Top", EXCEL_TYPE_INT, tBodySlots[k].nTop),                                                     \
      INV(prefix "Bottom", EXCEL_TYPE_INT, tBodySlots[k].nBottom),                                               \
      INV(prefix "Width", EXCEL_TYPE_BYTE, tBodySlots[k].nWidth),                                                \
      INV(prefix "Height", EXCEL_TYPE_BYTE, tBodySlots[k].nHeight)
const DataTableColumn kInventoryColumns[] = {
    INV("invLeft", EXCEL_TYPE_INT, tInventory.nLeft),
    INV("invRight", EXCEL_TYPE_INT, tInventory.nRight),
    INV("invTop", EXCEL_TYPE_INT, tInventory.nTop),
    INV("invBottom", EXCEL_TYPE_INT, tInventory.nBottom),
    INV("gridX", EXCEL_TYPE_BYTE, tGrid.nGridX),
    INV("gridY", EXCEL_TYPE_BYTE, tGrid.nGridY),
    INV("gridLeft", EXCEL_TYPE_INT, tGrid.nGridLeft),
    INV("gridRight", EXCEL_TYPE_INT, tGrid.nGridRight),
    INV("gridTop", EXCEL_TYPE_INT, tGrid.nGridTop),
    INV("gridBottom", EXCEL_TYPE_INT, tGrid.nGridBottom),
    INV("gridBoxWidth", EXCEL_TYPE_BYTE, tGrid.nGridBoxWidth),
    INV("gridBoxHeight", EXCEL_TYPE_BYTE, tGrid.nGridBoxHeight),
    INV_SLOT("rArm", 0),
    INV_SLOT("torso", 1),
    INV_SLOT("lArm", 2),
    INV_SLOT("head", 3),
    INV_SLOT("neck", 4),
    INV_SLOT("rHand", 5),
    INV_SLOT("lHand", 6),
    INV_SLOT("belt", 7),
    INV_SLOT("feet", 8),
    INV_SLOT("gloves", 9),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef INV_SLOT
#undef INV

// A value outside its range is the caller's fault: it ends the program with
// the value in the log.
void CheckRange(const char* what, i32 value, i32 count, int line) {
  if (value >= 0 && value < count) return;
  char why[96];
  std::snprintf(why, sizeof(why), "the %s %d lies outside 0..%d", what, value, count - 1);
  DataTablesFatal("inventory", -1, why, line);
}

// The rows of screen mode 0 come first, then those of mode 1: page 3 in mode 1 is row 3 + 16 * 1 =
// 19. The line is the caller's, so a report points at the getter that was asked.
const InventoryRecord& Row(i32 page, i32 screenMode, int line) {
  if (!sgptInventoryInitStats) ERROR_HALT(line);
  CheckRange("page", page, NUM_INVENTORY_PAGES, line);
  CheckRange("screen mode", screenMode, NUM_INVENTORY_SCREEN_MODES, line);
  const i32 row = page + NUM_INVENTORY_PAGES * screenMode;
  if (row >= nInventoryInitStats) ERROR_HALT(line);
  return sgptInventoryInitStats[row];
}

}  // namespace

void DataTablesLoadInventory(HKARCHIVE archive) {
  i32 rows = 0;
  sgptInventoryInitStats = static_cast<InventoryRecord*>(
      DataTablesLoadTable(archive, "inventory", kInventoryColumns, &rows, sizeof(InventoryRecord)));
  nInventoryInitStats = rows;
  // With exactly 32 rows the largest pair, page 15 in mode 1, lands on row 31, the last one.
  if (rows != NUM_INVENTORY_ROWS) {
    char why[96];
    std::snprintf(why, sizeof(why), "it holds %d rows, exactly %d are needed", rows, NUM_INVENTORY_ROWS);
    DataTablesFatal("inventory", -1, why, __LINE__);
  }
}

void DataTablesFreeInventory() {
  DataTablesFreeRecords(sgptInventoryInitStats);
  sgptInventoryInitStats = nullptr;
  nInventoryInitStats = 0;
}

void DataTablesGetInventoryRect(i32 page, i32 screenMode, InventoryRect* out) {
  const InventoryRecord& r = Row(page, screenMode, __LINE__);
  if (!out) ERROR_HALT(__LINE__);
  *out = r.tInventory;
}

void DataTablesGetInventoryGridInfo(i32 page, i32 screenMode, InventoryGridInfo* out) {
  const InventoryRecord& r = Row(page, screenMode, __LINE__);
  if (!out) ERROR_HALT(__LINE__);
  *out = r.tGrid;
}

void DataTablesGetInventoryBodyRect(i32 page, i32 screenMode, InventoryBodyRect* out, i32 bodySlot) {
  const InventoryRecord& r = Row(page, screenMode, __LINE__);
  // The slot has its own check because Row covers only page and mode; 10 would index one past the
  // end of tBodySlots.
  CheckRange("body slot", bodySlot, NUM_INVENTORY_BODY_SLOTS, __LINE__);
  if (!out) ERROR_HALT(__LINE__);
  *out = r.tBodySlots[bodySlot];
}
