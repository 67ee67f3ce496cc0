// Stand-in of the room drawing: keeps the order of the passes it is asked for.
#include "VqClient/DRAW/RoomDraw.h"

#include "VqClient/GAME/View.h"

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
}
const RoomDrawPassId* RoomDrawGetPassLog(u32* count) {
  *count = gLogCount;
  return gLog;
}
void RoomDrawClearPassLog() { gLogCount = 0; }
