// Many background and at-once loads from several threads at once: polled,
// waited for, freed unfinished, and more of them than there are slots, so
// slots of loads that arrived unasked are taken over.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "tools/yaq/YaqArchive.h"

namespace {

// The contents depend on the index alone, so a thread can rebuild the expected bytes without
// sharing any. Sizes run from 1000 up to 40999: index 6 gives 47514 % 40000 + 1000 = 8514.
std::vector<u8> FileBytes(u32 index) {
  std::vector<u8> out(1000 + index * 7919 % 40000);
  u32 x = index * 2654435761u + 1;
  for (u8& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<u8>(x >> 24);
  }
  return out;
}

constexpr u32 kFiles = 16;
constexpr int kThreads = 4;
constexpr int kRounds = 60;
constexpr int kBatch = 300;  // four batches at once pass the slot limit

TEST(AsyncDataStress, ManyLoadsFromSeveralThreads) {
  vqtest::TempDir dir;
  std::vector<yaq::SourceFile> sources;
  for (u32 i = 0; i < kFiles; ++i) {
    yaq::SourceFile f;
    f.name = "data\\f" + std::to_string(i) + ".bin";
    f.data = FileBytes(i);
    sources.push_back(f);
  }
  std::string error;
  ASSERT_TRUE(yaq::WriteArchive(dir / "stress.yaq", sources, yaq::PackOptions(), nullptr, &error)) << error;
  FileSystemStart(0, 0);
  HKARCHIVE archive = nullptr;
  // Worker reads keep background loads in flight; without the flag they would be served in the
  // calling thread.
  ASSERT_TRUE(KFileOpenArchive(PlatHostToGamePath(dir / "stress.yaq").c_str(), 0, KFILE_ARCHIVE_WORKER_READS, &archive));
  AsyncDataStart(1);
  KFileSetReadRate(0);  // no pacing: the worker serves as fast as it can

  std::atomic<int> wrong{0}, loaded{0}, refused{0};
  auto worker = [&](int seed) {
    std::mt19937 random(seed);
    for (int round = 0; round < kRounds; ++round) {
      std::vector<std::pair<AsyncData*, u32>> loads;
      // Rounds 0, 10, 20 and so on ask for 300 loads, so four threads together can hold 1200.
      const int count = round % 10 == 0 ? kBatch : 8;
      for (int i = 0; i < count; ++i) {
        u32 file = random() % kFiles;
        BOOL background = random() % 4 != 0;
        AsyncData* load = AsyncDataLoadFile(nullptr, ("data\\f" + std::to_string(file) + ".bin").c_str(), background,
                                            0, -1, nullptr, nullptr, 0, __FILE__, __LINE__);
        // A null load is counted but is no error here: how often the slots run out depends on
        // timing.
        if (!load) {
          ++refused;
          continue;
        }
        loads.emplace_back(load, file);
      }
      for (auto& [load, file] : loads) {
        switch (random() % 3) {
          case 0:
            AsyncDataFree(load);  // often unfinished
            // Goes on to the next load, past the check and the second free below.
            continue;
          case 1:
            while (!AsyncDataIsLoaded(load)) std::this_thread::yield();
            break;
          default:
            break;
        }
        // Waits for a load that is still under way, so the default case gets here without polling.
        const u8* p = static_cast<const u8*>(AsyncDataGetBuffer(load));
        std::vector<u8> want = FileBytes(file);
        // The size is compared first, since std::equal reads want.size() bytes from p.
        if (!p || AsyncDataGetBufferSize(load) != want.size() || !std::equal(want.begin(), want.end(), p))
          ++wrong;
        else
          ++loaded;
        AsyncDataFree(load);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, t + 1);
  // The workers use the counters and the archive by reference, so they must end before the checks
  // and the shutdown.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(loaded, 0);
  RecordProperty("refused", refused.load());
  AsyncDataStop();
  KFileCloseArchive(archive);
  KFileDestroy();
}

}  // namespace
