// The twelve mods of a unique turned into stats against twelve StatsListSetStat
// calls of the same values, the item's property list created and freed alike
// on both sides; the same binary and run. The sample data's tables are swapped
// in only while these benchmarks run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataHost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "kit/Kit.h"

namespace {

// The fixture loads the sample tables, makes one unique item, applies its mods once and records
// the resulting stats in values. QualityMods_Apply repeats that application, while
// QualityMods_SetStats builds an equal list straight from values. Each pass starts from the same
// seed and ends by removing the list it made, so the shared item enters every pass without one.
// The flag below ties this together, since it is how a finished list is found again on the item.
constexpr u32 kItemListFlags = 0x40;
constexpr u32 kSeed = 0x2468ACE1;

// Keeps its own copy of the loaded tables so that KitTables can install them later. They are
// copied by plain assignment, so rows reached through pointers are shared and must outlive the
// fixture.
struct ModsFixture {
  DataTables tables{};
  ItemStatsDataTblDesc items{};
  Unit* unique = nullptr;
  std::vector<StatEntry> values;  // what the unique's mods store
  bool ok = false;

  ModsFixture() {
    const DataTables before = sgtDataTables;
    const ItemStatsDataTblDesc itemsBefore = *DataTablesGetItemStatsTblDesc();
    const char* root = std::getenv("VHARUNE2_ROOT");
    // With the variable unset this gives /tmp/itemmods-data.
    const std::string dir = std::string(root ? root : "/tmp") + "/itemmods-data";
    std::string error, why;
    // The second call runs only if the first succeeds, so why stays empty when making the data
    // fails.
    if (!vqdata::MakeSampleData(VQ_DATA_SOURCE_DIR, dir, &error) ||
        !vqdata::DataHostStartWithTables(dir, "bench", &why)) {
      std::fprintf(stderr, "QualityMods: no sample data: %s%s\n", error.c_str(), why.c_str());
      return;
    }
    tables = sgtDataTables;
    items = *DataTablesGetItemStatsTblDesc();
    Build();
    sgtDataTables = before;
    *DataTablesGetItemStatsTblDesc() = itemsBefore;
  }

  void Build() {
    // Stays -1 when no row has the name; the loop runs to the end, so the last of several matches
    // would win.
    i32 row = -1;
    for (i32 i = 0; i < sgtDataTables.nNumUniqueItems; ++i)
      if (std::strcmp(sgtDataTables.ptUniqueItems[i].szIndex, "ImTwelve") == 0) row = i;
    if (row < 0) {
      std::fprintf(stderr, "QualityMods: the kit has no 12-mod unique\n");
      return;
    }
    unique = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    unique->dwUnitId = 9;
    unique->dwClassId = DataTablesGetItemsIndexFromCode(sgtDataTables.ptUniqueItems[row].dwCode);
    StatsAllocUnitList(unique, 0, nullptr, nullptr, __FILE__, __LINE__);
    ITEMSDataInit(nullptr, unique);
    ITEMSSetQuality(unique, ITEM_QUALITY_UNIQUE);
    ITEMSSetFileIndex(unique, row);
    ITEMSDataSetVersion(unique, 100);
    ITEMSDataSetLevelId(unique, 30);
    // The same seed as in the timed loops, so rolls drawn from it while recording agree with those
    // drawn while timing.
    SeedInit(ITEMSDataGetHRand(unique), kSeed);
    ITEMMODSApplyQualityMods(3, nullptr, unique, nullptr, 0, 0);
    StatList* list = StatsGetListWithFlag(unique, kItemListFlags);
    const i32 n = StatsListGetStatCount(list);
    values.resize(static_cast<std::size_t>(n));
    StatsListCopyEntries(list, values.data(), n);
    // The entries are already copied out, so the list can go; the item is left bare for the first
    // timed pass.
    StatsRemoveListFromUnit(unique, list);
    StatsListFree(list);
    // The baseline makes one call per recorded entry, so any other count would not be twelve mods
    // against twelve calls.
    if (n != 12) {
      std::fprintf(stderr, "QualityMods: the unique stores %d stats, not 12\n", n);
      return;
    }
    ok = true;
  }
};

ModsFixture& Fixture() {
  static ModsFixture* f = new ModsFixture;
  return *f;
}

// Installs the fixture's tables for one scope. The initialisers save the current globals before
// the constructor body overwrites them, and the destructor puts them back.
struct KitTables {
  DataTables before;
  ItemStatsDataTblDesc itemsBefore;
  explicit KitTables(ModsFixture& f) : before(sgtDataTables), itemsBefore(*DataTablesGetItemStatsTblDesc()) {
    sgtDataTables = f.tables;
    *DataTablesGetItemStatsTblDesc() = f.items;
  }
  ~KitTables() {
    sgtDataTables = before;
    *DataTablesGetItemStatsTblDesc() = itemsBefore;
  }
};

void FreeItemList(Unit* item) {
  StatList* list = StatsGetListWithFlag(item, kItemListFlags);
  // Unlinked before it is freed, so that the unit does not keep a pointer to freed memory.
  StatsRemoveListFromUnit(item, list);
  StatsListFree(list);
}

void QualityMods_Apply(benchmark::State& state) {
  ModsFixture& f = Fixture();
  if (!f.ok) return state.SkipWithError("no sample data");
  KitTables use(f);
  for (auto _ : state) {
    SeedInit(ITEMSDataGetHRand(f.unique), kSeed);
    ITEMMODSApplyQualityMods(3, nullptr, f.unique, nullptr, 0, 0);
    FreeItemList(f.unique);
  }
}
BENCHMARK(QualityMods_Apply);

void QualityMods_SetStats(benchmark::State& state) {
  ModsFixture& f = Fixture();
  if (!f.ok) return state.SkipWithError("no sample data");
  KitTables use(f);
  for (auto _ : state) {
    // Nothing here rolls, but seeding keeps its cost on both sides.
    SeedInit(ITEMSDataGetHRand(f.unique), kSeed);
    // Must carry kItemListFlags, because FreeItemList looks the list up by that flag.
    StatList* list = StatsAllocList(nullptr, kItemListFlags, 0, UNIT_ITEM, f.unique->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(f.unique, list, 1);
    StatsListSetState(list, 0);
    for (const StatEntry& e : f.values) StatsListSetStat(list, e.wStatId, e.nValue, e.wLayer);
    benchmark::ClobberMemory();
    FreeItemList(f.unique);
  }
}
BENCHMARK(QualityMods_SetStats);

}  // namespace
