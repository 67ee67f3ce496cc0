// RoomMove: a player's level-0 reference moving round four neighbouring rooms
// of a built 12 x 12 server grid (DungeonChangeActiveRoom), against the same
// reference adds and removes over a plain counter array with a precomputed
// 3 x 3 neighbour table.
// MazeBuild: the maze level 21 of a fresh server act built and every room
// activated (DrlgActivateRoom), seeds cycling over kMazeSeeds, against the
// floor of that work: zeroing the same rooms' collision words and OR-ing
// their tiles' subtile bytes into them from flat arrays. MazeBuildSharedMaps
// is the same build while other games hold every preset map (a busy
// server), so no iteration reads a map file.
// OutdoorBuild/L: the outdoor level L (the fields 3, the desert 42, the
// jungle 77, the fourth act's 105, the fifth act's 111, each with its
// builder's pieces and substitutions) built and activated the same way in a
// fresh act of its own, against its flat arrays (OutdoorBuildFlatArrays/L).
// MazeGrowHuge: the maze level 21 made 800 x 800 tiles asking 10,000 rooms
// (as the kit's maze-huge set has it) and built in a fresh act, seeds cycling:
// the growth kept within the level, without activation.
// ActLayout/A: act A's level layout (its chains, or the jungle and the city)
// on a fresh act without a town, seeds cycling; the act's creation untimed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DataHost.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgActivate.h"
#include "VqCommon/DRLG/OutPlace.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "media/VqCMPTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "WorldGrid.h"
#include "bench/BenchKit.h"
#include "kit/Kit.h"

namespace {

constexpr int kSide = 12;
constexpr int kCycle[4][2] = {{5, 5}, {6, 5}, {6, 6}, {5, 6}};

bool StartKit() { return benchkit::StartKit("bench_world"); }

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

constexpr i32 kMazeLevel = 21;
constexpr u32 kMazeSeeds = 16;

WorldAct* MazeAct(u32 seed) {
  return ActCreate(0, seed, 0, nullptr, 0, nullptr, DungeonGetTownLevelId(0), nullptr, nullptr);
}

// A fresh server act of the level's act.
WorldAct* LevelAct(i32 levelId, u32 seed) {
  const u8 actNo = DungeonGetActFromLevelId(levelId);
  return ActCreate(actNo, seed, 0, nullptr, 0, nullptr, DungeonGetTownLevelId(actNo), nullptr, nullptr);
}

// Builds the level of the act and activates every room; the number of rooms.
i32 BuildLevel(WorldAct* act, i32 levelId) {
  DrlgLevel* level = DrlgGetLevel(ActGetDrlg(act), levelId);
  DrlgBuildLevel(level);
  i32 rooms = 0;
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext, ++rooms) DrlgActivateRoom(r);
  return rooms;
}

i32 BuildMaze(WorldAct* act) { return BuildLevel(act, kMazeLevel); }

// Times building and activating the level in fresh acts of the seeds in turn.
void TimeLevelBuilds(benchmark::State& state, i32 levelId) {
  if (!StartKit()) {
    state.SkipWithError("no sample data");
    return;
  }
  u32 n = 0;
  i64 rooms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WorldAct* act = LevelAct(levelId, 1 + n++ % kMazeSeeds);
    state.ResumeTiming();
    rooms += BuildLevel(act, levelId);
    state.PauseTiming();
    ActFree(act);
    state.ResumeTiming();
  }
  state.counters["rooms"] = benchmark::Counter(static_cast<double>(rooms), benchmark::Counter::kAvgIterations);
}

void MazeBuild(benchmark::State& state) { TimeLevelBuilds(state, kMazeLevel); }
BENCHMARK(MazeBuild)->Unit(benchmark::kMicrosecond);

void MazeBuildSharedMaps(benchmark::State& state) {
  if (!StartKit()) {
    state.SkipWithError("no sample data");
    return;
  }
  std::vector<PresetMapFile*> held;
  for (i32 row = 0; row < sgtDataTables.nNumLvlPrest; ++row) {
    const LvlPrestRecord* record = DataTablesGetLvlPrestRecord(row);
    for (i32 f = 0; record && f < record->nFiles && f < NUM_LVLPREST_FILES; ++f) {
      PresetMapFile* map = nullptr;
      char why[320];
      if (PresetTryGetMapFile(&map, nullptr, record->szFile[f], why, sizeof(why))) held.push_back(map);
    }
  }
  u32 n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WorldAct* act = MazeAct(1 + n++ % kMazeSeeds);
    state.ResumeTiming();
    BuildMaze(act);
    state.PauseTiming();
    ActFree(act);
    state.ResumeTiming();
  }
  for (PresetMapFile*& map : held) PresetReleaseMapFile(&map);
  state.counters["maps"] = static_cast<double>(held.size());
}
BENCHMARK(MazeBuildSharedMaps)->Unit(benchmark::kMicrosecond);

// The same levels as flat arrays: per room its words, per tile its room,
// first square and the 25 subtile bytes of its variant.
struct FlatTile {
  u32 room;
  i32 x, y;  // first square in the room
  u8 subtiles[25];
};
struct FlatLevel {
  std::vector<i32> width, height;  // rooms in squares
  std::vector<FlatTile> tiles;
};

