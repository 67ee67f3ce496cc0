// The path of a unit that moves (players, monsters, missiles): its exact
// position, the room holding it, where it is going and how it occupies the
// collision maps. It lives only in memory, so its layout is native; the field
// order is the record's documented order.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;

// A packed game square; (0, 0) means none.
struct PathPoint {
  u16 wX;
  u16 wY;
};

// A 16.16 fixed position: the high half is the square, 0x8000 its centre.
struct PathCoord {
  u32 dwX;
  u32 dwY;
};

inline constexpr i32 MAXPATHLEN = 78;        // points held; at most 77 are used
inline constexpr i32 PATH_SAVED_STEPS = 10;  // squares kept per step

// dwFlags bits.
enum : u32 {
  PATH_FLAG_ROOM_CHECK = 0x01,
  PATH_FLAG_ROOM_CHANGED = 0x02,
  PATH_FLAG_NO_COLLISION = 0x04,
  PATH_FLAG_MOVED = 0x08,
  PATH_FLAG_CLIENT = 0x10,
  PATH_FLAG_HAS_STEPS = 0x20,
  PATH_FLAG_FACING_FROZEN = 0x40,
};

struct UnitPath {
  PathCoord tGameCoord;
  i32 nPixelX;  // from the fixed position: ((gx - gy) >> 1, (gx + gy) >> 2), g = fixed >> 11
  i32 nPixelY;
  PathPoint tTargetCoord;
  PathPoint tRememberedTarget;  // tTargetCoord when the last path was computed
  PathPoint tSearchTarget;      // what the last search actually aimed at
  GameRoom* hRoom;
  GameRoom* hPrevRoom;
  i32 nStepIndex;
  i32 nPointCount;
  Unit* hUnit;
  u32 dwFlags;
  i32 nRefreshCounter;
  i32 eType;
  i32 ePrevType;
  i32 nCollisionSize;     // 0..3
  i32 nFootprintPattern;  // 0..5
  i32 nFootprintBit;      // 0x80 player, 0x100 monster, 0x8000 corpse, 0 missile
  i32 nBlockMask;
  u16 wCollisionWord;
  Unit* hTarget;
  u32 dwTargetType;
  u32 dwTargetId;
  u8 nDirection;     // 0..63
  u8 nNewDirection;  // 0..63, the facing being turned to
  i8 nTurnStep;
  u8 nPredictionMode;
  u8 nPredictionLead;
  i32 nUnitVectorX;  // length 4096
  i32 nUnitVectorY;
  i32 nStepVectorX;  // 16.16 per step
  i32 nStepVectorY;
  i32 nVelocity;
  i32 nSavedVelocity;
  i32 nMaxVelocity;
  i32 nAcceleration;
  i32 nAccelerationCounter;
  u8 nDistance;
  u8 bDistMax;  // at most 77
  u8 nSearchParam;
  u8 nStepLimit;  // stop distance - 1
  u8 nDist;       // recompute budget
  i32 nTypeValue;
  PathPoint atPoints[MAXPATHLEN];
  i32 nSavedStepCount;
  PathPoint atSavedSteps[PATH_SAVED_STEPS];
};

// ---- position ----
// The square of the position; a null path is fatal. These two are read all
// over the game: a field read and one null test.
i32 PathGetX(const UnitPath* path);
i32 PathGetY(const UnitPath* path);
// The raw 16.16 position; a null path is fatal.
u32 PathGetFixedX(const UnitPath* path);
u32 PathGetFixedY(const UnitPath* path);
// Write one coordinate only; null-safe.
void PathSetFixedX(UnitPath* path, u32 x);
void PathSetFixedY(UnitPath* path, u32 y);
// 0 for a null path; the setters are null-safe.
i32 PathGetPixelX(const UnitPath* path);
i32 PathGetPixelY(const UnitPath* path);
void PathSetPixelX(UnitPath* path, i32 x);
void PathSetPixelY(UnitPath* path, i32 y);
// Drops the position: position and pixels (0, 0), no points; with a room the
// room is remembered as the previous one, the unit leaves the room's unit
// list and the room-changed flag is set.
void PathClearPosition(UnitPath* path);

// ---- rooms (null-safe) ----
GameRoom* PathGetRoom(const UnitPath* path);
void PathSetRoom(UnitPath* path, GameRoom* room);
GameRoom* PathGetPrevRoom(const UnitPath* path);
void PathClearPrevRoom(UnitPath* path);
// Flag 0x02; the unit's collision-flag accessors read and write it.
i32 PathGetRoomChangedFlag(const UnitPath* path);
void PathSetRoomChangedFlag(UnitPath* path, i32 on);

// ---- target (null-safe) ----
i32 PathGetTargetX(const UnitPath* path);
i32 PathGetTargetY(const UnitPath* path);
// Sets the target point and drops the target unit.
void PathSetTargetCoords(UnitPath* path, i32 x, i32 y);
// The target unit, with its type and id as they are now; null drops it.
void PathSetTargetUnit(UnitPath* path, Unit* target);
Unit* PathGetTargetUnit(const UnitPath* path);

// ---- facing ----
u8 PathGetDirection(const UnitPath* path);     // 0 for null
u8 PathGetNewDirection(const UnitPath* path);  // 0 for null
// Both directions at once, masked to 0..63; null-safe.
void PathSetDirection(UnitPath* path, i32 direction);
// Starts a turn toward the direction (fatal from 64 on): objects and items
// take it at once, missiles unless their facing is frozen, the rest turn
// step by step.
void PathSetNewDirection(UnitPath* path, i32 direction);
// Turns toward the centre of the square (x, y): at once when immediate, else
// by the turn rules. Null-safe.
void PathFaceCoords(UnitPath* path, i32 x, i32 y, i32 immediate);

// ---- directions 0..63 ----
struct PathVector {
  i32 nX;
  i32 nY;
};
// The unit vector (length 4096) and direction from fixed point 1 to point 2.
void PathComputeStepDirection(PathVector* vector, i32* direction, u32 x1, u32 y1, u32 x2, u32 y2);
i32 PathDirectionBetweenFixed(u32 x1, u32 y1, u32 x2, u32 y2);
// Between the centres of two squares.
i32 PathDirectionBetweenSquares(i32 x1, i32 y1, i32 x2, i32 y2);

// ---- collision ----
// The bit the unit stamps; 0xFFFF for a null path.
i32 PathGetFootprintFlag(const UnitPath* path);
