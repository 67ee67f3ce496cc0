// The path of a unit that moves (players, monsters, missiles): its exact
// position, the room holding it, where it is going and how it occupies the
// collision maps. It lives only in memory, so its layout is native; the field
// order is the record's documented order.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;
struct PoolSystem;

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
inline constexpr i32 PATH_MAX_POINTS = MAXPATHLEN - 1;
inline constexpr i32 PATH_SAVED_STEPS = 10;  // squares kept per step
inline constexpr i32 PATH_MAX_MISSILE_RANGE = 100;  // squares per axis, strict
inline constexpr i32 PATH_MAX_TARGET_RANGE = 100;   // squares per axis for a request

// dwFlags bits.
enum : u32 {
  PATH_FLAG_ROOM_CHECK = 0x01,
  PATH_FLAG_ROOM_CHANGED = 0x02,
  PATH_FLAG_NO_COLLISION = 0x04,
  PATH_FLAG_MOVED = 0x08,
  PATH_FLAG_CLIENT = 0x10,
  PATH_FLAG_HAS_STEPS = 0x20,
  PATH_FLAG_FACING_FROZEN = 0x40,
  // Bits 8..18 belong to the path type and are replaced with it.
  PATH_TYPE_BITS = 0x7FF00,
  PATH_FACE_AWAY = 0x200,           // faces against the direction of travel
  PATH_LIFT_TARGET = 0x800,         // the target unit's footprint is lifted while searching
  PATH_REPAIR_TARGET = 0x1000,      // a blocked target is moved to a free square first
  PATH_REMEMBER_PREV = 0x2000,      // setting this type remembers the one before
  PATH_NEVER_PREV = 0x4000,         // this type is never remembered
  PATH_SAVE_VELOCITY = 0x8000,      // setting this type saves the velocity
  PATH_KEEP_VELOCITY = 0x10000,     // this type's velocity is never saved
  PATH_SAVE_STEPS_MASK = 0x20000,   // the squares crossed per step are kept
  PATH_MISSILE_MASK = 0x40000,      // missile path
};

// Path types (eType).
enum : i32 {
  PATH_TYPE_IDASTAR = 0,
  PATH_TYPE_ASTAR = 1,
  PATH_TYPE_TOWARD = 2,
  PATH_TYPE_TOWARD_RESET = 3,
  PATH_TYPE_MISSILE = 4,
  PATH_TYPE_SIDE_LEFT = 5,
  PATH_TYPE_SIDE_RIGHT = 6,
  PATH_TYPE_PLAYER = 7,
  PATH_TYPE_KNOCKBACK_SERVER = 8,
  PATH_TYPE_CHARGE = 9,
  PATH_TYPE_ZIGZAG = 10,
  PATH_TYPE_KNOCKBACK_CLIENT = 11,
  PATH_TYPE_SIDE_PROBES = 12,
  PATH_TYPE_TOWARD_UNIT = 13,
  PATH_TYPE_SPIRAL = 14,
  PATH_TYPE_WALL_FOLLOW = 15,
  PATH_TYPE_IDASTAR_RANDOM = 16,
  NUM_PATH_TYPES = 17,
};

