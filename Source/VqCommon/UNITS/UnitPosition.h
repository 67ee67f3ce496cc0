// One set of position operations over both position records: static units
// (objects, items, room tiles) keep a StaticPath, movers a UnitPath. Also
// the 64 and 8 directions and the footprint a unit stamps into the room
// collision maps. A null unit is fatal unless stated.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;

// ---- reading (a mover without a path answers 0) ----
i32 UnitGetX(const Unit* unit);
i32 UnitGetY(const Unit* unit);
// 16.16 fixed point.
u32 UnitGetPreciseX(const Unit* unit);
u32 UnitGetPreciseY(const Unit* unit);
i32 UnitGetPixelX(const Unit* unit);
i32 UnitGetPixelY(const Unit* unit);
void UnitGetCoords(const Unit* unit, i32* x, i32* y);
void UnitGetPixelCoords(const Unit* unit, i32* x, i32* y);
u8 UnitGetDirection(const Unit* unit);
// The static flag byte, or the path's room-changed flag.
i32 UnitGetCollisionFlag(const Unit* unit);

// ---- writing ----
// Static units only (fatal for a mover); the pixel pair is left as it was.
void UnitSetStaticX(Unit* unit, i32 x);
void UnitSetStaticY(Unit* unit, i32 y);
// Static units only: square, pixel pair, room, direction 0.
void UnitSetStaticPosition(Unit* unit, GameRoom* room, i32 x, i32 y);
void UnitSetCollisionFlag(Unit* unit, i32 value);
// Players, monsters and missiles only.
void UnitSetTargetUnit(Unit* unit, Unit* target);
// Starts a turn toward the square; nothing without a path.
void UnitFaceTowards(Unit* unit, i32 x, i32 y);

// ---- directions ----
// 0..63 from the unit's square to (x, y).
i32 UnitGetDirectionToPoint(const Unit* unit, i32 x, i32 y);
// The facing being turned to when the unit stands on its path target, else
// the direction to that target.
i32 UnitGetTargetDirection(const Unit* unit);
// The nearest of the 8 main directions; 64 and above are fatal.
i32 DirectionConvert64To8(i32 direction);
// The offset of neighbour position 0..31: 0..7 at distance 1, 8..23 the ring
// at distance 2, 24..31 at distance 3 in the main directions.
void DirectionGetOffsets(i32 index, i32* dx, i32* dy);

// ---- footprint ----
// 0 for a null unit or an unknown type.
i32 UnitGetSizeX(const Unit* unit);
// 0 for an unknown type; a null unit is fatal.
i32 UnitGetSizeY(const Unit* unit);
// The collision bits the unit stamps.
i32 UnitGetCollisionMask(const Unit* unit);
// Stamps the unit's footprint at (x, y) of the room when it has a size.
void UnitStampFootprintAt(Unit* unit, GameRoom* room, i32 x, i32 y);
void UnitSetFootprint(Unit* unit, GameRoom* room, i32 x, i32 y);  // the same
// Clears the footprint where the unit stands.
void UnitClearFootprint(Unit* unit);
// The distance between the edges of two footprints (0 when they touch).
i32 UnitGetEdgeDistance(const Unit* a, const Unit* b);
