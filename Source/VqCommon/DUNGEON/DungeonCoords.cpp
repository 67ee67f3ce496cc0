/*
 * Converts points between game squares, tiles and screen by sums and differences of the two axes.
 * The variants differ in how they round negatives: shifts round down, plain division rounds toward
 * zero, and the divisions of the Out forms use DivDown.
 */
#include "VqCommon/DUNGEON/DungeonCoords.h"

#include "Corbel/Src/ErrorManager.h"

namespace {

// Sums and products wrap like the machine words they stand for; a far-off
// screen point must not be undefined behaviour.
constexpr i32 Add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
constexpr i32 Sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
constexpr i32 Mul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }

// Truncated quotient, one less for a negative dividend (exact or not).
constexpr i32 DivDown(i32 a, i32 d) { return a / d - (a < 0 ? 1 : 0); }

// Both pointers are required; one null is enough to halt.
void Need(const void* a, const void* b) {
  if (!a || !b) ERROR_HALT(__LINE__);
}

}  // namespace

void DungeonGameToScreenCoords(i32* x, i32* y) {
  Need(x, y);
  DungeonGameToScreenPoint(*x, *y, x, y);
}

void DungeonScreenToGameCoords(i32* x, i32* y) {
  Need(x, y);
  // Both inputs are copied first, since *x is overwritten before *y is computed. Screen (32, 32)
  // gives 96 >> 5 = 3 and 32 >> 5 = 1.
  const i32 sx = *x, sy = *y;
  *x = Add(sx, Mul(sy, 2)) >> 5;
  *y = Sub(Mul(sy, 2), sx) >> 5;
}

void DungeonFineToScreenCoords(i32* x, i32* y) {
  Need(x, y);
  // 32 fine units make the same screen step as one game square: 16 across and 8 down.
  const i32 fx = *x, fy = *y;
  *x = Sub(fx, fy) >> 1;
  *y = Add(fx, fy) >> 2;
}

void DungeonTileToGameCoords(i32* x, i32* y) {
  Need(x, y);
  *x = Mul(*x, 5);
  *y = Mul(*y, 5);
}

void DungeonTileToScreenCoords(i32* x, i32* y) {
  Need(x, y);
  const i32 tx = *x, ty = *y;
  *x = Mul(Sub(tx, ty), 80);
  *y = Mul(Add(tx, ty), 40);
}

void DungeonScreenToTileCoords(i32* x, i32* y) {
  Need(x, y);
  // Truncation makes sums from -159 to 159 all give tile 0.
  const i32 sx = *x, sy = *y;
  *x = Add(sx, Mul(sy, 2)) / 160;
  *y = Sub(Mul(sy, 2), sx) / 160;
}

// The undivided sums: 32 per game square, 160 per tile.
void DungeonScreenToIsoAxes(i32* x, i32* y) {
  Need(x, y);
  const i32 sx = *x, sy = *y;
  *x = Add(sx, Mul(sy, 2));
  *y = Sub(Mul(sy, 2), sx);
}

// A sum of -1 gives -1, and -160 gives -2, where the in-place form gives 0 and -1.
void DungeonScreenToTileCoordsOut(i32 x, i32 y, i32* outX, i32* outY) {
  Need(outX, outY);
  *outX = DivDown(Add(x, Mul(y, 2)), 160);
  *outY = DivDown(Sub(Mul(y, 2), x), 160);
}

void DungeonScreenToGameCoordsOut(i32 x, i32 y, i32* outX, i32* outY) {
  Need(outX, outY);
  *outX = DivDown(Add(x, Mul(y, 2)), 32);
  *outY = DivDown(Sub(Mul(y, 2), x), 32);
}

void DungeonGameToTileCoordsOut(i32 x, i32 y, i32* outX, i32* outY) {
  Need(outX, outY);
  *outX = DivDown(x, 5);
  *outY = DivDown(y, 5);
}

void DungeonTileToGameCoordsOut(i32 x, i32 y, i32* outX, i32* outY) {
  Need(outX, outY);
  *outX = Mul(x, 5);
  *outY = Mul(y, 5);
}

// The tile's screen point moved 80 left and 80 down: tile (2, 1) gives (0, 200).
void DungeonTileToScreenCorner(i32 x, i32 y, i32* outX, i32* outY) {
  Need(outX, outY);
  *outX = Sub(Mul(Sub(x, y), 80), 80);
  *outY = Add(Mul(Add(x, y), 40), 80);
}

void DungeonGameToScreenCorner(i32 x, i32 y, i32* outX, i32* outY) {
  Need(outX, outY);
  *outX = Sub(Mul(Sub(x, y), 16), 16);
  *outY = Add(Mul(Add(x, y), 8), 16);
}
