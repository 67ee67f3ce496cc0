// A path request: checks the target, lifts the footprints the search must not
// see, moves a blocked target to a free square, runs the finding function of
// the path type and prepares the first step. Missiles get their generated
// lines here too.
#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MathText.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

const PathFindFunction scpfnPathFunction[NUM_PATH_TYPES] = {
    PathFindIdaStar,      // 0 iterative deepening
    PathFindAStar,        // 1 best-first, 200 nodes
    PathFindToward,       // 2 toward
    PathFindTowardReset,  // 3 toward from index 0
    nullptr,              // 4 missile line, made by the request itself
    PathFindToward,       // 5 side walk, right angle
    PathFindToward,       // 6 side walk, the other right angle
    PathFindPlayerWay,    // 7 player way
    PathFindKnockback,    // 8 server knockback
    PathFindChargePoint,  // 9 charge point
    nullptr,              // 10 zig-zag missile, made by the request itself
    PathFindSinglePoint,  // 11 single point
    PathFindSideProbes,   // 12 side probes
    PathFindToward,       // 13 toward a unit
    nullptr,              // 14 spiral missile, made by the request itself
    PathFindWallFollow,   // 15 wall following
    PathFindIdaStar,      // 16 iterative deepening with random turns
};

namespace {

thread_local i32 t_expansions = 0;
thread_local i32 t_budget = PATH_EXPANSION_BUDGET;

// Zig-zag turns: -1, 0, +1 repeated, then -1 and +1.
constexpr i8 kZigZagTurn[32] = {-1, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0, 1, -1,
                                0,  1, -1, 0, 1, -1, 0, 1, -1, 0, 1, -1, 0, 1, -1, 1};

bool SamePoint(PathPoint a, PathPoint b) { return a.wX == b.wX && a.wY == b.wY; }

PathPoint SquareOf(const Unit* unit) {
  return {static_cast<u16>(UnitGetX(unit)), static_cast<u16>(UnitGetY(unit))};
}

bool FreeFor(const UnitPath* path, i32 x, i32 y) {
  return CollisionTestPattern(path->hRoom, x, y, path->nFootprintPattern, static_cast<u16>(path->nBlockMask)) == 0;
}

bool OutsideRoom(const GameRoom* room, PathPoint p) {
  if (!room) return true;
  const RoomCoords& c = room->tRoomCoords;
  return p.wX < c.nGameX || p.wX >= c.nGameX + c.nSizeGameX || p.wY < c.nGameY || p.wY >= c.nGameY + c.nSizeGameY;
}

void MarkRoomCheckIfLeaving(UnitPath* path) {
  for (i32 i = 0; i < path->nPointCount; ++i)
    if (OutsideRoom(path->hRoom, path->atPoints[i])) {
      path->dwFlags |= PATH_FLAG_ROOM_CHECK;
      return;
    }
}

i32 Fail(UnitPath* path) {
  path->nStepIndex = 0;
  path->nPointCount = 0;
  path->dwFlags &= ~PATH_FLAG_HAS_STEPS;
  return 0;
}

i32 Chebyshev(PathPoint a, PathPoint b) { return std::max(std::abs(a.wX - b.wX), std::abs(a.wY - b.wY)); }

i32 Sign(i32 v) { return (v > 0) - (v < 0); }

PathPoint Stepped(PathPoint p, i32 d) {
  i32 dx = 0, dy = 0;
  PathDirStep(d, &dx, &dy);
  return {static_cast<u16>(p.wX + dx), static_cast<u16>(p.wY + dy)};
}

// Moves a blocked target to the nearest free square on its way back to the
// start; false when the way back reaches the start first.
bool RepairTarget(UnitPath* path, PathPoint start, PathPoint* target) {
  PathPoint main = *target, side1 = *target, side2 = *target;
  PathPoint chosen{};
  bool found = false;
  // Each cycle brings the main walker one square nearer the start.
  for (i32 cycle = 0; cycle < 0x20000 && !found; ++cycle) {
    u8 dirs[3];
    PathGetPreferredCardinalDirs(dirs, main, start);
    main = Stepped(main, dirs[0]);
    if (SamePoint(main, start)) return false;
    if (FreeFor(path, main.wX, main.wY)) {
      chosen = main;
      found = true;
      break;
    }
    side1 = Stepped(side1, dirs[1]);
    if (FreeFor(path, side1.wX, side1.wY)) {
      chosen = side1;
      found = true;
      break;
    }
    if (dirs[2] != PATH_DIR_NULL) {
      side2 = Stepped(side2, dirs[2]);
      if (FreeFor(path, side2.wX, side2.wY)) {
        chosen = side2;
        found = true;
      }
    }
  }
  if (!found || SamePoint(chosen, start)) return false;
  if (UnitGetType(path->hUnit) == UNIT_PLAYER && Chebyshev(chosen, start) <= 4) {
    // A player clicking just past a wall should not stop right beside itself.
    i32 dx = chosen.wX - start.wX, dy = chosen.wY - start.wY;
    i32 sx = std::abs(dx) >= std::abs(dy) ? Sign(dx) : 0;
    i32 sy = std::abs(dy) >= std::abs(dx) ? Sign(dy) : 0;
    while (Chebyshev(chosen, start) < 5) {
      PathPoint next{static_cast<u16>(chosen.wX + sx), static_cast<u16>(chosen.wY + sy)};
      if (!FreeFor(path, next.wX, next.wY)) break;
      chosen = next;
    }
  }
  *target = chosen;
  return true;
}

// A player sent to a square ends on it: where the search counted a square
// near the target as arrived, the straight step from there to the target is
// added when every square of it is free.
void FinishOnTarget(UnitPath* path, PathPoint goal, u8 nearDistance) {
  const i32 n = path->nPointCount;
  if (n <= 0 || n >= PATH_MAX_POINTS) return;
  const PathPoint last = path->atPoints[n - 1];
  if (SamePoint(last, goal) || PathNearDistance(last, goal) > nearDistance) return;
  PathPoint to = goal;
  if (!PathWalkStraightLine(path, last, &to)) return;
  path->atPoints[path->nPointCount++] = goal;
}

i32 MissileLine(UnitPath* path) {
  path->nStepIndex = 0;
  if (path->hTarget) path->tTargetCoord = SquareOf(path->hTarget);
  PathPoint t = path->tTargetCoord;
  if (t.wX == 0 || t.wY == 0) return 0;
  if (std::abs(t.wX - PathGetX(path)) >= PATH_MAX_MISSILE_RANGE ||
      std::abs(t.wY - PathGetY(path)) >= PATH_MAX_MISSILE_RANGE)
    return 0;
  path->atPoints[0] = t;
  path->nPointCount = 1;
  path->nRefreshCounter = 0;
  PathAimAtCurrentPoint(path, 1, 1);
  if (OutsideRoom(path->hRoom, t)) path->dwFlags |= PATH_FLAG_ROOM_CHECK;
  return path->nPointCount;
}

}  // namespace

