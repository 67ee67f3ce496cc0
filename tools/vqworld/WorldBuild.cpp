/*
 * Takes one level through three steps that callers run in order: make the act, build the level
 * inside it, then activate the rooms listed from it.
 */
#include "WorldBuild.h"

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

namespace vqworld {

WorldAct* WorldMakeActOfLevel(i32 levelId, u32 seed, bool client) {
  const u8 actNo = DataTablesGetLevelsRecord(levelId)->nAct;
  // Only a server act is given its town's level id; a client act gets 0.
  return ActCreate(actNo, seed, client ? 1 : 0, nullptr, 0, nullptr, client ? 0 : DungeonGetTownLevelId(actNo),
                   nullptr, nullptr);
}

DrlgLevel* WorldBuildLevel(WorldAct* act, i32 levelId) {
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(act), levelId);
  // A level that has rooms is returned as it stands.
  if (!level->ptRoomFirst) DrlgBuildLevel(level);
  return level;
}

std::vector<DrlgRoom*> WorldLevelRooms(const DrlgLevel* level) {
  std::vector<DrlgRoom*> rooms;
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) rooms.push_back(r);
  return rooms;
}

void WorldActivateRooms(const std::vector<DrlgRoom*>& rooms) {
  for (DrlgRoom* r : rooms) DrlgActivateRoom(r);
}

}  // namespace vqworld
