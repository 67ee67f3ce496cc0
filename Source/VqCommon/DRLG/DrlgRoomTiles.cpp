/*
 * Loads, builds and releases what a generator room needs for its tiles. Work that differs by room
 * kind goes through a table of callbacks filled by DrlgRoomSetKindSteps, and a kind without a
 * callback skips that step. Flags in the room record what has been done, so preset units are
 * placed once and a release frees tiles only after a build. Memory for the tile record comes from
 * the generator's pool, reached through the room's level.
 */
#include "VqCommon/DRLG/DrlgRoomTiles.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/RoomAnim.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

namespace {

// Every room loads these after the files of its level type.
const char* const kGlobalTileFiles[] = {"Tiles\\Act1\\Outdoors\\Blank.zi1", "Tiles\\Act1\\Barracks\\InvisWal.zi1",
                                        "Tiles\\Act1\\Barracks\\Warp.zi1"};

// One table for all rooms of all generators; an entry that was never set holds null callbacks.
DrlgRoomKindSteps gKindSteps[DRLGROOM_KINDS] = {};

// Null for a kind out of range, so callers test the pointer before the callback.
const DrlgRoomKindSteps* StepsOf(const DrlgRoom* room) {
  if (room->nKind < 0 || room->nKind >= DRLGROOM_KINDS) return nullptr;
  return &gKindSteps[room->nKind];
}

Drlg* RoomDrlg(const DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel || !room->ptDrlgLevel->ptDrlg) ERROR_HALT(__LINE__);
  return room->ptDrlgLevel->ptDrlg;
}

// A file that fails to load is logged and skipped; the room is still flagged as loaded.
void LoadFile(DrlgRoom* room, const char* path) {
  if (!VqCMPTileFileLoad(&room->tTileFiles, path)) LogPrintf("Room tile file %s cannot be loaded", path);
}

}  // namespace

void DrlgRoomSetKindSteps(i32 kind, const DrlgRoomKindSteps* steps) {
  if (kind < 0 || kind >= DRLGROOM_KINDS) ERROR_HALT(__LINE__);
  // The steps are copied, so the caller's struct need not outlive the call. Null clears the entry.
  gKindSteps[kind] = steps ? *steps : DrlgRoomKindSteps{};
}

void DrlgRoomLoadTileFiles(DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel) ERROR_HALT(__LINE__);
  i32 count = 0;
  const LvlTypesRecord* rows = DataTablesGetLvlTypesRows(&count);
  const i32 type = room->ptDrlgLevel->nLevelType;
  // Without table rows or with a type out of range, just the level's files are skipped; the global
  // ones still load.
  if (room->dwTileFileMask && rows && type >= 0 && type < count) {
    for (i32 k = 0; k < NUM_LVLTYPE_FILES; ++k) {
      // Bit k selects file k: a mask of 0x5 loads files 0 and 2.
      if (!(room->dwTileFileMask & (1u << k))) continue;
      const char* name = rows[type].szFile[k];
      // An empty name or "0" stands for an unused entry.
      if (name[0] == '\0' || std::strcmp(name, "0") == 0) continue;
      LoadFile(room, name);
    }
  }
  for (const char* file : kGlobalTileFiles) {
    char path[260];
    std::snprintf(path, sizeof(path), "%s\\%s", "DATA\\GLOBAL", file);
    LoadFile(room, path);
  }
  room->dwFlags |= DRLGROOM_TILE_FILES_LOADED;
}

void DrlgRoomPlacePresetUnits(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  if (room->dwFlags & DRLGROOM_PRESET_UNITS_PLACED) return;
  if (const DrlgRoomKindSteps* steps = StepsOf(room); steps && steps->pfnPlacePresetUnits)
    steps->pfnPlacePresetUnits(room);
  // Set even when the kind has no callback, so a later call returns at once and cannot place units
  // twice.
  room->dwFlags |= DRLGROOM_PRESET_UNITS_PLACED;
}

