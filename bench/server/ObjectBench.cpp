// 10,000 objects that open once operated through the server's entry and their
// end-of-animation events run by the frames, against the same operate
// function called on prepared parameters and the same end handler from a
// loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchKit.h"
#include "UnitScript.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/OBJECTS/objrgn.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr u32 kObjects = 10000;
constexpr i32 kClass = 4;
constexpr u8 kOpenOnce = 18;
constexpr i32 kFrames = 8;

struct Fixture {
  std::unique_ptr<vqsrv::UnitWorld> world;
  GameRoom* room = nullptr;
  i32 x = 0, y = 0;
  Fixture() {
    if (!benchkit::StartKit("bench_server")) return;
    ObjectsRecord* row = DataTablesGetObjectsRecord(kClass);
    row->nInitFn = 0;
    row->nPreOperate = 0;
    row->nOperateFn = kOpenOnce;
    row->nMode[2] = 1;
    row->nFrameCnt[1] = 6 * 256;
    world = std::make_unique<vqsrv::UnitWorld>();
    if (!world->TownSquare(0, &x, &y, &room)) room = nullptr;
  }
};

Fixture& Fix() {
  static Fixture* f = new Fixture;  // lives to the end of the run
  return *f;
}

void Make(KGAMEDATA* game, Fixture& f, std::vector<Unit*>* made) {
  for (u32 i = 0; i < kObjects; ++i)
    made->push_back(SUnitCreate(game, UNIT_OBJECT, kClass, f.x, f.y, f.room, SUNIT_CREATE_PLACE, 0, 0));
}

// Newest first: the room's lists hold the newest at their heads, so each
// removal finds its unit at once and the untimed set-up stays short.
void Remove(KGAMEDATA* game, std::vector<Unit*>* made) {
  for (auto u = made->rbegin(); u != made->rend(); ++u)
    if (*u) SUnitRemove(game, *u);
  made->clear();
}

void BM_ObjectOperate(benchmark::State& state) {
  Fixture& f = Fix();
  if (!f.room) return state.SkipWithError("no sample data");
  KGAMEDATA* game = f.world->Game();
  std::vector<Unit*> made;
  made.reserve(kObjects);
  for (auto _ : state) {
    state.PauseTiming();
    Make(game, f, &made);
    state.ResumeTiming();
    for (Unit* u : made) ObjectsOperateFromUnit(game, nullptr, UNIT_OBJECT, u->dwUnitId);
    for (i32 i = 0; i < kFrames; ++i) {
      ++game->nFrame;
      EventRunFrame(game);
    }
    state.PauseTiming();
    Remove(game, &made);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kObjects);
}

void BM_ObjectOperateDirect(benchmark::State& state) {
  Fixture& f = Fix();
  if (!f.room) return state.SkipWithError("no sample data");
  KGAMEDATA* game = f.world->Game();
  std::vector<Unit*> made;
  std::vector<ObjOperateParams> params;
  made.reserve(kObjects);
  const ObjOperateFn fn = ObjectOperateTable[kOpenOnce];
  const ObjEventFn end = ObjectEventHandlerTable[1];
  for (auto _ : state) {
    state.PauseTiming();
    Make(game, f, &made);
    params.clear();
    for (Unit* u : made) params.push_back({game, u, nullptr, ObjRgnGetSeed(game), kClass});
    state.ResumeTiming();
    for (ObjOperateParams& p : params) fn(&p);
    for (Unit* u : made) end(game, u);
    state.PauseTiming();
    Remove(game, &made);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kObjects);
}

BENCHMARK(BM_ObjectOperate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectOperateDirect)->Unit(benchmark::kMillisecond);

}  // namespace
