// Pool systems: size classes and chunks, reallocation, the chunk order, trim,
// direct mode, and the fatal ends of misuse and exhaustion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/CrashReporter.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatSanitizer.h"

#if defined(PLAT_ASAN)
// A request beyond what the machine has must fail here as it would without the
// sanitizer, which otherwise maps any size lazily.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=3072"; }
#endif

namespace {

// The default log goes to standard error, where the death tests read it.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

constexpr u32 kGlobalLargest = 262144;
constexpr u32 kHuge = 0xF0000000u;

bool Aligned16(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0; }

// Without the sanitizer, the child of an exhaustion test gets a small address
// space, so the huge request fails there too.
void LimitAddressSpace() {
#if !defined(PLAT_ASAN) && !defined(VQ_TSAN)
  rlimit limit{std::size_t{2} << 30, std::size_t{2} << 30};
  setrlimit(RLIMIT_AS, &limit);
#endif
}

class Pool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    PoolSystemCreate(&m_pool, "Test Pool", kGlobalLargest, 0);
    ASSERT_NE(m_pool, nullptr);
  }
  void TearDown() override { PoolSystemDestroy(m_pool); }

  void* Alloc(u32 size) { return MEM_POOL_ALLOC(m_pool, size); }
  void Free(void* p) { MEM_POOL_FREE(m_pool, p); }
  u32 Bytes() const { return PoolSystemGetBytes(m_pool); }

  PoolSystem* m_pool = nullptr;
};

struct ClassCase {
  u32 request;
  u32 blockSize;
  u32 blocksPerChunk;
  u32 chunkBytes;
};

// Requests, the block size their class gives and the chunks of that class.
const ClassCase kClasses[] = {
    {0, 16, 4096, 65536},        {1, 16, 4096, 65536},         {16, 16, 4096, 65536},
    {17, 32, 2048, 65536},       {64, 64, 1024, 65536},        {100, 128, 512, 65536},
    {256, 256, 256, 65536},      {300, 512, 256, 131072},      {1024, 1024, 512, 524288},
    {1025, 2048, 256, 524288},   {4000, 4096, 128, 524288},    {131073, 262144, 2, 524288},
    {262144, 262144, 2, 524288},
};

TEST_F(Pool, EachRequestFillsAChunkOfItsClassBlockByBlock) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.request);
    PoolSystem* pool = nullptr;
    PoolSystemCreate(&pool, "Classes", kGlobalLargest, 0);
    std::vector<u8*> blocks;
    for (u32 i = 0; i < c.blocksPerChunk; ++i) blocks.push_back(static_cast<u8*>(MEM_POOL_ALLOC(pool, c.request)));
    const u32 oneChunk = PoolSystemGetBytes(pool);
    // The chunk's memory, plus a header and one bit per block.
    EXPECT_GE(oneChunk, c.chunkBytes + c.blocksPerChunk / 8);
    EXPECT_LE(oneChunk, c.chunkBytes + c.blocksPerChunk / 8 + 128);
    // The lowest free block each time: the blocks lie back to back.
    for (u32 i = 0; i < c.blocksPerChunk; ++i) ASSERT_EQ(blocks[i], blocks[0] + std::size_t{i} * c.blockSize);
    EXPECT_TRUE(Aligned16(blocks[0]));
    std::memset(blocks.back(), 0xAB, c.blockSize);
    // The next block needs a second chunk.
    void* more = MEM_POOL_ALLOC(pool, c.request);
    EXPECT_EQ(PoolSystemGetBytes(pool), 2 * oneChunk);
    EXPECT_TRUE(more < blocks.front() || more > blocks.back());
    PoolSystemDestroy(pool);
  }
}

