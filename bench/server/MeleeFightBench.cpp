// 200 kit melee monsters around two players in the first maze: frames of
// their thinks, walks, strikes and hits, reported per think so that it
// compares with ThinkBaseline's nearest-player search per monster.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "DamageScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr u32 kMonsters = 200;
constexpr i32 kLevel = 21;
constexpr u32 kFramesPerRound = 25;
constexpr i32 kStatLife = 6, kStatMaxLife = 7;
constexpr i32 kPlayerLife = 1 << 30;

struct FightFixture {
  std::unique_ptr<vqsrv::DamageWorld> world;
  std::vector<Unit*> players;
  bool ready = false;

  FightFixture() {
    if (!benchkit::StartKit("bench_server")) return;
    world = std::make_unique<vqsrv::DamageWorld>();
    KGAMEDATA* game = world->Game();
    i32 cx = 0, cy = 0, x = 0, y = 0;
    if (world->Units().BuildLevel(kLevel, &cx, &cy) <= 0) return;
    WorldAct* act = game->apActs[0];
    if (!DungeonFindLevelEntryPosition(act, kLevel, 0, &x, &y, 2)) return;
    const i32 cls = DataTablesGetMonStatsRecord(690) ? 690 : -1;  // husk
    if (cls < 0) return;
    std::string why;
    for (i32 i = 0; i < 2; ++i) {
      GameRoom* room = DungeonFindRoomInAct(act, x + 2 * i, y);
      Unit* p = room ? world->NewPlayerAt(i ? "b" : "a", 0, x + 2 * i, y, room, &why) : nullptr;
      if (!p) return;
      players.push_back(p);
    }
    Heal();
    // Rings of monsters around the players, each on a square of a room.
    u32 made = 0;
    for (i32 r = 3; made < kMonsters && r < 40; r += 2)
      for (i32 dx = -r; dx <= r && made < kMonsters; dx += 2)
        for (i32 dy : {-r, r}) {
          GameRoom* room = DungeonFindRoomInAct(act, x + dx, y + dy);
          if (made < kMonsters && room && DungeonGetLevelId(room) == kLevel &&
              SUnitCreate(game, UNIT_MONSTER, cls, x + dx, y + dy, room, SUNIT_CREATE_PLACE, 1, 0))
            ++made;
        }
    ready = made == kMonsters;
  }
  // The players never fall, so the fight goes on.
  void Heal() {
    for (Unit* p : players) {
      StatsSetUnitStat(p, kStatMaxLife, kPlayerLife, 0);
      StatsSetUnitStat(p, kStatLife, kPlayerLife, 0);
    }
  }
};

FightFixture& Fixture() {
  static FightFixture* f = new FightFixture;  // lives to the end of the run
  return *f;
}

void BM_MeleeFight(benchmark::State& state) {
  FightFixture& f = Fixture();
  if (!f.ready) return state.SkipWithError("no sample data");
  KGAMEDATA* game = f.world->Game();
  const u32 thinks = game->dwAiThinks;
  double lost = 0;
  for (auto _ : state) {
    f.world->Frames(kFramesPerRound);
    state.PauseTiming();
    for (Unit* p : f.players) lost += kPlayerLife - StatsGetUnitStat(p, kStatLife, 0);
    f.Heal();
    state.ResumeTiming();
  }
  const u32 done = game->dwAiThinks - thinks;
  // Thinks stand for items, so items per second compare with the baseline's.
  state.SetItemsProcessed(done);
  state.counters["thinks_per_frame"] =
      benchmark::Counter(static_cast<double>(done) / (static_cast<double>(state.iterations()) * kFramesPerRound));
  // The players' life lost (x 256) per frame: the strikes land.
  state.counters["life_lost_per_frame"] =
      benchmark::Counter(lost / (static_cast<double>(state.iterations()) * kFramesPerRound));
}
BENCHMARK(BM_MeleeFight)->Unit(benchmark::kMillisecond);

}  // namespace
