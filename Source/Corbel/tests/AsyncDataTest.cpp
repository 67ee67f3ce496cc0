// Whole-file loads at once and in the background from archives written by the
// archive tool's writer: the same bytes either way, polling, waiting, the
// completion with its replacement buffer, failed reads, the slot limit and
// freeing unfinished loads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "tools/yaq/YaqArchive.h"

#if defined(VQ_SANITIZED) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define RECORDS_AT_EXIT_ARE_EXPECTED() __lsan_disable()
#else
#define RECORDS_AT_EXIT_ARE_EXPECTED() (void)0
#endif

namespace {

namespace fs = std::filesystem;

// Text that packs well, so a damaged sector cannot pass for stored bytes.
std::vector<u8> Lines(u32 size, u32 seed) {
  std::string text;
  for (u32 i = 0; text.size() < size; ++i) text += "line " + std::to_string(i * seed) + " of the sample file\n";
  return std::vector<u8>(text.begin(), text.begin() + size);
}

struct Files {
  std::vector<u8> big = Lines(100000, 7);  // several read pieces
  std::vector<u8> small = Lines(300, 3);
  std::vector<u8> plain = Lines(65536, 5);
};

bool Pack(const std::string& path, const std::vector<yaq::SourceFile>& files, yaq::Compression compression) {
  yaq::PackOptions options;
  options.compression = compression;
  std::string error;
  return yaq::WriteArchive(path, files, options, nullptr, &error);
}

yaq::SourceFile Source(const std::string& name, const std::vector<u8>& data) {
  yaq::SourceFile f;
  f.name = name;
  f.data = data;
  return f;
}

// Holds the read worker inside the completion until the test lets it go.
struct Gate {
  std::atomic<bool> entered{false};
  std::atomic<bool> open{false};
  std::atomic<bool> freed{false};
  std::atomic<bool> freedTooEarly{false};
};
void HoldAtGate(void* buffer, u32 size, AsyncDataCompletion* block) {
  auto* gate = reinterpret_cast<Gate*>(block->user[0]);
  gate->entered = true;
  while (!gate->open) PlatSleep(1);
  PlatSleep(20);
  if (gate->freed) gate->freedTooEarly = true;
  std::memset(buffer, 0xEE, size);  // still the load's: use after free otherwise
}


// A background load whose completion holds the read worker until the gate
// opens; returns once the worker is inside it.
AsyncData* HeldLoad(Gate* gate) {
  AsyncDataCompletion block{};
  block.function = HoldAtGate;
  block.user[0] = reinterpret_cast<std::uintptr_t>(gate);
  KFileSetReadRate(0);
  AsyncData* load = AsyncDataLoadFile(nullptr, "data\\big.bin", 1, 0, -1, nullptr, &block, 0, __FILE__, __LINE__);
  while (load && !gate->entered) PlatSleep(1);
  return load;
}

class AsyncLoads : public testing::Test {
 protected:
  void SetUp() override {
    FileSystemStart(0, 0);
    ASSERT_TRUE(Pack(m_dir / "packed.yaq", {Source("data\\big.bin", m_files.big), Source("data\\small.bin", m_files.small)},
                     yaq::Compression::Zlib));
    ASSERT_TRUE(Pack(m_dir / "plain.yaq", {Source("data\\plain.bin", m_files.plain)}, yaq::Compression::None));
    OpenArchive("packed.yaq");
    AsyncDataStart(1);
  }
  void TearDown() override {
    AsyncDataStop();
    for (HKARCHIVE a : m_archives) KFileCloseArchive(a);
    KFileDestroy();
  }
  void OpenArchive(const std::string& name) {
    HKARCHIVE a = nullptr;
    ASSERT_TRUE(KFileOpenArchive(PlatHostToGamePath(m_dir / name).c_str(), 0, KFILE_ARCHIVE_WORKER_READS, &a));
    m_archives.push_back(a);
  }
  // One finished read, then paced reads are never served: only a read made
  // urgent arrives.
  void HoldPacedReads() {
    AsyncData* first = AsyncDataLoadFile(nullptr, "data\\small.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__);
    ASSERT_TRUE(AsyncDataWait(first));
    AsyncDataFree(first);
    KFileSetReadRate(1);
  }
  static std::vector<u8> Bytes(AsyncData* load) {
    const u8* p = static_cast<const u8*>(AsyncDataGetBuffer(load));
    return p ? std::vector<u8>(p, p + AsyncDataGetBufferSize(load)) : std::vector<u8>();
  }
  vqtest::TempDir m_dir;
  Files m_files;
  std::vector<HKARCHIVE> m_archives;
};

TEST_F(AsyncLoads, TheSameBytesAtOnceAndInTheBackground) {
  struct Case {
    const char* name;
    u32 position;
    i32 size;
    const std::vector<u8>* file;
    u32 from, count;
  };
  const Case cases[] = {
      {"data\\big.bin", 0, -1, &m_files.big, 0, 100000},
      {"data\\big.bin", 0, 0, &m_files.big, 0, 100000},
      {"data\\small.bin", 0, -1, &m_files.small, 0, 300},
      {"data\\big.bin", 20000, 40000, &m_files.big, 20000, 40000},
      {"data\\big.bin", 99000, 0, &m_files.big, 99000, 1000},  // the rest behind the position
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.position));
    std::vector<u8> want(c.file->begin() + c.from, c.file->begin() + c.from + c.count);
    AsyncData* now = AsyncDataLoadFile(nullptr, c.name, 0, c.position, c.size, nullptr, nullptr, 0, __FILE__, __LINE__);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(AsyncDataIsLoaded(now));  // made at once: loaded when returned
    EXPECT_EQ(Bytes(now), want);
    AsyncData* later = AsyncDataLoadFile(nullptr, c.name, 1, c.position, c.size, nullptr, nullptr, 5, __FILE__, __LINE__);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(AsyncDataGetBufferSize(later), c.count);
    EXPECT_EQ(Bytes(later), want);
    EXPECT_TRUE(AsyncDataIsLoaded(later));
    AsyncDataFree(now);
    AsyncDataFree(later);
  }

