/*
 * Keeps a moving unit's path record in step with the collision map and the room that holds the
 * unit. Creation fills the record by unit type, links it to the unit, then stamps the footprint
 * and joins the room. A table gives each path type its flag bits, and these decide whether the
 * former type and velocity can be brought back later. Functions that restamp a unit lift the old
 * footprint first, while the old pattern and bit are still stored, then change the fields and
 * stamp again. Pixel coordinates derive from the fixed position and go stale when only that is
 * written.
 */
#include "VqCommon/PATH/Path.h"

#include <algorithm>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Rows stand in the order of the PATH_TYPE constants, which index them directly. dwBits replaces
// the former type's bits in dwFlags, and nValue is copied to nTypeValue.
struct PathTypeRow {
  u32 dwBits;
  i32 nValue;
};

// Type bits and per-type value of each path type.
constexpr PathTypeRow kPathTypes[NUM_PATH_TYPES] = {
    {0x21900, 0}, {0x1900, 0},  {0, 0},       {0, 0},  {0x60000, 0}, {0, 2},      {0, -2}, {0x21900, 0}, {0x1E600, 0},
    {0x1E800, 0}, {0x60000, 0}, {0x1E604, 0}, {0, -4}, {0x100, 0},   {0x60000, 0}, {0x800, 0}, {0, 0},
};

// Second flag word: the client refreshes this unit's path while it idles.
constexpr u32 kFlagExPathRefresh = 0x2000;

// The cast to unsigned comes before the shift, so no signed value is shifted. Square 5 gives
// 0x00058000, halfway between squares 5 and 6.
constexpr u32 SquareCentre(i32 v) { return (static_cast<u32>(v) << 16) | 0x8000; }

// Objects, items and room tiles answer null before hPath is cast, so callers can treat them like a
// unit without a path.
UnitPath* PathOfUnit(const Unit* unit) {
  if (!unit || unit->eType == UNIT_OBJECT || unit->eType == UNIT_ITEM || unit->eType == UNIT_ROOMTILE) return nullptr;
  return static_cast<UnitPath*>(unit->hPath);
}

// Reads the unit without a null test, so the caller must have checked it. Either class flag or the
// top bit of the unit's own flags is enough.
bool MonsterIsNpcLike(const Unit* unit) {
  return DataTablesMonStatsHasFlag(unit->dwClassId, MONSTATS_FLAG_NPC) ||
         DataTablesMonStatsHasFlag(unit->dwClassId, MONSTATS_FLAG_INTOWN) || (unit->dwFlags & 0x80000000u);
}

// Shifting by 11 leaves 32 units per square. The centre of square (10, 4) gives gx 336 and gy 144,
// so the pixels are (96, 120).
void UpdatePixels(UnitPath* path) {
  i32 gx = static_cast<i32>(path->tGameCoord.dwX >> 11);
  i32 gy = static_cast<i32>(path->tGameCoord.dwY >> 11);
  path->nPixelX = (gx - gy) >> 1;
  path->nPixelY = (gx + gy) >> 2;
}

// The pattern, footprint bit and blocking mask of a monster class.
void MonsterCreationValues(UnitPath* path, const Unit* unit) {
  // Expects nFootprintPattern to be filled already, because only family 38 replaces it here.
  path->nFootprintBit = PATH_FOOTPRINT_MONSTER;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
  // Tested before the flags, so a member of family 38 gets this mask even when its class also
  // flies or opens doors.
  if (row && row->wBaseId == 38) {
    path->nBlockMask = 0x804;
    path->nFootprintPattern = COLPAT_CROSS_PLAIN;
  } else if (DataTablesMonStatsHasFlag(unit->dwClassId, MONSTATS_FLAG_FLYING)) {
    path->nBlockMask = 0x1804;
  } else if (DataTablesMonStatsHasFlag(unit->dwClassId, MONSTATS_FLAG_OPENDOORS)) {
    // Differs from the default mask below only in lacking bit 0x800, so squares marked with that
    // bit alone do not block a door opener.
    path->nBlockMask = 0x3401;
  } else {
    path->nBlockMask = 0x3C01;
  }
}

}  // namespace

void PathUpdatePixelPosition(UnitPath* path) {
  if (path) UpdatePixels(path);
}

i32 PathGetX(const UnitPath* path) {
  if (!path) ERROR_HALT(__LINE__);
  return static_cast<i32>(path->tGameCoord.dwX >> 16);
}

i32 PathGetY(const UnitPath* path) {
  if (!path) ERROR_HALT(__LINE__);
  return static_cast<i32>(path->tGameCoord.dwY >> 16);
}

