// What the benchmarks that draw whole frames into the windowed renderer
// share: colour tables of any content (only their lookups are timed), the
// baseline's best time a frame, and the counters of a timed loop.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "media/VqGfx.h"

namespace framebench {

struct AnyColorTables {
  std::vector<u8> store = std::vector<u8>(3 * 65536 + 69 * 256 + 3 * 65536);
  const u8* tables[COLOR_TABLE_COUNT] = {};
  void Install() {
    for (size_t i = 0; i < store.size(); ++i) store[i] = static_cast<u8>(i * 2654435761u >> 13);
    for (u32 t = 0; t < 3; ++t) tables[t] = store.data() + t * 65536;
    for (u32 t = 3; t < COLOR_TABLE_COUNT; ++t) tables[t] = store.data() + 3 * 65536 + (t - 3) * 256;
    for (u32 t = 0; t < 3; ++t) tables[65 + t] = store.data() + 3 * 65536 + 69 * 256 + t * 65536;
    SetColorTables(tables);
  }
};

// The best of five batches of 200 frames, in ms a frame.
inline double BestFrameMs(const std::function<double()>& frame) {
  double best = 1e30;
  for (int batch = 0; batch < 5; ++batch) {
    double total = 0;
    for (int f = 0; f < 200; ++f) total += frame();
    best = std::min(best, total / 200);
  }
  return best;
}

// Runs the loop of frames (each returns its ms) into ms_per_frame and, with
// a baseline (ms a frame), ratio_vs_memcpy.
inline void TimeFrames(benchmark::State& state, const std::function<double()>& frame,
                       const std::function<double()>& baselineMs = nullptr) {
  double total = 0;
  for (auto _ : state) total += frame();
  const double perFrame = total / static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = perFrame;
  if (baselineMs) state.counters["ratio_vs_memcpy"] = perFrame / baselineMs();
}

}  // namespace framebench
