// The searches that walk the squares directly instead of searching a graph:
// straight lines, the greedy walk toward a target and its rotated side
// walks, and the one-point paths of charges and knockbacks.
#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

bool SamePoint(PathPoint a, PathPoint b) { return a.wX == b.wX && a.wY == b.wY; }

// Tests with the room, footprint and mask of the path, whereas PathChooseFreeDir takes them from
// the search.
bool Blocked(const UnitPath* path, i32 x, i32 y) {
  return CollisionTestPattern(path->hRoom, x, y, path->nFootprintPattern, static_cast<u16>(path->nBlockMask)) != 0;
}

bool IsWalker(const Unit* unit) { return unit && (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER); }

PathPoint Stepped(PathPoint p, i32 d) {
  i32 dx = 0, dy = 0;
  PathDirStep(d, &dx, &dy);
  return {static_cast<u16>(p.wX + dx), static_cast<u16>(p.wY + dy)};
}

// Points beyond PATH_MAX_POINTS are dropped silently, so the count stops growing while a walk may
// go on.
void Append(UnitPath* path, PathPoint p) {
  if (path->nPointCount < PATH_MAX_POINTS) path->atPoints[path->nPointCount++] = p;
}

i32 SinglePoint(UnitPath* path, PathPoint p) {
  path->atPoints[0] = p;
  path->nPointCount = 1;
  return 1;
}

// The greedy walk shared by the toward search and the side walks: at most
// bDistMax steps along the best free direction (turned by `turn`), storing
// the square before each change of direction.
void GreedyWalk(PathSearch* search, PathPoint cur, i32 turn, bool storeStart) {
  UnitPath* path = search->ptPath;
  i32 prev = PATH_DIR_NULL;
  bool lastWasTurn = false, endedWell = false;
  i32 steps = 0;
  for (;; ++steps) {
    if (SamePoint(cur, search->tTarget) || steps >= search->bDistMax) {
      endedWell = true;
      break;
    }
    u8 dirs[3];
    PathGetPreferredDirs(dirs, cur, search->tTarget);
    // The mask wraps the turned direction into 0 to 7, also for negative turns: direction 1 with
    // turn -4 gives -3, which becomes 5.
    for (u8& d : dirs) d = static_cast<u8>((d + turn) & 7);
    i32 d = 0;
    if (!PathChooseFreeDir(search, cur, dirs, &d)) break;
    // Stops rather than step straight back, which could swing between two squares until the step
    // limit. After direction 1 the refused one is (1 - 4) & 7 = 5.
    if (prev != PATH_DIR_NULL && d == ((prev - 4) & 7)) break;
    if (!PathSpendExpansion()) break;
    PathPoint before = cur;
    cur = Stepped(cur, d);
    lastWasTurn = d != prev;
    // The first step counts as a turn because prev is still PATH_DIR_NULL. The side walks
    // therefore store their start square, while the toward walk leaves it out.
    if (lastWasTurn && (storeStart || !SamePoint(before, search->tStartCoord))) Append(path, before);
    prev = d;
  }
  if (endedWell && lastWasTurn) return;
  if (steps > 0) Append(path, cur);
}

// Appends to the points already in the path and returns the total, not the number added. Callers
// that want a fresh list must clear nPointCount first.
i32 SideWalk(PathSearch* search) {
  GreedyWalk(search, search->tStartCoord, search->ptPath->nTypeValue, true);
  return search->ptPath->nPointCount;
}

}  // namespace

// Tries the directions in the given order and takes the first free one. If all three are blocked
// it returns 0 and leaves *out untouched.
i32 PathChooseFreeDir(PathSearch* search, PathPoint square, const u8 dirs[3], i32* out) {
  if (!search || !search->ptPath || !IsWalker(search->ptPath->hUnit)) ERROR_HALT(__LINE__);
  for (i32 i = 0; i < 3; ++i) {
    if (dirs[i] == PATH_DIR_NULL) ERROR_HALT(__LINE__);
    PathPoint next = Stepped(square, dirs[i]);
    if (CollisionTestPattern(search->hRoomStart, next.wX, next.wY, search->nFootprintPattern,
                             static_cast<u16>(search->nBlockMask)) == 0) {
      *out = dirs[i];
      return 1;
    }
  }
  return 0;
}

// Returns 1 if the way is free, with *to unchanged. Otherwise it returns 0 and moves *to back to
// the last square reached, which is `from` if the first step is blocked. The square `from` itself
// is not tested, and equal points return 1 at once.
i32 PathWalkStraightLine(UnitPath* path, PathPoint from, PathPoint* to) {
  const i32 dx = to->wX - from.wX, dy = to->wY - from.wY;
  const i32 a = std::abs(dx) + 1, b = std::abs(dy) + 1;
  const i32 sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
  i32 x = from.wX, y = from.wY;
  PathPoint last = from;
  auto stop = [&] {
    *to = last;
    return 0;
  };
  if (a == b) {
    while (x != to->wX) {
      x += sx;
      y += sy;
      if (Blocked(path, x, y)) return stop();
      last = {static_cast<u16>(x), static_cast<u16>(y)};
    }
    return 1;
  }
  // Along the major axis; a minor step leaving the error at 0 is a diagonal
  // move whose square is not tested.
  const bool xMajor = a > b;
  const i32 major = xMajor ? a : b, minor = xMajor ? b : a;
  // These are references to x and y, so each move along either axis is seen by the Blocked calls
  // below.
  i32& mj = xMajor ? x : y;
  i32& mn = xMajor ? y : x;
  const i32 smj = xMajor ? sx : sy, smn = xMajor ? sy : sx;
  const i32 end = xMajor ? to->wX : to->wY;
  // From (0,0) to (4,1), major is 5 and minor 2. The first step tests (1,0) and brings the error
  // to 4. The second tests (2,0) and reaches 6, so y moves too, the error falls to 1 and (2,1) is
  // tested as well.
  i32 e = minor;
  do {
    mj += smj;
    if (Blocked(path, x, y)) return stop();
    e += minor;
    if (e >= major) {
      mn += smn;
      e -= major;
      if (e > 0 && Blocked(path, x, y)) return stop();
    }
    last = {static_cast<u16>(x), static_cast<u16>(y)};
  } while (mj != end);
  return 1;
}

