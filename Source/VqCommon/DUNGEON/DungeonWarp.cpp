// Warps seen from the act: the room-tile unit a player arrives at.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"

// The generator names the room behind the warp and the id of the warp leading back; the arrival
// tile is the room-tile unit there with that id.
Unit* DungeonGetWarpArrivalTile(GameRoom* room, i32 warpId, const LvlWarpRecord** backWarp) {
  if (!room || !room->ptDrlgRoom) ERROR_HALT(__LINE__);
  i32 backId = -1;
  const LvlWarpRecord* back = nullptr;
  GameRoom* destination = DrlgGetWarpDestination(room->ptDrlgRoom, warpId, &backId, &back);
  if (!destination) ERROR_HALT(__LINE__);
  // Optional, and written before the search, so the caller has the record even when no tile is
  // found and null is returned.
  if (backWarp) *backWarp = back;
  for (Unit* unit = destination->ptUnitFirst; unit; unit = unit->ptRoomNext)
    if (unit->eType == UNIT_ROOMTILE && unit->dwClassId == backId) return unit;
  return nullptr;
}

Unit* DungeonGetWarpDestination(GameRoom* room, i32 warpId, const LvlWarpRecord** backWarp) {
  return DungeonGetWarpArrivalTile(room, warpId, backWarp);
}