u32 PathGetFixedX(const UnitPath* path) {
  if (!path) ERROR_HALT(__LINE__);
  return path->tGameCoord.dwX;
}

u32 PathGetFixedY(const UnitPath* path) {
  if (!path) ERROR_HALT(__LINE__);
  return path->tGameCoord.dwY;
}

// Leaves the pixel position as it was; call PathUpdatePixelPosition once both coordinates are
// written.
void PathSetFixedX(UnitPath* path, u32 x) {
  if (path) path->tGameCoord.dwX = x;
}
void PathSetFixedY(UnitPath* path, u32 y) {
  if (path) path->tGameCoord.dwY = y;
}

i32 PathGetPixelX(const UnitPath* path) { return path ? path->nPixelX : 0; }
i32 PathGetPixelY(const UnitPath* path) { return path ? path->nPixelY : 0; }
void PathSetPixelX(UnitPath* path, i32 x) {
  if (path) path->nPixelX = x;
}
void PathSetPixelY(UnitPath* path, i32 y) {
  if (path) path->nPixelY = y;
}

// Works in two stages: position, pixels and points go in any case, while the room bookkeeping
// happens only for a path that has a room.
void PathClearPosition(UnitPath* path) {
  if (!path) return;
  path->tGameCoord = {};
  path->nPixelX = 0;
  path->nPixelY = 0;
  path->nPointCount = 0;
  if (!path->hRoom) return;
  // Copied while hRoom is still set, because leaving the room below can take it off the path.
  path->hPrevRoom = path->hRoom;
  // The room leaves the path only when the unit was really in its list
  // (UnitRemoveFromRoom decides), so the player count stays balanced.
  if (path->hUnit) UnitRemoveFromRoom(path->hUnit);
  path->dwFlags |= PATH_FLAG_ROOM_CHANGED;
}

GameRoom* PathGetRoom(const UnitPath* path) { return path ? path->hRoom : nullptr; }
// Stores the pointer only. The room's unit list, the previous room, the changed flag and the
// footprint are not touched.
void PathSetRoom(UnitPath* path, GameRoom* room) {
  if (path) path->hRoom = room;
}
GameRoom* PathGetPrevRoom(const UnitPath* path) { return path ? path->hPrevRoom : nullptr; }
void PathClearPrevRoom(UnitPath* path) {
  if (path) path->hPrevRoom = nullptr;
}

i32 PathGetRoomChangedFlag(const UnitPath* path) { return path && (path->dwFlags & PATH_FLAG_ROOM_CHANGED) ? 1 : 0; }

void PathSetRoomChangedFlag(UnitPath* path, i32 on) {
  if (!path) return;
  if (on)
    path->dwFlags |= PATH_FLAG_ROOM_CHANGED;
  else
    path->dwFlags &= ~PATH_FLAG_ROOM_CHANGED;
}

i32 PathGetTargetX(const UnitPath* path) { return path ? path->tTargetCoord.wX : 0; }
i32 PathGetTargetY(const UnitPath* path) { return path ? path->tTargetCoord.wY : 0; }

// Coordinates are cut to 16 bits, so -1 becomes 65535. The stored target type and id keep their
// old values, but PathGetTargetTypeAndId refuses to read them without a target unit.
void PathSetTargetCoords(UnitPath* path, i32 x, i32 y) {
  if (!path) return;
  path->tTargetCoord.wX = static_cast<u16>(x);
  path->tTargetCoord.wY = static_cast<u16>(y);
  path->hTarget = nullptr;
}

// Type and id are copied at this moment and not refreshed later. The target point stays as it was.
void PathSetTargetUnit(UnitPath* path, Unit* target) {
  if (!path) return;
  path->hTarget = target;
  path->dwTargetType = UnitGetType(target);
  path->dwTargetId = UnitGetId(target);
}

Unit* PathGetTargetUnit(const UnitPath* path) { return path ? path->hTarget : nullptr; }

i32 PathGetFootprintFlag(const UnitPath* path) { return path ? path->nFootprintBit : 0xFFFF; }

i32 PathGetBlockMask(const UnitPath* path) { return path ? path->nBlockMask : 0; }
void PathSetBlockMask(UnitPath* path, i32 mask) {
  if (path) path->nBlockMask = mask;
}

// The answer is a footprint pattern, not a size in squares.
i32 PathGetUnitSize(const Unit* unit) {
  const UnitPath* path = PathOfUnit(unit);
  return path ? path->nFootprintPattern : 0;
}
// Changes the field alone. A footprint already on the map must be lifted before this call, or the
// later removal would work with a different pattern from the one stamped.
void PathSetUnitSize(Unit* unit, i32 pattern) {
  if (UnitPath* path = PathOfUnit(unit)) path->nFootprintPattern = pattern;
}

