// The price of an identified rare ring with 8 stats at the kit's npc 154
// (ITEMSGetTransactionCost, mode 0) against its stat costs alone
// (ITEMSAddStatCosts), the goal being at most twice; the same binary and
// run for both. The sample tables are swapped in only while these run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "DataHost.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "kit/Kit.h"

namespace {

// The fixture loads the sample tables, builds a trader and a ring under them, keeps a copy of the
// tables and puts the earlier ones back. Each benchmark fetches the fixture, skips if it is not
// ok, and swaps the copy in through a scoped guard. The ring and trader are shared by all passes
// and are not rebuilt.
const std::pair<i32, i32> kStats[] = {{0, 12}, {2, 9}, {19, 150}, {39, 30}, {43, 25}, {80, 40}, {96, 20}, {127, 1}};

struct PriceFixture {
  DataTables tables{};
  ItemStatsDataTblDesc items{};
  Unit* trader = nullptr;
  Unit* ring = nullptr;
  bool ok = false;

  PriceFixture() {
    // Both table sets are copied before the load, which replaces them.
    const DataTables before = sgtDataTables;
    const ItemStatsDataTblDesc itemsBefore = *DataTablesGetItemStatsTblDesc();
    const char* root = std::getenv("VHARUNE2_ROOT");
    const std::string dir = std::string(root ? root : "/tmp") + "/price-data";
    std::string error, why;
    if (!vqdata::MakeSampleData(VQ_DATA_SOURCE_DIR, dir, &error) ||
        !vqdata::DataHostStartWithTables(dir, "bench", &why)) {
      std::fprintf(stderr, "Price: no sample data: %s%s\n", error.c_str(), why.c_str());
      return;
    }
    tables = sgtDataTables;
    items = *DataTablesGetItemStatsTblDesc();
    // Build looks up the item code and the affix records and asks for a price, so it must run
    // before the earlier tables return.
    Build();
    sgtDataTables = before;
    *DataTablesGetItemStatsTblDesc() = itemsBefore;
  }

  Unit* NewUnit(u32 type, i32 classId) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = 9;
    u->dwClassId = classId;
    // The unit needs its stat list before Build sets a stat on it.
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    return u;
  }

  void Build() {
    trader = NewUnit(UNIT_PLAYER, 0);
    StatsSetUnitStat(trader, 12, 30, 0);
    ring = NewUnit(UNIT_ITEM, DataTablesGetItemsIndexFromCode(ItemCode("rin ")));
    ITEMSDataInit(nullptr, ring);
    UnitAllocStaticPath(ring, __FILE__, __LINE__);
    ItemData* d = ITEMSGetItemData(ring);
    d->quality = ITEM_QUALITY_RARE;
    d->flags = ITEMFLAG_IDENTIFIED;
    d->version = 100;
    // A prefix and a suffix of the magic affixes (suffixes come first).
    const MagicItemModsDataTblDesc* m = DataTablesGetMagicItemModsTblDesc();
    d->suffix[0] = 1;
    // Affixes are numbered from 1 through suffixes and then prefixes. The pointer difference
    // counts the suffix records, so with 3 suffixes the first prefix would be number 4.
    d->prefix[0] = static_cast<u16>(m->ptPrefixes - m->ptSuffixes + 1);
    StatList* own = StatsAllocList(nullptr, 0x40, 0, UNIT_ITEM, ring->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(ring, own, 1);
    // Each pair is a stat number and its value, set on the ring's linked list and not on the ring
    // directly.
    for (const auto& [stat, value] : kStats) StatsListSetStat(own, stat, value, 0);
    // A price of 0 or 1 counts as failure, so the benchmarks skip instead of timing a ring that
    // was not really priced.
    ok = ITEMSGetTransactionCost(trader, ring, 0, nullptr, 154, 0) > 1;
    if (!ok) std::fprintf(stderr, "Price: the ring has no price\n");
  }
};

// The fixture is never deleted, so its units last until the process ends.
PriceFixture& Fixture() {
  static PriceFixture* f = new PriceFixture;
  return *f;
}

// The constructor saves the current tables before overwriting them, and the destructor restores
// them however the benchmark returns.
struct KitTables {
  DataTables before;
  ItemStatsDataTblDesc itemsBefore;
  explicit KitTables(PriceFixture& f) : before(sgtDataTables), itemsBefore(*DataTablesGetItemStatsTblDesc()) {
    sgtDataTables = f.tables;
    *DataTablesGetItemStatsTblDesc() = f.items;
  }
  ~KitTables() {
    sgtDataTables = before;
    *DataTablesGetItemStatsTblDesc() = itemsBefore;
  }
};

void Price_TransactionCostRare(benchmark::State& state) {
  PriceFixture& f = Fixture();
  if (!f.ok) return state.SkipWithError("no sample data");
  KitTables use(f);
  for (auto _ : state) benchmark::DoNotOptimize(ITEMSGetTransactionCost(f.trader, f.ring, 0, nullptr, 154, 0));
}
BENCHMARK(Price_TransactionCostRare);

void Price_StatCostsAlone(benchmark::State& state) {
  PriceFixture& f = Fixture();
  if (!f.ok) return state.SkipWithError("no sample data");
  KitTables use(f);
  for (auto _ : state) {
    // The three sums are passed by address and start again at 2000 on each pass, so no pass
    // depends on the one before. Adding them up afterwards keeps all three results in use.
    i32 buy = 2000, sell = 2000, repair = 2000;
    ITEMSAddStatCosts(f.ring, &buy, &sell, &repair, 1);
    benchmark::DoNotOptimize(buy + sell + repair);
  }
}
BENCHMARK(Price_StatCostsAlone);

}  // namespace
