// Appending 5-40-byte server messages to a client's blocks against copying
// them into one flat 64 KiB buffer; locking and unlocking a game by handle
// against two bare recursive-lock pairs (the table's and the game's); adding
// and running a million timed events over 200 frames on the event wheel
// against a binary heap keyed by (frame, class, sequence) doing the same.
#include <benchmark/benchmark.h>

#include <cstring>
#include <queue>
#include <random>
#include <vector>

#include "Platform/PlatLock.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"

namespace {

constexpr u32 kFlatBytes = 64 * 1024;

// Message sizes 5..40 in a fixed random order, about 64 KiB in all.
const std::vector<u32>& Sizes() {
  static const std::vector<u32> sizes = [] {
    std::mt19937 rng(32);
    std::vector<u32> s;
    u32 total = 0;
    while (total < kFlatBytes - 40) {
      s.push_back(5 + rng() % 36);
      total += s.back();
    }
    return s;
  }();
  return sizes;
}

u64 TotalBytes() {
  u64 t = 0;
  for (u32 s : Sizes()) t += s;
  return t;
}

void BM_FlatCopy(benchmark::State& state) {
  std::vector<u8> flat(kFlatBytes), message(64, 0x5A);
  const std::vector<u32>& sizes = Sizes();
  for (auto _ : state) {
    u8* at = flat.data();
    for (u32 s : sizes) {
      std::memcpy(at, message.data(), s);
      at += s;
    }
    benchmark::DoNotOptimize(flat.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes()));
}
BENCHMARK(BM_FlatCopy);

void BM_AppendToClient(benchmark::State& state) {
  ClientRecord client;
  std::memset(static_cast<void*>(&client), 0, sizeof(client));
  std::vector<u8> message(64, 0x5A);
  const std::vector<u32>& sizes = Sizes();
  for (auto _ : state) {
    for (u32 s : sizes) SCmdAppendToClient(&client, message.data(), s);
    // The flush: every block sent and kept for reuse.
    while (ClientMessageBlock* b = ClientQueuePopBlock(&client)) ClientQueueReleaseBlock(&client, b);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes()));
  ClientQueueFreeAll(&client);
}
BENCHMARK(BM_AppendToClient);

