// The act's side of the generator's levels: player counts of levels, their
// release and the centres of a level's exit and start rooms.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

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

DrlgLevelCentres* DungeonGetRoomLevelCentres(GameRoom* room) {
  return DrlgRoomGetLevelCentres(DungeonGetDrlgRoom(room));
}
