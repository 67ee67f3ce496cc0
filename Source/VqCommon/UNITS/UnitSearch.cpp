/*
 * Answers how far apart units are, whether a straight line between them is blocked, and which
 * units stand near a place. The collecting search takes three calls on one UnitFindData:
 * UnitFindAllocData prepares it, UnitFindCullRange appends accepted units, and UnitFindFreeData
 * returns the array. Its default test reads a separate UnitFindFilter with its own centre, radius
 * and running count. Line tests pull both ends together by the unit sizes before the collision
 * trace, and one variant lifts the footprints for the length of the test.
 */
#include "VqCommon/UNITS/UnitSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/PathField.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 kPlayerDying = 0, kPlayerDead = 17;
constexpr u32 kMonsterDying = 0, kMonsterDead = 12;

Unit* Required(Unit* unit, int line) {
  if (!unit) ERROR_HALT(line);
  return unit;
}

i64 Abs64(i64 v) { return v < 0 ? -v : v; }

// (2 * max + min) / 2 of two non-negative differences, held in 32 bits.
i32 Approximate(i64 dx, i64 dy, bool halve) {
  // Needs no square root: differences 3 and 4 give (2 * 4 + 3) / 2 = 5, and 10 and 10 give 15
  // where the true length is about 14. Extreme differences saturate at INT32_MAX instead of
  // wrapping.
  const i64 v = 2 * std::max(dx, dy) + std::min(dx, dy);
  return static_cast<i32>(std::min<i64>(halve ? v / 2 : v, INT32_MAX));
}

// Squares of differences of 32-bit values fit 64 bits unsigned; their sum is
// only formed once each is known to be at most radius squared (below 2^62).
bool WithinRadius(i64 dx, i64 dy, i32 radius) {
  const u64 r2 = static_cast<u64>(static_cast<i64>(radius) * radius);
  const u64 ax = static_cast<u64>(Abs64(dx)), ay = static_cast<u64>(Abs64(dy));
  const u64 x2 = ax * ax, y2 = ay * ay;
  // The edge counts as inside: with radius 5, differences 3 and 4 give 9 + 16 = 25 and pass.
  return x2 <= r2 && y2 <= r2 && x2 + y2 <= r2;
}

// The living/dead rule of the filter: with dead, only the dead mode; without,
// neither the dying nor the dead mode.
bool ModeAccepted(u32 mode, u32 dying, u32 dead, bool wantDead) {
  return wantDead ? mode == dead : mode != dying && mode != dead;
}

// Calls fn(unit) for the units of each adjacent room in order, taking each
// next link first; stops when fn answers true and returns that unit.
template <typename Fn>
Unit* ForEachAdjacentUnit(GameRoom* room, Fn fn) {
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &rooms, &count);
  for (u32 i = 0; i < count; ++i) {
    if (!rooms[i]) continue;
    for (Unit* u = rooms[i]->ptUnitFirst; u;) {
      // Read before the call so that fn may unlink u from the room; fn must leave next in the
      // list, or the walk of this room goes wrong.
      Unit* next = u->ptRoomNext;
      if (fn(u)) return u;
      u = next;
    }
  }
  return nullptr;
}

// The line test between two footprints (sizes count up to 2).
i32 TestLine(GameRoom* room, i32 x1, i32 y1, i32 s1, i32 x2, i32 y2, i32 s2, u16 mask) {
  // A negative size (a monster row's signed byte) counts as none.
  s1 = std::clamp(s1, 0, 2);
  s2 = std::clamp(s2, 0, 2);
  const i64 dx = Abs64(static_cast<i64>(x2) - x1), dy = Abs64(static_cast<i64>(y2) - y1);
  // Footprints this close get no trace: sizes 2 and 2 at differences 2 and 1 give 3 < 4, free
  // whatever lies on the squares.
  if (dx + dy < s1 + s2) return 0;
  WorldPoint from{x1, y1}, to{x2, y2};
  if (s1 || s2) {
    // The ends move along the longer axis, or along both when the differences are equal. With
    // sizes 2 and 2, differences 6 and 2 become 2 and 2, while 5 and 5 become 1 and 1.
    if (dy <= dx) {
      const i32 step = x2 > x1 ? 1 : -1;
      from.nX += step * s1;
      to.nX -= step * s2;
    }
    if (dy >= dx) {
      const i32 step = y2 > y1 ? 1 : -1;
      from.nY += step * s1;
      to.nY -= step * s2;
    }
  }
  return CollisionTraceLine(room, &from, &to, mask);
}