FlatLevel Flatten(i32 levelId, u32 seed) {
  FlatLevel flat;
  WorldAct* act = LevelAct(levelId, seed);
  BuildLevel(act, levelId);
  const DrlgLevel* level = DrlgGetLevel(ActGetDrlg(act), levelId);
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    const u32 index = static_cast<u32>(flat.width.size());
    flat.width.push_back(r->nTileWidth * 5);
    flat.height.push_back(r->nTileHeight * 5);
    const DrlgTiles* t = r->ptTiles;
    auto add = [&](const DrlgTile* tiles, i32 count) {
      for (i32 i = 0; i < count; ++i) {
        if (!tiles[i].ptTile) continue;
        FlatTile f{index, tiles[i].nX * 5, tiles[i].nY * 5, {}};
        std::memcpy(f.subtiles, VqCMPTileGetSubtileFlags(tiles[i].ptTile), sizeof(f.subtiles));
        flat.tiles.push_back(f);
      }
    };
    if (t) {
      add(t->ptFloorTiles, t->nFloors);
      add(t->ptWalls, t->nWalls);
    }
  }
  ActFree(act);
  return flat;
}

// Zeroes every room's words and ORs the tiles' subtile bytes in, a level of
// levels a pass.
void StampFlat(benchmark::State& state, const std::vector<FlatLevel>& levels) {
  size_t most = 0;
  for (const FlatLevel& l : levels) most = std::max(most, l.width.size());
  std::vector<std::vector<u16>> words(most);
  u32 n = 0;
  for (auto _ : state) {
    const FlatLevel& level = levels[n++ % levels.size()];
    for (size_t r = 0; r < level.width.size(); ++r) {
      std::vector<u16>& w = words[r];
      w.resize(static_cast<size_t>(level.width[r] * level.height[r]));
      std::fill(w.begin(), w.end(), 0);
    }
    for (const FlatTile& t : level.tiles) {
      std::vector<u16>& w = words[t.room];
      const i32 width = level.width[t.room], height = level.height[t.room];
      for (i32 dy = 0; dy < 5; ++dy)
        for (i32 dx = 0; dx < 5; ++dx) {
          const i32 x = t.x + dx, y = t.y + dy;
          if (x < width && y < height) w[static_cast<size_t>(y * width + x)] |= t.subtiles[dy * 5 + dx];
        }
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(words[0].data());
}

// The flat arrays of the level for every seed, stamped in turn.
void TimeFlatStamps(benchmark::State& state, i32 levelId) {
  if (!StartKit()) {
    state.SkipWithError("no sample data");
    return;
  }
  std::vector<FlatLevel> levels;
  for (u32 s = 1; s <= kMazeSeeds; ++s) levels.push_back(Flatten(levelId, s));
  StampFlat(state, levels);
}

void MazeBuildFlatArrays(benchmark::State& state) { TimeFlatStamps(state, kMazeLevel); }
BENCHMARK(MazeBuildFlatArrays)->Unit(benchmark::kMicrosecond);

void OutdoorBuild(benchmark::State& state) { TimeLevelBuilds(state, static_cast<i32>(state.range(0))); }
BENCHMARK(OutdoorBuild)->Arg(3)->Arg(42)->Arg(77)->Arg(105)->Arg(111)->Unit(benchmark::kMicrosecond);

void OutdoorBuildFlatArrays(benchmark::State& state) { TimeFlatStamps(state, static_cast<i32>(state.range(0))); }
BENCHMARK(OutdoorBuildFlatArrays)->Arg(3)->Arg(42)->Arg(77)->Arg(105)->Arg(111)->Unit(benchmark::kMicrosecond);

void MazeGrowHuge(benchmark::State& state) {
  if (!StartKit()) {
    state.SkipWithError("no sample data");
    return;
  }
  LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(kMazeLevel);
  LvlMazeRecord* maze = DataTablesGetLvlMazeRecord(kMazeLevel);
  if (!defs || !maze) {
    state.SkipWithError("no row of the maze level");
    return;
  }
  const LevelDefsRecord keptDefs = *defs;
  const LvlMazeRecord keptMaze = *maze;
  for (i32 d = 0; d < 3; ++d) defs->nSizeX[d] = defs->nSizeY[d] = 800, maze->nRooms[d] = 10000;
  u32 n = 0;
  i64 rooms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WorldAct* act = MazeAct(1 + n++ % kMazeSeeds);
    state.ResumeTiming();
    DrlgLevel* level = DrlgGetLevel(ActGetDrlg(act), kMazeLevel);
    DrlgBuildLevel(level);
    rooms += level->nRooms;
    state.PauseTiming();
    ActFree(act);
    state.ResumeTiming();
  }
  *defs = keptDefs;
  *maze = keptMaze;
  state.counters["rooms"] = benchmark::Counter(static_cast<double>(rooms), benchmark::Counter::kAvgIterations);
}
BENCHMARK(MazeGrowHuge)->Unit(benchmark::kMillisecond);

void ActLayout(benchmark::State& state) {
  if (!StartKit()) {
    state.SkipWithError("no sample data");
    return;
  }
  const u8 actNo = static_cast<u8>(state.range(0));
  u32 n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WorldAct* act = ActCreate(actNo, 1 + n++ % 64, 0, nullptr, 0, nullptr, 0, nullptr, nullptr);
    state.ResumeTiming();
    if (!OutPlaceLayoutAct(ActGetDrlg(act), actNo)) state.SkipWithError("the layout failed");
    state.PauseTiming();
    ActFree(act);
    state.ResumeTiming();
  }
}
BENCHMARK(ActLayout)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
