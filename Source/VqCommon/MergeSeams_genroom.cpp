// Stand-ins for what other branches build; removed when they are merged.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DRLG/DrlgRoomTiles.h"

// seam: built by activate
GameRoom* DrlgActivateRoom(DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel || !room->ptDrlgLevel->ptDrlg) ERROR_HALT(__LINE__);
  if (!room->ppNearby) DrlgRoomBuildLinks(room->ptDrlgLevel->ptDrlg->ptMemPool, room);
  // The result is read back from the room, so the creating call has to store it there. A room that
  // already has one keeps it.
  if (!room->ptGameRoom) DrlgRoomCreateGameRoom(room);
  return room->ptGameRoom;
}

// seam: built by activate
void DrlgRoomReleaseTiles(DrlgRoom* room, u32 keep) {
  if (!room) ERROR_HALT(__LINE__);
  if (keep) room->dwFlags |= DRLGROOM_TILES_DROPPED;
  // The built flag goes whatever keep says; the tile memory stays until DrlgRoomFreeTiles.
  room->dwFlags &= ~DRLGROOM_TILES_BUILT;
}

// seam: built by activate
void DrlgRoomFreeTiles(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  DrlgTiles* t = room->ptTiles;
  if (!t) return;
  PoolSystem* pool = room->ptDrlgLevel && room->ptDrlgLevel->ptDrlg ? room->ptDrlgLevel->ptDrlg->ptMemPool : nullptr;
  // The arrays go before the record that points at them.
  if (t->ptWalls) MEM_POOL_FREE(pool, t->ptWalls);
  if (t->ptFloorTiles) MEM_POOL_FREE(pool, t->ptFloorTiles);
  if (t->ptRoofTiles) MEM_POOL_FREE(pool, t->ptRoofTiles);
  MEM_POOL_FREE(pool, t);
  // Makes a second call return early instead of freeing twice.
  room->ptTiles = nullptr;
}

// seam: built by frame
void DrlgBuildLevel(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  SeedInit(&level->tSeed, level->ptDrlg->dwLevelSeedBase + static_cast<u32>(level->eLevelId));
}

// seam: built by frame
DrlgRoom* DrlgGetRoomAtTile(i32 tileX, i32 tileY, Drlg* drlg, DrlgRoom* hint, DrlgLevel* level) {
  (void)hint;
  (void)drlg;
  if (!level) return nullptr;
  if (!level->ptRoomFirst) DrlgBuildLevel(level);
  // DrlgBuildLevel above only seeds the level and adds no room, so the list can still be empty
  // here and the answer is then null.
  return level->ptRoomFirst ? DrlgLevelFindRoomAtTile(level, tileX, tileY) : nullptr;
}

// seam: built by frame
void DrlgLevelAddEntryPoint(DrlgLevel* level, i32 x, i32 y, i32 kind) {
  if (!level) ERROR_HALT(__LINE__);
  // The entry array is filled up to 32; a further point is dropped without an error.
  if (level->nEntries >= 32) return;
  level->tEntries[level->nEntries++] = DrlgEntryPoint{x, y, kind};
}