void PathSetExpansionBudget(i32 budget) { t_budget = budget > 0 ? budget : 0; }
i32 PathGetLastExpansionCount() { return t_expansions; }
void PathResetExpansionCount() { t_expansions = 0; }
bool PathSpendExpansion() {
  if (t_budget && t_expansions >= t_budget) return false;
  ++t_expansions;
  return true;
}

void PathMissileZigZag(UnitPath* path, SeedRecord* seed) {
  if (!path || !seed) ERROR_HALT(__LINE__);
  i32 n = path->bDistMax >> 1;
  PathPoint cur{static_cast<u16>(PathGetX(path)), static_cast<u16>(PathGetY(path))};
  i32 d0 = PathGetPreferredDir(cur, path->tTargetCoord);
  i32 count = 0;
  for (i32 i = 0; i < n && count < PATH_MAX_POINTS - 1; ++i) {
    SeedStep(seed);
    i32 d = (d0 + kZigZagTurn[SeedGetLow(seed) & 31]) & 7;
    path->atPoints[count++] = cur;
    i32 dx = 0, dy = 0;
    PathDirStep(d, &dx, &dy);
    cur = {static_cast<u16>(cur.wX + 2 * dx), static_cast<u16>(cur.wY + 2 * dy)};
  }
  path->atPoints[count++] = cur;
  path->nPointCount = count;
}

void PathMissileSpiral(UnitPath* path) {
  if (!path) ERROR_HALT(__LINE__);
  i32 radius = 0, angle = 0, count = 0;
  PathPoint prev{static_cast<u16>(PathGetX(path)), static_cast<u16>(PathGetY(path))};
  // The radius grows every sample, so a new square comes within a few turns.
  while (count < PATH_MAX_POINTS) {
    radius += 9600;
    angle += 16;
    u32 x = path->tGameCoord.dwX + static_cast<u32>(static_cast<i32>(MathGetCos(angle) * static_cast<float>(radius)));
    u32 y = path->tGameCoord.dwY + static_cast<u32>(static_cast<i32>(MathGetSin(angle) * static_cast<float>(radius)));
    PathPoint p{static_cast<u16>(x >> 16), static_cast<u16>(y >> 16)};
    if (!SamePoint(p, prev)) {
      path->atPoints[count++] = p;
      prev = p;
    }
  }
  path->nPointCount = count;
}

