// The game-message sender (the repeat window, the compare with the last
// message, its copy and the hand-over) against what it cannot do without:
// a copy into the 512-byte last message and a store of the tick.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Platform/PlatTime.h"
#include "VqClient/GAME/SCmd.h"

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

BENCHMARK(BenchSendToServer)->Name("SendToServer")->Arg(5)->Arg(9)->Arg(46);
BENCHMARK(BenchSendMemcpy)->Name("SendMemcpy")->Arg(5)->Arg(9)->Arg(46);

}  // namespace
