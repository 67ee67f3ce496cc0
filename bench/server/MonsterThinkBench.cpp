// 200 monsters of the maze thinking once each, two players near, against the
// same squares' nearest-player search over plain arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchKit.h"
#include "UnitScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

// Times MonsterAIThinkTraced over 200 monsters in one room, and beside it a plain-array search for
// the nearest of two players. Both benchmarks share one fixture, built on first use, which places
// the players with their clients and then fills squares with monsters. If any step of that falls
// short, ready stays false and both benchmarks are skipped. The baseline reads positions from the
// same units, so it covers the same 200 by 2 pairs.
constexpr u32 kMonsters = 200;
constexpr i32 kLevel = 21;

struct ThinkFixture {
  std::unique_ptr<vqsrv::UnitWorld> world;
  std::vector<Unit*> monsters;
  std::vector<Unit*> players;
  std::vector<ClientRecord*> clients;
  bool ready = false;

  ThinkFixture() {
    if (!benchkit::StartKit("bench_server")) return;
    world = std::make_unique<vqsrv::UnitWorld>();
    KGAMEDATA* game = world->Game();
    GameRoom* room = world->FirstRoomOfLevel(kLevel);
    if (!room) return;
    const RoomCoords& c = room->tRoomCoords;
    i32 cls = DataTablesGetMonStatsRecord(690) ? 690 : -1;  // husk
    // Runs when class 690 has no record: takes the first enabled row with nAlign 0 that also has a
    // MonStats2 record.
    for (i32 k = 0; k < sgtDataTables.nNumMonStats && cls < 0; ++k) {
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(k);
      if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED)) && row->nAlign == 0 &&
          DataTablesGetMonStats2Record(k))
        cls = k;
    }
    if (cls < 0) return;
    for (u32 i = 0; i < 2; ++i) {
      Unit* p = SUnitCreate(game, UNIT_PLAYER, 0, c.nGameX + 2 + static_cast<i32>(i), c.nGameY + 2, room,
                            SUNIT_CREATE_PLACE, 1, 0);
      ClientRecord* client = ClientCreate(game, 2 + i, 0, i ? "b" : "a", "");
      if (!p || !client) return;
      // Client and player unit are linked in both directions, so either can be reached from the
      // other.
      UnitGetPlayerData(p)->pClient = client;
      ClientSetPlayerUnit(client, p);
      players.push_back(p);
      clients.push_back(client);
    }
    // Walks the room row by row and skips squares where creation fails, giving up after 800 tries.
    // With a width of 40, i = 85 lands on column 5 of row 2. The max with 1 keeps a zero width
    // from dividing by zero.
    for (u32 i = 0; monsters.size() < kMonsters && i < 4 * kMonsters; ++i) {
      const i32 x = c.nGameX + static_cast<i32>(i % static_cast<u32>(std::max(c.nSizeGameX, 1)));
      const i32 y = c.nGameY + static_cast<i32>(i / static_cast<u32>(std::max(c.nSizeGameX, 1)));
      if (Unit* m = SUnitCreate(game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0)) monsters.push_back(m);
    }
    ready = monsters.size() == kMonsters;
  }
};

ThinkFixture& Fixture() {
  static ThinkFixture* f = new ThinkFixture;  // lives to the end of the run
  return *f;
}

void BM_MonsterThink(benchmark::State& state) {
  ThinkFixture& f = Fixture();
  if (!f.ready) return state.SkipWithError("no sample data");
  KGAMEDATA* game = f.world->Game();
  // One context serves all the thinks, so its set-up is not timed.
  MonsterAiThinkContext ctx;
  for (auto _ : state) {
    for (Unit* m : f.monsters) benchmark::DoNotOptimize(MonsterAIThinkTraced(game, m, &ctx));
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kMonsters);
}
BENCHMARK(BM_MonsterThink)->Unit(benchmark::kMicrosecond);

void BM_ThinkBaseline(benchmark::State& state) {
  ThinkFixture& f = Fixture();
  if (!f.ready) return state.SkipWithError("no sample data");
  std::vector<i32> mx, my, px, py;
  // Positions are copied out before the loop, which leaves just the arithmetic to be timed.
  for (Unit* m : f.monsters) mx.push_back(UnitGetX(m)), my.push_back(UnitGetY(m));
  for (Unit* p : f.players) px.push_back(UnitGetX(p)), py.push_back(UnitGetY(p));
  for (auto _ : state) {
    for (size_t i = 0; i < mx.size(); ++i) {
      // The largest i32, so the first player's distance replaces it.
      i32 best = 0x7FFFFFFF;
      for (size_t j = 0; j < px.size(); ++j) {
        const i32 dx = std::abs(mx[i] - px[j]), dy = std::abs(my[i] - py[j]);
        // Approximates the straight distance without a square root: 6 across and 4 down give 6 + 4
        // / 2 = 8.
        best = std::min(best, std::max(dx, dy) + std::min(dx, dy) / 2);
      }
      benchmark::DoNotOptimize(best);
    }
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kMonsters);
}
BENCHMARK(BM_ThinkBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