// Footprint bits a unit stamps.
enum : i32 {
  PATH_FOOTPRINT_PLAYER = 0x80,
  PATH_FOOTPRINT_MONSTER = 0x100,
  PATH_FOOTPRINT_CORPSE = 0x8000,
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

// The record one request hands to the finding function of its path type.
struct PathSearch {
  PathPoint tStartCoord;  // no finding function may change it
  PathPoint tTarget;
  GameRoom* hRoomStart;   // every collision test of the search starts here
  GameRoom* hRoomTarget;
  u8 nNearDistance;       // how close counts as arrived: 1, or 2 for object and item targets
  i32 bDistMax;
  u8 nSearchParam;
  i32 ePathType;
  i32 nCollisionSize;
  i32 nFootprintPattern;
  i32 nBlockMask;
  UnitPath* ptPath;
};

// A finding function: fills ptPath's points and answers their count (0: no path).
using PathFindFunction = i32 (*)(PathSearch* search);
// One entry per path type; null where the type has no finding function.
extern const PathFindFunction scpfnPathFunction[NUM_PATH_TYPES];

// ---- life cycle ----
// A new zeroed path for the unit at the centre of (x, y), linked both ways;
// the creation values follow the unit's type. With a room the footprint is
// stamped and the unit joins the room's unit list.
UnitPath* PathCreate(PoolSystem* pool, GameRoom* room, i32 x, i32 y, Unit* unit, i32 client);
void PathFree(PoolSystem* pool, UnitPath* path);

// ---- requests ----
// Computes the way to the path's target; the point count, 0 for none.
i32 PathFindPath(UnitPath* path, Unit* unit, i32 force);

// ---- types ----
// Players may never walk the toward type; knockbacks are never remembered.
void PathSetType(UnitPath* path, i32 type);
i32 PathGetType(const UnitPath* path);
void PathRestorePreviousType(UnitPath* path);
// The type bits of a path type, 0 outside the table.
u32 PathGetTypeBits(i32 type);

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
GameRoom* PathGetPreviousRoom(const UnitPath* path);  // the same
void PathClearPreviousRoom(UnitPath* path);
// Flag 0x02; the unit's collision-flag accessors read and write it.
i32 PathGetRoomChangedFlag(const UnitPath* path);
void PathSetRoomChangedFlag(UnitPath* path, i32 on);
void PathSetRoomChanged(UnitPath* path, i32 on);  // the same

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
i32 PathGetBlockMask(const UnitPath* path);
void PathSetBlockMask(UnitPath* path, i32 mask);
// The footprint pattern of the unit's path (0 without one).
i32 PathGetUnitSize(const Unit* unit);
void PathSetUnitSize(Unit* unit, i32 pattern);
// While standing: the word under the unit is read again (collision size,
// every bit but the corpse bit). Always answers the word.
u16 PathGetCollisionUnderUnit(UnitPath* path);
u16 PathGetCachedCollision(const UnitPath* path);
i32 PathGetNoCollisionFlag(const UnitPath* path);
void PathSetNoCollisionFlag(UnitPath* path, i32 on);

// The pattern a unit stamps: {0, 1, 1, 2} by collision size, and the
// centre-B forms for monsters that behave like NPCs.
i32 PathGetUnitPattern(const Unit* unit);
// The same from a monster class alone; 1 for a class outside the table.
i32 PathGetMonsterClassPattern(i32 classId);

// ---- footprint bookkeeping (a null unit is fatal unless stated) ----
void PathAddUnitFootprint(Unit* unit);
// 1 when removed: standing and dead players and monsters keep theirs unless
// forced; objects only where their mode has collision.
i32 PathRemoveUnitFootprint(Unit* unit, i32 force);
void PathRemoveFootprintIfAny(Unit* unit);
void PathAddFootprintIfAny(Unit* unit);
void PathRecalcUnitFootprint(Unit* unit);
void PathChangeFootprintFlag(UnitPath* path, i32 bit);
void PathSetUnitCorpseCollision(Unit* unit, i32 flag);
void PathRestoreMonsterCollision(Unit* unit, i32 flag);

// ---- more accessors (null-safe unless stated) ----
void PathGetPixelVelocity(const Unit* unit, i32* x, i32* y);
void PathSetTargetFromPixel(UnitPath* path, i32 px, i32 py);
i32 PathGetSearchTargetX(const UnitPath* path);
i32 PathGetSearchTargetY(const UnitPath* path);
void PathClearTargetMemory(UnitPath* path);
// Fatal without a target unit.
void PathGetTargetTypeAndId(const UnitPath* path, u32* type, u32* id);
i32 PathGetStepCount(const UnitPath* path);
void PathSetStepCount(UnitPath* path, i32 count);  // clamped to 77
i32 PathGetStepIndex(const UnitPath* path);
i32 PathGetSteps(const UnitPath* path, PathPoint* out);
i32 PathGetLastStepX(const UnitPath* path);
i32 PathGetLastStepY(const UnitPath* path);
void PathClearSteps(UnitPath* path);
void PathSetHasSteps(UnitPath* path, i32 on);
i32 PathHasSteps(const UnitPath* path);
void PathSetTurnEnabled(UnitPath* path, i32 on);
// Velocity and maximum velocity; a change restarts the client's refresh.
void PathSetVelocity(UnitPath* path, i32 velocity);
i32 PathGetVelocity(const UnitPath* path);
void PathSetMaxVelocity(UnitPath* path, i32 velocity);
i32 PathGetMaxVelocity(const UnitPath* path);
void PathSetAcceleration(UnitPath* path, i32 acceleration);
i32 PathGetAcceleration(const UnitPath* path);
void PathSetDistance(UnitPath* path, i32 distance);
i32 PathGetDistance(const UnitPath* path);
// Both distance bytes, at most 77.
void PathSetMaxDistance(UnitPath* path, i32 distance);
i32 PathGetMaxDistance(const UnitPath* path);
// Fatal unless the path is of the iterative-deepening type.
void PathSetIdaStarParam(UnitPath* path, i32 param);
// A stop distance of 1..19; anything else means 1.
void PathSetStepLimit(UnitPath* path, i32 limit);
i32 PathGetStepLimit(const UnitPath* path);
void PathSetTargetPrediction(UnitPath* path, i32 mode, i32 lead);
void PathSetNDist(UnitPath* path, i32 budget);  // fatal above 255
i32 PathGetNDist(const UnitPath* path);
void PathAddNDist(UnitPath* path, i32 delta);   // clamped to 0..255
// Saved squares of the last step; fatal unless the type keeps them.
i32 PathGetSavedSteps(const UnitPath* path, PathPoint* out);
i32 PathGetLastSavedStepX(const UnitPath* path);
i32 PathGetLastSavedStepY(const UnitPath* path);
i32 UnitPathHasStepsLeft(const Unit* unit);
i32 PathGetDistanceSquared(i32 x1, i32 y1, i32 x2, i32 y2);
// Flag 0x2000 of the unit's second flag word; fatal without a path.
void UnitSetPathRefresh(Unit* unit, i32 on);

// Recomputes the pixel position from the fixed one.
void PathUpdatePixelPosition(UnitPath* path);

// ---- eight-way directions of the searches ----
// d: 0 (+1, 0), 1 (+1, +1), 2 (0, +1) ... 7 (+1, -1); 255 marks none.
inline constexpr u8 PATH_DIR_NULL = 255;
void PathDirStep(i32 d, i32* dx, i32* dy);
// The sector 0..24 of the move from a to b.
i32 PathGetSectorIndex(i32 ax, i32 ay, i32 bx, i32 by);
i32 PathGetSectorIndex(PathPoint a, PathPoint b);
// The best three of the eight directions toward b, best first.
i32 PathGetPreferredDir(PathPoint a, PathPoint b);
void PathGetPreferredDirs(u8 out[3], PathPoint a, PathPoint b);
// Axis directions only; the third may be PATH_DIR_NULL.
i32 PathGetPreferredCardinalDir(PathPoint a, PathPoint b);
void PathGetPreferredCardinalDirs(u8 out[3], PathPoint a, PathPoint b);
// How far apart two squares count for arriving.
i32 PathNearDistance(PathPoint a, PathPoint b);

// ---- target prediction ----
// Moves tTargetCoord ahead of the moving target unit; fatal without path or
// target unit.
void PathPredictTarget(UnitPath* path);
// The target unit's square moved ahead the same way.
void PathGetPredictedTarget(PathPoint* out, const UnitPath* path);

// ---- generated missile paths ----
struct SeedRecord;
// Legs of two squares, turning at random around the way to the target.
void PathMissileZigZag(UnitPath* path, SeedRecord* seed);
// 77 squares on a widening spiral around the missile.
void PathMissileSpiral(UnitPath* path);

// ---- walking ----
i32 PathDirectionBetweenPacked(PathPoint a, PathPoint b);
// One turn step toward the new direction (once per drawn frame).
void PathTurnStep(UnitPath* path);
i32 PathTestMovedFlag(const UnitPath* path);
// Aims the unit at its current point: unit vector, step vector and facing.
// 1 when the next step reaches the point (or the walk has just finished).
i32 PathAimAtCurrentPoint(UnitPath* path, i32 turnOnArrival, i32 forceTurn);
// The per-frame step; 1 while points remain to walk, 0 once stopped.
i32 PathAdvanceStep(Unit* unit, i32 speedFactor);
// The move of one step: where the unit ends and how many squares it crossed;
// 1 when the current point was reached.
i32 PathComputeMove(UnitPath* path, PathCoord* out, i32* crossed);
// Carries the footprint square by square along the step (dx, dy); 1 when a
// square refused it (out: the centre of the last square reached).
i32 PathWalkSquares(UnitPath* path, i32 dx, i32 dy, PathCoord* out, i32* crossed);
// Moves the footprint one square on; 1 moved, 0 refused.
i32 PathStepFootprint(UnitPath* path, i32 oldX, i32 oldY, i32 newX, i32 newY);
// Stores the fixed position and, while the room is checked, follows it into
// the room that holds it (looked up from the path's room, then the fallback).
void PathSetPosition(UnitPath* path, u32 x, u32 y, GameRoom* fallback);
// 1 keep walking, 0 stop: the target checks made every step.
i32 PathCheckTarget(UnitPath* path);
// A new search while walking; the point count.
i32 PathRecompute(Unit* unit, i32 towardUnit);
i32 PathIsAtTarget(const Unit* unit);
// The client's refresh of an idle unit's path, once per frame.
void UnitRefreshPath(Unit* unit);

// ---- placement (squares; a non-zero square no room holds is fatal) ----
i32 PathSetUnitPosition(UnitPath* path, i32 unused, GameRoom* room, i32 x, i32 y);
// Missiles move without any test.
i32 PathForceUnitPosition(UnitPath* path, i32 unused, GameRoom* room, i32 x, i32 y);
// Keeps the points and restarts the client's refresh.
i32 PathSetUnitPositionRefresh(UnitPath* path, i32 unused, GameRoom* room, i32 x, i32 y);
// Players and monsters: 0 when the square is blocked for the unit.
i32 PathTryPlaceUnit(UnitPath* path, Unit* unit, GameRoom* room, i32 x, i32 y);
void PathCopyPosition(Unit* unit, Unit* other);
void PathCenterOnSquare(UnitPath* path);

// ---- direct searches ----
// The first of three directions whose neighbour square is free for the unit
// (players and monsters only); 0 when none is.
i32 PathChooseFreeDir(PathSearch* search, PathPoint square, const u8 dirs[3], i32* out);
// 1 when every square of the line after `from` is free; else 0 with `to` the
// last free square.
i32 PathWalkStraightLine(UnitPath* path, PathPoint from, PathPoint* to);
// The straight walk from the unit's own square toward point 0 (the goal the
// caller stored there), turning the unit toward it.
i32 PathWalkFromUnit(UnitPath* path, PathPoint* p);
// Finding functions of the path types.
i32 PathFindToward(PathSearch* search);
i32 PathFindTowardReset(PathSearch* search);
i32 PathFindSideProbes(PathSearch* search);
i32 PathFindChargePoint(PathSearch* search);
i32 PathFindSinglePoint(PathSearch* search);
i32 PathFindKnockback(PathSearch* search);
// The best-first search of at most 200 nodes; it may end short, at the node
// that came closest.
i32 PathFindAStar(PathSearch* search);
// Players: toward first, the bounded search for short blocked ways.
i32 PathFindPlayerWay(PathSearch* search);
// The iterative-deepening search over a cost grid (types 0 and 16).
i32 PathFindIdaStar(PathSearch* search);

// ---- request budget ----
// Every request counts its work (greedy steps, nodes taken, deepening
// iterations); at the budget the running search ends as at its own limit.
inline constexpr i32 PATH_EXPANSION_BUDGET = 2000;
// 0 leaves only the searches' own limits; for tests of those limits.
void PathSetExpansionBudget(i32 budget);
// The count of the last request on this thread.
i32 PathGetLastExpansionCount();
// Searches call this once per unit of work: false once the budget is spent.
bool PathSpendExpansion();
void PathResetExpansionCount();

// ---- wall following ----
// The squares of the straight line after `from` up to `to`, at most
// limit - 1 and capacity of them (0 otherwise); code: the main axis, 0 -y,
// 1 +x, 2 +y, 3 -x.
i32 PathLineSquares(PathPoint from, PathPoint to, i32 limit, i32* code, PathPoint* out, i32 capacity);
// Path points from a square list: the squares where the way turns, a lone
// corner of a staircase dropped, and the last square.
i32 PathCompressSquares(PathPoint* out, const PathPoint* list, PathPoint start, i32 count);
// The finding function of type 15 (players and monsters).
i32 PathFindWallFollow(PathSearch* search);
