// One ring's pair of client requests through the dispatcher (0x18 placing
// the cursor ring into the grid, 0x19 taking it back), against the same two
// item modes called directly.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "ItemScript.h"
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

struct Pair {
  std::unique_ptr<vqsrv::ItemsSession> session;
  KGAMEDATA* game = nullptr;
  Unit* player = nullptr;
  Unit* ring = nullptr;

  // A player in the town with a ring on his cursor.
  bool Start() {
    if (!benchkit::StartKit("bench_server")) return false;
    session = std::make_unique<vqsrv::ItemsSession>();
    std::vector<std::string> out;
    std::string why;
    session->Run("player 0", &out, &why);
    session->Run("create rin quality 2", &out, &why);
    game = session->World().Game();
    player = SUnitFindUnit(game, UNIT_PLAYER, 1);
    ring = out.size() == 2 ? SUnitFindUnit(game, UNIT_ITEM, static_cast<u32>(std::stoul(out[1].substr(5)))) : nullptr;
    if (!player || !ring) return false;
    ITEMSDataSetFlags(ring, ITEMFLAG_IDENTIFIED, 1);
    return ItemModePutOnCursor(game, player, ring) == 1;
  }
};

void BM_ItemMessages(benchmark::State& state) {
  Pair p;
  if (!p.Start()) return state.SkipWithError("no sample data");
  u8 place[17] = {0x18};
  u8 take[5] = {0x19};
  KStore32(place + 1, p.ring->dwUnitId);
  KStore32(take + 1, p.ring->dwUnitId);
  for (auto _ : state) {
    bool ok = PlrMsgDispatch(p.game, p.player, place, sizeof place) == 0 && p.ring->dwMode == ITEM_MODE_STORED;
    ok &= PlrMsgDispatch(p.game, p.player, take, sizeof take) == 0 && p.ring->dwMode == ITEM_MODE_CURSOR;
    // The update a frame would send clears the marks.
    InvModeClearUnitItemUpdates(p.player);
    if (!ok) return state.SkipWithError("a request was refused");
  }
  state.SetItemsProcessed(state.iterations() * kPairsPerIteration);
}
BENCHMARK(BM_ItemMessages);

// The same pair as the item modes the handlers call.
void BM_ItemMessagesModesOnly(benchmark::State& state) {
  Pair p;
  if (!p.Start()) return state.SkipWithError("no sample data");
  const u32 id = p.ring->dwUnitId;
  BOOL out = 0;
  for (auto _ : state) {
    ITEMSDataSetPage(p.ring, 0);
    bool ok = ItemModePlaceItemInInventory(__FILE__, __LINE__, p.game, p.player, id, 0, 0, 0, 1, nullptr) != 0;
    ok &= ItemModeTakeStoredItem(p.game, p.player, id, &out, 1, 0, nullptr, 0) != 0;
    InvModeClearUnitItemUpdates(p.player);
    if (!ok) return state.SkipWithError("a move was refused");
  }
  state.SetItemsProcessed(state.iterations() * kPairsPerIteration);
}
BENCHMARK(BM_ItemMessagesModesOnly);

}  // namespace
