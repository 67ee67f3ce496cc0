// The per-frame step of a moving unit: its 16.16 position advances toward the
// current path point, its footprint is carried square by square through the
// collision maps and stops at the first square that blocks it, the room
// follows the position and the facing turns toward the way. Also the
// placements that put a unit on a square at once.
#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Unit flag: the client refreshes the path of this idle unit ...
constexpr u32 kFlagExPathRefresh = 0x2000;
// ... unless this flag is set.
constexpr u32 kFlagNoPathRefresh = 0x200000;

// Positions are 16.16 fixed point and 0x8000 is half a square: square 5 becomes 0x58000.
constexpr u32 SquareCentre(i32 v) { return (static_cast<u32>(v) << 16) | 0x8000; }
constexpr i32 SquareOf(u32 fixed) { return static_cast<i32>(fixed >> 16); }

// Objects, items and room tiles get null, so their hPath is not read as a UnitPath.
UnitPath* PathOfUnit(const Unit* unit) {
  if (!unit || unit->eType == UNIT_OBJECT || unit->eType == UNIT_ITEM || unit->eType == UNIT_ROOMTILE) return nullptr;
  return static_cast<UnitPath*>(unit->hPath);
}

// Read in place: every step of every missile asks.
bool IsMissile(const UnitPath* path) { return path->hUnit && path->hUnit->eType == UNIT_MISSILE; }

bool IsWalker(const Unit* unit) { return unit && (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER); }

// The far edges are outside, so a square on the border of two adjoining rooms belongs to one of
// them.
bool RoomHolds(const GameRoom* room, i32 x, i32 y) {
  if (!room) return false;
  const RoomCoords& c = room->tRoomCoords;
  return x >= c.nGameX && x < c.nGameX + c.nSizeGameX && y >= c.nGameY && y < c.nGameY + c.nSizeGameY;
}

// Setting the index to the point count marks the way as walked. The points stay, and
// PathAdvanceStep sees the index and calls StopPath.
void Finish(UnitPath* path) {
  path->nUnitVectorX = path->nUnitVectorY = 0;
  path->nStepVectorX = path->nStepVectorY = 0;
  path->nVelocity = 0;
  path->nStepIndex = path->nPointCount;
}

void ChangeRoom(UnitPath* path, GameRoom* room) {
  Unit* unit = path->hUnit;
  path->hPrevRoom = path->hRoom;
  // The unit leaves its old room before hRoom is overwritten. A null room leaves the unit in no
  // room.
  if (path->hRoom) UnitRemoveFromRoom(unit);
  path->hRoom = room;
  path->dwFlags |= PATH_FLAG_ROOM_CHANGED;
  if (room) UnitAddToRoom(unit, room);
}

// Snaps the unit to the centre of its square and drops the points. Velocity is kept, so a new path
// can go on at the same speed.
void StopPath(UnitPath* path) {
  PathSetPosition(path, SquareCentre(PathGetX(path)), SquareCentre(PathGetY(path)), nullptr);
  path->dwFlags &= ~PATH_FLAG_HAS_STEPS;
  path->nStepIndex = 0;
  path->nPointCount = 0;
  path->nStepVectorX = path->nStepVectorY = 0;
}

// Force differs from Normal for missiles alone: it moves the footprint without collecting a
// collision word. Refresh keeps the points and has the path searched again soon.
enum class Place { Normal, Force, Refresh };

