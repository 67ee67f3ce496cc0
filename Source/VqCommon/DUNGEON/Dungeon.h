// Acts and game rooms: an act owns its level generator, its environment and
// the chain of its game rooms; a game room holds the units, the collision
// map and the clients of an activated generator room. "Fatal" is ErrorHalt.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Unit;
struct WorldAct;
struct Drlg;
struct DrlgRoom;
struct DrlgTile;
struct PoolSystem;
struct Environment;
struct RoomCoords;
struct RoomTileLists;
struct RoomPendingEntry;
struct RoomCollision;

inline constexpr i32 NUM_ACTS = 5;

// The level id of the level that holds the room; 0 for a null room.
i32 DungeonGetLevelId(const GameRoom* room);
// The act (0-4) of a level id: the first act whose next act's first level
// (40, 75, 103, 109, then the bound 1024) lies above the id; 0 from 1024 on.
i32 DungeonGetActFromLevelId(i32 levelId);

// ---- acts ---------------------------------------------------------------------------
using ActAutomapRoomCallback = void (*)(GameRoom* room);
using ActAutomapTownCallback = void (*)(i32 levelId, i32 fileIndex, i32 centreX, i32 centreY);

// A new act with its generator and environment. A server act (client 0)
// keeps the town level id; a client act keeps none. A missing filler floor
// of acts 0..2 is fatal.
WorldAct* ActCreate(u8 actNo, u32 seed, u32 client, void* owner, u8 difficulty, PoolSystem* pool,
                    i32 townLevelId, ActAutomapRoomCallback roomCallback, ActAutomapTownCallback townCallback);
// Frees the generator, every game room, the environment and the act.
void ActFree(WorldAct* act);
PoolSystem* ActGetMemPool(const WorldAct* act);
Environment* ActGetEnvironment(const WorldAct* act);
Drlg* ActGetDrlg(const WorldAct* act);
u32 ActGetSeed(const WorldAct* act);  // 0 for null
i32 ActGetTownLevelId(const WorldAct* act);
void ActClearTownLevelId(WorldAct* act);
i32 ActGetTombLevelId(const WorldAct* act);  // 0 for null
DrlgTile* ActGetFillerTile(WorldAct* act);
void ActSetRoomCallback(WorldAct* act, void (*callback)(GameRoom* room));
// The newest game room of the act's chain; fatal on a null act.
GameRoom* ActGetFirstRoom(const WorldAct* act);
i32 DungeonGetTownLevelId(i32 actNo);  // fatal from 5 on
u32 DungeonIsTownLevel(i32 levelId);
u32 DungeonIsTownRoom(const GameRoom* room);
u32 DungeonRoomLevelTest(const GameRoom* room);

// ---- game rooms ---------------------------------------------------------------------
GameRoom* DungeonCreateRoom(WorldAct* act, DrlgRoom* drlgRoom, const RoomCoords* coords, RoomTileLists* tiles,
                            u32 seed, u32 flags);
GameRoom* DungeonAllocRoomRecord(PoolSystem* pool);
void DungeonBuildRoomAdjacency(GameRoom* room, PoolSystem* pool);
void DungeonRemoveRoom(WorldAct* act, GameRoom* room);
void DungeonFreeRoom(PoolSystem* pool, GameRoom* room);

// Game-room accessors the rules and the collision map use.
void DungeonGetRoomCoords(const GameRoom* room, RoomCoords* coords);
void DungeonGetAdjacentRooms(GameRoom* room, GameRoom*** rooms, u32* count);
RoomCollision* DungeonGetRoomCollision(GameRoom* room);
void DungeonSetRoomCollision(GameRoom* room, RoomCollision* map);
Unit** DungeonGetRoomUnitList(GameRoom* room);
// Sorts the room's units by screen y, ascending, equal values in their order
// (drawing order); returns the new head.
Unit* DungeonSortRoomUnits(GameRoom* room);
// Bit 0x4 of the room flags; 0 for null.
u32 DungeonIsClientRoom(const GameRoom* room);

