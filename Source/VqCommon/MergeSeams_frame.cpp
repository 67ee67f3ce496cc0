// Temporary stand-ins for what other branches build; removed at merge.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"

// seam: built by genroom
void DrlgRoomFreeWarpLinks(PoolSystem* pool, DrlgRoom* room) {
  for (DrlgWarpLink* link = room->ptWarpLinks; link;) {
    DrlgWarpLink* next = link->ptNext;
    MEM_POOL_FREE(pool, link);
    link = next;
  }
  room->ptWarpLinks = nullptr;
}

// seam: built by genroom
void DrlgRoomFree(DrlgRoom* room) {
  DrlgLevel* level = room->ptDrlgLevel;
  PoolSystem* pool = level->ptDrlg->ptMemPool;
  DrlgRoomFreeWarpLinks(pool, room);
  if (room->ppNearby) MEM_POOL_FREE(pool, room->ppNearby);
  for (DrlgRoomExit* exit = room->ptExits; exit;) {
    DrlgRoomExit* next = exit->ptNext;
    MEM_POOL_FREE(pool, exit);
    exit = next;
  }
  for (PresetUnit* unit = room->ptPresetUnits; unit;) {
    PresetUnit* next = unit->ptNext;
    MEM_POOL_FREE(pool, unit);
    unit = next;
  }
  for (DrlgRoom** link = &level->ptRoomFirst; *link; link = &(*link)->ptNext)
    if (*link == room) {
      *link = room->ptNext;
      --level->nRooms;
      break;
    }
  if (DrlgTiles* t = room->ptTiles) {
    if (t->ptWalls) MEM_POOL_FREE(pool, t->ptWalls);
    if (t->ptFloorTiles) MEM_POOL_FREE(pool, t->ptFloorTiles);
    if (t->ptRoofTiles) MEM_POOL_FREE(pool, t->ptRoofTiles);
    MEM_POOL_FREE(pool, t);
  }
  MEM_POOL_FREE(pool, room);
}

// seam: built by activate
GameRoom* DrlgActivateRoom(DrlgRoom* room) {
  return room->ptGameRoom ? room->ptGameRoom : DrlgRoomCreateGameRoom(room);
}
