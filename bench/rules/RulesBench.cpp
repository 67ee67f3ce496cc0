// Reading a unit's stat (one binary search in its totals) against
// std::lower_bound over a sorted vector of the same keys, and a seeded roll
// against std::minstd_rand with a modulo; the same binary and run for both
// sides of each pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kTotals = 64;
constexpr i32 kStats = 128;
// The read order: long enough that no branch predictor learns it by heart.
constexpr i32 kOrder = 1 << 16;

// A plain stat table and a monster whose list holds 64 totals (every other stat).
struct StatFixture {
  StatFixture() {
    rows.resize(kStats);
    for (i32 s = 0; s < kStats; ++s) {
      std::memset(&rows[s], 0, sizeof(ItemStatCostRecord));
      rows[s].wStat = static_cast<u16>(s);
      rows[s].nOpBase = -1;
      for (i16& o : rows[s].nOpStat) o = -1;
    }
    sgtDataTables.ptItemStatCost = rows.data();
    sgtDataTables.nNumItemStatCost = kStats;
    char why[64];
    DataTablesBuildItemStatCost(why, sizeof(why));
    unit = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
    StatsAllocUnitList(unit, 0, nullptr, nullptr, __FILE__, __LINE__);
    for (i32 i = 0; i < kTotals; ++i) {
      StatsSetUnitStat(unit, 2 * i, 100 + i, 0);
      keys.push_back(StatKey(2 * i, 0));
    }
    // Reads in a scattered order, each a stat that is there.
    std::mt19937 rng(7);
    for (i32 i = 0; i < kOrder; ++i) order.push_back(2 * static_cast<i32>(rng() % kTotals));
  }
  std::vector<ItemStatCostRecord> rows;
  std::vector<u32> keys;
  std::vector<i32> order;
  Unit* unit = nullptr;
};

StatFixture& Fixture() {
  static StatFixture* f = new StatFixture;
  return *f;
}

// Reads in an order of `period` reads that repeats: a short period lets the
// branch predictor learn the baseline's searches by heart, a long one does not.
void StatReadUnit(benchmark::State& state, i32 period) {
  StatFixture& f = Fixture();
  std::size_t i = 0;
  const std::size_t mask = static_cast<std::size_t>(period) - 1;
  for (auto _ : state) {
    i32 stat = f.order[i++ & mask];
    benchmark::DoNotOptimize(StatsGetUnitStat(f.unit, stat, 0));
  }
}

void StatReadLowerBound(benchmark::State& state, i32 period) {
  StatFixture& f = Fixture();
  std::vector<std::pair<u32, i32>> sorted;
  for (i32 k = 0; k < kTotals; ++k) sorted.push_back({f.keys[k], 100 + k});
  std::size_t i = 0;
  const std::size_t mask = static_cast<std::size_t>(period) - 1;
  for (auto _ : state) {
    u32 key = StatKey(f.order[i++ & mask], 0);
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                               [](const std::pair<u32, i32>& e, u32 k) { return e.first < k; });
    benchmark::DoNotOptimize(it != sorted.end() && it->first == key ? it->second : 0);
  }
}

void StatRead_StatsGetUnitStat(benchmark::State& state) { StatReadUnit(state, kOrder); }
void StatRead_StdLowerBound(benchmark::State& state) { StatReadLowerBound(state, kOrder); }
void StatRead_StatsGetUnitStat_Repeat1024(benchmark::State& state) { StatReadUnit(state, 1024); }
void StatRead_StdLowerBound_Repeat1024(benchmark::State& state) { StatReadLowerBound(state, 1024); }
BENCHMARK(StatRead_StatsGetUnitStat);
BENCHMARK(StatRead_StdLowerBound);
BENCHMARK(StatRead_StatsGetUnitStat_Repeat1024);
BENCHMARK(StatRead_StdLowerBound_Repeat1024);

// Ranges that are not powers of two, as most rolls are.
constexpr i32 kRanges[8] = {6, 10, 100, 37, 1000, 3, 25, 7};

void SeedRoll_Seed(benchmark::State& state) {
  SeedRecord s;
  SeedInit(&s, 12345);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SeedRoll(&s, kRanges[i++ & 7]));
}
BENCHMARK(SeedRoll_Seed);

void SeedRoll_MinstdModulo(benchmark::State& state) {
  std::minstd_rand r(12345);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(static_cast<u32>(r()) % static_cast<u32>(kRanges[i++ & 7]));
}
BENCHMARK(SeedRoll_MinstdModulo);

}  // namespace
