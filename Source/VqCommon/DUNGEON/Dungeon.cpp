/*
 * Creates, links and frees the game rooms of an act, and answers questions about their fields,
 * clients and geometry. DungeonCreateRoom puts a new room at the head of the act's chain, fills
 * the neighbour lists on both sides, adds the collision map and then tells the act's callback.
 * DungeonRemoveRoom undoes this: it unlinks the room, clears it from the other rooms' neighbour
 * lists, resets the generator room and leaves the rest to DungeonFreeRoom. Neighbour lists come
 * from the generator's nearby rooms, and room memory from the act's pool. Broken preconditions
 * mostly end in ErrorHalt, while some queries answer a null room with 0 or null.
 */
#include "VqCommon/DUNGEON/Dungeon.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The first level of each act after the first, then the bound of level ids.
constexpr i32 kNextActFirstLevel[] = {40, 75, 103, 109, 1024};

// DungeonFreeRoom sets this on each unit it takes out of the room.
constexpr u32 kUnitRemovedFlag = 0x800000;
// A unit with this flag is still taken out of a freed room, but does not get kUnitDropFlagEx.
constexpr u32 kUnitKeepFlag = 0x400000;
constexpr u32 kUnitDropFlagEx = 0x20;
// The collision bits that make a square unusable in the search for a level's entry position.
constexpr u16 kPlayerBlockMask = 0x1C09;


// Null for a room without an owner act. The room itself is not tested, so callers check it first.
PoolSystem* RoomPool(const GameRoom* room) { return room->ptOwnerAct ? room->ptOwnerAct->ptMemPool : nullptr; }

// Fills the room's array from its generator room's nearby rooms.
void FillAdjacency(GameRoom* room) {
  // Writes over the array the room already has and never grows it; DungeonBuildRoomAdjacency sized
  // it by the count of nearby generator rooms.
  const i32 filled = DrlgRoomGetNearbyGameRooms(room->ptDrlgRoom, room->ppAdjacentRooms);
  room->nAdjacentRooms = static_cast<u32>(filled);
  for (i32 i = 0; i < filled; ++i)
    if (!room->ppAdjacentRooms[i]) ERROR_HALT(__LINE__);
}

}  // namespace

// A room without a generator room, or whose generator room has no level, also gives 0.
i32 DungeonGetLevelId(const GameRoom* room) {
  if (!room || !room->ptDrlgRoom || !room->ptDrlgRoom->ptDrlgLevel) return 0;
  return room->ptDrlgRoom->ptDrlgLevel->eLevelId;
}

i32 DungeonGetActFromLevelId(i32 levelId) {
  // The first bound above the id wins: 74 is not below 40 but is below 75, so it gives act 1,
  // while 75 gives act 2.
  for (i32 act = 0; act < NUM_ACTS; ++act)
    if (levelId < kNextActFirstLevel[act]) return act;
  return 0;
}

// ---- creation and freeing ----------------------------------------------------------

GameRoom* DungeonAllocRoomRecord(PoolSystem* pool) {
  // The zeroing matters: DungeonCreateRoom sets only some fields and relies on the rest (unit
  // list, clients, pending entries, counts) starting empty.
  return static_cast<GameRoom*>(MEM_POOL_ALLOC_ZERO(pool, sizeof(GameRoom)));
}

