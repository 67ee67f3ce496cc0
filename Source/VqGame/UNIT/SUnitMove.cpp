/*
 * Moves units on the server and keeps clients' views in step with the rooms they enter and leave.
 * A path step, a teleport or a warp changes the position first, then SUnitUpdateVisibility
 * compares the client lists of the new and previous room and sends the unit or its removal.
 * SUnitWarpPlayer builds on SUnitTeleport, which for players also records the landing point and
 * queues an event that forgets it. The unit's collision flag ties the steps together: while it is
 * down, no visibility work is done.
 */
#include "VqGame/UNIT/SUnitMove.h"

#include <cassert>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

constexpr u16 kFreeSquareMask = 0x1C09;
constexpr i32 kStepSpeed = 0x400;
// Length of the ring of recent landing points; nRecentIndex runs from 0 to 19, and adwRecentPairs
// must have that many entries.
constexpr i32 kTrailSlots = 20;
// Destination levels for which the quests are asked before a player may pass.
constexpr i32 kQuestWarpLevels[] = {73, 100, 118, 128, 132};

bool HasUnitPath(const Unit* unit) {
  const u32 t = UnitGetType(unit);
  return unit->hPath && (t == UNIT_PLAYER || t == UNIT_MONSTER || t == UNIT_MISSILE);
}

UnitPath* PathOf(Unit* unit) { return static_cast<UnitPath*>(unit->hPath); }

bool IsOwnPlayerOf(ClientRecord* client, Unit* unit) {
  return client && ClientGetPlayerUnit(client, 0) == unit;
}

// Rooms hold the clients' room handles (ClientRoomHandle), in ascending order.
ClientRecord* ClientOfHandle(KGAMEDATA* game, u32 handle) { return handle ? ClientFindById(game, handle - 1) : nullptr; }

// A handle is the client's id plus one: handle 8 finds client 7, and 0 stands for no client.
// Handles without a client are skipped.
void Introduce(KGAMEDATA* game, Unit* unit, u32 handle) {
  ClientRecord* c = ClientOfHandle(game, handle);
  if (c && !IsOwnPlayerOf(c, unit)) SUnitSendToClient(game, unit, c);
}

void Forget(KGAMEDATA* game, Unit* unit, u32 handle) {
  ClientRecord* c = ClientOfHandle(game, handle);
  if (c && !IsOwnPlayerOf(c, unit)) SUnitRemoveFromClient(unit, c);
}

// A view into the room's own array, not a copy; it must not outlive a change to that room's list.
struct ClientList {
  const u32* ids = nullptr;
  u32 count = 0;
};

ClientList ClientsOf(GameRoom* room) {
  ClientList l;
  // A missing room counts as one without clients, so the merge treats everyone in the other room
  // as new or gone.
  if (!room) return l;
  l.ids = room->phClients;
  l.count = room->nNumClients;
  if (!l.ids && l.count) ERROR_HALT(__LINE__);
#ifndef NDEBUG
  // Strictly ascending handles are what the merge in SUnitUpdateVisibility relies on; an unsorted
  // list would send needless introductions and removals.
  for (u32 i = 1; i < l.count; ++i) assert(l.ids[i - 1] < l.ids[i]);
#endif
  return l;
}

// Drops the result to fit the event callback. Its address is also the key by which
// SUnitTeleportExpired removes the event, so both places must name this same function.
void ExpireEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  SUnitTeleportExpired(game, unit, type, arg1, arg2);
}

}  // namespace

GameRoom* SUnitGetPreviousRoom(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit || !HasUnitPath(unit)) return nullptr;
  UnitPath* path = PathOf(unit);
  GameRoom* previous = PathGetPrevRoom(path);
  GameRoom* here = UnitGetRoom(unit);
  const i32 level = here ? DungeonGetLevelId(here) : 0;
  if (previous && level != 0) {
    const i32 act = DungeonGetActFromLevelId(level);
    WorldAct* record = act >= 0 && act < static_cast<i32>(GAME_ACTS) ? game->apActs[act] : nullptr;
    // The stored pointer may belong to a room already released, so it is only compared with the
    // act's live rooms, not dereferenced.
    for (GameRoom* r = record ? ActGetFirstRoom(record) : nullptr; r; r = r->ptNextInAct)
      if (r == previous) return previous;
  }
  // Also reached when the unit has no room now, because its act is then unknown.
  PathClearPrevRoom(path);
  return nullptr;
}