// Whether a unit of size s at distance (dx, dy) touches a footprint of size.
bool Touches(i32 size, i32 s, i32 dx, i32 dy) {
  // Ordering the sizes makes the test symmetric. Sizes 1 and 2 touch at (1, 0) but not at (1, 1),
  // while 1 and 3 touch at both. The last return is meant for 3 and 3 alone, so both sizes must be
  // 1 to 3 on entry.
  const i32 a = std::min(size, s), b = std::max(size, s);
  if (a == 1 && b == 1) return dx == 0 && dy == 0;
  if (a == 1 && b == 2) return dx + dy <= 1;
  if (a == 1 && b == 3) return dx <= 1 && dy <= 1;
  if (a == 2 && b == 2) return dx + dy <= 2;
  if (a == 2 && b == 3) return (dx <= 2 && dy <= 1) || (dx <= 1 && dy <= 2);
  return dx <= 2 && dy <= 2;
}

// The reachability walk of the filter: every square the field's steps reach
// from the unit's square (the start excepted) must lack the missile bit.
bool FieldWayIsFree(FieldOrigin* field, GameRoom* room, i32 x, i32 y) {
  for (;;) {
    const i32 px = x, py = y;
    const BOOL more = FieldStep(field, &x, &y);
    // A step that stays put ends the walk, so a field that no longer moves cannot loop here. The
    // new square is tested before more is looked at, so the last square counts too.
    if (x == px && y == py) return true;
    if (CollisionGetFlagsAt(room, x, y, COL_BLOCK_MISSILE) == COL_BLOCK_MISSILE) return false;
    if (!more) return true;
  }
}

}  // namespace

// ---- distances ----

i32 UnitGetDistance(Unit* u1, Unit* u2) {
  Required(u1, __LINE__);
  Required(u2, __LINE__);
  return UnitGetDistanceOfSquares(UnitGetX(u1), UnitGetY(u1), UnitGetSizeX(u1), UnitGetX(u2), UnitGetY(u2),
                                  UnitGetSizeX(u2));
}

i32 UnitGetDistanceOfSquares(i32 x1, i32 y1, i32 s1, i32 x2, i32 y2, i32 s2) {
  // Each half is rounded down on its own, so size 1 shrinks nothing. Sizes 2 and 3 with
  // differences 5 and 1: shrink is 1 + 1 = 2, leaving 3 and 0, and the distance is 6 / 2 = 3.
  const i64 shrink = s1 / 2 + s2 / 2;
  const i64 dx = std::max<i64>(Abs64(static_cast<i64>(x1) - x2) - shrink, 0);
  const i64 dy = std::max<i64>(Abs64(static_cast<i64>(y1) - y2) - shrink, 0);
  return Approximate(dx, dy, true);
}

i32 UnitGetDistanceToPoint(Unit* unit, i32 x, i32 y) {
  Required(unit, __LINE__);
  return Approximate(Abs64(static_cast<i64>(x) - UnitGetX(unit)), Abs64(static_cast<i64>(y) - UnitGetY(unit)), true);
}

// The table form lives with the footprints; this is the same function for
// callers holding writable units.
i32 UnitGetEdgeDistance(Unit* u1, Unit* u2) {
  // The casts pick the const overload; without them the call would resolve to this function and
  // recurse without end.
  return UnitGetEdgeDistance(static_cast<const Unit*>(u1), static_cast<const Unit*>(u2));
}

i32 UnitIsWithinRadius(Unit* unit, i32 x, i32 y, i32 radius) {
  Required(unit, __LINE__);
  return WithinRadius(static_cast<i64>(x) - UnitGetX(unit), static_cast<i64>(y) - UnitGetY(unit), radius) ? 1 : 0;
}

