// One helm's cycle through the item modes (placed in the grid, taken, worn,
// taken off, dropped and picked up onto the cursor again), against the same
// moves made with the inventory rules' calls alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "ItemScript.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPickUp.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kMovesPerCycle = 6;
constexpr i32 kHelmLocation = 1;

struct Cycle {
  std::unique_ptr<vqsrv::ItemsSession> session;
  KGAMEDATA* game = nullptr;
  Unit* player = nullptr;
  Unit* helm = nullptr;

  // A player in the town with a helm on his cursor.
  bool Start() {
    if (!benchkit::StartKit("bench_server")) return false;
    session = std::make_unique<vqsrv::ItemsSession>();
    std::vector<std::string> out;
    std::string why;
    session->Run("player 0", &out, &why);
    session->Run("create hlm quality 2", &out, &why);
    game = session->World().Game();
    player = SUnitFindUnit(game, UNIT_PLAYER, 1);
    helm = out.size() == 2 ? SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(std::stoul(out[1].substr(5)))) : nullptr;
    if (!player || !helm) return false;
    ITEMSDataSetFlags(helm, ITEMFLAG_IDENTIFIED, 1);
    return ItemModePutOnCursor(game, player, helm) == 1;
  }
};

void BM_ItemModeCycle(benchmark::State& state) {
  Cycle c;
  if (!c.Start()) return state.SkipWithError("no sample data");
  const u32 id = c.helm->dwUnitId;
  BOOL out = 0;
  for (auto _ : state) {
    ITEMSDataSetPage(c.helm, 0);
    bool ok = ItemModePlaceItemInInventory(__FILE__, __LINE__, c.game, c.player, id, 0, 0, 0, 1, nullptr);
    ok &= ItemModeTakeStoredItem(c.game, c.player, id, &out, 1, 0, nullptr, 0) != 0;
    ok &= ItemModeEquipItem(c.game, c.player, id, kHelmLocation, 0, &out) != 0;
    ok &= ItemModeUnequipItem(c.game, c.player, kHelmLocation, 0, &out) != 0;
    ItemModeDropToGround(c.game, c.player, id);
    ItemModePickUpToCursor(c.game, c.player, id, &out);
    ok &= INVENTORYGetCursorItem(c.player->pInventory) == c.helm;
    // The update a frame would send clears the marks.
    InvModeClearUnitItemUpdates(c.player);
    if (!ok) return state.SkipWithError("a move was refused");
  }
  state.SetItemsProcessed(state.iterations() * kMovesPerCycle);
}
BENCHMARK(BM_ItemModeCycle);

// The same six moves as the inventory rules alone make them.
void BM_ItemModeCycleRulesOnly(benchmark::State& state) {
  Cycle c;
  if (!c.Start()) return state.SkipWithError("no sample data");
  Inventory* inv = c.player->pInventory;
  const i32 layout = UnitGetInventoryRecordIndex(c.player, 0, c.game->bExpansion != 0);
  for (auto _ : state) {
    bool ok = INVENTORYPlaceItemInPage(inv, c.helm, 0, 0, layout, 0) && INVENTORYStoreItem(inv, c.helm);
    INVENTORYSetCursorItem(inv, nullptr);
    ok &= INVENTORYRemoveItemSafe(inv, c.helm) == c.helm;
    INVENTORYSetCursorItem(inv, c.helm);
    ok &= INVENTORYPlaceItemAtBodyLoc(inv, c.helm, kHelmLocation) && INVENTORYStoreItem(inv, c.helm);
    INVENTORYSetCursorItem(inv, nullptr);
    ok &= INVENTORYRemoveItemSafe(inv, c.helm) == c.helm;
    INVENTORYSetCursorItem(inv, c.helm);
    INVENTORYSetCursorItem(inv, nullptr);
    INVENTORYSetCursorItem(inv, c.helm);
    benchmark::DoNotOptimize(ok);
    if (!ok) return state.SkipWithError("a move was refused");
  }
  state.SetItemsProcessed(state.iterations() * kMovesPerCycle);
}
BENCHMARK(BM_ItemModeCycleRulesOnly);

}  // namespace