void SUnitUpdateVisibility(KGAMEDATA* game, Unit* unit, GameRoom* oldRoom) {
  if (!unit || !UnitGetCollisionFlag(unit)) return;
  GameRoom* newRoom = UnitGetRoom(unit);
  if (!oldRoom) oldRoom = SUnitGetPreviousRoom(game, unit);
  // Nothing is sent when the unit is still in the same room.
  if (oldRoom && oldRoom == newRoom) return;
  if (UnitGetType(unit) == UNIT_MONSTER && unit->uTypeData)
    static_cast<MonsterData*>(unit->uTypeData)->hSpawnRoom = nullptr;
  const ClientList n = ClientsOf(newRoom), o = ClientsOf(oldRoom);
  u32 i = 0, j = 0;
  // Merges two sorted lists: with new {2, 5, 9} and old {2, 7}, client 2 is left alone, 5 gets the
  // unit, 7 loses it, and the tail loop gives it to 9.
  while (i < n.count && j < o.count) {
    if (n.ids[i] < o.ids[j]) Introduce(game, unit, n.ids[i++]);
    else if (o.ids[j] < n.ids[i]) Forget(game, unit, o.ids[j++]);
    else ++i, ++j;
  }
  for (; i < n.count; ++i) Introduce(game, unit, n.ids[i]);
  for (; j < o.count; ++j) Forget(game, unit, o.ids[j]);
  UnitSetCollisionFlag(unit, 0);
}

i32 SUnitAdvancePath(KGAMEDATA* game, Unit* unit) {
  if (!game) ERROR_HALT(__LINE__);
  // Comes before the step, so the path does not head for a unit that is gone.
  SUnitValidatePathTarget(game, unit);
  const i32 more = PathAdvanceStep(unit, kStepSpeed);
  if (UnitGetCollisionFlag(unit)) SUnitUpdateVisibility(game, unit, nullptr);
  return more ? 1 : 2;
}

i32 SUnitTeleport(KGAMEDATA* game, Unit* unit, GameRoom* room, i32 x, i32 y, BOOL exact, BOOL mark) {
  if (!unit || !HasUnitPath(unit)) ERROR_HALT(__LINE__);
  if (!room) room = RoomFindContainingPoint(UnitGetRoom(unit), x, y);
  if (!room) return 0;
  if (!exact) {
    WorldPoint p{x, y};
    // The search may move the point and return another room; x and y are updated so that the trail
    // below records the real landing place.
    room = CollisionFindFreeCoord(room, &p, UnitGetSizeX(unit), kFreeSquareMask, 0);
    if (!room) return 0;
    x = p.nX;
    y = p.nY;
  }
  // The failure returns all lie before the first message and flag change, so a refused jump tells
  // clients nothing.
  if (!PathSetUnitPosition(PathOf(unit), 0, room, x, y)) return 0;
  const bool player = UnitGetType(unit) == UNIT_PLAYER;
  if (player) {
    RoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    // The player's client hears of the room before the visibility update sends it around.
    SCmdSendLoadRoom(SUnitGetClient(unit), static_cast<u8>(DungeonGetLevelId(room)), static_cast<u16>(c.nTileX),
                     static_cast<u16>(c.nTileY));
  }
  UnitMarkChanged(unit);
  unit->dwFlagsEx |= mark ? SUNIT_FLAGEX_JUMP_MARKED : SUNIT_FLAGEX_JUMPED;
  SUnitUpdateVisibility(game, unit, nullptr);
  if (player && unit->uTypeData) {
    PlayerData* d = UnitGetPlayerData(unit);
    d->nTeleportX = x;
    d->nTeleportY = y;
    d->dwRecentTick = SrvGetTickCount();
    d->adwRecentPairs[d->nRecentIndex][0] = static_cast<u32>(x);
    d->adwRecentPairs[d->nRecentIndex][1] = static_cast<u32>(y);
    // Wraps after the last slot: 19 is followed by 0, overwriting the oldest point.
    d->nRecentIndex = static_cast<u8>((d->nRecentIndex + 1) % kTrailSlots);
    if (game) {
      // A jump at frame 1000 is forgotten at frame 1050.
      EventAddWithCallback(game, unit, SUNIT_TELEPORT_EVENT, game->nFrame + SUNIT_TELEPORT_FRAMES, ExpireEvent, 0, 0);
      PlayerPetsOnOwnerMoved(game, unit, x, y);
    }
  }
  return 1;
}

