// Temporary definitions of world calls other branches build; removed at merge.
#include "VqGame/MergeSeams_srv.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"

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

// seam: built by wpos (unit position)
i32 UnitGetX(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  const auto* p = static_cast<const StaticPath*>(unit->hPath);
  return p ? p->nX : 0;
}

// seam: built by wpos (unit position)
i32 UnitGetY(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  const auto* p = static_cast<const StaticPath*>(unit->hPath);
  return p ? p->nY : 0;
}