i32 PathFindPath(UnitPath* path, Unit* unit, i32 force) {
  if (!path) return 0;
  if (path->hUnit != unit) ERROR_HALT(__LINE__);
  // A missile's request does no search work; the count is this request's.
  PathResetExpansionCount();

  if (path->dwFlags & PATH_MISSILE_MASK) {
    switch (path->eType) {
      case PATH_TYPE_MISSILE:
        if (MissileLine(path) > 0) path->dwFlags |= PATH_FLAG_HAS_STEPS;
        break;
      case PATH_TYPE_ZIGZAG:
        PathMissileZigZag(path, &unit->tSeed);
        path->dwFlags |= PATH_FLAG_HAS_STEPS;
        break;
      case PATH_TYPE_SPIRAL:
        PathMissileSpiral(path);
        path->dwFlags |= PATH_FLAG_HAS_STEPS;
        break;
      default:
        ERROR_HALT(__LINE__);
    }
    return path->nPointCount;
  }

  path->wCollisionWord = 0;
  Unit* target = path->hTarget;
  if (target && (UnitGetX(target) == 0 || UnitGetY(target) == 0)) return 0;

  PathPoint start{static_cast<u16>(PathGetX(path)), static_cast<u16>(PathGetY(path))};
  if (start.wX == 0 && start.wY == 0) return Fail(path);

  u8 nearDistance = 1;
  if (target) {
    path->tTargetCoord = SquareOf(target);
    if (target->eType == UNIT_OBJECT) {
      const auto* data = static_cast<const ObjectData*>(target->uTypeData);
      const ObjectsRecord* row = data ? data->pObjectTxt : nullptr;
      if (row && row->nIsDoor) {
        // Aim beside the door, on the unit's side of it.
        if (row->nOrientation == 1)
          path->tTargetCoord.wY = static_cast<u16>(path->tTargetCoord.wY + (start.wY < path->tTargetCoord.wY ? -2 : 2));
        else
          path->tTargetCoord.wX = static_cast<u16>(path->tTargetCoord.wX + (start.wX < path->tTargetCoord.wX ? -2 : 2));
      }
    }
    if ((target->eType == UNIT_PLAYER || target->eType == UNIT_MONSTER) && path->nPredictionLead)
      PathPredictTarget(path);
    if (target->eType == UNIT_OBJECT || target->eType == UNIT_ITEM) nearDistance = 2;
  }

  PathPoint goal = path->tTargetCoord;
  if ((goal.wX == 0 && goal.wY == 0) || SamePoint(goal, start) ||
      std::abs(goal.wX - start.wX) > PATH_MAX_TARGET_RANGE || std::abs(goal.wY - start.wY) > PATH_MAX_TARGET_RANGE)
    return Fail(path);

  GameRoom* startRoom = path->hRoom;
  GameRoom* targetRoom = RoomFindContainingPoint(startRoom, goal.wX, goal.wY);
  if (!startRoom || !targetRoom) return Fail(path);

  if (unit->eType == UNIT_MONSTER && !force && DungeonIsTownRoom(targetRoom) &&
      !(DataTablesMonStatsHasFlag(unit->dwClassId, MONSTATS_FLAG_NPC) ||
        DataTablesMonStatsHasFlag(unit->dwClassId, MONSTATS_FLAG_INTOWN) || (unit->dwFlags & 0x80000000u)))
    return Fail(path);

  // The search must not see the unit itself (nor, for some types, its target).
  bool unitLifted = PathRemoveUnitFootprint(unit, 0) != 0;
  bool targetLifted = false;
  if ((path->dwFlags & PATH_LIFT_TARGET) && target && UnitGetSizeX(target) != 0)
    targetLifted = PathRemoveUnitFootprint(target, 0) != 0;

  bool due = true;
  if ((path->dwFlags & PATH_REPAIR_TARGET) && !FreeFor(path, goal.wX, goal.wY))
    due = RepairTarget(path, start, &goal);

  path->tSearchTarget = goal;
  path->nStepIndex = 0;
  path->nPointCount = 0;
  PathSearch search{};
  if (due) {
    PathFindFunction find = scpfnPathFunction[path->eType];
    if (!find) ERROR_HALT(__LINE__);
    search.tStartCoord = start;
    search.tTarget = goal;
    search.hRoomStart = startRoom;
    search.hRoomTarget = targetRoom;
    search.nNearDistance = nearDistance;
    search.bDistMax = path->bDistMax;
    search.nSearchParam = path->nSearchParam;
    search.ePathType = path->eType;
    search.nCollisionSize = path->nCollisionSize;
    search.nFootprintPattern = path->nFootprintPattern;
    search.nBlockMask = path->nBlockMask;
    search.ptPath = path;
    path->nPointCount = std::clamp(find(&search), 0, PATH_MAX_POINTS);
    if (!SamePoint(search.tStartCoord, start)) ERROR_HALT(__LINE__);
    if (unit->eType == UNIT_PLAYER && !target) FinishOnTarget(path, goal, nearDistance);
  }
  if (targetLifted) PathAddUnitFootprint(target);
  if (unitLifted) PathAddUnitFootprint(unit);

  if (path->nPointCount == 0) return Fail(path);
  PathAimAtCurrentPoint(path, 1, 1);
  if (path->nStepIndex >= path->nPointCount) return Fail(path);

  MarkRoomCheckIfLeaving(path);
  path->tRememberedTarget = path->tTargetCoord;
  path->nRefreshCounter = 0;
  if (!(path->dwFlags & PATH_FLAG_CLIENT) && !path->hTarget) path->tTargetCoord = path->atPoints[path->nPointCount - 1];
  path->dwFlags |= PATH_FLAG_HAS_STEPS;
  return path->nPointCount;
}
