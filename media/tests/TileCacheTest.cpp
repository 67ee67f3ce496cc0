// Tile files loaded through the registry into levels' sets, and their block
// areas read on demand into the tile data cache.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatPath.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "media/VqCMPTile.h"
#include "media/VqCMPTileCache.h"

namespace {

using Bytes = std::vector<u8>;
using ::testing::HasSubstr;
constexpr u32 kKey = 0xFF00FF;
const u8 kNoFlags[25] = {};
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

u8 Color(u8 a, u8 b, u8 c) { return static_cast<u8>(1 + (a * 7 + b * 3 + c) % 255); }

// A file of tiles with the given keys, walls walls of 32 x 32 each.
Bytes KeyedFile(const std::vector<std::array<u32, 3>>& keys, u32 walls = 1) {
  std::mt19937 rng(5);
  TileSetBuilder* b = VqCMPTileSetBuilderCreate(1, kKey);
  for (const auto& k : keys) {
    TileBuilder* t = VqCMPTileSetBuilderAddTile(b, 0, 0, k[0], k[1], k[2], 0, 0, kNoFlags);
    for (u32 w = 0; w < walls; ++w) {
      Bytes px(3072);
      for (size_t i = 0; i < 1024; ++i) {
        const u32 rgb = rng() % 3 ? (rng() & 0xFFFFFF) | 1 : kKey;
        px[i * 3] = static_cast<u8>(rgb);
        px[i * 3 + 1] = static_cast<u8>(rgb >> 8);
        px[i * 3 + 2] = static_cast<u8>(rgb >> 16);
      }
      VqCMPTileAddWallBlock(t, px.data(), 96, 32 * w, -32);
    }
  }
  u8* out = nullptr;
  u32 size = 0;
  EXPECT_EQ(VqCMPTileSetBuildImage(b, Color, &out, &size), 0u);
  VqCMPTileSetBuilderFree(b);
  Bytes image(out, out + size);
  MEM_FREE(out);
  return image;
}

const u8* Record(const Bytes& image, u32 tile) { return image.data() + TILE_FILE_HEADER_SIZE + tile * TILE_RECORD_SIZE; }

Bytes Area(const Bytes& image, u32 tile) {
  const u8* r = Record(image, tile);
  const u32 at = KLoad32(r + TILE_AREA_OFFSET);
  return Bytes(image.begin() + at, image.begin() + at + KLoad32(r + TILE_AREA_LENGTH));
}

// Files under a temporary root, found as loose files; the registry and the
// cache are emptied after each test.
class TileFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    FileSystemStart(1, 0);
    KFileSetBasePath((PlatHostToGamePath(m_root.Path()) + "\\").c_str());
    std::filesystem::create_directories(m_root / "tiles");
  }
  void TearDown() override {
    VqCMPTileShutdown(1);
    VqCMPSetTileReleaseCallback(nullptr);
    KFileDestroy();
  }
  // Writes the file and gives its game path.
  std::string Put(const std::string& name, const Bytes& bytes) {
    std::ofstream(m_root / ("tiles/" + name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return "tiles\\" + name;
  }
  vqtest::TempRoot m_root;
};

TEST_F(TileFiles, SetsShareOneRegisteredFile) {
  const Bytes a = KeyedFile({{1, 2, 3}, {1, 2, 3}, {4, 5, 6}}), b = KeyedFile({{1, 2, 3}, {7, 7, 7}});
  const std::string pa = Put("a.zi1", a), pb = Put("b.zi1", b);
  EXPECT_EQ(VqCMPTileFileGetLoadSize(pa.c_str()), TILE_FILE_HEADER_SIZE + 3 * TILE_RECORD_SIZE);

  TileFileSet one{}, two{};
  TileFile* fa = VqCMPTileFileLoad(&one, pa.c_str());
  ASSERT_NE(fa, nullptr);
  EXPECT_EQ(fa->count, 3u);
  EXPECT_STREQ(VqCMPTileGetFileName(&fa->tiles[0]), pa.c_str());
  EXPECT_EQ(VqCMPTileGetBlockCount(&fa->tiles[0]), 0u);  // no area before it is drawn
  TileFile* fb = VqCMPTileFileLoad(&one, pb.c_str());
  EXPECT_EQ(VqCMPTileFileLoad(&one, pa.c_str()), fa);  // twice into one set: two slots
  EXPECT_EQ(VqCMPTileFileLoad(&two, pa.c_str()), fa);  // one file, one table for every set
  EXPECT_EQ(one.slot[0], VqCMPTileProjectFind(pa.c_str()));
  EXPECT_EQ(one.slot[1], VqCMPTileProjectFind(pb.c_str()));
  EXPECT_EQ(one.slot[2], one.slot[0]);
  EXPECT_EQ(two.slot[0], one.slot[0]);
  EXPECT_EQ(VqCMPTileProjectFind("tiles\\A.zi1"), nullptr);  // byte for byte

  TileHandle* out[40];
  EXPECT_EQ(VqCMPTileFind(&one, 1, 2, 3, out, 40), 5u);  // 2 of a, 1 of b, 2 of a again
  EXPECT_EQ(out[2]->file, fb);
  EXPECT_EQ(VqCMPTileFind(&two, 1, 2, 3, out, 40), 2u);

  // Unloading clears the first slot of the file; the next load takes it.
  VqCMPTileFileUnload(&one, fa);
  VqCMPTileFileUnload(&one, nullptr);
  EXPECT_EQ(one.slot[0], nullptr);
  EXPECT_NE(one.slot[2], nullptr);
  EXPECT_EQ(VqCMPTileFind(&one, 1, 2, 3, out, 40), 3u);
  EXPECT_EQ(VqCMPTileFileLoad(&one, pb.c_str()), fb);
  EXPECT_EQ(one.slot[0], one.slot[1]);

  // The registry's walks: newest file first.
  std::vector<TileHandle*> seen;
  EXPECT_EQ(VqCMPTileProjectForEachTile([](TileHandle* t, void* v) { static_cast<std::vector<TileHandle*>*>(v)->push_back(t); }, &seen), 5u);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], &fb->tiles[0]);
  EXPECT_EQ(seen[2], &fa->tiles[0]);
  EXPECT_STREQ(VqCMPTileProjectOfTile(&fa->tiles[2])->path, pa.c_str());
  TileHandle stranger{};
  EXPECT_EQ(VqCMPTileProjectOfTile(&stranger), nullptr);

  VqCMPTileProjectFreeAll();
  EXPECT_EQ(VqCMPTileProjectFind(pa.c_str()), nullptr);
}

