// Small-block allocation: the core heaps against the C library's malloc, in
// the same run. Two patterns: a block freed right after it was made, and a
// window of live blocks freed in a scattered order. And two call sites taking
// turns, each emptying its heap before the other allocates (as opening and
// closing files does), against the same pairs of malloc and free.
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

// Each free empties its site's heap; the other site's next allocation then
// releases it, and the site's next allocation needs a heap again.
void KMemTwoSites(benchmark::State& state) {
  u32 size = static_cast<u32>(state.range(0));
  for (auto _ : state) {
    void* a = KMemAlloc(size, "KMemBench.SiteA", 1, 0);
    benchmark::DoNotOptimize(a);
    KMemFree(a, "KMemBench.SiteA", 1, 0);
    void* b = KMemAlloc(size, "KMemBench.SiteB", 2, 0);
    benchmark::DoNotOptimize(b);
    KMemFree(b, "KMemBench.SiteB", 2, 0);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void MallocTwoSites(benchmark::State& state) {
  std::size_t size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* a = std::malloc(size);
    benchmark::DoNotOptimize(a);
    std::free(a);
    void* b = std::malloc(size);
    benchmark::DoNotOptimize(b);
    std::free(b);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

}  // namespace

BENCHMARK(KMemPair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(MallocPair)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(KMemWindow);
BENCHMARK(MallocWindow);
BENCHMARK(KMemTwoSites)->Arg(64)->Arg(4096);
BENCHMARK(MallocTwoSites)->Arg(64)->Arg(4096);
