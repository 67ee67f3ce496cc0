// The records of an act and of its game rooms, shared by the world code that
// builds them and the rules that read them. They live only in memory.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/DRLG/DrlgTiles.h"

struct PoolSystem;
struct Environment;
struct RoomCollision;
struct Drlg;
struct DrlgRoom;
struct Unit;
struct GameRoom;

// A square of the game: x, y in game squares.
struct WorldPoint {
  i32 nX;
  i32 nY;
};

// One rectangle in game squares and in tiles (a tile is 5 x 5 squares).
struct RoomCoords {
  i32 nGameX;
  i32 nGameY;
  i32 nSizeGameX;
  i32 nSizeGameY;
  i32 nTileX;
  i32 nTileY;
  i32 nSizeTileX;
  i32 nSizeTileY;
};
static_assert(sizeof(RoomCoords) == 32);

struct RoomPendingEntry {
  u32 dwUnitType;
  u32 dwUnitId;
  RoomPendingEntry* ptNext;
};

using RoomCreatedCallback = void (*)(GameRoom* room);

struct WorldAct {
  u32 bUnitsChanged;
  Environment* ptEnvironment;
  i32 eTownLevelId;            // server acts only
  u32 dwSeed;
  GameRoom* ptFirstGameRoom;   // newest first, through ptNextInAct
  u8 bActNo;
  DrlgTile tFillerTile;        // zero for acts 3 and 4
  Drlg* ptActDrlg;
  RoomCreatedCallback pfnRoomCreated;
  u32 bClient;
  u32 bRoomsAdded;
  u32 bPendingEntries;
  PoolSystem* ptMemPool;       // null on the client
};

enum : u32 {
  ROOM_FLAG_POPULATED = 0x1,
  ROOM_FLAG_ACTIVE = 0x2,
  ROOM_FLAG_CLIENT = 0x4,
};

struct GameRoom {
  GameRoom** ppAdjacentRooms;  // includes the room itself
  u32 nMaxClients;
  RoomTileLists* ptTiles;      // the generator room's; never freed here
  i32 nIdleTicks;
  DrlgRoom* ptDrlgRoom;
  u8 bRecentUnitSlot;
  RoomPendingEntry* ptPendingEntries;
  Unit* ptChangedUnits;        // through Unit::ptChangedNext
  RoomCollision* ptCollision;
  u32 nAdjacentRooms;
  i32 nPlayerUnits;            // never below 0
  WorldAct* ptOwnerAct;
  u32 dwRoomFlags;
  u32 dwRecentUnitIds[4];
  u32* phClients;              // sorted ascending
  RoomCoords tRoomCoords;
  SeedRecord tSeed;
  Unit* ptUnitFirst;           // through Unit::ptRoomNext
  u32 nNumClients;
  GameRoom* ptNextInAct;
};
