// Busy games: 64 games of 4 players who walk or run to random reachable
// squares every 10 frames, ping and report their positions, on the test clock.
// Run by 8 scheduler workers against the same games run one after another by
// the frame pass; the figure is game frames per CPU second of the server's
// threads (frames_per_cpu_s), the driver's own work left out. With workers,
// each iteration runs the frame pass too, right before, so the two meet the
// machine in the same state: workers_vs_serial is the workers' figure over
// the frame pass's.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchKit.h"
#include "BusyGames.h"

namespace {

constexpr u32 kGames = 64;
constexpr u32 kPlayers = 4;
constexpr u32 kFrames = 250;

bool Run(benchmark::State& state, u32 threads, vqsrv::BusyResult* r) {
  vqsrv::BusyOptions o;
  o.games = kGames;
  o.players = kPlayers;
  o.threads = threads;
  o.frames = kFrames;
  std::string why;
  if (vqsrv::RunBusyGames(o, r, &why)) return true;
  state.SkipWithError(why.c_str());
  return false;
}

void BM_BusyGames(benchmark::State& state) {
  if (!benchkit::StartKit("bench_server")) {
    state.SkipWithError("no sample data");
    return;
  }
  const u32 threads = static_cast<u32>(state.range(0));
  u64 frames = 0, serialFrames = 0;
  double cpu = 0, serialCpu = 0;
  for (auto _ : state) {
    vqsrv::BusyResult serial, r;
    if (threads && !Run(state, 0, &serial)) return;
    if (!Run(state, threads, &r)) return;
    serialFrames += serial.frames;
    serialCpu += serial.serverCpuSeconds;
    frames += r.frames;
    cpu += r.serverCpuSeconds;
    state.SetIterationTime(r.wallSeconds);
  }
  const double fps = cpu > 0 ? static_cast<double>(frames) / cpu : 0;
  state.counters["frames_per_cpu_s"] = fps;
  state.counters["game_frames"] = static_cast<double>(frames);
  if (threads && serialCpu > 0 && serialFrames > 0) {
    const double serialFps = static_cast<double>(serialFrames) / serialCpu;
    state.counters["serial_frames_per_cpu_s"] = serialFps;
    state.counters["workers_vs_serial"] = fps / serialFps;
  }
}

}  // namespace

BENCHMARK(BM_BusyGames)->ArgName("workers")->Arg(0)->Arg(8)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