void BM_BareLockPairs(benchmark::State& state) {
  PlatCritSect table, game;
  for (auto _ : state) {
    table.Enter();
    game.Enter();
    table.Leave();
    game.Leave();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareLockPairs);

void BM_LockGame(benchmark::State& state) {
  static GameTable table;
  SrvSetGameTable(&table, &table);
  SrvInit();
  const u32 handle = SrvCreateGameRecord("bench", 1, 0, 0);
  for (auto _ : state) {
    KGAMEDATA* g = SrvLockGame(handle);
    benchmark::DoNotOptimize(g);
    SrvUnlockGame(g);
  }
  SrvCloseGame(handle);
  SrvStop();
}
BENCHMARK(BM_LockGame);

// A million events over 200 frames, on 1000 units of the five classes, added
// the way modes add them: each frame starts 1000 modes, each scheduling five
// events for its unit spread over the mode's length (1 to 48 frames), then
// runs what is due; the frames go on until nothing is left.
constexpr u32 kEvents = 1000000;
constexpr u32 kFrames = 200;
constexpr u32 kPerFrame = kEvents / kFrames;
constexpr u32 kLongest = 48;
constexpr u32 kUnits = 1000;
constexpr u32 kPerMode = 5;

// The frame event i of a mode of length `length` falls in, counted from the
// frame after the start.
i32 DueIn(i32 length, u32 i) { return 1 + static_cast<i32>((length - 1) * static_cast<i32>(i) / (kPerMode - 1)); }

u64 gRan = 0;
void Count(KGAMEDATA*, Unit*, i32, u32 arg1, u32) { gRan += arg1; }

// How far ahead each event is due, in a fixed random order.
const std::vector<i32>& Delays() {
  static const std::vector<i32> delays = [] {
    std::mt19937 rng(45);
    std::vector<i32> d(kEvents);
    for (i32& f : d) f = 1 + static_cast<i32>(rng() % kLongest);  // one per mode
    return d;
  }();
  return delays;
}

std::vector<Unit*> MakeUnits() {
  static constexpr u32 kTypes[] = {UNIT_PLAYER, UNIT_MONSTER, UNIT_OBJECT, UNIT_MISSILE, UNIT_ITEM};
  std::vector<Unit*> units;
  for (u32 i = 0; i < kUnits; ++i) {
    Unit* u = UnitAlloc(nullptr, kTypes[i % 5], __FILE__, __LINE__);
    u->dwUnitId = i + 1;
    units.push_back(u);
  }
  return units;
}

void BM_EventWheel(benchmark::State& state) {
  static GameTable table;
  SrvSetGameTable(&table, &table);
  SrvInit();
  const u32 handle = SrvCreateGameRecord("wheel", 1, 0, 0);
  KGAMEDATA* g = SrvLockGame(handle);
  std::vector<Unit*> units = MakeUnits();
  const std::vector<i32>& delays = Delays();
  for (auto _ : state) {
    g->nFrame = 0;
    u32 next = 0;
    for (u32 f = 1; f <= kFrames + kLongest; ++f) {
      for (u32 i = 0; i < kPerFrame && next < kEvents; i += kPerMode, next += kPerMode) {
        Unit* u = units[(next / kPerMode) % kUnits];
        for (u32 e = 0; e < kPerMode; ++e)
          EventAddWithCallback(g, u, 1, g->nFrame + DueIn(delays[next / kPerMode], e), Count, 1, 0);
      }
      g->nFrame = static_cast<i32>(f);
      EventRunFrame(g);
    }
  }
  if (gRan != static_cast<u64>(state.iterations()) * kEvents) state.SkipWithError("events lost");
  gRan = 0;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
  for (Unit* u : units) UnitFree(u, __FILE__, __LINE__);
  SrvUnlockGame(g);
  SrvCloseGame(handle);
  SrvStop();
}
BENCHMARK(BM_EventWheel)->Unit(benchmark::kMillisecond);

// The same work on a std::priority_queue: each event keyed by its frame, its
// unit's class and a sequence number, popped while due.
void BM_EventHeap(benchmark::State& state) {
  struct Entry {
    i32 frame;
    i32 cls;
    u64 seq;
    Unit* unit;
    EventCallback callback;
    i32 type;
    u32 arg1, arg2;
    bool operator<(const Entry& o) const {  // the queue's top is the least key
      if (frame != o.frame) return frame > o.frame;
      if (cls != o.cls) return cls > o.cls;
      return seq > o.seq;
    }
  };
  static constexpr i32 kRank[] = {1, 2, 3, 0, 4};  // missiles, players, monsters, objects, items
  std::vector<Unit*> units = MakeUnits();
  const std::vector<i32>& delays = Delays();
  for (auto _ : state) {
    std::priority_queue<Entry> heap;
    u64 seq = 0;
    u32 next = 0;
    i32 now = 0;
    for (u32 f = 1; f <= kFrames + kLongest; ++f) {
      for (u32 i = 0; i < kPerFrame && next < kEvents; i += kPerMode, next += kPerMode) {
        Unit* u = units[(next / kPerMode) % kUnits];
        for (u32 e = 0; e < kPerMode; ++e)
          heap.push({now + DueIn(delays[next / kPerMode], e), kRank[u->eType], seq++, u, Count, 1, 1, 0});
      }
      now = static_cast<i32>(f);
      while (!heap.empty() && heap.top().frame == now) {
        const Entry e = heap.top();
        heap.pop();
        e.callback(nullptr, e.unit, e.type, e.arg1, e.arg2);
      }
    }
  }
  if (gRan != static_cast<u64>(state.iterations()) * kEvents) state.SkipWithError("events lost");
  gRan = 0;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
  for (Unit* u : units) UnitFree(u, __FILE__, __LINE__);
}
BENCHMARK(BM_EventHeap)->Unit(benchmark::kMillisecond);

}  // namespace