u16 PathGetCollisionUnderUnit(UnitPath* path) {
  if (!path) return 0;
  // Only a standing path tests the map again. A new path starts with velocity 0x800 and a zeroed
  // word, so it answers 0 until the velocity drops to 0 or the word is stored elsewhere.
  if (path->nVelocity == 0)
    path->wCollisionWord =
        CollisionTestBySize(path->hRoom, PathGetX(path), PathGetY(path), path->nCollisionSize, 0x7FFF);
  return path->wCollisionWord;
}
u16 PathGetCachedCollision(const UnitPath* path) { return path ? path->wCollisionWord : 0; }

i32 PathGetNoCollisionFlag(const UnitPath* path) { return path && (path->dwFlags & PATH_FLAG_NO_COLLISION) ? 1 : 0; }
void PathSetNoCollisionFlag(UnitPath* path, i32 on) {
  if (!path) return;
  if (on)
    path->dwFlags |= PATH_FLAG_NO_COLLISION;
  else
    path->dwFlags &= ~PATH_FLAG_NO_COLLISION;
}

// Picks by size first, then swaps the form for NPC-like monsters that lack the interact flag. Size
// 3 gives the box, or its B form for such a monster; a size outside 0..3 falls back to the cross.
i32 PathGetUnitPattern(const Unit* unit) {
  constexpr i32 kBySize[4] = {COLPAT_POINT, COLPAT_CROSS, COLPAT_CROSS, COLPAT_BOX};
  i32 size = UnitGetSizeX(unit);
  i32 pattern = size >= 0 && size < 4 ? kBySize[size] : COLPAT_CROSS;
  // The null and type tests must stay in front, since MonsterIsNpcLike reads the unit directly.
  if (unit && unit->eType == UNIT_MONSTER && MonsterIsNpcLike(unit) &&
      !DataTablesMonStatsHasFlag(unit->dwClassId, MONSTATS_FLAG_INTERACT)) {
    // The point pattern has no B form here and passes through unchanged.
    if (pattern == COLPAT_CROSS) pattern = COLPAT_CROSS_B;
    if (pattern == COLPAT_BOX) pattern = COLPAT_BOX_B;
  }
  return pattern;
}

// Needs no unit, so the swap to the B forms rests on flags of the second class row instead of the
// unit tests in PathGetUnitPattern.
i32 PathGetMonsterClassPattern(i32 classId) {
  const MonStats2Record* row = DataTablesGetMonStats2Record(classId);
  if (!row) return COLPAT_CROSS;
  constexpr i32 kBySize[4] = {COLPAT_POINT, COLPAT_CROSS, COLPAT_CROSS, COLPAT_BOX};
  // The size is read as a signed byte, so 0xFF becomes -1 and ends up as the cross.
  i32 size = static_cast<i8>(row->nSizeX);
  i32 pattern = size >= 0 && size < 4 ? kBySize[size] : COLPAT_CROSS;
  if ((row->dwFlags & (MONSTATS2_REVIVE | MONSTATS2_SMALL)) && !(row->dwFlags & MONSTATS2_ISATT)) {
    if (pattern == COLPAT_CROSS) pattern = COLPAT_CROSS_B;
    if (pattern == COLPAT_BOX) pattern = COLPAT_BOX_B;
  }
  return pattern;
}

// ---- life cycle ----