TEST_F(Pool, RequestsAboveTheLargestClassComeFromTheHeap) {
  struct {
    u32 largest;
    u32 request;
  } const cases[] = {{kGlobalLargest, kGlobalLargest + 1}, {1024, 1025}, {16, 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.largest);
    PoolSystem* pool = nullptr;
    PoolSystemCreate(&pool, "Large", c.largest, 0);
    auto* p = static_cast<u8*>(MEM_POOL_ALLOC(pool, c.request));
    EXPECT_TRUE(Aligned16(p));
    std::memset(p, 0x5A, c.request);
    EXPECT_EQ(PoolSystemGetBytes(pool), 0u);  // no chunk was made
    MEM_POOL_FREE(pool, p);
    PoolSystemDestroy(pool);
  }
  // The global system takes the same road.
  void* p = MEM_ALLOC(kGlobalLargest + 1);
  EXPECT_TRUE(Aligned16(p));
  MEM_FREE(p);
}

TEST_F(Pool, ReallocationKeepsTheBlockWhileItFitsAndTheContentsWhenItMoves) {
  auto* p = static_cast<u8*>(Alloc(20));
  for (int i = 0; i < 32; ++i) p[i] = static_cast<u8>(i + 1);
  EXPECT_EQ(MEM_POOL_REALLOC(m_pool, p, 30), p);  // still the 32-byte class
  EXPECT_EQ(MEM_POOL_REALLOC(m_pool, p, 32), p);
  auto* q = static_cast<u8*>(MEM_POOL_REALLOC(m_pool, p, 40));
  ASSERT_NE(q, p);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(q[i], i + 1);
  EXPECT_EQ(Alloc(20), p);  // the old block was given back

  // Into the heap and there: the contents move along.
  auto* big = static_cast<u8*>(MEM_POOL_REALLOC(m_pool, q, 300000));
  for (int i = 0; i < 32; ++i) ASSERT_EQ(big[i], i + 1);
  std::memset(big + 32, 0x77, 300000 - 32);
  big = static_cast<u8*>(MEM_POOL_REALLOC(m_pool, big, 600000));
  EXPECT_EQ(big[0], 1);
  EXPECT_EQ(big[299999], 0x77);
  Free(big);

  // A null block is a new one.
  void* fresh = MEM_POOL_REALLOC(m_pool, nullptr, 24);
  EXPECT_NE(fresh, nullptr);
  Free(fresh);
}

TEST_F(Pool, ASmallBlockFreedTwiceIsHandedOutOnce) {
  void* p = Alloc(48);
  Free(p);
  Free(p);
  void* a = Alloc(48);
  void* b = Alloc(48);
  EXPECT_EQ(a, p);
  EXPECT_NE(b, p);
}

TEST_F(Pool, AChunkThatFillsUpGivesWayToOneWithRoom) {
  // A full chunk A, then B in front of it.
  std::vector<void*> a;
  for (int i = 0; i < 4096; ++i) a.push_back(Alloc(16));
  void* firstOfB = Alloc(16);
  const u32 twoChunks = Bytes();
  // A block back in A (B before it has room, so A stays where it is).
  void* hole = a[1234];
  Free(hole);
  // Filling B moves it behind A, which is then asked first.
  for (int i = 1; i < 4096; ++i) Alloc(16);
  EXPECT_EQ(Alloc(16), hole);
  EXPECT_EQ(Bytes(), twoChunks);
  EXPECT_NE(firstOfB, hole);
}

TEST_F(Pool, AChunkGettingABlockBackBehindAFullOneMovesToTheFront) {
  std::vector<void*> a, b;
  for (int i = 0; i < 4096; ++i) a.push_back(Alloc(16));
  for (int i = 0; i < 4096; ++i) b.push_back(Alloc(16));
  // Order now: B, A. B stayed in front when it filled up, as A behind it was
  // full too.
  const u32 twoChunks = Bytes();
  Free(a[7]);  // the chunk before A is full: A goes to the front
  EXPECT_EQ(Alloc(16), a[7]);
  EXPECT_EQ(Bytes(), twoChunks);
}

