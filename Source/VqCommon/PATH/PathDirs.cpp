// The eight directions the searches step in, the tables that rank them toward
// a goal, the near distance and the prediction of a moving target's square.
#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MathText.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Direction 0 is +x and the numbers turn toward +y, so odd numbers are diagonals and d + 4 is the
// opposite of d: 3 steps (-1, 1), 7 steps (1, -1).
constexpr i8 kDirX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr i8 kDirY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

constexpr u8 N = PATH_DIR_NULL;
// By sector (5 sx + sy + 12).
constexpr u8 kDiagonal[25][3] = {
    {5, 4, 6}, {4, 5, 6}, {4, 3, 5}, {4, 3, 2}, {3, 4, 2}, {6, 5, 4}, {5, 4, 6}, {4, 3, 5}, {3, 4, 2},
    {2, 3, 4}, {6, 7, 5}, {6, 7, 5}, {6, 7, 5}, {2, 1, 3}, {2, 1, 3}, {6, 7, 0}, {7, 0, 6}, {0, 1, 7},
    {1, 0, 2}, {2, 1, 0}, {7, 0, 6}, {0, 7, 6}, {0, 1, 7}, {0, 1, 2}, {1, 0, 2},
};
// Even directions only, so a step changes one axis. The third choice can be N and must be tested
// before use; the first two are filled in every row.
constexpr u8 kCardinal[25][3] = {
    {4, 6, N}, {4, 6, N}, {4, 2, 6}, {4, 2, N}, {4, 2, N}, {6, 4, N}, {4, 6, N}, {4, 2, 6}, {4, 2, N},
    {2, 4, N}, {6, 0, 4}, {6, 0, 4}, {6, 0, 4}, {2, 0, 4}, {2, 0, 4}, {6, 0, N}, {0, 6, N}, {0, 2, 6},
    {2, 0, N}, {2, 0, N}, {0, 6, N}, {0, 6, N}, {0, 2, 6}, {0, 2, N}, {0, 2, N},
};

// By |dy| (rows) and |dx| (columns) below 8.
constexpr u8 kNear[8][8] = {
    {0, 0, 0, 1, 3, 5, 7, 9},  {0, 0, 1, 2, 3, 5, 7, 9},    {0, 1, 1, 3, 4, 6, 8, 9},  {1, 2, 3, 3, 5, 6, 8, 9},
    {3, 3, 4, 5, 6, 7, 8, 10}, {5, 5, 6, 6, 7, 8, 9, 10}, {7, 7, 8, 8, 8, 9, 11, 11}, {9, 9, 9, 9, 10, 10, 11, 12},
};

// Odd positive minor offsets count as 1, even ones as 0, negative ones as -1.
i32 MinorSector(i32 v) { return v < 0 ? -1 : (v & 1); }

PathPoint PredictFrom(const Unit* target, PathPoint square, i32 lead) {
  if (lead == 0) return square;
  i32 dir = PathGetDirection(static_cast<const UnitPath*>(target->hPath));
  // The 64 facings are spread over 512 angle units, 8 each; the mask also brings a negative angle
  // into 0..511.
  i32 a = (8 * dir - 256 * lead) & 511;
  square.wX = static_cast<u16>(square.wX + static_cast<i32>(MathGetCos(a) * static_cast<float>(lead)));
  square.wY = static_cast<u16>(square.wY + static_cast<i32>(MathGetSin(a) * static_cast<float>(lead)));
  return square;
}

// PredictFrom casts hPath to UnitPath, so targets of other types have to be turned away here.
bool Predicts(const Unit* target) {
  return target && (target->eType == UNIT_PLAYER || target->eType == UNIT_MONSTER) && target->hPath;
}

}  // namespace

void PathDirStep(i32 d, i32* dx, i32* dy) {
  *dx = kDirX[d & 7];
  *dy = kDirY[d & 7];
}

i32 PathGetSectorIndex(i32 ax, i32 ay, i32 bx, i32 by) {
  i32 dx = bx - ax, dy = by - ay;
  i32 sx = 0, sy = 0;
  // When one axis is at least twice the other, the smaller one keeps just its sign and parity. For
  // (10, 3), sx is 2 and sy is 1, index 23, row {0, 1, 2}. Equal squares also land here and give
  // 12, so callers still get a direction (6).
  if (std::abs(dx) >= 2 * std::abs(dy)) {
    sy = MinorSector(dy);
    sx = std::clamp(dx, -2, 2);
  } else if (std::abs(dy) >= 2 * std::abs(dx)) {
    sx = MinorSector(dx);
    sy = std::clamp(dy, -2, 2);
  } else {
    sx = std::clamp(dx, -2, 2);
    sy = std::clamp(dy, -2, 2);
  }
  return 5 * sx + sy + 12;
}

i32 PathGetSectorIndex(PathPoint a, PathPoint b) { return PathGetSectorIndex(a.wX, a.wY, b.wX, b.wY); }

i32 PathGetPreferredDir(PathPoint a, PathPoint b) { return kDiagonal[PathGetSectorIndex(a, b)][0]; }

void PathGetPreferredDirs(u8 out[3], PathPoint a, PathPoint b) {
  const u8* row = kDiagonal[PathGetSectorIndex(a, b)];
  std::copy(row, row + 3, out);
}

i32 PathGetPreferredCardinalDir(PathPoint a, PathPoint b) { return kCardinal[PathGetSectorIndex(a, b)][0]; }

void PathGetPreferredCardinalDirs(u8 out[3], PathPoint a, PathPoint b) {
  const u8* row = kCardinal[PathGetSectorIndex(a, b)];
  std::copy(row, row + 3, out);
}

i32 PathNearDistance(PathPoint a, PathPoint b) {
  i32 ax = std::abs(a.wX - b.wX), ay = std::abs(a.wY - b.wY);
  // The table and the formula use different scales: 7 squares straight give 9, 8 squares give 16.
  // Offsets (3, 4) read row 4, column 3, which is 5.
  if (ax < 8 && ay < 8) return kNear[ay][ax];
  return 2 * std::max(ax, ay) + std::min(ax, ay);
}

// Shifts tTargetCoord in place, so it must hold the target's present square beforehand; a second
// call would add the lead twice.
void PathPredictTarget(UnitPath* path) {
  if (!path || !path->hTarget) ERROR_HALT(__LINE__);
  if (!Predicts(path->hTarget)) return;
  path->tTargetCoord = PredictFrom(path->hTarget, path->tTargetCoord, path->nPredictionLead);
}

// Starts from the target's present square instead of tTargetCoord and leaves the path unchanged,
// so it can be asked on every step.
void PathGetPredictedTarget(PathPoint* out, const UnitPath* path) {
  if (!path || !path->hTarget || !out) ERROR_HALT(__LINE__);
  PathPoint square{static_cast<u16>(UnitGetX(path->hTarget)), static_cast<u16>(UnitGetY(path->hTarget))};
  *out = Predicts(path->hTarget) ? PredictFrom(path->hTarget, square, path->nPredictionLead) : square;
}