// Walks from the unit's current position, not from the search's start. The caller must have put
// the goal into atPoints[0] as well as *p. Zero coordinates halt, and a unit without velocity gets
// its own square back with 0.
i32 PathWalkFromUnit(UnitPath* path, PathPoint* p) {
  if (!path || !IsWalker(path->hUnit) || path->eType == PATH_TYPE_MISSILE || p->wX == 0 || p->wY == 0)
    ERROR_HALT(__LINE__);
  const PathPoint own{static_cast<u16>(PathGetX(path)), static_cast<u16>(PathGetY(path))};
  if (path->nVelocity == 0) {
    *p = own;
    return 0;
  }
  // Point 0 holds the goal; aiming turns the unit toward it.
  const i32 count = path->nPointCount, index = path->nStepIndex;
  // Aiming works on the current point, so the path briefly claims at least one point and index 0.
  // Both values are restored afterwards, since callers are still building the list.
  path->nPointCount = std::max(count, 1);
  path->nStepIndex = 0;
  PathAimAtCurrentPoint(path, 1, 1);
  path->nPointCount = count;
  path->nStepIndex = index;
  // Checked again because aiming may have changed the velocity.
  if (path->nVelocity == 0) {
    *p = own;
    return 0;
  }
  return PathWalkStraightLine(path, own, p);
}

i32 PathFindToward(PathSearch* search) {
  UnitPath* path = search->ptPath;
  path->nStepIndex = 0;
  path->nPointCount = 0;
  // A nonzero nTypeValue is the turn for a side walk and bypasses the straight line entirely.
  if (path->nTypeValue != 0) return SideWalk(search);
  PathPoint p = search->tTarget;
  path->atPoints[0] = search->tTarget;
  if (PathWalkFromUnit(path, &p)) return SinglePoint(path, search->tTarget);
  // The line was blocked, but the square it reached is near enough to serve as the only point.
  if (PathNearDistance(p, search->tTarget) <= search->nNearDistance) return SinglePoint(path, p);
  PathPoint cur = search->tStartCoord;
  if (!SamePoint(p, cur)) {
    Append(path, p);
    // The greedy walk goes on from where the straight line stopped, so the free stretch is not
    // walked again.
    cur = p;
  }
  GreedyWalk(search, cur, 0, false);
  return path->nPointCount;
}

i32 PathFindTowardReset(PathSearch* search) {
  search->ptPath->nStepIndex = 0;
  return PathFindToward(search);
}

// Walks with turn -4, then with -2, and with 2 only if -2 added no points. Each walk begins again
// at tStartCoord and appends to the same list.
i32 PathFindSideProbes(PathSearch* search) {
  UnitPath* path = search->ptPath;
  path->nStepIndex = 0;
  path->nTypeValue = -4;
  if (SideWalk(search) == 0) return 0;
  path->nTypeValue = -2;
  const i32 before = path->nPointCount;
  if (SideWalk(search) == before) {
    path->nTypeValue = 2;
    SideWalk(search);
  }
  // Leaves -4 behind whichever side was used, so a later PathFindToward on this path takes the
  // side walk branch.
  path->nTypeValue = -4;
  return path->nPointCount;
}

i32 PathFindChargePoint(PathSearch* search) {
  UnitPath* path = search->ptPath;
  path->nStepIndex = 0;
  PathPoint p = search->tTarget;
  path->atPoints[0] = p;
  PathWalkFromUnit(path, &p);
  if (SamePoint(p, search->tStartCoord)) return 0;
  return SinglePoint(path, p);
}

i32 PathFindSinglePoint(PathSearch* search) {
  UnitPath* path = search->ptPath;
  path->nStepIndex = 0;
  path->atPoints[0] = search->tTarget;
  // The walk shortens the stored point in place. If the unit cannot move, that point is its own
  // square, and the result is still 1.
  PathWalkFromUnit(path, &path->atPoints[0]);
  path->nPointCount = 1;
  return 1;
}

i32 PathFindKnockback(PathSearch* search) {
  UnitPath* path = search->ptPath;
  const i32 n = (path->nDistance >> 1) + 1;
  const PathPoint start = search->tStartCoord;
  PathPoint p = search->tTarget;
  // With a target unit, the goal lies directly away from it, n squares along the longer axis. For
  // nDistance 9, n is 5; with the start at (10,10) and the unit at (7,9), the offset (3,1) scales
  // to (5,1), giving (15,11).
  if (path->hTarget) {
    i32 dx = start.wX - UnitGetX(path->hTarget), dy = start.wY - UnitGetY(path->hTarget);
    const i32 m = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
    // Both on the same square gives no direction and would divide by zero. The goal then stays at
    // the start, and the function returns 0.
    if (m != 0) {
      dx = n * dx / m;
      dy = n * dy / m;
    }
    p = {static_cast<u16>(start.wX + dx), static_cast<u16>(start.wY + dy)};
  }
  path->atPoints[0] = p;
  PathWalkStraightLine(path, start, &p);
  // The target coordinates are set to the shortened goal even when the unit turns out not to move.
  PathSetTargetCoords(path, p.wX, p.wY);
  if (SamePoint(p, start)) return 0;
  return SinglePoint(path, p);
}
