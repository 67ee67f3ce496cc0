// A level-30 character holding 40 items written whole and read into a fresh
// game, against writing and reading the same 40 item records alone (each
// read into a fresh item unit); and a character of the older layout read
// into a fresh game, against the same character in the current layout.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchKit.h"
#include "CharLab.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr u32 kItems = 40;

struct SaveFixture {
  std::unique_ptr<vqsrv::CharGame> game;
  Unit* player = nullptr;
  std::vector<Unit*> items;
  bool ready = false;
  // A version-85 character with a corpse, and the same character as the
  // current writer writes it once loaded (made first: one game at a time).
  std::vector<u8> old, current;

  SaveFixture() {
    if (!benchkit::StartKit("bench_server")) return;
    {
      vqsrv::CharOldOptions o;
      o.name = "Benchy";
      o.stats[0] = 20, o.stats[12] = 5, o.stats[7] = o.stats[6] = 40 << 8, o.stats[14] = 500;
      o.corpses = 1;
      old = vqsrv::CharOldImage(o);
      vqsrv::CharGame g({}, "Benchy", 1);
      Unit* p = nullptr;
      if (g.Load(old.data(), static_cast<u32>(old.size()), &p) == 0 && p) current = g.Write(p);
    }
    game = std::make_unique<vqsrv::CharGame>(vqsrv::CharGameKind{}, "Benchy", 1);
    player = game->NewCharacter();
    if (!player) return;
    StatsSetUnitStat(player, 12, 30, 0);
    KGAMEDATA* g = game->Game();
    SUnitRemoveInventoryItems(g, player);  // the start items: the 40 rings alone
    const i32 row = DataTablesGetItemsIndexFromCode(ItemCode("rin "));
    // The rings fill the first page and then the stash.
    for (u8 page : {u8{0}, u8{4}}) {
      const i32 layout = UnitGetInventoryRecordIndex(player, page, 0);
      while (items.size() < kItems) {
        Unit* it = SUnitCreate(g, UNIT_ITEM, row, 0, 0, nullptr, 0, 0, 0);
        StatsAllocUnitList(it, 0, nullptr, nullptr, __FILE__, __LINE__);
        ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
        ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
        if (!INVENTORYAutoPlaceItemInPage(player->pInventory, it, layout, page)) {
          SUnitRemove(g, it);
          break;
        }
        items.push_back(it);
      }
    }
    ready = items.size() == kItems;
  }
};

SaveFixture& Fixture() {
  static SaveFixture* f = new SaveFixture;  // lives to the end of the run
  return *f;
}

void BM_SaveRoundTrip(benchmark::State& state) {
  SaveFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no character of 40 items");
    return;
  }
  for (auto _ : state) {
    const std::vector<u8> image = f.game->Write(f.player);
    const u32 result = f.game->LoadInFreshGame(image.data(), static_cast<u32>(image.size()));
    if (result != 0) state.SkipWithError("the image did not load");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SaveRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_ItemRecordsAlone(benchmark::State& state) {
  SaveFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no character of 40 items");
    return;
  }
  KGAMEDATA* g = f.game->Game();
  std::vector<u8> buffer(SAVE_IMAGE_MAX);
  for (auto _ : state) {
    i32 at = 0;
    for (Unit* it : f.items) at += ITEMSWriteToSave(it, buffer.data() + at, SAVE_IMAGE_MAX - at, 1, 1, 0);
    for (i32 read = 0; read < at;) {
      ItemStreamSummary s{};
      ITEMSReadSummary(buffer.data() + read, at - read, 1, &s, ITEM_RECORD_VERSION);
      Unit* it = SUnitCreate(g, UNIT_ITEM, s.nItemIndex, 0, 0, nullptr, 0, s.nMode, 0);
      StatsAllocUnitList(it, 0, nullptr, nullptr, __FILE__, __LINE__);
      i32 error = 0, sockets = 0;
      const i32 n = ITEMSReadFromSave(it, buffer.data() + read, at - read, 1, &sockets, ITEM_RECORD_VERSION, &error);
      SUnitRemove(g, it);
      if (error || n <= 0) {
        state.SkipWithError("a record did not read");
        break;
      }
      read += n;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ItemRecordsAlone)->Unit(benchmark::kMicrosecond);

void LoadEach(benchmark::State& state, bool older) {
  SaveFixture& game = Fixture();
  const std::vector<u8>& image = older ? game.old : game.current;
  if (image.empty() || !game.game) {
    state.SkipWithError("no character of the older layout");
    return;
  }
  for (auto _ : state) {
    const u32 result = game.game->LoadInFreshGame(image.data(), static_cast<u32>(image.size()));
    if (result != 0) state.SkipWithError("the image did not load");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
void BM_OldSaveLoad(benchmark::State& state) { LoadEach(state, true); }
void BM_CurrentSaveLoad(benchmark::State& state) { LoadEach(state, false); }
BENCHMARK(BM_OldSaveLoad)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_CurrentSaveLoad)->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace
