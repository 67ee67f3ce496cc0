// Stand-in of the room drawing: keeps the order of the passes it is asked
// for, and in the wall and unit pass draws the units of every active room.
#include "VqClient/DRAW/RoomDraw.h"

#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/View.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"

namespace {
constexpr u32 kLog = 64;
RoomDrawPassId gLog[kLog];
u32 gLogCount = 0;
}  // namespace

void RoomDrawInit(ClientView* view) { view->rooms = RoomDrawState{1, 0}; }
void RoomDrawFree(ClientView* view) { view->rooms = RoomDrawState{}; }
void RoomDrawBuildList(ClientView* view, u32) { ++view->rooms.builds; }
void RoomDrawPass(ClientView*, RoomDrawPassId pass) {
  if (gLogCount < kLog) gLog[gLogCount++] = pass;
  if (pass != ROOM_PASS_WALL_UNIT) return;
  WorldAct* act = ClientGetCurrentAct();
  if (!act) return;
  for (GameRoom* room = DungeonGetFirstActiveRoom(act); room; room = DungeonGetNextActiveRoom(act, room))
    for (Unit* unit = room->ptUnitFirst; unit; unit = unit->ptRoomNext)
      if (unit->eType != UNIT_ROOMTILE) ClientDrawWorldUnit(unit, 255, 0);
}
const RoomDrawPassId* RoomDrawGetPassLog(u32* count) {
  *count = gLogCount;
  return gLog;
}
void RoomDrawClearPassLog() { gLogCount = 0; }