  // Into the caller's buffer, which stays the caller's.
  std::vector<u8> mine(300);
  AsyncData* load = AsyncDataLoadFile(nullptr, "data\\small.bin", 1, 0, -1, mine.data(), nullptr, 0, __FILE__, __LINE__);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(AsyncDataGetBuffer(load), mine.data());
  AsyncDataFree(load);
  EXPECT_EQ(mine, m_files.small);

  EXPECT_EQ(AsyncDataLoadFile(nullptr, "data\\missing.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__), nullptr);
  EXPECT_FALSE(AsyncDataIsLoaded(nullptr));

  // Without background loading every load is made at once.
  AsyncDataStop();
  AsyncDataStart(0);
  load = AsyncDataLoadFile(nullptr, "data\\big.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__);
  ASSERT_NE(load, nullptr);
  EXPECT_TRUE(AsyncDataIsLoaded(load));
  EXPECT_EQ(Bytes(load), m_files.big);
  AsyncDataFree(load);
}

TEST_F(AsyncLoads, PollsSeeArrivalAndAWaitMakesTheReadUrgent) {
  // Polling alone finishes a load once it has arrived.
  AsyncData* polled = AsyncDataLoadFile(nullptr, "data\\small.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__);
  ASSERT_NE(polled, nullptr);
  while (!AsyncDataIsLoaded(polled)) PlatSleep(1);
  EXPECT_FALSE(AsyncDataHasFailed(polled));
  EXPECT_EQ(Bytes(polled), m_files.small);
  AsyncDataFree(polled);

  HoldPacedReads();
  AsyncData* load = AsyncDataLoadFile(nullptr, "data\\big.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__);
  ASSERT_NE(load, nullptr);
  // The wait raises the read's priority; without that it would never arrive.
  EXPECT_TRUE(AsyncDataWait(load));
  EXPECT_TRUE(AsyncDataIsLoaded(load));
  EXPECT_EQ(Bytes(load), m_files.big);
  AsyncDataFree(load);
}

struct Seen {
  std::atomic<int> calls{0};
  std::atomic<u32> thread{0};
  std::atomic<u32> size{0};
};

// Replaces the data by its bytes reversed, in a new block of the global pool.
void Reverse(void* buffer, u32 size, AsyncDataCompletion* block) {
  auto* seen = reinterpret_cast<Seen*>(block->user[0]);
  seen->calls++;
  seen->thread = PlatThreadCurrentId();
  seen->size = size;
  u8* out = static_cast<u8*>(MEM_ALLOC(size + 1));
  const u8* in = static_cast<const u8*>(buffer);
  for (u32 i = 0; i < size; ++i) out[i] = in[size - 1 - i];
  out[size] = '!';
  block->replacementBuffer = out;
  block->replacementSize = size + 1;
}

TEST_F(AsyncLoads, TheCompletionRunsOnceAndItsReplacementIsTheBuffer) {
  std::vector<u8> want(m_files.big.rbegin(), m_files.big.rend());
  want.push_back('!');
  for (BOOL background : {0, 1}) {
    SCOPED_TRACE(background ? "background" : "at once");
    Seen seen;
    AsyncDataCompletion block{};
    block.function = Reverse;
    block.user[0] = reinterpret_cast<std::uintptr_t>(&seen);
    AsyncData* load = AsyncDataLoadFile(nullptr, "data\\big.bin", background, 0, -1, nullptr, &block, 0, __FILE__, __LINE__);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(Bytes(load), want);
    EXPECT_EQ(AsyncDataGetBufferSize(load), 100001u);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.size, 100000u);
    // The read worker runs it for a background load, the caller otherwise.
    EXPECT_EQ(seen.thread == PlatThreadCurrentId(), !background);
    EXPECT_EQ(block.replacementBuffer, nullptr);  // the caller's block is copied, not used
    AsyncDataFree(load);
  }
}

TEST_F(AsyncLoads, AReadThatComesShortIsAFailureNeverLoaded) {
  // A stored file whose archive is cut after it was opened, and a packed file
  // with a damaged sector.
  OpenArchive("plain.yaq");
  fs::resize_file(m_dir / "plain.yaq", 32 + 10000);
  {
    HKARCHIVE a = nullptr;
    std::string damaged = m_dir / "damaged.yaq";
    ASSERT_TRUE(Pack(damaged, {Source("data\\damaged.bin", m_files.big)}, yaq::Compression::Zlib));
    std::string bytes = vqtest::ReadText(damaged);
    for (u32 i = 0; i < 200; ++i) bytes[2000 + i] = static_cast<char>(0x5A ^ i);
    vqtest::WriteText(damaged, bytes);
    ASSERT_TRUE(KFileOpenArchive(PlatHostToGamePath(damaged).c_str(), 0, KFILE_ARCHIVE_WORKER_READS, &a));
    m_archives.push_back(a);
  }
  for (const char* name : {"data\\plain.bin", "data\\damaged.bin"}) {
    SCOPED_TRACE(name);
    Seen seen;
    AsyncDataCompletion block{};
    block.function = Reverse;
    block.user[0] = reinterpret_cast<std::uintptr_t>(&seen);
    EXPECT_EQ(AsyncDataLoadFile(nullptr, name, 0, 0, -1, nullptr, &block, 0, __FILE__, __LINE__), nullptr);
    AsyncData* load = AsyncDataLoadFile(nullptr, name, 1, 0, -1, nullptr, &block, 0, __FILE__, __LINE__);
    ASSERT_NE(load, nullptr);
    EXPECT_FALSE(AsyncDataWait(load));
    EXPECT_FALSE(AsyncDataIsLoaded(load));
    EXPECT_TRUE(AsyncDataHasFailed(load));
    EXPECT_EQ(AsyncDataGetBuffer(load), nullptr);
    EXPECT_EQ(AsyncDataGetBufferSize(load), 0u);
    EXPECT_EQ(seen.calls, 0);  // no completion on partial data
    AsyncDataFree(load);
  }
  // An archive read in the caller's thread serves a background load at once:
  // short, there is no load at all.
  {
    std::string direct = m_dir / "direct.yaq";
    ASSERT_TRUE(Pack(direct, {Source("data\\direct.bin", m_files.plain)}, yaq::Compression::None));
    HKARCHIVE a = nullptr;
    ASSERT_TRUE(KFileOpenArchive(PlatHostToGamePath(direct).c_str(), 0, 0, &a));
    m_archives.push_back(a);
    AsyncData* whole = AsyncDataLoadFile(nullptr, "data\\direct.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(AsyncDataIsLoaded(whole));
    EXPECT_EQ(Bytes(whole), m_files.plain);
    AsyncDataFree(whole);
    fs::resize_file(direct, 32 + 10000);
    EXPECT_EQ(AsyncDataLoadFile(nullptr, "data\\direct.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__), nullptr);
  }
  // The whole of the cut file's first part still loads.
  AsyncData* part = AsyncDataLoadFile(nullptr, "data\\plain.bin", 1, 0, 9000, nullptr, nullptr, 0, __FILE__, __LINE__);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(Bytes(part), std::vector<u8>(m_files.plain.begin(), m_files.plain.begin() + 9000));
  AsyncDataFree(part);
}

TEST_F(AsyncLoads, TheSlotLimitRefusesTheNextLoad) {
  // The worker is held inside the first load's completion, so nothing else
  // arrives meanwhile.
  Gate gate;
  AsyncData* held = HeldLoad(&gate);
  ASSERT_NE(held, nullptr);
  std::vector<AsyncData*> loads;
  for (u32 i = 1; i < ASYNC_DATA_MAX_SLOTS; ++i) {
    AsyncData* load = AsyncDataLoadFile(nullptr, "data\\small.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__);
    ASSERT_NE(load, nullptr) << i;
    loads.push_back(load);
  }
  EXPECT_EQ(AsyncDataLoadFile(nullptr, "data\\small.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__), nullptr);
  EXPECT_FALSE(AsyncDataIsLoaded(loads[0]));
  EXPECT_FALSE(AsyncDataIsLoaded(held));  // arrived, but its completion still runs
  gate.open = true;
  // Loads made at once need no slot.
  AsyncData* now = AsyncDataLoadFile(nullptr, "data\\small.bin", 0, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__);
  ASSERT_NE(now, nullptr);
  AsyncDataFree(now);
  // Freeing cancels what is still queued; the slots come back.
  for (AsyncData* load : loads) AsyncDataFree(load);
  EXPECT_TRUE(AsyncDataWait(held));
  AsyncDataFree(held);
  AsyncData* again = AsyncDataLoadFile(nullptr, "data\\small.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(AsyncDataWait(again));
  AsyncDataFree(again);
}

TEST_F(AsyncLoads, FreeingWaitsForTheReadInProgress) {
  Gate gate;
  AsyncData* load = HeldLoad(&gate);
  ASSERT_NE(load, nullptr);
  std::thread freer([&] {
    AsyncDataFree(load);
    gate.freed = true;
  });
  PlatSleep(20);
  gate.open = true;
  freer.join();
  EXPECT_FALSE(gate.freedTooEarly);
}

TEST_F(AsyncLoads, StoppingCancelsQueuedLoadsAndWaitsForTheOneInProgress) {
  Gate gate;
  AsyncData* held = HeldLoad(&gate);
  ASSERT_NE(held, nullptr);
  AsyncData* queued = AsyncDataLoadFile(nullptr, "data\\small.bin", 1, 0, -1, nullptr, nullptr, 0, __FILE__, __LINE__);
  ASSERT_NE(queued, nullptr);
  std::thread opener([&] {
    PlatSleep(20);
    gate.open = true;
  });
  AsyncDataStop();
  opener.join();
  EXPECT_TRUE(AsyncDataIsLoaded(held));  // its read was whole before the stop returned
  EXPECT_TRUE(AsyncDataHasFailed(queued));
  AsyncDataFree(held);
  AsyncDataFree(queued);
  AsyncDataStart(1);
}

TEST(AsyncLoadsDeathTest, MisuseIsFatal) {
  alignas(16) static unsigned char notALoad[512] = {};
  auto* fake = reinterpret_cast<AsyncData*>(notALoad);
  EXPECT_EXIT(AsyncDataWait(nullptr), testing::ExitedWithCode(255), "failed at \\(562\\)");
  EXPECT_EXIT(AsyncDataWait(fake), testing::ExitedWithCode(255), "failed at \\(563\\)");
  EXPECT_EXIT(AsyncDataGetBuffer(nullptr), testing::ExitedWithCode(255), "failed at \\(607\\)");
  EXPECT_EXIT(AsyncDataGetBuffer(fake), testing::ExitedWithCode(255), "failed at \\(608\\)");
  EXPECT_EXIT(AsyncDataGetBufferSize(nullptr), testing::ExitedWithCode(255), "failed at \\(625\\)");
  EXPECT_EXIT(AsyncDataGetBufferSize(fake), testing::ExitedWithCode(255), "failed at \\(626\\)");
  EXPECT_EXIT(AsyncDataFree(nullptr), testing::ExitedWithCode(255), "failed at \\(656\\)");
  EXPECT_EXIT(AsyncDataFree(fake), testing::ExitedWithCode(255), "failed at \\(657\\)");
  EXPECT_EXIT(
      {
        RECORDS_AT_EXIT_ARE_EXPECTED();
        AsyncDataStart(0);
        AsyncDataStart(0);
      },
      testing::ExitedWithCode(255), "failed at \\(123\\)");
}

}  // namespace