UnitPath* PathCreate(PoolSystem* pool, GameRoom* room, i32 x, i32 y, Unit* unit, i32 client) {
  auto* path = static_cast<UnitPath*>(MEM_POOL_ALLOC(pool, sizeof(UnitPath)));
  // Zeroing leaves the path without target, points or previous room, and with footprint bit and
  // block mask 0, which missiles keep.
  std::memset(path, 0, sizeof(UnitPath));
  path->hUnit = unit;
  // Linked before the footprint is stamped, because PathAddUnitFootprint reaches the path through
  // the unit.
  if (unit) unit->hPath = path;
  path->nCollisionSize = UnitGetSizeX(unit);
  // Set before the switch, so that MonsterCreationValues can still replace it.
  path->nFootprintPattern = PathGetUnitPattern(unit);
  path->tGameCoord = {SquareCentre(x), SquareCentre(y)};
  // The starting square counts as the first saved step, so the saved list is not empty before the
  // unit has moved.
  path->atSavedSteps[0] = {static_cast<u16>(x), static_cast<u16>(y)};
  path->nSavedStepCount = 1;
  path->nVelocity = 0x800;
  path->hRoom = room;
  if (client) path->dwFlags |= PATH_FLAG_CLIENT;
  switch (UnitGetType(unit)) {
    case UNIT_PLAYER:
      path->nFootprintBit = PATH_FOOTPRINT_PLAYER;
      path->nBlockMask = 0x1C09;
      PathSetType(path, PATH_TYPE_PLAYER);
      PathSetMaxDistance(path, 73);
      // Written directly because PathSetIdaStarParam halts for any type but PATH_TYPE_IDASTAR.
      path->nSearchParam = 70;
      break;
    case UNIT_MONSTER:
      MonsterCreationValues(path, unit);
      // The type is stored without PathSetType. The toward row has neither the remember nor the
      // save bit, so no previous type or velocity would have been recorded anyway.
      path->eType = PATH_TYPE_TOWARD;
      path->nTypeValue = kPathTypes[PATH_TYPE_TOWARD].nValue;
      path->dwFlags = (path->dwFlags & ~PATH_TYPE_BITS) | kPathTypes[PATH_TYPE_TOWARD].dwBits;
      PathSetMaxDistance(path, 14);
      break;
    case UNIT_MISSILE:
      PathSetType(path, PATH_TYPE_MISSILE);
      break;
    default:
      break;
  }
  // Comes after the switch, since the stamp needs the final pattern and footprint bit. A path
  // created without a room is stamped nowhere.
  if (room && unit) {
    PathAddUnitFootprint(unit);
    UnitAddToRoom(unit, room);
  }
  UpdatePixels(path);
  return path;
}

// Returns only the record to the pool. The footprint, the room's unit list and the unit's hPath
// are left to the caller.
void PathFree(PoolSystem* pool, UnitPath* path) {
  if (path) MEM_POOL_FREE(pool, path);
}

// ---- types ----

u32 PathGetTypeBits(i32 type) { return type >= 0 && type < NUM_PATH_TYPES ? kPathTypes[type].dwBits : 0; }

// Swaps the type bits and, where the new type asks for it, keeps the old type and velocity for
// PathRestorePreviousType. A monster on type 2 at velocity 0x800 that gets type 8 remembers both.
// A second type 8 on top changes neither, because the current bits now include PATH_NEVER_PREV and
// PATH_KEEP_VELOCITY.
void PathSetType(UnitPath* path, i32 type) {
  if (!path || type < 0 || type >= NUM_PATH_TYPES) ERROR_HALT(__LINE__);
  if (type == PATH_TYPE_TOWARD && UnitGetType(path->hUnit) == UNIT_PLAYER) ERROR_HALT(__LINE__);
  u32 f = kPathTypes[type].dwBits;
  // These two tests compare the new type's bits with the old ones still in dwFlags, so they must
  // run before the bits are replaced.
  if ((f & PATH_REMEMBER_PREV) && !(path->dwFlags & PATH_NEVER_PREV)) path->ePrevType = path->eType;
  if ((f & PATH_SAVE_VELOCITY) && !(path->dwFlags & PATH_KEEP_VELOCITY)) path->nSavedVelocity = path->nVelocity;
  path->dwFlags = (path->dwFlags & ~PATH_TYPE_BITS) | f;
  path->eType = type;
  path->nTypeValue = kPathTypes[type].nValue;
  // Holds the rule that a knockback is never the type to return to; otherwise a restore would
  // start the knockback again.
  if (path->ePrevType == PATH_TYPE_KNOCKBACK_CLIENT || path->ePrevType == PATH_TYPE_KNOCKBACK_SERVER)
    ERROR_HALT(__LINE__);
  // A missile's distance must stay below the size of the point array. PathSetMaxDistance caps it
  // at 77, which meets this.
  if (type == PATH_TYPE_MISSILE && path->bDistMax >= MAXPATHLEN) ERROR_HALT(__LINE__);
}

i32 PathGetType(const UnitPath* path) { return path ? path->eType : 0; }

void PathRestorePreviousType(UnitPath* path) {
  if (!path || !path->hUnit) ERROR_HALT(__LINE__);
  // The velocity has to come back first, because PathSetType below replaces the very bit tested
  // here. The maximum velocity is not restored.
  if (path->dwFlags & PATH_SAVE_VELOCITY) path->nVelocity = path->nSavedVelocity;
  // Players return to their own type whatever was remembered. Other units change type only if the
  // current one recorded a predecessor.
  if (path->hUnit->eType == UNIT_PLAYER)
    PathSetType(path, PATH_TYPE_PLAYER);
  else if (path->dwFlags & PATH_REMEMBER_PREV)
    PathSetType(path, path->ePrevType);
}