i32 PlaceAt(UnitPath* path, GameRoom* room, i32 x, i32 y, Place how) {
  if (!path) return 0;
  // Square (0, 0) means taking the unit off the map: its footprint is removed and no room has to
  // contain it.
  bool none = x == 0 && y == 0;
  if (!none && !RoomFindContainingPoint(room, x, y)) ERROR_HALT(__LINE__);
  // Read before PathSetPosition overwrites them, because the footprint still lies on the old
  // square.
  i32 oldX = PathGetX(path), oldY = PathGetY(path);
  Unit* unit = path->hUnit;
  if (unit && unit->eType == UNIT_MISSILE) {
    if (none) {
      CollisionRemoveSmallFootprint(path->hRoom, oldX, oldY, path->nCollisionSize,
                                    static_cast<u16>(path->nFootprintBit));
      path->wCollisionWord = 0;
    } else {
      if (oldX != x || oldY != y)
        path->dwFlags |= PATH_FLAG_MOVED;
      else
        path->dwFlags &= ~PATH_FLAG_MOVED;
      if (how == Place::Force)
        CollisionTransferSmallFootprint(path->hRoom, oldX, oldY, room, x, y, path->nCollisionSize,
                                        static_cast<u16>(path->nFootprintBit));
      else
        path->wCollisionWord =
            CollisionMoveSmallFootprintToRoom(path->hRoom, oldX, oldY, room, x, y, path->nCollisionSize,
                                              static_cast<u16>(path->nFootprintBit),
                                              static_cast<u16>(path->nBlockMask));
      path->atSavedSteps[0] = {static_cast<u16>(x), static_cast<u16>(y)};
      path->nSavedStepCount = 1;
    }
  } else if (IsWalker(unit)) {
    // Walkers are moved without a collision test; PathTryPlaceUnit is the variant that can refuse.
    if (none)
      CollisionRemoveUnitFootprint(path->hRoom, oldX, oldY, path->nFootprintPattern,
                                   static_cast<u16>(path->nFootprintBit));
    else
      CollisionTransferUnitFootprint(path->hRoom, oldX, oldY, room, x, y, path->nFootprintPattern,
                                     static_cast<u16>(path->nFootprintBit));
  }
  // PathSetPosition looks for a new room only while this flag is set.
  if (room != path->hRoom) path->dwFlags |= PATH_FLAG_ROOM_CHECK;
  PathSetPosition(path, SquareCentre(x), SquareCentre(y), room);
  if (how == Place::Refresh) {
    // Above the threshold in UnitRefreshPath, so its next call that gets past the flag tests
    // searches again. Returning here skips StopPath, which would drop the points.
    path->nRefreshCounter = 15;
    return 1;
  }
  StopPath(path);
  return 1;
}

}  // namespace

i32 PathDirectionBetweenPacked(PathPoint a, PathPoint b) { return PathDirectionBetweenSquares(a.wX, a.wY, b.wX, b.wY); }

void PathTurnStep(UnitPath* path) {
  if (!path || path->nDirection == path->nNewDirection || (path->dwFlags & PATH_FLAG_FACING_FROZEN)) return;
  // As an unsigned byte a negative step becomes large, -8 being 248, and the tests below tell the
  // turning side by that. Adding it still turns backward under the mask.
  u8 step = static_cast<u8>(path->nTurnStep);
  path->nDirection = static_cast<u8>((path->nDirection + step) & 63);
  i32 d = (path->nDirection - path->nNewDirection) & 63;
  // Snaps to the goal once the step has reached or passed it. From 0 to 10 with step 4 the facing
  // goes 4, 8, then 12; there d is 2, so it becomes 10.
  if ((d >= 32 && step >= 64) || (d <= 30 && step < 63)) path->nDirection = path->nNewDirection;
}

i32 PathTestMovedFlag(const UnitPath* path) { return path && (path->dwFlags & PATH_FLAG_MOVED) ? 1 : 0; }

