// One helm's cycle through the item modes (placed in the grid, taken, worn,
// taken off, dropped and picked up onto the cursor again), against the same
// moves made with the inventory rules' calls alone.
#include <benchmark/benchmark.h>

#include "CursorItemKit.h"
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

void BM_ItemModeCycle(benchmark::State& state) {
  CursorItemKit c;
  if (!c.Start("hlm") || !c.MeetStrength()) return state.SkipWithError("no sample data");
  const u32 id = c.item->dwUnitId;
  BOOL out = 0;
  for (auto _ : state) {
    ITEMSDataSetPage(c.item, 0);
    bool ok = ItemModePlaceItemInInventory(__FILE__, __LINE__, c.game, c.player, id, 0, 0, 0, 1, nullptr);
    ok &= ItemModeTakeStoredItem(c.game, c.player, id, &out, 1, 0, nullptr, 0) != 0;
    ok &= ItemModeEquipItem(c.game, c.player, id, kHelmLocation, 0, &out) != 0;
    ok &= ItemModeUnequipItem(c.game, c.player, kHelmLocation, 0, &out) != 0;
    ItemModeDropToGround(c.game, c.player, id);
    ItemModePickUpToCursor(c.game, c.player, id, &out);
    ok &= INVENTORYGetCursorItem(c.player->pInventory) == c.item;
    // The update a frame would send clears the marks.
    InvModeClearUnitItemUpdates(c.player);
    if (!ok) return state.SkipWithError("a move was refused");
  }
  state.SetItemsProcessed(state.iterations() * kMovesPerCycle);
}
BENCHMARK(BM_ItemModeCycle);

// The same six moves as the inventory rules alone make them.
void BM_ItemModeCycleRulesOnly(benchmark::State& state) {
  CursorItemKit c;
  if (!c.Start("hlm") || !c.MeetStrength()) return state.SkipWithError("no sample data");
  Inventory* inv = c.player->pInventory;
  const i32 layout = UnitGetInventoryRecordIndex(c.player, 0, c.game->bExpansion != 0);
  for (auto _ : state) {
    bool ok = INVENTORYPlaceItemInPage(inv, c.item, 0, 0, layout, 0) && INVENTORYStoreItem(inv, c.item);
    INVENTORYSetCursorItem(inv, nullptr);
    ok &= INVENTORYRemoveItemSafe(inv, c.item) == c.item;
    INVENTORYSetCursorItem(inv, c.item);
    ok &= INVENTORYPlaceItemAtBodyLoc(inv, c.item, kHelmLocation) && INVENTORYStoreItem(inv, c.item);
    INVENTORYSetCursorItem(inv, nullptr);
    ok &= INVENTORYRemoveItemSafe(inv, c.item) == c.item;
    INVENTORYSetCursorItem(inv, c.item);
    INVENTORYSetCursorItem(inv, nullptr);
    INVENTORYSetCursorItem(inv, c.item);
    benchmark::DoNotOptimize(ok);
    if (!ok) return state.SkipWithError("a move was refused");
  }
  state.SetItemsProcessed(state.iterations() * kMovesPerCycle);
}
BENCHMARK(BM_ItemModeCycleRulesOnly);

}  // namespace
