/*
 * Answers where a unit is, which way it faces and how much ground it covers, and writes that
 * footprint into the collision map. A unit keeps its position either in a static record or in a
 * path, and the getters try the static record first and fall back to the path. Size and collision
 * mask come from the unit's type and table row, and stamping and clearing both derive the
 * rectangle from them. Clearing uses the unit's current room and position, so it has to happen
 * before the unit is moved.
 */
#include "VqCommon/UNITS/UnitPosition.h"
#include <algorithm>
#include <cstdlib>


#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/UnitPositionLocal.h"
#include "VqCommon/UNITS/UnitRoom.h"

using unitpos::IsStatic;
using unitpos::PathOf;
using unitpos::StaticOf;

namespace {

// The caller passes its own line, so that a halt points at the function that got the null unit.
const Unit* Required(const Unit* unit, int line) {
  if (!unit) ERROR_HALT(line);
  return unit;
}

// Setters of a static position need the record itself.
StaticPath* StaticRequired(Unit* unit, int line) {
  if (!unit || !IsStatic(unit) || !unit->hPath) ERROR_HALT(line);
  return static_cast<StaticPath*>(unit->hPath);
}

// Null when the object has no data; callers then use size 0 and mask 0x400.
const ObjectsRecord* ObjectRow(const Unit* unit) {
  const auto* data = static_cast<const ObjectData*>(unit->uTypeData);
  return data ? data->pObjectTxt : nullptr;
}

// Neighbour offsets by index: distance 1, the ring at distance 2, distance 3.
constexpr i8 kOffsetX[32] = {0, -1, -1, -1, 0, 1, 1, 1, 0, -1, -2, -2, -2, -2, -2, -1,
                             0, 1,  2,  2,  2, 2, 2, 1, 0, -3, -3, -3, 0,  3,  3,  3};
constexpr i8 kOffsetY[32] = {-1, -1, 0, 1, 1, 1,  0,  -1, -2, -2, -2, -1, 0, 1, 2, 2,
                             2,  2,  2, 1, 0, -1, -2, -2, -3, -3, 0,  3,  3, 3, 0, -3};

}  // namespace

// A unit with neither a static record nor a path reports 0, which cannot be told from a real
// coordinate 0.
i32 UnitGetX(const Unit* unit) {
  Required(unit, __LINE__);
  if (const StaticPath* s = StaticOf(unit)) return s->nX;
  const UnitPath* p = PathOf(unit);
  return p ? PathGetX(p) : 0;
}

i32 UnitGetY(const Unit* unit) {
  Required(unit, __LINE__);
  if (const StaticPath* s = StaticOf(unit)) return s->nY;
  const UnitPath* p = PathOf(unit);
  return p ? PathGetY(p) : 0;
}

u32 UnitGetPreciseX(const Unit* unit) {
  Required(unit, __LINE__);
  // Fixed point with 16 fraction bits; a static unit sits on a whole square, so x 5 gives 0x50000.
  if (const StaticPath* s = StaticOf(unit)) return static_cast<u32>(s->nX) << 16;
  const UnitPath* p = PathOf(unit);
  return p ? PathGetFixedX(p) : 0;
}

u32 UnitGetPreciseY(const Unit* unit) {
  Required(unit, __LINE__);
  if (const StaticPath* s = StaticOf(unit)) return static_cast<u32>(s->nY) << 16;
  const UnitPath* p = PathOf(unit);
  return p ? PathGetFixedY(p) : 0;
}

i32 UnitGetPixelX(const Unit* unit) {
  Required(unit, __LINE__);
  if (const StaticPath* s = StaticOf(unit)) return s->nPixelX;
  return PathGetPixelX(PathOf(unit));
}

i32 UnitGetPixelY(const Unit* unit) {
  Required(unit, __LINE__);
  if (const StaticPath* s = StaticOf(unit)) return s->nPixelY;
  return PathGetPixelY(PathOf(unit));
}

void UnitGetCoords(const Unit* unit, i32* x, i32* y) {
  if (!x || !y) ERROR_HALT(__LINE__);
  *x = UnitGetX(unit);
  *y = UnitGetY(unit);
}

void UnitGetPixelCoords(const Unit* unit, i32* x, i32* y) {
  if (!x || !y) ERROR_HALT(__LINE__);
  *x = UnitGetPixelX(unit);
  *y = UnitGetPixelY(unit);
}

u8 UnitGetDirection(const Unit* unit) {
  Required(unit, __LINE__);
  if (const StaticPath* s = StaticOf(unit)) return s->nDirection;
  return PathGetDirection(PathOf(unit));
}

