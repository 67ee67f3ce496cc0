// Pop areas seen from the act: the client's player position handed to the
// generator room under its game room.
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"

void DungeonUpdateRoomPops(GameRoom* room, i32 x, i32 y, u32 force) {
  if (!room) return;
  PresetUpdatePopsAt(room->ptDrlgRoom, x, y, force);
}