GameRoom* DungeonCreateRoom(WorldAct* act, DrlgRoom* drlgRoom, const RoomCoords* coords, RoomTileLists* tiles,
                            u32 seed, u32 flags) {
  if (!act || !drlgRoom || !coords) ERROR_HALT(__LINE__);
  GameRoom* room = DungeonAllocRoomRecord(act->ptMemPool);
  room->dwRoomFlags = flags;
  SeedInit(&room->tSeed, seed);
  room->ptDrlgRoom = drlgRoom;
  // The coordinates are copied, whereas the tile lists are kept by pointer.
  room->tRoomCoords = *coords;
  room->ptTiles = tiles;

  room->ptNextInAct = act->ptFirstGameRoom;
  act->ptFirstGameRoom = room;
  act->bRoomsAdded = 1;
  // Both links are set before the steps below, because the adjacency is gathered through the
  // generator rooms.
  room->ptOwnerAct = act;
  drlgRoom->ptGameRoom = room;

  DungeonBuildRoomAdjacency(room, act->ptMemPool);
  CollisionRoomAlloc(act->ptMemPool, room);
  // Called last, so the callback sees a room that is already in the chain, with its neighbours and
  // after its collision allocation.
  if (act->pfnRoomCreated) act->pfnRoomCreated(room);
  return room;
}

void DungeonBuildRoomAdjacency(GameRoom* room, PoolSystem* pool) {
  if (!room || !room->ptDrlgRoom) ERROR_HALT(__LINE__);
  const i32 capacity = DrlgRoomGetNearbyCount(room->ptDrlgRoom);
  if (capacity <= 0) ERROR_HALT(__LINE__);  // a room is always its own neighbour
  // Room for every nearby generator room, even those without a game room yet, so later refills fit
  // when the missing ones are created.
  room->ppAdjacentRooms =
      static_cast<GameRoom**>(MEM_POOL_ALLOC_ZERO(pool, static_cast<u32>(capacity) * sizeof(GameRoom*)));
  FillAdjacency(room);
  // Neighbours created earlier filled their lists before this room existed; filling them again
  // lets them see it.
  for (u32 i = 0; i < room->nAdjacentRooms; ++i) {
    GameRoom* other = room->ppAdjacentRooms[i];
    if (other != room) FillAdjacency(other);
  }
}

void DungeonRemoveRoom(WorldAct* act, GameRoom* room) {
  if (!act || !room) ERROR_HALT(__LINE__);
  GameRoom** link = &act->ptFirstGameRoom;
  while (*link && *link != room) link = &(*link)->ptNextInAct;
  // A room that is not in this act's chain is fatal.
  if (!*link) ERROR_HALT(__LINE__);
  *link = room->ptNextInAct;

  // Every room left in the act lets go of this one: a neighbour can list it
  // without being on its list, and would keep a freed room.
  for (GameRoom* other = act->ptFirstGameRoom; other; other = other->ptNextInAct) {
    for (u32 k = 0; k < other->nAdjacentRooms; ++k) {
      if (other->ppAdjacentRooms[k] != room) continue;
      // The last entry fills the gap, so the order is not kept: removing R from [A, R, B, C]
      // leaves [A, C, B] and a null fourth slot.
      other->ppAdjacentRooms[k] = other->ppAdjacentRooms[other->nAdjacentRooms - 1];
      other->ppAdjacentRooms[--other->nAdjacentRooms] = nullptr;
      break;
    }
  }
  // Must come before the free, since it still reads the room's generator link and flags.
  DrlgRoomResetGameRoom(room->ptDrlgRoom, act->bClient, room->dwRoomFlags);
  DungeonFreeRoom(act->ptMemPool, room);
}

// Releases the room's contents and the record only. The act's chain and the neighbours' lists must
// have dropped the room already, as DungeonRemoveRoom sees to.
void DungeonFreeRoom(PoolSystem* pool, GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  // Takes the head each time instead of walking the links, because UnitRemoveFromWorld is expected
  // to unlink the unit from this list.
  while (Unit* unit = room->ptUnitFirst) {
    if (!(unit->dwFlags & kUnitKeepFlag)) unit->dwFlagsEx |= kUnitDropFlagEx;
    unit->dwFlags |= kUnitRemovedFlag;
    UnitRemoveFromWorld(unit);
    // A unit that stays listed would hold the loop for ever.
    if (room->ptUnitFirst == unit) ERROR_HALT(__LINE__);
  }
  CollisionRoomFree(pool, room);
  for (RoomPendingEntry* e = room->ptPendingEntries; e;) {
    // The link is read before the entry holding it is freed.
    RoomPendingEntry* next = e->ptNext;
    MEM_POOL_FREE(pool, e);
    e = next;
  }
  if (room->phClients) MEM_POOL_FREE(pool, room->phClients);
  if (room->ppAdjacentRooms) MEM_POOL_FREE(pool, room->ppAdjacentRooms);
  MEM_POOL_FREE(pool, room);
}