// ---- line tests ----

i32 UnitTestLineToPoint(Unit* unit, i32 x, i32 y, u16 mask) {
  GameRoom* room = UnitGetRoom(unit);
  if (!room) return 0;
  // The point is treated as a footprint of size 2, so a unit of size 2 whose differences sum to
  // less than 4 gets 0 without a trace.
  return TestLine(room, UnitGetX(unit), UnitGetY(unit), UnitGetSizeX(unit), x, y, 2, mask);
}

i32 UnitsTestLine(Unit* u1, Unit* u2, u16 mask) {
  Required(u1, __LINE__);
  Required(u2, __LINE__);
  GameRoom* room = UnitGetRoom(u1);
  if (!room) return 0;
  return TestLine(room, UnitGetX(u1), UnitGetY(u1), UnitGetSizeX(u1), UnitGetX(u2), UnitGetY(u2), UnitGetSizeX(u2),
                  mask);
}

i32 UnitsTestLineIgnoringFootprints(Unit* u1, Unit* u2, u16 mask) {
  if (!u1 || !u2 || !UnitGetRoom(u1)) return 0;
  // Only a footprint that was lifted goes back, so a unit that keeps its own
  // (a corpse) or stands in no room leaves the words as they were.
  Unit* units[2] = {u1, u2 == u1 ? nullptr : u2};
  bool lifted[2] = {false, false};
  for (int i = 0; i < 2; ++i)
    if (units[i] && UnitGetRoom(units[i]) && (UnitGetCollisionMask(units[i]) & mask))
      lifted[i] = PathRemoveUnitFootprint(units[i], 0) != 0;
  // No return may come between the lifting and the loop below, or lifted units would stay missing
  // from the collision map.
  const i32 blocked = UnitsTestLine(u1, u2, mask);
  for (int i = 1; i >= 0; --i)
    if (lifted[i]) PathAddUnitFootprint(units[i]);
  return blocked;
}

// ---- searches ----

i32 UnitsAreInAdjacentRooms(Unit* u1, Unit* u2) {
  Required(u1, __LINE__);
  Required(u2, __LINE__);
  GameRoom* r1 = UnitGetRoom(u1);
  GameRoom* r2 = UnitGetRoom(u2);
  if (!r1 || !r2) return 0;
  GameRoom** rooms = nullptr;
  u32 count = 0;
  // The rooms are taken around the second unit; two units in one room count because a room is
  // among its own adjacent rooms.
  DungeonGetAdjacentRooms(r2, &rooms, &count);
  for (u32 i = 0; i < count; ++i)
    if (rooms[i] == r1) return 1;
  return 0;
}

i32 UnitIsInAdjacentRoom(Unit* u1, Unit* u2) { return UnitsAreInAdjacentRooms(u1, u2); }
i32 UnitsCanReach(Unit* u1, Unit* u2, u16 mask) { return UnitsTestLine(u1, u2, mask); }

Unit* UnitFindInAdjacentRooms(GameRoom* room, i32 type, i32 classId) {
  if (!room) ERROR_HALT(__LINE__);
  return ForEachAdjacentUnit(room, [&](Unit* u) {
    return u->eType == static_cast<u32>(type) && u->dwClassId == classId;
  });
}

Unit* UnitFindNearestToPoint(Unit* unit, i32 x, i32 y, i32 range, UnitTestFunc test) {
  Required(unit, __LINE__);
  GameRoom* room = UnitGetRoom(unit);
  if (!room || !test) ERROR_HALT(__LINE__);
  const i32 limit = range ? range : 0x10000;
  i32 best = 0xFFFF;
  Unit* found = nullptr;
  ForEachAdjacentUnit(room, [&](Unit* u) {
    const i32 d = UnitGetDistanceToPoint(u, x, y);
    // The test runs last and only for units nearer than the best so far, so it must not count on
    // seeing every unit; the searching unit can itself be a candidate. Both comparisons are
    // strict, so distances of 0xFFFF and more are not found, whatever the range.
    if (d < limit && d < best && test(u, unit)) {
      best = d;
      found = u;
    }
    return false;
  });
  return found;
}

