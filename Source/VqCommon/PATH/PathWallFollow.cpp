// The wall-following search: the straight line of squares to the target,
// going round each obstacle on it with two walkers that follow its outline,
// one keeping it on the left and one on the right.
#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kListSize = 88;
constexpr i32 kWalkerPoints = 201;

// Walker directions, clockwise from -y.
constexpr i8 kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr i8 kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Entries are even, so only a walker's opening direction can be diagonal. From an even direction
// each turn is 90 degrees: after a step heading 0 the left walker tries 6, hugging the wall on its
// left, and blocked tries turn it back, 6 to 0 to 2.
constexpr i32 kLeftAfterStep[8] = {6, 6, 0, 0, 2, 2, 4, 4};
constexpr i32 kLeftBlocked[8] = {2, 2, 4, 4, 6, 6, 0, 0};
constexpr i32 kRightAfterStep[8] = {2, 2, 4, 4, 6, 6, 0, 0};
constexpr i32 kRightBlocked[8] = {6, 0, 0, 2, 2, 4, 4, 6};

struct WallWalker {
  i32 nDir;
  i32 nLoopLen;
  PathPoint tPosition;
  const i32* pAfterStep;
  const i32* pBlocked;
  i32 nTrailMark;
  bool bDone;
  PathPoint atPoints[kWalkerPoints];
};

bool Same(PathPoint a, PathPoint b) { return a.wX == b.wX && a.wY == b.wY; }

i32 DirOfStep(i32 dx, i32 dy) {
  for (i32 d = 0; d < 8; ++d)
    if (kStepX[d] == dx && kStepY[d] == dy) return d;
  return 0;
}

i32 Dist2(PathPoint a, PathPoint b) { return PathGetDistanceSquared(a.wX, a.wY, b.wX, b.wY); }

struct WallSearch {
  PathSearch* search = nullptr;
  PathPoint list[kListSize];
  i32 count = 0;
  i32 code = 0;

  bool Blocked(PathPoint p) const {
    return CollisionTestPattern(search->hRoomStart, p.wX, p.wY, search->nFootprintPattern,
                                static_cast<u16>(search->nBlockMask)) != 0;
  }

  // How far the square lies beyond prev along the line's main axis.
  i32 Beyond(PathPoint prev, PathPoint next) const {
    // These are the codes PathLineSquares writes: 0 for -y, 1 for +x, 2 for +y, 3 for -x. The
    // result is positive only ahead of prev.
    switch (code) {
      case 0:
        return prev.wY - next.wY;
      case 1:
        return next.wX - prev.wX;
      case 2:
        return next.wY - prev.wY;
      default:
        return prev.wX - next.wX;
    }
  }

  // Replaces squares i.. k by the walker's points; false when the list would
  // overflow.
  bool Splice(i32 i, i32 k, const WallWalker& w, i32* newI) {
    // The squares after k stay in line order, which Detour relies on to find them by distance.
    // With count 20, i 5, k 8 and 7 walker points, the tail is 11, the new count 23 and *newI 12,
    // the first square not yet tested.
    const i32 tail = count - (k + 1);
    if (i + w.nLoopLen + tail > kListSize) return false;
    std::copy(list + k + 1, list + count, list + i + w.nLoopLen);
    std::copy(w.atPoints, w.atPoints + w.nLoopLen, list + i);
    count = i + w.nLoopLen + tail;
    *newI = i + w.nLoopLen;
    return true;
  }