// Sets the unit and step vectors toward the current point. Returns 1 when the walk is finished or
// the next step would end in that point's square.
i32 PathAimAtCurrentPoint(UnitPath* path, i32 turnOnArrival, i32 forceTurn) {
  if (!path || path->nPointCount <= 0) return 0;
  if (path->nStepIndex >= path->nPointCount) {
    // Every point walked: only standing on the last one finishes the walk.
    const PathPoint& last = path->atPoints[path->nPointCount - 1];
    if (path->tGameCoord.dwX == SquareCentre(last.wX) && path->tGameCoord.dwY == SquareCentre(last.wY)) {
      Finish(path);
      return 1;
    }
    return 0;
  }
  u32 cx = SquareCentre(path->atPoints[path->nStepIndex].wX);
  u32 cy = SquareCentre(path->atPoints[path->nStepIndex].wY);
  // Points the unit already stands on are skipped, as they would give no direction. Standing on
  // the last one ends the walk.
  while (path->tGameCoord.dwX == cx && path->tGameCoord.dwY == cy) {
    if (path->nStepIndex >= path->nPointCount - 1) {
      Finish(path);
      return 1;
    }
    ++path->nStepIndex;
    cx = SquareCentre(path->atPoints[path->nStepIndex].wX);
    cy = SquareCentre(path->atPoints[path->nStepIndex].wY);
  }
  PathVector v{};
  i32 direction = 0;
  PathComputeStepDirection(&v, &direction, path->tGameCoord.dwX, path->tGameCoord.dwY, cx, cy);
  if (path->dwFlags & PATH_FACE_AWAY) direction = (direction + 32) & 63;
  path->nUnitVectorX = v.nX;
  path->nUnitVectorY = v.nY;
  // Unit vectors are scaled by 4096, so velocity 256 along one axis gives 4096, a sixteenth of a
  // square. The 64-bit product keeps large velocities from overflowing.
  path->nStepVectorX = static_cast<i32>((static_cast<i64>(v.nX) * path->nVelocity) >> 8);
  path->nStepVectorY = static_cast<i32>((static_cast<i64>(v.nY) * path->nVelocity) >> 8);
  bool arrival = SquareOf(path->tGameCoord.dwX + static_cast<u32>(path->nStepVectorX)) == SquareOf(cx) &&
                 SquareOf(path->tGameCoord.dwY + static_cast<u32>(path->nStepVectorY)) == SquareOf(cy);
  if (forceTurn || (arrival && turnOnArrival)) PathSetNewDirection(path, direction);
  return arrival ? 1 : 0;
}

// Carries the footprint one step and returns 1, or returns 0 when the step is blocked.
i32 PathStepFootprint(UnitPath* path, i32 oldX, i32 oldY, i32 newX, i32 newY) {
  Unit* unit = path->hUnit;
  if (path->dwFlags & PATH_FLAG_NO_COLLISION) {
    if (!IsWalker(unit)) ERROR_HALT(__LINE__);
    // The footprint is moved without a test, so nothing can stop the unit and the collision word
    // stays as it was.
    CollisionTransferUnitFootprint(path->hRoom, oldX, oldY, path->hRoom, newX, newY, path->nFootprintPattern,
                                   static_cast<u16>(path->nFootprintBit));
    return 1;
  }
  // Monsters that open doors still stop at a closed one while stepping.
  u16 mask = static_cast<u16>(path->nBlockMask == 0x3401 ? 0x3C01 : path->nBlockMask);
  bool missile = IsMissile(path);
  u16 word = missile ? CollisionMoveSmallFootprint(path->hRoom, oldX, oldY, newX, newY, path->nCollisionSize,
                                                   static_cast<u16>(path->nFootprintBit), mask)
                     : CollisionMoveUnitFootprint(path->hRoom, oldX, oldY, newX, newY, path->nFootprintPattern,
                                                  static_cast<u16>(path->nFootprintBit), mask);
  // Gathers the hits of all squares crossed in one step; PathComputeMove clears the word at the
  // start.
  path->wCollisionWord |= word;
  // A missile stops for these two kinds of bits. Other hits stay in the word without ending the
  // flight, while any bit stops other units.
  if (missile) return (path->wCollisionWord & (COL_BLOCK_WALK | COL_BLOCK_MISSILE)) ? 0 : 1;
  return path->wCollisionWord ? 0 : 1;
}

