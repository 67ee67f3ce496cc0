// The global operator new and delete over the core heaps. The sanitizer builds
// leave the operators to the sanitizer runtime, so this program puts the
// library's own ones in place itself there.
#ifdef VQ_SANITIZED
#include "Tessel/KMemNew.h"
#endif

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PlatRegistry.h"
#include "Tessel/KErr.h"
#include "Tessel/KMem.h"
#include "Tessel/KReg.h"
#include "VqTest.h"

namespace {

struct alignas(64) Wide {
  u8 bytes[64];
};

bool InHeaps(const void* p) { return KMemGetHeapByPtr(const_cast<void*>(p)) != 0; }

TEST(KMemOperatorNew, NewAndDeleteGoThroughTheHeaps) {
  auto small = std::make_unique<int>(5);
  EXPECT_TRUE(InHeaps(small.get()));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(small.get()) % 16, 0u);
  std::vector<u8> big(100000, 1);  // a large block
  EXPECT_TRUE(InHeaps(big.data()));
  std::string text(200, 'x');
  EXPECT_TRUE(InHeaps(text.data()));
  // Like sizes share a heap; the blocks never count as leaks.
  auto a = std::make_unique<std::array<u8, 40>>();
  auto b = std::make_unique<std::array<u8, 48>>();
  EXPECT_EQ(KMemGetHeapByPtr(a.get()), KMemGetHeapByPtr(b.get()));
  BLOCKINFO info;
  info.size = sizeof(info);
  void* at = nullptr;
  bool seen = false;
  while (KMemFindNextBlock(KMemGetHeapByPtr(a.get()), at, &at, &info)) seen |= at == a.get();
  EXPECT_TRUE(seen);

  // Alignments above 16 come from the C heap, and delete knows them.
  auto wide = std::make_unique<Wide>();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % 64, 0u);
  EXPECT_FALSE(InHeaps(wide.get()));
  EXPECT_EQ(KMemGetSize(wide.get(), __FILE__, __LINE__), static_cast<i32>(sizeof(Wide)));
  int* array = new int[10];
  array[9] = 1;
  delete[] array;
}

// The start-up reads the registry, whose store allocates with operator new:
// those blocks come from the C heap and are freed there later. Runs in a child
// with a watchdog, since a recursion into the start would hang.
[[noreturn]] void StartWithRegistry() {
  alarm(20);
  int failures = 0;
  // Enough keys and values that the store's cache allocates plenty.
  for (int i = 0; i < 40; ++i) {
    std::string key = "Internal\\Filler" + std::to_string(i);
    failures += !KRegSaveString(key.c_str(), "A rather long value name for the store", 0,
                                "a value that is longer than any short string buffer");
  }
  failures += !KRegSaveValue("Internal", "Debug Memory", 0, 1);
  KMemDestroy();
  PlatRegResetCache();
  KMemInitialize();  // reads the store afresh while the heaps start
  auto* p = static_cast<u8*>(KMemAlloc(10, "KMemNewTest.cpp", 1, 0));
  vqtest::PokeUnchecked(p, 10, 0);
  KErrSetLastError(0);
  failures += !KMemFree(p, "KMemNewTest.cpp", 1, 0);
  failures += KErrGetLastError() != KERR_HEAP_GUARD_DAMAGED;  // the option read took effect
  PlatRegResetCache();  // frees the cache built during the start, through operator delete
  u32 value = 0;
  failures += !KRegLoadValue("Internal", "Debug Memory", 0, &value) || value != 1;
  std::fprintf(stderr, "failures=%d\n", failures);
  std::_Exit(failures ? 1 : 0);
}

TEST(KMemOperatorNewDeathTest, StartingTheHeapsReadsTheRegistryWithoutRecursion) {
  vqtest::TempRoot root;
  EXPECT_EXIT(StartWithRegistry(), ::testing::ExitedWithCode(0), "failures=0");
}

// Runs in a child: allocates, tears the heaps down as the exit does, then frees
// and allocates again.
[[noreturn]] void AfterTeardown() {
  auto* kept = new std::string(300, 'k');
  auto* map = new std::map<int, std::string>;
  for (int i = 0; i < 50; ++i) (*map)[i] = std::string(40, 'm');
  void* leaked = KMemAlloc(64, "KMemNewTest.Teardown.cpp", 1, 0);
  (void)leaked;
  KMemExitTeardown();
  int failures = 0;
  failures += kept->size() != 300;
  delete kept;  // from a kept heap, freed there
  delete map;
  HEAPINFO info;
  info.size = sizeof(info);
  u32 id = 0;
  KErrSetLastError(0);
  failures += KMemFindNextHeap(0, &id, &info) != 0;  // no heaps were started again
  failures += KErrGetLastError() != KERR_HEAP_NOT_STARTED;
  auto* late = new std::string(100, 'l');  // served by the C heap now
  failures += InHeaps(late->data());
  delete late;
  void* block = KMemAlloc(32, "KMemNewTest.Late.cpp", 1, 0);
  failures += InHeaps(block);
  failures += KMemGetSize(block, "KMemNewTest.Late.cpp", 1) != 32;
  block = KMemReAlloc(block, 64, "KMemNewTest.Late.cpp", 1, 0);
  failures += !KMemFree(block, "KMemNewTest.Late.cpp", 1, 0);
  std::fprintf(stderr, "failures=%d\n", failures);
  std::_Exit(failures ? 1 : 0);
}

TEST(KMemOperatorNewDeathTest, DeletesAfterTheExitTeardownNeitherRestartNorTouchReleasedMemory) {
  EXPECT_EXIT(AfterTeardown(), ::testing::ExitedWithCode(0), "failures=0");
}

}  // namespace
