/*
 * Keeps one grid of direction codes in memory and walks it from world squares toward an origin.
 * Loading checks every cell before the old grid is replaced, and the walking code relies on that
 * check to end. The grid is shared by all walks, while each FieldOrigin only says which world
 * square lies under the centre. FieldTestPath repeats FieldStep and asks the collision code about
 * each square it reaches.
 */
#include "VqCommon/DATATBLS/PathField.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/Checksum.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Tessel/KBytes.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

// The cells, row after row, in a block this code owns. It is set together with the four numbers
// below and cleared with them; null means no field is loaded.
u8* pbField = nullptr;
i32 gnRows = 0;
i32 gnRowLength = 0;
i32 gnCentreColumn = 0;
i32 gnCentreRow = 0;

std::string FieldPath() { return std::string(FIELD_FOLDER) + "\\expfield.vq"; }

// Gives 1, 0 or -1. The 0 matters to the check: on an axis already level with the centre, no step
// is allowed.
i32 Sign(i32 v) { return (v > 0) - (v < 0); }

// The cell under a world square, or null outside the field.
const u8* CellAt(const FieldOrigin* f, i32 x, i32 y) {
  // Worked out in 64 bits so that far squares cannot wrap into the field. With the origin at x
  // 1000 and centre column 128, world x 990 falls on column 118.
  i64 column = static_cast<i64>(x) - f->nX + gnCentreColumn;
  i64 row = static_cast<i64>(y) - f->nY + gnCentreRow;
  if (!pbField || column < 0 || column >= gnRowLength || row < 0 || row >= gnRows) return nullptr;
  return &pbField[row * FIELD_ROW_LENGTH + column];
}

}  // namespace

bool FieldLoadChecked(const void* buffer, u32 size, char* why, u32 whySize, i32* column, i32* row) {
  *column = *row = -1;
  const u8* bytes = static_cast<const u8*>(buffer);
  if (!bytes || size < FIELD_HEADER_SIZE) {
    std::snprintf(why, whySize, "it holds %u bytes, too few for its header", size);
    return false;
  }
  const i32 rows = static_cast<i32>(KLoad32(bytes + 2));
  const i32 length = static_cast<i32>(KLoad32(bytes + 6));
  if (length != FIELD_ROW_LENGTH) {
    std::snprintf(why, whySize, "its rows are %d cells long, not %d", length, FIELD_ROW_LENGTH);
    return false;
  }
  // A negative row count is taken as 0 and the product is 64 bits wide, so a bad header cannot
  // wrap to a matching size. 256 rows need 10 + 65536 = 65546 bytes.
  const u64 need = FIELD_HEADER_SIZE + static_cast<u64>(rows < 0 ? 0 : rows) * FIELD_ROW_LENGTH;
  if (rows <= 0 || size != need) {
    std::snprintf(why, whySize, "it holds %u bytes, but %d rows of %d cells need %llu", size, rows,
                  FIELD_ROW_LENGTH, static_cast<unsigned long long>(need));
    return false;
  }
  const u8* cells = bytes + FIELD_HEADER_SIZE;
  // Halves round down: 256 cells put the centre at column 128, and 5 rows put it at row 2.
  const i32 cx = length / 2, cy = rows / 2;
  for (i32 r = 0; r < rows; ++r) {
    for (i32 c = 0; c < length; ++c) {
      const u8 code = cells[static_cast<std::size_t>(r) * FIELD_ROW_LENGTH + c];
      const bool centre = c == cx && r == cy;
      const char* fault = nullptr;
      // Must come first, since the code is used below as an index into the step tables.
      if (code > FIELD_CENTRE_CODE) {
        fault = "holds a code above 8";
      } else if (centre != (code == FIELD_CENTRE_CODE)) {
        fault = centre ? "is the centre but does not hold 8" : "holds 8 but is not the centre";
      } else if (!centre) {
        // Each axis the step moves on must move toward the centre: no walk
        // then circles or leaves the field.
        const i32 dx = kFieldStepX[code], dy = kFieldStepY[code];
        // With the centre at (128, 128), the cell (0, 0) may hold 3, a step of (1, 1), but not 1,
        // a step of (1, -1), which moves away on y.
        if ((dx && dx != Sign(cx - c)) || (dy && dy != Sign(cy - r))) fault = "steps away from the centre";
      }
      if (fault) {
        *column = c;
        *row = r;
        std::snprintf(why, whySize, "the cell in column %d, row %d (code %u) %s", c, r, code, fault);
        return false;
      }
    }
  }
  // Reached only when all cells have passed, so a refused file leaves the loaded field as it was.
  FieldFree();
  const std::size_t cellBytes = static_cast<std::size_t>(rows) * FIELD_ROW_LENGTH;
  pbField = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(cellBytes)));
  std::memcpy(pbField, cells, cellBytes);
  gnRows = rows;
  gnRowLength = length;
  gnCentreColumn = cx;
  gnCentreRow = cy;
  return true;
}