// Returns 1 when a square blocked the way and 0 otherwise, also when the walk was cut short. The
// position goes to out and is not stored in the path, so the caller must set it.
i32 PathWalkSquares(UnitPath* path, i32 dx, i32 dy, PathCoord* out, i32* crossed) {
  path->nSavedStepCount = 0;
  i32 shift = 0;
  // Halves the step until each part is at most one square long, so no square is jumped over. A dx
  // of 0x28000, two and a half squares, needs shift 2 and gives four parts of 0xA000.
  while ((dx >> shift) < -0x10000 || (dx >> shift) > 0x10000 || (dy >> shift) < -0x10000 ||
         (dy >> shift) > 0x10000)
    ++shift;
  const i64 parts = i64{1} << shift;
  const u32 x0 = path->tGameCoord.dwX, y0 = path->tGameCoord.dwY;
  const PathCoord full{x0 + static_cast<u32>(dx), y0 + static_cast<u32>(dy)};
  i32 curX = SquareOf(x0), curY = SquareOf(y0);
  const bool savesSteps = (path->dwFlags & PATH_SAVE_STEPS_MASK) != 0;
  const bool hasFootprint = path->nFootprintBit != 0 && !IsMissile(path);
  // Sub-steps of at most one square per axis; the i-th lands at i / parts of
  // the step, so the last one lands exactly on the full target.
  for (i64 i = 1; i <= parts; ++i) {
    u32 x = x0 + static_cast<u32>(static_cast<i32>(dx * i / parts));
    u32 y = y0 + static_cast<u32>(static_cast<i32>(dy * i / parts));
    i32 sx = SquareOf(x), sy = SquareOf(y);
    // Still in the same square, so the footprint does not move and no collision is tested.
    if (sx == curX && sy == curY) continue;
    // On a block the unit ends at the centre of the last square its footprint entered, which keeps
    // position and footprint together.
    if (!PathStepFootprint(path, curX, curY, sx, sy)) {
      *out = {SquareCentre(curX), SquareCentre(curY)};
      *crossed = path->nSavedStepCount;
      if (path->nSavedStepCount) path->dwFlags |= PATH_FLAG_MOVED;
      return 1;
    }
    curX = sx;
    curY = sy;
    if (savesSteps) path->atSavedSteps[path->nSavedStepCount] = {static_cast<u16>(sx), static_cast<u16>(sy)};
    // Also the bound of atSavedSteps. The count runs even when the squares themselves are not
    // saved.
    if (++path->nSavedStepCount >= PATH_SAVED_STEPS) {
      path->dwFlags |= PATH_FLAG_MOVED;
      *crossed = path->nSavedStepCount;
      // A unit with a footprint stops where its footprint now is; a missile
      // carries on to the full target.
      *out = hasFootprint ? PathCoord{SquareCentre(curX), SquareCentre(curY)} : full;
      return 0;
    }
  }
  if (path->nSavedStepCount) path->dwFlags |= PATH_FLAG_MOVED;
  *crossed = path->nSavedStepCount;
  *out = full;
  return 0;
}

// Works out where this step ends and moves the footprint there; the caller stores the position.
// The result is 1 when the current point was reached and the index moved on.
i32 PathComputeMove(UnitPath* path, PathCoord* out, i32* crossed) {
  path->wCollisionWord = 0;
  *crossed = 0;
  i32 sx = path->nStepVectorX, sy = path->nStepVectorY;
  const i32 curX = SquareOf(path->tGameCoord.dwX), curY = SquareOf(path->tGameCoord.dwY);
  // Without a step vector the path is dropped and the unit is centred on its square.
  if (sx == 0 && sy == 0) {
    path->nPointCount = 0;
    path->nStepIndex = 0;
    *out = {SquareCentre(curX), SquareCentre(curY)};
    return 0;
  }
  bool landed = false;
  // The plain missile type is left out, so it flies on past its point instead of landing on it.
  if (path->eType != PATH_TYPE_MISSILE && path->nStepIndex < path->nPointCount) {
    const PathPoint& p = path->atPoints[path->nStepIndex];
    i64 ddx = static_cast<i64>(SquareCentre(p.wX)) - path->tGameCoord.dwX;
    i64 ddy = static_cast<i64>(SquareCentre(p.wY)) - path->tGameCoord.dwY;
    i64 reach = std::max(std::abs(static_cast<i64>(sx)), std::abs(static_cast<i64>(sy)));
    // Lands exactly on the point instead of overshooting. With a reach of 0x8000 and the point
    // 0x6000 and 0x2000 away, the step becomes just those two distances.
    if (std::abs(ddx) <= reach && std::abs(ddy) <= reach) {
      sx = static_cast<i32>(ddx);
      sy = static_cast<i32>(ddy);
      landed = true;
    }
  }
  const PathCoord next{path->tGameCoord.dwX + static_cast<u32>(sx), path->tGameCoord.dwY + static_cast<u32>(sy)};
  // The square does not change, so the footprint and the collision maps need no work.
  if (SquareOf(next.dwX) == curX && SquareOf(next.dwY) == curY) {
    *out = next;
    if (!landed) return 0;
    ++path->nStepIndex;
    return 1;
  }
  // Counts steps that leave a square, not squares: a step across three squares takes off one.
  if (path->nDistance > 0 && path->eType != PATH_TYPE_KNOCKBACK_SERVER && path->eType != PATH_TYPE_KNOCKBACK_CLIENT)
    --path->nDistance;
  if (PathWalkSquares(path, sx, sy, out, crossed)) {
    Unit* unit = path->hUnit;
    if (unit && unit->eType == UNIT_MONSTER && (path->dwFlags & PATH_FLAG_CLIENT)) {
      // The search starts from where the footprint stopped.
      PathSetPosition(path, out->dwX, out->dwY, nullptr);
      return PathRecompute(unit, path->hTarget ? 1 : 0) == 0 ? 1 : 0;
    }
    // Marks the way as walked, which makes PathAdvanceStep stop the unit after storing the
    // position.
    path->nStepIndex = path->nPointCount;
    return 0;
  }
  // A walk cut short at ten squares has not reached the point.
  if (!landed || out->dwX != next.dwX || out->dwY != next.dwY) return 0;
  ++path->nStepIndex;
  return 1;
}