void UnitFindAllocData(PoolSystem* pool, UnitFindData* data, GameRoom* room, i32 x, i32 y, i32 range,
                       UnitTestFunc test, void* argument) {
  if (!data) ERROR_HALT(__LINE__);
  const u32 bytes = UNIT_FIND_ARRAY_SIZE * sizeof(Unit*);
  // An earlier array pointer is overwritten, so a record in use goes through UnitFindFreeData
  // first. dwFlags is reset below, so UNIT_FIND_SKIP_TOWN has to be set after this call.
  data->pMemPool = pool;
  data->phUnitsArray = static_cast<Unit**>(MEM_POOL_ALLOC(pool, bytes));
  std::memset(data->phUnitsArray, 0, bytes);
  data->pRoom = room;
  data->nX = x;
  data->nY = y;
  data->nRange = range;
  data->pfnUnitTest = test;
  data->pArgument = argument;
  data->dwFlags = 0;
  data->nCount = 0;
  data->nCapacity = UNIT_FIND_ARRAY_SIZE;
}

void UnitFindFreeData(UnitFindData* data) {
  if (!data || !data->phUnitsArray) return;
  MEM_POOL_FREE(data->pMemPool, data->phUnitsArray);
  data->phUnitsArray = nullptr;
}

namespace {

void CullRoom(UnitFindData* data, GameRoom* room) {
  if ((data->dwFlags & UNIT_FIND_SKIP_TOWN) && DungeonIsTownRoom(room)) return;
  for (Unit* u = room->ptUnitFirst; u;) {
    Unit* next = u->ptRoomNext;
    const i32 accepted = data->pfnUnitTest ? data->pfnUnitTest(u, data->pArgument) : UnitFindDefaultTest(u, data->pArgument);
    if (accepted) {
      // A full array grows when one more unit arrives: the 16th makes it 30.
      if (data->nCount >= data->nCapacity) {
        // The array may move as it grows (15, 30, 45 slots), so read phUnitsArray from the record
        // after the search instead of keeping an earlier copy.
        data->nCapacity += UNIT_FIND_ARRAY_SIZE;
        data->phUnitsArray = static_cast<Unit**>(
            MEM_POOL_REALLOC(data->pMemPool, data->phUnitsArray, static_cast<u32>(data->nCapacity) * sizeof(Unit*)));
      }
      data->phUnitsArray[data->nCount++] = u;
    }
    u = next;
  }
}

}  // namespace

i32 UnitFindCullRange(UnitFindData* data) {
  if (!data) ERROR_HALT(__LINE__);
  GameRoom* room = data->pRoom;
  if (!room) {
    data->nCount = 0;
    return 0;
  }
  if (!data->phUnitsArray) ERROR_HALT(__LINE__);
  const RoomCoords& c = room->tRoomCoords;
  const i64 x = data->nX, y = data->nY, r = data->nRange;
  // With nGameX 100, nSizeGameX 40 and range 5, x must lie in 106 to 134. The range only chooses
  // the rooms and units are not measured against it: a custom test has to check distance itself,
  // and the default test uses its filter's centre and radius.
  const bool inside = x - r > c.nGameX && y - r > c.nGameY && x + r < static_cast<i64>(c.nGameX) + c.nSizeGameX &&
                      y + r < static_cast<i64>(c.nGameY) + c.nSizeGameY;
  if (inside) {
    CullRoom(data, room);
  } else {
    GameRoom** rooms = nullptr;
    u32 count = 0;
    DungeonGetAdjacentRooms(room, &rooms, &count);
    for (u32 i = 0; i < count; ++i)
      if (rooms[i]) CullRoom(data, rooms[i]);
  }
  return data->nCount;
}

