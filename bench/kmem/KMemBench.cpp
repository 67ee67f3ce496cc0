// Small-block allocation: the core heaps against the C library's malloc, in
// the same run. Two patterns: a block freed right after it was made, and a
// window of live blocks freed in a scattered order.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "Tessel/KMem.h"

namespace {

constexpr int kWindow = 256;

void KMemPair(benchmark::State& state) {
  u32 size = static_cast<u32>(state.range(0));
  for (auto _ : state) {
    void* p = KMemAlloc(size, __FILE__, __LINE__, 0);
    benchmark::DoNotOptimize(p);
    KMemFree(p, __FILE__, __LINE__, 0);
  }
}

void MallocPair(benchmark::State& state) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}

// Sizes 16..256 and a fixed scattered order of frees.
struct Pattern {
  std::vector<u32> sizes;
  std::vector<int> order;
  Pattern() {
    std::mt19937 rng(7);
    for (int i = 0; i < kWindow; ++i) sizes.push_back(16 + rng() % 241);
    for (int i = 0; i < kWindow; ++i) order.push_back(i);
    std::shuffle(order.begin(), order.end(), rng);
  }
};

void KMemWindow(benchmark::State& state) {
  Pattern pattern;
  std::vector<void*> live(kWindow);
  for (auto _ : state) {
    for (int i = 0; i < kWindow; ++i) live[i] = KMemAlloc(pattern.sizes[i], __FILE__, __LINE__, 0);
    for (int i : pattern.order) KMemFree(live[i], __FILE__, __LINE__, 0);
  }
  state.SetItemsProcessed(state.iterations() * kWindow);
}

void MallocWindow(benchmark::State& state) {
  Pattern pattern;
  std::vector<void*> live(kWindow);
  for (auto _ : state) {
    for (int i = 0; i < kWindow; ++i) live[i] = std::malloc(pattern.sizes[i]);
    for (int i : pattern.order) std::free(live[i]);
  }
  state.SetItemsProcessed(state.iterations() * kWindow);
}

}  // namespace

BENCHMARK(KMemPair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(MallocPair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(KMemWindow);
BENCHMARK(MallocWindow);