// ---- fields -----------------------------------------------------------------------------

void DungeonGetRoomCoords(const GameRoom* room, RoomCoords* coords) {
  if (!coords) ERROR_HALT(__LINE__);
  if (!room) {
    std::memset(coords, 0, sizeof(*coords));
    return;
  }
  *coords = room->tRoomCoords;
}

// Hands out the room's own array, not a copy. Creating or removing a nearby room rewrites it in
// place, and it is freed with the room.
void DungeonGetAdjacentRooms(GameRoom* room, GameRoom*** rooms, u32* count) {
  if (!room || !rooms || !count) ERROR_HALT(__LINE__);
  *rooms = room->ppAdjacentRooms;
  *count = room->nAdjacentRooms;
}

DrlgTile* DungeonGetRoomWallTiles(const GameRoom* room, i32* count) {
  if (!room || !count) ERROR_HALT(__LINE__);
  *count = room->ptTiles ? room->ptTiles->tWalls.nCount : 0;
  return room->ptTiles ? room->ptTiles->tWalls.ptTiles : nullptr;
}

// Unlike the wall and roof versions, this one accepts a null room and reports no tiles.
DrlgTile* DungeonGetRoomFloorTiles(const GameRoom* room, i32* count) {
  if (!count) ERROR_HALT(__LINE__);
  *count = 0;
  if (!room || !room->ptTiles) return nullptr;
  *count = room->ptTiles->tFloors.nCount;
  return room->ptTiles->tFloors.ptTiles;
}

DrlgTile* DungeonGetRoomRoofTiles(const GameRoom* room, i32* count) {
  if (!room || !count) ERROR_HALT(__LINE__);
  *count = room->ptTiles ? room->ptTiles->tRoofs.nCount : 0;
  return room->ptTiles ? room->ptTiles->tRoofs.ptTiles : nullptr;
}

DrlgRoom* DungeonGetDrlgRoom(const GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return room->ptDrlgRoom;
}

DrlgRoom* DungeonGetDrlgRoomUnchecked(const GameRoom* room) { return room->ptDrlgRoom; }

// A room flagged DRLGROOM_UNPOPULATED gives 0, the same answer as a room without a level.
i32 DungeonGetLevelIdUnlessFlagged(const GameRoom* room) {
  if (!room || !room->ptDrlgRoom || (room->ptDrlgRoom->dwFlags & DRLGROOM_UNPOPULATED)) return 0;
  return DungeonGetLevelId(room);
}

// Returns the address of the head pointer, so the caller can change the list's head through it.
Unit** DungeonGetRoomUnitList(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return &room->ptUnitFirst;
}

Unit* DungeonSortRoomUnits(GameRoom* room) {
  RoomSortUnitsByPixelY(room);
  return room->ptUnitFirst;
}

// A nonzero markAct also raises the act's bUnitsChanged. The result is the address of the list
// head, which the caller may change.
Unit** DungeonGetRoomChangedList(GameRoom* room, u32 markAct) {
  if (!room) ERROR_HALT(__LINE__);
  if (markAct && room->ptOwnerAct) room->ptOwnerAct->bUnitsChanged = 1;
  return &room->ptChangedUnits;
}

void DungeonIncRoomPlayerUnits(GameRoom* room) {
  if (room) ++room->nPlayerUnits;
}

