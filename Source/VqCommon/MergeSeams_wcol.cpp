// Temporary definitions of calls other branches build, so the collision map
// links and its tests run before they are merged. Deleted at merge.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitRoom.h"

// seam: built by wact
void DungeonGetRoomCoords(const GameRoom* room, RoomCoords* coords) {
  if (!coords) ERROR_HALT(__LINE__);
  *coords = room ? room->tRoomCoords : RoomCoords{};
}

// seam: built by wact
void DungeonGetAdjacentRooms(GameRoom* room, GameRoom*** rooms, u32* count) {
  if (!room || !rooms || !count) ERROR_HALT(__LINE__);
  *rooms = room->ppAdjacentRooms;
  *count = room->nAdjacentRooms;
}

// seam: built by wact
RoomCollision* DungeonGetRoomCollision(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return room->ptCollision;
}

// seam: built by wact
void DungeonSetRoomCollision(GameRoom* room, RoomCollision* map) {
  if (!room) ERROR_HALT(__LINE__);
  room->ptCollision = map;
}

namespace {
bool Holds(const GameRoom* room, i32 x, i32 y) {
  const RoomCoords& c = room->tRoomCoords;
  return static_cast<u32>(x) - static_cast<u32>(c.nGameX) < static_cast<u32>(c.nSizeGameX) &&
         static_cast<u32>(y) - static_cast<u32>(c.nGameY) < static_cast<u32>(c.nSizeGameY);
}
}  // namespace

// seam: built by wpos
GameRoom* RoomFindContainingPoint(GameRoom* room, i32 x, i32 y) {
  if (!room) return nullptr;
  if (Holds(room, x, y)) return room;
  for (u32 i = 0; i < room->nAdjacentRooms; ++i) {
    GameRoom* other = room->ppAdjacentRooms[i];
    if (other && Holds(other, x, y)) return other;
  }
  return nullptr;
}
