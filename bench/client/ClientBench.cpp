// The game-message sender (the repeat window, the compare with the last
// message, its copy and the hand-over) against what it cannot do without:
// a copy into the 512-byte last message and a store of the tick. And the
// client unit table's lookup against a hash map of the same units.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "Platform/PlatTime.h"
#include "VqClient/GAME/SCmd.h"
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

BENCHMARK(BenchSendToServer)->Name("SendToServer")->Arg(5)->Arg(9)->Arg(46);
BENCHMARK(BenchSendMemcpy)->Name("SendMemcpy")->Arg(5)->Arg(9)->Arg(46);
BENCHMARK(BenchFindClientUnit)->Name("FindClientUnit");
BENCHMARK(BenchFindClientUnitMap)->Name("FindClientUnitMap");

}  // namespace
