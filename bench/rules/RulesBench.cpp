// Reading a unit's stat (one binary search in its totals) against
// std::lower_bound over a sorted vector of the same keys, and a seeded roll
// against std::minstd_rand with a modulo; the same binary and run for both
// sides of each pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <random>
#include <vector>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Inventory.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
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

// ---- placement and is-a ----

// Hand-made tables: item rows of 1 x 1 (filler) and 2 x 2, a 10 x 4 layout
// row 0, and 76 item types whose equivalences form chains.
constexpr i32 kTypes = 76;

struct ItemFixture {
  ItemFixture() {
    items.resize(kTypes + 2);
    std::memset(items.data(), 0, sizeof(ItemsRecord) * items.size());
    items[0].nInvwidth = items[0].nInvheight = 1;
    items[1].nInvwidth = items[1].nInvheight = 2;
    for (i32 t = 0; t < kTypes; ++t) {
      items[2 + t].nInvwidth = items[2 + t].nInvheight = 1;
      items[2 + t].nType = static_cast<i16>(t);
      items[2 + t].nType2 = static_cast<i16>(t % 5 == 0 ? (t * 7) % kTypes : 0);
    }
    ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
    d->ptItemStats = items.data();
    d->nSize = static_cast<i32>(items.size());
    layouts.resize(NUM_INVENTORY_ROWS);
    std::memset(layouts.data(), 0, sizeof(InventoryRecord) * layouts.size());
    for (InventoryRecord& r : layouts) r.tGrid.nGridX = 10, r.tGrid.nGridY = 4;
    sgptInventoryInitStats = layouts.data();
    nInventoryInitStats = NUM_INVENTORY_ROWS;
    // The type matrix: t reaches t / 2 and t / 3, and every type reaches 0.
    words = (kTypes + 31) / 32;
    matrix.assign(static_cast<std::size_t>(kTypes * words), 0);
    for (i32 a = 0; a < kTypes; ++a)
      for (i32 b = 0; b < kTypes; ++b) {
        bool yes = b == 0;
        for (i32 t = a; t > 0 && !yes; t /= 2) yes = t == b;
        for (i32 t = a; t > 0 && !yes; t /= 3) yes = t == b;
        if (yes) {
          matrix[static_cast<std::size_t>(a * words + b / 32)] |= 1u << (b % 32);
          bits.set(static_cast<std::size_t>(a * kTypes + b));
        }
      }
    sgtDataTables.nNumItemTypes = kTypes;
    sgtDataTables.pdwItemTypesIsA = matrix.data();
    sgtDataTables.nItemTypesIsAWords = words;

    owner = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
    INVENTORYAlloc(nullptr, owner);
    // Half the page taken by fillers, scattered by a fixed seed.
    std::mt19937 rng(11);
    i32 placed = 0;
    while (placed < 20) {
      Unit* f = NewItem(0);
      if (INVENTORYPlaceItemInPage(owner->pInventory, f, static_cast<i32>(rng() % 10), static_cast<i32>(rng() % 4), 0,
                                   0))
        ++placed;
    }
    InventoryGrid* g = INVENTORYGetGrid(owner->pInventory, INV_GRID_FIRST_PAGE, nullptr);
    for (i32 c = 0; c < 40; ++c) taken[c] = g->cells[c] != nullptr;
    probe = NewItem(1);
    for (i32 i = 0; i < kOrder; ++i) {
      isaItems.push_back(NewItem(2 + static_cast<i32>(rng() % kTypes)));
      isaTypes.push_back(static_cast<i32>(rng() % kTypes));
    }
  }
  Unit* NewItem(i32 row) {
    Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    it->dwClassId = row;
    ITEMSDataInit(nullptr, it);
    UnitAllocStaticPath(it, __FILE__, __LINE__);
    return it;
  }
  std::vector<ItemsRecord> items;
  std::vector<InventoryRecord> layouts;
  std::vector<u32> matrix;
  std::bitset<kTypes * kTypes> bits;
  i32 words = 0;
  Unit* owner = nullptr;
  Unit* probe = nullptr;
  bool taken[40] = {};
  std::vector<Unit*> isaItems;
  std::vector<i32> isaTypes;
};

ItemFixture& Items() {
  static ItemFixture* f = new ItemFixture;
  return *f;
}

// The same best-fit scan (from the left: rows, then columns) and contact
// score over a plain bool grid; a call with sizes known only at run time,
// as the inventory's are.
__attribute__((noinline)) bool PlainBestFit(const bool* cells, i32 W, i32 H, i32 w, i32 h, i32* outX, i32* outY) {
  auto at = [&](i32 x, i32 y) { return cells[y * W + x]; };
  i32 best = 0;
  for (i32 y = 0; y + h <= H; ++y)
    for (i32 x = 0; x + w <= W; ++x) {
      bool free = true;
      for (i32 cy = y; cy < y + h && free; ++cy)
        for (i32 cx = x; cx < x + w && free; ++cx) free = !at(cx, cy);
      if (!free) continue;
      i32 s = 0;
      if (x == 0) s += h; else for (i32 cy = y; cy < y + h; ++cy) s += at(x - 1, cy);
      if (x + w >= W) s += h; else for (i32 cy = y; cy < y + h; ++cy) s += at(x + w, cy);
      if (y == 0) s += w; else for (i32 cx = x; cx < x + w; ++cx) s += at(cx, y - 1);
      if (y + h >= H) s += w; else for (i32 cx = x; cx < x + w; ++cx) s += at(cx, y + h);
      if (s >= 2 * (w + h)) s = 255;
      if (s > best) {
        best = s, *outX = x, *outY = y;
        if (s == 255) return true;
      }
    }
  return best > 0;
}

void FindPageSpace_Inventory(benchmark::State& state) {
  ItemFixture& f = Items();
  i32 x = 0, y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(INVENTORYFindPageSpace(f.owner->pInventory, f.probe, 0, &x, &y, 0));
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(FindPageSpace_Inventory);

void FindPageSpace_PlainBoolGrid(benchmark::State& state) {
  ItemFixture& f = Items();
  i32 x = 0, y = 0, W = 10, H = 4, w = 2, h = 2;
  benchmark::DoNotOptimize(W);
  benchmark::DoNotOptimize(H);
  benchmark::DoNotOptimize(w);
  benchmark::DoNotOptimize(h);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainBestFit(f.taken, W, H, w, h, &x, &y));
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(FindPageSpace_PlainBoolGrid);

void ItemIsA_Matrix(benchmark::State& state) {
  ItemFixture& f = Items();
  u32 i = 0;
  for (auto _ : state) {
    const u32 k = i++ & (kOrder - 1);
    benchmark::DoNotOptimize(ITEMSIsA(f.isaItems[k], f.isaTypes[k]));
  }
}
BENCHMARK(ItemIsA_Matrix);

void ItemIsA_StdBitset(benchmark::State& state) {
  ItemFixture& f = Items();
  u32 i = 0;
  for (auto _ : state) {
    const u32 k = i++ & (kOrder - 1);
    // The same reads: the item's row for its type, then one bit.
    const ItemsRecord& r = f.items[static_cast<std::size_t>(f.isaItems[k]->dwClassId)];
    benchmark::DoNotOptimize(f.bits.test(static_cast<std::size_t>(r.nType * kTypes + f.isaTypes[k])));
  }
}
BENCHMARK(ItemIsA_StdBitset);

}  // namespace
