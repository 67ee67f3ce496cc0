// 1,000 maze rooms populated through the room population (groups, member
// rolls, spot tests, populate rows) against the same objects created at the
// same points from a list.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <vector>

#include "BenchKit.h"
#include "UnitScript.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/OBJECTS/objrgn.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

// Times ObjectsPopulateRoom over the rooms of one level against plain SUnitCreate calls for the
// same objects. The fixture populates the level, records the seeds, runs one trial pass and lists
// the objects it added, then removes them. Both benchmarks go through Rooms, which repeats the
// passes and takes the new objects away with the timer paused, so each pass starts from the same
// set of objects.
constexpr i32 kMaze = 21;
constexpr i32 kRooms = 1000;

struct Made {
  i32 cls, x, y;
  // An index into Fixture::rooms.
  size_t room;
};

struct Fixture {
  std::unique_ptr<vqsrv::UnitWorld> world;
  std::vector<GameRoom*> rooms;
  std::vector<SeedRecord> seeds;
  SeedRecord objectSeed{};
  std::vector<Made> list;  // what one pass over the rooms makes
  Fixture() {
    if (!benchkit::StartKit("bench_server")) return;
    world = std::make_unique<vqsrv::UnitWorld>();
    rooms = world->PopulateLevel(kMaze);
    KGAMEDATA* game = world->Game();
    // Seeds are saved before the trial pass, so that later passes can start from the same values.
    for (GameRoom* r : rooms) seeds.push_back(r->tSeed);
    objectSeed = *ObjRgnGetSeed(game);
    // PopulateLevel may already have left objects in the rooms; this set tells them from the ones
    // the trial pass adds.
    const std::set<Unit*> before = Objects();
    Pass(game);
    for (size_t i = 0; i < rooms.size(); ++i)
      for (Unit* u = *DungeonGetRoomUnitList(rooms[i]); u; u = u->ptRoomNext)
        if (u->eType == UNIT_OBJECT && !before.count(u))
          list.push_back({static_cast<i32>(u->dwClassId), UnitGetX(u), UnitGetY(u), i});
    RemoveNew(game, before);
  }
  std::set<Unit*> Objects() const {
    std::set<Unit*> out;
    for (GameRoom* r : rooms)
      for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
        if (u->eType == UNIT_OBJECT) out.insert(u);
    return out;
  }
  // Each room populated again from the seeds it started with.
  void Pass(KGAMEDATA* game) {
    *ObjRgnGetSeed(game) = objectSeed;
    // Goes back to zero with the seeds, or the count would carry over from one pass to the next.
    if (ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, kMaze)) lr->nRoomsSeen = 0;
    for (size_t i = 0; i < rooms.size(); ++i) {
      rooms[i]->tSeed = seeds[i];
      ObjectsPopulateRoom(game, rooms[i]);
    }
  }
  void RemoveNew(KGAMEDATA* game, const std::set<Unit*>& keep) {
    // Loops over a separate set, not the rooms' linked lists, since removing a unit while
    // following ptRoomNext would break the walk.
    for (Unit* u : Objects())
      if (!keep.count(u)) SUnitRemove(game, u);
    // The spot counts are emptied too, so that they do not pile up over repeated passes.
    if (ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(game, kMaze)) lr->nShrineSpotCount = lr->nSparseSpotCount = 0;
  }
};

Fixture& Fix() {
  static Fixture* f = new Fixture;  // lives to the end of the run
  return *f;
}

// 1,000 rooms' worth of `make` a run, the made objects removed untimed.
template <typename Make>
void Rooms(benchmark::State& state, Make make) {
  Fixture& f = Fix();
  // Also guards the division by the room count below.
  if (f.rooms.empty()) return state.SkipWithError("no sample data");
  KGAMEDATA* game = f.world->Game();
  const std::set<Unit*> keep = f.Objects();
  // Whole passes only: 30 rooms give 33 passes, or 990 rooms, which is why the item count below
  // multiplies passes by rooms instead of using kRooms.
  const i32 passes = kRooms / static_cast<i32>(f.rooms.size());
  for (auto _ : state) {
    for (i32 p = 0; p < passes; ++p) {
      make(f, game);
      state.PauseTiming();
      f.RemoveNew(game, keep);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * passes * static_cast<i64>(f.rooms.size()));
  state.counters["objects_per_pass"] = static_cast<double>(f.list.size());
}

void BM_ObjectsPopulate(benchmark::State& state) {
  Rooms(state, [](Fixture& f, KGAMEDATA* game) { f.Pass(game); });
}

void BM_ObjectsCreateOnly(benchmark::State& state) {
  Rooms(state, [](Fixture& f, KGAMEDATA* game) {
    // Class, point and room come ready from the list, so no seed is reset or rolled here before
    // the create call.
    for (const Made& m : f.list)
      SUnitCreate(game, UNIT_OBJECT, m.cls, m.x, m.y, f.rooms[m.room], SUNIT_CREATE_PLACE, 0, 0);
  });
}

BENCHMARK(BM_ObjectsPopulate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsCreateOnly)->Unit(benchmark::kMillisecond);

}  // namespace
