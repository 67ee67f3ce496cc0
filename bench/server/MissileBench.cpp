// 500 kit missiles in flight, one frame per pass through the missile
// dispatch, against a plain loop stepping 500 points along the same lines
// with the same collision-map tests (the squares crossed and the terrain
// under the point).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchKit.h"
#include "SkillScript.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/MissMode.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kMissiles = 500;
constexpr i32 kFramesPerFlight = 64;  // then every missile starts again
constexpr i32 kVelocity = 4;
constexpr i32 kAim = 12;
constexpr u16 kMask = 0x104;

using Clock = std::chrono::steady_clock;

struct Flight {
  std::unique_ptr<vqsrv::SkillSession> session;
  Unit* owner = nullptr;
  i32 row = -1;
  std::vector<std::pair<i32, i32>> aims;
  std::vector<Unit*> missiles;
  bool ready = false;

  Flight() {
    if (!benchkit::StartKit("bench_server")) return;
    session = std::make_unique<vqsrv::SkillSession>();
    if (session->Run("new P player 0").rfind("error", 0) == 0) return;
    owner = session->World().Find("P");
    for (i32 i = 0; i < sgptDataTables->nNumMissiles; ++i)
      if (std::strcmp(DataTablesGetMissileRecord(i)->szCelFile, "kitpoison") == 0) row = i;
    SeedRecord s{};
    SeedInit(&s, 500);
    for (i32 i = 0; i < kMissiles; ++i) {
      i32 dx = 0, dy = 0;
      while (dx == 0 && dy == 0) {
        dx = static_cast<i32>(SeedRoll(&s, 2 * kAim + 1)) - kAim;
        dy = static_cast<i32>(SeedRoll(&s, 2 * kAim + 1)) - kAim;
      }
      aims.emplace_back(dx, dy);
    }
    ready = row >= 0 && Launch();
  }
  bool Launch() {
    KGAMEDATA* game = session->World().Game();
    MissilesRemoveAll(game);
    missiles.clear();
    for (auto [dx, dy] : aims) {
      MissileCreateParams c{};
      c.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET | MISSILE_CREATE_VELOCITY | MISSILE_CREATE_RANGE;
      c.hOwner = owner;
      c.nMissile = row;
      c.nX = UnitGetX(owner);
      c.nY = UnitGetY(owner);
      c.nTargetX = dx;
      c.nTargetY = dy;
      c.nVelocity = kVelocity;
      c.nRange = 30000;
      c.nSkillLevel = 1;
      Unit* m = MissilesCreateMissile(game, &c);
      if (!m) return false;
      missiles.push_back(m);
    }
    return true;
  }
};

Flight& Fixture() {
  static Flight* f = new Flight;  // lives to the end of the run
  return *f;
}

void BM_MissileFlight(benchmark::State& state) {
  Flight& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no missiles");
    return;
  }
  KGAMEDATA* game = f.session->World().Game();
  std::vector<u32> ids(f.missiles.size());
  i32 frame = 0;
  for (auto _ : state) {
    if (++frame == kFramesPerFlight) {
      f.Launch();
      frame = 0;
    }
    for (std::size_t i = 0; i < f.missiles.size(); ++i) ids[i] = f.missiles[i] ? f.missiles[i]->dwUnitId : 0;
    // Only the frame's dispatch counts; the look-up that tells which missiles
    // it removed is the benchmark's own bookkeeping.
    const Clock::time_point start = Clock::now();
    for (Unit* m : f.missiles)
      if (m) MissileSrvDoDispatch(game, m);
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    // A missile removed at a wall leaves its slot null for the rest of the
    // flight.
    for (std::size_t i = 0; i < f.missiles.size(); ++i)
      if (f.missiles[i] && !SUnitFindUnit(game, UNIT_MISSILE, ids[i])) f.missiles[i] = nullptr;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMissiles);
}
BENCHMARK(BM_MissileFlight)->UseManualTime();

// The same lines as 16.16 points with the path's step; each square entered
// is tested with the missile's size and mask, and the word under the point
// for terrain, as the step does.
void BM_MissileLineLoop(benchmark::State& state) {
  Flight& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no missiles");
    return;
  }
  struct Point {
    u32 x, y;
    i32 sx, sy;
    bool stopped;
  };
  GameRoom* room = UnitGetRoom(f.owner);
  // The size the missiles are tested with: their row's.
  const i32 size = DataTablesGetMissileRecord(f.row)->nSize;
  const u32 x0 = static_cast<u32>(UnitGetX(f.owner)) * 65536 + 32768, y0 = static_cast<u32>(UnitGetY(f.owner)) * 65536 + 32768;
  std::vector<Point> start;
  for (auto [dx, dy] : f.aims) {
    PathVector v{};
    i32 dir = 0;
    PathComputeStepDirection(&v, &dir, x0, y0, x0 + static_cast<u32>(dx * 65536), y0 + static_cast<u32>(dy * 65536));
    const i64 step = (static_cast<i64>(kVelocity) * 256 * 3 / 4 * 1024) >> 6;
    start.push_back({x0, y0, static_cast<i32>((v.nX * step) >> 12), static_cast<i32>((v.nY * step) >> 12), false});
  }
  std::vector<Point> points = start;
  i32 frame = 0;
  u32 hits = 0;
  for (auto _ : state) {
    if (++frame == kFramesPerFlight) {
      points = start;
      frame = 0;
    }
    for (Point& p : points) {
      if (p.stopped) continue;
      const i32 ox = static_cast<i32>(p.x >> 16), oy = static_cast<i32>(p.y >> 16);
      p.x += static_cast<u32>(p.sx);
      p.y += static_cast<u32>(p.sy);
      const i32 nx = static_cast<i32>(p.x >> 16), ny = static_cast<i32>(p.y >> 16);
      if (nx != ox || ny != oy) {
        GameRoom* here = RoomFindContainingPoint(room, nx, ny);
        if (!here || CollisionTestBySize(here, nx, ny, size, 0x4)) {
          p.stopped = true;
          continue;
        }
        hits += CollisionTestBySize(here, nx, ny, size, kMask) != 0;
      }
      hits += CollisionGetFlagsAt(room, nx, ny, 0x5) != 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMissiles);
}
BENCHMARK(BM_MissileLineLoop);

}  // namespace
