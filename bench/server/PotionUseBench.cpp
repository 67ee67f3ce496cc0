// A belt healing potion drunk through the item-use table, against the same
// stat add and timed state list made directly.
#include <benchmark/benchmark.h>

#include "CursorItemKit.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Stats/Stats.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/SKILLS/Skills.h"

namespace {

constexpr i32 kUses = 10000;
constexpr i32 kStateResistFire = 3;
constexpr i32 kMaxLife = 1000 << 8;

// The kit's potion in the belt, the player with room to heal.
bool BeltPotion(CursorItemKit* c) {
  if (!c->Start("hp1")) return false;
  BOOL out = 0;
  if (!ItemModePutInBelt(c->game, c->player, c->item->dwUnitId, 0, 0, &out)) return false;
  StatsSetUnitStat(c->player, STATS_MAXHP, kMaxLife, 0);
  return true;
}

void BM_PotionUse(benchmark::State& state) {
  CursorItemKit c;
  if (!BeltPotion(&c)) return state.SkipWithError("no sample data");
  for (auto _ : state) {
    StatsSetUnitStat(c.player, STATS_HITPOINTS, 256, 0);
    if (!SkillItemUseItem(c.game, c.player, c.item, c.item, 0, 0)) return state.SkipWithError("the potion was refused");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PotionUse)->Iterations(kUses);

// The same life added and a timed state list refreshed, without the table.
void BM_PotionStatsDirect(benchmark::State& state) {
  CursorItemKit c;
  if (!BeltPotion(&c)) return state.SkipWithError("no sample data");
  const i32 amount = 45 << 8;
  for (auto _ : state) {
    StatsSetUnitStat(c.player, STATS_HITPOINTS, 256, 0);
    StatsAddUnitStat(c.player, STATS_HITPOINTS, amount, 0);
    TimedStateParams p{c.player, c.player, 0, 1, 100, STATS_HITPOINTS, amount / 100, kStateResistFire, nullptr};
    benchmark::DoNotOptimize(SkillsSetUnitStateStats(&p));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PotionStatsDirect)->Iterations(kUses);

}  // namespace
