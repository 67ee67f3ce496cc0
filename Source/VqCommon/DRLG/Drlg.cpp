#include "VqCommon/DRLG/Drlg.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

namespace {

// The act's floor tiles, preloaded once per generator (acts 0..2).
const char* const kActTileFiles[] = {"Tiles\\Act1\\Town\\Floor.zi1", "Tiles\\Act2\\Town\\Ground.zi1",
                                     "Tiles\\ACT3\\Vazavi\\sets.zi1"};

void* PoolAllocZero(PoolSystem* pool, u32 size) {
  void* block = MEM_POOL_ALLOC(pool, size);
  if (!block) ERROR_HALT(__LINE__);
  std::memset(block, 0, size);
  return block;
}

u32 Roll(SeedRecord* seed) {
  SeedStep(seed);
  return SeedGetLow(seed);
}

void PreloadActTiles(Drlg* drlg) {
  if (drlg->bActNo > 2) return;
  char path[260];
  std::snprintf(path, sizeof(path), "%s\\%s", "DATA\\GLOBAL", kActTileFiles[drlg->bActNo]);
  if (!VqCMPTileFileLoad(&drlg->tActTiles, path)) LogPrintf("Act tile file %s cannot be loaded", path);
}

// The act-layout step of each act; the layouts come with their levels.
void RunActLayout(Drlg*) {}

void FreeRoom(PoolSystem* pool, DrlgRoom* room) {
  if (room->ppNearby) MEM_POOL_FREE(pool, room->ppNearby);
  if (DrlgTiles* t = room->ptTiles) {
    if (t->ptWalls) MEM_POOL_FREE(pool, t->ptWalls);
    if (t->ptFloorTiles) MEM_POOL_FREE(pool, t->ptFloorTiles);
    if (t->ptRoofTiles) MEM_POOL_FREE(pool, t->ptRoofTiles);
    MEM_POOL_FREE(pool, t);
  }
  MEM_POOL_FREE(pool, room);
}

}  // namespace

void DrlgInitStatusLists(Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  for (i32 s = 0; s < DRLG_STATUS_LISTS; ++s) {
    DrlgStatusList* list = &drlg->tStatusLists[s];
    list->bStatus = static_cast<u8>(s);
    list->ptStatusNext = list;
    list->ptStatusPrev = list;
  }
}

Drlg* DrlgCreate(WorldAct* act, u8 actNo, void* presetArchive, u32 actSeed, i32 townLevelId, u32 client,
                 void* owner, u8 difficulty, DrlgAutomapRoomCallback automapRoom,
                 DrlgAutomapTownCallback automapTown) {
  if (!act || actNo >= 5) ERROR_HALT(__LINE__);
  PoolSystem* pool = act->ptMemPool;
  auto* drlg = static_cast<Drlg*>(PoolAllocZero(pool, sizeof(Drlg)));
  drlg->hPresetArchive = presetArchive;
  drlg->ptMemPool = pool;
  drlg->bActNo = actNo;
  drlg->ptAct = act;

  SeedInit(&drlg->tSeed, actSeed);
  drlg->dwLevelSeedBase = Roll(&drlg->tSeed);

  drlg->dwActSeed = actSeed;
  drlg->dwClientFlags = client ? 1u : 0u;
  drlg->pOwner = owner;
  drlg->bDifficulty = difficulty;
  drlg->pfnAutomapRoom = automapRoom;
  drlg->pfnAutomapTown = automapTown;

  if (actNo == 1) {
    u32 first = 0, second = 0;
    do {
      first = Roll(&drlg->tSeed) % 7;
      second = Roll(&drlg->tSeed) % 7;
    } while (first == second);
    drlg->eTombLevelId = 66 + static_cast<i32>(first);
    drlg->eTombLevelId2 = 66 + static_cast<i32>(second);
  } else if (actNo == 2) {
    drlg->dwCoinFlip = Roll(&drlg->tSeed) & 1;
  }

  PreloadActTiles(drlg);
  DrlgInitStatusLists(drlg);
  RunActLayout(drlg);
  // The town is built here once the level builders exist.
  (void)townLevelId;
  return drlg;
}

void DrlgFree(Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  PoolSystem* pool = drlg->ptMemPool;
  for (DrlgLevel* level = drlg->ptLevelFirst; level;) {
    DrlgLevel* next = level->ptNext;
    for (DrlgRoom* room = level->ptRoomFirst; room;) {
      DrlgRoom* after = room->ptNext;
      FreeRoom(pool, room);
      room = after;
    }
    if (level->pnSavedRoomStates) MEM_POOL_FREE(pool, level->pnSavedRoomStates);
    MEM_POOL_FREE(pool, level);
    level = next;
  }
  for (DrlgVisInfo* vis = drlg->ptVisInfoList; vis;) {
    DrlgVisInfo* next = vis->ptNext;
    MEM_POOL_FREE(pool, vis);
    vis = next;
  }
  // The tile files stay registered for the next act; only the set goes.
  MEM_POOL_FREE(pool, drlg);
}

u32 DrlgTestClient(const Drlg* drlg) {
  if (!drlg) ERROR_HALT(__LINE__);
  return drlg->dwClientFlags & 1;
}

i32 DrlgGetTombLevelId(const Drlg* drlg) { return drlg ? drlg->eTombLevelId : 0; }

u32 DrlgInitFillerTile(Drlg* drlg, u32 main, u32 sub, DrlgTile* entry) {
  if (!drlg || !entry) ERROR_HALT(__LINE__);
  TileHandle* tile = nullptr;
  if (VqCMPTileFind(&drlg->tActTiles, 0, main, sub, &tile, 1) == 0 || !tile) return 0;
  std::memset(entry, 0, sizeof(*entry));
  entry->ptTile = tile;
  entry->nOrientation = 0;
  return 1;
}

DrlgLevel* DrlgAllocLevel(Drlg* drlg, i32 levelId) {
  if (!drlg) ERROR_HALT(__LINE__);
  auto* level = static_cast<DrlgLevel*>(PoolAllocZero(drlg->ptMemPool, sizeof(DrlgLevel)));
  level->ptDrlg = drlg;
  level->eLevelId = levelId;
  if (DrlgTestClient(drlg)) level->dwFlags |= DRLGLEVEL_CLIENT;
  SeedInit(&level->tSeed, drlg->dwLevelSeedBase + static_cast<u32>(levelId));
  level->ptNext = drlg->ptLevelFirst;
  drlg->ptLevelFirst = level;
  return level;
}

DrlgLevel* DrlgFindLevel(const Drlg* drlg, i32 levelId) {
  if (!drlg) ERROR_HALT(__LINE__);
  for (DrlgLevel* level = drlg->ptLevelFirst; level; level = level->ptNext)
    if (level->eLevelId == levelId) return level;
  return nullptr;
}

DrlgLevel* DrlgGetLevel(Drlg* drlg, i32 levelId) {
  DrlgLevel* level = DrlgFindLevel(drlg, levelId);
  return level ? level : DrlgAllocLevel(drlg, levelId);
}

i32 DrlgCountLevelRooms(Drlg* drlg, i32 levelId) {
  i32 count = 0;
  for (const DrlgRoom* room = DrlgGetLevel(drlg, levelId)->ptRoomFirst; room; room = room->ptNext)
    if (!(room->dwFlags & DRLGROOM_UNPOPULATED)) ++count;
  return count;
}