TEST_F(TileFiles, UnloadableFilesLeaveTheSlotEmpty) {
  const Bytes good = KeyedFile({{1, 1, 1}});
  struct Case {
    const char* name;
    Bytes bytes;  // empty: no file
    const char* log;
  };
  Bytes version = good, count = good, runtime = good;
  KStore32(version.data(), 6);
  KStore32(count.data() + 0x10C, 0x08000000);
  KStore32(runtime.data() + TILE_FILE_HEADER_SIZE + TILE_CACHE_ENTRY, 1);
  const Case cases[] = {
      {"missing.zi1", {}, "Error opening file"},
      {"short.zi1", Bytes(good.begin(), good.begin() + 100), "hold no header"},
      {"count.zi1", count, "pass its"},
      {"version.zi1", version, "version 6"},
      {"runtime.zi1", runtime, "run-time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.bytes.empty() ? std::string("tiles\\") + c.name : Put(c.name, c.bytes);
    TileFileSet set{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(VqCMPTileFileLoad(&set, path.c_str()), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(c.log));
    EXPECT_EQ(set.slot[0], nullptr);
    // Asked again, it is refused without reading or logging again.
    testing::internal::CaptureStderr();
    EXPECT_EQ(VqCMPTileFileLoad(&set, path.c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  TileFileSet set{};
  EXPECT_NE(VqCMPTileFileLoad(&set, Put("good.zi1", good).c_str()), nullptr);
}

std::vector<TileHandle*> gReleased;

TEST_F(TileFiles, AreasComeFromTheFileAndLeaveLeastRecentlyUsedFirst) {
  const Bytes image = KeyedFile({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 2);
  const std::string path = Put("walls.zi1", image);
  // Room for any three areas, never for four.
  u32 total = 0, smallest = ~0u;
  for (u32 i = 0; i < 4; ++i) {
    total += KLoad32(Record(image, i) + TILE_AREA_LENGTH);
    smallest = std::min(smallest, KLoad32(Record(image, i) + TILE_AREA_LENGTH));
  }
  const u32 room = total - smallest + 1;
  VqCMPStartTileCache(nullptr, room);
  VqCMPSetTileReleaseCallback([](TileHandle* t) { gReleased.push_back(t); });
  gReleased.clear();
  TileFileSet set{};
  TileFile* f = VqCMPTileFileLoad(&set, path.c_str());
  ASSERT_NE(f, nullptr);
  TileHandle* t = f->tiles;

  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(VqCMPGetTileData(&t[i]), 1u);
    ASSERT_NE(t[i].cacheEntry, nullptr);
    EXPECT_EQ(Bytes(t[i].area, t[i].area + t[i].areaLength), Area(image, i));
    ASSERT_EQ(VqCMPTileGetBlockCount(&t[i]), 2u);
    const u8* block = VqCMPTileGetBlock(&t[i], 1);
    const Bytes a = Area(image, i);
    EXPECT_EQ(VqCMPTileGetBlockData(&t[i], block), t[i].area + KLoad32(a.data() + TILE_BLOCK_SIZE + BLOCK_DATA));
  }
  u32 capacity = 0, c1 = 9, c2 = 9;
  i32 percent = 0;
  VqCMPGetTileCacheStats(&capacity, &c1, &c2, &percent);
  EXPECT_EQ(capacity, room);
  EXPECT_EQ(c1 + c2, 0u);
  EXPECT_GT(percent, 80);
  EXPECT_LE(percent, 100);
  EXPECT_TRUE(gReleased.empty());

  // Drawn again, tile 0 becomes the newest; tile 3 then evicts tile 1.
  const u8* kept = t[0].area;
  EXPECT_EQ(VqCMPGetTileData(&t[0]), 1u);
  EXPECT_EQ(t[0].area, kept);
  ASSERT_EQ(VqCMPGetTileData(&t[3]), 1u);
  ASSERT_EQ(gReleased, std::vector<TileHandle*>{&t[1]});
  EXPECT_EQ(t[1].area, nullptr);
  EXPECT_EQ(t[1].cacheEntry, nullptr);
  EXPECT_EQ(VqCMPTileGetBlockCount(&t[1]), 0u);
  // An evicted tile comes back whole.
  ASSERT_EQ(VqCMPGetTileData(&t[1]), 1u);
  EXPECT_EQ(Bytes(t[1].area, t[1].area + t[1].areaLength), Area(image, 1));

  // Released alone, or the whole file's, or flushed: the renderers hear of each.
  gReleased.clear();
  TileHandle* cached[4];
  u32 n = 0;
  for (u32 i = 0; i < 4; ++i)
    if (t[i].cacheEntry) cached[n++] = &t[i];
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(VqCMPReleaseTileData(cached[0]), 0u);
  EXPECT_EQ(cached[0]->cacheEntry, nullptr);
  VqCMPReleaseTileFileData(f);
  EXPECT_EQ(gReleased.size(), 3u);
  VqCMPGetTileCacheStats(nullptr, nullptr, nullptr, &percent);
  EXPECT_EQ(percent, 0);
  ASSERT_EQ(VqCMPGetTileData(&t[2]), 1u);
  VqCMPFlushTileCache();
  EXPECT_EQ(t[2].area, nullptr);
  EXPECT_EQ(gReleased.size(), 4u);
  ASSERT_EQ(VqCMPGetTileData(&t[2]), 1u);  // the cache stays started

  // Shut-down frees the files with their cached areas.
  VqCMPTileShutdown(0);
  EXPECT_EQ(gReleased.size(), 5u);
  VqCMPGetTileCacheStats(&capacity, nullptr, nullptr, &percent);
  EXPECT_EQ(capacity, 0u);
  EXPECT_EQ(percent, -1);
}

TEST_F(TileFiles, RefusedAreasLeaveOneTileWithoutBlocks) {
  Bytes image = KeyedFile({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, 2);
  const u32 areaLength = KLoad32(Record(image, 0) + TILE_AREA_LENGTH);
  // Tile 0: a wall row past 32 columns. Tile 1: an area past the file's end.
  // Tile 2: an area larger than the cache. Tile 3: no blocks.
  u8* area0 = image.data() + KLoad32(Record(image, 0) + TILE_AREA_OFFSET);
  area0[KLoad32(area0 + BLOCK_DATA)] = 33;
  KStore32(image.data() + TILE_FILE_HEADER_SIZE + TILE_RECORD_SIZE + TILE_AREA_OFFSET, static_cast<u32>(image.size()) - 8);
  KStore32(image.data() + TILE_FILE_HEADER_SIZE + 2 * TILE_RECORD_SIZE + TILE_AREA_LENGTH, 1u << 20);
  KStore32(image.data() + TILE_FILE_HEADER_SIZE + 3 * TILE_RECORD_SIZE + TILE_BLOCK_COUNT, 0);
  const std::string path = Put("bad.zi1", image);
  TileFileSet set{};
  TileFile* f = VqCMPTileFileLoad(&set, path.c_str());
  ASSERT_NE(f, nullptr);
  // Without a cache nothing is read, and the tile is not refused for it.
  EXPECT_EQ(VqCMPGetTileData(&f->tiles[4]), 0u);
  EXPECT_EQ(f->tiles[4].refused, 0u);
  VqCMPStartTileCache(nullptr, 4 * areaLength);

  const char* logs[] = {"do not fit", "past the end of the file", "larger than the cache", nullptr};
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    testing::internal::CaptureStderr();
    EXPECT_EQ(VqCMPGetTileData(&f->tiles[i]), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    if (logs[i]) {
      EXPECT_THAT(log, HasSubstr(logs[i]));
      EXPECT_THAT(log, HasSubstr(path));
    }
    EXPECT_EQ(f->tiles[i].cacheEntry, nullptr);
    EXPECT_EQ(VqCMPTileGetBlockCount(&f->tiles[i]), 0u);
    // Logged once: the next draw asks nothing of the file.
    testing::internal::CaptureStderr();
    EXPECT_EQ(VqCMPGetTileData(&f->tiles[i]), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  u32 capacity;
  i32 percent = 1;
  VqCMPGetTileCacheStats(&capacity, nullptr, nullptr, &percent);
  EXPECT_EQ(percent, 0);  // a refused area holds no entry
  EXPECT_EQ(VqCMPGetTileData(&f->tiles[4]), 1u);
}

TEST(TileFileDeath, SetChecks) {
  struct Case {
    const char* name;
    void (*run)();
  };
  const Case cases[] = {
      {"load into a null set", [] { VqCMPTileFileLoad(nullptr, "x"); }},
      {"load a null path", [] {
         TileFileSet set{};
         VqCMPTileFileLoad(&set, nullptr);
       }},
      {"all 32 slots in use", [] {
         TileFileSet set{};
         for (auto& s : set.slot) s = reinterpret_cast<TileFindTable*>(&set);
         VqCMPTileFileLoad(&set, "x");
       }},
      {"tile data of a null tile", [] { VqCMPGetTileData(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(255), "");
  }
}

}  // namespace