DrlgTile* DungeonGetRoomWallTiles(const GameRoom* room, i32* count);
DrlgTile* DungeonGetRoomFloorTiles(const GameRoom* room, i32* count);  // 0 and count 0 without tiles
DrlgTile* DungeonGetRoomRoofTiles(const GameRoom* room, i32* count);
DrlgRoom* DungeonGetDrlgRoom(const GameRoom* room);
DrlgRoom* DungeonGetDrlgRoomUnchecked(const GameRoom* room);
i32 DungeonGetLevelIdUnlessFlagged(const GameRoom* room);
Unit** DungeonGetRoomChangedList(GameRoom* room, u32 markAct);
void DungeonIncRoomPlayerUnits(GameRoom* room);
void DungeonDecRoomPlayerUnits(GameRoom* room);
i32 DungeonGetRoomPlayerUnits(const GameRoom* room);
void DungeonAddRoomPendingEntry(GameRoom* room, u32 unitType, u32 unitId);
RoomPendingEntry* DungeonGetRoomPendingEntries(const GameRoom* room);
void DungeonFreeRoomPendingEntries(GameRoom* room);
RoomPendingEntry* DungeonGetRoomPendingRemovals(const GameRoom* room);  // the same
void RoomClearPendingRemovals(GameRoom* room);                          // the same
// The head of the preset units its generator room still holds; null for
// none; a null room is fatal.
struct PresetUnit;
PresetUnit* DungeonGetRoomPresetUnits(const GameRoom* room);
u32 DungeonIsRoomActive(const GameRoom* room);
void DungeonSetRoomActive(GameRoom* room, u32 on);
u32 RoomGetStatus(const GameRoom* room);
void RoomSetStatus(GameRoom* room, u32 on);
// 1 when every nearby room has a game room and every one is populated.
u32 DungeonIsRoomNeighbourhoodPopulated(const GameRoom* room);
u32 RoomIsReady(const GameRoom* room);
// 0 while the room has a client, else one more per call.
i32 DungeonUpdateRoomIdleCount(GameRoom* room);
i32 RoomCountUnseen(GameRoom* room);
void DungeonRecordRoomUnit(GameRoom* room, u32 unitId);

// ---- clients of a room (sorted ascending) ---------------------------------------------
void DungeonAddRoomClient(GameRoom* room, u32 client);
void DungeonRemoveRoomClient(GameRoom* room, u32 client);
void RoomAddClient(GameRoom* room, u32 client);
void RoomRemoveClient(GameRoom* room, u32 client);
u32 DungeonCheckRoomClients(const GameRoom* room);
void DungeonSortRoomClients(GameRoom* room);
u32 DungeonRoomsShareClient(const GameRoom* a, const GameRoom* b);

// ---- lookups and geometry ----------------------------------------------------------
struct DungeonRect {
  i32 nLeft;
  i32 nTop;
  i32 nRight;
  i32 nBottom;
};
GameRoom* DungeonFindRoomInAct(const WorldAct* act, i32 x, i32 y);
GameRoom* DungeonFindRoomInActByTile(const WorldAct* act, i32 tileX, i32 tileY);
GameRoom* DungeonFindAdjacentRoomByTile(const GameRoom* room, i32 tileX, i32 tileY);
u32 DungeonRoomContainsTile(const GameRoom* room, i32 tileX, i32 tileY);
u32 DungeonPointInCoords(const RoomCoords* coords, i32 x, i32 y);
u32 DungeonRoomsTouch(const GameRoom* a, const GameRoom* b);
i32 DungeonClassifyRoomShape(const GameRoom* room);
void DungeonGetRoomGameRect(const GameRoom* room, DungeonRect* rect);
void DungeonGetRoomScreenRect(const GameRoom* room, DungeonRect* rect);
using DungeonRoomCallback = i32 (*)(GameRoom* room, void* data);
// Calls back each adjacent room in order until a call answers 0; the last
// answer (0 without adjacent rooms). A null callback is fatal.
i32 DungeonForEachAdjacentRoom(GameRoom* room, DungeonRoomCallback callback, void* data);

// The entry room of a level and the entry tile (the generator's start search).
GameRoom* DungeonGetLevelStartRoom(WorldAct* act, i32 levelId, i32 kind, i32* tileX, i32* tileY);
// The nearest free square for a unit of the size around the level's entry:
// the room holding it with the square in (*x, *y); 0 when the level has no
// entry or no free square lies near it.
GameRoom* DungeonFindLevelEntryPosition(WorldAct* act, i32 levelId, i32 kind, i32* x, i32* y, i32 unitSize);
// Rooms of the level that get monsters; the level record is made if missing
// but not built. Fatal on a null act.
i32 DungeonCountLevelRooms(WorldAct* act, i32 levelId);