i32 UnitGetCollisionFlag(const Unit* unit) {
  Required(unit, __LINE__);
  if (const StaticPath* s = StaticOf(unit)) return s->nCollisionFlag;
  return PathGetRoomChangedFlag(PathOf(unit));
}

// Changes the square only: the pixel position, the room and the collision map stay as they were.
// UnitSetStaticPosition keeps square and pixels in step.
void UnitSetStaticX(Unit* unit, i32 x) { StaticRequired(unit, __LINE__)->nX = x; }
void UnitSetStaticY(Unit* unit, i32 y) { StaticRequired(unit, __LINE__)->nY = y; }

void UnitSetStaticPosition(Unit* unit, GameRoom* room, i32 x, i32 y) {
  StaticPath* s = StaticRequired(unit, __LINE__);
  s->nX = x;
  s->nY = y;
  s->nDirection = 0;
  s->pRoom = room;
  // Projects the square onto the isometric screen: x 10, y 4 gives pixel (6 * 16, 14 * 8) = (96,
  // 112).
  s->nPixelX = (x - y) * 16;
  s->nPixelY = (x + y) * 8;
}

void UnitSetCollisionFlag(Unit* unit, i32 value) {
  Required(unit, __LINE__);
  // A static record stores the flag as 0 or 1, while a path receives the value as given.
  if (StaticPath* s = StaticOf(unit))
    s->nCollisionFlag = value ? 1 : 0;
  else
    PathSetRoomChangedFlag(PathOf(unit), value);
}

void UnitSetTargetUnit(Unit* unit, Unit* target) {
  // Only these three types are accepted, and a static unit halts here instead of being ignored.
  if (!unit || (unit->eType != UNIT_PLAYER && unit->eType != UNIT_MONSTER && unit->eType != UNIT_MISSILE))
    ERROR_HALT(__LINE__);
  PathSetTargetUnit(PathOf(unit), target);
}

void UnitFaceTowards(Unit* unit, i32 x, i32 y) {
  Required(unit, __LINE__);
  // Does nothing for a unit without a path; a static unit's direction stays unchanged.
  if (UnitPath* p = PathOf(unit)) PathFaceCoords(p, x, y, 0);
}

i32 UnitGetDirectionToPoint(const Unit* unit, i32 x, i32 y) {
  return PathDirectionBetweenSquares(UnitGetX(unit), UnitGetY(unit), x, y);
}

i32 UnitGetTargetDirection(const Unit* unit) {
  Required(unit, __LINE__);
  const UnitPath* p = PathOf(unit);
  // Units without a path have no target: they keep their facing.
  if (!p) return UnitGetDirection(unit);
  i32 tx = PathGetTargetX(p), ty = PathGetTargetY(p);
  i32 x = PathGetX(p), y = PathGetY(p);
  // On the target square there is no line to take a direction from, so the path's new direction is
  // used.
  if (x == tx && y == ty) return PathGetNewDirection(p);
  return PathDirectionBetweenSquares(x, y, tx, ty);
}

i32 DirectionConvert64To8(i32 direction) {
  if (direction < 0 || direction >= 64) ERROR_HALT(__LINE__);
  // Adding 4 rounds to the nearest of 8 directions: 3 gives 0, and 4 to 11 give 1. The mask wraps
  // the top end, so 60 to 63 become 8 & 7 = 0.
  return ((direction + 4) >> 3) & 7;
}

// Indices 0 to 7 are the direct neighbours, 8 to 23 the full ring at distance 2, and 24 to 31 just
// the corners and axis points at distance 3. Each group starts at negative y and turns toward
// negative x: 8 is (0, -2), 10 is (-2, -2).
void DirectionGetOffsets(i32 index, i32* dx, i32* dy) {
  if (index < 0 || index >= 32 || !dx || !dy) ERROR_HALT(__LINE__);
  *dx = kOffsetX[index];
  *dy = kOffsetY[index];
}

