// One game step of a town session driven by the session test harness, with
// everything a session test reads switched on (both traces, the state line
// and a copy of the frame after each step), against the same step with the
// taps off: what the harness's watching costs a step.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "ClientHarness.h"

namespace {

void RunSteps(benchmark::State& state, bool watched) {
  vqtest::ClientHarness h;
  vqtest::HarnessOptions options;
  options.seed = 7;
  options.taps = watched;
  std::string why;
  if (!h.Start(options, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  vqtest::HarnessFrame frame;
  for (auto _ : state) {
    if (h.Step(1) != 1) {
      state.SkipWithError("the session ended");
      break;
    }
    if (watched) h.Frame(&frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  h.Leave();
}

void HarnessStep(benchmark::State& state) { RunSteps(state, true); }
void HarnessStepBare(benchmark::State& state) { RunSteps(state, false); }

}  // namespace

BENCHMARK(HarnessStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(HarnessStepBare)->Unit(benchmark::kMicrosecond);