void DungeonDecRoomPlayerUnits(GameRoom* room) {
  if (!room) return;
  // The count may not go below zero: a decrement without a matching increment is fatal.
  if (room->nPlayerUnits <= 0) ERROR_HALT(__LINE__);
  --room->nPlayerUnits;
}

i32 DungeonGetRoomPlayerUnits(const GameRoom* room) { return room ? room->nPlayerUnits : 0; }

RoomCollision* DungeonGetRoomCollision(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return room->ptCollision;
}

// Replaces the pointer only; a map set before is not freed here.
void DungeonSetRoomCollision(GameRoom* room, RoomCollision* map) {
  if (!room) ERROR_HALT(__LINE__);
  room->ptCollision = map;
}

void DungeonAddRoomPendingEntry(GameRoom* room, u32 unitType, u32 unitId) {
  if (!room) return;
  auto* e = static_cast<RoomPendingEntry*>(MEM_POOL_ALLOC_ZERO(RoomPool(room), sizeof(RoomPendingEntry)));
  e->dwUnitType = unitType;
  e->dwUnitId = unitId;
  // New entries go to the head, so the list runs from newest to oldest, and the same unit can be
  // listed twice.
  e->ptNext = room->ptPendingEntries;
  room->ptPendingEntries = e;
  // Raises an act-wide flag; DungeonFreeRoomPendingEntries empties the list without lowering it.
  if (room->ptOwnerAct) room->ptOwnerAct->bPendingEntries = 1;
}

RoomPendingEntry* DungeonGetRoomPendingEntries(const GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return room->ptPendingEntries;
}

void DungeonFreeRoomPendingEntries(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  for (RoomPendingEntry* e = room->ptPendingEntries; e;) {
    RoomPendingEntry* next = e->ptNext;
    MEM_POOL_FREE(RoomPool(room), e);
    e = next;
  }
  // Leaves an empty list that can be filled again, and keeps DungeonFreeRoom from freeing the
  // entries twice.
  room->ptPendingEntries = nullptr;
}

u32 DungeonIsRoomActive(const GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return (room->dwRoomFlags & ROOM_FLAG_ACTIVE) ? 1 : 0;
}

void DungeonSetRoomActive(GameRoom* room, u32 on) {
  if (!room) ERROR_HALT(__LINE__);
  if (on)
    room->dwRoomFlags |= ROOM_FLAG_ACTIVE;
  else
    room->dwRoomFlags &= ~ROOM_FLAG_ACTIVE;
}

u32 RoomGetStatus(const GameRoom* room) { return DungeonIsRoomActive(room); }
void RoomSetStatus(GameRoom* room, u32 on) { DungeonSetRoomActive(room, on); }

u32 DungeonIsClientRoom(const GameRoom* room) {
  return room && (room->dwRoomFlags & ROOM_FLAG_CLIENT) ? 1 : 0;
}

u32 DungeonIsRoomNeighbourhoodPopulated(const GameRoom* room) {
  if (!room || !room->ptDrlgRoom) ERROR_HALT(__LINE__);
  // A shorter list means some nearby generator room has no game room yet: 8 entries against 9
  // nearby rooms give 0.
  if (static_cast<i32>(room->nAdjacentRooms) != DrlgRoomGetNearbyCount(room->ptDrlgRoom)) return 0;
  for (u32 i = 0; i < room->nAdjacentRooms; ++i)
    if (!room->ppAdjacentRooms[i] || !(room->ppAdjacentRooms[i]->dwRoomFlags & ROOM_FLAG_POPULATED)) return 0;
  return 1;
}

u32 RoomIsReady(const GameRoom* room) { return DungeonIsRoomNeighbourhoodPopulated(room); }

i32 DungeonUpdateRoomIdleCount(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  // The count changes only when this is called, so a client that comes and goes between two calls
  // does not reset it.
  room->nIdleTicks = room->nNumClients ? 0 : room->nIdleTicks + 1;
  return room->nIdleTicks;
}

