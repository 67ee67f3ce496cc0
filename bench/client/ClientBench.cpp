// The game-message sender (the repeat window, the compare with the last
// message, its copy and the hand-over) against what it cannot do without:
// a copy into the 512-byte last message and a store of the tick. And the
// client unit table's lookup against a hash map of the same units. And the
// per-frame hover search over 150 units in the 9 rooms around the player
// against the graphics box test of each of them alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "Platform/PlatTime.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "bench/BenchKit.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"

namespace {

u32 Taken(const u8*, u32 length) { return length; }

// Same id and length as the last message, its last byte changed: the
// compare runs all the way and the message goes out.
void BenchSendToServer(benchmark::State& state) {
  const u32 length = static_cast<u32>(state.range(0));
  ClientSetTransportSend(Taken);
  SendResetLastMessage();
  u8 m[64] = {0x2F};
  u8 n = 0;
  for (auto _ : state) {
    m[length - 1] = ++n;
    ::SendToServer(m, length);
    benchmark::ClobberMemory();
  }
  ClientSetTransportSend(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

u8 gLast[512];
u32 gTick;

void BenchSendMemcpy(benchmark::State& state) {
  const u32 length = static_cast<u32>(state.range(0));
  u8 m[64] = {0x2F};
  u8 n = 0;
  for (auto _ : state) {
    m[length - 1] = ++n;
    std::memcpy(gLast, m, length);
    gTick = PlatGetTickCount();
    benchmark::DoNotOptimize(gLast);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

// 2000 units of the six types with random ids, and the (id, type) pairs
// looked up in a shuffled order (every one is found).
struct UnitSet {
  std::vector<Unit*> units;
  std::vector<std::pair<u32, u32>> keys;
  UnitSet() {
    std::mt19937 rng(57);
    ClientUnitTablesClear();
    while (units.size() < 2000) {
      const u32 type = static_cast<u32>(rng() % 6);
      Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
      u->eType = type;
      u->dwUnitId = rng();
      if (!ClientUnitTableInsert(u)) {
        UnitFree(u, __FILE__, __LINE__);
        continue;
      }
      units.push_back(u);
      keys.emplace_back(u->dwUnitId, u->eType);
    }
    std::shuffle(keys.begin(), keys.end(), rng);
  }
  ~UnitSet() { ClientUnitsFreeAll(); }
};

void BenchFindClientUnit(benchmark::State& state) {
  UnitSet set;
  size_t i = 0;
  for (auto _ : state) {
    const auto& k = set.keys[i];
    benchmark::DoNotOptimize(FindClientUnit(k.first, k.second));
    if (++i == set.keys.size()) i = 0;
  }
}

void BenchFindClientUnitMap(benchmark::State& state) {
  UnitSet set;
  std::unordered_map<u64, Unit*> map;
  for (Unit* u : set.units) map[(static_cast<u64>(u->eType) << 32) | u->dwUnitId] = u;
  size_t i = 0;
  for (auto _ : state) {
    const auto& k = set.keys[i];
    const auto it = map.find((static_cast<u64>(k.second) << 32) | k.first);
    benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
    if (++i == set.keys.size()) i = 0;
  }
}

// 150 monsters spread over the 9 rooms around the player (24 x 24 squares),
// every one pickable, with boxes of a unit's size: a few hold the mouse point.
struct HoverScene {
  GameRoom rooms[9] = {};
  GameRoom* adjacent[9] = {};
  UnitPath playerPath{};
  Unit player{};
  std::vector<Unit> units = std::vector<Unit>(150);
  std::vector<UnitPath> paths = std::vector<UnitPath>(150);
  MonStats2Record* second = nullptr;
  MonStats2Record kept{};
  HoverScene() {
    if (!benchkit::StartKit("bench_client")) std::abort();
    second = DataTablesGetMonStats2Record(0);
    if (!second) std::abort();
    kept = *second;
    second->dwFlags = MONSTATS2_ALSEL;
    second->nTotalPieces = 1;
    for (u32 r = 0; r < 9; ++r) adjacent[r] = &rooms[r];
    for (GameRoom& room : rooms) {
      room.ppAdjacentRooms = adjacent;
      room.nAdjacentRooms = 9;
    }
    player.eType = UNIT_PLAYER;
    player.dwUnitId = 1;
    player.dwMode = 1;
    playerPath.hRoom = &rooms[0];
    player.hPath = &playerPath;
    SetPlayerUnit(&player);
    for (u32 i = 0; i < units.size(); ++i) {
      Unit& u = units[i];
      u.eType = UNIT_MONSTER;
      u.dwUnitId = 100 + i;
      u.dwMode = 1;
      u.dwFlags = UNIT_FLAG_SELECTABLE;
      u.dwFlagsEx = UNIT_FLAGEX_VISIBLE;
      const i32 x = static_cast<i32>(i * 7 % 24), y = static_cast<i32>(i * 11 % 24);
      GameRoom* room = &rooms[i % 9];
      paths[i].hRoom = room;
      paths[i].nPixelX = (x - y) * 16;
      paths[i].nPixelY = (x + y) * 8;
      paths[i].tGameCoord.dwX = static_cast<u32>(x) << 16;
      paths[i].tGameCoord.dwY = static_cast<u32>(y) << 16;
      u.hPath = &paths[i];
      u.ptRoomNext = room->ptUnitFirst;
      room->ptUnitFirst = &u;
      ClientUnitTableInsert(&u);
      GfxStandInSetBox(&u, -40, -100, 40, 0);
      GfxStandInSetComponent(&u, 1, {60, 90, -30, 0, 1}, 1);
    }
    ClientSetMousePos(60, 200);
  }
  ~HoverScene() {
    ClearHoverUnit();
    SetPlayerUnit(nullptr);
    ClientUnitTablesClear();
    GfxStandInClear();
    *second = kept;
  }
};

void BenchHoverUpdate(benchmark::State& state) {
  HoverScene scene;
  for (auto _ : state) {
    ClearHoverUnit();
    HoverUpdate();
    benchmark::DoNotOptimize(GetHoverUnit());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 150);
}

void BenchHoverBoxOnly(benchmark::State& state) {
  HoverScene scene;
  for (auto _ : state) {
    u32 hits = 0;
    for (GameRoom* room : scene.adjacent)
      for (Unit* u = room->ptUnitFirst; u; u = u->ptRoomNext) {
        const UnitPath* p = static_cast<const UnitPath*>(u->hPath);
        hits += GfxUnitHitTest(u, p->nPixelX, p->nPixelY, 60, 200);
      }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 150);
}

BENCHMARK(BenchSendToServer)->Name("SendToServer")->Arg(5)->Arg(9)->Arg(46);
BENCHMARK(BenchSendMemcpy)->Name("SendMemcpy")->Arg(5)->Arg(9)->Arg(46);
BENCHMARK(BenchFindClientUnit)->Name("FindClientUnit");
BENCHMARK(BenchFindClientUnitMap)->Name("FindClientUnitMap");
BENCHMARK(BenchHoverUpdate)->Name("HoverUpdate");
BENCHMARK(BenchHoverBoxOnly)->Name("HoverBoxOnly");

}  // namespace
