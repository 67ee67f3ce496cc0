// A player wearing ten items turned into the two appearance arrays, against
// copying the two arrays and walking the same item list without the table
// lookups; the same binary and run for both sides.
#include <benchmark/benchmark.h>

#include <cstring>

#include "RulesKitTables.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryAppearance.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The fixture builds one player and equips ten magic items on it, one for each body location from
// 1 to 10. Both benchmarks time against that same player: one calls INVENTORYBuildAppearance, the
// other copies two ready arrays and walks the player's item list. The fixture is built on the
// first call to Fixture() and then shared, so neither loop may change the player or its items.
// Each benchmark checks kit.ok first and then holds a UseKitTables for as long as its loop runs.
struct Worn {
  const char* code;
  i32 location;
};
// Head, neck, torso, both arms, both rings, belt, feet and hands.
constexpr Worn kWorn[] = {{"hlm ", 1}, {"amu ", 2}, {"bdy ", 3}, {"swd ", 4}, {"shd ", 5},
                          {"rin ", 6}, {"rin ", 7}, {"blt ", 8}, {"bts ", 9}, {"glv ", 10}};

struct AppearanceFixture {
  rulesbench::KitTables kit;
  Unit* player = nullptr;
  u32 nextId = 1;

  AppearanceFixture() {
    // Load runs in the constructor body, after player and nextId have their initial values,
    // because Build uses both.
    kit.Load("appearance", [this] { return Build(); });
  }
  // Ids come from the running counter: the player gets 1 and the ten items get 2 to 11, so no two
  // units of the fixture share one.
  Unit* NewUnit(u32 type, i32 classId) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = nextId++;
    u->dwClassId = classId;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    return u;
  }
  bool Build() {
    player = NewUnit(UNIT_PLAYER, 0);
    player->dwMode = 1;
    INVENTORYAlloc(nullptr, player);
    for (const Worn& w : kWorn) {
      char code[5];
      // Five bytes are the four characters of the code, padding space included, and the
      // terminating zero.
      std::memcpy(code, w.code, 5);
      Unit* item = NewUnit(UNIT_ITEM, DataTablesGetItemsIndexFromCode(ItemCode(code)));
      ITEMSDataInit(nullptr, item);
      UnitAllocStaticPath(item, __FILE__, __LINE__);
      // Magic items with a coloured suffix: every item takes the colour path.
      ITEMSSetQuality(item, ITEM_QUALITY_MAGIC);
      ITEMSSetSuffix(item, 1, 0);
      ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
      if (!INVENTORYPlaceItemAtBodyLoc(player->pInventory, item, w.location)) {
        std::fprintf(stderr, "Appearance: %s does not go to %d\n", w.code, w.location);
        return false;
      }
      ITEMSDataSetBodyLocation(item, static_cast<u8>(w.location));
      // The walk in Appearance_CopyAndWalk counts just the items in mode 1.
      item->dwMode = 1;
      INVENTORYUpdateWieldOnEquip(player->pInventory, item);
    }
    // The table is built on first use, from the kit's rows.
    return INVENTORYGetAppearanceTable() != nullptr && INVENTORYGetItemCount(player->pInventory) == 10;
  }
};

AppearanceFixture& Fixture() {
  // Held by a pointer that is not deleted, so no destructor runs at exit, when tables and pools
  // may already be gone.
  static AppearanceFixture* f = new AppearanceFixture;
  return *f;
}

void Appearance_BuildAppearance(benchmark::State& state) {
  AppearanceFixture& f = Fixture();
  if (!f.kit.ok) return state.SkipWithError("no sample data");
  rulesbench::UseKitTables use(f.kit);
  u8 graphics[APPEARANCE_COMPONENTS], colours[APPEARANCE_COMPONENTS];
  for (auto _ : state) {
    // The reset belongs to the timed work: each pass starts from empty arrays, not from the
    // previous result.
    std::memset(graphics, APPEARANCE_NONE, sizeof(graphics));
    std::memset(colours, APPEARANCE_NONE, sizeof(colours));
    INVENTORYBuildAppearance(f.player, graphics, colours);
    benchmark::DoNotOptimize(graphics);
    benchmark::DoNotOptimize(colours);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Appearance_BuildAppearance);

void Appearance_CopyAndWalk(benchmark::State& state) {
  AppearanceFixture& f = Fixture();
  if (!f.kit.ok) return state.SkipWithError("no sample data");
  rulesbench::UseKitTables use(f.kit);
  u8 graphics[APPEARANCE_COMPONENTS], colours[APPEARANCE_COMPONENTS];
  u8 stored[2][APPEARANCE_COMPONENTS];
  std::memset(stored, APPEARANCE_NONE, sizeof(stored));
  // Makes the contents of stored opaque to the compiler, which could otherwise turn the copies
  // below into constant fills.
  benchmark::DoNotOptimize(stored);
  for (auto _ : state) {
    std::memcpy(graphics, stored[0], sizeof(graphics));
    std::memcpy(colours, stored[1], sizeof(colours));
    // Build's locations add up to 1 + 2 + ... + 10 = 55; using the sum keeps the walk from being
    // optimised away.
    u32 seen = 0;
    for (Unit* it = INVENTORYGetFirstItem(f.player->pInventory); it; it = INVENTORYGetNextItem(it))
      if (it->dwMode == 1) seen += static_cast<u32>(ITEMSDataGetBodyLocation(it));
    benchmark::DoNotOptimize(seen);
    benchmark::DoNotOptimize(graphics);
    benchmark::DoNotOptimize(colours);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Appearance_CopyAndWalk);

}  // namespace
