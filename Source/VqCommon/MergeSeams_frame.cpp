// Temporary stand-ins for what other branches build; removed at merge.
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"

// seam: built by activate
GameRoom* DrlgActivateRoom(DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel || !room->ptDrlgLevel->ptDrlg) ERROR_HALT(__LINE__);
  if (!room->ppNearby) DrlgRoomBuildLinks(room->ptDrlgLevel->ptDrlg->ptMemPool, room);
  return room->ptGameRoom ? room->ptGameRoom : DrlgRoomCreateGameRoom(room);
}

// seam: built by activate
void DrlgRoomReleaseTiles(DrlgRoom* room, u32 keep) {
  if (!room) ERROR_HALT(__LINE__);
  if (keep) room->dwFlags |= DRLGROOM_TILES_DROPPED;
  room->dwFlags &= ~DRLGROOM_TILES_BUILT;
}

// seam: built by activate
void DrlgRoomFreeTiles(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  DrlgTiles* t = room->ptTiles;
  if (!t) return;
  PoolSystem* pool = room->ptDrlgLevel->ptDrlg->ptMemPool;
  if (t->ptWalls) MEM_POOL_FREE(pool, t->ptWalls);
  if (t->ptFloorTiles) MEM_POOL_FREE(pool, t->ptFloorTiles);
  if (t->ptRoofTiles) MEM_POOL_FREE(pool, t->ptRoofTiles);
  MEM_POOL_FREE(pool, t);
  room->ptTiles = nullptr;
}