void PathSetPosition(UnitPath* path, u32 x, u32 y, GameRoom* fallback) {
  if (!path) return;
  const i32 sx = SquareOf(x), sy = SquareOf(y);
  const bool missile = IsMissile(path);
  // A missile that leaves every room found here keeps its old position and loses its points, which
  // ends its flight in PathAdvanceStep. The room it is already in is tried first, since that needs
  // no search.
  if (missile && !RoomHolds(path->hRoom, sx, sy) && !RoomFindContainingPoint(path->hRoom, sx, sy) &&
      !RoomFindContainingPoint(fallback, sx, sy)) {
    path->nPointCount = 0;
    return;
  }
  path->tGameCoord = {x, y};
  PathUpdatePixelPosition(path);
  // Without the flag the room stays as it is. Whoever sends a unit out of its room must set the
  // flag first, as PathFindPath does for points outside the room.
  if (!path->hUnit || !(path->dwFlags & PATH_FLAG_ROOM_CHECK)) return;
  if (RoomHolds(path->hRoom, sx, sy)) return;
  GameRoom* room = RoomFindContainingPoint(path->hRoom, sx, sy);
  if (!room) room = RoomFindContainingPoint(fallback, sx, sy);
  if (missile && !room) {
    path->nPointCount = 0;
    return;
  }
  // The room can be null for a unit other than a missile; it is then in no room until a later
  // position finds one.
  ChangeRoom(path, room);
}

i32 PathSetUnitPosition(UnitPath* path, i32, GameRoom* room, i32 x, i32 y) {
  return PlaceAt(path, room, x, y, Place::Normal);
}

i32 PathForceUnitPosition(UnitPath* path, i32, GameRoom* room, i32 x, i32 y) {
  return PlaceAt(path, room, x, y, Place::Force);
}

i32 PathSetUnitPositionRefresh(UnitPath* path, i32, GameRoom* room, i32 x, i32 y) {
  return PlaceAt(path, room, x, y, Place::Refresh);
}

// Like PlaceAt for walkers, but with a collision test: on a hit it returns 0 before position, room
// or points of the path are changed.
i32 PathTryPlaceUnit(UnitPath* path, Unit* unit, GameRoom* room, i32 x, i32 y) {
  if (!path || !IsWalker(unit)) ERROR_HALT(__LINE__);
  if (!RoomFindContainingPoint(room, x, y)) ERROR_HALT(__LINE__);
  if (CollisionMoveUnitFootprintToRoom(path->hRoom, PathGetX(path), PathGetY(path), room, x, y,
                                       path->nFootprintPattern, static_cast<u16>(path->nFootprintBit),
                                       static_cast<u16>(path->nBlockMask)))
    return 0;
  if (room != path->hRoom) path->dwFlags |= PATH_FLAG_ROOM_CHECK;
  PathSetPosition(path, SquareCentre(x), SquareCentre(y), room);
  StopPath(path);
  return 1;
}

