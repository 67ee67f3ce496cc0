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

// Runs one script through a DamageSession and keeps the two units it made. ready stays false if
// the kit doesn't start, if a script line answers with an error or if a unit can't be found, so
// callers test it before touching the pointers. The units belong to the session's world, so
// session must outlive them.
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
      // One refused line abandons the whole setup, since a missing stat would quietly change the
      // work being measured.
      const std::string answer = session->Run(line);
      if (answer.rfind("error", 0) == 0) return;
    }
    monster = session->World().Find("M");
    player = session->World().Find("P");
    ready = monster && player;
  }
};

// Built on the first call and shared from then on, so repeated runs of the benchmark reuse the
// same two units.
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
    // A fresh zeroed record already marked as a hit, so no to-hit roll is made here and each
    // iteration goes on to the damage.
    r.wResultFlags = DMG_RESULT_HIT;
    SUnitDmgCheckFatal(game, f.monster, f.player, &r, 0);
    // Must follow the call above, which leaves the hit pending on the units; this one lands it.
    SUnitDmgResolvePendingHit(game, f.monster, f.player);
    // Puts back the life the script gave. Without it the damage would add up over the iterations
    // until the player died, and later hits would take another path.
    StatsSetUnitStat(f.player, STATS_HITPOINTS, 1000000, 0);
    benchmark::DoNotOptimize(r.nLifeDam);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DamageHit);

// The same hit's numbers alone, over plain arrays: the rolls of the physical
// damage, the four elements, the three drains and the poison with their
// percents, lengths and the burning addend; the defender's reductions, and
// for each of the twelve rows its resistance (pierce, caps), reduction and
// absorption; then life, mana and stamina, the effect lengths, the kill and
// the hit effect.
struct PlainUnit {
  // Indexed by stat id. A negative id reads as 0, which lets the tables below use -1 for "no such
  // stat" without a branch at each use; ids of 512 and up are not checked.
  std::array<i32, 512> stats{};
  i32 operator[](i32 s) const { return s >= 0 ? stats[static_cast<std::size_t>(s)] : 0; }
};

// A multiply-with-carry generator: the low half of the product is the next value, the high half
// the next carry. Roll gives 0 to n - 1, and 0 for n of zero or less, but the state moves on in
// either case.
struct Rng {
  u32 low = 1234, high = 666;
  i64 Roll(i64 n) {
    const u64 v = static_cast<u64>(low) * 0x6AC690C5u + high;
    low = static_cast<u32>(v);
    high = static_cast<u32>(v >> 32);
    return n > 0 ? low % static_cast<u64>(n) : 0;
  }
};

// The first five fields are stat ids, -1 for none. reduction picks the flat amount taken off: 0
// none, 1 the defender's stat 34, 2 his stat 35.
struct PlainRow {
  i32 resist, maxResist, pierce, absorbPct, absorbFlat, reduction;
};
// Row order must match the f array in BM_DamageArith, which uses one index for both.
constexpr PlainRow kRows[12] = {{36, -1, -1, -1, -1, 1},   {39, 40, 333, 142, 143, 2}, {41, 42, 334, 144, 145, 2},
                                {43, 44, 335, 148, 149, 2}, {37, 38, -1, 146, 147, 2}, {43, 44, 335, -1, -1, 0},
                                {43, 44, 335, -1, -1, 0},   {110, -1, 336, -1, -1, 0}, {45, 46, 336, -1, -1, 0},
                                {-1, -1, -1, -1, -1, 0},    {-1, -1, -1, -1, -1, 0},   {-1, -1, -1, -1, -1, 0}};

