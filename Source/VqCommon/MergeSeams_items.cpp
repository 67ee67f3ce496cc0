// Temporary definitions of world calls that other branches build; the
// integrator removes this file when they are merged.
#include <cstring>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

// seam: built by wact
void DungeonAddRoomPendingEntry(GameRoom* room, u32 unitType, u32 unitId) {
  if (!room) return;
  PoolSystem* pool = room->ptOwnerAct ? room->ptOwnerAct->ptMemPool : nullptr;
  auto* e = static_cast<RoomPendingEntry*>(MemPoolAlloc(pool, sizeof(RoomPendingEntry), __FILE__, __LINE__));
  e->dwUnitType = unitType;
  e->dwUnitId = unitId;
  e->ptNext = room->ptPendingEntries;
  room->ptPendingEntries = e;
  if (room->ptOwnerAct) room->ptOwnerAct->bPendingEntries = 1;
}

// seam: built by wcol
void CollisionClearRect(GameRoom*, i32, i32, i32, i32, u16) {}

// seam: built by wpos
void UnitRemoveFromWorld(Unit* unit) {
  auto* path = unit && unit->eType >= UNIT_OBJECT && unit->eType != UNIT_MISSILE
                   ? static_cast<StaticPath*>(unit->hPath)
                   : nullptr;
  if (!path || !path->pRoom) return;
  for (Unit** link = &path->pRoom->ptUnitFirst; *link; link = &(*link)->ptRoomNext)
    if (*link == unit) {
      *link = unit->ptRoomNext;
      break;
    }
  unit->ptRoomNext = nullptr;
  path->pRoom = nullptr;
}
