// The act's side of the generator's levels: player counts of levels, their
// release, the centres of a level's exit and start rooms, and the client's
// per-frame steps of its act.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/ENVIRONMENT/Environment.h"

void DungeonChangeActiveLevel(GameRoom* oldRoom, GameRoom* newRoom) {
  // A player entering the act or leaving it has one side only.
  DrlgChangeActiveLevel(oldRoom ? DungeonGetDrlgRoom(oldRoom) : nullptr,
                        newRoom ? DungeonGetDrlgRoom(newRoom) : nullptr);
}

void DungeonMovePlayerLevel(GameRoom* oldRoom, GameRoom* newRoom) { DungeonChangeActiveLevel(oldRoom, newRoom); }

void DungeonReleaseIdleLevels(WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  DrlgReleaseIdleLevels(act->ptActDrlg);
}

void ActUpdate(WorldAct* act) { DungeonReleaseIdleLevels(act); }

void ActUpdateAroundRoom(GameRoom* room) { DungeonAnimateNearbyRooms(room); }

i32 ActEnvUpdate(WorldAct* act, GameRoom* room) {
  if (!act) ERROR_HALT(__LINE__);
  return EnvUpdate(act, room);
}

void ActUpdateRoomLists(WorldAct* act) {
  if (!act) ERROR_HALT(__LINE__);
  DrlgPrebuildTick(act->ptActDrlg);
}

void ActPeriodicUpdate(WorldAct* act) { DungeonReleaseIdleLevels(act); }

DrlgLevelCentres* DungeonGetRoomLevelCentres(GameRoom* room) {
  return DrlgRoomGetLevelCentres(DungeonGetDrlgRoom(room));
}
