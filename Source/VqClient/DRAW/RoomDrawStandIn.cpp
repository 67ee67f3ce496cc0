// Stand-in of the room drawing: keeps the order of the passes it is asked
// for, draws the floor tiles of the active rooms in the floor pass and their
// walls and units in the wall and unit pass.
#include "VqClient/DRAW/RoomDraw.h"

#include <algorithm>
#include <vector>

#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/View.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"

namespace {
constexpr u32 kLog = 64;
constexpr i32 kFloorAnchorX = 80, kFloorAnchorY = -80;
RoomDrawPassId gLog[kLog];
u32 gLogCount = 0;
}  // namespace

void RoomDrawInit(ClientView* view) { view->rooms = RoomDrawState{1, 0}; }
void RoomDrawFree(ClientView* view) { view->rooms = RoomDrawState{}; }
void RoomDrawBuildList(ClientView* view, u32) { ++view->rooms.builds; }
namespace {

template <typename Fn>
void ForEachTile(WorldAct* act, bool floors, Fn fn) {
  for (GameRoom* room = DungeonGetFirstActiveRoom(act); room; room = DungeonGetNextActiveRoom(act, room)) {
    if (!room->ptTiles) continue;
    const RoomTileList& list = floors ? room->ptTiles->tFloors : room->ptTiles->tWalls;
    for (i32 i = 0; i < list.nCount; ++i) {
      const DrlgTile& t = list.ptTiles[i];
      if (t.ptTile && !(t.dwFlags & DRLGTILE_HIDDEN)) fn(t);
    }
  }
}

// Full light everywhere until the room drawing reads the light map per vertex.
void DrawFloors(const ClientView* view, WorldAct* act) {
  u8 grid[8 * 8 * 12] = {};
  for (u32 v = 0; v < 64; ++v) grid[v * 12] = 255;
  ForEachTile(act, true, [&](const DrlgTile& t) {
    DrawFloorBlock(t.ptTile, grid, t.nScreenX + kFloorAnchorX - view->offsetX, t.nScreenY + kFloorAnchorY - view->offsetY,
                   0, 0, 255, 0, 0);
  });
}

// Walls nearer the bottom of the screen after those behind them.
void DrawWalls(const ClientView* view, WorldAct* act) {
  std::vector<const DrlgTile*> walls;
  ForEachTile(act, false, [&](const DrlgTile& t) { walls.push_back(&t); });
  std::stable_sort(walls.begin(), walls.end(), [](const DrlgTile* a, const DrlgTile* b) { return a->nScreenY < b->nScreenY; });
  const u32 lights[6] = {255, 255, 255, 255, 255, 255};
  for (const DrlgTile* t : walls) DrawTile(t->ptTile, t->nScreenX - view->offsetX, t->nScreenY - view->offsetY, lights, 0);
}

}  // namespace

void RoomDrawPass(ClientView* view, RoomDrawPassId pass) {
  if (gLogCount < kLog) gLog[gLogCount++] = pass;
  WorldAct* act = ClientGetCurrentAct();
  if (!act) return;
  if (pass == ROOM_PASS_FLOOR) DrawFloors(view, act);
  if (pass != ROOM_PASS_WALL_UNIT) return;
  DrawWalls(view, act);
  for (GameRoom* room = DungeonGetFirstActiveRoom(act); room; room = DungeonGetNextActiveRoom(act, room))
    for (Unit* unit = room->ptUnitFirst; unit; unit = unit->ptRoomNext)
      if (unit->eType != UNIT_ROOMTILE) ClientDrawWorldUnit(unit, 255, 0);
}

const RoomDrawPassId* RoomDrawGetPassLog(u32* count) {
  *count = gLogCount;
  return gLog;
}
void RoomDrawClearPassLog() { gLogCount = 0; }