// Rolls between two stats in 256ths of a point, each raised by a percent stat, and adds base.
// Stats 2 and 5 with no percent give 512 to 1279, as the upper end is never rolled. A maximum stat
// of zero or less skips the roll, so the generator doesn't move.
i64 StatRange(Rng& rng, const PlainUnit& u, i32 minStat, i32 maxStat, i32 pct, i64 base) {
  const i64 max = static_cast<i64>(u[maxStat]) * 256;
  if (max < 8) return std::max<i64>(base, 0);
  const i64 min = static_cast<i64>(u[minStat]) * 256, p = u[pct];
  const i64 lo = min + min * p / 100, hi = max + max * p / 100;
  return std::max<i64>(base + lo + (hi > lo ? rng.Roll(hi - lo) : 0), 0);
}

void BM_DamageArith(benchmark::State& state) {
  PlainUnit m, p;
  for (auto [s, v] : {std::pair{21, 4}, {22, 9}, {48, 2}, {49, 5}, {54, 1}, {55, 3}, {333, 10}}) m.stats[s] = v;
  for (auto [s, v] : {std::pair{34, 1}, {39, 40}, {43, 20}, {142, 10}, {145, 1}, {6, 1000000}, {7, 1000000}})
    p.stats[s] = v;
  Rng rng;
  u8 counter = 0;
  for (auto _ : state) {
    // i64 fields: Dam Fire Ligt Cold Magc CLen FLen PLen Pois Life Mana Stam.
    i64 f[12] = {};
    i64 slen = 0, blen = 0, burn = 0;
    {
      // With stats 4 and 9 and no bonuses the range is 1024 to 2304, so the roll gives 1024 to
      // 2303. The floors of 1 and 2 give a monster without damage stats a range to roll in.
      i64 lo = std::max(m[21], 1) * 256ll, hi = std::max(m[22], 2) * 256ll;
      lo += m[111] * 256ll;
      hi += m[111] * 256ll;
      if (lo < 1) lo = 256;
      if (hi <= lo) hi = lo + 256;
      const i64 b = std::max<i64>(static_cast<i64>(m[25]) + m[0], -90);
      const i64 lo2 = lo + lo * (m[18] + b) / 100, hi2 = hi + hi * (m[17] + b) / 100;
      f[0] = std::max<i64>(lo2 + (hi2 > lo2 ? rng.Roll(hi2 - lo2) : 0), 0);
      for (i32 chance : {m[337], m[141]})
        if (chance > 0 && rng.Roll(100) < chance) {
          // The break allows one doubling at most, even when both chances would succeed. A chance
          // of zero makes no roll.
          f[0] *= 2;
          break;
        }
    }
    f[1] = StatRange(rng, m, 48, 49, 329, f[1]);
    f[2] = StatRange(rng, m, 50, 51, 330, f[2]);
    f[3] = StatRange(rng, m, 54, 55, 331, f[3]);
    f[4] = StatRange(rng, m, 52, 53, 357, f[4]);
    f[9] += StatRange(rng, m, 60, 61, -1, f[9]);
    f[10] += StatRange(rng, m, 62, 63, -1, f[10]);
    f[11] += StatRange(rng, m, 64, 65, -1, f[11]);
    {
      const i64 pmax = m[58], pmin = m[57], pp = pmax > 0 ? m[332] : 0;
      if (pmax > 0) {
        const i64 lo = pmin + pmin * pp / 100, hi = pmax + pmax * pp / 100;
        f[8] = std::max<i64>(f[8] + lo + (hi > lo ? rng.Roll(hi - lo) : 0), 0);
      }
      // Stat 101 replaces the length when it is set; otherwise stat 59 is divided by a count held
      // to at least 1, so an unset stat 326 can't divide by zero.
      if (f[8]) f[7] += m[101] > 0 ? m[101] : m[59] / std::max(m[326], 1);
    }
    if (f[3] > 0) f[5] += m[56];
    if (!slen) slen = m[66];
    // burn starts each iteration at 0, so this gives 316 / 128 = 2. Roll(1) can only return 0 but
    // still advances the generator.
    burn += (burn * 128 + 316 + rng.Roll(1)) / 128;
    if (blen) blen += m[315];
    const i64 r1 = static_cast<i64>(p[34]) * 256, r2 = static_cast<i64>(p[35]) * 256;
    i64 absorb = 0;
    // A fire roll of 512 shows the steps: resistance 40 less pierce 10 is 30, leaving 358; 10
    // percent of that, 35, is absorbed, and 323 stays as damage.
    for (int row = 0; row < 9; ++row) {
      i64 v = f[row];
      if (v <= 0) {
        f[row] = 0;
        continue;
      }
      const PlainRow& k = kRows[row];
      i64 r = static_cast<i64>(p[k.resist]) - m[k.pierce];
      if (r <= 0) {
        // Negative resistance stops at -100, so it can at most double the damage.
        r = std::max<i64>(r, -100);
      } else {
        // Rows with a maximum-resistance stat are capped at 75 plus that stat, never above 95.
        // Those without one are capped at 50 for stat 36 and at 75 otherwise.
        const i64 cap = k.maxResist >= 0 ? std::min<i64>(75 + p[k.maxResist], 95) : k.resist == 36 ? 50 : 75;
        r = std::min(r, cap);
      }
      // The flat reduction comes before the percent, so resistance works on what is left: a
      // physical 1024 becomes 768 first.
      v -= k.reduction == 1 ? r1 : k.reduction == 2 ? r2 : 0;
      if (v > 0 && r) v = v * (100 - std::min<i64>(r, 100)) / 100;
      if (k.absorbPct >= 0) {
        const i64 moved = v * std::min(p[k.absorbPct], 40) / 100;
        v -= moved;
        absorb += moved;
      }
      if (k.absorbFlat >= 0 && p[k.absorbFlat]) {
        // Takes no more than the damage left, so flat absorption can't push it below zero.
        const i64 moved = std::min<i64>(static_cast<i64>(p[k.absorbFlat]) * 256, v);
        v -= moved;
        absorb += moved;
      }
      f[row] = v;
    }
    const i64 lifeDam = f[0] + f[1] + f[2] + f[3] + f[4] + f[8] + f[9];
    i64 life = p[6];
    f[0] = std::min(f[0], life);
    // Absorbed damage heals before the loss is taken, and no higher than the maximum in stat 7.
    if (absorb > 0) life = std::min<i64>(life + absorb, p[7]);
    // Less than one whole point (256) left counts as dead. life is a local copy, so the next
    // iteration starts again from the full stat.
    if (lifeDam > 0) life = life - lifeDam < 256 ? 0 : life - lifeDam;
    p.stats[8] = static_cast<i32>(std::max<i64>(p[8] - f[10], 0));
    p.stats[10] = static_cast<i32>(std::max<i64>(p[10] - f[11], 0));
    const bool effects = slen > 0 || f[5] > 0 || f[6] > 0 || (f[8] > 0 && f[7] > 0) || (burn > 0 && blen > 0);
    const bool kill = life == 0;
    u32 effect = 13;
    const i64* shown[4] = {&f[3], &f[1], &f[2], &f[8]};
    // Each hit starts the search one kind further on, so a hit with several elements takes turns
    // in which it shows. The u8 counter wraps at 256, a multiple of 4, which keeps the rotation
    // even.
    const u32 start = counter++ % 4;
    for (u32 i = 0; i < 4; ++i)
      if (*shown[(start + i) % 4] > 0) {
        // With cold and fire present, start 0 gives 13 | 0x20 = 0x2D and start 1 gives 0x3D;
        // starts 2 and 3 find nothing of their own and come round to cold.
        effect |= 0x20 + 0x10 * ((start + i) % 4);
        break;
      }
    // These four keep the compiler from dropping arithmetic whose results nobody reads.
    benchmark::DoNotOptimize(life);
    benchmark::DoNotOptimize(effects);
    benchmark::DoNotOptimize(kill);
    benchmark::DoNotOptimize(effect);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DamageArith);

}  // namespace