namespace {

// A type's footprint along one side: players 2, items 1, the rest from their
// table rows (a monster's side is a signed byte).
i32 SizeOf(const Unit* unit, bool y) {
  switch (unit->eType) {
    case UNIT_PLAYER:
      return 2;
    case UNIT_MONSTER: {
      const MonStats2Record* row = DataTablesGetMonStats2Record(unit->dwClassId);
      // A missing row gives size 0, and a unit of size 0 neither stamps nor clears a footprint.
      return row ? static_cast<i8>(y ? row->nSizeY : row->nSizeX) : 0;
    }
    case UNIT_OBJECT: {
      const ObjectsRecord* row = ObjectRow(unit);
      return row ? (y ? row->nSizeY : row->nSizeX) : 0;
    }
    case UNIT_MISSILE: {
      const MissilesRecord* row = DataTablesGetMissileRecord(unit->dwClassId);
      return row ? row->nSize : 0;
    }
    case UNIT_ITEM:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

i32 UnitGetSizeX(const Unit* unit) { return unit ? SizeOf(unit, false) : 0; }

// Halts on a null unit, whereas UnitGetSizeX answers 0.
i32 UnitGetSizeY(const Unit* unit) { return SizeOf(Required(unit, __LINE__), true); }

i32 UnitGetCollisionMask(const Unit* unit) {
  Required(unit, __LINE__);
  switch (unit->eType) {
    case UNIT_OBJECT: {
      const ObjectsRecord* row = ObjectRow(unit);
      if (!row) return 0x400;
      // Doors are settled before the subclass is looked at, so a door never gets 0x8000. Blocking
      // sight takes precedence over blocking missiles.
      if (row->nIsDoor) {
        if (row->nBlocksVis) return 0x806;
        return row->nBlockMissile ? 0x804 : 0x400;
      }
      if (row->nSubClass & 0x4) return 0x8000;
      return row->nBlockMissile ? 0x404 : 0x400;
    }
    case UNIT_ITEM:
      return 0x200;
    case UNIT_ROOMTILE:
      return 0x1;
    case UNIT_PLAYER:
    case UNIT_MONSTER:
    case UNIT_MISSILE:
      return PathGetFootprintFlag(PathOf(unit));
    default:
      return 0;
  }
}

void UnitStampFootprintAt(Unit* unit, GameRoom* room, i32 x, i32 y) {
  Required(unit, __LINE__);
  i32 sizeX = UnitGetSizeX(unit), sizeY = UnitGetSizeY(unit);
  if (!sizeX || !sizeY) return;
  CollisionSetRect(room, x, y, sizeX, sizeY, static_cast<u16>(UnitGetCollisionMask(unit)));
}

void UnitSetFootprint(Unit* unit, GameRoom* room, i32 x, i32 y) { UnitStampFootprintAt(unit, room, x, y); }

void UnitClearFootprint(Unit* unit) {
  Required(unit, __LINE__);
  i32 sizeX = UnitGetSizeX(unit), sizeY = UnitGetSizeY(unit);
  // What was never stamped is not cleared either.
  if (!sizeX || !sizeY) return;
  // Rectangle and mask are worked out afresh, not remembered from the stamp. If size, mask, room
  // or position changed in between, other squares or bits would be cleared.
  CollisionClearRect(UnitGetRoom(unit), UnitGetX(unit), UnitGetY(unit), sizeX, sizeY,
                     static_cast<u16>(UnitGetCollisionMask(unit)));
}

i32 UnitGetEdgeDistance(const Unit* a, const Unit* b) {
  Required(a, __LINE__);
  Required(b, __LINE__);
  // By |dy| (rows) and |dx| (columns); -1 means touching.
  static constexpr i8 kEdge[8][8] = {
      {-1, -1, -1, 0, 2, 4, 6, 8}, {-1, -1, 0, 1, 2, 4, 6, 8}, {-1, 0, 0, 2, 3, 5, 7, 8}, {0, 1, 2, 2, 4, 5, 7, 8},
      {2, 2, 3, 4, 5, 6, 7, 9},    {4, 4, 5, 5, 6, 7, 8, 9},    {6, 6, 7, 7, 7, 8, 10, 10}, {8, 8, 8, 8, 9, 9, 10, 11},
  };
  i32 dx = std::abs(UnitGetX(a) - UnitGetX(b)), dy = std::abs(UnitGetY(a) - UnitGetY(b));
  i32 s1 = UnitGetSizeX(a), s2 = UnitGetSizeX(b);
  // Near and small units use the table. With dx 5, dy 0 and both sizes 2 the entry is 4 and so is
  // the result; if one unit has size 1 it is 5, if one has size 3 it is 3.
  if (dx < 8 && dy < 8 && s1 < 4 && s2 < 4) {
    i32 v = kEdge[dy][dx];
    // Touching units are at distance 0 whatever their size, so this precedes the size corrections.
    if (v < 0) return 0;
    if (s1 == 3 || s2 == 3) v = std::max(v - 1, 0);
    return s1 <= 1 || s2 <= 1 ? v + 1 : v;
  }
  // Farther or larger units lose half of each size per axis, the X size serving for both axes.
  // With dx 10, dy 4 and sizes 2 this leaves 8 and 2, and the result is 2 * 8 + 2 = 18.
  dx = std::max(dx - (s1 >> 1) - (s2 >> 1), 0);
  dy = std::max(dy - (s1 >> 1) - (s2 >> 1), 0);
  return 2 * std::max(dx, dy) + std::min(dx, dy);
}
