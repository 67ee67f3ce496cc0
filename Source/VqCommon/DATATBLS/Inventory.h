// Inventory layouts: for each of 16 pages in each of two screen modes, the
// panel rectangle, the item grid and the rectangles of the ten body slots.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_INVENTORY_PAGES = 16;
inline constexpr i32 NUM_INVENTORY_SCREEN_MODES = 2;
inline constexpr i32 NUM_INVENTORY_ROWS = NUM_INVENTORY_PAGES * NUM_INVENTORY_SCREEN_MODES;
inline constexpr i32 NUM_INVENTORY_BODY_SLOTS = 10;

// The panel rectangle.
struct InventoryRect {
  i32 nLeft;
  i32 nRight;
  i32 nTop;
  i32 nBottom;
};
static_assert(sizeof(InventoryRect) == 16);

// The item grid: columns, rows, its rectangle and the cell size.
struct InventoryGridInfo {
  u8 nGridX;
  u8 nGridY;
  u8 reserved2[2];
  i32 nGridLeft;
  i32 nGridRight;
  i32 nGridTop;
  i32 nGridBottom;
  u8 nGridBoxWidth;
  u8 nGridBoxHeight;
  u8 reserved22[2];
};
static_assert(sizeof(InventoryGridInfo) == 24);

// One body slot: its rectangle and the item size it takes.
struct InventoryBodyRect {
  i32 nLeft;
  i32 nRight;
  i32 nTop;
  i32 nBottom;
  u8 nWidth;
  u8 nHeight;
  u8 reserved18[2];
};
static_assert(sizeof(InventoryBodyRect) == 20);

// inventory, 240 bytes a record; row page + 16 x screen mode. Body slots
// 0-9: right arm, torso, left arm, head, neck, right hand, left hand, belt,
// feet, gloves.
struct InventoryRecord {
  InventoryRect tInventory;
  InventoryGridInfo tGrid;
  InventoryBodyRect tBodySlots[NUM_INVENTORY_BODY_SLOTS];
};
static_assert(sizeof(InventoryRecord) == 240);
static_assert(offsetof(InventoryRecord, tGrid) == 16 && offsetof(InventoryRecord, tBodySlots) == 40);

// Loads inventory; a row count other than 32 ends the load.
void DataTablesLoadInventory(HKARCHIVE archive);
void DataTablesFreeInventory();

// Copy one piece of the layout of a page (0-15) in a screen mode (0-1). A
// page, mode or body slot (0-9) outside its range, or a table not loaded,
// ends the program naming the value.
void DataTablesGetInventoryRect(i32 page, i32 screenMode, InventoryRect* out);
void DataTablesGetInventoryGridInfo(i32 page, i32 screenMode, InventoryGridInfo* out);
void DataTablesGetInventoryBodyRect(i32 page, i32 screenMode, InventoryBodyRect* out, i32 bodySlot);

extern InventoryRecord* sgptInventoryInitStats;
extern i32 nInventoryInitStats;