TEST_F(Pool, TrimReleasesOnlyEmptyChunks) {
  std::vector<void*> blocks;
  for (u32 size : {16u, 100u, 1000u, 5000u, 100000u}) {
    for (int i = 0; i < 3; ++i) blocks.push_back(Alloc(size));
  }
  auto* kept = static_cast<u8*>(Alloc(64));
  std::memset(kept, 0x3C, 64);
  const u32 before = Bytes();
  for (void* p : blocks) Free(p);
  EXPECT_EQ(Bytes(), before);  // freeing keeps the chunks
  PoolSystemTrim(m_pool);
  const u32 after = Bytes();
  EXPECT_GT(after, 65536u);  // the chunk of the kept block stays
  EXPECT_LT(after, 65536u + 1024u);
  EXPECT_EQ(kept[63], 0x3C);
  Free(kept);
  PoolSystemTrim(m_pool);
  EXPECT_EQ(Bytes(), 0u);
  // Trimmed pools serve as before.
  void* again = Alloc(100);
  EXPECT_NE(again, nullptr);
  Free(again);
}

TEST_F(Pool, DirectModeSendsEveryRequestToTheHeapUntilItEnds) {
  PoolSystemSetDirect(m_pool, 1);
  std::vector<void*> direct;
  for (u32 size : {1u, 16u, 200u, 4096u}) {
    void* p = Alloc(size);
    EXPECT_TRUE(Aligned16(p));
    std::memset(p, 1, size);
    direct.push_back(p);
  }
  EXPECT_EQ(Bytes(), 0u);
  PoolSystemSetDirect(m_pool, 0);
  void* pooled = Alloc(16);
  EXPECT_GT(Bytes(), 0u);
  // Blocks of either kind are freed by the same call, whatever the mode.
  for (void* p : direct) Free(p);
  Free(pooled);
}

TEST_F(Pool, FreeingAfterThePoolIsDestroyedTouchesNothing) {
  void* small = Alloc(64);
  void* large = Alloc(400000);
  PoolSystemDestroy(m_pool);
  Free(small);  // its chunk is unmapped; the sanitizer would see a touch
  Free(large);  // its heap block went with the pool
  PoolSystemCreate(&m_pool, "Test Pool", kGlobalLargest, 0);

  // The global system: destroyed at shut-down, blocks may still come back.
  void* g = MEM_ALLOC(64);
  void* h = MEM_ALLOC(400000);
  PoolSystemDestroy(nullptr);
  PoolSystemDestroy(nullptr);  // a second destroy is harmless
  MEM_FREE(g);
  MEM_FREE(h);
  // The next request makes the global system again.
  void* next = MEM_ALLOC(64);
  EXPECT_GT(PoolSystemGetBytes(nullptr), 0u);
  MEM_FREE(next);
}

TEST_F(Pool, DestroyedRecordsAreUsedAgain) {
  // Far more pools than records, made and destroyed in turn.
  for (int i = 0; i < 40; ++i) {
    PoolSystem* pool = nullptr;
    PoolSystemCreate(&pool, "Short-lived pool with a name longer than thirty-one characters", 4096, 0);
    void* p = MEM_POOL_ALLOC(pool, 4096);
    void* q = MEM_POOL_ALLOC(pool, 4097);
    MEM_POOL_FREE(pool, q);
    MEM_POOL_FREE(pool, p);
    PoolSystemDestroy(pool);
  }
}

using PoolDeathTest = Pool;

