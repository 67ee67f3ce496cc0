// Room activation: references that players place on generator rooms decide
// how far each room is built (tile files and preset units, then the game
// room), through four status lists; the client pre-builds ahead of time.
#pragma once

#include "Platform/PlatTypes.h"

struct Drlg;
struct DrlgRoom;
struct GameRoom;

// Moves the level-0 reference from old to new (new first); nothing when equal.
void DrlgChangeActiveRoom(DrlgRoom* oldRoom, DrlgRoom* newRoom);
// A level-1 reference on the room at the tile unless it holds one.
void DrlgHoldRoomAtTile(Drlg* drlg, i32 levelId, i32 tileX, i32 tileY, DrlgRoom* hint);
// Drops the level-1 reference of the room at the tile when it holds one.
void DrlgReleaseRoomAtTile(Drlg* drlg, i32 levelId, i32 tileX, i32 tileY, DrlgRoom* hint);
// The game room of the room at the tile, activated; null without one.
GameRoom* DrlgGetActiveRoomAtTile(Drlg* drlg, i32 tileX, i32 tileY);
// Builds the room to its game room without a reference; its game room.
GameRoom* DrlgActivateRoom(DrlgRoom* room);
void DrlgSetRoomStatus(DrlgRoom* room, u8 status);
u32 DrlgTestRoomCanUnTile(DrlgRoom* room);
void DrlgSetRoomUnTileAllowed(DrlgRoom* room, u32 allow);
GameRoom* DrlgGetFirstActiveRoom(Drlg* drlg);
GameRoom* DrlgGetNextActiveRoom(Drlg* drlg, DrlgRoom* current);
// Once per client frame: at most one level-2 room built every fifth call.
void DrlgPrebuildTick(Drlg* drlg);
void DrlgGetRoomCounts(i32* clientBuilt, i32* clientReleased, i32* serverBuilt, i32* serverReleased);
DrlgRoom* DrlgGetStatusListTail(Drlg* drlg, u8 status);
// 0 for a town level or level 120.
u32 DrlgIsPlainLevel(i32 levelId);
// A reference of level 0..3 on the room, the rings of nearby rooms at the
// levels above; the removal walks the same shape back. A counter at 0 stays 0.
void DrlgAddRoomReference(DrlgRoom* room, i32 level);
void DrlgRemoveRoomReference(DrlgRoom* room, i32 level);
// The lowest level holding a reference, else 4; kept while the current holds.
void DrlgRecomputeRoomStatus(DrlgRoom* room);
