// RoomMove: a player's level-0 reference moving round four neighbouring rooms
// of a built 12 x 12 server grid (DungeonChangeActiveRoom), against the same
// reference adds and removes over a plain counter array with a precomputed
// 3 x 3 neighbour table.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DataHost.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "WorldGrid.h"
#include "kit/Kit.h"

namespace {

constexpr int kSide = 12;
constexpr int kCycle[4][2] = {{5, 5}, {6, 5}, {6, 6}, {5, 6}};

// The sample data in a scratch folder of the run, removed at the end.
bool StartKit() {
  static const bool ready = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_world.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return false;
    static std::string dir;
    dir = buf.data();
    // Only the folder goes at exit: the tile registry may be gone by then.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    std::string why;
    if (!vqdata::MakeSampleData(VQ_DATA_SOURCE_DIR, dir + "/s", &why) ||
        !vqdata::DataHostStart(dir + "/s", "bench_world", &why)) {
      std::fprintf(stderr, "bench_world: %s\n", why.c_str());
      return false;
    }
    return true;
  }();
  return ready;
}

void RoomMove(benchmark::State& state) {
  if (!StartKit()) {
    state.SkipWithError("no sample data");
    return;
  }
  vqworld::GridSpec spec;
  spec.width = spec.height = kSide;
  spec.levelId = 3;
  std::string why;
  vqworld::Grid* grid = vqworld::GridCreate(spec, &why);
  if (!grid) {
    state.SkipWithError(why.c_str());
    return;
  }
  GameRoom* rooms[4];
  for (int i = 0; i < 4; ++i) rooms[i] = vqworld::GridRoom(grid, kCycle[i][0], kCycle[i][1]);
  DungeonChangeActiveRoom(nullptr, rooms[0]);
  int at = 0;
  for (auto _ : state) {
    const int next = (at + 1) & 3;
    DungeonChangeActiveRoom(rooms[at], rooms[next]);
    at = next;
  }
  DungeonChangeActiveRoom(rooms[at], nullptr);
  benchmark::DoNotOptimize(vqworld::GridDrlgRoom(grid, 5, 5)->dwActivationRefs[3]);
  vqworld::GridFree(grid);
}
BENCHMARK(RoomMove);

// The baseline: counters only, rings from a table.
struct Plain {
  std::array<std::array<u32, 4>, kSide * kSide> refs{};
  std::array<std::vector<int>, kSide * kSide> near;
  Plain() {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < kSide && y + dy < kSide)
              near[static_cast<size_t>(y * kSide + x)].push_back((y + dy) * kSide + x + dx);
  }
  void AddNear(int room, int level) {
    for (int r : near[static_cast<size_t>(room)]) {
      if (level < 3) AddNear(r, level + 1);
      ++refs[static_cast<size_t>(r)][static_cast<size_t>(level)];
    }
  }
  void RemoveNear(int room, int level) {
    for (int r : near[static_cast<size_t>(room)]) {
      --refs[static_cast<size_t>(r)][static_cast<size_t>(level)];
      if (level < 3) RemoveNear(r, level + 1);
    }
  }
  void Move(int from, int to) {
    AddNear(to, 1);
    ++refs[static_cast<size_t>(to)][0];
    --refs[static_cast<size_t>(from)][0];
    RemoveNear(from, 1);
  }
};

void RoomMovePlainCounters(benchmark::State& state) {
  Plain plain;
  int rooms[4];
  for (int i = 0; i < 4; ++i) rooms[i] = kCycle[i][1] * kSide + kCycle[i][0];
  plain.AddNear(rooms[0], 1);
  ++plain.refs[static_cast<size_t>(rooms[0])][0];
  int at = 0;
  for (auto _ : state) {
    const int next = (at + 1) & 3;
    plain.Move(rooms[at], rooms[next]);
    at = next;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(plain.refs[55][3]);
}
BENCHMARK(RoomMovePlainCounters);

}  // namespace
