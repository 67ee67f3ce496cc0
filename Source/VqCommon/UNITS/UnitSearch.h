// Distances between units, straight-line tests and searches of the units in
// and around a room.
#pragma once

#include "Platform/PlatTypes.h"

struct FieldOrigin;
struct GameRoom;
struct PoolSystem;
struct Unit;

// Slots of a search's result array at first and per growth.
inline constexpr i32 UNIT_FIND_ARRAY_SIZE = 15;

using UnitTestFunc = i32 (*)(Unit* unit, void* argument);

// One search; the caller owns the record, the search owns its result array.
struct UnitFindData {
  PoolSystem* pMemPool;
  Unit** phUnitsArray;
  GameRoom* pRoom;
  UnitTestFunc pfnUnitTest;  // null selects UnitFindDefaultTest
  void* pArgument;           // for the default test a UnitFindFilter
  u32 dwFlags;               // UNIT_FIND_SKIP_TOWN
  i32 nCount;
  i32 nCapacity;
  i32 nX;
  i32 nY;
  i32 nRange;  // half-width of the search square
};

inline constexpr u32 UNIT_FIND_SKIP_TOWN = 0x2000;

struct UnitFindFilter;
using UnitFindFilterFunc = i32 (*)(Unit* unit, UnitFindFilter* filter);

// The default test's argument; callers fill a zeroed record.
struct UnitFindFilter {
  u32 dwFlags;
  u32 dwReserved;
  Unit* pSource;  // a player equal to it is never accepted
  i32 nX;
  i32 nY;
  i32 nRadius;
  i32 nMaximum;   // with UNIT_FILTER_MAXIMUM
  i32 nAccepted;  // raised for every accepted unit
  FieldOrigin* pField;         // with UNIT_FILTER_FIELD
  UnitFindFilterFunc pfnFind;  // with UNIT_FILTER_CALLBACK: nonzero rejects
  void* pReserved[2];
};

enum : u32 {
  UNIT_FILTER_PLAYERS = 0x1,
  UNIT_FILTER_MONSTERS = 0x2,
  UNIT_FILTER_UNDEAD = 0x4,
  UNIT_FILTER_MISSILES = 0x8,
  UNIT_FILTER_OBJECTS = 0x10,
  UNIT_FILTER_ITEMS = 0x20,
  UNIT_FILTER_MAXIMUM = 0x40,
  UNIT_FILTER_FLAG4 = 0x80,
  UNIT_FILTER_NOT_TOWN = 0x100,
  UNIT_FILTER_FIELD = 0x200,
  UNIT_FILTER_FLAG8 = 0x400,
  UNIT_FILTER_CALLBACK = 0x800,
  UNIT_FILTER_DEAD = 0x1000,
};

// Distances in game squares ((2 * max + min) / 2 of the absolute differences),
// fatal for a null unit. UnitGetDistance first shrinks each difference by the
// halves of both sizes; squared distances are taken in 64 bits.
i32 UnitGetDistance(Unit* u1, Unit* u2);
// UnitGetDistance of units standing on (x1, y1) and (x2, y2) with sizes s1, s2,
// for callers that already hold the squares.
i32 UnitGetDistanceOfSquares(i32 x1, i32 y1, i32 s1, i32 x2, i32 y2, i32 s2);
i32 UnitGetDistanceToPoint(Unit* unit, i32 x, i32 y);
// The same function as the footprints' const form (UnitPosition.h).
i32 UnitGetEdgeDistance(Unit* u1, Unit* u2);
i32 UnitIsWithinRadius(Unit* unit, i32 x, i32 y, i32 radius);

// Line tests: 0 when the line is free, 1 when blocked. The ends move toward
// each other by their sizes (at most 2) first; footprints that touch are free.
// A unit without a room is free; UnitsTestLine is fatal for a null unit.
i32 UnitTestLineToPoint(Unit* unit, i32 x, i32 y, u16 mask);
i32 UnitsTestLine(Unit* u1, Unit* u2, u16 mask);
// The same with the two units' footprints lifted when their collision mask
// meets the mask; what was lifted is stamped back, so no word changes.
i32 UnitsTestLineIgnoringFootprints(Unit* u1, Unit* u2, u16 mask);

// Searches walk the unit lists of a room's adjacent rooms (the room among
// them) in their order.
i32 UnitsAreInAdjacentRooms(Unit* u1, Unit* u2);
i32 UnitIsInAdjacentRoom(Unit* u1, Unit* u2);  // the same
// 0 when nothing of the mask blocks the way between them: UnitsTestLine.
i32 UnitsCanReach(Unit* u1, Unit* u2, u16 mask);
Unit* UnitFindInAdjacentRooms(GameRoom* room, i32 type, i32 classId);
// The unit nearest (x, y) below the range (0: 0x10000) that the test accepts
// (test(candidate, unit)); the first found wins a tie. Fatal without the
// unit's room or without a test.
Unit* UnitFindNearestToPoint(Unit* unit, i32 x, i32 y, i32 range, UnitTestFunc test);
void UnitFindAllocData(PoolSystem* pool, UnitFindData* data, GameRoom* room, i32 x, i32 y, i32 range,
                       UnitTestFunc test, void* argument);
void UnitFindFreeData(UnitFindData* data);
// Appends the accepted units of the room alone when the search square lies
// strictly inside it, else of all its adjacent rooms; the count. Fatal for a
// null record or one whose array was freed.
i32 UnitFindCullRange(UnitFindData* data);
// The filter's test (filter a UnitFindFilter; null accepts nothing). With
// UNIT_FILTER_CALLBACK a null pfnFind rejects nothing; with UNIT_FILTER_FIELD
// a null field is fatal.
i32 UnitFindDefaultTest(Unit* unit, void* filter);
// The first living player or monster, or missile, whose footprint touches a
// footprint of the size (1..3, else null) at (x, y) and that the test accepts;
// a null test is fatal.
Unit* UnitFindTouchingUnit(GameRoom* room, i32 x, i32 y, UnitTestFunc test, void* argument, i32 size);
