// The path field: a square grid of direction codes, each saying which of the
// eight steps brings a position closer to the grid's centre. A walk that
// follows the codes from any cell arrives at the centre along a fixed path;
// the collision code places the centre on a world square (the origin) and
// tests the squares of that path.
#pragma once

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// The field file, "%s\expfield.vq" in this folder.
inline constexpr const char* FIELD_FOLDER = "DATA\\GLOBAL";
// The header: 2 unread bytes, the row count and the row length (signed
// 32-bit each); the cells follow, a byte each.
inline constexpr u32 FIELD_HEADER_SIZE = 10;
// The walk addresses cells by a fixed row length.
inline constexpr i32 FIELD_ROW_LENGTH = 256;
// Direction codes 0-7 step; 8 is the centre.
inline constexpr u8 FIELD_CENTRE_CODE = 8;

// The step of each direction code.
inline constexpr i32 kFieldStepX[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
inline constexpr i32 kFieldStepY[9] = {-1, -1, 0, 1, 1, 1, 0, -1, 0};

// One walk user's placing of the field: the world square under the centre.
struct GameRoom;

struct FieldOrigin {
  i32 nX;
  i32 nY;
};
static_assert(sizeof(FieldOrigin) == 8);

// Reads the field file and loads it; a missing file or one the checks refuse
// ends the load with its path and the cell.
void DataTablesLoadField(HKARCHIVE archive);
// Loads the field from a whole file buffer (MemAlloc), which it frees: 1, or
// the end of the load when the checks refuse it.
BOOL FieldLoadFromBuffer(void* buffer, u32 size);
// Checks a field file and loads it when it holds 10 + rows x 256 bytes, rows
// of 256 cells, codes 0-8 with 8 at the centre only, and every other cell's
// step closer to the centre on one axis and farther on none (so every walk
// ends at the centre inside the field). Otherwise false with the reason and
// the cell (-1, -1 for the file as a whole), and nothing is loaded. The
// buffer stays the caller's.
bool FieldLoadChecked(const void* buffer, u32 size, char* why, u32 whySize, i32* column, i32* row);
// Frees the field; sizes and centre become 0. Returns 1.
BOOL FieldFree();
void FieldGetCenter(i32* column, i32* row);
i32 FieldGetSizeX();
i32 FieldGetSizeY();
// The CRC-32 of the loaded cells (0 for none).
u32 FieldGetCrc();

// A new origin at (0, 0); FieldRelease frees it (null ends the program).
FieldOrigin* FieldAlloc();
void FieldRelease(FieldOrigin* tField);
void FieldSetOrigin(FieldOrigin* tField, i32 x, i32 y);
// One step of the walk from the world square (x, y): 1 while it goes on, 0
// when the new square is the origin. A square whose cell lies outside the
// field ends the walk as the origin does (0), without moving.
BOOL FieldStep(FieldOrigin* tField, i32* x, i32* y);
// 1 when a square of the walk from (x, y) to the origin, the origin itself
// excepted, has a collision flag of the mask; 0 when the way is free or the
// room is null (the field is not read then).
BOOL FieldTestPath(FieldOrigin* tField, GameRoom* room, i32 x, i32 y, u16 mask);
