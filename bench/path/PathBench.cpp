// Path requests on two fixtures: the 8 x 8 test grid (320 x 320 squares)
// with 10 % of its squares walled from a fixed seed, and level 21 of seed
// 1234 with every room active. Each has 10,000 pairs (a start free for a
// player, a target within 25 squares on each axis); each path type asks for
// them on a unit at the start (a player for type 7, a monster for the rest),
// and a textbook A* (8 neighbours, costs 2 and 3, estimate 2 max + min,
// binary heap, generation-stamped arrays, the player's collision test, 2,000
// expansions) searches the same pairs. Counters:
// median and p99 microseconds per request, the largest expansion count,
// paths found.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "DataHost.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldGrid.h"
#include "WorldWalk.h"
#include "bench/BenchKit.h"
#include "kit/Kit.h"

namespace {

constexpr i32 kGridRooms = 8;
constexpr i32 kPairs = 10000;
constexpr i32 kLevel = 21;
constexpr u32 kLevelSeed = 1234;

struct Pair {
  i32 sx, sy, tx, ty;
  GameRoom* room;  // holds the start
};

bool StartKit() { return benchkit::StartKit("bench_path"); }

// Squares of a box (the fixture's bounds) and the pairs in it.
struct Fixture {
  WorldAct* act = nullptr;
  i32 originX = 0, originY = 0, width = 0, height = 0;
  std::vector<Pair> pairs;

  GameRoom* RoomAt(i32 x, i32 y) const { return DungeonFindRoomInAct(act, x, y); }

  // Starts drawn by `draw`; targets within 25 squares, kept inside the box.
  template <typename Draw>
  void MakePairs(std::mt19937& rng, Draw draw) {
    while (static_cast<i32>(pairs.size()) < kPairs) {
      i32 sx = 0, sy = 0;
      draw(&sx, &sy);
      const i32 tx = std::clamp(sx + static_cast<i32>(rng() % 51) - 25, originX, originX + width - 1);
      const i32 ty = std::clamp(sy + static_cast<i32>(rng() % 51) - 25, originY, originY + height - 1);
      GameRoom* room = RoomAt(sx, sy);
      // Free for a player's cross: then free for every unit here.
      if (!room || CollisionTestPattern(room, sx, sy, COLPAT_CROSS, 0x1C09) || (sx == tx && sy == ty)) continue;
      pairs.push_back({sx, sy, tx, ty, room});
    }
  }
};

// The test grid with its walls.
Fixture* MakeGrid() {
  vqworld::GridSpec spec;
  spec.width = spec.height = kGridRooms;
  spec.levelId = 3;  // not a town: monsters may go anywhere on it
  std::string why;
  vqworld::Grid* grid = vqworld::GridCreate(spec, &why);
  if (!grid) {
    std::fprintf(stderr, "bench_path: %s\n", why.c_str());
    return nullptr;
  }
  auto* f = new Fixture;
  f->act = grid->act;
  f->originX = f->originY = vqworld::kGridOriginTile * 5;
  f->width = f->height = kGridRooms * vqworld::kGridRoomTiles * 5;
  std::mt19937 rng(1234);
  for (i32 i = 0; i < f->width * f->height / 10; ++i) {
    const i32 x = f->originX + static_cast<i32>(rng() % static_cast<u32>(f->width));
    const i32 y = f->originY + static_cast<i32>(rng() % static_cast<u32>(f->height));
    CollisionSetFlagsAt(f->RoomAt(x, y), x, y, COL_BLOCK_WALK);
  }
  f->MakePairs(rng, [&](i32* x, i32* y) {
    // Two squares in from the edge, so a player's cross stays on the map.
    *x = f->originX + 2 + static_cast<i32>(rng() % static_cast<u32>(f->width - 4));
    *y = f->originY + 2 + static_cast<i32>(rng() % static_cast<u32>(f->height - 4));
  });
  return f;
}

// The level with every room active; starts in its rooms.
Fixture* MakeLevel() {
  auto* level = new vqworld::WalkLevel;
  std::string why;
  if (!vqworld::WalkOpenLevel(level, kLevel, kLevelSeed, false, true, &why) || level->rooms.empty()) {
    std::fprintf(stderr, "bench_path: level %d: %s\n", kLevel, why.c_str());
    return nullptr;
  }
  auto* f = new Fixture;
  f->act = level->act;
  // The box round every room: the textbook's arrays cover it.
  i32 x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const GameRoom* room : level->rooms) {
    const RoomCoords& c = room->tRoomCoords;
    x0 = std::min(x0, c.nGameX);
    y0 = std::min(y0, c.nGameY);
    x1 = std::max(x1, c.nGameX + c.nSizeGameX);
    y1 = std::max(y1, c.nGameY + c.nSizeGameY);
  }
  f->originX = x0;
  f->originY = y0;
  f->width = x1 - x0;
  f->height = y1 - y0;
  std::mt19937 rng(1234);
  f->MakePairs(rng, [&](i32* x, i32* y) {
    const GameRoom* room = level->rooms[rng() % level->rooms.size()];
    const RoomCoords& c = room->tRoomCoords;
    *x = c.nGameX + static_cast<i32>(rng() % static_cast<u32>(c.nSizeGameX));
    *y = c.nGameY + static_cast<i32>(rng() % static_cast<u32>(c.nSizeGameY));
  });
  return f;
}

