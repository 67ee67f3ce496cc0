// One animation tick over 10,000 units (UnitAdvanceAnimation: frames, wraps,
// the events of the frames passed) against a plain add-and-wrap of the same
// units' frame fields; the same binary and run for both.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kUnits = 10000;

// Monsters and objects at the rates and lengths of ordinary animations, over
// a few records with an event or two each.
struct AnimFixture {
  AnimFixture() {
    records.resize(4);
    for (std::size_t r = 0; r < records.size(); ++r) {
      std::memset(&records[r], 0, sizeof(AnimDataRecord));
      records[r].dwFrames = static_cast<u32>(8 + 4 * r);
      records[r].abEvents[4 + r] = static_cast<u8>(1 + r);
    }
    std::mt19937 rng(11);
    for (i32 i = 0; i < kUnits; ++i) {
      Unit* u = UnitAlloc(nullptr, i % 5 == 0 ? UNIT_OBJECT : UNIT_MONSTER, __FILE__, __LINE__);
      const AnimDataRecord& r = records[rng() % records.size()];
      u->pAnimData = &r;
      u->nFrameCount = static_cast<i32>(r.dwFrames << 8);
      u->nAnimRate = static_cast<i16>(0x80 + rng() % 0x180);
      u->nAnimFrame = static_cast<i32>(rng() % static_cast<u32>(u->nFrameCount));
      units.push_back(u);
    }
  }
  ~AnimFixture() {
    for (Unit* u : units) UnitFree(u, __FILE__, __LINE__);
  }
  std::vector<AnimDataRecord> records;
  std::vector<Unit*> units;
};

// Each run makes and frees its own units: a static fixture would free them at
// exit, after the tables and pools of the other benchmarks are gone.
void BM_AnimateUnits(benchmark::State& state) {
  AnimFixture f;
  for (auto _ : state) {
    for (Unit* u : f.units) UnitAdvanceAnimation(u);
    benchmark::DoNotOptimize(f.units.back()->nAnimFrame);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_AnimateUnits);

void BM_AnimateAddAndWrap(benchmark::State& state) {
  AnimFixture f;
  for (auto _ : state) {
    for (Unit* u : f.units) {
      i32 frame = u->nAnimFrame + u->nAnimRate;
      if (frame >= u->nFrameCount) frame -= u->nFrameCount;
      u->nAnimFrame = frame;
    }
    benchmark::DoNotOptimize(f.units.back()->nAnimFrame);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_AnimateAddAndWrap);

}  // namespace
