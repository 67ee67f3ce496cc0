#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatDebug.h"
#include "Platform/PlatError.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatVirtualMem.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KErr.h"
#include "Tessel/KMem.h"
#include "Tessel/KReg.h"
#include "Tessel/KStr.h"
#include "VqTest.h"
#include "Platform/PlatSanitizer.h"

namespace {

// Sets heap debug options for a scope.
struct DebugFlags {
  explicit DebugFlags(u32 flags) { KMemSetDebugFlags(flags, 0x0F); }
  ~DebugFlags() { KMemSetDebugFlags(0, 0x0F); }
};

bool FindHeap(u32 id, HEAPINFO* info) {
  info->size = sizeof(HEAPINFO);
  u32 at = 0;
  while (KMemFindNextHeap(at, &at, info))
    if (at == id) return true;
  return false;
}

std::vector<BLOCKINFO> Blocks(u32 id) {
  std::vector<BLOCKINFO> out;
  void* at = nullptr;
  BLOCKINFO info;
  info.size = sizeof(info);
  while (KMemFindNextBlock(id, at, &at, &info)) out.push_back(info);
  return out;
}

bool Aligned16(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0; }

TEST(KMemAlloc, BlocksAreAlignedSizedAndZeroedOnRequest) {
  const char* site = "KMemTest.Sizes.cpp";
  for (u32 n : {0u, 1u, 15u, 16u, 17u, 100u, 4000u, 65159u, 65160u, 200000u}) {
    SCOPED_TRACE(n);
    auto* p = static_cast<u8*>(KMemAlloc(n, site, 10, KMEM_FLAG_ZERO));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Aligned16(p));
    EXPECT_EQ(KMemGetSize(p, site, 10), static_cast<i32>(n));
    for (u32 i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << i;
    std::memset(p, 0x5A, n);
    EXPECT_EQ(KMemGetHeapByPtr(p), KMemGetHeapByCaller(site, 10));
    EXPECT_TRUE(KMemFree(p, site, 10, 0));
  }
}

TEST(KMemAlloc, CallersMapToHeapIdsByNameAndLine) {
  EXPECT_EQ(KMemGetHeapByCaller(nullptr, 5), 1u);
  EXPECT_EQ(KMemGetHeapByCaller("a.cpp", 5), KStrHash("a.cpp", KSTR_HASH_NO_FOLD, 5) & 0x7FFFFFFF);
  EXPECT_NE(KMemGetHeapByCaller("a.cpp", 5), KMemGetHeapByCaller("a.cpp", 6));
  EXPECT_NE(KMemGetHeapByCaller("a.cpp", 5), KMemGetHeapByCaller("A.cpp", 5));  // no folding

  // The memo notices a name buffer whose first bytes changed under the same pointer.
  char name[32] = "AMemo.KMemTest.cpp";
  void* a = KMemAlloc(16, name, 7, 0);
  std::strcpy(name, "BMemo.KMemTest.cpp");
  void* b = KMemAlloc(16, name, 7, 0);
  EXPECT_EQ(KMemGetHeapByPtr(a), KMemGetHeapByCaller("AMemo.KMemTest.cpp", 7));
  EXPECT_EQ(KMemGetHeapByPtr(b), KMemGetHeapByCaller("BMemo.KMemTest.cpp", 7));
  std::strcpy(name, "AMemo.KMemTest.cpp");
  EXPECT_EQ(KMemGetHeapByCaller(name, 7), KMemGetHeapByPtr(a));
  KMemFree(a, name, 7, 0);
  KMemFree(b, name, 7, 0);
}

TEST(KMemAlloc, LargeRequestsGetPagesOfTheirOwn) {
  struct Case {
    u32 n;
    bool large;
  };
  for (Case c : {Case{65159, false}, Case{65160, true}}) {
    SCOPED_TRACE(c.n);
    const char* site = c.large ? "KMemTest.Large.cpp" : "KMemTest.NotLarge.cpp";
    void* p = KMemAlloc(c.n, site, 1, 0);
    HEAPINFO info;
    ASSERT_TRUE(FindHeap(KMemGetHeapByPtr(p), &info));
    EXPECT_EQ(info.bytesInUse, c.n);
    EXPECT_EQ(info.blockCount, 1u);
    // Reserved bytes count the heap's own range plus the large bytes.
    EXPECT_EQ(info.reservedBytes, 65536u + (c.large ? c.n : 0));
    std::vector<BLOCKINFO> blocks = Blocks(KMemGetHeapByPtr(p));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].data, p);
    EXPECT_EQ(blocks[0].dataSize, c.n);
    KMemFree(p, site, 1, 0);
  }
}