i32 RoomCountUnseen(GameRoom* room) { return DungeonUpdateRoomIdleCount(room); }

void DungeonRecordRoomUnit(GameRoom* room, u32 unitId) {
  if (!room) return;
  // A ring of the last four ids: the fifth one recorded overwrites the first, in slot 0.
  room->dwRecentUnitIds[room->bRecentUnitSlot & 3] = unitId;
  room->bRecentUnitSlot = static_cast<u8>((room->bRecentUnitSlot + 1) & 3);
}

// ---- clients ----------------------------------------------------------------------------

void DungeonSortRoomClients(GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  u32* c = room->phClients;
  // Each pass moves the largest remaining id to the end, so the next can stop one earlier: [5, 2,
  // 9, 1] becomes [2, 5, 1, 9], then [2, 1, 5, 9], then [1, 2, 5, 9]. With no clients the loop
  // never touches the array, which may be null.
  for (u32 n = room->nNumClients; n > 1; --n) {
    bool swapped = false;
    for (u32 i = 0; i + 1 < n; ++i) {
      if (c[i] <= c[i + 1]) continue;
      const u32 t = c[i];
      c[i] = c[i + 1];
      c[i + 1] = t;
      swapped = true;
    }
    if (!swapped) break;
  }
  DungeonCheckRoomClients(room);
}

// Client id 0 is not allowed in the list. The result is 1 whenever the call returns, as a zero
// entry is fatal.
u32 DungeonCheckRoomClients(const GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  for (u32 i = 0; i < room->nNumClients; ++i)
    if (room->phClients[i] == 0) ERROR_HALT(__LINE__);
  return 1;
}

// Duplicates are not looked for: a client added twice is listed twice, and each removal takes out
// one entry.
void DungeonAddRoomClient(GameRoom* room, u32 client) {
  if (!room || !client || room->nNumClients > room->nMaxClients) ERROR_HALT(__LINE__);
  DungeonCheckRoomClients(room);
  if (room->nNumClients == room->nMaxClients) {
    // Capacity grows by four ids when full, 0 to 4 to 8. The first growth passes the null array of
    // a new room to the reallocation.
    room->nMaxClients += 4;
    room->phClients = static_cast<u32*>(
        MEM_POOL_REALLOC(RoomPool(room), room->phClients, room->nMaxClients * static_cast<u32>(sizeof(u32))));
    if (!room->phClients) ERROR_HALT(__LINE__);
  }
  room->phClients[room->nNumClients++] = client;
  DungeonSortRoomClients(room);
}

void DungeonRemoveRoomClient(GameRoom* room, u32 client) {
  if (!room || !client) ERROR_HALT(__LINE__);
  DungeonCheckRoomClients(room);
  u32 at = 0;
  while (at < room->nNumClients && room->phClients[at] != client) ++at;
  if (at == room->nNumClients) ERROR_HALT(__LINE__);
  // The last id fills the gap, which can break the ascending order; the sort below restores it.
  // The capacity stays as it was.
  room->phClients[at] = room->phClients[--room->nNumClients];
  DungeonSortRoomClients(room);
}

void RoomAddClient(GameRoom* room, u32 client) { DungeonAddRoomClient(room, client); }
void RoomRemoveClient(GameRoom* room, u32 client) { DungeonRemoveRoomClient(room, client); }

u32 DungeonRoomsShareClient(const GameRoom* a, const GameRoom* b) {
  if (!a || !b) ERROR_HALT(__LINE__);
  // Compares every pair and does not depend on the lists being sorted.
  for (u32 i = 0; i < b->nNumClients; ++i)
    for (u32 k = 0; k < a->nNumClients; ++k)
      if (a->phClients[k] == b->phClients[i]) return 1;
  return 0;
}

// ---- lookups and geometry -------------------------------------------------------------

