// What the benchmarks that draw whole frames into the windowed renderer
// share: colour tables of any content (only their lookups are timed), the
// baseline's best time a frame, and the counters of a timed loop.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <functional>
#include <vector>

#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "tools/vqscene/VqScenes.h"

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

// The sprites:500 scene's arrow and its plan at W x H without the shadows
// (DrawImage alone is measured); false, said on standard error, without them.
inline bool LoadSpritePlan(vqscene::Assets* assets, std::vector<vqscene::Sprite>* plan, i32 w, i32 h) {
  std::ifstream in(VQ_DATA_SOURCE_DIR "/gfx/cel/arrow16.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  vqdata::CelSource source;
  std::string why;
  if (!vqdata::ParseCelSource(text, &source, &why) || !vqscene::TakeAssets(assets, vqdata::BuildCel(source), {}, &why)) {
    std::fprintf(stderr, "bench_gfx: arrow16: %s\n", why.c_str());
    return false;
  }
  *plan = vqscene::SpritePlan(500, 1, w, h);
  for (vqscene::Sprite& s : *plan) s.shadow = false;
  return true;
}

// The sprites:500 frame's draws through the current renderer, between its
// BeginScene and EndScene.
inline void DrawSpritePlan(const vqscene::Assets& assets, const std::vector<vqscene::Sprite>& plan) {
  BeginScene(0, 0, 0, 0);
  for (const vqscene::Sprite& p : plan) {
    CelContext c{};
    c.hCel = assets.arrow;
    c.nDirection = p.direction;
    c.nFrame = p.frame;
    DrawImage(&c, p.x, p.y, VqGfxLightOfLevel(static_cast<u8>(p.light)), p.blend, nullptr);
  }
  gpGfxRenderer->EndScene();
}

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

// Each frame followed by a frame straight through OpenGL, untimed by the
// loop, so both see the same load of a shared machine: ms_per_frame,
// ratio_vs_gl and, with the windowed renderer's time (ms a frame), ratio_vs_gdi.
inline void TimeAgainstGl(benchmark::State& state, const std::function<double()>& frame,
                          const std::function<double()>& gl, double gdiMs) {
  double total = 0, glTotal = 0;
  for (auto _ : state) {
    total += frame();
    state.PauseTiming();
    glTotal += gl();
    state.ResumeTiming();
  }
  const double perFrame = total / static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = perFrame;
  state.counters["ratio_vs_gl"] = total / glTotal;
  if (gdiMs > 0) state.counters["ratio_vs_gdi"] = perFrame / gdiMs;
}

}  // namespace framebench
