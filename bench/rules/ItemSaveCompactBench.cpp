// A 40-item inventory written as a compact item list and read back record by
// record, against the same items through the character save's item stream
// (each written with ITEMSWriteToSave and read back into a blank item), in the
// same binary and run.
#include <benchmark/benchmark.h>

#include <vector>

#include "RulesKitTables.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SaveLoad/saveload.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// One fixture, built on first use, places the items in a player's inventory and keeps a list of
// the same pointers. One benchmark hands the whole inventory to the list writer and walks the
// records that come out; the other goes through the pointers one by one. Both need the fixture
// before they put its tables in place, since building it is what fills them.
constexpr i32 kItems = 40;
constexpr i32 kBuffer = 16384;

struct InventoryFixture {
  rulesbench::KitTables kit;
  Unit* player = nullptr;
  std::vector<Unit*> items;
  Unit* target = nullptr;
  u32 nextId = 10;

  Unit* NewItem(u32 code) {
    Unit* u = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    // The id is raised before use, so the first item gets 11 and the seed 11 * 77 = 847; no two
    // items share either.
    u->dwUnitId = ++nextId;
    u->dwClassId = DataTablesGetItemsIndexFromCode(code);
    u->dwInitSeed = nextId * 77;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    ITEMSDataInit(nullptr, u);
    UnitAllocStaticPath(u, __FILE__, __LINE__);
    ITEMSSetQuality(u, ITEM_QUALITY_NORMAL);
    ITEMSDataSetFlags(u, ITEMFLAG_IDENTIFIED, 1);
    ITEMSDataSetLevelId(u, 20);
    StatsSetUnitStat(u, 72, 30, 0);
    StatsSetUnitStat(u, 73, 40, 0);
    return u;
  }

  InventoryFixture() {
    // The lambda runs inside Load, while the sample tables are in place, because the code lookups
    // need them. Returning false leaves kit.ok false, and both benchmarks then skip.
    kit.Load("itemsavecompact", [this] {
      player = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
      player->dwUnitId = 1;
      StatsAllocUnitList(player, 0, nullptr, nullptr, __FILE__, __LINE__);
      INVENTORYAlloc(nullptr, player);
      const u32 codes[] = {ItemCode("hp1 "), ItemCode("mp1 "), ItemCode("isc "), ItemCode("gmr "), ItemCode("hp2 ")};
      for (i32 k = 0; k < kItems; ++k) {
        Unit* it = NewItem(codes[k % 5]);
        // Ten items go side by side in the top row of each of four pages: item 27 lands on page 2,
        // column 7.
        const u8 page = static_cast<u8>(k / 10);
        if (!INVENTORYPlaceItemInPage(player->pInventory, it, k % 10, 0, 0, page)) return false;
        items.push_back(it);
      }
      target = NewItem(ItemCode("hp1 "));
      return INVENTORYGetItemCount(player->pInventory) == kItems;
    });
  }
};

InventoryFixture& Fixture() {
  static InventoryFixture f;
  return f;
}

void ItemSaveCompactList(benchmark::State& state) {
  InventoryFixture& f = Fixture();
  if (!f.kit.ok) return state.SkipWithError("no sample data");
  rulesbench::UseKitTables use(f.kit);
  std::vector<u8> buf(kBuffer);
  for (auto _ : state) {
    const i32 n = ItemSaveWriteInventory(f.player->pInventory, buf.data(), kBuffer, 0);
    // Records start after the first 4 bytes, and each has 2 bytes before it that the unpacker is
    // not given, hence the step of 2 + used.
    i32 at = 4, read = 0;
    ItemSave r;
    while (at + 2 < n) {
      const i32 used = ItemSaveUnpackRecord(&r, buf.data() + at + 2, n - at - 2);
      // A result of 0 would not move past the record, so the walk ends and the count below reports
      // it.
      if (!used) break;
      at += 2 + used;
      ++read;
    }
    if (read != kItems) return state.SkipWithError("the list did not read back");
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(ItemSaveCompactList);

void ItemBitStreamSave(benchmark::State& state) {
  InventoryFixture& f = Fixture();
  if (!f.kit.ok) return state.SkipWithError("no sample data");
  rulesbench::UseKitTables use(f.kit);
  std::vector<u8> buf(kBuffer);
  std::vector<i32> sizes(kItems);
  for (auto _ : state) {
    i32 at = 0;
    for (i32 k = 0; k < kItems; ++k) {
      // Items are packed end to end; each size is kept as the limit for reading that item back.
      sizes[static_cast<size_t>(k)] = ITEMSWriteToSave(f.items[static_cast<size_t>(k)], buf.data() + at, kBuffer - at, 1, 1, 0);
      at += sizes[static_cast<size_t>(k)];
    }
    at = 0;
    for (i32 k = 0; k < kItems; ++k) {
      i32 error = 0;
      // Every read goes into the same target, so no item is allocated inside the timed loop.
      const i32 used = ITEMSReadFromSave(f.target, buf.data() + at, sizes[static_cast<size_t>(k)], 1, nullptr, 96, &error);
      if (used <= 0) return state.SkipWithError("the stream did not read back");
      at += used;
    }
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(ItemBitStreamSave);

}  // namespace
