// Trades of one item and gold between two players in town through the trade
// handler (request, screen, offers, both acceptances, the exchange), against
// the same copies, removals and gold moved directly, with no states or
// snapshots.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "PartyScript.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Host.h"
#include "VqGame/ITEMS/InvMode.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr i32 kTrades = 1000;
constexpr u32 kGold = 10;

// Each benchmark function builds its own kit outside the timed loop, so no item or gold carries
// over from one run to the next. Only the first player is given an item, which is why the first
// trade of a run must go from a to b.
struct TradeKit {
  std::unique_ptr<vqsrv::PartySession> session;
  KGAMEDATA* game = nullptr;
  Unit* a = nullptr;
  Unit* b = nullptr;

  bool Start() {
    if (!benchkit::StartKit("bench_server")) return false;
    PlrSaveSetSaveSwitch(0);
    session = std::make_unique<vqsrv::PartySession>();
    game = session->World().Game();
    a = session->MakePlayer("Ann", 10, 100000, true, {"hlm"});
    b = session->MakePlayer("Bob", 10, 100000, true, {});
    if (!a || !b) return false;
    Settle();
    return true;
  }
  // What a frame's update and the trade's timer would leave behind.
  void Settle() {
    // Runs between trades and also in the middle of one, so it may not simply reset everything: an
    // open trade has to survive it.
    for (Unit* u : {a, b}) {
      InvModeClearUnitItemUpdates(u);
      // Clears bits 22 and 23 and keeps the other flags.
      u->dwFlags &= ~0xC00000u;
      PlayerData* d = UnitGetPlayerData(u);
      // States below 5 stay as they are, 7 and 8 fall back to 3, and the rest from 5 up become 0.
      // So 2 stays 2, 8 becomes 3 and 5 becomes 0.
      if (d->dwTradeState >= 5) d->dwTradeState = d->dwTradeState == 7 || d->dwTradeState == 8 ? 3 : 0;
      d->dwLastTradeEndTick = 0;
    }
    session->Received();
  }
  // Returns the first stored item on page 0, or null. The benchmarks use it both to pick the item
  // to give and, after a trade, to see that it arrived.
  static Unit* Offerable(Unit* p) {
    for (Unit* i = INVENTORYGetFirstItem(p->pInventory); i; i = INVENTORYGetNextItem(i))
      if (i->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(i) == 0) return i;
    return nullptr;
  }
};

void BM_TradeExchange(benchmark::State& state) {
  TradeKit k;
  if (!k.Start()) return state.SkipWithError("no sample data");
  BOOL out = 0;
  for (auto _ : state) {
    for (i32 t = 0; t < kTrades; ++t) {
      // Even trades go from a to b and odd ones back, so the single item is always with the next
      // giver. The taker pays 10 and gets it back one trade later; as kTrades is even, each pass
      // ends with the item and the gold where they began.
      Unit* giver = t % 2 ? k.b : k.a;
      Unit* taker = t % 2 ? k.a : k.b;
      PlrTradeRequest(k.game, giver, taker);
      PlrTradeOnAction(k.game, taker, TRADE_ACTION_ACCEPT_REQUEST, 0);
      Unit* item = TradeKit::Offerable(giver);
      if (!item || !ItemModeTakeStoredItem(k.game, giver, item->dwUnitId, &out, 1, 0, nullptr, 0))
        return state.SkipWithError("nothing to offer");
      // Page 2 is set between taking the item out and placing it again; from then on Offerable no
      // longer finds it on the giver.
      ITEMSDataSetPage(item, 2);
      ItemModePlaceItemInInventory(__FILE__, __LINE__, k.game, giver, item->dwUnitId, 0, 0, 1, 1, nullptr);
      PlrTradeOnAction(k.game, taker, TRADE_ACTION_OFFER_GOLD, kGold);
      // Settled before the acceptances, as no frame runs between the offers and them; a state of 7
      // or 8 returns to 3 here.
      k.Settle();
      PlrTradeOnAction(k.game, giver, TRADE_ACTION_ACCEPT_OFFERS, 0);
      PlrTradeOnAction(k.game, taker, TRADE_ACTION_ACCEPT_OFFERS, 0);
      // Proof that the exchange happened: the giver has no trade record left and the taker has a
      // stored item on page 0.
      if (PlrTradeHoldsRecord(giver) || !TradeKit::Offerable(taker)) return state.SkipWithError("no exchange");
      k.Settle();
    }
  }
  state.SetItemsProcessed(state.iterations() * kTrades);
}
BENCHMARK(BM_TradeExchange)->Unit(benchmark::kMillisecond);

// The exchange's own work alone: the offered item copied into the taker's
// grid and removed from the giver, the gold moved.
bool TradeMoveDirect(KGAMEDATA* game, Unit* giver, Unit* taker, Unit* item, u32 gold) {
  Unit* copy = ItemModeDuplicateItem(game, item, 0, 0);
  if (!copy) return false;
  // Mode and page are set before the placement; page 0 lets Offerable find the copy when the taker
  // becomes the giver.
  copy->dwMode = ITEM_MODE_CURSOR;
  ITEMSDataSetPage(copy, 0);
  if (!ItemModePlaceItemInInventory(__FILE__, __LINE__, game, taker, copy->dwUnitId, 0, 0, 1, 1, nullptr))
    return false;
  // The original goes only after the copy is placed, so a failed copy or placement leaves the
  // giver's item alone.
  ItemModeRemoveItem(game, giver, item, 1);
  // No balance is checked here; the alternating directions keep it in range, from 100000 to 99990
  // and back.
  StatsSetUnitStat(taker, STATS_GOLD, StatsGetUnitStat(taker, STATS_GOLD, 0) - static_cast<i32>(gold), 0);
  StatsSetUnitStat(giver, STATS_GOLD, StatsGetUnitStat(giver, STATS_GOLD, 0) + static_cast<i32>(gold), 0);
  return true;
}

void BM_TradeMoveDirect(benchmark::State& state) {
  TradeKit k;
  if (!k.Start()) return state.SkipWithError("no sample data");
  for (auto _ : state) {
    for (i32 t = 0; t < kTrades; ++t) {
      Unit* giver = t % 2 ? k.b : k.a;
      Unit* taker = t % 2 ? k.a : k.b;
      Unit* item = TradeKit::Offerable(giver);
      if (!item || !TradeMoveDirect(k.game, giver, taker, item, kGold)) return state.SkipWithError("no move");
      k.Settle();
    }
  }
  state.SetItemsProcessed(state.iterations() * kTrades);
}
BENCHMARK(BM_TradeMoveDirect)->Unit(benchmark::kMillisecond);

}  // namespace
