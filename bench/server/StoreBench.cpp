// A level-10 player's act-0 vendor store filled by the NPC code, against the
// same items made by the item maker and placed into a grid by the inventory
// rules alone (each run frees what it made).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchKit.h"
#include "NpcScript.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace {

constexpr i32 kVendor = 148, kMonsterLayout = 5;

// The recipe for one store item. The page is kept beside the parameters because it is set on the
// unit in a separate step after creation.
struct Made {
  ItemCreateParams params;
  u8 page;
};

struct StoreFixture {
  std::unique_ptr<vqsrv::NpcSession> session;
  Unit* player = nullptr;
  Unit* npc = nullptr;
  NpcProxy* proxy = nullptr;
  std::vector<Made> items;
  bool ready = false;

  // Fills the store once to learn what it holds, turns each item into a recipe, then resets the
  // store so that the timed fills start from the same state. Every early return leaves ready
  // false, and so does a fill that yields no items; both benchmarks then skip.
  StoreFixture() {
    if (!benchkit::StartKit("bench_server")) return;
    session = std::make_unique<vqsrv::NpcSession>();
    KGAMEDATA* game = session->World().Game();
    if (!session->MakePlayer(3, 10, 0, 0)) return;
    player = session->Player();
    const u32 id = session->MakeNpc(kVendor);
    npc = id ? SUnitFindUnit(game, UNIT_MONSTER, id) : nullptr;
    proxy = NpcProxyFindForUnit(game, npc, nullptr);
    if (!npc || !proxy) return;
    NpcFillStore(game, player, npc, proxy);
    for (Unit* i = INVENTORYGetFirstItem(npc->pInventory); i; i = INVENTORYGetNextItem(i)) {
      ItemCreateParams p{};
      ItemsFillCreateParamsFromItem(game, &p, i);
      p.bRestore = 0;
      // Remade items start in cursor mode; the baseline marks them stored only once its grid has
      // taken them.
      p.nMode = ITEM_MODE_CURSOR;
      items.push_back({p, ITEMSDataGetPage(i)});
    }
    // The reset comes after the walk, which still follows the item list.
    NpcProxyResetStore(game, proxy, npc);
    ready = !items.empty();
  }
};

StoreFixture& Fixture() {
  static StoreFixture* f = new StoreFixture;  // lives to the end of the run
  return *f;
}

void BM_StoreFill(benchmark::State& state) {
  StoreFixture& f = Fixture();
  if (!f.ready) return state.SkipWithError("no sample data");
  KGAMEDATA* game = f.session->World().Game();
  i64 made = 0;
  for (auto _ : state) {
    NpcFillStore(game, f.player, f.npc, f.proxy);
    // Counted before the reset and summed over all passes, so the reported rate is items, not
    // fills: 100 passes of 30 items report 3000.
    made += INVENTORYGetItemCount(f.npc->pInventory);
    NpcProxyResetStore(game, f.proxy, f.npc);
  }
  state.SetItemsProcessed(made);
}
BENCHMARK(BM_StoreFill)->Unit(benchmark::kMicrosecond);

void BM_StoreFillItemsAlone(benchmark::State& state) {
  StoreFixture& f = Fixture();
  if (!f.ready) return state.SkipWithError("no sample data");
  KGAMEDATA* game = f.session->World().Game();
  i64 made = 0;
  for (auto _ : state) {
    Inventory* inv = INVENTORYAlloc(game->pMemPool, nullptr);
    for (const Made& m : f.items) {
      // A fresh copy for each creation, since the call gets a non-const pointer and the recipe
      // must serve every later pass unchanged.
      ItemCreateParams p = m.params;
      Unit* item = ItemsCreateItem(game, &p, 0);
      if (!item) continue;
      ITEMSDataSetPage(item, m.page);
      // Finding a place comes first and storing second; if either fails, the item is removed here
      // and not counted, because the clean-up below works on the inventory's stored items.
      if (INVENTORYAutoPlaceInPage(inv, item, kMonsterLayout, 0, m.page) && INVENTORYStoreItem(inv, item)) {
        item->dwMode = ITEM_MODE_STORED;
        ++made;
      } else {
        ItemsRemoveItem(game, item);
      }
    }
    // Items go before the inventory that holds them.
    SUnitRemoveStoredItems(game, inv, nullptr);
    INVENTORYFree(inv);
  }
  state.SetItemsProcessed(made);
}
BENCHMARK(BM_StoreFillItemsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
