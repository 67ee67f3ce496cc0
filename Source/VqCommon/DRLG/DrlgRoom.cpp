/*
 * Creates and frees generator rooms, answers geometry questions about them and hands their tiles,
 * seed and coordinates to the dungeon code as a game room. A room is made by DrlgRoomCreate,
 * placed on its level's list by a separate DrlgLevelAddRoom, and taken off again by DrlgRoomFree.
 * What differs between room kinds goes through one table of callbacks shared by the whole process,
 * which has to be filled before rooms of kinds 1 and 2 are created. Most functions halt on a null
 * room or a broken link to the level.
 */
#include "VqCommon/DRLG/DrlgRoom.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoomLocal.h"
#include "VqCommon/DRLG/RoomLogic.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

namespace {

DrlgRoomKindData gKindData[3];  // kinds 1 and 2 have kind data

// Non-null for kinds 1 and 2 even before registration; the callbacks are then null, so callers
// test each one before use.
const DrlgRoomKindData* KindDataOf(i32 kind) { return kind == 1 || kind == 2 ? &gKindData[kind] : nullptr; }

const LevelDefsRecord* LevelDefsOf(const DrlgRoom* room) {
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(DrlgRoomGetLevelId(room));
  if (!defs) ERROR_HALT(__LINE__);
  return defs;
}

}  // namespace

PoolSystem* DrlgRoomPool(const DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel || !room->ptDrlgLevel->ptDrlg) ERROR_HALT(__LINE__);
  return room->ptDrlgLevel->ptDrlg->ptMemPool;
}


// ---- creation and freeing -------------------------------------------------------------

void DrlgRoomSetKindData(i32 kind, const DrlgRoomKindData* data) {
  if (kind != 1 && kind != 2) ERROR_HALT(__LINE__);
  // The callbacks are copied, so the caller's struct need not outlive the call; null resets the
  // kind to no callbacks.
  gKindData[kind] = data ? *data : DrlgRoomKindData{};
}

// The new room is not on the level's list yet and has no rectangle; DrlgLevelAddRoom links it.
DrlgRoom* DrlgRoomCreate(DrlgLevel* level, i32 kind) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  auto* room = static_cast<DrlgRoom*>(MEM_POOL_ALLOC_ZERO(level->ptDrlg->ptMemPool, sizeof(DrlgRoom)));
  room->nKind = kind;
  room->ptDrlgLevel = level;
  room->bStatus = DRLG_STATUS_NONE;

  // Rooms draw from the level seed in creation order, so a rebuilt level
  // gives every room the seed it had before.
  SeedStep(&level->tSeed);
  SeedInit(&room->tSeed, SeedGetLow(&level->tSeed));
  SeedStep(&room->tSeed);
  // The stamp keeps the seed's low part as it stands at creation, while tSeed moves on with each
  // game room made.
  room->dwSeedStamp = SeedGetLow(&room->tSeed);

  if (level->dwFlags & DRLGLEVEL_CLIENT) room->dwFlags |= DRLGROOM_KEEP_PRESET_UNITS;
  // Runs last, so the callback sees the kind, level, seed and flags already set.
  if (const DrlgRoomKindData* data = KindDataOf(kind); data && data->pfnAlloc) data->pfnAlloc(room);
  return room;
}

void DrlgRoomFree(DrlgRoom* room) {
  // Fetched first, because the pool is reached through the room's own level pointer.
  PoolSystem* pool = DrlgRoomPool(room);
  DrlgRoomFreeWarpLinks(pool, room);
  if (room->ppNearby) MEM_POOL_FREE(pool, room->ppNearby);
  room->ppNearby = nullptr;
  room->nNearby = 0;

  if (room->pKindData) {
    const DrlgRoomKindData* data = KindDataOf(room->nKind);
    // A registered callback takes over freeing the kind data; otherwise it is returned as a single
    // pool block.
    if (data && data->pfnFree)
      data->pfnFree(room);
    else
      MEM_POOL_FREE(pool, room->pKindData);
    room->pKindData = nullptr;
  }

  for (PresetUnit* unit = room->ptPresetUnits; unit;) {
    PresetUnit* next = unit->ptNext;
    MEM_POOL_FREE(pool, unit);
    unit = next;
  }
  room->ptPresetUnits = nullptr;

  // Room exits go both ways: the other room must not keep a pointer here.
  for (;;) {
    // The search restarts at the head each time, since unlinking changes the list. The loop ends
    // only because DrlgRoomUnlink removes the exit from this room.
    DrlgRoomExit* exit = room->ptExits;
    while (exit && exit->nKind != DRLGEXIT_ROOM) exit = exit->ptNext;
    if (!exit) break;
    DrlgRoomUnlink(pool, room, static_cast<DrlgRoom*>(exit->ptOther));
  }
  // What remains are exits of other kinds, which need no unlinking on the far side.
  DrlgFreeExitList(pool, room->ptExits);
  room->ptExits = nullptr;

  DrlgLevel* level = room->ptDrlgLevel;
  // Walking the links rather than the rooms lets the first room be removed like any other. A room
  // that was never added is not found, and nRooms stays unchanged.
  for (DrlgRoom** link = &level->ptRoomFirst; *link; link = &(*link)->ptNext) {
    if (*link != room) continue;
    *link = room->ptNext;
    --level->nRooms;
    break;
  }

  DrlgRoomFreeTiles(room);
  DrlgRoomFreeLogic(room);
  MEM_POOL_FREE(pool, room);
}