// 0: the test grid, 1: the level; null when the kit or the fixture failed.
Fixture* TheFixture(i64 which) {
  static Fixture* fixtures[2] = {};
  static bool made[2] = {};
  if (!made[which]) {
    made[which] = true;
    if (StartKit()) fixtures[which] = which == 0 ? MakeGrid() : MakeLevel();
  }
  return fixtures[which];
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
  Fixture* fixture = TheFixture(state.range(0));
  if (!fixture) {
    state.SkipWithError("no fixture");
    return;
  }
  const Fixture& f = *fixture;
  const i32 type = static_cast<i32>(state.range(1));
  Unit unit{};
  unit.eType = type == PATH_TYPE_PLAYER ? UNIT_PLAYER : UNIT_MONSTER;
  unit.dwClassId = -1;
  unit.dwMode = 2;
  const Pair& first = f.pairs[0];
  UnitPath* path = PathCreate(nullptr, first.room, first.sx, first.sy, &unit, 0);
  if (unit.eType == UNIT_MONSTER) PathSetType(path, type);
  Stats s;
  for (auto _ : state) {
    s = {};
    s.micros.reserve(kPairs);
    for (const Pair& p : f.pairs) {
      PathSetUnitPosition(path, 0, p.room, p.sx, p.sy);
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

  explicit Textbook(const Fixture& f)
      : g(static_cast<size_t>(f.width) * f.height),
        seen(g.size()),
        closed(g.size()) {
    heap.reserve(1 << 14);
  }

  static i32 Estimate(i32 x, i32 y, i32 tx, i32 ty) {
    const i32 dx = std::abs(x - tx), dy = std::abs(y - ty);
    return 2 * std::max(dx, dy) + std::min(dx, dy);
  }
  // Expansions used, or -1 without a path.
  i32 Find(const Fixture& f, const Pair& p, i32 pattern, u16 mask, bool* found) {
    ++generation;
    heap.clear();
    const auto cell = [&](i32 x, i32 y) { return (y - f.originY) * f.width + (x - f.originX); };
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
      const i32 x = f.originX + c % f.width, y = f.originY + c / f.width;
      for (i32 dy = -1; dy <= 1; ++dy)
        for (i32 dx = -1; dx <= 1; ++dx) {
          if (!dx && !dy) continue;
          const i32 nx = x + dx, ny = y + dy;
          if (nx < f.originX || ny < f.originY || nx >= f.originX + f.width || ny >= f.originY + f.height) continue;
          const i32 n = cell(nx, ny);
          if (closed[n] == generation) continue;
          const i32 ng = g[c] + (dx && dy ? 3 : 2);
          if (seen[n] == generation && g[n] <= ng) continue;
          if (CollisionTestPattern(p.room, nx, ny, pattern, mask)) continue;
          seen[n] = generation;
          g[n] = ng;
          push(ng + Estimate(nx, ny, p.tx, p.ty), n);
        }
    }
    return expansions;
  }
};

void BM_TextbookAStar(benchmark::State& state) {
  Fixture* fixture = TheFixture(state.range(0));
  if (!fixture) {
    state.SkipWithError("no fixture");
    return;
  }
  const Fixture& f = *fixture;
  Textbook t(f);
  Stats s;
  for (auto _ : state) {
    s = {};
    s.micros.reserve(kPairs);
    for (const Pair& p : f.pairs) {
      bool found = false;
      const auto t0 = std::chrono::steady_clock::now();
      const i32 e = t.Find(f, p, COLPAT_CROSS, 0x1C09, &found);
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

// Fixture 0 the test grid, 1 the level.
BENCHMARK(BM_PathFindPath)
    ->ArgNames({"fixture", "type"})
    ->ArgsProduct({{0, 1},
                   {PATH_TYPE_PLAYER, PATH_TYPE_TOWARD, PATH_TYPE_IDASTAR, PATH_TYPE_ASTAR, PATH_TYPE_WALL_FOLLOW}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextbookAStar)->ArgName("fixture")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