TEST(KMemFree, TheBlockBelowTheTopLowersTheTopOthersGoOnAList) {
  const char* site = "KMemTest.Top.cpp";
  void* a = KMemAlloc(100, site, 1, 0);
  void* b = KMemAlloc(100, site, 1, 0);
  u32 heap = KMemGetHeapByPtr(a);
  EXPECT_TRUE(KMemFree(b, site, 1, 0));
  std::vector<BLOCKINFO> blocks = Blocks(heap);
  ASSERT_EQ(blocks.size(), 1u);  // b went back to the top, not onto a list
  EXPECT_EQ(blocks[0].data, a);
  void* c = KMemAlloc(100, site, 1, 0);
  EXPECT_EQ(c, b);

  EXPECT_TRUE(KMemFree(a, site, 1, 0));
  blocks = Blocks(heap);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_FALSE(blocks[0].allocated);
  EXPECT_TRUE(blocks[1].allocated);
  void* d = KMemAlloc(90, site, 1, 0);  // fits the listed block
  EXPECT_EQ(d, a);
  KMemFree(c, site, 1, 0);
  KMemFree(d, site, 1, 0);
}

TEST(KMemFree, AnEmptyCallerHeapGoesAtTheNextAllocationElsewhere) {
  const char* site = "KMemTest.Release.cpp";
  void* p = KMemAlloc(64, site, 3, 0);
  u32 heap = KMemGetHeapByPtr(p);
  KMemFree(p, site, 3, 0);
  HEAPINFO info;
  ASSERT_TRUE(FindHeap(heap, &info));  // still there after the free
  EXPECT_EQ(info.blockCount, 0u);
  void* q = KMemAlloc(64, site, 3, 0);  // the same heap again: nothing released
  ASSERT_TRUE(FindHeap(heap, &info));
  KMemFree(q, site, 3, 0);
  void* other = KMemAlloc(64, "KMemTest.ReleaseOther.cpp", 3, 0);
  EXPECT_FALSE(FindHeap(heap, &info));
  KMemFree(other, "KMemTest.ReleaseOther.cpp", 3, 0);
}

// A released heap's range waits for the next heap, which must look and behave
// as a fresh one: the counters of a new heap, none of the old blocks, data
// filled or zeroed as asked although the range held other bytes.
TEST(KMemFree, AReleasedRangeServesTheNextHeapAsAFreshOne) {
  DebugFlags fill(KMEM_DEBUG_FILL);
  const char* old = "KMemTest.Reused.cpp";
  std::vector<u8*> blocks;
  for (int i = 0; i < 50; ++i) {
    blocks.push_back(static_cast<u8*>(KMemAlloc(1000, old, 1, 0)));
    std::memset(blocks.back(), 0x5A, 1000);
  }
  auto oldBase = reinterpret_cast<std::uintptr_t>(blocks[0]) & ~std::uintptr_t{0xFFFF};
  u32 oldHeap = KMemGetHeapByPtr(blocks[0]);
  for (u8* b : blocks) KMemFree(b, old, 1, 0);
  void* other = KMemAlloc(16, "KMemTest.ReusedOther.cpp", 1, 0);  // releases the emptied heap
  HEAPINFO info;
  ASSERT_FALSE(FindHeap(oldHeap, &info));

  const char* site = "KMemTest.ReusedNew.cpp";
  auto* p = static_cast<u8*>(KMemAlloc(100, site, 1, 0));
  auto* z = static_cast<u8*>(KMemAlloc(900, site, 1, KMEM_FLAG_ZERO));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{0xFFFF}, oldBase);  // the range came back
  u32 heap = KMemGetHeapByPtr(p);
  ASSERT_TRUE(FindHeap(heap, &info));
  EXPECT_EQ(info.committed, 4096u);
  EXPECT_EQ(info.reservedBytes, 65536u);
  EXPECT_EQ(info.blockCount, 2u);
  EXPECT_EQ(info.bytesInUse, 1000u);
  EXPECT_EQ(Blocks(heap).size(), 2u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0xEE) << i;
  for (int i = 0; i < 900; ++i) ASSERT_EQ(z[i], 0) << i;
  // Growing past the first page reports the commit growing as in a fresh heap.
  void* big = KMemAlloc(5000, site, 1, 0);
  ASSERT_TRUE(FindHeap(heap, &info));
  EXPECT_EQ(info.committed, 8192u);
  KMemFree(big, site, 1, 0);
  KMemFree(p, site, 1, 0);
  KMemFree(z, site, 1, 0);
  KMemFree(other, "KMemTest.ReusedOther.cpp", 1, 0);
}