DrlgRect DrlgRoomGetRect(const DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return DrlgRect{room->nTileX, room->nTileY, room->nTileWidth, room->nTileHeight};
}

DrlgRect DrlgLevelGetRect(const DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  return DrlgRect{level->nTileX, level->nTileY, level->nTileWidth, level->nTileHeight};
}

DrlgRect DrlgExitGetOtherRect(const DrlgRoomExit* exit) {
  if (!exit || !exit->ptOther) ERROR_HALT(__LINE__);
  // ptOther is untyped; nKind alone decides whether it is read as a room or as a level.
  return exit->nKind == DRLGEXIT_ROOM ? DrlgRoomGetRect(static_cast<const DrlgRoom*>(exit->ptOther))
                                      : DrlgLevelGetRect(static_cast<const DrlgLevel*>(exit->ptOther));
}

void DrlgLevelAddRoom(DrlgLevel* level, DrlgRoom* room) {
  if (!level || !room) ERROR_HALT(__LINE__);
  // New rooms go to the front, so list walks meet the latest first. The room must not be on a list
  // already: adding the first room again would make it its own successor.
  room->ptNext = level->ptRoomFirst;
  level->ptRoomFirst = room;
  ++level->nRooms;
}

// ---- rectangles -------------------------------------------------------------------------

u32 DrlgRectGaps(const DrlgRect& a, const DrlgRect& b, i32 limit, i32* gapX, i32* gapY) {
  // The gap on an axis is the distance between facing edges: 0 when they touch, negative when the
  // spans overlap. With a at x 0, width 8, and b at x 10, gx is 10 - 8 - 0 = 2.
  const i32 gx = a.nX >= b.nX ? a.nX - b.nWidth - b.nX : b.nX - a.nWidth - a.nX;
  const i32 gy = a.nY >= b.nY ? a.nY - b.nHeight - b.nY : b.nY - a.nHeight - a.nY;
  if (gapX) *gapX = gx;
  if (gapY) *gapY = gy;
  // One axis with enough distance is sufficient. With limit 0, rectangles that merely touch count
  // as apart.
  return gx >= limit || gy >= limit ? 1u : 0u;
}

u32 DrlgRectsApart(const DrlgRect& a, const DrlgRect& b, i32 limit) {
  return DrlgRectGaps(a, b, limit, nullptr, nullptr);
}

u32 DrlgRectsTouch(const DrlgRect& a, const DrlgRect& b, i32 reach) {
  i32 gx = 0, gy = 0;
  DrlgRectGaps(a, b, 0, &gx, &gy);
  // Without reach, overlap and contact both count, even at a single corner.
  if (reach <= 0) return gx <= 0 && gy <= 0 ? 1u : 0u;
  // With a positive reach, one axis must meet edge to edge while the other may be up to reach
  // away. For gx 0 and gy 3, reach 3 gives 1 and reach 2 gives 0; rectangles overlapping on both
  // axes give 0.
  return (gx == 0 && gy <= reach) || (gy == 0 && gx <= reach) ? 1u : 0u;
}

u32 DrlgLevelIsRectFree(const DrlgLevel* level, const DrlgRoom* room, const DrlgRoom* except, i32 limit) {
  if (!level || !room) ERROR_HALT(__LINE__);
  const DrlgRect rect = DrlgRoomGetRect(room);
  for (const DrlgRoom* other = level->ptRoomFirst; other; other = other->ptNext) {
    // The room skips itself, so it may be tested before or after it joins the list.
    if (other == room || other == except) continue;
    if (!DrlgRectsApart(rect, DrlgRoomGetRect(other), limit)) return 0;
  }
  return 1;
}