// Takes over the exact position, fraction included. The footprint is not moved and the points are
// kept.
void PathCopyPosition(Unit* unit, Unit* other) {
  if (!unit || !other) ERROR_HALT(__LINE__);
  UnitPath* path = PathOfUnit(unit);
  if (!path) ERROR_HALT(__LINE__);
  if (UnitGetX(unit) != UnitGetX(other) || UnitGetY(unit) != UnitGetY(other))
    path->dwFlags |= PATH_FLAG_MOVED;
  else
    path->dwFlags &= ~PATH_FLAG_MOVED;
  GameRoom* otherRoom = UnitGetRoom(other);
  if (otherRoom != path->hRoom) path->dwFlags |= PATH_FLAG_ROOM_CHECK;
  PathSetPosition(path, UnitGetPreciseX(other), UnitGetPreciseY(other), otherRoom);
}

void PathCenterOnSquare(UnitPath* path) {
  if (!path) return;
  // The square stays the same, so neither the room nor the footprint needs an update.
  path->tGameCoord = {SquareCentre(PathGetX(path)), SquareCentre(PathGetY(path))};
  PathUpdatePixelPosition(path);
}

i32 PathRecompute(Unit* unit, i32 towardUnit) {
  UnitPath* path = PathOfUnit(unit);
  if (!path) return 0;
  if (!(path->dwFlags & PATH_FLAG_CLIENT)) {
    // nDist limits how often a monster may search again here; at 0 it gets no new path. A path
    // flagged as the client's skips this count.
    if (unit->eType == UNIT_MONSTER && path->nDist == 0) return 0;
    UnitMarkChanged(unit);
    unit->dwFlags |= UNIT_FLAG_CHANGED;
    // Has to run before PathFindPath resets the step index. With nDist 10 and three points walked,
    // 7 remain.
    path->nDist = static_cast<u8>(std::max(path->nDist - path->nStepIndex, 0));
  }
  // The type is written directly: its bits stay those of the type before.
  if (path->eType == PATH_TYPE_TOWARD || path->eType == PATH_TYPE_TOWARD_UNIT ||
      path->eType == PATH_TYPE_WALL_FOLLOW) {
    path->eType = towardUnit ? PATH_TYPE_TOWARD_UNIT : PATH_TYPE_TOWARD;
    // Without a target unit PathFindPath may have replaced tTargetCoord with the last point of the
    // way, so the goal of the last search is put back.
    if (!towardUnit) path->tTargetCoord = path->tSearchTarget;
    if (i32 n = PathFindPath(path, unit, 0)) return n;
    // Walking straight toward the goal found nothing, so wall following is tried. The next call
    // starts with the straight types again, because this type passes the test above.
    path->eType = PATH_TYPE_WALL_FOLLOW;
  }
  return PathFindPath(path, unit, 0);
}

static bool OnSearchTarget(const UnitPath* path) {
  return PathGetX(path) == path->tSearchTarget.wX && PathGetY(path) == path->tSearchTarget.wY;
}

// Decides before each step whether the way still fits the target, and searches again if not. A
// result of 0 makes PathAdvanceStep stop the unit.
i32 PathCheckTarget(UnitPath* path) {
  const bool walked = path->nStepIndex >= path->nPointCount;
  // A side walk has no goal to reach, so its end starts no new search; the index test in
  // PathAdvanceStep then stops it.
  if ((path->eType == PATH_TYPE_SIDE_LEFT || path->eType == PATH_TYPE_SIDE_RIGHT) && walked) return 1;
  Unit* target = path->hTarget;
  if (!target) {
    if (walked && !OnSearchTarget(path)) return PathRecompute(path->hUnit, 0);
    return 1;
  }
  // Close enough to the target unit, so the walk ends even with points left.
  if (UnitGetEdgeDistance(target, path->hUnit) <= PathGetStepLimit(path)) return 0;
  PathPoint predicted{};
  PathGetPredictedTarget(&predicted, path);
  // Both squares include the prediction, so the lead alone does not count as movement. A shift of
  // 5 squares is tolerated, 6 on either axis starts a new search.
  bool moved = IsWalker(target) && (std::abs(predicted.wX - path->tRememberedTarget.wX) > 5 ||
                                    std::abs(predicted.wY - path->tRememberedTarget.wY) > 5);
  if (moved || (walked && !OnSearchTarget(path))) return PathRecompute(path->hUnit, 1);
  return 1;
}