TEST(KMemFree, BadPointersAreRefusedWithTheirErrors) {
  const char* site = "KMemTest.Check.cpp";
  void* live = KMemAlloc(40, site, 1, KMEM_FLAG_ZERO);
  void* freed = KMemAlloc(40, site, 1, 0);
  KMemAlloc(40, site, 1, 0);  // keeps `freed` off the top, so its header stays
  KMemFree(freed, site, 1, 0);
  alignas(16) u8 notABlock[64] = {};
  u32 heap = KMemGetHeapByPtr(live);
  HEAPINFO before;
  ASSERT_TRUE(FindHeap(heap, &before));

  struct Case {
    const char* name;
    void* ptr;
    u32 error;
  };
  const Case cases[] = {
      {"null", nullptr, KERR_HEAP_NULL_POINTER},
      {"freed twice", freed, KERR_HEAP_ALREADY_FREED},
      {"not a block", notABlock + 16, KERR_HEAP_NOT_A_BLOCK},
      {"inside a block", static_cast<u8*>(live) + 16, KERR_HEAP_NOT_A_BLOCK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KErrSetLastError(0);
    EXPECT_FALSE(KMemFree(c.ptr, site, 1, 0));
    EXPECT_EQ(KErrGetLastError(), c.error);
    KErrSetLastError(0);
    EXPECT_EQ(KMemGetSize(c.ptr, site, 1), -1);
    EXPECT_EQ(KErrGetLastError(), c.error);
    EXPECT_EQ(KMemGetHeapByPtr(c.ptr), 0u);
  }
  HEAPINFO after;
  ASSERT_TRUE(FindHeap(heap, &after));
  EXPECT_EQ(after.blockCount, before.blockCount);
  EXPECT_EQ(after.bytesInUse, before.bytesInUse);
  // A bad pointer given to a resize is a new allocation.
  void* fresh = KMemReAlloc(notABlock + 16, 8, site, 1, 0);
  EXPECT_EQ(KMemGetSize(fresh, site, 1), 8);
  KMemFree(fresh, site, 1, 0);
  KMemFree(live, site, 1, 0);
}

TEST(KMemFree, ADamagedGuardIsReportedAndTheBlockStillFreed) {
  DebugFlags guard(KMEM_DEBUG_GUARD);
  const char* site = "KMemTest.Guard.cpp";
  auto* p = static_cast<u8*>(KMemAlloc(10, site, 1, 0));
  auto* q = static_cast<u8*>(KMemAlloc(10, site, 1, 0));
  u32 heap = KMemGetHeapByPtr(p);
  vqtest::PokeUnchecked(p, 10, 0);
  vqtest::PokeUnchecked(p, 11, 0);  // two bytes past the data
  KErrSetLastError(0);
  EXPECT_TRUE(KMemFree(p, site, 1, 0));
  EXPECT_EQ(KErrGetLastError(), KERR_HEAP_GUARD_DAMAGED);
  HEAPINFO info;
  ASSERT_TRUE(FindHeap(heap, &info));
  EXPECT_EQ(info.blockCount, 1u);
  KErrSetLastError(0);
  EXPECT_TRUE(KMemFree(q, site, 1, 0));  // intact guard
  EXPECT_EQ(KErrGetLastError(), 0u);
}

TEST(KMemFree, ShowErrorsDisplaysRecoverableHeapErrors) {
  DebugFlags show(KMEM_DEBUG_SHOW);
  std::string seen;
  PlatSetMessageBoxScript([&](const std::string& text, const std::string&, u32) {
    seen = text;
    return PLAT_IDNO;  // go on
  });
  EXPECT_FALSE(KMemFree(nullptr, "KMemTest.Show.cpp", 42, 0));
  PlatSetMessageBoxScript(nullptr);
  EXPECT_NE(seen.find("ERROR #129 (0x85100081)"), std::string::npos) << seen;
  EXPECT_NE(seen.find("File:\tKMemTest.Show.cpp\nLine:\t42\n"), std::string::npos) << seen;
}

TEST(KMemFill, PatternsMarkNewGrownAndFreedData) {
  DebugFlags fill(KMEM_DEBUG_FILL);
  const char* site = "KMemTest.Fill.cpp";
  auto* p = static_cast<u8*>(KMemAlloc(32, site, 1, 0));
  auto* keep = KMemAlloc(16, site, 1, 0);  // so p's data stays in place after its free
  for (int i = 0; i < 32; ++i) ASSERT_EQ(p[i], 0xEE);
  auto* z = static_cast<u8*>(KMemAlloc(32, site, 1, KMEM_FLAG_ZERO));
  EXPECT_EQ(z[0], 0);
  std::memset(z, 1, 32);
  z = static_cast<u8*>(KMemReAlloc(z, 200, site, 1, 0));
  EXPECT_EQ(z[31], 1);
  EXPECT_EQ(z[32], 0xEE);
  EXPECT_EQ(z[199], 0xEE);
  KMemFree(p, site, 1, 0);
  for (int i = 4; i < 32; ++i) ASSERT_EQ(vqtest::PeekUnchecked(p, i), 0xDD) << i;  // the first word links the free list
  KMemFree(z, site, 1, 0);
  KMemFree(keep, site, 1, 0);
}

TEST(KMemReAlloc, InPlaceWhenRoomFollowsElseMovesOrRefuses) {
  const char* site = "KMemTest.Resize.cpp";
  // A used block behind: NO_MOVE refuses and leaves the block alone.
  auto* a = static_cast<u8*>(KMemAlloc(64, site, 1, 0));
  auto* b = static_cast<u8*>(KMemAlloc(64, site, 1, 0));
  std::memset(a, 7, 64);
  EXPECT_EQ(KMemReAlloc(a, 200, site, 1, KMEM_FLAG_NO_MOVE), nullptr);
  EXPECT_EQ(KMemGetSize(a, site, 1), 64);
  EXPECT_EQ(a[63], 7);
  // The top behind: grows in place.
  EXPECT_EQ(KMemReAlloc(b, 300, site, 1, KMEM_FLAG_NO_MOVE), b);
  EXPECT_EQ(KMemGetSize(b, site, 1), 300);
  // A free block behind: grows in place, and the grown part is zeroed on request.
  auto* c = static_cast<u8*>(KMemAlloc(64, site, 1, 0));
  auto* d = static_cast<u8*>(KMemAlloc(64, site, 1, 0));
  auto* e = static_cast<u8*>(KMemAlloc(64, site, 1, 0));
  KMemFree(d, site, 1, 0);
  std::memset(c, 3, 64);
  EXPECT_EQ(KMemReAlloc(c, 120, site, 1, KMEM_FLAG_ZERO | KMEM_FLAG_NO_MOVE), c);
  EXPECT_EQ(c[63], 3);
  EXPECT_EQ(c[64], 0);
  EXPECT_EQ(c[119], 0);
  // Shrinking keeps the place and the data.
  EXPECT_EQ(KMemReAlloc(c, 10, site, 1, 0), c);
  EXPECT_EQ(KMemGetSize(c, site, 1), 10);
  EXPECT_EQ(c[9], 3);
  // Without NO_MOVE a blocked block moves with its data.
  auto* moved = static_cast<u8*>(KMemReAlloc(a, 500, site, 1, KMEM_FLAG_ZERO));
  EXPECT_NE(moved, a);
  EXPECT_EQ(moved[63], 7);
  EXPECT_EQ(moved[64], 0);
  EXPECT_EQ(KMemGetSize(moved, site, 1), 500);
  EXPECT_EQ(KMemGetSize(a, site, 1), -1);  // the old block is gone
  // Large blocks always move; a null pointer allocates.
  auto* big = static_cast<u8*>(KMemReAlloc(nullptr, 70000, site, 1, 0));
  big[69999] = 9;
  EXPECT_EQ(KMemReAlloc(big, 80000, site, 1, KMEM_FLAG_NO_MOVE), nullptr);
  auto* bigger = static_cast<u8*>(KMemReAlloc(big, 80000, site, 1, 0));
  EXPECT_EQ(bigger[69999], 9);
  auto* small = static_cast<u8*>(KMemReAlloc(bigger, 100, site, 1, 0));
  EXPECT_EQ(KMemGetSize(small, site, 1), 100);

  u32 heap = KMemGetHeapByPtr(b);
  for (void* p : {static_cast<void*>(b), static_cast<void*>(c), static_cast<void*>(e), static_cast<void*>(moved),
                  static_cast<void*>(small)})
    EXPECT_TRUE(KMemFree(p, site, 1, 0));
  HEAPINFO info;
  if (FindHeap(heap, &info)) {
    EXPECT_EQ(info.bytesInUse, 0u);
  }
}

TEST(KMemHeaps, AnOutgrownHeapContinuesInAnOverflowRecordReportedAsOne) {
  const char* site = "KMemTest.Overflow.cpp";
  std::vector<void*> blocks;
  for (int i = 0; i < 20; ++i) {
    blocks.push_back(KMemAlloc(4000, site, 1, 0));
    std::memset(blocks.back(), i, 4000);
  }
  u32 heap = KMemGetHeapByCaller(site, 1);
  HEAPINFO info;
  ASSERT_TRUE(FindHeap(heap, &info));
  EXPECT_EQ(info.blockCount, 20u);
  EXPECT_EQ(info.bytesInUse, 80000u);
  EXPECT_EQ(info.reservedBytes, 65536u + 131072u);
  EXPECT_STREQ(info.name, site);
  EXPECT_EQ(info.line, 1);
  // The walk goes from the oldest record to the newest, each in address order.
  std::vector<BLOCKINFO> walked = Blocks(heap);
  ASSERT_EQ(walked.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(walked[i].data, blocks[i]) << i;
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(static_cast<u8*>(blocks[i])[3999], static_cast<u8>(i));
    KMemFree(blocks[i], site, 1, 0);
  }
}

TEST(KMemHeaps, WalksCheckTheirParameters) {
  HEAPINFO heap;
  BLOCKINFO block;
  u32 id = 0;
  void* out = nullptr;
  void* p = KMemAlloc(8, "KMemTest.Walk.cpp", 1, 0);
  u32 owner = KMemGetHeapByPtr(p);
  heap.size = 295;
  KErrSetLastError(0);
  EXPECT_FALSE(KMemFindNextHeap(0, &id, &heap));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  heap.size = sizeof(heap);
  KErrSetLastError(0);
  EXPECT_FALSE(KMemFindNextHeap(0, nullptr, &heap));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  block.size = 28;
  KErrSetLastError(0);
  EXPECT_FALSE(KMemFindNextBlock(owner, nullptr, &out, &block));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  block.size = sizeof(block);
  KErrSetLastError(0);
  EXPECT_FALSE(KMemFindNextBlock(0, nullptr, &out, &block));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(KMemFindNextBlock(owner, nullptr, &out, &block));
  EXPECT_EQ(out, p);
  EXPECT_EQ(block.allocated, 1u);
  EXPECT_EQ(block.valid, 1u);
  EXPECT_EQ(KMemDumpState(nullptr, nullptr), 0);
  KMemFree(p, "KMemTest.Walk.cpp", 1, 0);
}

TEST(KMemHeaps, DumpStateWritesOneLinePerHeap) {
  const char* site = "KMemTest.Dump.cpp";
  void* a = KMemAlloc(300, site, 12, 0);
  void* b = KMemAlloc(300, site, 12, 0);
  std::vector<std::string> lines;
  EXPECT_TRUE(KMemDumpState([](void* param, const char* text) { static_cast<std::vector<std::string>*>(param)->push_back(text); },
                            &lines));
  bool found = false;
  for (const std::string& l : lines) found |= l == "KMemTest.Dump.cpp:12  blocks=2  1k/4k/64k";
  EXPECT_TRUE(found);
  KMemFree(a, site, 12, 0);
  KMemFree(b, site, 12, 0);
}

TEST(KMemHeaps, ExplicitHeapsByHandle) {
  KErrSetLastError(0);
  EXPECT_EQ(KMemHeapCreate(1, 0, 0), 0u);
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);

  HKHEAP h = KMemHeapCreate(0, 10000, 0);
  HKHEAP g = KMemHeapCreate(0, 0, 0);
  EXPECT_GE(h, 0x80000000u);
  EXPECT_NE(g, h);
  HEAPINFO info;
  ASSERT_TRUE(FindHeap(h, &info));
  EXPECT_EQ(info.committed, 12288u);  // the initial size rounded up to 4096
  EXPECT_EQ(info.reservedBytes, 65536u);

  auto* p = static_cast<u8*>(KMemHeapAlloc(h, KMEM_FLAG_ZERO, 50));
  EXPECT_EQ(p[49], 0);
  EXPECT_EQ(KMemHeapSize(h, 0, p), 50);
  KErrSetLastError(0);
  EXPECT_EQ(KMemHeapSize(g, 0, p), -1);  // another heap's block: no error
  EXPECT_FALSE(KMemHeapFree(g, 0, p));
  EXPECT_EQ(KMemHeapReAlloc(g, 0, p, 80), nullptr);
  EXPECT_EQ(KErrGetLastError(), 0u);
  p = static_cast<u8*>(KMemHeapReAlloc(h, 0, p, 5000));
  EXPECT_EQ(KMemHeapSize(h, 0, p), 5000);
  void* q = KMemHeapReAlloc(h, 0, nullptr, 10);  // a null pointer allocates on the heap
  EXPECT_EQ(KMemGetHeapByPtr(q), h);
  EXPECT_TRUE(KMemHeapFree(h, 0, q));
  EXPECT_TRUE(KMemHeapFree(h, 0, p));

  // An empty explicit heap stays; destroying it twice finds it once.
  ASSERT_TRUE(FindHeap(h, &info));
  EXPECT_EQ(KMemHeapDestroy(h), 1);
  EXPECT_EQ(KMemHeapDestroy(h), 0);
  EXPECT_FALSE(FindHeap(h, &info));
  EXPECT_EQ(KMemHeapDestroy(g), 1);
}