// ---- footprints ----

void PathAddUnitFootprint(Unit* unit) {
  // Stamps at the unit's present square with its present collision mask, so position, pattern and
  // mask must be final before the call.
  if (!unit) ERROR_HALT(__LINE__);
  i32 x = UnitGetX(unit), y = UnitGetY(unit);
  GameRoom* room = UnitGetRoom(unit);
  switch (unit->eType) {
    case UNIT_PLAYER:
    case UNIT_MONSTER: {
      UnitPath* path = PathOfUnit(unit);
      // A player or monster without a path has no pattern to stamp, so the map stays as it is.
      if (!path) return;
      CollisionAddUnitFootprint(room, x, y, path->nFootprintPattern, static_cast<u16>(UnitGetCollisionMask(unit)));
      break;
    }
    // Objects fill a rectangle from both sizes, while the default case, missiles included, uses a
    // small footprint from the X size alone.
    case UNIT_OBJECT:
      CollisionSetRect(room, x, y, UnitGetSizeX(unit), UnitGetSizeY(unit),
                       static_cast<u16>(UnitGetCollisionMask(unit)));
      break;
    default:
      CollisionAddSmallFootprint(room, x, y, UnitGetSizeX(unit), static_cast<u16>(UnitGetCollisionMask(unit)));
      break;
  }
}

// Must see the same position, pattern and mask that were used for stamping. Call it before
// changing any of them, or the old squares stay marked.
i32 PathRemoveUnitFootprint(Unit* unit, i32 force) {
  if (!unit) ERROR_HALT(__LINE__);
  i32 x = UnitGetX(unit), y = UnitGetY(unit);
  GameRoom* room = UnitGetRoom(unit);
  switch (unit->eType) {
    case UNIT_PLAYER:
    case UNIT_MONSTER: {
      u32 mode = unit->dwMode;
      // The resting modes are 0 and 17 for players, 0 and 12 for monsters. Without force the
      // footprint stays and the answer is 0.
      bool resting = unit->eType == UNIT_PLAYER ? (mode == 0 || mode == 17) : (mode == 0 || mode == 12);
      if (resting && !force) return 0;
      UnitPath* path = PathOfUnit(unit);
      if (!path) return 0;
      CollisionRemoveUnitFootprint(room, x, y, path->nFootprintPattern,
                                   static_cast<u16>(UnitGetCollisionMask(unit)));
      return 1;
    }
    case UNIT_OBJECT: {
      const auto* data = static_cast<const ObjectData*>(unit->uTypeData);
      const ObjectsRecord* row = data ? data->pObjectTxt : nullptr;
      // The mode is checked against the table size before it indexes nHasCollision. An object
      // without a table row counts as having no collision, so only force removes its rectangle.
      bool collides = row && unit->dwMode < NUM_OBJECT_MODES && row->nHasCollision[unit->dwMode];
      if (!collides && !force) return 0;
      CollisionClearRect(room, x, y, UnitGetSizeX(unit), UnitGetSizeY(unit),
                         static_cast<u16>(UnitGetCollisionMask(unit)));
      return 1;
    }
    default:
      CollisionRemoveSmallFootprint(room, x, y, UnitGetSizeX(unit), static_cast<u16>(UnitGetCollisionMask(unit)));
      return 1;
  }
}

// Always forces, so resting units lose their footprint too. A unit without a path is skipped.
void PathRemoveFootprintIfAny(Unit* unit) {
  if (unit && unit->hPath) PathRemoveUnitFootprint(unit, 1);
}

void PathAddFootprintIfAny(Unit* unit) {
  if (unit) PathAddUnitFootprint(unit);
}

// Rebuilds the pattern from the path's own collision size, without the B forms of
// PathGetUnitPattern. With no room only the pattern field changes.
void PathRecalcUnitFootprint(Unit* unit) {
  UnitPath* path = PathOfUnit(unit);
  if (!path) return;
  if (path->hRoom) PathRemoveUnitFootprint(unit, 1);
  constexpr i32 kBySize[4] = {COLPAT_POINT, COLPAT_CROSS, COLPAT_CROSS, COLPAT_BOX};
  i32 size = path->nCollisionSize;
  path->nFootprintPattern = size >= 0 && size < 4 ? kBySize[size] : COLPAT_CROSS;
  if (path->hRoom) PathAddUnitFootprint(unit);
}