BOOL FieldLoadFromBuffer(void* buffer, u32 size) {
  char why[160];
  i32 column = -1, row = -1;
  bool ok = FieldLoadChecked(buffer, size, why, sizeof(why), &column, &row);
  // The buffer is freed before the result is looked at, so both outcomes release it; why is a
  // local copy and can still be reported.
  if (buffer) MEM_FREE(buffer);
  if (!ok) {
    DataTablesFatalText(__LINE__, "Data file %s: %s", FieldPath().c_str(), why);
  }
  return 1;
}

void DataTablesLoadField(HKARCHIVE archive) {
  const std::string path = FieldPath();
  u32 size = 0;
  void* buffer = ArchiveLoadFile(archive, path.c_str(), &size);
  if (!buffer) {
    DataTablesFatalText(__LINE__, "Data file %s: it cannot be read", path.c_str());
  }
  FieldLoadFromBuffer(buffer, size);
}

BOOL FieldFree() {
  // The test lets this run with nothing loaded, as on the first load.
  if (pbField) MEM_FREE(pbField);
  pbField = nullptr;
  gnRows = gnRowLength = gnCentreColumn = gnCentreRow = 0;
  return 1;
}

void FieldGetCenter(i32* column, i32* row) {
  if (column) *column = gnCentreColumn;
  if (row) *row = gnCentreRow;
}

i32 FieldGetSizeX() { return gnRowLength; }
i32 FieldGetSizeY() { return gnRows; }

u32 FieldGetCrc() {
  return pbField ? Crc32(pbField, static_cast<u32>(gnRows) * static_cast<u32>(FIELD_ROW_LENGTH)) : 0;
}

FieldOrigin* FieldAlloc() {
  FieldOrigin* f = static_cast<FieldOrigin*>(MEM_ALLOC(sizeof(FieldOrigin)));
  f->nX = f->nY = 0;
  return f;
}

void FieldRelease(FieldOrigin* tField) {
  if (!tField) ERROR_HALT(__LINE__);
  MEM_FREE(tField);
}

void FieldSetOrigin(FieldOrigin* tField, i32 x, i32 y) {
  if (!tField) ERROR_HALT(__LINE__);
  tField->nX = x;
  tField->nY = y;
}

BOOL FieldStep(FieldOrigin* tField, i32* x, i32* y) {
  if (!tField || !x || !y) ERROR_HALT(__LINE__);
  const u8* cell = CellAt(tField, *x, *y);
  if (!cell || *cell > FIELD_CENTRE_CODE) return 0;
  // Saturated: a square at the edge of the coordinates steps no further.
  const i64 nx = static_cast<i64>(*x) + kFieldStepX[*cell], ny = static_cast<i64>(*y) + kFieldStepY[*cell];
  if (nx < INT32_MIN || nx > INT32_MAX || ny < INT32_MIN || ny > INT32_MAX) return 0;
  *x = static_cast<i32>(nx);
  *y = static_cast<i32>(ny);
  // The position has already moved when this looks at the new cell, so a caller that gets 0 may
  // find x and y on the origin.
  const u8* next = CellAt(tField, *x, *y);
  return next && *next != FIELD_CENTRE_CODE ? 1 : 0;
}

BOOL FieldTestPath(FieldOrigin* tField, GameRoom* room, i32 x, i32 y, u16 mask) {
  if (!room) return 0;
  // The starting square is tested before any step, whether or not it has a cell in the field. The
  // walk then moves the local copies of x and y.
  if (CollisionGetFlagsAt(room, x, y, mask)) return 1;
  // Every step of a checked field comes closer to the centre, and a square
  // outside it ends the walk, so the loop ends.
  while (FieldStep(tField, &x, &y))
    if (CollisionGetFlagsAt(room, x, y, mask)) return 1;
  return 0;
}