TEST(KMemHeapsDeathTest, AllocatingFromAHandleWithoutHeapIsFatal) {
  HKHEAP h = KMemHeapCreate(0, 0, 0);
  KMemHeapDestroy(h);
  EXPECT_EXIT(KMemHeapAlloc(h, 0, 16), ::testing::ExitedWithCode(1), "Function:\tKMemHeapAlloc\\(\\)");
}

TEST(KMemAllocDeathTest, ExhaustionEndsTheProgramEvenWithoutADisplay) {
  EXPECT_EXIT(KMemAlloc(0x80000000u, "KMemTest.Huge.cpp", 5, 0), ::testing::ExitedWithCode(1),
              "not enough memory");
  EXPECT_EXIT(
      {
        PlatSetDebugToStderr(true);
        KErrSuppressErrors(1);
        KMemAlloc(0x80000000u, "KMemTest.Huge.cpp", 5, 0);
        std::fprintf(stderr, "still running\n");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "KMemTest.Huge.cpp\\(5\\) : error 8");
  // A second error while a display is up (here from an error handler).
  EXPECT_EXIT(
      {
        PlatSetDebugToStderr(true);
        KErrRegisterHandler([](u32, const char*, const char*, i32, const char*) -> BOOL {
          KMemReAlloc(nullptr, 0xFFFFFFF0u, "KMemTest.Nested.cpp", 6, 0);
          std::fprintf(stderr, "still running\n");
          std::_Exit(0);
        });
        KErrDisplayError(KERR_ASSERTION, "KMemTest.cpp", 1, "x", 1, 2);
      },
      ::testing::ExitedWithCode(1), "KMemTest.Nested.cpp\\(6\\) : error 8");
}

TEST(KMemProtectDeathTest, ProtectMemoryEndsDataAtAnInaccessiblePage) {
  DebugFlags protect(KMEM_DEBUG_PROTECT);
  auto* p = static_cast<u8*>(KMemAlloc(100, "KMemTest.Protect.cpp", 1, 0));
  EXPECT_TRUE(Aligned16(p));
  auto end = reinterpret_cast<std::uintptr_t>(p) + 112;  // the data rounded up to the alignment
  EXPECT_EQ(end % PlatPageSize(), 0u);
  p[99] = 1;
  EXPECT_DEATH(p[112] = 1, "");
  KMemFree(p, "KMemTest.Protect.cpp", 1, 0);
}

#if defined(PLAT_ASAN)
#define KMEMTEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KMEMTEST_ASAN 1
#endif
#endif

// Under AddressSanitizer only the data of live blocks may be touched: the byte
// past a block (its slack, its guard word, the next block's header, a large
// block's page tail), the header in front of it and a freed block's data are
// reported where the faulty access happens, not at some later free.
TEST(KMemSanitizerDeathTest, AccessesOutsideABlocksDataAreCaught) {
#ifndef KMEMTEST_ASAN
  GTEST_SKIP() << "needs the address-sanitizer build";
#else
  struct Case {
    const char* what;
    u32 size;
    u32 options;
    long at;  // from the data
    bool freed;
  };
  const Case cases[] = {
      {"one byte past a block with slack", 10, 0, 10, false},
      {"one byte past a block without slack, onto the next header", 24, 0, 24, false},
      {"one byte past a block, onto its guard word", 10, KMEM_DEBUG_GUARD, 10, false},
      {"one byte past a large block", 70000, 0, 70000, false},
      {"one byte before a block, its header", 32, 0, -1, false},
      {"a byte of a freed block", 64, 0, 8, true},
  };
  const char* site = "KMemTest.Sanitizer.cpp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DebugFlags flags(c.options);
    auto* p = static_cast<u8*>(KMemAlloc(c.size, site, 1, 0));
    auto* after = static_cast<u8*>(KMemAlloc(c.size, site, 1, 0));  // a live neighbour
    p[0] = 1;
    p[c.size - 1] = 2;  // the block's own bytes are fine
    if (c.freed) KMemFree(p, site, 1, 0);
    EXPECT_DEATH(p[c.at] = 3, "AddressSanitizer");
    if (!c.freed) KMemFree(p, site, 1, 0);
    KMemFree(after, site, 1, 0);
  }
  // A block that grows in place gets its new bytes; one that shrinks loses them.
  auto* q = static_cast<u8*>(KMemAlloc(40, site, 2, 0));
  q = static_cast<u8*>(KMemReAlloc(q, 100, site, 2, 0));
  q[99] = 1;
  EXPECT_DEATH(q[100] = 1, "AddressSanitizer");
  q = static_cast<u8*>(KMemReAlloc(q, 20, site, 2, 0));
  q[19] = 1;
  EXPECT_DEATH(q[20] = 1, "AddressSanitizer");
  KMemFree(q, site, 2, 0);
#endif
}

