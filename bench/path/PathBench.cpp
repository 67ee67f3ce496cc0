// Path requests over an 8 x 8 block of rooms of 8 x 8 tiles (320 x 320
// squares) with 10 % of the squares walled from a fixed seed: 10,000 pairs
// (a free start, a target within 25 squares on each axis) for each path type
// on a unit at the start, and a textbook A* (8 neighbours, costs 2 and 3,
// estimate 2 max + min, binary heap, generation-stamped arrays, the unit's
// own collision test, 2,000 expansions) on the same pairs. Counters: median
// and p99 microseconds per request, the largest expansion count, paths found.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <queue>
#include <random>
#include <vector>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/tests/world/CollisionRooms.h"

namespace {

constexpr i32 kRooms = 8;
constexpr i32 kOriginTile = 40;
constexpr i32 kOrigin = kOriginTile * 5;
constexpr i32 kSide = kRooms * 40;
constexpr i32 kPairs = 10000;

struct Pair {
  i32 sx, sy, tx, ty;
};

struct Fixture {
  collision_test::World world;
  std::vector<GameRoom*> rooms;
  std::vector<Pair> pairs;

  Fixture() {
    for (i32 ry = 0; ry < kRooms; ++ry)
      for (i32 rx = 0; rx < kRooms; ++rx)
        rooms.push_back(world.AddRoom(kOriginTile + rx * 8, kOriginTile + ry * 8, 8, 8));
    world.Build();
    std::mt19937 rng(1234);
    for (i32 i = 0; i < kSide * kSide / 10; ++i) {
      const i32 x = kOrigin + static_cast<i32>(rng() % kSide), y = kOrigin + static_cast<i32>(rng() % kSide);
      CollisionSetFlagsAt(Room(x, y), x, y, COL_BLOCK_WALK);
    }
    while (static_cast<i32>(pairs.size()) < kPairs) {
      // Two squares in from the edge, so a player's cross stays on the map.
      const i32 sx = kOrigin + 2 + static_cast<i32>(rng() % (kSide - 4));
      const i32 sy = kOrigin + 2 + static_cast<i32>(rng() % (kSide - 4));
      const i32 tx = std::clamp(sx + static_cast<i32>(rng() % 51) - 25, kOrigin, kOrigin + kSide - 1);
      const i32 ty = std::clamp(sy + static_cast<i32>(rng() % 51) - 25, kOrigin, kOrigin + kSide - 1);
      // Free for a player's cross: then free for every unit here.
      if (CollisionTestPattern(Room(sx, sy), sx, sy, COLPAT_CROSS, 0x1C09) || (sx == tx && sy == ty)) continue;
      pairs.push_back({sx, sy, tx, ty});
    }
  }
  GameRoom* Room(i32 x, i32 y) const {
    return rooms[static_cast<size_t>(((y - kOrigin) / 40) * kRooms + (x - kOrigin) / 40)];
  }
};

Fixture& TheFixture() {
  static Fixture* f = new Fixture;
  return *f;
}

struct Stats {
  std::vector<double> micros;
  i32 maxExpansions = 0;
  i32 found = 0;
};

void Report(benchmark::State& state, Stats& s) {
  std::sort(s.micros.begin(), s.micros.end());
  state.counters["median_us"] = s.micros[s.micros.size() / 2];
  state.counters["p99_us"] = s.micros[s.micros.size() * 99 / 100];
  state.counters["max_expansions"] = s.maxExpansions;
  state.counters["found"] = s.found;
}

void BM_PathFindPath(benchmark::State& state) {
  Fixture& f = TheFixture();
  const i32 type = static_cast<i32>(state.range(0));
  Unit unit{};
  unit.eType = type == PATH_TYPE_PLAYER ? UNIT_PLAYER : UNIT_MONSTER;
  unit.dwClassId = -1;
  unit.dwMode = 2;
  const Pair& first = f.pairs[0];
  UnitPath* path = PathCreate(nullptr, f.Room(first.sx, first.sy), first.sx, first.sy, &unit, 0);
  if (unit.eType == UNIT_MONSTER) PathSetType(path, type);
  Stats s;
  for (auto _ : state) {
    s = {};
    s.micros.reserve(kPairs);
    for (const Pair& p : f.pairs) {
      PathSetUnitPosition(path, 0, f.Room(p.sx, p.sy), p.sx, p.sy);
      PathSetVelocity(path, 0x800);
      PathSetTargetCoords(path, p.tx, p.ty);
      const auto t0 = std::chrono::steady_clock::now();
      const i32 n = PathFindPath(path, &unit, 0);
      const auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(n);
      s.micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      s.maxExpansions = std::max(s.maxExpansions, PathGetLastExpansionCount());
      if (n > 0 && PathGetLastStepX(path) == p.tx && PathGetLastStepY(path) == p.ty) ++s.found;
    }
  }
  Report(state, s);
  PathRemoveUnitFootprint(&unit, 1);
  UnitRemoveFromRoom(&unit);
  PathFree(nullptr, path);
}

// The textbook search, for comparison.
struct Textbook {
  std::vector<i32> g;
  std::vector<u32> seen, closed;
  u32 generation = 0;
  using Entry = std::pair<i32, i32>;  // f, cell
  std::vector<Entry> heap;

