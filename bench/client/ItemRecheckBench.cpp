// The client's equipment re-check of a player wearing 11 of the kit's items
// (body locations 1-10 and the second weapon set's right arm), run twice as
// a stat change does, against the 11 requirement checks it cannot do
// without (ItemRecheckBare). Compare ItemRecheck with ItemRecheckBare.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchKit.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Four characters, padded with a space where shorter, and the terminator.
struct Worn {
  char code[5];
  i32 location;
};
constexpr Worn kWorn[] = {{"hlm ", 1}, {"amu ", 2}, {"bdy ", 3}, {"swd ", 4}, {"shd ", 5}, {"rin ", 6},
                          {"rin ", 7}, {"blt ", 8}, {"bts ", 9}, {"glv ", 10}, {"swd ", 11}};

// The controlled player in its game with the items worn and applied.
struct Wearer {
  // Early returns leave ok false, and the destructor then frees whatever had been made up to that
  // point.
  Unit* player = nullptr;
  std::vector<Unit*> items;
  bool ok = false;
  Wearer() {
    if (!benchkit::StartKit("bench_client")) return;
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    player = ClientCreatePlayer(1, 0, 0, 0, "Hero");
    if (!player) return;
    SetPlayerUnit(player);
    if (!player->pInventory) INVENTORYAlloc(nullptr, player);
    for (i32 s : {0, 2}) StatsSetUnitStat(player, s, 100, 0);
    StatsSetUnitStat(player, 12, 30, 0);
    for (const Worn& w : kWorn) {
      const i32 row = DataTablesGetItemsIndexFromCode(ItemCode(w.code));
      if (row < 0) return;
      Unit* it = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
      it->eType = UNIT_ITEM;
      // The id is taken before the item joins the vector, so the eleven items get 500 to 510 with
      // no duplicates, even for the two rings and two swords that share a code.
      it->dwUnitId = 500 + static_cast<u32>(items.size());
      it->dwClassId = row;
      it->dwMode = 1;
      ITEMSDataInit(nullptr, it);
      ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
      ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
      StatsAllocUnitList(it, 0x40, nullptr, nullptr, __FILE__, __LINE__);
      StatsSetUnitStat(it, 1, 5, 0);
      // Recorded before it is placed, so that the destructor also frees an item whose placing
      // fails.
      items.push_back(it);
      if (!INVENTORYPlaceItemAtBodyLoc(player->pInventory, it, w.location)) return;
      // The sword at location 11 belongs to the second weapon set: it is worn, but its stats are
      // not applied to the player.
      if (w.location != 11) ItemApplyStatsToOwner(it, player, 0);
    }
    ok = true;
  }
  ~Wearer() {
    // The inventory is freed before the items it refers to, and the items are then released from
    // the vector, which holds them whether or not they were placed.
    if (player && player->pInventory) {
      INVENTORYFree(player->pInventory);
      player->pInventory = nullptr;
    }
    for (Unit* it : items) {
      ITEMSDataRelease(nullptr, it);
      UnitFree(it, __FILE__, __LINE__);
    }
    ClientShutdown();
    PlatTestClockEnable(false);
  }
};

void BenchItemRecheck(benchmark::State& state) {
  Wearer w;
  if (!w.ok) return state.SkipWithError("the kit's items could not be worn");
  for (auto _ : state) {
    // One iteration covers both calls, so its time stands for two re-checks against the single
    // round of checks in ItemRecheckBare.
    ItemRecheckEquipment(w.player);
    ItemRecheckEquipment(w.player);
    benchmark::ClobberMemory();
  }
}

void BenchItemRecheckBare(benchmark::State& state) {
  Wearer w;
  if (!w.ok) return state.SkipWithError("the kit's items could not be worn");
  for (auto _ : state) {
    // Goes through the vector rather than the inventory, so finding the worn items costs next to
    // nothing here. The sword at location 11 is checked as well, which makes 11 checks an
    // iteration.
    for (Unit* it : w.items) {
      i32 str = 0, dex = 0, level = 0;
      // The result is otherwise unused; handing it to DoNotOptimize keeps the compiler from
      // dropping it.
      benchmark::DoNotOptimize(ITEMSCheckRequirements(it, w.player, 1, &str, &dex, &level));
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BenchItemRecheck)->Name("ItemRecheck");
BENCHMARK(BenchItemRecheckBare)->Name("ItemRecheckBare");
