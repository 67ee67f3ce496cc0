// Takes any bytes as the path field file "expfield.vq", then walks it: a file
// the checks refuse loads nothing; a field they accept leads every walk to
// the origin inside the field, each step closer on one axis and farther on
// none (so in no fewer steps than the larger distance and no more than both
// together), and a walk from outside ends at once without moving.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/PathField.h"
#include "fuzz/FuzzRoot.h"

namespace {

i32 Distance(i32 a, i32 b) { return std::abs(a - b); }

void Walk(FieldOrigin* f, i32 column, i32 row) {
  i32 cx = 0, cy = 0;
  FieldGetCenter(&cx, &cy);
  i32 x = f->nX + column - cx, y = f->nY + row - cy;
  const i32 dx = Distance(column, cx), dy = Distance(row, cy);
  const i32 least = dx > dy ? dx : dy, most = dx + dy;
  i32 steps = 1;
  while (FieldStep(f, &x, &y)) {
    ++steps;
    FuzzCheck(steps <= most);
  }
  if (most > 0) FuzzCheck(x == f->nX && y == f->nY && steps >= least);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  char why[160] = "";
  i32 column = 0, row = 0;
  const bool ok = FieldLoadChecked(data, static_cast<u32>(size), why, sizeof(why), &column, &row);
  FieldOrigin* f = FieldAlloc();
  if (!ok) {
    FuzzCheck(why[0] != 0 && FieldGetSizeX() == 0 && FieldGetSizeY() == 0);
    FuzzCheck(column == -1 || (column >= 0 && column < 256 && row >= 0));
    i32 x = 1, y = 2;
    FuzzCheck(FieldStep(f, &x, &y) == 0 && x == 1 && y == 2);
    FieldRelease(f);
    return 0;
  }
  const i32 width = FieldGetSizeX(), rows = FieldGetSizeY();
  FuzzCheck(width == 256 && rows >= 1 && 10 + static_cast<u64>(rows) * 256 == size);
  // The origin from the unread bytes of the header.
  FieldSetOrigin(f, static_cast<i16>(KLoad16(data)), -static_cast<i16>(KLoad16(data)));
  // Every cell of a small field, a sample of a large one.
  const i32 stride = rows > 64 ? 7 : 1;
  for (i32 r = 0; r < rows; r += stride)
    for (i32 c = 0; c < width; c += stride) Walk(f, c, r);
  Walk(f, width - 1, rows - 1);
  // Outside the field: no step.
  i32 cx = 0, cy = 0;
  FieldGetCenter(&cx, &cy);
  const i32 outside[][2] = {{-1, 0}, {width, 0}, {0, -1}, {0, rows}, {width, rows}};
  for (const auto& o : outside) {
    i32 x = f->nX + o[0] - cx, y = f->nY + o[1] - cy;
    const i32 sx = x, sy = y;
    FuzzCheck(FieldStep(f, &x, &y) == 0 && x == sx && y == sy);
  }
  FieldRelease(f);
  FieldFree();
  return 0;
}
