// Levels and acts of the world.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Unit;

// The level id of the level that holds the room; 0 for a null room.
i32 DungeonGetLevelId(const GameRoom* room);
// The act (0-4) of a level id: the first act whose next act's first level
// (40, 75, 103, 109, then the bound 1024) lies above the id; 0 from 1024 on.
i32 DungeonGetActFromLevelId(i32 levelId);

struct RoomCoords;
// Game-room accessors the rules and the collision map use.
void DungeonGetRoomCoords(const GameRoom* room, RoomCoords* coords);
void DungeonGetAdjacentRooms(GameRoom* room, GameRoom*** rooms, u32* count);
struct RoomCollision* DungeonGetRoomCollision(GameRoom* room);
void DungeonSetRoomCollision(GameRoom* room, struct RoomCollision* map);
Unit** DungeonGetRoomUnitList(GameRoom* room);
u32 DungeonIsClientRoom(const GameRoom* room);
