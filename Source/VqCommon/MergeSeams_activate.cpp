// Temporary stand-ins for functions other branches build; deleted at merge.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/Drlg.h"

namespace {

// Builders by level id, null where none is set. The pointers are borrowed, so a builder must
// outlive its entry.
const DrlgLevelBuilder* gSeamOverrides[1024] = {};

// The far edges are excluded: a room at 10 with width 8 holds 10 to 17, so adjoining rooms share
// no tile.
bool RoomHolds(const DrlgRoom* r, i32 x, i32 y) {
  return x >= r->nTileX && x < r->nTileX + r->nTileWidth && y >= r->nTileY && y < r->nTileY + r->nTileHeight;
}

// Tiles between two spans on one axis, 0 when they touch and negative when they overlap: a at 20
// and b at 8 with width 8 give 4.
i32 Gap(i32 a, i32 aw, i32 b, i32 bw) { return a >= b ? a - bw - b : b - aw - a; }

}  // namespace

// seam: built by genroom
DrlgRoom* DrlgRoomCreate(DrlgLevel* level, i32 kind) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  auto* room = static_cast<DrlgRoom*>(MEM_POOL_ALLOC(level->ptDrlg->ptMemPool, sizeof(DrlgRoom)));
  if (!room) ERROR_HALT(__LINE__);
  std::memset(room, 0, sizeof(*room));
  room->nKind = kind;
  room->ptDrlgLevel = level;
  room->bStatus = DRLG_STATUS_NONE;
  // Each room steps the level's seed, so a room's own seed depends on how many were created before
  // it; reordering creation changes the rooms.
  SeedStep(&level->tSeed);
  SeedInit(&room->tSeed, SeedGetLow(&level->tSeed));
  SeedStep(&room->tSeed);
  room->dwSeedStamp = SeedGetLow(&room->tSeed);
  if (level->dwFlags & DRLGLEVEL_CLIENT) room->dwFlags |= DRLGROOM_KEEP_PRESET_UNITS;
  return room;
}

// seam: built by genroom
void DrlgRoomBuildLinks(PoolSystem* pool, DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel) ERROR_HALT(__LINE__);
  DrlgRoom* buffer[64];
  i32 n = 0;
  // Rooms up to 5 tiles apart on both axes count as near, at most 64 of them. A room already in
  // the level's list finds itself too.
  for (DrlgRoom* r = room->ptDrlgLevel->ptRoomFirst; r && n < 64; r = r->ptNext)
    if (Gap(room->nTileX, room->nTileWidth, r->nTileX, r->nTileWidth) < 6 &&
        Gap(room->nTileY, room->nTileHeight, r->nTileY, r->nTileHeight) < 6)
      buffer[n++] = r;
  if (room->ppNearby) MEM_POOL_FREE(pool, room->ppNearby);
  // One slot is allocated even for an empty list, because DrlgActivateRoom takes a null ppNearby
  // to mean the links are not built.
  room->ppNearby = static_cast<DrlgRoom**>(MEM_POOL_ALLOC(pool, static_cast<u32>(n > 0 ? n : 1) * sizeof(DrlgRoom*)));
  std::memcpy(room->ppNearby, buffer, static_cast<size_t>(n) * sizeof(DrlgRoom*));
  room->nNearby = n;
}

// seam: built by frame
void DrlgSetLevelBuilderOverride(i32 levelId, const DrlgLevelBuilder* builder) {
  if (levelId < 0 || levelId >= 1024) ERROR_HALT(__LINE__);
  gSeamOverrides[levelId] = builder;
}

// seam: built by frame
void DrlgBuildLevel(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  // Seeding from the base and the id lets a released level start again from the same seed.
  SeedInit(&level->tSeed, level->ptDrlg->dwLevelSeedBase + static_cast<u32>(level->eLevelId));
  if (level->eLevelId >= 0 && level->eLevelId < 1024)
    if (const DrlgLevelBuilder* b = gSeamOverrides[level->eLevelId]; b && b->pfnBuild) b->pfnBuild(level);
}

// seam: built by frame
i32 DrlgFindLevelAtTile(const Drlg* drlg, i32 tileX, i32 tileY) {
  if (!drlg) ERROR_HALT(__LINE__);
  for (const DrlgLevel* l = drlg->ptLevelFirst; l; l = l->ptNext)
    if (tileX >= l->nTileX && tileX < l->nTileX + l->nTileWidth && tileY >= l->nTileY &&
        tileY < l->nTileY + l->nTileHeight)
      return l->eLevelId;
  return 0;
}

// seam: built by frame
DrlgRoom* DrlgGetRoomAtTile(i32 tileX, i32 tileY, Drlg* drlg, DrlgRoom* hint, DrlgLevel* level) {
  if (hint) {
    if (RoomHolds(hint, tileX, tileY)) return hint;
    for (i32 i = 0; i < hint->nNearby; ++i)
      if (hint->ppNearby[i] && RoomHolds(hint->ppNearby[i], tileX, tileY)) return hint->ppNearby[i];
  }
  if (!level) level = DrlgGetLevel(drlg, DrlgFindLevelAtTile(drlg, tileX, tileY));
  // No rooms means not built yet, so a mere lookup can build the level.
  if (!level->ptRoomFirst) DrlgBuildLevel(level);
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    if (RoomHolds(r, tileX, tileY)) return r;
  return nullptr;
}

// seam: built by frame
void DrlgReleaseIdleLevels(Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  PoolSystem* pool = drlg->ptMemPool;
  for (DrlgLevel* level = drlg->ptLevelFirst; level; level = level->ptNext) {
    if (!level->ptRoomFirst || level->nPlayers != 0) continue;
    // Counts down once per call while the level has rooms and no players. After a busy finding,
    // ten calls bring 10 to 0 and the eleventh checks the rooms again.
    if (level->nReleaseDelay != 0) {
      --level->nReleaseDelay;
      continue;
    }
    bool busy = false;
    for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
      if (r->bStatus < DRLG_STATUS_NONE || (r->dwFlags & DRLGROOM_TILES_BUILT)) busy = true;
    if (busy) {
      level->nReleaseDelay = 10;
      continue;
    }
    for (DrlgRoom* r = level->ptRoomFirst; r;) {
      // The link is read before the room that holds it is freed.
      DrlgRoom* next = r->ptNext;
      if (r->ppNearby) MEM_POOL_FREE(pool, r->ppNearby);
      DrlgRoomFreeTiles(r);
      MEM_POOL_FREE(pool, r);
      r = next;
    }
    // An empty list marks the level as unbuilt, so the next DrlgGetRoomAtTile builds it again.
    level->ptRoomFirst = nullptr;
    level->nRooms = 0;
    if (level->eLevelId >= 0 && level->eLevelId < 1024)
      if (const DrlgLevelBuilder* b = gSeamOverrides[level->eLevelId]; b && b->pfnFree) b->pfnFree(level, 0);
  }
}
