// Games on several threads asking for one preset map at once share one
// parse, and their border ORs into the shared layers race safely.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KFile.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqTest.h"
#include "kit/PresetMapWriter.h"

namespace {

// Writes one small map to a temporary folder, then in each round has eight threads request it
// together, mark borders on its floor layer through their own grid windows, and release it
// together. The counts checked between the joins show one parse, one cache entry and eight
// references, then an empty cache.
TEST(PresetMapStress, ThreadsAskingForOneNameShareOneParse) {
  vqtest::TempDir dir;
  const std::string old = PlatGetCurrentFolder();
  ASSERT_TRUE(PlatSetCurrentFolder(dir.Path().c_str()));
  FileSystemStart(1, 0);
  vqdata::PresetMapSource m;
  m.sizeX = 16;
  m.sizeY = 16;
  m.Resize(1, 1);
  const std::vector<u8> bytes = vqdata::BuildPresetMapFile(m);
  std::filesystem::create_directories(dir / "maps");
  vqtest::WriteText(dir / "maps/shared.vpm", std::string(bytes.begin(), bytes.end()));

  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    // The read count carries over between rounds, so each round measures from its own start; the
    // cache emptied at the end of the last round forces a new parse.
    const i32 reads = PresetMapReadCount();
    std::vector<PresetMapFile*> got(kThreads, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        // Each thread spins until all eight have arrived, so that the requests overlap.
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        PresetGetMapFile(&got[t], nullptr, "maps/shared.vpm");
        // Each game opens a window on the shared floor layer and marks its
        // border, as a preset room does, while others read it.
        u32 rows[9];
        DrlgGrid window{};
        // A 16-tile map has 17 cells a row, so windows of 9 at 0 or 8 fit exactly and share row or
        // column 8. Threads 4-7 repeat the windows of 0-3: thread 5 gets (8, 0), as thread 1 does.
        DrlgGridInitViewOnBuffer(&window, got[t]->pFloorLayers[0], DrlgRect{(t % 2) * 8, (t / 2 % 2) * 8, 9, 9},
                                 got[t]->nSizeX + 1, rows);
        DrlgGridBorderOp(&window, 0x84, GRID_OP_OR);
        u32 seen = 0;
        for (i32 y = 0; y < 9; ++y)
          for (i32 x = 0; x < 9; ++x) seen |= DrlgGridGet(&window, x, y);
        EXPECT_EQ(seen & ~0x84u, 0u);
        DrlgGridClear(&window);
      });
    for (auto& th : threads) th.join();
    EXPECT_EQ(PresetMapReadCount(), reads + 1) << "round " << round;
    for (int t = 1; t < kThreads; ++t) ASSERT_EQ(got[t], got[0]);
    i32 refs = 0;
    EXPECT_EQ(PresetMapCacheCount(&refs), 1);
    EXPECT_EQ(refs, kThreads);
    // Cell (0, 0) is a corner of the window of threads 0 and 4.
    EXPECT_EQ(got[0]->pFloorLayers[0][0], 0x84u);
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] { PresetReleaseMapFile(&got[t]); });
    for (auto& th : threads) th.join();
    EXPECT_EQ(PresetMapCacheCount(nullptr), 0);
  }
  KFileDestroy();
  PlatSetCurrentFolder(old.c_str());
}

}  // namespace