u32 DrlgRectContains(const DrlgRect& rect, i32 x, i32 y) {
  // The far edges are excluded, so of two adjacent rectangles only one holds a tile on their
  // border: x 0 with width 8 covers 0 to 7.
  return x >= rect.nX && x < rect.nX + rect.nWidth && y >= rect.nY && y < rect.nY + rect.nHeight ? 1u : 0u;
}

u32 DrlgRectContainsInclusive(const DrlgRect& rect, i32 x, i32 y) {
  // Here the far edges count as well, so x 0 with width 8 also accepts 8.
  return x >= rect.nX && x <= rect.nX + rect.nWidth && y >= rect.nY && y <= rect.nY + rect.nHeight ? 1u : 0u;
}

u32 DrlgRectContainsGameSquare(const DrlgRect& rect, i32 gameX, i32 gameY) {
  // A tile spans 5 by 5 game squares: a one-tile rectangle at tile x 2 covers squares 10 to 14.
  const DrlgRect squares{rect.nX * 5, rect.nY * 5, rect.nWidth * 5, rect.nHeight * 5};
  return DrlgRectContains(squares, gameX, gameY);
}

// ---- preset units -----------------------------------------------------------------------

PresetUnit* DrlgRoomAddPresetUnit(DrlgRoom* room, PoolSystem* pool, i32 unitType, i32 classId, i32 mode, i32 x,
                                  i32 y) {
  // The pool must be the room's own when a room is given, because DrlgRoomFree returns the units
  // to that pool. Without a room the unit is left unlinked and the caller has to keep track of it.
  auto* unit = static_cast<PresetUnit*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(PresetUnit)));
  unit->nMode = mode;
  unit->nClassId = classId;
  unit->nX = x;
  unit->nY = y;
  unit->nUnitType = unitType;
  if (room) {
    unit->ptNext = room->ptPresetUnits;
    room->ptPresetUnits = unit;
  }
  return unit;
}

PresetUnit* DrlgRoomTakePresetUnits(DrlgRoom* room) {
  if (!room) return nullptr;
  // A client's rooms hand their units out at every activation; a server
  // spawns them once.
  if (room->dwFlags & DRLGROOM_KEEP_PRESET_UNITS) return room->ptPresetUnits;
  if (room->dwFlags & DRLGROOM_PRESET_UNITS_TAKEN) return nullptr;
  // The flag is set even when the list is empty, so units added after this call are not handed out
  // on a server. The list itself stays attached and still belongs to the room.
  room->dwFlags |= DRLGROOM_PRESET_UNITS_TAKEN;
  return room->ptPresetUnits;
}

// ---- game rooms -------------------------------------------------------------------------

i32 DrlgRoomGetNearbyCount(const DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return room->nNearby;
}

// Packs the existing game rooms of the nearby rooms to the front of out, which needs space for
// nNearby entries. With three nearby rooms and no game room on the second, out holds the first,
// the third and null, and the result is 2.
i32 DrlgRoomGetNearbyGameRooms(const DrlgRoom* room, GameRoom** out) {
  if (!room || !out) ERROR_HALT(__LINE__);
  i32 filled = 0;
  for (i32 i = 0; i < room->nNearby; ++i)
    if (room->ppNearby[i] && room->ppNearby[i]->ptGameRoom) out[filled++] = room->ppNearby[i]->ptGameRoom;
  for (i32 i = filled; i < room->nNearby; ++i) out[i] = nullptr;
  return filled;
}

GameRoom* DrlgRoomCreateGameRoom(DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel || !room->ptDrlgLevel->ptDrlg) ERROR_HALT(__LINE__);
  RoomCoords coords;
  coords.nTileX = room->nTileX;
  coords.nTileY = room->nTileY;
  coords.nSizeTileX = room->nTileWidth;
  coords.nSizeTileY = room->nTileHeight;
  coords.nGameX = coords.nTileX * 5;
  coords.nGameY = coords.nTileY * 5;
  coords.nSizeGameX = coords.nSizeTileX * 5;
  coords.nSizeGameY = coords.nSizeTileY * 5;

  RoomTileLists* lists = room->ptTiles ? &room->ptTiles->tLists : nullptr;
  // A room without walls and floors gets no game room. Returning before the seed step leaves the
  // seed as it was for a later try.
  if (!lists || (lists->tWalls.nCount == 0 && lists->tFloors.nCount == 0)) return nullptr;

  u32 flags = 0;
  if (room->dwFlags & DRLGROOM_KEEP_PRESET_UNITS)
    flags = ROOM_FLAG_CLIENT;
  else if (room->nResetValue & 1)
    flags = ROOM_FLAG_POPULATED;

  // Each creation moves the room seed on, so a game room made again receives the next value, not
  // the former one.
  SeedStep(&room->tSeed);
  const u32 seed = SeedGetLow(&room->tSeed);

  room->ptGameRoom = DungeonCreateRoom(room->ptDrlgLevel->ptDrlg->ptAct, room, &coords, lists, seed, flags);
  return room->ptGameRoom;
}

