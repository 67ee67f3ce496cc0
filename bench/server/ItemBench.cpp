// 1,000 items of mixed quality made by the server's item maker, against the
// same 1,000 made again from their records (each run frees what it made).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BenchKit.h"
#include "ItemScript.h"
#include "UnitScript.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr u32 kItems = 1000;

// Picks 1,000 items that can be both made and written. params and records run in parallel, entry i
// of each describing the same item, so the two benchmarks work on the same set.
struct ItemFixture {
  std::unique_ptr<vqsrv::UnitWorld> world;
  std::vector<ItemCreateParams> params;
  std::vector<std::vector<u8>> records;
  bool ready = false;

  ItemFixture() {
    if (!benchkit::StartKit("bench_server")) return;
    world = std::make_unique<vqsrv::UnitWorld>(vqsrv::kUnitGameSeed, vqsrv::ItemGameFlags({}));
    KGAMEDATA* game = world->Game();
    const i32 rows = DataTablesGetItemStatsTblDesc()->nSize;
    // Combinations that fail are skipped, so up to 10,000 are tried to collect the 1,000.
    for (u32 i = 0; params.size() < kItems && i < 10 * kItems; ++i) {
      ItemCreateParams p{};
      p.hGame = game;
      p.nClassId = static_cast<i32>(i % static_cast<u32>(rows));
      p.nMode = ITEM_MODE_CURSOR;
      p.wCreateFlags = SUNIT_CREATE_PLACE;
      p.wItemFormat = ItemsGetGameFormat(game);
      p.nQuality = static_cast<i32>(i % 10);  // 0 rolls it
      // Levels run from 1 to 90: i = 13 gives 91 % 90 + 1 = 2.
      p.nItemLevel = 1 + static_cast<i32>(i * 7 % 90);
      // The product wraps at 32 bits, which spreads neighbouring indexes over the seed range and
      // gives the same seeds on every run.
      p.nUnitSeed = i * 2654435761u;
      p.nItemSeed = i + 17;
      // The maker gets a writable pointer, so it works on a copy and the parameters kept for the
      // benchmark stay as set here.
      ItemCreateParams copy = p;
      Unit* item = ItemsCreateItem(game, &copy, 1);
      if (!item) continue;
      std::vector<u8> bytes(1024);
      const i32 n = ITEMSWriteToSave(item, bytes.data(), static_cast<i32>(bytes.size()), 1, 1, 0);
      ItemsRemoveItem(game, item);
      if (n <= 0) continue;
      bytes.resize(static_cast<size_t>(n));
      params.push_back(p);
      records.push_back(bytes);
    }
    // Clears the marks of uniques dropped during setup, so that they don't affect what the timed
    // runs can make.
    std::memset(game->dwUniqueDropped, 0, sizeof(game->dwUniqueDropped));
    // Less than a full set isn't accepted, because both benchmarks report kItems items per
    // iteration.
    ready = params.size() == kItems;
  }
};

ItemFixture& Fixture() {
  static ItemFixture* f = new ItemFixture;  // lives to the end of the run
  return *f;
}

// Returns the game to its state before the round, unique marks included, so each iteration makes
// the same items under the same conditions. clear keeps the vector's capacity, so later rounds
// don't allocate for it.
void FreeAll(KGAMEDATA* game, std::vector<Unit*>& made) {
  for (Unit* u : made) ItemsRemoveItem(game, u);
  made.clear();
  std::memset(game->dwUniqueDropped, 0, sizeof(game->dwUniqueDropped));
}

void BM_ItemCreate(benchmark::State& state) {
  ItemFixture& f = Fixture();
  if (!f.ready) return state.SkipWithError("no sample data");
  KGAMEDATA* game = f.world->Game();
  std::vector<Unit*> made;
  made.reserve(kItems);
  for (auto _ : state) {
    for (const ItemCreateParams& p : f.params) {
      ItemCreateParams copy = p;
      made.push_back(ItemsCreateItem(game, &copy, 1));
    }
    // Runs inside the timed loop here and in BM_ItemCreateFromSave, so the cost of freeing is in
    // both figures.
    FreeAll(game, made);
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kItems);
}
BENCHMARK(BM_ItemCreate)->Unit(benchmark::kMillisecond);

// Rebuilds the items from the bytes the fixture wrote, with no room given, so they are made
// without being placed on the ground.
void BM_ItemCreateFromSave(benchmark::State& state) {
  ItemFixture& f = Fixture();
  if (!f.ready) return state.SkipWithError("no sample data");
  KGAMEDATA* game = f.world->Game();
  std::vector<Unit*> made;
  made.reserve(kItems);
  for (auto _ : state) {
    for (const std::vector<u8>& r : f.records)
      made.push_back(ItemsCreateFromSave(game, nullptr, r.data(), static_cast<i32>(r.size()), 1, nullptr));
    FreeAll(game, made);
  }
  state.SetItemsProcessed(static_cast<i64>(state.iterations()) * kItems);
}
BENCHMARK(BM_ItemCreateFromSave)->Unit(benchmark::kMillisecond);

}  // namespace