void PathChangeFootprintFlag(UnitPath* path, i32 bit) {
  if (!path) return;
  // Without a room nothing is stamped, so storing the bit is enough.
  if (!path->hRoom) {
    path->nFootprintBit = bit;
    return;
  }
  i32 x = PathGetX(path), y = PathGetY(path);
  bool missile = UnitGetType(path->hUnit) == UNIT_MISSILE;
  if (missile)
    CollisionRemoveSmallFootprint(path->hRoom, x, y, path->nCollisionSize, static_cast<u16>(path->nFootprintBit));
  else
    CollisionRemoveUnitFootprint(path->hRoom, x, y, path->nFootprintPattern, static_cast<u16>(path->nFootprintBit));
  // Stored only after the removal above has used the old bit. The pattern or size stays the same,
  // so the new stamp covers the same squares.
  path->nFootprintBit = bit;
  if (missile)
    CollisionAddSmallFootprint(path->hRoom, x, y, path->nCollisionSize, static_cast<u16>(bit));
  else
    CollisionAddUnitFootprint(path->hRoom, x, y, path->nFootprintPattern, static_cast<u16>(bit));
}

// For a monster with flag 0 the corpse becomes the path's own footprint, which
// PathRestoreMonsterCollision can later undo by its bit.
void PathSetUnitCorpseCollision(Unit* unit, i32 flag) {
  UnitPath* path = PathOfUnit(unit);
  if (!path) return;
  // Forced, since a unit in a resting mode would otherwise keep its living footprint underneath
  // the corpse.
  PathRemoveUnitFootprint(unit, 1);
  if (unit->eType == UNIT_MONSTER && flag == 0) {
    path->nFootprintPattern = COLPAT_CROSS_PLAIN;
    path->nFootprintBit = PATH_FOOTPRINT_CORPSE;
    PathAddUnitFootprint(unit);
  } else {
    // A block the path does not know of: it stays when the unit moves on.
    CollisionSetRect(path->hRoom, PathGetX(path), PathGetY(path), 3, 3, PATH_FOOTPRINT_CORPSE);
  }
  // Moves the unit to the centre of its square: 0x000AE000 becomes 0x000A8000. The square itself
  // does not change, so the stamp just made still fits.
  path->tGameCoord = {SquareCentre(PathGetX(path)), SquareCentre(PathGetY(path))};
  UpdatePixels(path);
}

void PathRestoreMonsterCollision(Unit* unit, i32 flag) {
  // A non-zero flag returns before the unit is checked, so the halt below applies only to flag 0.
  if (flag) return;
  if (!unit || unit->eType != UNIT_MONSTER) ERROR_HALT(__LINE__);
  UnitPath* path = PathOfUnit(unit);
  // Acts only on a path that carries the corpse bit, so calling it for a living monster or a
  // second time does nothing.
  if (!path || path->nFootprintBit != PATH_FOOTPRINT_CORPSE) return;
  i32 pattern = PathGetUnitPattern(unit);
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
  // These four families take the plain cross whatever their size says.
  if (row && (row->wBaseId == 38 || row->wBaseId == 157 || row->wBaseId == 158 || row->wBaseId == 319))
    pattern = COLPAT_CROSS_PLAIN;
  if (path->hRoom) {
    // The corpse footprint comes off while its pattern and bit are still stored; the living values
    // follow, then the new stamp.
    PathRemoveUnitFootprint(unit, 1);
    path->nFootprintPattern = pattern;
    path->nFootprintBit = PATH_FOOTPRINT_MONSTER;
    PathAddUnitFootprint(unit);
  } else {
    path->nFootprintPattern = pattern;
    path->nFootprintBit = PATH_FOOTPRINT_MONSTER;
  }
}

// ---- more accessors ----

void PathGetPixelVelocity(const Unit* unit, i32* x, i32* y) {
  i32 px = 0, py = 0;
  const UnitPath* path = PathOfUnit(unit);
  // Walking and running: players' walk, run and walk in town, monsters'
  // walk and run; missiles always fly.
  bool moving = unit && ((unit->eType == UNIT_PLAYER && (unit->dwMode == 2 || unit->dwMode == 3 ||
                                                          unit->dwMode == 6)) ||
                         (unit->eType == UNIT_MONSTER && (unit->dwMode == 2 || unit->dwMode == 15)) ||
                         unit->eType == UNIT_MISSILE);
  // A unit that stands still or has no points answers (0, 0), even if an old step vector remains
  // in the path.
  if (path && moving && path->nPointCount > 0) {
    // Same projection as UpdatePixels, applied to one step. A step of one whole square along x,
    // 0x10000, gives gx 32 and so (16, 8) pixels.
    i32 gx = path->nStepVectorX >> 11, gy = path->nStepVectorY >> 11;
    px = (gx - gy) >> 1;
    py = (gx + gy) >> 2;
  }
  if (x) *x = px;
  if (y) *y = py;
}