u32 DungeonPointInCoords(const RoomCoords* c, i32 x, i32 y) {
  if (!c) ERROR_HALT(__LINE__);
  // The far edges are excluded, so rooms side by side never both claim a square: a start of 40 and
  // a size of 40 cover 40 to 79.
  return x >= c->nGameX && x < c->nGameX + c->nSizeGameX && y >= c->nGameY && y < c->nGameY + c->nSizeGameY;
}

u32 DungeonRoomContainsTile(const GameRoom* room, i32 tileX, i32 tileY) {
  if (!room) ERROR_HALT(__LINE__);
  const RoomCoords& c = room->tRoomCoords;
  return tileX >= c.nTileX && tileX < c.nTileX + c.nSizeTileX && tileY >= c.nTileY &&
         tileY < c.nTileY + c.nSizeTileY;
}

GameRoom* DungeonFindRoomInAct(const WorldAct* act, i32 x, i32 y) {
  if (!act) return nullptr;
  // The chain runs from newest to oldest, so if rooms overlapped the newest would win.
  for (GameRoom* room = act->ptFirstGameRoom; room; room = room->ptNextInAct)
    if (DungeonPointInCoords(&room->tRoomCoords, x, y)) return room;
  return nullptr;
}

GameRoom* DungeonFindRoomInActByTile(const WorldAct* act, i32 tileX, i32 tileY) {
  if (!act) return nullptr;
  for (GameRoom* room = act->ptFirstGameRoom; room; room = room->ptNextInAct)
    if (DungeonRoomContainsTile(room, tileX, tileY)) return room;
  return nullptr;
}

// The room is in its own neighbour list, so a tile inside the room itself is found too.
GameRoom* DungeonFindAdjacentRoomByTile(const GameRoom* room, i32 tileX, i32 tileY) {
  if (!room) ERROR_HALT(__LINE__);
  for (u32 i = 0; i < room->nAdjacentRooms; ++i) {
    GameRoom* other = room->ppAdjacentRooms[i];
    if (!other) ERROR_HALT(__LINE__);
    if (DungeonRoomContainsTile(other, tileX, tileY)) return other;
  }
  return nullptr;
}

u32 DungeonRoomsTouch(const GameRoom* a, const GameRoom* b) {
  if (!a || !b) ERROR_HALT(__LINE__);
  const RoomCoords& p = a->tRoomCoords;
  const RoomCoords& q = b->tRoomCoords;
  // Edges count here, unlike in the containment tests: a room over tiles 0 to 7 (size 8) touches
  // one starting at 8, but not one starting at 9. Rooms that meet only at a corner touch as well.
  const bool x = p.nTileX <= q.nTileX + q.nSizeTileX && q.nTileX <= p.nTileX + p.nSizeTileX;
  const bool y = p.nTileY <= q.nTileY + q.nSizeTileY && q.nTileY <= p.nTileY + p.nSizeTileY;
  return x && y ? 1 : 0;
}

i32 DungeonClassifyRoomShape(const GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  const RoomCoords& c = room->tRoomCoords;
  // Negative sizes give 0, zero width 1, zero height 3 and a normal room 4; 2 is never returned. A
  // room with both sizes zero gives 1, as width is tested first.
  if (c.nSizeTileX < 0 || c.nSizeTileY < 0) return 0;
  if (c.nSizeTileX == 0) return 1;
  if (c.nSizeTileY == 0) return 3;
  return 4;
}

void DungeonGetRoomGameRect(const GameRoom* room, DungeonRect* rect) {
  if (!room || !rect) ERROR_HALT(__LINE__);
  const RoomCoords& c = room->tRoomCoords;
  rect->nLeft = c.nGameX;
  rect->nTop = c.nGameY;
  // Right and bottom lie one past the last square, matching DungeonPointInCoords.
  rect->nRight = c.nGameX + c.nSizeGameX;
  rect->nBottom = c.nGameY + c.nSizeGameY;
}