i32 SUnitTeleportExpired(KGAMEDATA* game, Unit* unit, i32, u32, u32) {
  if (!unit || UnitGetType(unit) != UNIT_PLAYER || !unit->uTypeData) return 0;
  PlayerData* d = UnitGetPlayerData(unit);
  // Zero in both means no remembered destination.
  d->nTeleportX = 0;
  d->nTeleportY = 0;
  // Lets the function be called before the event is due without leaving it queued.
  if (game) EventRemoveUnitEventsByCallback(game, unit, SUNIT_TELEPORT_EVENT, ExpireEvent);
  return 1;
}

void SUnitWarpPlayer(KGAMEDATA* game, Unit* player, Unit* warpTile) {
  if (!game || !player) ERROR_HALT(__LINE__);
  GameRoom* tileRoom = UnitGetRoom(warpTile);
  const i32 warpId = warpTile ? UnitGetClassId(warpTile) : -1;
  // A destination room that this warp builds gets its units (the arrival
  // tile among them) now, not at the next frame's activation of new rooms.
  if (tileRoom && tileRoom->ptDrlgRoom) {
    i32 backId = -1;
    const LvlWarpRecord* back = nullptr;
    if (GameRoom* to = DrlgGetWarpDestination(tileRoom->ptDrlgRoom, warpId, &backId, &back)) SrvActivateRoom(game, to);
  }
  const LvlWarpRecord* warp = nullptr;
  Unit* dest = DungeonGetWarpDestination(tileRoom, warpId, &warp);
  if (!dest) return;
  if (UnitGetType(player) != UNIT_PLAYER) ERROR_HALT(__LINE__);
  WorldPoint p{UnitGetX(dest), UnitGetY(dest)};
  // The free square is sought for the player's size around the arrival tile. Its room decides the
  // level checked below.
  GameRoom* room = CollisionFindFreeCoord(UnitGetRoom(dest), &p, UnitGetSizeX(player), kFreeSquareMask, 1);
  if (!room) return;
  const i32 toLevel = DungeonGetLevelId(room);
  for (i32 level : kQuestWarpLevels)
    if (toLevel == level && QuestsCanWarp(game, player, tileRoom ? DungeonGetLevelId(tileRoom) : 0, toLevel))
      return;
  if (!SUnitTeleport(game, player, room, p.nX, p.nY, 0, 0)) return;
  // The offset counts from where the player landed, not from the tile: landing at (100, 200) with
  // an exit walk of (3, -2) leads to (103, 198). Without a warp record the target is the landing
  // point itself.
  const i32 exitX = UnitGetX(player) + (warp ? warp->nExitWalkX : 0);
  const i32 exitY = UnitGetY(player) + (warp ? warp->nExitWalkY : 0);
  StartModeXY(game, player, 0, PLRMODE_WALK, exitX, exitY, 0);
  // Sends the player's own client the same target as the walk started above.
  SCmdSendUnitModeAtPosition(SUnitGetClient(player), UNIT_PLAYER, UnitGetId(player), 1, static_cast<u16>(exitX),
                             static_cast<u16>(exitY), 0, static_cast<u8>(UnitGetHitPointPercent(player)));
}
