// One ring's pair of client requests through the dispatcher (0x18 placing
// the cursor ring into the grid, 0x19 taking it back), against the same two
// item modes called directly.
#include <benchmark/benchmark.h>

#include "CursorItemKit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kPairsPerIteration = 1;

void BM_ItemMessages(benchmark::State& state) {
  CursorItemKit p;
  if (!p.Start("rin")) return state.SkipWithError("no sample data");
  u8 place[17] = {0x18};
  u8 take[5] = {0x19};
  KStore32(place + 1, p.item->dwUnitId);
  KStore32(take + 1, p.item->dwUnitId);
  for (auto _ : state) {
    bool ok = PlrMsgDispatch(p.game, p.player, place, sizeof place) == 0 && p.item->dwMode == ITEM_MODE_STORED;
    ok &= PlrMsgDispatch(p.game, p.player, take, sizeof take) == 0 && p.item->dwMode == ITEM_MODE_CURSOR;
    // The update a frame would send clears the marks.
    InvModeClearUnitItemUpdates(p.player);
    if (!ok) return state.SkipWithError("a request was refused");
  }
  state.SetItemsProcessed(state.iterations() * kPairsPerIteration);
}
BENCHMARK(BM_ItemMessages);

// The same pair as the item modes the handlers call.
void BM_ItemMessagesModesOnly(benchmark::State& state) {
  CursorItemKit p;
  if (!p.Start("rin")) return state.SkipWithError("no sample data");
  const u32 id = p.item->dwUnitId;
  BOOL out = 0;
  for (auto _ : state) {
    ITEMSDataSetPage(p.item, 0);
    bool ok = ItemModePlaceItemInInventory(__FILE__, __LINE__, p.game, p.player, id, 0, 0, 0, 1, nullptr) != 0;
    ok &= ItemModeTakeStoredItem(p.game, p.player, id, &out, 1, 0, nullptr, 0) != 0;
    InvModeClearUnitItemUpdates(p.player);
    if (!ok) return state.SkipWithError("a move was refused");
  }
  state.SetItemsProcessed(state.iterations() * kPairsPerIteration);
}
BENCHMARK(BM_ItemMessagesModesOnly);

}  // namespace