i32 UnitFindDefaultTest(Unit* unit, void* argument) {
  auto* f = static_cast<UnitFindFilter*>(argument);
  if (!f || !unit) return 0;
  const u32 flags = f->dwFlags;
  // nAccepted carries over from call to call, so a filter used for a second search needs it reset
  // to get the full maximum again.
  if ((flags & UNIT_FILTER_MAXIMUM) && f->nAccepted >= f->nMaximum) return 0;
  const i32 ux = UnitGetX(unit), uy = UnitGetY(unit);
  if (!WithinRadius(static_cast<i64>(ux) - f->nX, static_cast<i64>(uy) - f->nY, f->nRadius)) return 0;
  const bool dead = (flags & UNIT_FILTER_DEAD) != 0;
  switch (unit->eType) {
    case UNIT_PLAYER:
      if (!(flags & UNIT_FILTER_PLAYERS) || !ModeAccepted(unit->dwMode, kPlayerDying, kPlayerDead, dead) ||
          unit == f->pSource)
        return 0;
      break;
    case UNIT_MONSTER:
      if (!(flags & UNIT_FILTER_MONSTERS) || !ModeAccepted(unit->dwMode, kMonsterDying, kMonsterDead, dead)) return 0;
      if ((flags & UNIT_FILTER_UNDEAD) && !MonsterIsUndead(unit)) return 0;
      break;
    case UNIT_OBJECT:
      if (!(flags & UNIT_FILTER_OBJECTS)) return 0;
      break;
    case UNIT_MISSILE: {
      if (!(flags & UNIT_FILTER_MISSILES)) return 0;
      const MissilesRecord* row = DataTablesGetMissileRecord(unit->dwClassId);
      if (!row || (row->dwFlags & MISSILE_EXPLOSION)) return 0;
      break;
    }
    case UNIT_ITEM:
      if (!(flags & UNIT_FILTER_ITEMS)) return 0;
      break;
    default:
      return 0;
  }
  if ((flags & UNIT_FILTER_FLAG4) && !(unit->dwFlags & UNIT_FLAG_CLASS_A)) return 0;
  if ((flags & UNIT_FILTER_FLAG8) && !(unit->dwFlags & UNIT_FLAG_CLASS_B)) return 0;
  GameRoom* room = UnitGetRoom(unit);
  if ((flags & UNIT_FILTER_NOT_TOWN) && DungeonIsTownRoom(room)) return 0;
  // The walk starts at the candidate's own square and reads the collision map at each step, so it
  // comes after the cheaper tests. A unit without a room skips it and can still be accepted.
  if ((flags & UNIT_FILTER_FIELD) && room) {
    if (!f->pField) ERROR_HALT(__LINE__);
    if (!FieldWayIsFree(f->pField, room, ux, uy)) return 0;
  }
  if ((flags & UNIT_FILTER_CALLBACK) && f->pfnFind && f->pfnFind(unit, f)) return 0;
  // Counted only after the callback has had its say, so units it rejects do not use up the
  // maximum.
  ++f->nAccepted;
  return 1;
}

Unit* UnitFindTouchingUnit(GameRoom* room, i32 x, i32 y, UnitTestFunc test, void* argument, i32 size) {
  if (!room || size < 1 || size > 3) return nullptr;
  if (!test) ERROR_HALT(__LINE__);
  return ForEachAdjacentUnit(room, [&](Unit* u) {
    switch (u->eType) {
      case UNIT_PLAYER:
        if (!ModeAccepted(u->dwMode, kPlayerDying, kPlayerDead, false)) return false;
        break;
      case UNIT_MONSTER:
        if (!ModeAccepted(u->dwMode, kMonsterDying, kMonsterDead, false)) return false;
        break;
      case UNIT_MISSILE:
        break;
      default:
        return false;
    }
    const i32 s = std::min(UnitGetSizeX(u), 3);
    if (s <= 0) return false;
    const i64 dx = Abs64(static_cast<i64>(x) - UnitGetX(u)), dy = Abs64(static_cast<i64>(y) - UnitGetY(u));
    // No pair of sizes up to 3 touches beyond 2 squares on an axis, so this drops no match, and
    // the differences left fit the casts to i32.
    if (dx > 2 || dy > 2) return false;
    return Touches(size, s, static_cast<i32>(dx), static_cast<i32>(dy)) && test(u, argument) != 0;
  });
}
