// Temporary definitions of calls other branches build, until they merge.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

// seam: built by wact
void DungeonGetRoomCoords(const GameRoom* room, RoomCoords* coords) {
  if (!coords) ERROR_HALT(__LINE__);
  *coords = room ? room->tRoomCoords : RoomCoords{};
}

// seam: built by wact
void DungeonGetAdjacentRooms(GameRoom* room, GameRoom*** rooms, u32* count) {
  if (!room) ERROR_HALT(__LINE__);
  *rooms = room->ppAdjacentRooms;
  *count = room->nAdjacentRooms;
}

// seam: built by wact
Unit** DungeonGetRoomUnitList(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return &room->ptUnitFirst;
}

// seam: built by wact
u32 DungeonIsClientRoom(const GameRoom* room) { return room && (room->dwRoomFlags & ROOM_FLAG_CLIENT) ? 1 : 0; }

// seam: built by wcol
void CollisionSetRect(GameRoom*, i32, i32, i32, i32, u16) {}

// seam: built by wcol
void CollisionClearRect(GameRoom*, i32, i32, i32, i32, u16) {}
