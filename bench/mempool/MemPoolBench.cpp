// The pools beside the C library's malloc and free, on the same requests: one
// block at a time of each small size, and a batch of the size mix the game's
// records make (many small records, a few larger lists and buffers) allocated
// together and freed in a shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "Corbel/Src/MemPool.h"

namespace {

struct PoolApi {
  static void* Alloc(u32 size) { return MEM_ALLOC(size); }
  static void Free(void* p) { MEM_FREE(p); }
};

struct MallocApi {
  static void* Alloc(u32 size) { return std::malloc(size); }
  static void Free(void* p) { std::free(p); }
};

// Sizes with their weights: event and list nodes, stat entries, paths, unit
// and room records, message blocks, now and then a table buffer.
const std::vector<u32>& SizeMix() {
  static const std::vector<u32> mix = [] {
    const struct {
      u32 size;
      int weight;
    } rows[] = {{16, 14}, {24, 12}, {32, 12}, {48, 10}, {64, 10}, {96, 8},  {128, 8},  {200, 6},
                {256, 5}, {420, 5}, {520, 4}, {1024, 3}, {2048, 2}, {4096, 1}, {16384, 1}};
    std::vector<u32> sizes;
    for (const auto& r : rows)
      for (int i = 0; i < r.weight; ++i) sizes.push_back(r.size);
    std::mt19937 rng(7);
    std::vector<u32> picks(1024);
    for (u32& s : picks) s = sizes[rng() % sizes.size()];
    return picks;
  }();
  return mix;
}

template <typename Api>
void OneAtATime(benchmark::State& state) {
  const u32 size = static_cast<u32>(state.range(0));
  // Some blocks stay, as in a running game, so the pools are not empty.
  std::vector<void*> resident;
  for (int i = 0; i < 200; ++i) resident.push_back(Api::Alloc(size));
  for (auto _ : state) {
    void* p = Api::Alloc(size);
    static_cast<char*>(p)[0] = 1;
    benchmark::DoNotOptimize(p);
    Api::Free(p);
  }
  for (void* p : resident) Api::Free(p);
  state.SetItemsProcessed(state.iterations());
}

template <typename Api>
void Batch(benchmark::State& state) {
  const std::vector<u32>& sizes = SizeMix();
  std::vector<std::size_t> order(sizes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(11));
  std::vector<void*> blocks(sizes.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      blocks[i] = Api::Alloc(sizes[i]);
      static_cast<char*>(blocks[i])[0] = 1;
    }
    benchmark::DoNotOptimize(blocks.data());
    for (std::size_t i : order) Api::Free(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sizes.size()));
}

void BM_PoolOneAtATime(benchmark::State& state) { OneAtATime<PoolApi>(state); }
void BM_MallocOneAtATime(benchmark::State& state) { OneAtATime<MallocApi>(state); }
void BM_PoolBatchOfTheSizeMix(benchmark::State& state) { Batch<PoolApi>(state); }
void BM_MallocBatchOfTheSizeMix(benchmark::State& state) { Batch<MallocApi>(state); }

#define SIZES Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Arg(2048)
BENCHMARK(BM_PoolOneAtATime)->SIZES;
BENCHMARK(BM_MallocOneAtATime)->SIZES;
BENCHMARK(BM_PoolBatchOfTheSizeMix);
BENCHMARK(BM_MallocBatchOfTheSizeMix);

}  // namespace