void DrlgRoomAllocTiles(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  // A second call keeps the existing record and what it holds.
  if (room->ptTiles) return;
  auto* tiles = static_cast<DrlgTiles*>(MEM_POOL_ALLOC(RoomDrlg(room)->ptMemPool, sizeof(DrlgTiles)));
  if (!tiles) ERROR_HALT(__LINE__);
  // DrlgRoomFreeTiles tests these pointers, so they must be null until a builder sets them.
  std::memset(tiles, 0, sizeof(*tiles));
  room->ptTiles = tiles;
}

void DrlgRoomPrepareTiles(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  // The same seed at every build gives the same variants and units.
  SeedInit(&room->tSeed, room->dwSeedStamp);
  if (const DrlgRoomKindSteps* steps = StepsOf(room); steps && steps->pfnPrepareTiles) steps->pfnPrepareTiles(room);
}

void DrlgRoomBuildTiles(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  if (const DrlgRoomKindSteps* steps = StepsOf(room); steps && steps->pfnBuildTiles) steps->pfnBuildTiles(room);
  // DrlgRoomReleaseTiles frees the tiles only if this flag is set.
  room->dwFlags |= DRLGROOM_TILES_BUILT;
}

void DrlgRoomReleaseTiles(DrlgRoom* room, u32 keep) {
  if (!room) ERROR_HALT(__LINE__);
  Drlg* drlg = RoomDrlg(room);
  // With keep set, the game room is not removed from the act; the room just drops its pointer to
  // it.
  if (!keep && room->ptGameRoom) {
    GameRoom* gameRoom = room->ptGameRoom;
    // The act takes the game room out of its lists and resets ours.
    DungeonRemoveRoom(drlg->ptAct, gameRoom);
  }
  room->ptGameRoom = nullptr;
  DrlgRoomFreeLogic(room);
  // The game room pointer and the logic go in any case; the rest runs once per build, which also
  // keeps nRoomsReleased from counting a room twice.
  if (!(room->dwFlags & DRLGROOM_TILES_BUILT)) return;
  room->dwFlags &= ~static_cast<u32>(DRLGROOM_TILES_BUILT);
  ++drlg->nRoomsReleased;
  DrlgRoomFreeTiles(room);
  if (const DrlgRoomKindSteps* steps = StepsOf(room); steps && steps->pfnReleaseGrids) steps->pfnReleaseGrids(room);
  // The warp links outlive the tiles, so their lists are cleared before DrlgRoomShowLitWarpTiles
  // or its counterpart could write to freed tiles.
  DrlgRoomClearWarpTileLists(room);
  if (keep) room->dwFlags |= DRLGROOM_TILES_DROPPED;
}

void DrlgRoomFreeTiles(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  DrlgTiles* tiles = room->ptTiles;
  if (!tiles) return;
  PoolSystem* pool = RoomDrlg(room)->ptMemPool;
  if (tiles->ptWalls) MEM_POOL_FREE(pool, tiles->ptWalls);
  if (tiles->ptFloorTiles) MEM_POOL_FREE(pool, tiles->ptFloorTiles);
  if (tiles->ptRoofTiles) MEM_POOL_FREE(pool, tiles->ptRoofTiles);
  // Groups are separate blocks, so each next pointer is read before its group is freed.
  for (DrlgTileGroup* group = tiles->ptGroups; group;) {
    DrlgTileGroup* next = group->ptNext;
    MEM_POOL_FREE(pool, group);
    group = next;
  }
  AnimFreeRoom(room);
  MEM_POOL_FREE(pool, tiles);
  // Cleared so that DrlgRoomAllocTiles makes a new record and a second release does nothing here.
  room->ptTiles = nullptr;
}

// Frees nothing and keeps the links themselves, so the warps still lead to their rooms.
void DrlgRoomClearWarpTileLists(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  for (DrlgWarpLink* link = room->ptWarpLinks; link; link = link->ptNext) {
    link->ptLitTiles = nullptr;
    link->ptUnlitTiles = nullptr;
  }
}
