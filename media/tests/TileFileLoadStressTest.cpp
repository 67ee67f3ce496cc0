// Level builders on several threads loading tile files at once: one file and
// one find table per path, whoever asks first.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "media/VqCMPTile.h"
#include "media/VqCMPTileCache.h"

namespace {

using Bytes = std::vector<u8>;
const u8 kNoFlags[25] = {};

// The sum folds into 1 to 255 and never gives 0, the index that stands for a transparent pixel;
// (0x40, 0x40, 0x40) gives 1 + 192 = 193.
u8 Color(u8 a, u8 b, u8 c) { return static_cast<u8>(1 + (a + b + c) % 255); }

// A file of count tiles of key (1, 2, 3), one wall each.
Bytes File(u32 count) {
  TileSetBuilder* b = VqCMPTileSetBuilderCreate(1, 0xFF00FF);
  Bytes px(3072, 0x40);
  for (u32 i = 0; i < count; ++i)
    VqCMPTileAddWallBlock(VqCMPTileSetBuilderAddTile(b, 0, 0, 1, 2, 3, i, 0, kNoFlags), px.data(), 96, 0, -32);
  u8* out = nullptr;
  u32 size = 0;
  VqCMPTileSetBuildImage(b, Color, &out, &size);
  VqCMPTileSetBuilderFree(b);
  Bytes image(out, out + size);
  MEM_FREE(out);
  return image;
}

TEST(TileFileStress, ConcurrentLoadsShareOneFilePerPath) {
  vqtest::TempRoot root;
  FileSystemStart(1, 0);
  KFileSetBasePath((PlatHostToGamePath(root.Path()) + "\\").c_str());
  constexpr u32 kPaths = 6, kThreads = 8, kRounds = 300;
  std::vector<std::string> paths;
  // Path p holds p + 1 tiles, so a mix-up of two files shows in the count.
  for (u32 p = 0; p < kPaths; ++p) {
    const Bytes image = File(p + 1);
    const std::string name = "t" + std::to_string(p) + ".zi1";
    // The temporary stream closes at the end of this statement, so each file is complete on disk
    // before a thread starts.
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    paths.push_back(name);
  }
  std::array<std::atomic<TileFile*>, kPaths> first{};
  std::atomic<u32> wrong{0};
  std::vector<std::thread> threads;
  for (u32 t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Seeding by thread number fixes the paths each thread asks for; only the interleaving
      // varies between runs.
      std::mt19937 rng(t);
      TileFileSet set{};
      for (u32 r = 0; r < kRounds; ++r) {
        const u32 p = rng() % kPaths;
        TileFile* f = VqCMPTileFileLoad(&set, paths[p].c_str());
        TileFile* expected = nullptr;
        // The first thread to get here swaps its pointer in for null. For the others the exchange
        // fails and puts the stored pointer in expected, which must equal theirs, even after
        // earlier unloads.
        if (!f || (!first[p].compare_exchange_strong(expected, f) && expected != f)) ++wrong;
        TileHandle* out[40];
        if (f && VqCMPTileFind(&set, 1, 2, 3, out, 40) != f->count) ++wrong;
        VqCMPTileFileUnload(&set, f);
      }
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0u);
  u32 tiles = 0;
  // Each path's tiles must be counted once after 2400 loads: 1 + 2 + ... + 6 = 21. A second copy
  // of a file would raise the sum.
  EXPECT_EQ(VqCMPTileProjectForEachTile([](TileHandle*, void* n) { ++*static_cast<u32*>(n); }, &tiles),
            kPaths * (kPaths + 1) / 2);
  VqCMPTileShutdown(1);
  KFileDestroy();
}

}  // namespace