void DrlgRoomSetGameRoom(DrlgRoom* room, GameRoom* gameRoom) {
  if (!room) ERROR_HALT(__LINE__);
  room->ptGameRoom = gameRoom;
}

// Detaches the game room without freeing it and remembers the low bit of value for the next
// creation.
void DrlgRoomResetGameRoom(DrlgRoom* room, u32 release, u32 value) {
  if (!room) ERROR_HALT(__LINE__);
  room->ptGameRoom = nullptr;
  room->nResetValue = static_cast<i32>(value & 1);
  // The release argument is inverted on the way: 0 passes 1 to DrlgRoomReleaseTiles, anything else
  // passes 0.
  if (room->dwFlags & DRLGROOM_TILES_BUILT) DrlgRoomReleaseTiles(room, release == 0 ? 1u : 0u);
}

u8 DrlgGetRoomStatus(const DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return room->bStatus;
}

// ---- accessors --------------------------------------------------------------------------

i32 DrlgRoomGetLevelId(const DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel) ERROR_HALT(__LINE__);
  return room->ptDrlgLevel->eLevelId;
}

i32 DrlgRoomGetPopulateLevelId(const DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  // Level id 0 stands for a room that is not to be populated.
  return room->dwFlags & DRLGROOM_UNPOPULATED ? 0 : DrlgRoomGetLevelId(room);
}

// Returns the raw flag bit, not 1, and accepts null; DrlgRoomHasStartFlags gives 0 or 1 but halts
// on null.
u32 DrlgRoomGetStartFlags(const DrlgRoom* room) { return room ? room->dwFlags & DRLGROOM_START_CANDIDATE : 0u; }

u32 DrlgRoomHasStartFlags(const DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return room->dwFlags & DRLGROOM_START_CANDIDATE ? 1u : 0u;
}

u32 DrlgRoomIsOutdoors(const DrlgRoom* room) {
  if (!room) return 0;
  if (room->nKind == 1) return 1;
  // For kind 2 the result is the flag bit itself, so test it against zero rather than 1.
  if (room->nKind == 2) return room->dwFlags & DRLGROOM_OUTDOOR_PRESET;
  return 0;
}

u32 DrlgRoomOutdoorFlag(const DrlgRoom* room) {
  if (!room || room->nKind != 1 || !room->pKindData) return 0;
  const DrlgRoomKindData* data = KindDataOf(1);
  return data->pfnOutdoorFlag ? data->pfnOutdoorFlag(room) : 0u;
}

const char* DrlgRoomGetPresetName(const DrlgRoom* room) {
  if (room && room->nKind == 2 && room->pKindData) {
    const DrlgRoomKindData* data = KindDataOf(2);
    if (data->pfnPresetName)
      if (const char* name = data->pfnPresetName(room)) return name;
  }
  // Other kinds, missing kind data, an unregistered callback and a null name all end here, so
  // callers need no null check.
  return "None";
}

void DrlgRoomGetLight(const DrlgRoom* room, u8* intensity, u8* red, u8* green, u8* blue) {
  const LevelDefsRecord* defs = LevelDefsOf(room);
  if (intensity) *intensity = defs->nIntensity;
  if (red) *red = defs->nRed;
  if (green) *green = defs->nGreen;
  if (blue) *blue = defs->nBlue;
}

i32 DrlgRoomGetDrlgType(const DrlgRoom* room) { return LevelDefsOf(room)->nDrlgType; }

Drlg* DrlgRoomGetDrlg(const DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel || !room->ptDrlgLevel->ptDrlg) ERROR_HALT(__LINE__);
  return room->ptDrlgLevel->ptDrlg;
}

void DrlgLevelClearBuilderData(DrlgLevel* level, void* value) {
  if (!level) ERROR_HALT(__LINE__);
  // A non-null value leaves the pointer as it is. Nothing is freed here, so the builder data has
  // to be released elsewhere.
  if (!value) level->pBuilderData = nullptr;
}

DrlgRoom* DrlgLevelFindRoomAtTile(const DrlgLevel* level, i32 tileX, i32 tileY) {
  // A level without rooms halts; null means that rooms exist but none covers the tile.
  if (!level || !level->ptRoomFirst) ERROR_HALT(__LINE__);
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext)
    if (DrlgRectContains(DrlgRoomGetRect(room), tileX, tileY)) return room;
  return nullptr;
}