TEST_F(PoolDeathTest, ALargeBlockThatIsNotInItsBucketIsABrokenInvariant) {
  EXPECT_EXIT(
      {
        void* p = Alloc(300000);
        Free(p);
        Free(p);
      },
      ::testing::ExitedWithCode(255), "\\[Halt\\] \\(Unrecoverable internal error [0-9a-f]+\\)");
  EXPECT_EXIT(
      {
        PoolSystem* other = nullptr;
        PoolSystemCreate(&other, "Other", kGlobalLargest, 0);
        MEM_POOL_FREE(other, Alloc(300000));
      },
      ::testing::ExitedWithCode(255), "Unrecoverable internal error");
  // A small block of another pool has no chunk there either.
  EXPECT_EXIT(
      {
        PoolSystem* other = nullptr;
        PoolSystemCreate(&other, "Other", kGlobalLargest, 0);
        Alloc(64);  // this pool's chunk is mapped, so the other's index finds none
        MEM_POOL_FREE(other, Alloc(64));
      },
      ::testing::ExitedWithCode(255), "Unrecoverable internal error");
  // Memory from the C heap was never the pool's (kept reachable, so the exit's
  // leak check has nothing to say).
  static void* foreign = std::malloc(64);
  EXPECT_EXIT(Free(foreign), ::testing::ExitedWithCode(255), "Unrecoverable internal error");
}

TEST_F(PoolDeathTest, ReallocatingAFreeBlockIsFatal) {
  EXPECT_EXIT(
      {
        void* p = Alloc(100);
        Free(p);
        MEM_POOL_REALLOC(m_pool, p, 200);
      },
      ::testing::ExitedWithCode(255), "failed at \\(1696\\)");
  EXPECT_EXIT(
      {
        void* p = Alloc(300000);
        Free(p);
        MEM_POOL_REALLOC(m_pool, p, 400000);
      },
      ::testing::ExitedWithCode(255), "failed at \\(1589\\)");
}

TEST_F(PoolDeathTest, ExhaustedMemoryEndsInTheReportAndTheHalt) {
  // The report: a dashed line, the heading, the message, the memory status.
  auto report = [](const std::string& message, int line) {
    return "-{56}\nERROR: Out of memory!\n" + message +
           "\ntotal physical: +[0-9,]+\n(.|\n)*available virtual: +[0-9,]+\n(.|\n)*failed at \\(" +
           std::to_string(line) + "\\)";
  };
  EXPECT_EXIT(
      {
        LimitAddressSpace();
        Alloc(kHuge);
      },
      ::testing::ExitedWithCode(255), report("\\(3\\) Pool Blocks overflowed at 0", 904));
  EXPECT_EXIT(
      {
        LimitAddressSpace();
        void* p = Alloc(300000);
        MEM_POOL_REALLOC(m_pool, p, kHuge);
      },
      ::testing::ExitedWithCode(255), report("", 1057));
  // The wrappers of the global system end the same way.
  EXPECT_EXIT(
      {
        LimitAddressSpace();
        MEM_ALLOC(kHuge);
      },
      ::testing::ExitedWithCode(255), report("\\(3\\) Pool Blocks overflowed at [0-9]+", 904));
}

TEST(PoolSystemsDeathTest, TheNinthPoolSystemRaisesTheSoftwareException) {
  ASSERT_TRUE(kLogToStderr);
  // The crash reporter's handler ends the process with exit code -1.
  EXPECT_EXIT(
      {
        CrashSetHandler(CrashHandleException, nullptr);
        PoolSystem* pools[8] = {};
        for (int i = 0; i < 7; ++i) PoolSystemCreate(&pools[i], "Pool", 1024, 0);
        std::fprintf(stderr, "seven made\n");
        PoolSystemCreate(&pools[7], "Pool", 1024, 0);
      },
      ::testing::ExitedWithCode(255),
      "seven made\n(.|\n)*Insufficient pre-allocated pool systems(.|\n)*0xe0000001");
  // Without a handler the exception's code ends it.
  EXPECT_EXIT(
      {
        PoolSystem* pools[8] = {};
        for (int i = 0; i < 8; ++i) PoolSystemCreate(&pools[i], "Pool", 1024, 0);
      },
      ::testing::ExitedWithCode(0xE0000001 & 0xFF), "Insufficient pre-allocated pool systems");
}

}  // namespace
