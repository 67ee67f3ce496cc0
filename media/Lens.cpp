#include "media/Lens.h"

#include "Source/Corbel/Src/ErrorManager.h"

namespace {

struct Span {
  i32 first, end;  // the row's inside columns [first, end); both 0 for none
};

i32 gTable[LENS_SIZE * LENS_SIZE];
Span gSpans[LENS_SIZE];
i32 gPitch = 0;
bool gBuilt = false;

i32 Isqrt(i64 v) {
  i64 r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return static_cast<i32>(r);
}

i32 Clamp(i32 v) { return v < 0 ? 0 : (v > LENS_SIZE - 1 ? LENS_SIZE - 1 : v); }

}  // namespace

void LensBuildTable(i32 pitch) {
  for (i32 r = 0; r < LENS_SIZE; ++r) {
    Span span{0, 0};
    bool seen = false;
    for (i32 c = 0; c < LENS_SIZE; ++c) {
      const i32 dx = c - LENS_RADIUS, dy = r - LENS_RADIUS, sq = dx * dx + dy * dy;
      i32& entry = gTable[r * LENS_SIZE + c];
      entry = 0;
      if (sq >= LENS_RADIUS * LENS_RADIUS) {
        if (seen && span.end == 0) span.end = c;
        continue;
      }
      if (!seen) span.first = c, seen = true;
      const i32 a = Isqrt(sq);
      i32 b = Isqrt(static_cast<i64>(sq) * sq / (LENS_RADIUS * LENS_RADIUS));
      if (b < a / 2) b = a / 2;
      const i32 sx = a ? dx * b / a : dx, sy = a ? dy * b / a : dy;
      const i32 column = Clamp(sx + LENS_RADIUS), row = Clamp(sy + LENS_RADIUS);
      entry = (row - r) * pitch + (column - c);
    }
    if (seen && span.end == 0) span.end = LENS_SIZE;
    gSpans[r] = span;
  }
  gPitch = pitch;
  gBuilt = true;
}

void LensApply(u8* square, i32 pitch) {
  if (!square) ERROR_HALT(__LINE__);
  // A table of another pitch would take pixels outside the square.
  if (!gBuilt || pitch != gPitch) LensBuildTable(pitch);
  // Every source lies nearer the centre on both axes: rows and columns are
  // walked from the rim inwards, so each is read before it is overwritten.
  auto row = [&](i32 r) {
    u8* line = square + static_cast<i64>(r) * pitch;
    const i32* entries = gTable + r * LENS_SIZE;
    const Span s = gSpans[r];
    for (i32 c = s.first; c < s.end && c <= LENS_RADIUS; ++c) line[c] = line[c + entries[c]];
    for (i32 c = s.end - 1; c > LENS_RADIUS && c >= s.first; --c) line[c] = line[c + entries[c]];
  };
  for (i32 r = 0; r < LENS_RADIUS; ++r) row(r);
  for (i32 r = LENS_SIZE - 1; r >= LENS_RADIUS; --r) row(r);
}

i32 LensTableEntry(i32 row, i32 column) {
  if (row < 0 || row >= LENS_SIZE || column < 0 || column >= LENS_SIZE) ERROR_HALT(__LINE__);
  return gTable[row * LENS_SIZE + column];
}

i32 LensTablePitch() { return gPitch; }