  // The detour round blocked square i; false when there is none.
  bool Detour(i32 i, PathPoint prev, i32 budget, i32* newI) {
    WallWalker walkers[2];
    // Both walkers leave from prev, one direction to either side of the blocked step. For a step
    // along +x, c is 2 and they open with 3 and 1.
    const i32 c = DirOfStep(list[i].wX - prev.wX, list[i].wY - prev.wY);
    walkers[0] = {(c + 1) & 7, 0, prev, kLeftAfterStep, kLeftBlocked, 0, false, {}};
    walkers[1] = {(c + 7) & 7, 0, prev, kRightAfterStep, kRightBlocked, 0, false, {}};
    i32 cur = 0;
    while (!walkers[0].bDone && !walkers[1].bDone) {
      WallWalker& w = walkers[cur];
      // Each walker step is work of the request: a spent budget ends the
      // detour as the walker's own limit does.
      if (!PathSpendExpansion()) {
        w.bDone = true;
        break;
      }
      WallWalker& other = walkers[cur ^ 1];
      PathPoint next{};
      bool found = false;
      // Four tries cover the four axes from an even direction. From a diagonal opening they cover
      // that diagonal and the three axes other than the blocked step itself.
      for (i32 tries = 0; tries < 4; ++tries) {
        next = {static_cast<u16>(w.tPosition.wX + kStepX[w.nDir]), static_cast<u16>(w.tPosition.wY + kStepY[w.nDir])};
        if (!Blocked(next)) {
          found = true;
          break;
        }
        if (tries < 3) w.nDir = w.pBlocked[w.nDir];
      }
      if (!found) {
        w.bDone = true;
        break;
      }
      if (w.nLoopLen > 0) {
        const i32 a = Beyond(prev, next);
        // The line advances one square per step on its main axis and list[i] lies 1 beyond prev,
        // so a square a beyond can match only this index. With i 5 and a 4 that is list[8].
        const i32 k = i + a - 1;
        if (a > 0 && k < count && Same(next, list[k])) {
          // Back on the line beyond the obstacle.
          if (w.nLoopLen >= budget || w.nLoopLen >= kWalkerPoints) return false;
          w.atPoints[w.nLoopLen++] = next;
          return Splice(i, k, w, newI);
        }
      }
      // Stepping onto the other walker's position and then onto the point before it means
      // retracing its trail: the two have met without regaining the line. If the other has 6
      // points the mark is 6, and the next step is compared with atPoints[4].
      if (other.nLoopLen > 1) {
        // A mark below 2 has no point two before it to retrace.
        if (w.nTrailMark >= 2 && Same(next, other.atPoints[w.nTrailMark - 2])) return false;
        w.nTrailMark = 0;
        if (Same(next, other.tPosition)) w.nTrailMark = other.nLoopLen;
      }
      if (w.nLoopLen >= kWalkerPoints) return false;
      w.atPoints[w.nLoopLen++] = next;
      w.tPosition = next;
      w.nDir = w.pAfterStep[w.nDir];
      // Squares already listed reduce the allowance: with a distance limit of 40, i 5 and count
      // 20, budget is 35 and the walker stops at 14 points.
      if (w.nLoopLen >= budget - count - 1) w.bDone = true;
      if (!w.nTrailMark) cur ^= 1;
    }
    const PathPoint target = search->tTarget;
    auto last = [](const WallWalker& w) { return w.nLoopLen ? w.atPoints[w.nLoopLen - 1] : w.tPosition; };
    // Reached when a walker stopped before regaining the line. The end nearer the target wins,
    // walker 1 on a tie, unless the search's start is nearer still.
    const i32 dA = Dist2(last(walkers[0]), target), dB = Dist2(last(walkers[1]), target);
    const i32 dS = Dist2(search->tStartCoord, target);
    const WallWalker& chosen = dB > dA ? walkers[0] : walkers[1];
    if (dS < (dB > dA ? dA : dB) || chosen.nLoopLen == 0) return false;
    if (i + chosen.nLoopLen > kListSize) return false;
    std::copy(chosen.atPoints, chosen.atPoints + chosen.nLoopLen, list + i);
    // The rest of the line is dropped, so *newI equals count and the caller's loop ends with a
    // path that stops short of the target.
    count = i + chosen.nLoopLen;
    *newI = count;
    return true;
  }
};

}  // namespace

