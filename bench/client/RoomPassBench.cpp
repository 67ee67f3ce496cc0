// The world view's draw list and its five room passes (light grids from the
// light map, wall light samples, fades) over the view of a figure at the
// maze's entry, 640 x 480 into the windowed renderer, against RoomPassPlain: one
// full-light pass over the same rooms as the view drew them before the room
// passes (floors with a bright grid, walls sorted by their screen height with
// white lights, the rooms' units). Goal: at most 1.5 times.
// AutomapDraw: the full-screen automap of every maze room the client holds,
// all of them explored, with its markers and text lines, against RoomPasses.
// Goal: at most 0.5 times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClientHarness.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/RoomDraw.h"
#include "VqClient/UI/Automap.h"
#include "VqClient/UI/AutomapDraw.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/GAME/View.h"
#include "VqClient/GAME/Wall2.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/UNIT/SUnit.h"
#include "media/VqGfx.h"

namespace {

constexpr i32 kMazeLevel = 21;
// Steps for the town's first loads, then for the maze's.
constexpr u32 kSettleSteps = 25;

// A town session whose player the in-process server moves to the maze's
// entry, run until the client has the maze's rooms and the figure stands.
bool StartInMaze(vqtest::ClientHarness* h, benchmark::State& state) {
  std::string why;
  vqtest::HarnessOptions options;
  options.seed = 7;
  options.taps = false;
  if (!h->Start(options, &why) || h->Step(kSettleSteps) != kSettleSteps || !GetPlayerUnit()) {
    state.SkipWithError(("the town did not start: " + why).c_str());
    return false;
  }
  const u32 id = GetPlayerUnit()->dwUnitId;
  if (KGAMEDATA* game = SrvLockInProcessGame()) {
    if (Unit* player = SUnitFindUnit(game, UNIT_PLAYER, id)) LevelWarpPlayer(game, player, kMazeLevel, 0);
    SrvUnlockInProcessGame(game);
  }
  h->Step(kSettleSteps);
  Unit* control = GetPlayerUnit();
  if (!control || DungeonGetLevelId(UnitGetRoom(control)) != kMazeLevel || !ViewGetClientView()) {
    state.SkipWithError("the figure did not reach the maze");
    h->Leave();
    return false;
  }
  return true;
}

void RoomPasses(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartInMaze(&h, state)) return;
  ClientView* view = ViewGetClientView();
  u64 nodes = 0;
  for (auto _ : state) {
    BeginScene(1, 0, 0, 0);
    DrawListBuild(view);
    const u32 flags = view->drawList.flags;
    if (flags & DRAWLIST_HAS_LOWER) RoomDrawLowerWalls(view);
    RoomDrawFloors(view);
    if (flags & DRAWLIST_HAS_EARLY) RoomDrawEarlyNodes(view);
    RoomDrawWallsAndUnits(view);
    if (flags & DRAWLIST_HAS_ROOFS) RoomDrawRoofs(view);
    gpGfxRenderer->EndScene();
    nodes += view->drawList.nodeCount;
  }
  if (state.iterations() > 0)
    state.counters["nodes_per_frame"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
  h.Leave();
}

void RoomPassPlain(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartInMaze(&h, state)) return;
  const ClientView* view = ViewGetClientView();
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(UnitGetRoom(GetPlayerUnit()), &rooms, &count);
  const std::vector<GameRoom*> near(rooms, rooms + count);
  const u32 white = VqGfxLightOfLevel(255);
  const u32 lights[6] = {white, white, white, white, white, white};
  std::vector<const DrlgTile*> walls;
  u8 grid[GFX_FLOOR_GRID_BYTES];
  for (auto _ : state) {
    BeginScene(1, 0, 0, 0);
    walls.clear();
    for (GameRoom* r : near) {
      if (!r) continue;
      i32 n = 0;
      const DrlgTile* floors = DungeonGetRoomFloorTiles(r, &n);
      for (i32 k = 0; k < n; ++k) {
        const DrlgTile& t = floors[k];
        if (!t.ptTile || (t.dwFlags & DRLGTILE_HIDDEN)) continue;
        const i32 x = t.nScreenX + 80 - view->offsetX, y = t.nScreenY - 80 - view->offsetY;
        VqGfxFillFloorGrid(grid, x, y, 0, 255);
        DrawFloorBlock(t.ptTile, grid, x, y, 0, 0, 255, 0, 0);
      }
      const DrlgTile* wall = DungeonGetRoomWallTiles(r, &n);
      for (i32 k = 0; k < n; ++k)
        if (wall[k].ptTile && !(wall[k].dwFlags & DRLGTILE_HIDDEN)) walls.push_back(&wall[k]);
    }
    std::stable_sort(walls.begin(), walls.end(),
                     [](const DrlgTile* a, const DrlgTile* b) { return a->nScreenY < b->nScreenY; });
    for (const DrlgTile* t : walls)
      DrawTile(t->ptTile, t->nScreenX - view->offsetX, t->nScreenY - view->offsetY, lights, 0);
    for (GameRoom* r : near)
      for (Unit* u = r ? r->ptUnitFirst : nullptr; u; u = u->ptRoomNext)
        if (u->eType != UNIT_ROOMTILE) DrawListDrawUnit(u, white, 0);
    gpGfxRenderer->EndScene();
  }
  h.Leave();
}

void AutomapDrawFull(benchmark::State& state) {
  vqtest::ClientHarness h;
  if (!StartInMaze(&h, state)) return;
  WorldAct* act = ClientGetCurrentAct();
  AutomapSetLevel(AutomapGetLevelLayer(kMazeLevel));
  for (GameRoom* r = act ? DungeonGetFirstActiveRoom(act) : nullptr; r; r = DungeonGetNextActiveRoom(act, r))
    if (DungeonGetLevelId(r) == kMazeLevel) AutomapRevealRoom(r, 1);
  AutomapSetMode(AUTOMAP_MODE_FULL);
  SetUIState(UIStateAutomap, 0, 0);
  u64 cells = 0;
  for (auto _ : state) {
    BeginScene(1, 0, 0, 0);
    AutomapDraw();
    gpGfxRenderer->EndScene();
    cells += AutomapGetLastDrawnCells();
  }
  if (state.iterations() > 0) {
    state.counters["cells_per_frame"] = static_cast<double>(cells) / static_cast<double>(state.iterations());
    state.counters["cells_held"] = AutomapCountCells();
  }
  SetUIState(UIStateAutomap, 1, 0);
  h.Leave();
}

}  // namespace

BENCHMARK(AutomapDrawFull)->Name("AutomapDraw")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RoomPasses)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RoomPassPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();
