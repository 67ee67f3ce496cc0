// Belts: for each of 7 belt types in each of two screen modes, how many
// slots the belt has and the screen rectangle of each slot.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_BELT_TYPES = 7;
inline constexpr i32 NUM_BELT_SCREEN_MODES = 2;
inline constexpr i32 NUM_BELT_BOXES = 16;

// The rectangle of one slot.
struct BeltBox {
  i32 nLeft;
  i32 nRight;
  i32 nTop;
  i32 nBottom;
};
static_assert(sizeof(BeltBox) == 16);

// belts, 264 bytes a record; row screen mode x 7 + belt type.
struct BeltsRecord {
  u8 reserved0[4];
  u8 nBoxes;  // "numboxes", at most NUM_BELT_BOXES
  u8 reserved5[3];
  BeltBox ptBoxStats[NUM_BELT_BOXES];
};
static_assert(sizeof(BeltsRecord) == 264);
static_assert(offsetof(BeltsRecord, nBoxes) == 4 && offsetof(BeltsRecord, ptBoxStats) == 8);

// Loads belts: half its row count must be 7 (14 or 15 rows), and no row may
// have more than 16 slots, else the load ends.
void DataTablesLoadBelts(HKARCHIVE archive);
void DataTablesFreeBelts();
// The checks of the load: true when they hold, else false with the row (-1
// for the table) and the reason.
bool DataTablesCheckBelts(const BeltsRecord* records, i32 rows, i32* badRow, char* why, u32 whySize);

// The row; a row outside the table, or a table not loaded, ends the program.
BeltsRecord* DataTablesGetBeltsRow(i32 row);
// Copy the row of a belt type (0-6) in a screen mode (0-1), or one slot
// (0-15) of it; a value outside its range, or a table not loaded, ends the
// program naming the value.
void DataTablesGetBeltRecord(i32 beltType, i32 screenMode, BeltsRecord* out);
void DataTablesGetBeltSlotBox(i32 beltType, i32 screenMode, BeltBox* out, i32 slot);

extern BeltsRecord* sgptBeltInitStats;
// The row count, kept so that no row past the table is handed out.
extern i32 nBeltInitStats;
