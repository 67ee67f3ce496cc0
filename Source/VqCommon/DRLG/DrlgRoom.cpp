#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

void DrlgLevelAddRoom(DrlgLevel* level, DrlgRoom* room) {
  if (!level || !room) ERROR_HALT(__LINE__);
  room->ptNext = level->ptRoomFirst;
  level->ptRoomFirst = room;
  ++level->nRooms;
}

i32 DrlgRoomGetNearbyCount(const DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return room->nNearby;
}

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
  if (!lists || (lists->tWalls.nCount == 0 && lists->tFloors.nCount == 0)) return nullptr;

  u32 flags = 0;
  if (room->dwFlags & DRLGROOM_KEEP_PRESET_UNITS)
    flags = ROOM_FLAG_CLIENT;
  else if (room->nResetValue & 1)
    flags = ROOM_FLAG_POPULATED;

  SeedStep(&room->tSeed);
  const u32 seed = SeedGetLow(&room->tSeed);

  room->ptGameRoom = DungeonCreateRoom(room->ptDrlgLevel->ptDrlg->ptAct, room, &coords, lists, seed, flags);
  return room->ptGameRoom;
}

void DrlgRoomResetGameRoom(DrlgRoom* room, u32 client, u32 value) {
  if (!room) ERROR_HALT(__LINE__);
  // Releasing built tiles comes with the tile builder.
  (void)client;
  room->ptGameRoom = nullptr;
  room->nResetValue = static_cast<i32>(value & 1);
}

u8 DrlgGetRoomStatus(const DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  return room->bStatus;
}

i32 DrlgRoomGetLevelId(const DrlgRoom* room) {
  if (!room || !room->ptDrlgLevel) ERROR_HALT(__LINE__);
  return room->ptDrlgLevel->eLevelId;
}

DrlgRoom* DrlgLevelFindRoomAtTile(const DrlgLevel* level, i32 tileX, i32 tileY) {
  if (!level || !level->ptRoomFirst) ERROR_HALT(__LINE__);
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext)
    if (tileX >= room->nTileX && tileX < room->nTileX + room->nTileWidth && tileY >= room->nTileY &&
        tileY < room->nTileY + room->nTileHeight)
      return room;
  return nullptr;
}

GameRoom* DrlgGetLevelStartRoom(Drlg* drlg, i32 levelId, i32 kind, i32* tileX, i32* tileY) {
  if (!drlg || !tileX || !tileY) ERROR_HALT(__LINE__);
  (void)kind;
  *tileX = *tileY = -1;
  const DrlgLevel* level = DrlgFindLevel(drlg, levelId);
  if (!level || !level->ptRoomFirst) return nullptr;
  DrlgRoom* room = DrlgLevelFindRoomAtTile(level, level->nTileX + level->nTileWidth / 2 - 2,
                                           level->nTileY + level->nTileHeight / 2 - 2);
  if (!room) return nullptr;
  *tileX = room->nTileX + room->nTileWidth / 2;
  *tileY = room->nTileY + room->nTileHeight / 2;
  if (!room->ptGameRoom) DrlgRoomCreateGameRoom(room);
  return room->ptGameRoom;
}
