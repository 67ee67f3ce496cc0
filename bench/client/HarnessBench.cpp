// One game step of a town session driven by the session test harness, with
// everything a session test reads switched on (both traces, the state line
// and the frame after each step), against the same step with the taps off:
// what the harness's watching costs a step. The game steps on a thread of its
// own, so the times are wall times.
#include <benchmark/benchmark.h>

#include <string>

#include "ClientHarness.h"

namespace {

enum class Watch { kNone, kView, kCopy };

void RunSteps(benchmark::State& state, Watch watch) {
  vqtest::ClientHarness h;
  vqtest::HarnessOptions options;
  options.seed = 7;
  options.taps = watch != Watch::kNone;
  std::string why;
  if (!h.Start(options, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  vqtest::HarnessFrame copy;
  for (auto _ : state) {
    if (h.Step(1) != 1) {
      state.SkipWithError("the session ended");
      break;
    }
    if (watch == Watch::kView) {
      const vqtest::HarnessFrameView view = h.FrameView();
      benchmark::DoNotOptimize(view.pixels);
    } else if (watch == Watch::kCopy) {
      h.Frame(&copy);
      benchmark::DoNotOptimize(copy.pixels.data());
    }
  }
  h.Leave();
}

// The frame read where the display keeps it.
void HarnessStep(benchmark::State& state) { RunSteps(state, Watch::kView); }
// The frame copied into a buffer the test keeps.
void HarnessStepFrameCopy(benchmark::State& state) { RunSteps(state, Watch::kCopy); }
void HarnessStepBare(benchmark::State& state) { RunSteps(state, Watch::kNone); }

}  // namespace

BENCHMARK(HarnessStep)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(HarnessStepFrameCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(HarnessStepBare)->Unit(benchmark::kMicrosecond)->UseRealTime();
