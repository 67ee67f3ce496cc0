// The collision words of the world's squares. The world code that keeps them
// is not built yet: until it is, every square reads as free, and tests may
// put their own answer in its place.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;

// The collision word of the square (x, y) of the room or its neighbours,
// ANDed with the mask.
u16 CollisionGetFlagsAt(GameRoom* room, i32 x, i32 y, u16 mask);

// Tests only: answers CollisionGetFlagsAt (its result is still ANDed with the
// mask); null restores the free world.
using CollisionFlagsHook = u16 (*)(GameRoom* room, i32 x, i32 y);
void CollisionSetTestHook(CollisionFlagsHook hook);

struct PoolSystem;
struct WorldPoint;
// Builds the room's map from the tile lists of the room and its neighbours and
// stores it in the room; nothing for a null room.
void CollisionRoomAlloc(PoolSystem* pool, GameRoom* room);
// Frees the map, when there is one, and clears the room's pointer.
void CollisionRoomFree(PoolSystem* pool, GameRoom* room);
// The nearest free square for the collision size: the room holding it, or null.
GameRoom* CollisionFindFreeCoord(GameRoom* room, WorldPoint* point, i32 size, u16 mask, u32 keep);
// ORs or clears bits over the centred rectangle of width x height around
// (x, y); 1 x 1 is the single square.
void CollisionSetRect(GameRoom* room, i32 x, i32 y, i32 width, i32 height, u16 bits);
void CollisionClearRect(GameRoom* room, i32 x, i32 y, i32 width, i32 height, u16 bits);
