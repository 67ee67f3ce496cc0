// The skills' radius search over 300 monsters in a 3 x 3 block of level-21
// rooms, from a player in the centre room, against a plain loop over the
// same units in a vector (the same filter, squared distances), once with a
// radius inside the centre room and once with one across all nine.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "UnitScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "WorldGrid.h"

namespace {

constexpr u32 kMonsters = 300;
constexpr u32 kFilter = 0x2;  // living monsters

struct RadiusFixture {
  std::unique_ptr<vqsrv::UnitWorld> world;
  vqworld::Grid* grid = nullptr;
  KGAMEDATA* game = nullptr;
  Unit* source = nullptr;
  std::vector<Unit*> monsters;
  i32 roomSize = 0;
  bool ready = false;

  RadiusFixture() {
    if (!benchkit::StartKit("bench_server")) return;
    vqworld::GridSpec spec;
    spec.width = 3;
    spec.height = 3;
    spec.levelId = 21;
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
    roomSize = cc.nSizeGameX;
    source = SUnitCreate(game, UNIT_PLAYER, 0, cc.nGameX + cc.nSizeGameX / 2, cc.nGameY + cc.nSizeGameY / 2, centre,
                         SUNIT_CREATE_PLACE, 0, 0);
    if (!source) return;
    for (u32 i = 0; i < kMonsters; ++i) {
      GameRoom* room = vqworld::GridRoom(grid, static_cast<i32>(i % 3), static_cast<i32>(i / 3 % 3));
      const RoomCoords& rc = room->tRoomCoords;
      // Spread over the room on a 6 x 6 lattice, so that a radius inside the
      // centre room finds some; standing (mode 1), as the filter passes
      // living monsters only.
      const i32 k = static_cast<i32>(i / 9);
      const i32 x = rc.nGameX + 1 + (k % 6) * (rc.nSizeGameX - 2) / 6;
      const i32 y = rc.nGameY + 1 + (k / 6 % 6) * (rc.nSizeGameY - 2) / 6;
      Unit* m = SUnitCreate(game, UNIT_MONSTER, monsterClass, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
      if (!m || !UnitGetRoom(m)) return;
      monsters.push_back(m);
    }
    ready = true;
  }
  // The grid stands in for level 21 while it lives: the benchmarks after
  // these build their own level 21.
  ~RadiusFixture() {
    if (game) {
      SUnitRemoveAllOfType(game, UNIT_MONSTER);
      SUnitRemoveAllOfType(game, UNIT_PLAYER);
      game->apActs[0] = nullptr;  // the grid frees its act
    }
    vqworld::GridFree(grid);
    world.reset();
  }
};

std::unique_ptr<RadiusFixture> gFixture;
void Build(const benchmark::State&) { gFixture = std::make_unique<RadiusFixture>(); }
void Drop(const benchmark::State&) { gFixture.reset(); }
RadiusFixture& Fixture() { return *gFixture; }

i32 CountOne(SkillsRadiusContext*, Unit*) { return 1; }

// state.range(0): the radius in quarters of a room's side.
void BM_SkillRadius(benchmark::State& state) {
  RadiusFixture& f = Fixture();
  if (!f.ready) return state.SkipWithError("no block of rooms");
  const i32 radius = f.roomSize * static_cast<i32>(state.range(0)) / 4;
  i64 found = 0;
  for (auto _ : state) {
    i32 n = 0;
    SkillsForEachUnitInRadius(
        f.game, f.source, 0, 0, radius, kFilter,
        [](SkillsRadiusContext* c, Unit*) {
          ++*static_cast<i32*>(c->pArgument);
          return 1;
        },
        &n, 0);
    found += n;
  }
  benchmark::DoNotOptimize(found);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SkillRadius)->Arg(1)->Arg(8)->Setup(Build)->Teardown(Drop);

void BM_SkillRadiusVector(benchmark::State& state) {
  RadiusFixture& f = Fixture();
  if (!f.ready) return state.SkipWithError("no block of rooms");
  const i64 radius = f.roomSize * static_cast<i32>(state.range(0)) / 4;
  const i64 r2 = radius * radius;
  const i32 x = UnitGetX(f.source), y = UnitGetY(f.source);
  i64 found = 0;
  for (auto _ : state) {
    i32 n = 0;
    for (Unit* u : f.monsters) {
      const i64 dx = UnitGetX(u) - x, dy = UnitGetY(u) - y;
      if (dx * dx + dy * dy > r2 || !SkillsAuraFilterMatches(f.source, u, kFilter)) continue;
      n += CountOne(nullptr, u);
    }
    found += n;
  }
  benchmark::DoNotOptimize(found);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SkillRadiusVector)->Arg(1)->Arg(8)->Setup(Build)->Teardown(Drop);

}  // namespace