void PathSetTargetFromPixel(UnitPath* path, i32 px, i32 py) {
  if (!path) return;
  path->tTargetCoord = {static_cast<u16>((2 * py + px) >> 11), static_cast<u16>((2 * py - px) >> 11)};
}

i32 PathGetSearchTargetX(const UnitPath* path) { return path ? path->tSearchTarget.wX : 0; }
i32 PathGetSearchTargetY(const UnitPath* path) { return path ? path->tSearchTarget.wY : 0; }
void PathClearTargetMemory(UnitPath* path) {
  if (path) path->tRememberedTarget = {};
}

// Answers the values copied by PathSetTargetUnit, not a new reading of the target. Either output
// pointer may be null.
void PathGetTargetTypeAndId(const UnitPath* path, u32* type, u32* id) {
  if (!path || !path->hTarget) ERROR_HALT(__LINE__);
  if (type) *type = path->dwTargetType;
  if (id) *id = path->dwTargetId;
}

i32 PathGetStepCount(const UnitPath* path) { return path ? path->nPointCount : 0; }
// Sets the count without writing any points, so the caller must have filled that many entries.
void PathSetStepCount(UnitPath* path, i32 count) {
  if (path) path->nPointCount = std::clamp(count, 0, PATH_MAX_POINTS);
}
i32 PathGetStepIndex(const UnitPath* path) { return path ? path->nStepIndex : 0; }
// The buffer needs room for the whole count, up to 77 points. With a null buffer only the count is
// answered.
i32 PathGetSteps(const UnitPath* path, PathPoint* out) {
  if (!path) return 0;
  if (out) std::copy(path->atPoints, path->atPoints + path->nPointCount, out);
  return path->nPointCount;
}
i32 PathGetLastStepX(const UnitPath* path) {
  return path && path->nPointCount > 0 ? path->atPoints[path->nPointCount - 1].wX : 0;
}
i32 PathGetLastStepY(const UnitPath* path) {
  return path && path->nPointCount > 0 ? path->atPoints[path->nPointCount - 1].wY : 0;
}
// The step index is left alone; with a count of 0, UnitPathHasStepsLeft still answers 0.
void PathClearSteps(UnitPath* path) {
  if (!path) return;
  path->nPointCount = 0;
  path->dwFlags &= ~PATH_FLAG_HAS_STEPS;
}
void PathSetHasSteps(UnitPath* path, i32 on) {
  if (!path) return;
  if (on)
    path->dwFlags |= PATH_FLAG_HAS_STEPS;
  else
    path->dwFlags &= ~PATH_FLAG_HAS_STEPS;
}
i32 PathHasSteps(const UnitPath* path) { return path && (path->dwFlags & PATH_FLAG_HAS_STEPS) ? 1 : 0; }

// The stored flag has the opposite sense: enabling turns clears PATH_FLAG_FACING_FROZEN.
void PathSetTurnEnabled(UnitPath* path, i32 on) {
  if (!path) return;
  if (on)
    path->dwFlags &= ~PATH_FLAG_FACING_FROZEN;
  else
    path->dwFlags |= PATH_FLAG_FACING_FROZEN;
}