i32 PathAdvanceStep(Unit* unit, i32 speedFactor) {
  UnitPath* path = PathOfUnit(unit);
  if (!path) return 0;
  // Cleared for this step; PathWalkSquares sets it again when a square is crossed.
  path->dwFlags &= ~PATH_FLAG_MOVED;
  const bool missile = IsMissile(path);
  if (missile) path->wCollisionWord = 0;
  if (!(path->dwFlags & PATH_FLAG_HAS_STEPS) || path->nPointCount <= 0 || path->nVelocity == 0) {
    StopPath(path);
    return 0;
  }
  if (!missile && !PathCheckTarget(path)) {
    StopPath(path);
    return 0;
  }
  // Tested after PathCheckTarget, since a new search there can replace both the points and the
  // index.
  if (path->nStepIndex >= path->nPointCount) {
    StopPath(path);
    return 0;
  }
  if (speedFactor <= 0) speedFactor = 1024;
  // Speed changes on every fifth step. Reaching the maximum ends the acceleration, and slowing
  // down stops at zero.
  if (path->nAcceleration != 0 && ++path->nAccelerationCounter >= 5) {
    path->nVelocity += path->nAcceleration;
    if (path->nVelocity >= path->nMaxVelocity) {
      path->nVelocity = path->nMaxVelocity;
      path->nAcceleration = 0;
    } else if (path->nVelocity < 0) {
      path->nVelocity = 0;
    }
    path->nAccelerationCounter = 0;
  }
  // A factor of 1024 is normal speed: times 1024, shifted by 6 and then 12, equals the plain shift
  // by 8 in PathAimAtCurrentPoint. 2048 doubles the step.
  const i64 v = (static_cast<i64>(path->nVelocity) * speedFactor) >> 6;
  // Tested as locals: a test of the two fields just stored is read back as
  // one wide load, which waits for both stores.
  const i32 stepX = static_cast<i32>((path->nUnitVectorX * v) >> 12);
  const i32 stepY = static_cast<i32>((path->nUnitVectorY * v) >> 12);
  path->nStepVectorX = stepX;
  path->nStepVectorY = stepY;
  if (stepX == 0 && stepY == 0) {
    StopPath(path);
    return 0;
  }
  PathCoord out{};
  i32 crossed = 0;
  // The result is not needed here: the index and the point count tell below whether the walk goes
  // on.
  PathComputeMove(path, &out, &crossed);
  PathSetPosition(path, out.dwX, out.dwY, nullptr);
  // Must follow PathSetPosition, as it aims from the stored position. It can also finish the walk,
  // which the next test then sees.
  if (path->eType != PATH_TYPE_MISSILE && path->nPointCount > 0) PathAimAtCurrentPoint(path, 1, 1);
  if (path->nStepIndex < path->nPointCount) return 1;
  StopPath(path);
  return 0;
}

// A unit without a path or without points counts as arrived, which keeps UnitRefreshPath from
// searching for it.
i32 PathIsAtTarget(const Unit* unit) {
  const UnitPath* path = PathOfUnit(unit);
  if (!path || path->nPointCount == 0) return 1;
  if (path->hTarget && UnitGetEdgeDistance(path->hTarget, unit) <= PathGetStepLimit(path)) return 1;
  return PathGetX(path) == path->tTargetCoord.wX && PathGetY(path) == path->tTargetCoord.wY ? 1 : 0;
}

void UnitRefreshPath(Unit* unit) {
  UnitPath* path = PathOfUnit(unit);
  if (!path || (unit->dwFlags & kFlagNoPathRefresh) || !(unit->dwFlagsEx & kFlagExPathRefresh)) return;
  // Lets every second call through, so an idle unit does not search each time.
  if (++path->nRefreshCounter <= 1) return;
  path->nRefreshCounter = 0;
  // The mode changes only when the search found a way; otherwise the unit stays as it is and tries
  // again later.
  if (!PathIsAtTarget(unit) && PathRecompute(unit, path->hTarget ? 1 : 0)) unit->dwMode = 2;
}
