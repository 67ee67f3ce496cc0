// A monster's hit on a player through the damage code (rolled from the
// monster's stats, resisted by the player's, prepared, then resolved at its
// action frame), against the same row arithmetic over plain arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>

#include "BenchKit.h"
#include "DamageScript.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/UNIT/SUnitDmg.h"

namespace {

struct DamageFixture {
  std::unique_ptr<vqsrv::DamageSession> session;
  Unit* monster = nullptr;
  Unit* player = nullptr;
  bool ready = false;

  DamageFixture() {
    if (!benchkit::StartKit("bench_server")) return;
    session = std::make_unique<vqsrv::DamageSession>();
    // Physical and fire damage against a player with reductions,
    // resistances and absorption: every row of the table has work.
    for (const char* line :
         {"new P player 0", "new M monster 0", "stat M 21 4", "stat M 22 9", "stat M 48 2", "stat M 49 5",
          "stat M 54 1", "stat M 55 3", "stat M 333 10", "stat P 34 1", "stat P 39 40", "stat P 43 20",
          "stat P 142 10", "stat P 145 1", "stat P 7 1000000", "stat P 6 1000000"}) {
      const std::string answer = session->Run(line);
      if (answer.rfind("error", 0) == 0) return;
    }
    monster = session->World().Find("M");
    player = session->World().Find("P");
    ready = monster && player;
  }
};

DamageFixture& Fixture() {
  static DamageFixture* f = new DamageFixture;  // lives to the end of the run
  return *f;
}

void BM_DamageHit(benchmark::State& state) {
  DamageFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no monster and player");
    return;
  }
  KGAMEDATA* game = f.session->World().Game();
  for (auto _ : state) {
    DamageRecord r{};
    r.wResultFlags = DMG_RESULT_HIT;
    SUnitDmgCheckFatal(game, f.monster, f.player, &r, 0);
    SUnitDmgResolvePendingHit(game, f.monster, f.player);
    StatsSetUnitStat(f.player, STATS_HITPOINTS, 1000000, 0);
    benchmark::DoNotOptimize(r.nLifeDam);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DamageHit);

// The same hit's numbers alone: a roll of each range, then for each of the
// twelve rows its reduction, resistance and absorption, over plain arrays.
struct PlainUnit {
  std::array<i32, 360> stats{};
};

struct Rng {
  u32 low = 1234, high = 666;
  u32 Roll(u32 n) {
    const u64 v = static_cast<u64>(low) * 0x6AC690C5u + high;
    low = static_cast<u32>(v);
    high = static_cast<u32>(v >> 32);
    return n ? low % n : 0;
  }
};

void BM_DamageArith(benchmark::State& state) {
  static constexpr i32 kResist[12] = {36, 39, 41, 43, 37, 43, 43, 110, 45, -1, -1, -1};
  static constexpr i32 kPierce[12] = {-1, 333, 334, 335, -1, 335, 335, 336, 336, -1, -1, -1};
  static constexpr i32 kAbsorbPct[12] = {-1, 142, 144, 148, 146, -1, -1, -1, -1, -1, -1, -1};
  static constexpr i32 kAbsorbFlat[12] = {-1, 143, 145, 149, 147, -1, -1, -1, -1, -1, -1, -1};
  static constexpr i32 kReduction[12] = {1, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0};
  PlainUnit m, p;
  for (auto [s, v] : {std::pair{21, 4}, {22, 9}, {48, 2}, {49, 5}, {54, 1}, {55, 3}, {333, 10}}) m.stats[s] = v;
  for (auto [s, v] : {std::pair{34, 1}, {39, 40}, {43, 20}, {142, 10}, {145, 1}, {6, 1000000}}) p.stats[s] = v;
  Rng rng;
  for (auto _ : state) {
    i64 f[12] = {};
    auto roll = [&](i32 lo, i32 hi) {
      const i64 a = static_cast<i64>(lo) * 256, b = static_cast<i64>(hi) * 256;
      return b > a ? a + rng.Roll(static_cast<u32>(b - a)) : a;
    };
    f[0] = roll(m.stats[21], m.stats[22]);
    f[1] = roll(m.stats[48], m.stats[49]);
    f[3] = roll(m.stats[54], m.stats[55]);
    i64 absorb = 0, life = 0;
    const i64 r1 = static_cast<i64>(p.stats[34]) * 256, r2 = static_cast<i64>(p.stats[35]) * 256;
    for (int row = 0; row < 12; ++row) {
      i64 v = f[row];
      if (v <= 0) continue;
      i64 r = kResist[row] >= 0 ? p.stats[kResist[row]] : 0;
      if (kPierce[row] >= 0) r -= m.stats[kPierce[row]];
      r = std::clamp<i64>(r, -100, 75);
      v -= kReduction[row] == 1 ? r1 : kReduction[row] == 2 ? r2 : 0;
      if (v > 0 && r) v = v * (100 - r) / 100;
      if (kAbsorbPct[row] >= 0) {
        const i64 moved = v * std::min(p.stats[kAbsorbPct[row]], 40) / 100;
        v -= moved;
        absorb += moved;
      }
      if (kAbsorbFlat[row] >= 0) {
        const i64 moved = std::min<i64>(static_cast<i64>(p.stats[kAbsorbFlat[row]]) * 256, v);
        v -= moved;
        absorb += moved;
      }
      life += v;
    }
    p.stats[6] = static_cast<i32>(std::max<i64>(1000000 + absorb - life, 0));
    benchmark::DoNotOptimize(p.stats[6]);
    p.stats[6] = 1000000;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DamageArith);

}  // namespace
