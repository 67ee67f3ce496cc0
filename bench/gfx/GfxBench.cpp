// The graphics front's cost per call against calling the renderer table
// directly, the nearest-colour search against a plain loop over an array,
// and, for information, one build of the 72-table block.
#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include "media/VqCMPColor.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

constexpr int kCalls = 1000000;

// A renderer whose drawing slots do nothing, so only the calls are measured.
u32 EmptyImage(CelContext*, i32, i32, u32, u32, const u8*) { return 0; }
void EmptyRect(i32, i32, i32, i32, u8, u32) {}
void EmptyShadow(CelContext*, i32, i32) {}
void EmptyLine(i32, i32, i32, i32, u8, u8) {}

RendererInterface* EmptyTable() {
  static RendererInterface table = [] {
    RendererInterface t = *vqgfxtest::MemoryRenderer();
    t.DrawImage = EmptyImage;
    t.DrawFilledRect = EmptyRect;
    t.DrawShadow = EmptyShadow;
    t.DrawLine = EmptyLine;
    return t;
  }();
  return &table;
}

// The table the direct calls go through, read on every call as the front does.
RendererInterface* volatile gDirect = nullptr;

// The empty table stands in for the windowed renderer while one benchmark
// runs; the later benchmarks of the program draw through the real one.
class Select {
 public:
  Select() : m_row(RendererModeTable[1]), m_current(gpGfxRenderer) {
    vqgfxtest::InstallRenderer(1, EmptyTable());
    VqGfxSelectRenderer(1);
    gDirect = EmptyTable();
  }
  ~Select() {
    vqgfxtest::InstallRenderer(1, m_row);
    gpGfxRenderer = m_current;
  }

 private:
  RendererInterface* m_row;
  RendererInterface* m_current;
};

void FrontWrappers(benchmark::State& state) {
  Select empty;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; i += 4) {
      DrawImage(nullptr, i, 2, 255, 5, nullptr);
      DrawFilledRect(0, 0, i, 4, 1, 5);
      DrawShadow(nullptr, i, 3);
      DrawLine(0, 0, i, 1, 2, 255);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void DirectTable(benchmark::State& state) {
  Select empty;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; i += 4) {
      gDirect->DrawImage(nullptr, i, 2, 255, 5, nullptr);
      if (i >= 0) gDirect->DrawFilledRect(0, 0, i, 4, 1, 5);
      gDirect->DrawShadow(nullptr, i + 2, 3);
      gDirect->DrawLine(0, 0, i, 1, 2, 255);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

struct Colors {
  std::array<PaletteEntry, 256> palette;
  std::array<std::array<u8, 3>, 1024> queries;
  Colors() {
    std::mt19937 rng(9);
    for (PaletteEntry& e : palette) e = {static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng()), 0};
    for (auto& q : queries) q = {static_cast<u8>(rng()), static_cast<u8>(rng()), static_cast<u8>(rng())};
  }
};
const Colors& TheColors() {
  static const Colors c;
  return c;
}

void NearestColor(benchmark::State& state) {
  const Colors& c = TheColors();
  for (auto _ : state)
    for (const auto& q : c.queries) benchmark::DoNotOptimize(VqCMPGetNearestColor(c.palette.data(), 256, q[0], q[1], q[2]));
  state.SetItemsProcessed(state.iterations() * c.queries.size());
}

// The same search written inline over the array.
void NearestColorPlainLoop(benchmark::State& state) {
  const Colors& c = TheColors();
  for (auto _ : state)
    for (const auto& q : c.queries) {
      u32 best = 0xFFFFFFFFu, index = 0;
      for (u32 i = 0; i < c.palette.size(); ++i) {
        int dr = c.palette[i].red - q[0], dg = c.palette[i].green - q[1], db = c.palette[i].blue - q[2];
        u32 d = static_cast<u32>(dr * dr + dg * dg + db * db);
        if (d < best) {
          best = d;
          index = i;
        }
      }
      benchmark::DoNotOptimize(index);
    }
  state.SetItemsProcessed(state.iterations() * c.queries.size());
}

void BuildColorTables(benchmark::State& state) {
  const Colors& c = TheColors();
  for (auto _ : state) {
    u8* block = VqCMPBuildColorTables(c.palette.data());
    benchmark::DoNotOptimize(block);
    VqCMPFreeColorTables(block);
  }
}

}  // namespace

BENCHMARK(FrontWrappers)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectTable)->Unit(benchmark::kMillisecond);
BENCHMARK(NearestColor)->Unit(benchmark::kMicrosecond);
BENCHMARK(NearestColorPlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildColorTables)->Unit(benchmark::kMillisecond);
