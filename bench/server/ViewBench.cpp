// A frame of view updates: 8 clients whose players stand in the centre of a
// 3 x 3 grid, so each sees all 9 rooms, 200 monsters spread over the rooms
// and 5 % of them changed per frame. The view update walks the rooms' lists
// of changed units; the baseline walks every unit of every room each client
// sees and picks the changed ones. The update pass is timed alone and, for
// context, with the frame's marks and end, which both share.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "UnitScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnit.h"
#include "WorldGrid.h"

namespace {

constexpr u32 kClients = 8;
constexpr u32 kMonsters = 200;
constexpr u32 kChangedPerFrame = kMonsters / 20;

struct ViewFixture {
  std::unique_ptr<vqsrv::UnitWorld> world;
  vqworld::Grid* grid = nullptr;
  KGAMEDATA* game = nullptr;
  std::vector<ClientRecord*> clients;
  std::vector<Unit*> monsters;
  u32 next = 0;
  bool ready = false;

  ViewFixture() {
    if (!benchkit::StartKit("bench_server")) return;
    vqworld::GridSpec spec;
    spec.width = 3;
    spec.height = 3;
    std::string why;
    grid = vqworld::GridCreate(spec, &why);
    if (!grid) return;
    world = std::make_unique<vqsrv::UnitWorld>();
    game = world->Game();
    game->apActs[0] = grid->act;
    i32 monsterClass = -1;
    for (i32 c = 0; c < sgtDataTables.nNumMonStats && monsterClass < 0; ++c) {
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
      if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED))) monsterClass = c;
    }
    if (monsterClass < 0) return;
    GameRoom* centre = vqworld::GridRoom(grid, 1, 1);
    const RoomCoords& cc = centre->tRoomCoords;
    for (u32 i = 0; i < kClients; ++i) {
      ClientRecord* c = ClientCreate(game, 10 + i, 0, ("viewer" + std::to_string(i)).c_str(), "");
      Unit* p = SUnitCreate(game, UNIT_PLAYER, 0, cc.nGameX + 2 + static_cast<i32>(i), cc.nGameY + 2, centre,
                            SUNIT_CREATE_PLACE, 0, 0);
      if (!c || !p) return;
      ClientSetPlayerUnit(c, p);
      clients.push_back(c);
    }
    for (u32 i = 0; i < kMonsters; ++i) {
      GameRoom* room = vqworld::GridRoom(grid, static_cast<i32>(i % 3), static_cast<i32>(i / 3 % 3));
      const RoomCoords& rc = room->tRoomCoords;
      const i32 k = static_cast<i32>(i / 9);
      Unit* m = SUnitCreate(game, UNIT_MONSTER, monsterClass, rc.nGameX + 1 + k % (rc.nSizeGameX - 2),
                            rc.nGameY + 1 + k / (rc.nSizeGameX - 2), room, SUNIT_CREATE_PLACE, 0, 0);
      if (!m || !UnitGetRoom(m)) return;
      monsters.push_back(m);
    }
    for (ClientRecord* c : clients) ClientSetViewRoom(c, centre);
    EndFrame();
    ready = true;
  }

  void MarkChanged() {
    for (u32 i = 0; i < kChangedPerFrame; ++i) {
      UnitMarkChanged(monsters[next]);
      next = (next + 7) % kMonsters;
    }
  }
  void EndFrame() {
    LevelClearChangedUnits(game);
    LevelClearPendingRemovals(game);
    for (ClientRecord* c : clients)
      while (ClientMessageBlock* b = ClientQueuePopBlock(c)) ClientQueueReleaseBlock(c, b);
  }
};

ViewFixture& Fixture() {
  static ViewFixture* f = new ViewFixture;  // lives to the end of the run
  return *f;
}

// The view update with the changed units found by walking every unit of
// every room the client sees.
void WalkEveryUnit(KGAMEDATA* game, ClientRecord* client) {
  Unit* player = ClientGetPlayerUnit(client, 0);
  GameRoom* view = client->pViewRoom;
  LevelSendRemovedUnits(view, client);
  if (game->apActs[0]->bUnitsChanged) {
    GameRoom** rooms = nullptr;
    u32 count = 0;
    DungeonGetAdjacentRooms(view, &rooms, &count);
    for (u32 r = 0; r < count; ++r)
      for (Unit* u = *DungeonGetRoomUnitList(rooms[r]); u; u = u->ptRoomNext)
        if (u->dwFlags & UNIT_FLAG_IN_CHANGED_LIST) LevelSendUnitToClient(u, client, game);
  }
  StatsForEachChanged(player, player, PlrMsgSendStat);
  client->nFramesSinceRefresh += 1;
  ArenaSendChangedScores(game, client);
  UnitMarkChanged(player);
}

// kWhole: the frame with its marks and its end (common to both); else the
// update pass alone, timed by hand.
template <bool kWalkAll, bool kWhole>
void RunFrames(benchmark::State& state) {
  ViewFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no grid of 200 monsters");
    return;
  }
  for (auto _ : state) {
    f.MarkChanged();
    const auto start = std::chrono::steady_clock::now();
    for (ClientRecord* c : f.clients) {
      if (kWalkAll) WalkEveryUnit(f.game, c);
      else ClientUpdateView(f.game, c);
    }
    const auto end = std::chrono::steady_clock::now();
    f.EndFrame();
    if (!kWhole) state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ViewUpdate(benchmark::State& state) { RunFrames<false, false>(state); }
void BM_ViewUpdateWalkEveryUnit(benchmark::State& state) { RunFrames<true, false>(state); }
void BM_ViewFrame(benchmark::State& state) { RunFrames<false, true>(state); }
void BM_ViewFrameWalkEveryUnit(benchmark::State& state) { RunFrames<true, true>(state); }

}  // namespace

BENCHMARK(BM_ViewUpdate)->UseManualTime();
BENCHMARK(BM_ViewUpdateWalkEveryUnit)->UseManualTime();
BENCHMARK(BM_ViewFrame);
BENCHMARK(BM_ViewFrameWalkEveryUnit);
