// Appending 5-40-byte server messages to a client's blocks against copying
// them into one flat 64 KiB buffer; locking and unlocking a game by handle
// against two bare recursive-lock pairs (the table's and the game's).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Platform/PlatLock.h"
#include "VqGame/GAME/Clients.h"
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

}  // namespace