  Textbook() : g(kSide * kSide), seen(kSide * kSide), closed(kSide * kSide) { heap.reserve(1 << 14); }

  static i32 Estimate(i32 x, i32 y, i32 tx, i32 ty) {
    const i32 dx = std::abs(x - tx), dy = std::abs(y - ty);
    return 2 * std::max(dx, dy) + std::min(dx, dy);
  }
  // Expansions used, or -1 without a path.
  i32 Find(const Fixture& f, GameRoom* room, const Pair& p, i32 pattern, u16 mask, bool* found) {
    ++generation;
    heap.clear();
    const auto cell = [](i32 x, i32 y) { return (y - kOrigin) * kSide + (x - kOrigin); };
    const auto push = [&](i32 fv, i32 c) {
      heap.push_back({-fv, c});
      std::push_heap(heap.begin(), heap.end());
    };
    const i32 start = cell(p.sx, p.sy), goal = cell(p.tx, p.ty);
    g[start] = 0;
    seen[start] = generation;
    push(Estimate(p.sx, p.sy, p.tx, p.ty), start);
    i32 expansions = 0;
    *found = false;
    while (!heap.empty() && expansions < 2000) {
      std::pop_heap(heap.begin(), heap.end());
      const i32 c = heap.back().second;
      heap.pop_back();
      if (closed[c] == generation) continue;
      closed[c] = generation;
      if (c == goal) {
        *found = true;
        break;
      }
      ++expansions;
      const i32 x = kOrigin + c % kSide, y = kOrigin + c / kSide;
      for (i32 dy = -1; dy <= 1; ++dy)
        for (i32 dx = -1; dx <= 1; ++dx) {
          if (!dx && !dy) continue;
          const i32 nx = x + dx, ny = y + dy;
          if (nx < kOrigin || ny < kOrigin || nx >= kOrigin + kSide || ny >= kOrigin + kSide) continue;
          const i32 n = cell(nx, ny);
          if (closed[n] == generation) continue;
          const i32 ng = g[c] + (dx && dy ? 3 : 2);
          if (seen[n] == generation && g[n] <= ng) continue;
          if (CollisionTestPattern(room, nx, ny, pattern, mask)) continue;
          seen[n] = generation;
          g[n] = ng;
          push(ng + Estimate(nx, ny, p.tx, p.ty), n);
        }
    }
    (void)f;
    return expansions;
  }
};

void BM_TextbookAStar(benchmark::State& state) {
  Fixture& f = TheFixture();
  Textbook t;
  Stats s;
  for (auto _ : state) {
    s = {};
    s.micros.reserve(kPairs);
    for (const Pair& p : f.pairs) {
      bool found = false;
      const auto t0 = std::chrono::steady_clock::now();
      const i32 e = t.Find(f, f.Room(p.sx, p.sy), p, COLPAT_CROSS, 0x1C09, &found);
      const auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(e);
      s.micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      s.maxExpansions = std::max(s.maxExpansions, e);
      s.found += found;
    }
  }
  Report(state, s);
}

}  // namespace

BENCHMARK(BM_PathFindPath)
    ->ArgName("type")
    ->Arg(PATH_TYPE_PLAYER)
    ->Arg(PATH_TYPE_TOWARD)
    ->Arg(PATH_TYPE_IDASTAR)
    ->Arg(PATH_TYPE_ASTAR)
    ->Arg(PATH_TYPE_WALL_FOLLOW)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextbookAStar)->Iterations(1)->Unit(benchmark::kMillisecond);
