/*
 * Runs eight threads against the same heaps and checks that no block is corrupted, lost or moved
 * to a wrong heap. In the first test each thread draws random operations on its own list of blocks
 * and passes some on through a locked list, so a block may be freed by a thread that did not
 * allocate it. Mismatches add to an atomic counter that is read after the joins. The second test
 * checks heap ids while the caller name changes on each call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Tessel/KMem.h"

namespace {

constexpr int kThreads = 8;
constexpr int kOpsPerThread = 20000;
constexpr int kSites = 12;
const char* const kSiteName = "KMemStress.cpp";

// Between operations each of the size bytes at data holds tag, which is what Intact relies on.
struct Block {
  u8* data;
  u32 size;
  u8 tag;
  u32 heap;  // the heap id the block must stay in
  bool explicitHeap;
};

// Checks the start, the end and a sample of the middle of a block.
bool Intact(const Block& b) {
  auto at = [&](u32 i) { return b.data[i] == b.tag; };
  for (u32 i = 0; i < b.size && i < 32; ++i)
    if (!at(i)) return false;
  // Size 40 checks bytes 0 to 31, then 8 to 39; the overlap does no harm, and size 0 reads
  // nothing.
  for (u32 i = b.size > 32 ? b.size - 32 : 0; i < b.size; ++i)
    if (!at(i)) return false;
  for (u32 i = 0; i < b.size; i += 997)
    if (!at(i)) return false;
  return KMemGetHeapByPtr(b.data) == b.heap;
}

u32 PickSize(std::mt19937& rng) {
  // About 70% are 0 to 256 bytes, 25% are 257 to 8256 and 5% are 60000 to 89999, so empty blocks
  // occur too.
  u32 r = rng() % 100;
  if (r < 70) return rng() % 257;
  if (r < 95) return 257 + rng() % 8000;
  return 60000 + rng() % 30000;  // both sides of the large-block threshold
}

TEST(KMemStress, ThreadsAllocateResizeAndFreeAcrossSharedHeaps) {
  KMemSetDebugFlags(KMEM_DEBUG_GUARD, KMEM_DEBUG_GUARD);
  HKHEAP shared = KMemHeapCreate(0, 0, 0);
  ASSERT_NE(shared, 0u);
  std::mutex handOffLock;
  std::vector<Block> handOff;  // blocks one thread made and another frees
  std::atomic<int> failures{0};

  auto worker = [&](int index) {
    // A fixed seed makes each thread's number sequence repeatable, but the interleaving still
    // varies, and with it the state of the hand-off list.
    std::mt19937 rng(1234 + index);
    std::vector<Block> live;
    auto release = [&](const Block& b) {
      if (!Intact(b)) ++failures;
      BOOL ok = b.explicitHeap ? KMemHeapFree(shared, 0, b.data) : KMemFree(b.data, kSiteName, 0, 0);
      if (!ok) ++failures;
    };
    for (int op = 0; op < kOpsPerThread; ++op) {
      u32 choice = rng() % 100;
      // With 48 live blocks, a choice below 45 falls through to the resize branch.
      if (live.size() < 48 && choice < 45) {
        Block b;
        b.size = PickSize(rng);
        // Setting the low bit keeps the tag from being zero, so zeroed memory never passes as
        // intact.
        b.tag = static_cast<u8>(rng() | 1);
        b.explicitHeap = rng() % 8 == 0;
        if (b.explicitHeap) {
          b.data = static_cast<u8*>(KMemHeapAlloc(shared, 0, b.size));
          b.heap = shared;
        } else {
          int line = static_cast<int>(rng() % kSites);
          b.data = static_cast<u8*>(KMemAlloc(b.size, kSiteName, line, 0));
          b.heap = KMemGetHeapByCaller(kSiteName, line);
        }
        if (reinterpret_cast<std::uintptr_t>(b.data) % 16) ++failures;
        std::memset(b.data, b.tag, b.size);
        if (KMemGetHeapByPtr(b.data) != b.heap) ++failures;
        live.push_back(b);
      } else if (!live.empty() && choice < 70) {
        Block& b = live[rng() % live.size()];
        if (!Intact(b)) ++failures;
        u32 size = PickSize(rng);
        u8* moved = static_cast<u8*>(b.explicitHeap ? KMemHeapReAlloc(shared, 0, b.data, size)
                                                    : KMemReAlloc(b.data, size, kSiteName, 0, 0));
        if (!moved) {
          ++failures;
          continue;
        }
        u32 kept = size < b.size ? size : b.size;
        for (u32 i = 0; i < kept && i < 64; ++i)
          if (moved[i] != b.tag) ++failures;
        b.data = moved;
        b.size = size;
        // Grown bytes hold no tag yet, so the whole block is filled again before the next check.
        std::memset(b.data, b.tag, b.size);
      } else if (!live.empty() && choice < 90) {
        std::size_t i = rng() % live.size();
        release(live[i]);
        // The last entry fills the gap, since order in the list does not matter.
        live[i] = live.back();
        live.pop_back();
      } else if (!live.empty()) {
        std::lock_guard<std::mutex> lock(handOffLock);
        if (!handOff.empty() && rng() % 2) {
          release(handOff.back());
          handOff.pop_back();
        } else {
          handOff.push_back(live.back());
          live.pop_back();
        }
      }
    }
    for (const Block& b : live) release(b);
  };

  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
  for (std::thread& t : threads) t.join();
  // The threads are joined, so the list needs no lock here.
  for (const Block& b : handOff) {
    if (!Intact(b)) ++failures;
    if (!(b.explicitHeap ? KMemHeapFree(shared, 0, b.data) : KMemFree(b.data, kSiteName, 0, 0))) ++failures;
  }
  EXPECT_EQ(failures.load(), 0);

  // Every block went back: no heap of the test holds one.
  HEAPINFO info;
  info.size = sizeof(info);
  u32 id = 0;
  while (KMemFindNextHeap(id, &id, &info)) {
    bool ours = id == shared;
    // Heaps left by other tests in the same process are skipped.
    for (int line = 0; line < kSites; ++line) ours |= id == KMemGetHeapByCaller(kSiteName, line);
    if (ours) {
      EXPECT_EQ(info.blockCount, 0u) << info.name << ":" << info.line;
      EXPECT_EQ(info.bytesInUse, 0u) << info.name << ":" << info.line;
    }
  }
  EXPECT_TRUE(KMemHeapDestroy(shared));
  KMemSetDebugFlags(0, KMEM_DEBUG_GUARD);
}

// The caller-hash memo is per thread: threads that alternate between names at
// one line never get each other's heap.
TEST(KMemStress, CallerIdsStayRightWhileThreadsAlternateNames) {
  static const char* const kNames[] = {"MemoRaceA.cpp", "MemoRaceB.cpp", "MemoRaceC.cpp", "MemoRaceD.cpp"};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 2000; ++i) {
        // Thread 0 starts with the first name and thread 1 with the second, so neighbouring
        // threads tend to use different names at once.
        const char* name = kNames[(i + t) % 4];
        void* p = KMemAlloc(24, name, 9, 0);
        if (KMemGetHeapByPtr(p) != KMemGetHeapByCaller(name, 9)) ++wrong;
        KMemFree(p, name, 9, 0);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