i32 PathLineSquares(PathPoint from, PathPoint to, i32 limit, i32* code, PathPoint* out, i32 capacity) {
  const i32 dx = to.wX - from.wX, dy = to.wY - from.wY;
  if (dx == 0 && dy == 0) return 0;
  const i32 sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
  const bool xMain = std::abs(dx) >= std::abs(dy) && dx != 0;
  if (code) *code = xMain ? (sx > 0 ? 1 : 3) : (sy > 0 ? 2 : 0);
  const i32 m = std::max(std::abs(dx), std::abs(dy));
  const i32 minor = xMain ? std::abs(dy) : std::abs(dx);
  if (m > limit - 1 || m > capacity) return 0;
  // The start square is left out and the target is the last one. From (0,0) to (5,2), e reaches 6
  // at the third step and falls to 1, giving (1,0), (2,0), (3,1), (4,1), (5,2).
  i32 x = from.wX, y = from.wY, e = 0;
  for (i32 s = 0; s < m; ++s) {
    if (xMain)
      x += sx;
    else
      y += sy;
    e += minor;
    if (e >= m) {
      e -= m;
      if (xMain)
        y += sy;
      else
        x += sx;
    }
    out[s] = {static_cast<u16>(x), static_cast<u16>(y)};
  }
  return m;
}

// Keeps the corners and the last square, but a right-angle turn straight after another kept corner
// or the start is skipped, so stairs become diagonals: from (0,0), the squares (1,0), (1,1),
// (2,1), (2,2) compress to (1,1), (2,2).
i32 PathCompressSquares(PathPoint* out, const PathPoint* list, PathPoint start, i32 count) {
  if (count <= 0) return 0;
  if (count == 1) {
    out[0] = list[0];
    return 1;
  }
  // An x no step has: the step after a lone corner never counts as straight.
  constexpr i32 kNoStep = 100;
  i32 prevX = list[0].wX - start.wX, prevY = list[0].wY - start.wY;
  i32 run = 0, k = 0;
  for (i32 s = 0; s + 1 < count; ++s) {
    const i32 dx = list[s + 1].wX - list[s].wX, dy = list[s + 1].wY - list[s].wY;
    if (dx == prevX && dy == prevY) {
      ++run;
      prevX = dx;
    } else if (run <= 0 && dx != prevX && dy != prevY) {
      run = 1;
      prevX = kNoStep;
    } else {
      // One slot stays reserved for the last square, which is stored whatever the number of
      // corners.
      if (k < PATH_MAX_POINTS - 1) out[k++] = list[s];
      run = 0;
      prevX = dx;
    }
    prevY = dy;
  }
  out[k++] = list[count - 1];
  return k;
}

i32 PathFindWallFollow(PathSearch* search) {
  UnitPath* path = search->ptPath;
  const Unit* unit = path->hUnit;
  if (!unit || (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER)) ERROR_HALT(__LINE__);
  path->nPointCount = 0;
  i32 n = search->bDistMax;
  if (path->hTarget && n < 40) n = 40;
  WallSearch w;
  w.search = search;
  w.count = PathLineSquares(search->tStartCoord, search->tTarget, n, &w.code, w.list, kListSize);
  if (w.count <= 2) return 0;
  PathPoint prev = search->tStartCoord;
  for (i32 i = 0; i < w.count;) {
    if (!w.Blocked(w.list[i])) {
      prev = w.list[i++];
      continue;
    }
    i32 newI = 0;
    if (!w.Detour(i, prev, n - i, &newI)) {
      // Without a detour the path ends on the last free square before the obstacle, or is empty
      // when i is 0.
      w.count = i;
      break;
    }
    i = newI;
    if (i > 0) prev = w.list[i - 1];
  }
  if (w.count == 0) return 0;
  path->nPointCount = PathCompressSquares(path->atPoints, w.list, search->tStartCoord, w.count);
  return path->nPointCount;
}
