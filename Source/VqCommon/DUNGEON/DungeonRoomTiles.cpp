// The generator room's logic areas, animations and outdoor state seen from
// the game room.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/RoomAnim.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitRoom.h"

namespace {

// For callers that can't go on without a generator room.
DrlgRoom* DrlgOf(const GameRoom* room) {
  if (!room || !room->ptDrlgRoom) ERROR_HALT(__LINE__);
  return room->ptDrlgRoom;
}

}  // namespace

// The point need not lie in the given room: the room that contains it is looked up first, and 0 is
// returned when there is none.
i32 DungeonGetRoomTileValueAt(GameRoom* room, i32 x, i32 y) {
  if (!room) ERROR_HALT(__LINE__);
  GameRoom* holder = RoomFindContainingPoint(room, x, y);
  if (!holder) return 0;
  return LogicGetAreaIdAtGame(DrlgOf(holder), x, y);
}

RoomLogicArea* DungeonGetRoomLogicCell(const GameRoom* room, i32 x, i32 y) {
  return LogicGetAreaAtGame(DrlgOf(room), x, y);
}

RoomLogicArea* DungeonGetRoomLogicSingle(const GameRoom* room) { return LogicGetFirstArea(DrlgOf(room)); }

// A null room, or one without a generator room, is skipped rather than fatal.
void DungeonAnimateNearbyRooms(GameRoom* room) {
  if (room && room->ptDrlgRoom) AnimStepNearby(room->ptDrlgRoom);
}

void DungeonSyncRoomAnimations(WorldAct* act, GameRoom* oldRoom, GameRoom* newRoom) {
  if (!act) ERROR_HALT(__LINE__);
  if (!newRoom) return;
  // A room that left the act has no neighbours to read a phase from.
  GameRoom* known = nullptr;
  // oldRoom is only compared by address until it is found in the act's list, so a pointer to a
  // room already gone is never followed. Without an oldRoom the walk is skipped.
  for (GameRoom* g = ActGetFirstRoom(act); g && oldRoom; g = g->ptNextInAct)
    if (g == oldRoom) known = g;
  AnimSyncRooms(known ? known->ptDrlgRoom : nullptr, DrlgOf(newRoom));
}

// A null room counts as not outdoors, while the flag query below halts on it.
u32 DungeonIsRoomOutdoors(const GameRoom* room) { return room ? DrlgRoomIsOutdoors(room->ptDrlgRoom) : 0u; }

u32 DungeonGetRoomOutdoorFlag(const GameRoom* room) { return DrlgRoomOutdoorFlag(DrlgOf(room)); }
