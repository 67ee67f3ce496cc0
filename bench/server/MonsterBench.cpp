// 10,000 monsters of the sample kit's three melee classes made and removed in
// the first room of level 21, against as many objects made and removed there.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchKit.h"
#include "UnitScript.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr u32 kUnits = 10000;
constexpr i32 kLevel = 21;
constexpr i32 kMeleeClasses[] = {690, 691, 692};  // husk, thrall, gnawer
constexpr i32 kObjectClass = 0;

struct RoomFixture {
  std::unique_ptr<vqsrv::UnitWorld> world;
  GameRoom* room = nullptr;
  i32 x = 0, y = 0;
  RoomFixture() {
    if (!benchkit::StartKit("bench_server")) return;
    world = std::make_unique<vqsrv::UnitWorld>();
    room = world->FirstRoomOfLevel(kLevel);
    if (!room) return;
    x = room->tRoomCoords.nGameX + 2;
    y = room->tRoomCoords.nGameY + 2;
  }
};

RoomFixture& Fixture() {
  static RoomFixture* f = new RoomFixture;  // lives to the end of the run
  return *f;
}

void MakeAndRemove(benchmark::State& state, u32 type) {
  RoomFixture& f = Fixture();
  if (!f.room) return state.SkipWithError("no sample data");
  KGAMEDATA* game = f.world->Game();
  std::vector<Unit*> made;
  made.reserve(kUnits);
  for (auto _ : state) {
    for (u32 i = 0; i < kUnits; ++i) {
      const i32 cls = type == UNIT_MONSTER ? kMeleeClasses[i % 3] : kObjectClass;
      // One square for all: no footprint test runs for either kind here.
      made.push_back(SUnitCreate(game, type, cls, f.x, f.y, f.room, SUNIT_CREATE_PLACE, type == UNIT_MONSTER ? 1u : 0u, 0));
    }
    for (Unit* u : made)
      if (u) SUnitRemove(game, u);
    made.clear();
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kUnits);
}

void BM_MonsterCreate(benchmark::State& state) { MakeAndRemove(state, UNIT_MONSTER); }
void BM_ObjectCreate(benchmark::State& state) { MakeAndRemove(state, UNIT_OBJECT); }
BENCHMARK(BM_MonsterCreate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCreate)->Unit(benchmark::kMillisecond);

}  // namespace