TEST(KMemOptions, DebugMemoryAndProtectMemoryComeFromTheRegistry) {
  vqtest::TempRoot root;
  ASSERT_TRUE(KRegSaveValue("Internal", "Debug Memory", 0, 1));
  ASSERT_TRUE(KRegSaveValue("Internal", "Protect Memory", 0, 0));
  KMemDestroy();
  KMemInitialize();
  auto* p = static_cast<u8*>(KMemAlloc(10, "KMemTest.Registry.cpp", 1, 0));
  vqtest::PokeUnchecked(p, 10, 0xFF);
  KErrSetLastError(0);
  EXPECT_TRUE(KMemFree(p, "KMemTest.Registry.cpp", 1, 0));
  EXPECT_EQ(KErrGetLastError(), KERR_HEAP_GUARD_DAMAGED);
  KMemSetDebugFlags(0, 0x0F);
  ASSERT_TRUE(KRegSaveValue("Internal", "Debug Memory", 0, 0));
  ASSERT_TRUE(KRegSaveValue("Internal", "Protect Memory", 0, 1));
  KMemDestroy();
  KMemInitialize();
  p = static_cast<u8*>(KMemAlloc(100, "KMemTest.Registry.cpp", 2, 0));
  EXPECT_EQ((reinterpret_cast<std::uintptr_t>(p) + 112) % PlatPageSize(), 0u);
  KMemFree(p, "KMemTest.Registry.cpp", 2, 0);
  KMemSetDebugFlags(0, 0x0F);
}