// Setting the same velocity again leaves the refresh counter running. The maximum is overwritten
// too, so a different cap must be set after this call.
void PathSetVelocity(UnitPath* path, i32 velocity) {
  if (!path) return;
  if (path->nVelocity != velocity) path->nRefreshCounter = 15;
  path->nVelocity = velocity;
  path->nMaxVelocity = velocity;
}
i32 PathGetVelocity(const UnitPath* path) { return path ? path->nVelocity : 0; }
void PathSetMaxVelocity(UnitPath* path, i32 velocity) {
  if (path) path->nMaxVelocity = velocity;
}
i32 PathGetMaxVelocity(const UnitPath* path) { return path ? path->nMaxVelocity : 0; }
void PathSetAcceleration(UnitPath* path, i32 acceleration) {
  if (path) path->nAcceleration = acceleration;
}
i32 PathGetAcceleration(const UnitPath* path) { return path ? path->nAcceleration : 0; }
// Keeps only the low byte and does not clamp, so 300 would be stored as 44.
void PathSetDistance(UnitPath* path, i32 distance) {
  if (path) path->nDistance = static_cast<u8>(distance);
}
i32 PathGetDistance(const UnitPath* path) { return path ? path->nDistance : 0; }
void PathSetMaxDistance(UnitPath* path, i32 distance) {
  if (!path) return;
  // Clamped before the cast to a byte, so 300 becomes 77 instead of wrapping round.
  u8 d = static_cast<u8>(std::clamp(distance, 0, PATH_MAX_POINTS));
  path->bDistMax = d;
  path->nDistance = d;
}
i32 PathGetMaxDistance(const UnitPath* path) { return path ? path->bDistMax : 0; }
void PathSetIdaStarParam(UnitPath* path, i32 param) {
  if (!path || path->eType != PATH_TYPE_IDASTAR) ERROR_HALT(__LINE__);
  path->nSearchParam = static_cast<u8>(param);
}
// Stored one lower than given, so the zeroed default means 1. A limit of 5 is stored as 4 and read
// back as 5; 25 is stored as 0 and read back as 1.
void PathSetStepLimit(UnitPath* path, i32 limit) {
  if (path) path->nStepLimit = static_cast<u8>(limit >= 1 && limit <= 19 ? limit - 1 : 0);
}
i32 PathGetStepLimit(const UnitPath* path) { return path ? path->nStepLimit + 1 : 0; }
void PathSetTargetPrediction(UnitPath* path, i32 mode, i32 lead) {
  if (!path) return;
  path->nPredictionMode = static_cast<u8>(mode);
  path->nPredictionLead = static_cast<u8>(lead);
}
// The upper limit is checked before the path, so a budget over 255 halts even for a null path.
// Negative budgets become 0.
void PathSetNDist(UnitPath* path, i32 budget) {
  if (budget > 255) ERROR_HALT(__LINE__);
  if (path) path->nDist = static_cast<u8>(std::max(budget, 0));
}
i32 PathGetNDist(const UnitPath* path) { return path ? path->nDist : 0; }
// Saturates instead of wrapping: 250 plus 10 stays at 255.
void PathAddNDist(UnitPath* path, i32 delta) {
  if (path) path->nDist = static_cast<u8>(std::clamp(path->nDist + delta, 0, 255));
}

// Guards the readers of saved steps: the path must exist and its current type must carry
// PATH_SAVE_STEPS_MASK.
static const UnitPath* SavingPath(const UnitPath* path) {
  if (!path || !(path->dwFlags & PATH_SAVE_STEPS_MASK)) ERROR_HALT(__LINE__);
  return path;
}
i32 PathGetSavedSteps(const UnitPath* path, PathPoint* out) {
  SavingPath(path);
  // The count is bounded by the array before copying, so at most 10 points reach the caller's
  // buffer.
  i32 n = std::clamp(path->nSavedStepCount, 0, PATH_SAVED_STEPS);
  if (out) std::copy(path->atSavedSteps, path->atSavedSteps + n, out);
  return n;
}
i32 PathGetLastSavedStepX(const UnitPath* path) {
  SavingPath(path);
  i32 n = std::clamp(path->nSavedStepCount, 0, PATH_SAVED_STEPS);
  return n ? path->atSavedSteps[n - 1].wX : 0;
}
i32 PathGetLastSavedStepY(const UnitPath* path) {
  SavingPath(path);
  i32 n = std::clamp(path->nSavedStepCount, 0, PATH_SAVED_STEPS);
  return n ? path->atSavedSteps[n - 1].wY : 0;
}

i32 UnitPathHasStepsLeft(const Unit* unit) {
  const UnitPath* path = PathOfUnit(unit);
  return path && path->nStepIndex < path->nPointCount ? 1 : 0;
}

// No root is taken, so compare the result with a squared range: (1, 2) to (4, 6) gives 25.
// Differences up to 32767 per axis still fit in 32 bits.
i32 PathGetDistanceSquared(i32 x1, i32 y1, i32 x2, i32 y2) {
  return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

void UnitSetPathRefresh(Unit* unit, i32 on) {
  UnitPath* path = PathOfUnit(unit);
  if (!path) ERROR_HALT(__LINE__);
  if (on)
    unit->dwFlagsEx |= kFlagExPathRefresh;
  else
    unit->dwFlagsEx &= ~kFlagExPathRefresh;
  // Reset in both directions, so turning the refresh on starts from a counter of 0.
  path->nRefreshCounter = 0;
}

GameRoom* PathGetPreviousRoom(const UnitPath* path) { return PathGetPrevRoom(path); }
void PathClearPreviousRoom(UnitPath* path) { PathClearPrevRoom(path); }
void PathSetRoomChanged(UnitPath* path, i32 on) { PathSetRoomChangedFlag(path, on); }
