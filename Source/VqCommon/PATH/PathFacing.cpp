// The 64 directions: the step table that replaces trigonometry, the direction
// between two points, and the turn rules of a path's facing.
#include <array>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kStepEntries = 128;  // entry i: minor / major = i / 127

struct StepEntry {
  i32 nMinor;  // floor(4096 sin(atan(i / 127)))
  i32 nMajor;  // floor(4096 cos(atan(i / 127)))
  // 0..7, counted from the major axis toward the diagonal.
  i32 nSector;
};

// floor(4096 * a / sqrt(n)) in integers, so server and client agree exactly.
constexpr i32 ScaledRatio(u64 a, u64 n) {
  // Comparing squares avoids the root: x <= 4096 a / sqrt(n) holds exactly when x * x * n <= (4096
  // a)^2. The largest products here stay far below 64 bits.
  u64 target = (4096 * a) * (4096 * a);
  u64 lo = 0, hi = 4096;
  while (lo < hi) {
    // Rounded up, because with hi == lo + 1 a rounded-down middle would be lo again and the loop
    // would not end.
    u64 mid = (lo + hi + 1) / 2;
    if (mid * mid * n <= target)
      lo = mid;
    else
      hi = mid - 1;
  }
  return static_cast<i32>(lo);
}

constexpr std::array<StepEntry, kStepEntries> BuildStepTable() {
  // The sector (5.625 degree slice of atan) grows at these entries.
  constexpr i32 kSectorStarts[] = {13, 26, 39, 53, 68, 85, 105};
  std::array<StepEntry, kStepEntries> table{};
  for (i32 i = 0; i < kStepEntries; ++i) {
    u64 n = static_cast<u64>(i) * i + 127 * 127;
    i32 sector = 0;
    for (i32 start : kSectorStarts)
      if (i >= start) ++sector;
    table[i] = {ScaledRatio(static_cast<u64>(i), n), ScaledRatio(127, n), sector};
  }
  return table;
}

constexpr std::array<StepEntry, kStepEntries> kStepTable = BuildStepTable();
static_assert(kStepTable[0].nMinor == 0 && kStepTable[0].nMajor == 4096);
static_assert(kStepTable[127].nMinor == 2896 && kStepTable[127].nMajor == 2896 && kStepTable[127].nSector == 7);

// The turn step for a wanted change d = (new - current) & 63.
constexpr i8 TurnStep(i32 d) {
  if (d == 0) return 0;
  if (d <= 8) return 1;
  if (d <= 16) return 4;
  if (d <= 31) return 8;
  // An exact half turn, d = 32, falls here and goes the negative way round.
  if (d <= 47) return -8;
  if (d <= 55) return -4;
  return -1;
}

constexpr u32 SquareCentre(i32 v) { return (static_cast<u32>(v) << 16) | 0x8000; }

}  // namespace

void PathComputeStepDirection(PathVector* vector, i32* direction, u32 x1, u32 y1, u32 x2, u32 y2) {
  // The signs are taken before subtracting, since the coordinates are unsigned and a negative
  // difference would wrap.
  bool xPositive = x1 <= x2;
  bool yPositive = y1 <= y2;
  u64 extentX = xPositive ? x2 - x1 : x1 - x2;
  u64 extentY = yPositive ? y2 - y1 : y1 - y2;
  bool xMajor = extentX > extentY;  // ties make y the major axis
  u64 major = xMajor ? extentX : extentY;
  u64 minor = xMajor ? extentY : extentX;
  // The minor extent is at most the major one, so the index stays in 0..127. Equal points use
  // entry 0 and come out as a step along +y.
  i32 i = major == 0 ? 0 : static_cast<i32>(minor * 127 / major);
  const StepEntry& e = kStepTable[static_cast<std::size_t>(i)];
  PathVector v{};
  i32 d = 0;
  if (xMajor) {
    v = {e.nMajor, e.nMinor};
    // Sectors count away from the major axis while d counts from the y axis toward x, so the
    // x-major half runs backward from 15.
    d = 15 - e.nSector;
  } else {
    v = {e.nMinor, e.nMajor};
    d = e.nSector;
  }
  if (!yPositive) {
    v.nY = -v.nY;
    d = 31 - d;
  }
  i32 result = 0;
  if (xPositive) {
    // Mirrors the +x half and turns the circle by 8. An equal step in +x and +y has sector 7, so d
    // = 7 and (63 - 7 + 8) & 63 = 0.
    result = (63 - d + 8) & 63;
  } else {
    v.nX = -v.nX;
    result = (d + 8) & 63;
  }
  if (vector) *vector = v;
  if (direction) *direction = result;
}

i32 PathDirectionBetweenFixed(u32 x1, u32 y1, u32 x2, u32 y2) {
  i32 direction = 0;
  PathComputeStepDirection(nullptr, &direction, x1, y1, x2, y2);
  return direction;
}

i32 PathDirectionBetweenSquares(i32 x1, i32 y1, i32 x2, i32 y2) {
  return PathDirectionBetweenFixed(SquareCentre(x1), SquareCentre(y1), SquareCentre(x2), SquareCentre(y2));
}

u8 PathGetDirection(const UnitPath* path) { return path ? path->nDirection : 0; }
u8 PathGetNewDirection(const UnitPath* path) { return path ? path->nNewDirection : 0; }

void PathSetDirection(UnitPath* path, i32 direction) {
  if (!path) return;
  path->nDirection = static_cast<u8>(direction & 63);
  // Both facings are set together, which leaves PathTurnStep nothing to turn.
  path->nNewDirection = path->nDirection;
}

// Unlike PathSetDirection, a direction outside 0..63 halts instead of being masked. Objects, items
// and missiles turn at once; other units get a goal and a step that PathTurnStep applies later.
void PathSetNewDirection(UnitPath* path, i32 direction) {
  if (!path || direction < 0 || direction >= 64) ERROR_HALT(__LINE__);
  u32 type = UnitGetType(path->hUnit);
  if (type == UNIT_OBJECT || type == UNIT_ITEM) {
    PathSetDirection(path, direction);
    return;
  }
  if (type == UNIT_MISSILE) {
    if (!(path->dwFlags & PATH_FLAG_FACING_FROZEN)) PathSetDirection(path, direction);
    return;
  }
  // Keeps the step of a turn already under way; computing it again from a nearer facing could
  // choose a slower one.
  if (direction == path->nNewDirection) return;
  path->nNewDirection = static_cast<u8>(direction);
  // From 60 to 4 the change is (4 - 60) & 63 = 8, a step of +1 through the wrap at 64.
  path->nTurnStep = TurnStep((direction - path->nDirection) & 63);
}

void PathFaceCoords(UnitPath* path, i32 x, i32 y, i32 immediate) {
  if (!path) return;
  i32 direction =
      PathDirectionBetweenFixed(path->tGameCoord.dwX, path->tGameCoord.dwY, SquareCentre(x), SquareCentre(y));
  if (immediate)
    PathSetDirection(path, direction);
  else
    PathSetNewDirection(path, direction);
}