// The test program runs itself with a store that turns Debug Memory on: the
// heaps read it during the static start-up, before the program's entry, from
// the store that VHARUNE2_ROOT names.
TEST(KMemOptions, TheStartUpReadsTheRegistryBeforeTheProgramsEntry) {
  if (std::getenv("KMEMTEST_CHILD")) {
    auto* p = static_cast<u8*>(KMemAlloc(10, "KMemTest.StartUp.cpp", 1, 0));
    vqtest::PokeUnchecked(p, 10, 0xFF);
    KErrSetLastError(0);
    EXPECT_TRUE(KMemFree(p, "KMemTest.StartUp.cpp", 1, 0));
    EXPECT_EQ(KErrGetLastError(), KERR_HEAP_GUARD_DAMAGED);
    // The error layer got the same value from the heaps.
    u32 one = 1;
    KSetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER, &one, 4);
    PlatDebugCapture capture;
    KErrReportHandleLeak("HKLOG");
    EXPECT_EQ(capture.Text(), "Tessel Error : handle never released -- HKLOG\n");
    return;
  }
  vqtest::TempRoot root;
  ASSERT_TRUE(KRegSaveValue("Internal", "Debug Memory", 0, 1));
  vqtest::RunResult r = vqtest::RunProgram(
      {PlatGetExecutablePath(), "--gtest_filter=KMemOptions.TheStartUpReadsTheRegistryBeforeTheProgramsEntry"},
      {"VHARUNE2_ROOT=" + root.Path(), "KMEMTEST_CHILD=1"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

// A leaked block and a leaked explicit heap handle, reported when the heaps
// are destroyed.
TEST(KMemDestroy, ReportsLeaksThroughTheDebugOutput) {
  u32 one = 1;
  KSetOption(KOPT_MEMORY_LEAKS_TO_DEBUGGER, &one, 4);
  KSetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER, &one, 4);
  KErrNoteDebugMemory(1);
  KMemAlloc(24, "Leaky.cpp", 77, 0);
  KMemAlloc(24, "Leaky.cpp", 77, 0);
  KMemAlloc(24, "Leaky.cpp", 77, KMEM_FLAG_NO_LEAK);
  void* kept = KMemAlloc(24, "Kept.cpp", 5, KMEM_FLAG_KEEP);
  HKHEAP handle = KMemHeapCreate(0, 0, 0);
  std::string text;
  {
    PlatDebugCapture capture;
    KMemDestroy();
    text = capture.Text();
  }
  const std::string line = "Tessel Error : memory never released -- Leaky.cpp, 77\n";
  std::size_t first = text.find(line);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(line, first + 1), std::string::npos);  // one line per block
  EXPECT_EQ(text.find(line, text.find(line, first + 1) + 1), std::string::npos);
  EXPECT_EQ(text.find("Kept.cpp"), std::string::npos);
  char handleLine[96];
  KStrFormat(handleLine, sizeof(handleLine), "Tessel Error : handle never released -- HKHEAP (0x%08x)\n", handle);
  EXPECT_NE(text.find(handleLine), std::string::npos) << text;
  // The kept block outlived the destruction with its heap.
  EXPECT_EQ(KMemGetSize(kept, "Kept.cpp", 5), 24);
  KMemFree(kept, "Kept.cpp", 5, 0);

  // Without option 3 a leak becomes the last error of the destroying thread.
  u32 zero = 0;
  KSetOption(KOPT_MEMORY_LEAKS_TO_DEBUGGER, &zero, 4);
  KSetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER, &zero, 4);
  KErrNoteDebugMemory(0);
  KMemAlloc(24, "Leaky.cpp", 78, 0);
  KErrSetLastError(0);
  KMemDestroy();
  EXPECT_EQ(KErrGetLastError(), KERR_MEMORY_LEAK);
}

TEST(KMemExitDeathTest, ShutDownReportsLeaksWithTheCallersFileAndLine) {
  EXPECT_EXIT(
      {
        u32 one = 1;
        KSetOption(KOPT_MEMORY_LEAKS_TO_DEBUGGER, &one, 4);
        KSetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER, &one, 4);
        KErrNoteDebugMemory(1);
        PlatSetDebugToStderr(true);
        KMemAlloc(24, "ShutDownLeak.cpp", 31, 0);
        KMemHeapCreate(0, 0, 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "(memory never released -- ShutDownLeak\\.cpp, 31.*handle never released -- HKHEAP|"
      "handle never released -- HKHEAP.*memory never released -- ShutDownLeak\\.cpp, 31)");
}

}  // namespace