void DungeonGetRoomScreenRect(const GameRoom* room, DungeonRect* rect) {
  if (!room || !rect) ERROR_HALT(__LINE__);
  const RoomCoords& c = room->tRoomCoords;
  // Tile axes run diagonally on screen: x follows the difference of the tile coordinates and y
  // their sum. Each rectangle side therefore comes from a different corner of the room.
  auto sx = [](i32 a, i32 b) { return (a - b) * 80 - 80; };
  auto sy = [](i32 a, i32 b) { return (a + b) * 40 + 80; };
  const i32 x0 = c.nTileX, y0 = c.nTileY, w = c.nSizeTileX, h = c.nSizeTileY;
  rect->nTop = sy(x0, y0);
  // For a room at tile (10, 4) of 8 x 8 tiles, left is (10 - 12) * 80 - 80 = -240, right (18 - 4)
  // * 80 - 80 = 1040, top 14 * 40 + 80 = 640 and bottom 30 * 40 + 80 = 1280.
  rect->nLeft = sx(x0, y0 + h);
  rect->nRight = sx(x0 + w, y0);
  rect->nBottom = sy(x0 + w, y0 + h);
  // Holds for sizes of zero or more; a negative size can turn the rectangle inside out and is
  // fatal.
  if (rect->nTop > rect->nBottom || rect->nLeft > rect->nRight) ERROR_HALT(__LINE__);
}

i32 DungeonForEachAdjacentRoom(GameRoom* room, DungeonRoomCallback callback, void* data) {
  if (!room || !callback) ERROR_HALT(__LINE__);
  i32 result = 0;
  // The count and the array are read afresh at each step, so a callback that creates or removes
  // nearby rooms changes the walk under way.
  for (u32 i = 0; i < room->nAdjacentRooms; ++i) {
    result = callback(room->ppAdjacentRooms[i], data);
    if (result == 0) break;
  }
  return result;
}

GameRoom* DungeonGetLevelStartRoom(WorldAct* act, i32 levelId, i32 kind, i32* tileX, i32* tileY) {
  if (!act) ERROR_HALT(__LINE__);
  return DrlgGetLevelStartRoom(act->ptActDrlg, levelId, kind, tileX, tileY);
}

GameRoom* DungeonFindLevelEntryPosition(WorldAct* act, i32 levelId, i32 kind, i32* x, i32* y, i32 unitSize) {
  if (!act || !x || !y) ERROR_HALT(__LINE__);
  i32 tileX = 0, tileY = 0;
  GameRoom* room = DrlgGetLevelStartRoom(act->ptActDrlg, levelId, kind, &tileX, &tileY);
  if (!room) return nullptr;
  // Five game squares to a tile, and the search starts at offset 3 within it: tile 10 gives square
  // 53.
  WorldPoint point{tileX * 5 + 3, tileY * 5 + 3};
  // The callers stop on 0: a crowded entry must not hand them a blocked square.
  GameRoom* free = CollisionFindFreeCoord(room, &point, unitSize, kPlayerBlockMask, 0);
  // On either failure *x and *y keep the caller's values.
  if (!free) return nullptr;
  *x = point.nX;
  *y = point.nY;
  // The free square can lie in another room than the entry tile, so the room returned is looked up
  // from the square found.
  return RoomFindContainingPoint(free, point.nX, point.nY);
}

i32 DungeonCountLevelRooms(WorldAct* act, i32 levelId) {
  if (!act) ERROR_HALT(__LINE__);
  return DrlgCountLevelRooms(act->ptActDrlg, levelId);
}

RoomPendingEntry* DungeonGetRoomPendingRemovals(const GameRoom* room) { return DungeonGetRoomPendingEntries(room); }
void RoomClearPendingRemovals(GameRoom* room) { DungeonFreeRoomPendingEntries(room); }

PresetUnit* DungeonGetRoomPresetUnits(const GameRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return room->ptDrlgRoom ? room->ptDrlgRoom->ptPresetUnits : nullptr;
}
