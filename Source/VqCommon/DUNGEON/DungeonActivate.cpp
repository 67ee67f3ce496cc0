// The act's side of room activation: forwarders to the generator.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

namespace {

// Null passes through, so a move with only one side, such as a player entering, still reaches the
// generator.
DrlgRoom* DrlgRoomOf(const GameRoom* room) { return room ? room->ptDrlgRoom : nullptr; }

// Unlike a missing room, a missing act or generator is fatal.
Drlg* ActDrlg(const WorldAct* act) {
  if (!act || !act->ptActDrlg) ERROR_HALT(__LINE__);
  return act->ptActDrlg;
}

}  // namespace

void DungeonChangeActiveRoom(GameRoom* oldRoom, GameRoom* newRoom) {
  DrlgChangeActiveRoom(DrlgRoomOf(oldRoom), DrlgRoomOf(newRoom));
}

void DungeonSetActiveRoom(GameRoom* oldRoom, GameRoom* newRoom) { DungeonChangeActiveRoom(oldRoom, newRoom); }

void DungeonMovePlayerRoom(GameRoom* oldRoom, GameRoom* newRoom) { DungeonChangeActiveRoom(oldRoom, newRoom); }

// The hint may be null. A hold and its release take the same arguments, and the client's pair of
// calls goes through these same two functions.
void DungeonHoldRoomAtTile(WorldAct* act, i32 levelId, i32 tileX, i32 tileY, GameRoom* hint) {
  DrlgHoldRoomAtTile(ActDrlg(act), levelId, tileX, tileY, DrlgRoomOf(hint));
}

void DungeonClientActivateRoom(WorldAct* act, i32 levelId, i32 tileX, i32 tileY, GameRoom* hint) {
  DungeonHoldRoomAtTile(act, levelId, tileX, tileY, hint);
}

void DungeonReleaseRoomAtTile(WorldAct* act, i32 levelId, i32 tileX, i32 tileY, GameRoom* hint) {
  DrlgReleaseRoomAtTile(ActDrlg(act), levelId, tileX, tileY, DrlgRoomOf(hint));
}

void DungeonClientReleaseRoom(WorldAct* act, i32 levelId, i32 tileX, i32 tileY, GameRoom* hint) {
  DungeonReleaseRoomAtTile(act, levelId, tileX, tileY, hint);
}

GameRoom* DungeonGetRoomAtTile(WorldAct* act, i32 tileX, i32 tileY) {
  return DrlgGetActiveRoomAtTile(ActDrlg(act), tileX, tileY);
}

GameRoom* DrlgActivateRoomAt(WorldAct* act, i32 tileX, i32 tileY) { return DungeonGetRoomAtTile(act, tileX, tileY); }

// Generator status 3 and above counts as inactive: 2 gives 0, 3 gives 1.
u32 DungeonIsRoomInactive(const GameRoom* room) {
  if (!room || !room->ptDrlgRoom) ERROR_HALT(__LINE__);
  return DrlgGetRoomStatus(room->ptDrlgRoom) >= 3 ? 1u : 0u;
}

// For server acts only: a client act halts. The act serves just for this check; the answer comes
// from the generator room.
u32 DungeonTestRoomCanUnTile(WorldAct* act, GameRoom* room) {
  if (!act || act->bClient || !room || !room->ptDrlgRoom) ERROR_HALT(__LINE__);
  return DrlgTestRoomCanUnTile(room->ptDrlgRoom);
}

u32 ActCanReleaseRoom(WorldAct* act, GameRoom* room) { return DungeonTestRoomCanUnTile(act, room); }

void ActReleaseRoom(WorldAct* act, GameRoom* room) { DungeonRemoveRoom(act, room); }

// A null room, or one without a generator room, is quietly ignored here, where the test above
// halts.
void DungeonSetRoomUnTileAllowed(GameRoom* room, u32 allow) {
  if (!room || !room->ptDrlgRoom) return;
  DrlgSetRoomUnTileAllowed(room->ptDrlgRoom, allow);
}

GameRoom* DungeonGetFirstActiveRoom(WorldAct* act) { return DrlgGetFirstActiveRoom(ActDrlg(act)); }

// Continues the walk begun by DungeonGetFirstActiveRoom. The position is taken from current, so
// that room must still exist at this call, and a loop has to stop on null because a null current
// halts.
GameRoom* DungeonGetNextActiveRoom(WorldAct* act, GameRoom* current) {
  if (!current) ERROR_HALT(__LINE__);
  return DrlgGetNextActiveRoom(ActDrlg(act), current->ptDrlgRoom);
}
