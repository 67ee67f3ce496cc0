// CullRange: UnitFindCullRange with the default filter over 300 units spread
// in the 3 x 3 block of rooms of the test grid (level 21), against
// UnitFindDefaultTest over the same 300 units from a std::vector. Across: the
// search square spans rooms, so every adjacent room is walked; Inside: it lies
// in the centre room, so only that room's units are. The cull allocates and
// frees its result array per search, as its callers do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldGrid.h"
#include "bench/BenchKit.h"

namespace {

constexpr int kUnits = 300;
constexpr int kRoomSquares = vqworld::kGridRoomTiles * 5;
constexpr int kOrigin = vqworld::kGridOriginTile * 5;

struct CullFixture {
  vqworld::Grid* grid = nullptr;
  std::vector<Unit*> units;
  std::vector<ObjectData> objects = std::vector<ObjectData>(kUnits);
  // The other benchmarks of this program stand in their own tables; the kit's
  // are installed only while these run.
  DataTables tables{};
  bool ok = false;

  CullFixture() {
    const DataTables before = sgtDataTables;
    if (!benchkit::StartKit("bench_rules")) return;
    vqworld::GridSpec spec;
    spec.width = spec.height = 3;
    spec.levelId = 21;
    std::string why;
    grid = vqworld::GridCreate(spec, &why);
    if (!grid) {
      std::fprintf(stderr, "CullRange: %s\n", why.c_str());
      sgtDataTables = before;
      return;
    }
    std::mt19937 rng(21);
    for (int i = 0; i < kUnits; ++i) {
      const u32 type = rng() % 4 == 3 ? u32{UNIT_OBJECT} : static_cast<u32>(rng() % 3);
      Unit* u = UnitAlloc(nullptr, type == 2 ? UNIT_ITEM : type, __FILE__, __LINE__);
      u->dwUnitId = static_cast<u32>(i + 1);
      u->dwClassId = static_cast<i32>(rng() % 7);
      u->dwMode = 1 + rng() % 4;
      const int x = kOrigin + static_cast<int>(rng() % (3 * kRoomSquares));
      const int y = kOrigin + static_cast<int>(rng() % (3 * kRoomSquares));
      GameRoom* room = vqworld::GridRoom(grid, (x - kOrigin) / kRoomSquares, (y - kOrigin) / kRoomSquares);
      if (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER) {
        PathCreate(nullptr, room, x, y, u, 0);
      } else {
        if (u->eType == UNIT_OBJECT) {
          objects[static_cast<size_t>(i)].pObjectTxt = DataTablesGetObjectsRecord(u->dwClassId);
          u->uTypeData = &objects[static_cast<size_t>(i)];
        }
        UnitAllocStaticPath(u, __FILE__, __LINE__);
        UnitSetStaticPosition(u, room, x, y);
        UnitAddToRoom(u, room);
      }
      units.push_back(u);
    }
    tables = sgtDataTables;
    sgtDataTables = before;
    ok = true;
  }
};

CullFixture& Fixture() {
  static CullFixture* f = new CullFixture;
  return *f;
}

UnitFindFilter Filter(int x, int y, int radius) {
  UnitFindFilter f{};
  f.dwFlags = UNIT_FILTER_PLAYERS | UNIT_FILTER_MONSTERS | UNIT_FILTER_ITEMS;
  f.nX = x;
  f.nY = y;
  f.nRadius = radius;
  return f;
}

// The square: across four rooms round the centre room's corner, or well
// inside the centre room.
void Square(bool inside, int* x, int* y, int* range) {
  *x = *y = kOrigin + kRoomSquares + (inside ? 20 : 3);
  *range = inside ? 12 : 25;
}

void Cull(benchmark::State& state, bool inside) {
  CullFixture& f = Fixture();
  if (!f.ok) {
    state.SkipWithError("no sample data");
    return;
  }
  const DataTables saved = sgtDataTables;
  sgtDataTables = f.tables;
  int x, y, range;
  Square(inside, &x, &y, &range);
  GameRoom* room = vqworld::GridRoom(f.grid, 1, 1);
  i64 found = 0;
  for (auto _ : state) {
    UnitFindFilter filter = Filter(x, y, range);
    UnitFindData d;
    UnitFindAllocData(nullptr, &d, room, x, y, range, nullptr, &filter);
    found += UnitFindCullRange(&d);
    benchmark::DoNotOptimize(d.phUnitsArray);
    UnitFindFreeData(&d);
  }
  sgtDataTables = saved;
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void Vector(benchmark::State& state, bool inside) {
  CullFixture& f = Fixture();
  if (!f.ok) {
    state.SkipWithError("no sample data");
    return;
  }
  const DataTables saved = sgtDataTables;
  sgtDataTables = f.tables;
  int x, y, range;
  Square(inside, &x, &y, &range);
  std::vector<Unit*> out;
  out.reserve(kUnits);
  i64 found = 0;
  for (auto _ : state) {
    UnitFindFilter filter = Filter(x, y, range);
    out.clear();
    for (Unit* u : f.units)
      if (UnitFindDefaultTest(u, &filter)) out.push_back(u);
    found += static_cast<i64>(out.size());
    benchmark::DoNotOptimize(out.data());
  }
  sgtDataTables = saved;
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void CullRangeAcross(benchmark::State& state) { Cull(state, false); }
void CullRangeAcrossVector(benchmark::State& state) { Vector(state, false); }
void CullRangeInside(benchmark::State& state) { Cull(state, true); }
void CullRangeInsideVector(benchmark::State& state) { Vector(state, true); }
BENCHMARK(CullRangeAcross);
BENCHMARK(CullRangeAcrossVector);
BENCHMARK(CullRangeInside);
BENCHMARK(CullRangeInsideVector);

}  // namespace