// ---- the generator seen from the act ------------------------------------------------
struct DrlgLevelCentres;
struct LvlWarpRecord;
// Activation (the level-0 reference of a player, the level-1 ones the server
// asks the client to hold). Fatal on a null act.
void DungeonChangeActiveRoom(GameRoom* oldRoom, GameRoom* newRoom);
void DungeonSetActiveRoom(GameRoom* oldRoom, GameRoom* newRoom);   // the same
void DungeonMovePlayerRoom(GameRoom* oldRoom, GameRoom* newRoom);  // the same
void DungeonHoldRoomAtTile(WorldAct* act, i32 levelId, i32 tileX, i32 tileY, GameRoom* hint);
void DungeonClientActivateRoom(WorldAct* act, i32 levelId, i32 tileX, i32 tileY, GameRoom* hint);  // the same
void DungeonReleaseRoomAtTile(WorldAct* act, i32 levelId, i32 tileX, i32 tileY, GameRoom* hint);
void DungeonClientReleaseRoom(WorldAct* act, i32 levelId, i32 tileX, i32 tileY, GameRoom* hint);  // the same
GameRoom* DungeonGetRoomAtTile(WorldAct* act, i32 tileX, i32 tileY);
GameRoom* DrlgActivateRoomAt(WorldAct* act, i32 tileX, i32 tileY);  // the same
u32 DungeonIsRoomInactive(const GameRoom* room);
u32 DungeonTestRoomCanUnTile(WorldAct* act, GameRoom* room);
u32 ActCanReleaseRoom(WorldAct* act, GameRoom* room);  // the same
void ActReleaseRoom(WorldAct* act, GameRoom* room);    // DungeonRemoveRoom
void DungeonSetRoomUnTileAllowed(GameRoom* room, u32 allow);
GameRoom* DungeonGetFirstActiveRoom(WorldAct* act);
GameRoom* DungeonGetNextActiveRoom(WorldAct* act, GameRoom* current);
// Levels (player counts and release).
void DungeonChangeActiveLevel(GameRoom* oldRoom, GameRoom* newRoom);
void DungeonMovePlayerLevel(GameRoom* oldRoom, GameRoom* newRoom);  // the same
void DungeonReleaseIdleLevels(WorldAct* act);
void ActUpdate(WorldAct* act);  // the same
// The client's steps of its act, once a game frame (the periodic one every
// 13): the animation step of the rooms around the controlled unit's room
// (a null room is ignored), the environment for that room's level (1 when
// the time of day changed), the pre-build of the status lists' rooms, and
// the release of idle levels. A null act is fatal.
void ActUpdateAroundRoom(GameRoom* room);
i32 ActEnvUpdate(WorldAct* act, GameRoom* room);
void ActUpdateRoomLists(WorldAct* act);
void ActPeriodicUpdate(WorldAct* act);
DrlgLevelCentres* DungeonGetRoomLevelCentres(GameRoom* room);
// Warps: the room-tile unit at the far end of the warp of the given class
// (-1 without a tile) and the record of the warp leading back.
Unit* DungeonGetWarpArrivalTile(GameRoom* room, i32 warpId, const LvlWarpRecord** backWarp);
Unit* DungeonGetWarpDestination(GameRoom* room, i32 warpId, const LvlWarpRecord** backWarp);  // the same
// Pop areas around the client's player at game square (x, y) of the room
// (PresetUpdatePopsAt); a null room is ignored.
void DungeonUpdateRoomPops(GameRoom* room, i32 x, i32 y, u32 force);
// The logic area id at game square (x, y) of the room or a neighbour holding
// it; 0 when none holds it, -1 on a cell without an area.
struct RoomLogicArea;
i32 DungeonGetRoomTileValueAt(GameRoom* room, i32 x, i32 y);
// The logic area at the point, and the room's first area. Fatal on a null
// room or one without logic.
RoomLogicArea* DungeonGetRoomLogicCell(const GameRoom* room, i32 x, i32 y);
RoomLogicArea* DungeonGetRoomLogicSingle(const GameRoom* room);
// One animation step of every generator room near the room; a null room is ignored.
void DungeonAnimateNearbyRooms(GameRoom* room);
// The animation phase around the old room (when it is one of the act's) for
// every animated tile around the new room.
void DungeonSyncRoomAnimations(WorldAct* act, GameRoom* oldRoom, GameRoom* newRoom);
// 1 for an outdoor room or an outdoor preset's; 0 for null.
u32 DungeonIsRoomOutdoors(const GameRoom* room);
// The outdoor builder's road flag of the room (0x80 on a road); fatal on null.
u32 DungeonGetRoomOutdoorFlag(const GameRoom* room);
