// Many threads allocating, reallocating and freeing through the global pool
// system and a shared one, handing blocks to each other, while another thread
// trims the shared pool and switches the global one in and out of direct mode.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Corbel/Src/MemPool.h"

namespace {

struct Block {
  PoolSystem* pool = nullptr;
  u8* data = nullptr;
  u32 size = 0;
  u8 fill = 0;
};

// Sizes the game uses most, with now and then a large one.
u32 PickSize(std::mt19937& rng) {
  static const u32 kSizes[] = {8, 16, 24, 32, 48, 64, 100, 128, 200, 256, 400, 520, 1000, 2048, 5000};
  if (rng() % 64 == 0) return 200000 + rng() % 200000;
  return kSizes[rng() % (sizeof(kSizes) / sizeof(kSizes[0]))];
}

bool Intact(const Block& b) {
  for (u32 i = 0; i < b.size; ++i)
    if (b.data[i] != b.fill) return false;
  return true;
}

void Fill(Block& b, u8 fill) {
  b.fill = fill;
  std::memset(b.data, fill, b.size);
}

TEST(MemPoolStress, ThreadsShareThePoolsWithoutLosingOrMixingBlocks) {
  PoolSystem* shared = nullptr;
  PoolSystemCreate(&shared, "Shared", 262144, 0);

  constexpr int kThreads = 6;
  constexpr int kSteps = 20000;
  std::mutex exchangeLock;
  std::vector<Block> exchange;  // blocks handed from one thread to another
  std::atomic<int> damaged{0};
  std::atomic<bool> done{false};

  auto worker = [&](int id) {
    std::mt19937 rng(1234 + id);
    std::vector<Block> mine;
    for (int step = 0; step < kSteps; ++step) {
      const u32 op = rng() % 10;
      if (op < 4 || mine.empty()) {
        Block b;
        b.pool = (rng() & 1) ? shared : nullptr;
        b.size = PickSize(rng);
        b.data = static_cast<u8*>(MEM_POOL_ALLOC(b.pool, b.size));
        Fill(b, static_cast<u8>(rng()));
        mine.push_back(b);
      } else if (op < 6) {
        const std::size_t i = rng() % mine.size();
        Block& b = mine[i];
        if (!Intact(b)) ++damaged;
        const u32 size = PickSize(rng);
        b.data = static_cast<u8*>(MEM_POOL_REALLOC(b.pool, b.data, size));
        // The part both sizes share came along.
        for (u32 k = 0; k < (size < b.size ? size : b.size); ++k)
          if (b.data[k] != b.fill) {
            ++damaged;
            break;
          }
        b.size = size;
        Fill(b, static_cast<u8>(rng()));
      } else if (op < 8) {
        const std::size_t i = rng() % mine.size();
        if (!Intact(mine[i])) ++damaged;
        MEM_POOL_FREE(mine[i].pool, mine[i].data);
        mine[i] = mine.back();
        mine.pop_back();
      } else {
        // Give one away, or take one another thread gave.
        std::lock_guard<std::mutex> hold(exchangeLock);
        if (op == 8) {
          const std::size_t i = rng() % mine.size();
          exchange.push_back(mine[i]);
          mine[i] = mine.back();
          mine.pop_back();
        } else if (!exchange.empty()) {
          mine.push_back(exchange.back());
          exchange.pop_back();
        }
      }
    }
    for (Block& b : mine) {
      if (!Intact(b)) ++damaged;
      MEM_POOL_FREE(b.pool, b.data);
    }
  };

  std::thread keeper([&] {
    std::mt19937 rng(99);
    while (!done.load()) {
      PoolSystemTrim(shared);
      PoolSystemSetDirect(nullptr, (rng() & 3) == 0);
      PoolSystemGetBytes(shared);
      std::this_thread::yield();
    }
    PoolSystemSetDirect(nullptr, 0);
  });
  std::vector<std::thread> workers;
  for (int i = 0; i < kThreads; ++i) workers.emplace_back(worker, i);
  for (std::thread& t : workers) t.join();
  done.store(true);
  keeper.join();

  for (Block& b : exchange) {
    if (!Intact(b)) ++damaged;
    MEM_POOL_FREE(b.pool, b.data);
  }
  EXPECT_EQ(damaged.load(), 0);
  // Every block came back, so trimming leaves nothing.
  PoolSystemTrim(shared);
  EXPECT_EQ(PoolSystemGetBytes(shared), 0u);
  PoolSystemDestroy(shared);
}

}  // namespace
